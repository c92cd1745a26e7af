// The Hudson and Kestbase message-base driver: one driver, built twice, once
// per layout (HudsArea, KestArea). All boards of a base share one set of
// files and one whole-base state; each area is one board of it. BBS programs
// and tossers change the base at the same time, guarded by a one-byte lock
// just past the end of MSGINFO.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/util/kfile.h"
#include "msgbase/hudson/hudson_format.h"
#include "msgbase/hudson/hudson_index.h"
#include "msgbase/kmb_area.h"
#include "msgbase/users/kuser.h"

// One open base file: positioned transfers on a kfile.
struct HudsFile {
  kfile f;
  bool is_open() const { return f.handle() >= 0; }
  int fd() const { return f.handle(); }
  // Current length; 0 when closed.
  uint64_t size();
  // Reads up to `n` bytes at `offset`, leaving the position alone; the count
  // read (short at the end).
  size_t read_at(uint64_t offset, void* buf, size_t n);
  // Writes all `n` bytes at `offset`; false on any failure (errno tells
  // why). `*written` (when given) receives the count that reached the file,
  // short when the disk filled or another error stopped the write.
  bool write_at(uint64_t offset, const void* buf, size_t n, size_t* written = nullptr);
  // Cuts (or extends with zeros) the file to `length`; false on failure.
  bool truncate(uint64_t length);
  void close();
};

// Board statistics of one board, made by the wide scan.
struct HudsBoardStats {
  uint32_t counted = 0;       // active messages found in the index
  uint32_t expected = 0;      // MSGINFO's active count
  uint32_t lastread_ptr = 0;  // the user's stored pointer
  uint32_t lastread_pos = 0;  // 1-based position of the last message read
  uint32_t lastread_num = 0;  // first number at or above the pointer; 0 none
  uint32_t first = 0, last = 0;
  uint32_t personal = 0;      // entries of this board in the personal-mail list
};

// A record of the personal-mail scan addressed to the user, with its
// position among its board's active records.
struct HudsPmCandidate {
  HudsIndexRec rec;
  uint32_t pos = 0;
};

// The running figures of one board during a wide scan's pass over the
// index, kept small so that the pass touches little memory.
struct HudsBoardTally {
  uint32_t count = 0;      // active records so far: the latest one's position
  uint32_t last = 0;       // the latest number
  uint32_t threshold = 0;  // numbers at or above it take the pass's slow step
};

// HudsWide: the whole-base state of one layout, owned by the driver from the
// start entry to the exit entry.
struct HudsWide {
  explicit HudsWide(const HudsLayout& layout) : L(&layout), index(layout) {}

  const HudsLayout* L;
  HudsFile txt, hdr, idx, info, lastread, toidx, users;
  int32_t openers = 0;     // areas of the base that are open
  int32_t wide_opens = 0;  // wide opens in force; files stay open while either counts
  int32_t locked = 0;      // the lock byte is held
  // Not 0 when the base could only be opened for reading (a read-only
  // disk): the error that refused the writing. Its boards are read,
  // nothing is written to it.
  int read_only = 0;
  int32_t wide_locked = 0; // the lock was taken by the wide open
  uint32_t posted = 0;     // messages added since the last-read pointer was saved
  HudsIndex index;                  // MSGIDX as the last refresh read it
  uint64_t idx_bytes = 0;           // its length then
  HudsInfo base_info;
  std::vector<uint32_t> lastread_rec;  // the user's pointers, board 1 first
  bool lastread_whole = true;          // LASTREAD is a whole number of records
  bool info_short = false;             // MSGINFO is shorter than its record
  // Number -> index record, made on the first look-up after a refresh.
  std::unordered_map<uint32_t, uint32_t> by_number;
  bool by_number_made = false;
  std::unique_ptr<KUser> user;
  uint32_t user_number = 0;
  std::vector<HudsBoardStats> stats;      // empty until the wide scan made them
  std::vector<HudsIndexRec> personal;     // the wide personal-mail list
  int32_t wide_open = 0, pm_scanned = 0, stats_made = 0;
  // Room the wide scans reuse, so that one area-list scan after another
  // allocates nothing.
  std::vector<uint8_t> scan_chunk;                // addressee-index records
  std::vector<HudsBoardTally> scan_tally;         // per board
  std::vector<uint32_t> scan_start;               // per board: first personal entry
  std::vector<HudsPmCandidate> scan_candidates;
  std::string base_path;    // ends with a separator
  std::string export_dir;   // ends with a separator (or empty)
  int32_t size_warning = 0; // Hudson: bytes of MSGTXT above which start-up warns
  int32_t user_kind = 0;    // Hudson: 0 detect, 1 Hudson, 2 RA2
};

