// The message header editor: the five-field form (From name and address, To
// name and address, Subject) drawn over the message header window, in which
// the header of a message being written is entered or changed.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ui/input_form.h"

class KMsgHeaderView;
struct ReaderMsg;

// The form of EditMsgHeader. Enter in the To name field resolves the name:
// an internet address goes through the area's gate, a name of the address
// book fills address, subject and attributes; any other name is looked up
// in the nodelist (when the area's kind asks for look-ups), and a robot's
// name switches the hard-line mark off for this message. Enter in the Subject field turns the file names of an
// attach or request subject into the file list.
class KMsgHeaderEdit : public winput {
 public:
  enum : int32_t { FROM_NAME = 0, FROM_ADDR = 1, TO_NAME = 2, TO_ADDR = 3, SUBJECT = 4 };

  KMsgHeaderEdit(kwindow* owner, ReaderMsg& msg, bool lookup);
  int32_t validate() override;

  ReaderMsg& msg;
  bool lookup;  // the address-entry setting of the area's kind
  char from_name[128] = {};
  char from_addr[128] = {};
  char to_name[128] = {};
  char to_addr[128] = {};
  char subject[1301] = {};

 private:
  void set_field(int32_t id, const char* text);
  void resolve_to_name();
  void lookup_to_name(const std::string& typed);
};

// Runs the header form over the header view `view` on its message (of the
// current area) for posting mode `msgmode`. Returns 1 when the user
// cancelled it (or the program is quitting): the message keeps its header,
// apart from what Enter in the To name field already wrote; 0 when the
// header was accepted and copied into the message, the addresses parsed
// over the area's own address. Does nothing (1) while the view shows no
// message.
int EditMsgHeader(int msgmode, KMsgHeaderView& view);

// `text` with every control character but the newline made a '.'.
char* CtrlCharsToDots(char* text);
