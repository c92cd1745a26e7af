// The *.MSG message-base driver: an area is a directory with one file per
// message ("12.msg"), filled and emptied by tossers while we read it. No
// file is kept open between operations: every scan lists the directory,
// every load and save opens one message file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/driver_area.h"
#include "msgbase/fido/fido_msg_file.h"
#include "msgbase/kmb_area.h"
#include "msgbase/users/maximus_user.h"
#include "platform/file.h"

// FidoWide: the state shared by all *.MSG areas, from FidoInit to FidoExit.
// Owns the user-file object.
struct FidoWide {
  std::unique_ptr<MaximusUser> user;  // USER.BBS in system_path
  uint32_t user_number = 0;  // index of our 16-bit entry in the last-read files
  int32_t highwater = 0;     // echo areas keep a high-water mark in 1.msg
  int32_t nul_to_lf = 0;     // the loader turns every NUL of a text into LF
  std::string lastread_name;  // last-read file inside each area directory
  std::string system_path;    // directory of USER.BBS
};

// Where the loader keeps, in KMsg::scratch, the length and CRC-32 of a text
// it had to cut (ATTR1_CUT), so that a full save of that text unchanged
// keeps the stored one.
enum : size_t {
  FIDO_SCRATCH_TEXT_LEN = 0,
  FIDO_SCRATCH_TEXT_CRC = 4,
};

// FidoSlot: one area's state from its attach to its detach.
struct FidoSlot {
  int32_t highwater_mark = -1;  // -1: the area has none
};

// Starts the *.MSG kind. A user number of -1 asks for the main user name to
// be looked up in USER.BBS of `system_path` (created when missing), and added
// when missing; the lines that say so go to the log. Calling it again
// restarts the kind; areas attached to the old state keep it until they
// detach, so no open area ever points at freed state.
void FidoInit(const char* lastread_name, int highwater, int nul_to_lf, int32_t user_number,
              const char* system_path);

// Ends the kind; harmless when it was never started. Areas still open keep
// the state they attached to until they close.
void FidoExit();

// The state of the kind, or null before FidoInit.
FidoWide* FidoWideState();

// FidoArea: the kmb_area of a *.MSG area (type bits MT_OPUS and MT_FTS1).
// Owns its slot while attached; the lists are the Area's.
//
// Tossers write into the same directory at the same moment, so a new message
// takes its number by creating its file exclusively (never over an existing
// file, never through a planted link), renumbering never renames over an
// existing file, a damaged header is reported on load, and a file shorter
// than its header (perhaps still being written) is never overwritten by a
// header-only save. Only plain files are messages: a symbolic link or a
// device named like a message is neither listed, loaded nor written, and
// every message file is opened without following a link. Stored and
// configured paths may be DOS-style: every name goes through the path layer
// (drive map, separators, case rule).
class FidoArea : public kmb_driver_area<FidoArea, FidoWide, FidoSlot> {
 public:
  FidoArea() = default;

  void open() override;
  void close() override;
  void suspend() override;
  void resume() override {}
  void lock() override {}
  void unlock() override {}
  void scan() override;
  void scan_area() override;
  void scan_area_pm() override { scan_area(); }
  [[nodiscard]] int load_hdr(KMsg* msg) override;
  [[nodiscard]] int load_msg(KMsg* msg) override;
  [[nodiscard]] int save_hdr(int mode, KMsg* msg) override;
  [[nodiscard]] int save_msg(int mode, KMsg* msg) override;
  [[nodiscard]] int del_msg(KMsg* msg) override;
  void new_msgno(KMsg* msg) override;
  char* user_lookup(char* name) override;
  // Renumbers the messages 1..n when 1.msg is there (or in a netmail area
  // while high-water marks are off), else 2..n+1. Stops
  // with a report when a file cannot be renamed. Returns 1.
  [[nodiscard]] int renumber() override;
  Line* make_dump_msg(Line** head, KMsg* msg) override;
  void set_highwater() override;
  void reset_highwater() override;

  // The diagnostic text of make_dump_msg as plain lines; the raw stored text
  // is left in msg->text. Empty when the message does not exist.
  std::vector<std::string> dump_lines(KMsg* msg);

  // The area's directory as a Linux path (the stored path through the drive
  // map and the separators), ending in '/'.
  std::string directory() const;
  // The path of message `number`'s file.
  std::string msg_path(uint32_t number) const;

 private:
  friend kmb_driver_area;

  bool is_opus() const { return msgbase_type == MT_OPUS; }
  bool is_net() const { return (area_kind & AREA_NET) != 0; }
  bool is_echo() const { return (area_kind & AREA_ECHO) != 0; }
  // Attaches unless attached already (a kind not started is started with
  // defaults); always true.
  bool attach();
  // No file stays open: nothing to open before the scan.
  bool first_open() { return true; }
  void last_close() { save_lastread(); }
  void save_lastread();
  // The mark in 1.msg of an echo area when marks are on, else -1.
  int32_t read_highwater_mark();
  // Sets the high-water mark in 1.msg to `number` (echo areas).
  void write_highwater(bool highest);
  int load(KMsg* msg, int mode);
  int save(int mode, KMsg* msg);
  int save_new(int mode, KMsg* msg);
  // Reports that no number is left for a new message; returns 0.
  int area_full(KMsg* msg);
  int rewrite(int mode, KMsg* msg);
  // Reports a message file that is damaged or could not be written.
  void report(const std::string& what, const std::string& path, const std::string& detail);
};

// Opens a message-area file with the share mode, retrying through the retry
// window only while access is denied (another program holds the file). Any
// other failure returns -1 when `fatal` is false; with `fatal`, and always
// when the user gives up waiting, writes the fatal report and returns -1
// (reached only when ErrorExit returns, as in tests).
// With `info`, the open handle's description goes there (no look of its own).
int FidoTestOpen(const std::string& path, int access, int share, bool fatal,
                 platform::path_info* info = nullptr);
