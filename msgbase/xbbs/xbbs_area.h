// The AdeptXBBS message-base driver: one area is four files sharing a base
// path: "base.Data" (a 295-byte header per message), "base.Index" (a
// 22-byte record per message with name checksums and MSGID CRCs),
// "base.Text" (the texts, each with its NUL) and "base.LMR" (one uint32
// last-read number per user, user u at (u + 1) * 4). A message's number is
// its record number, counted from 1, so every record counts, deleted ones
// too. The BBS's "Users" file and the "Personal_Mail" directory, with one
// file per user listing the messages waiting for that user, lie in the
// AdeptXBBS directory. Extensions and these names are found whatever their
// case; new files are created with lower-case extensions.
//
// There is no area lock: lock() and unlock() do nothing. A save locks the
// regions it writes instead, and takes every lock before it writes
// anything, so that a lock another program holds sends it through the
// retry window (and, given up, to the fatal exit) with nothing written: the
// header record, its index record and the text. A new message takes the
// record after the last one either file holds, read again under the lock
// of that record; a record another program took meanwhile is passed over.
// A text appended to ".Text" is placed at the end as read under its lock.
//
// A user not found in Users keeps no last-read value. Personal-mail files
// are named from the Users record the recipient was found in, never from
// the to field as typed, and only a name that can be a plain file name in
// Personal_Mail is used.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/kfile.h"
#include "msgbase/base_file.h"
#include "msgbase/driver_area.h"
#include "msgbase/kmb_area.h"
#include "msgbase/users/xbbs_user.h"
#include "msgbase/xbbs/xbbs_format.h"

// XbbsWide: the state shared by all AdeptXBBS areas, from XbbsInit to
// XbbsExit.
struct XbbsWide {
  uint32_t user_number = 0;
  bool user_known = false;  // false: no last-read value is read or written
  XbbsUser user;            // its handle is `users` while any area is open
  kfile users;              // "Users", read-only
  int32_t users_open = 0;   // raw opens that share `users`
  std::string directory;    // the AdeptXBBS directory, ending in a separator
};

// XbbsSlot: one area's open files from its attach to its detach, and the
// record count of the last refresh.
struct XbbsSlot {
  BaseFile data, index, text;
  uint32_t count = 0;
  // Not 0 when the area could only be opened for reading (a read-only
  // disk): the error that refused the writing. Its messages are read,
  // nothing is written to it.
  int read_only = 0;
};

// Starts the AdeptXBBS kind: `directory` holds Users and Personal_Mail;
// `user_number` is the user's record in Users, or -1 to find the first
// configured user name there (a name not found is logged, and no last-read
// value is kept). Calling it again restarts the kind.
void XbbsInit(const char* directory, int32_t user_number);

// Ends the kind; harmless when it was never started.
void XbbsExit();

// The area-list scan's brackets around its scan of every area: nothing to
// share for this format.
void XbbsWideOpen();
void XbbsWideClose();

// The state of the kind, or null before XbbsInit.
XbbsWide* XbbsWideState();

// XbbsArea: the kmb_area of an AdeptXBBS area; `board` is the number its
// personal-mail records carry.
class XbbsArea : public kmb_driver_area<XbbsArea, XbbsWide, XbbsSlot> {
 public:
  XbbsArea() = default;

  void open() override;
  void close() override;
  // Writes the last-read value; the files stay open.
  void suspend() override;
  void resume() override {}
  void lock() override {}
  void unlock() override {}
  void scan() override;
  void scan_area() override;
  void scan_area_pm() override;
  [[nodiscard]] int load_hdr(KMsg* msg) override;
  [[nodiscard]] int load_msg(KMsg* msg) override;
  [[nodiscard]] int save_hdr(int mode, KMsg* msg) override;
  [[nodiscard]] int save_msg(int mode, KMsg* msg) override;
  [[nodiscard]] int del_msg(KMsg* msg) override;
  void new_msgno(KMsg* msg) override;
  // Looks `name` (wildcards allowed) up in Users, read-only; on a match the
  // stored name (at most 35 characters) replaces it and `name` is returned.
  char* user_lookup(char* name) override;
  [[nodiscard]] int renumber() override { return 0; }
  Line* make_dump_msg(Line** head, KMsg* msg) override;

  // The diagnostic text of make_dump_msg as plain lines; the stored text is
  // left in msg->text. Empty when the area is not open.
  std::vector<std::string> dump_lines(KMsg* msg);

 private:
  friend kmb_driver_area;
  struct Held;

  std::string file_name(const char* ext) const;
  bool attach();
  bool raw_open();
  void raw_close();
  void refresh();
  // Opens the three files (and shares Users) and counts the records; false
  // after a fatal report.
  bool first_open();
  void last_close();
  void save_lastread();
  uint32_t read_lastread() const;
  void raw_scan(bool full);
  // Reads and checks the header of message `number`; false (with a report)
  // when it has none or it is damaged. `raw` receives what was read.
  bool read_header(uint32_t number, uint8_t raw[XBBS_HEADER_SIZE], XbbsHeader& h);
  int load(KMsg* msg, int mode, uint8_t* raw_header);
  int save(int mode, KMsg* msg);
  // The header `msg` is saved as (text placement left to the caller).
  XbbsHeader header_of(int mode, const KMsg* msg, uint32_t number) const;
  // Locks `length` bytes at `offset` of `f` (one of the three files, named
  // by `ext`), retrying through the retry window; false when given up
  // (after the fatal report).
  bool lock_region(BaseFile& f, const char* ext, uint64_t offset, uint64_t length, Held& held);
  // Takes the record a new message gets, its header region locked.
  bool claim_record(uint32_t* number, Held& held);
  // Takes the end of ".Text" for `length` bytes, locked.
  bool claim_text_end(uint64_t length, uint64_t* offset, Held& held);
  // Adds or removes the message in the recipient's personal-mail file.
  void personal_mail(const KMsg& msg, const XbbsHeader& h, bool add);

  void report_message(const std::string& what);
  void refuse(const std::string& why);
  void report_write_error(const std::string& file);
};
