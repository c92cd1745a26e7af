// The PCBoard message-base driver: one message file and one index file per
// conference, the installation's PCBOARD.DAT and conference list, and the
// USERS file and its USERS.INF-style companion, which hold the user's
// last-read numbers and every user's mail-waiting marks.
//
// The message file begins with a 128-byte base header (high and low
// message number, active count, and the lock mark "LOCKED" at offset 16,
// whose six bytes are also the lock region); the messages follow in
// 128-byte blocks. An area's numbers are the index records with a positive
// header offset; a deleted message keeps its record with the offset
// negated.
//
// While an area is locked its base header lives in memory: the lock reads
// it, the saves change its counts, and the unlock writes it back while the
// region is still held.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/kfile.h"
#include "msgbase/base_file.h"
#include "msgbase/driver_area.h"
#include "msgbase/kmb_area.h"
#include "msgbase/pcboard/pcb_format.h"
#include "msgbase/users/pcb_user.h"

// PcbSlot: one area's open state from its attach to its detach.
struct PcbSlot {
  BaseFile msg, idx;  // the message file; the index (base path + ".IDX")
  int32_t locked = 0;
  PcbBaseHeader base = PcbBaseHeader::blank();
  bool damaged = false;  // the files do not add up: nothing is written
  bool damage_reported = false;
  // Not 0 when the conference could only be opened for reading (a
  // read-only disk): the error that refused the writing. Its messages are
  // read, nothing is written to its files.
  int read_only = 0;
};

// PcbWide: the state shared by all PCBoard areas from PcbInit to PcbExit;
// open areas keep it alive past the exit.
struct PcbWide {
  std::string dir;                   // the PCBoard directory, with a separator
  std::string users_path, inf_path;  // joined with the directory
  std::string conf_path;             // the conference list
  int32_t line_end_cr = 1;           // 0: texts end their lines with 0xE3
  uint32_t conferences = 0;          // n
  uint32_t bits = 5, extra = 0;      // B and E of the companion's arrays
  std::unique_ptr<PcbUser> user;
  uint32_t user_number = 0;
  // False when the user was asked for by name and not found, or the user
  // files did not open at start: no record is ours to write then.
  bool user_known = false;
  std::array<uint8_t, 16> inf_header{};
  bool inf_header_read = false;
  uint32_t inf_first = 0;  // offset of the companion's first user record
  std::array<uint8_t, 400> user_record{};  // the user's USERS record as read
  std::vector<uint32_t> lastread;          // by conference
  // The user files, open while any area, scan or wide open needs them.
  kfile users, inf;
  int32_t user_file_opens = 0;
  bool missing_reported = false;
};

// Starts the PCBoard kind with the configured PCBoard directory (PCBOARD in
// the environment takes its place) and user number (-1: look the main user
// name up in USERS). Reads PCBOARD.DAT, the conference list (each
// conference's number and message file go to the board sync, see
// PcbSetBoardSync) and the companion's header. A missing PCBOARD.DAT is
// fatal (kind Open). Calling it again restarts the kind.
void PcbInit(const char* directory, int user_number);
// Ends the kind; harmless when it was never started.
void PcbExit();
// Keep the user files open across the area list's scan of every area;
// counted with the opens of areas, so the last one to let go closes them.
void PcbWideOpen();
void PcbWideClose();
// The kind's state, or null before PcbInit.
PcbWide* PcbWideState();

// Where the start entry hands each conference of the conference list: its
// number and message-file path. The area list installs its own matching of
// configured areas (the drivers cannot reach it); none by default.
using PcbBoardSync = void (*)(uint32_t conference, const char* path);
void PcbSetBoardSync(PcbBoardSync sync);

// PcbArea: the kmb_area of one conference; `board` is its number and the
// base path its message file.
class PcbArea : public kmb_driver_area<PcbArea, PcbWide, PcbSlot> {
 public:
  PcbArea() = default;
  ~PcbArea() override;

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
  char* user_lookup(char*) override { return nullptr; }
  [[nodiscard]] int renumber() override { return 0; }
  Line* make_dump_msg(Line** head, KMsg* msg) override;

  // The diagnostic text of make_dump_msg as plain lines; the stored blocks
  // are left in msg->text. Empty when the message is not there.
  std::vector<std::string> dump_lines(KMsg* msg);

  uint32_t scan_only = 0;   // a scan of the closed area: the index only

 private:
  friend kmb_driver_area;

  bool attach();
  // Closes the files, then gives the slot back.
  void detach();
  bool raw_open();
  void raw_close();
  // Takes a use of the user files and opens the conference's files; false
  // after a fatal report, the use given back.
  bool first_open();
  // Ends a lock bracket, writes the last-read value, closes the files and
  // gives the use of the user files back (the last close, and suspend).
  void last_close();
  std::string index_path() const;
  // Reads the base header (under the lock, or for a scan) and judges the
  // files: a message file shorter than its header but not empty, or an
  // index that is not one record per number from low to high, marks the
  // area damaged (reported once per open).
  void read_base_header();
  void raw_scan(bool full, bool personal);
  void save_lastread();
  // The index record of `msgno`; false when the index has none there.
  bool read_index(uint32_t msgno, PcbIndexRec& rec);
  int load(KMsg* msg, int mode);
  int save(int mode, KMsg* msg);
  int save_locked(int mode, KMsg* msg);
  void set_mail_waiting(const KMsg& msg, bool on);
  void report_write_error(const std::string& file);

  bool no_path_reported_ = false;
};

// The user files and start-up shared by the parts of the driver.
namespace pcboard {
// Counts a use of the user files, opening them at the first.
void open_user_files(PcbWide& w);
// Ends a use; the last one closes them.
void release_user_files(PcbWide& w);
void close_user_files(PcbWide& w);
// Where a last-read value of conference 40 and above lies in the companion
// for the user, `length` bytes from `within` its record: false when the
// user, the record or the file cannot hold it.
bool inf_place(PcbWide& w, uint64_t within, uint64_t length, uint64_t& at);
}  // namespace pcboard
