// What every message-base driver shares: the settings block, opening and
// locking files with the retry window, the form of fatal reports, open
// depth, and turning a stored last-read mark into positions. The slot an
// area holds, and open() and close() around it: driver_area.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class KLog;
struct ftn_addr;
class kmb_area;
struct Line;

// kmb_settings_t: the one settings block all drivers read. The application's
// start-up fills it before the first start entry runs; tests fill it freely.
struct kmb_settings_t {
  KLog* log = nullptr;       // where drivers write report lines; null: nowhere
  int32_t scan_log = 0;      // 1: one "- %s: t:..." line per scan
  int32_t locking = 1;       // 0: no region locks are taken
  // Configured user names in configuration order; entry 0 is the main name.
  std::vector<std::string> user_names;
  int32_t share_mode = 0x40;  // share mode of every message-base open (deny none)
  int32_t keep_soft_cr = 0;   // JAM saver: keep 0x8D at the start of a line
  uint32_t pm_mode = 0;       // bit 2: personal-mail scans match every name
  int32_t max_msg_size = 512000;  // cap on the stored text a loader reads

  const std::string& main_user() const;
};
extern kmb_settings_t kmb_settings;

// Writes one line to kmb_settings.log (nothing when it is null). A line
// that begins with '!' starts the record of the last report (below); the
// ':' and '+' lines that follow it join that record.
void kmb_log(const std::string& line);

// The last report a driver wrote: its "!" line and the ":" and "+" lines
// after it, as logged ("! A JAM msgbase file could not be written.",
// ": /base.jdt.", ": No space left on device"). Cleared by
// kmb_clear_report, so a caller that clears it before an operation can tell
// the user why that operation did nothing.
const std::vector<std::string>& kmb_last_report();
void kmb_clear_report();

// The result of placing a stored last-read number among the message numbers.
struct kmb_lastread_pos {
  uint32_t index = 0;  // 1-based position of the last message read; 0 none
  uint32_t msgno = 0;  // first existing number >= the mark; 0 when none
};

// KmbLastreadFinder: feeds the message numbers of an area in ascending order
// and gives lastread_index/lastread_msgno for a stored mark: a mark on an
// existing message points at it, a mark on a deleted message at the message
// before the first one above it, a mark above all at the last message.
// Comparisons are unsigned.
class KmbLastreadFinder {
 public:
  explicit KmbLastreadFinder(uint32_t stored_mark) : mark_(stored_mark) {}
  void add(uint32_t msgno) {
    ++count_;
    if (found_ || msgno < mark_) return;
    found_ = true;
    pos_.msgno = msgno;
    pos_.index = msgno == mark_ ? count_ : count_ - 1;
  }
  kmb_lastread_pos result() const;
  uint32_t count() const { return count_; }

 private:
  uint32_t mark_;
  uint32_t count_ = 0;
  bool found_ = false;
  kmb_lastread_pos pos_;
};

// The same rule over a whole ascending list.
kmb_lastread_pos kmb_lastread_position(const uint32_t* numbers, size_t count,
                                       uint32_t stored_mark);

// Builds the scan log line "- %s: t:%u, l:%u, fm:%lu, hm:%lu, lr:%lu, u:%u"
// followed by ", pm:%i" when `with_pm` is set.
std::string kmb_scan_log_line(const std::string& echo_id, uint32_t total,
                              uint32_t lastread_index, uint32_t first,
                              uint32_t highest, uint32_t stored_mark,
                              uint32_t user, int32_t pm, bool with_pm);

// Writes a report of a file operation that failed without ending the
// program: `what` (the driver's "! ..." line), ": <file>." and ": <os error
// text>" of `os_errno`.
void kmb_report_file_error(const std::string& what, const std::string& file, int os_errno);

// The last-read files of the single-area formats hold one uint32 per user.
// Reads the entry at `offset` of `path` (read-only, the settings' share
// mode): 0 when the file or the entry is missing; a file that is there but
// does not open is reported with `what` ("! The ... last-read file could
// not be opened.").
uint32_t kmb_read_lastread(const std::string& path, uint64_t offset, const char* what);
// Writes `value` at `offset` of `path`, created when missing. A file that
// does not open is reported with `what`, a failed write with `write_what`.
// Returns true when written.
bool kmb_write_lastread(const std::string& path, uint64_t offset, uint32_t value,
                        const char* what, const char* write_what);