// Start entries: base path, export-list directory, user number (-1: find the
// first configured user name in the user file, adding it when missing),
// text-size warning limit (Hudson only) and user-file kind (Hudson only: 0
// detect, 1 Hudson, 2 RA2). They check the base (making a new one in an empty
// directory), find the user, and close every file again. A fatal report ends
// the program; when a test's ErrorExit hook returns, the kind stays unstarted.
void HudsWideInit(const char* path, const char* export_dir, int user, int size_warning,
                  int user_kind);
void KestWideInit(const char* path, const char* export_dir, int user, int unused1,
                  int unused2);
// Exit entries: free the whole-base state; harmless when never started.
void HudsExit();
void KestExit();
// The wide open and close of the area-list scan: between them the base is
// locked and read once, and the scans of its areas copy their board's
// figures from one pass over the index and the addressee index together.
void HudsWideOpenAll();
void HudsWideCloseAll();
void KestWideOpenAll();
void KestWideCloseAll();
// The state of a layout, or null before its start entry.
HudsWide* HudsWideState(const HudsLayout& L);

// HudsonArea: one board of a Hudson or Kestbase base; the layout decides
// which. The whole-base state is the driver's, not the area's.
class HudsonArea : public kmb_area {
 public:
  explicit HudsonArea(const HudsLayout& layout) : L(layout) {}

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

  // The diagnostic text of make_dump_msg as plain lines; empty when the
  // message does not load. The message is loaded again into `msg`.
  std::vector<std::string> dump_lines(KMsg* msg);

  const HudsLayout& L;
  HudsWide* data = nullptr;  // the base's state while attached

 private:
  // "<echo id>, board <n>", as the driver's reports name the area.
  std::string report_name() const;
  bool attach();
  void raw_scan(bool fill);
  // The loader; `raw` receives the stored header record when given.
  int load(KMsg* msg, bool with_text, std::vector<uint8_t>* raw);
  int save(int mode, KMsg* msg);
  void save_lastread(uint32_t number);
};

class HudsArea : public HudsonArea {
 public:
  HudsArea() : HudsonArea(kHudsonLayout) {}
};

class KestArea : public HudsonArea {
 public:
  KestArea() : HudsonArea(kKestbaseLayout) {}
};

// The base-level operations the area operations are built from (the driver's
// own; tests and the benchmark reach them through the areas).
namespace hudson {
// Full path of a base file ("MSGHDR" -> base path + "msghdr.bbs" as found).
std::string base_file(const HudsWide& w, const char* stem);
// Opens the four index files, with `all` also MSGHDR, MSGTXT and USERS; files
// already open stay. False after a fatal report (test hooks only).
bool raw_open(HudsWide& w, bool all);
void raw_close(HudsWide& w);
// Re-reads the index, the information record and the user's last-read record.
void refresh(HudsWide& w);
// Takes the lock byte (when locking is on) and refreshes. False after a
// fatal report.
bool lock(HudsWide& w);
void unlock(HudsWide& w);
void wide_open(HudsWide& w);
void wide_close(HudsWide& w);
void wide_scan(HudsWide& w);
void wide_scan_pm(HudsWide& w);
// The index record of `msgno`; -1 when no record holds it.
int64_t find_record(HudsWide& w, uint32_t msgno);
// True when the opener counts say the files are open.
inline bool in_use(const HudsWide& w) { return w.openers + w.wide_opens > 0; }
}  // namespace hudson
