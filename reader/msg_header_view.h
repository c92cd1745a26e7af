// The message header view: the six rows at the top of the reader screen
// with the area, the message's numbers and reply links, its attributes, the
// sender and the recipient with their addresses and dates, the subject, and
// on the bottom line the sizes of attached files, the message size and the
// GIF kludge.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/ui/kwindow.h"

class Area;
struct ReaderMsg;

// One object of the program (header_view); every screen that changes the
// current message points it at a message and repaints it. It shows, never
// owns, the area and the message; they must outlive every paint.
class KMsgHeaderView {
 public:
  KMsgHeaderView();
  ~KMsgHeaderView();
  KMsgHeaderView(const KMsgHeaderView&) = delete;
  KMsgHeaderView& operator=(const KMsgHeaderView&) = delete;

  // Opens the window from (row, col), `width` x `height`, in the border
  // type and colours held, without a scroll bar. A box that does not fit
  // the screen leaves the view closed (paints then do nothing).
  void open();
  // Closes the window when it is open.
  void close();
  bool is_open() const { return open_flag != 0 && window.is_open(); }
  // Stores what to show; paints nothing.
  void set_msg(Area* area, ReaderMsg* msg);
  // Builds and writes all six rows into the view's window, where the
  // window lies on the screen or under other windows; nothing without an
  // open window or a message.
  void paint();

  int32_t open_flag = 0;
  Area* area = nullptr;
  ReaderMsg* msg = nullptr;
  kwindow window;
  int32_t row = 0, col = 0;
  int32_t width = 80, height = 6;
  int32_t border_type = 5;
  int32_t border_colour = 0x7E;
  int32_t window_colour = 0x71;
  int32_t title_colour = 0x74;
  int32_t highlight_colour = 0x74;
  int32_t from_colour = 0x71;
  int32_t to_colour = 0x71;
  int32_t subject_colour = 0x71;
};

extern KMsgHeaderView header_view;

// The texts of the header view for a view `width` columns wide (the border
// characters of `border_type`): the view paints them, and the write
// command's header block is made of them. Fields are cut or padded to the
// view's columns (CFG's header columns, negative ones from the right edge);
// the area and echo-id texts are as long as they are.
struct HeaderTexts {
  std::string rule;         // `width` border characters
  std::string area_text;    // " description (address) "
  std::string echo_text;    // " ECHO.ID " (with the message's AREA line)
  std::string number_line;  // numbers, reply links and attributes, `width` wide
  std::string from, to;     // the name fields; with an RFC header they span the address field too
  bool from_rfc = false, to_rfc = false;
  bool show_orig = true, show_dest = true;  // false when an RFC header gave a name or an address
  std::string orig, dest;                   // address fields
  std::string written, arrived;             // date fields
  const char* subject_label = "";
  std::string subject;  // the rest of the row after the label
  int32_t name_col = 0, addr_col = 0, date_col = 0;
};
// Needs CFG; `area` and `msg` are only read.
HeaderTexts BuildHeaderTexts(const Area& area, const ReaderMsg& msg, int32_t width, int32_t border_type);

// The file whose size the header shows for one word of a file-attach
// subject ('^' before it already taken off). A message written here (LOC)
// names its files as the user gave them: a DOS path with a drive or a
// network path, or an absolute path, stands as it is; any other name lies
// in the attach directory. A received message names files that came with
// it, into the attach directory: only the word's last name part counts, so
// no received subject makes the header look at a file elsewhere. "" when
// the word names no file.
std::string AttachedFilePath(const char* word, bool written_here, const std::string& attach_dir);