// "zone:net/node.point" of a stored address, every field as the unsigned
// 16-bit number it is (the dumps show what is stored, zones and points of 0
// included).
std::string kmb_address_text(const ftn_addr& a);

// Where a fatal report comes from: the driver's source file and line.
struct kmb_where {
  const char* file;
  unsigned line;
};
#define KMB_HERE() (kmb_where{__FILE__, __LINE__})

// Writes a fatal report and calls ErrorExit(kind): "! <error exit text>",
// then runs `raw_close` (so nothing stays locked), then `what` (the driver's
// own "! ..." line), ": <name>." and, when os_errno is not 0, ": <os error
// text>". ErrorExit does not return in the program; when a test's hook
// returns, so does this, and the caller must give up the operation without
// writing anything.
void kmb_fatal(int kind, kmb_where where, const std::function<void()>& raw_close,
               const std::string& what, const std::string& name, int os_errno);

// KmbHeldOpenFailures: while one lives, a file that a driver cannot open
// (a folder gone, a base on a read-only disk, a name that is no file) does
// not end the program: the driver's report is logged as always, the fatal
// exit of kind Open returns to the driver, which gives the operation up and
// leaves the area as it was (not opened, nothing written), and failed()
// says so, with the report in kmb_last_report(). Every other fatal report,
// and an open the user gave up in the retry window, still ends the program.
// One thread; scopes nest (the inner one sees the failures inside it).
class KmbHeldOpenFailures {
 public:
  KmbHeldOpenFailures();
  ~KmbHeldOpenFailures();
  KmbHeldOpenFailures(const KmbHeldOpenFailures&) = delete;
  KmbHeldOpenFailures& operator=(const KmbHeldOpenFailures&) = delete;

  bool failed() const { return failed_; }

 private:
  static bool hold(int kind);
  KmbHeldOpenFailures* outer_;
  bool (*hook_before_)(int);
  bool failed_ = false;
};

// How a driver's open retries: JAM and *.MSG only when access was denied,
// the others on any failure that waiting may end (never on a file or folder
// that is not there, a read-only disk or a name that cannot be a file:
// those end the open at once, with the report).
enum class KmbRetryOn { kDenied, kAnyFailure };

// What a failed open or lock names in its report.
struct KmbFileReport {
  kmb_where where;
  std::string what;  // e.g. "! A JAM msgbase file could not be opened."
  std::function<void()> raw_close;
  // Called with the errno of each failed attempt before it is retried (the
  // shared bases ask the program holding them to let go); may be empty.
  std::function<void(int)> on_retry = nullptr;
};

// One attempt at opening `path` (DOS-style or not: native_path and the case
// rule apply) with platform access flags and a share mode; the handle, or -1
// with errno set. For the drivers' own retry loops.
int kmb_open_file(const std::string& path, int access, int share);
// The same, and the file's size at the open into *size (at no further cost).
int kmb_open_file(const std::string& path, int access, int share, uint64_t* size);

// Opens `path` for reading and writing (read-only when `read_only`), binary,
// created when missing (unless read-only), with kmb_settings.share_mode.
// `path` may be stored or configured as it stands, DOS-style or not: it goes
// through native_path (drive map, separators) and the case rule.
// While the open fails in a way the policy retries, RetryLockedFile(attempt,
// 0, path) is asked; after any failed attempt the window is closed with
// attempt 0. Returns the handle (>= 0); on a failure not retried, or when the
// user gives up, writes the fatal report (kind Open) and returns -1 (only
// reached when ErrorExit returns, as in tests).
[[nodiscard]] int kmb_open_retry(const std::string& path, bool read_only, KmbRetryOn policy,
                   const KmbFileReport& report);
// The same, and the size of the opened file into *size.
[[nodiscard]] int kmb_open_retry(const std::string& path, bool read_only, KmbRetryOn policy,
                                 const KmbFileReport& report, uint64_t* size);
// The same with the driver's own platform access flags and share mode in
// place of the settings' (the files a format opens with a sharing of its
// own, or never creates).
[[nodiscard]] int kmb_open_retry(const std::string& path, int access, int share, KmbRetryOn policy,
                                 const KmbFileReport& report, uint64_t* size = nullptr);

