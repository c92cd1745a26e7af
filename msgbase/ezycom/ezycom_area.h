// The Ezycom message-base driver: each board is a pair of files (fixed
// 186-byte header records, numbered from 1 by their place, and the raw
// texts) in a directory of 100 boards below the message-base path, beside a
// few base-wide files: MSGEXPRT.BBS (boards with new mail for the tosser),
// MSGFAST.BBS (the quick addressee list), MSGCOUNT.BBS (header records per
// board) and, in the user-base path, LASTCOMB.BBS (last-read values).
//
// The base's own lock is a reopen of the board files with deny-write
// sharing, which only other instances of this program see; the BBS is kept
// out by EZYMSG.NOW (a board file that does not open while it exists means
// busy) and by the two bytes of the board in MSGCOUNT.BBS, which the saver
// locks around all it writes when locking is on.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/base_file.h"
#include "msgbase/driver_area.h"
#include "msgbase/ezycom/ezycom_format.h"
#include "msgbase/kmb_area.h"
#include "msgbase/users/ezycom_user.h"

// EzycomSlot: one area's board files and state from its attach to its
// detach.
struct EzycomSlot {
  BaseFile hdr, txt;      // the board's pair; closed while suspended
  int access = 0;        // platform access: read-only, read-write while locked
  int share = 0;         // deny none, deny write while locked
  uint32_t posted = 0;   // messages added since the last-read value was saved
  int32_t locked = 0;
  bool usable = false;   // the board has files of its own (see EzycomArea)
  // Not 0 once the pair would not open for writing (a read-only disk): the
  // error that refused it. The board is read as always; saves are refused.
  int read_only = 0;
  std::string dir, header, text;  // the board's directory and files, formed
};

// EzycomWide: the state shared by all Ezycom areas from EzycomInit to
// EzycomExit; open areas keep it alive past the exit.
struct EzycomWide {
  int version = 102;  // 102, or 110 for Ezycom 1.10 and later
  int boards = 1024;  // 1024 / 1536
  std::unique_ptr<EzycomUser> user;
  uint32_t user_number = 0;
  std::string msg_path, user_path;  // configured, ending with a separator
  // Which board took a file pair first; another board on that pair would
  // read and write the first one's messages.
  std::map<uint32_t, uint32_t> pair_owner;
};

// Starts the Ezycom kind: the message-base and user-base paths as
// configured (DOS-style or not) and the user number (-1: find the main user
// name in USERS.BBS, added when missing). The format version comes from the
// configuration file in the directory that EZY names (CONFIG.<TASK>, else
// CONFIG.EZY); without one, version 102. Calling it again restarts the kind.
void EzycomInit(const char* msg_path, const char* user_path, int user_number);
// Ends the kind; harmless when it was never started.
void EzycomExit();
// The kind's state, or null before EzycomInit.
EzycomWide* EzycomWideState();

// EzycomArea: the kmb_area of one Ezycom board. A board the base cannot give
// files of its own (0, above the version's board count, or sharing a
// version-102 pair with a board that took it first) is reported when it is
// first used and then stays empty: nothing is read or written for it.
class EzycomArea : public kmb_driver_area<EzycomArea, EzycomWide, EzycomSlot> {
 public:
  EzycomArea() = default;
  ~EzycomArea() override;

  void open() override;
  void close() override;
  void suspend() override;
  void resume() override;
  void lock() override;
  void unlock() override;
  void scan() override;
  void scan_area() override;
  void scan_area_pm() override;
  [[nodiscard]] int load_hdr(KMsg* msg) override;
  [[nodiscard]] int load_msg(KMsg* msg) override;
  [[nodiscard]] int save_hdr(int mode, KMsg* msg) override;
  [[nodiscard]] int save_msg(int mode, KMsg* msg) override;
  [[nodiscard]] int del_msg(KMsg* msg) override;
  void new_msgno(KMsg* msg) override;
  char* user_lookup(char* name) override;
  [[nodiscard]] int renumber() override { return 0; }
  Line* make_dump_msg(Line** head, KMsg* msg) override;

  // The diagnostic text of make_dump_msg as plain lines; the stored text is
  // left in msg->text. Empty when the message does not load.
  std::vector<std::string> dump_lines(KMsg* msg);

 private:
  friend kmb_driver_area;

  bool attach();
  // Closes the board pair, then gives the slot back.
  void detach();
  // Opens the pair of a board that has one; false after a fatal report.
  bool first_open();
  // Writes the last-read value and closes the pair (the last close, and
  // suspend).
  void last_close();
  // Forms the board's file names and decides whether it may use them.
  void claim_board();
  // One attempt at opening the board pair with the slot's access and share;
  // false with errno set (EACCES for busy).
  bool raw_open_once();
  // Opens the pair, retrying while it is busy; false after a fatal report.
  bool open_with_retry();
  void raw_close();
  // Closes the pair and opens it again with `access` and `share`.
  bool reopen(int access, int share);
  void raw_scan(bool fill);
  void save_lastread();
  std::string base_file(const char* name) const;
  std::string user_file(const char* name) const;
  // Opens a base-wide file with the retry window; -1 after a fatal report.
  int open_base_file(const std::string& path, int access, int share);
  int load(KMsg* msg, int mode, uint8_t* raw);
  int save(int mode, KMsg* msg);
  int save_locked(int mode, KMsg* msg);
  // Writes the board's byte, quick addressee record and count (MSGCOUNT is
  // open at `count_fd`). False when a write failed (reported).
  bool update_base_files(int count_fd, const std::string& count_path, const KMsg& msg);
  void report_write_error(const std::string& file);

  bool refusal_reported_ = false;
};