// Opens `path` as kmb_open_retry(path, false, ...) does, unless it cannot
// be written: on a disk mounted read-only, or a file marked read-only that
// the system refuses to open for writing, it is opened for reading alone
// (no retry window, nothing created) and `*read_only_errno` gets the error
// that refused the writing (0 when the file opened for writing). A base
// opened so is read as any other and only its saves are refused, with that
// error (kmb_report_read_only). When `missing_ok` is set, a file that is
// not there on such a disk is no failure either: the result is -1 with
// `*read_only_errno` set and no report (the last-read files a tosser may
// not have made yet).
// With `size`, the opened file's size goes there (no look of its own).
// `more_access` adds open flags to both opens (platform::open_claim_covered
// for a base's files after its first).
int kmb_open_retry_or_read_only(const std::string& path, KmbRetryOn policy, const KmbFileReport& report,
                                int* read_only_errno, bool missing_ok = false, uint64_t* size = nullptr,
                                int more_access = 0);

// True when `error`, from opening `path` for writing, means the file cannot
// be written at all (a read-only disk, a file marked read-only), not that
// it is busy.
bool kmb_cannot_write(const std::string& path, int error);

// Tells why a save into a base opened for reading alone wrote nothing: the
// driver's "! ... could not be written." line `what`, the file and the
// error that refused the writing at the open.
void kmb_report_read_only(const std::string& what, const std::string& file, int read_only_errno);

// Takes the write lock of `length` bytes at `offset` on `fd`, retrying through
// RetryLockedFile(attempt, 1, retry_name). Returns true when locked; on give
// up writes the fatal report (kind Lock) naming `report_name` and returns
// false (only reached when ErrorExit returns).
[[nodiscard]] bool kmb_lock_retry(int fd, uint64_t offset, uint64_t length,
                    const std::string& retry_name,
                    const std::string& report_name, const KmbFileReport& report);

// Counts a nested open of `area` (increments refcount): returns true when
// the new depth is 1 or 2;
// at 3 writes the open-depth report of `format` ("JAM", "Squish", ...) with
// kind Test, leaves refcount as it was and returns false.
bool kmb_enter_open(kmb_area& area, const char* format, kmb_where where);

// Checks a close of `area`: returns true when it is open; on a closed area
// writes the close report of `format` with kind Test and returns false.
bool kmb_check_close(kmb_area& area, const char* format, kmb_where where);

// The two reports of those checks for an area that `name` names ("<echo
// id>, <base path>" above): the open-depth report ("! Trying to open a
// <format> msgbase more than twice.") and the close report ("! Trying to
// close an already closed <format> msgbase."), each with kind Test; they
// return when ErrorExit does (in tests), and the caller gives up the open
// or close.
void kmb_report_open_depth(const char* format, const std::string& name, kmb_where where);
void kmb_report_closed_close(const char* format, const std::string& name, kmb_where where);

// Checks that a driver kind was started before an area of it is used: true
// when `started`; otherwise writes the fatal report (kind Test) "! The
// <driver> driver was used before it was started." naming `name` and
// returns false.
bool kmb_check_started(bool started, const char* driver, const std::string& name,
                       kmb_where where);

// Runs `read` (a driver's look at its files at open) under the write lock
// of byte 0 of `fd` when that lock is free at once, so that a writer's work
// half done is not taken for damage; a busy base is read as it stands and
// judged again at the driver's first lock. Without locking `read` just runs.
void kmb_read_when_unlocked(int fd, const std::function<void()>& read);

// The reader's display lines, which the diagnostic dumps are built into. The
// reader installs its AddLine (make a line holding a copy of `text`, link it
// after `after`, or start a new list when `after` is null; return it); until
// then dumps build no lines.
using kmb_add_line_fn = Line* (*)(Line* after, const char* text);
void kmb_set_add_line(kmb_add_line_fn fn);

// Adds `lines` in order through the installed AddLine: the first is stored
// through `head`, the last is returned (null when nothing was added).
Line* kmb_add_lines(Line** head, const std::vector<std::string>& lines);

// Appends the hex lines of `n` bytes at `data` as the dumps show them:
// "%04X   " with the offset from 0, then hex_dump_line of up to 16 bytes.
void kmb_hex_lines(std::vector<std::string>& out, const uint8_t* data, size_t n);
// The same in another hex_dump_line layout (kHexDumpGrouped for the dumps
// that show the bytes in pairs).
void kmb_hex_lines(std::vector<std::string>& out, const uint8_t* data, size_t n, int layout);

