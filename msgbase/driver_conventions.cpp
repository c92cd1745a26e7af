/*
 * Gives the message base drivers their common log reports, file opens and region locks with
 * retries, open-depth checks and dump lines. A failed open or lock that may pass is offered to
 * RetryLockedFile; when no further try follows, kmb_fatal logs the report, closes the driver's
 * files and calls ErrorExit. The functions here return a failure value after that, so a driver
 * must check it. Log lines go through kmb_log, which keeps the last report in file-wide state, and
 * a living KmbHeldOpenFailures can hold fatal open errors through the application's hook.
 */
#include "msgbase/driver_conventions.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>

#include "foundation/util/app_hooks.h"
#include "foundation/util/error_text.h"
#include "foundation/util/ftn_addr.h"
#include "foundation/util/hexdump.h"
#include "foundation/util/klog.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "msgbase/kmb_area.h"
#include "platform/file.h"

kmb_settings_t kmb_settings;

namespace {
kmb_add_line_fn g_add_line = nullptr;
// The innermost living holder; the others follow through outer_.
KmbHeldOpenFailures* g_held = nullptr;
// The user chose to end the program in a retry window: that fatal report
// is never held.
bool g_user_gave_up = false;

// Errors that no wait ends: retrying them would show the retry window of a
// busy file for a file that is not there or cannot be written.
bool lasting_error(int e) {
  return e == ENOENT || e == ENOTDIR || e == EROFS || e == EISDIR || e == ELOOP || e == ENAMETOOLONG ||
         e == ENODEV || e == ENXIO;
}
std::vector<std::string> g_report;
// Whether the lines logged since the last "!" line still belong to it.
bool g_in_report = false;
}

const std::string& kmb_settings_t::main_user() const {
  // Static, because the function returns a reference that must outlive the call when no user is
  // configured.
  static const std::string none;
  return user_names.empty() ? none : user_names.front();
}

void kmb_log(const std::string& line) {
  // The line is passed as an argument and not as the format, so percent signs in paths or names
  // are printed as they stand.
  if (kmb_settings.log) kmb_settings.log->printf("%s", line.c_str());
  if (!line.empty() && line[0] == '!') {
    g_report.assign(1, line);
    g_in_report = true;
  } else if (g_in_report && !line.empty() && (line[0] == ':' || line[0] == '+')) {
    // At most 16 lines are kept. Further ':' and '+' lines are still logged and leave the report
    // open; a line of another kind ends it.
    if (g_report.size() < 16) g_report.push_back(line);
  } else {
    g_in_report = false;
  }
}

const std::vector<std::string>& kmb_last_report() { return g_report; }

void kmb_clear_report() {
  g_report.clear();
  g_in_report = false;
}

kmb_lastread_pos KmbLastreadFinder::result() const {
  if (found_) return pos_;
  return {count_, 0};
}

kmb_lastread_pos kmb_lastread_position(const uint32_t* numbers, size_t count,
                                       uint32_t stored_mark) {
  KmbLastreadFinder f(stored_mark);
  for (size_t i = 0; i < count; ++i) f.add(numbers[i]);
  return f.result();
}

std::string kmb_scan_log_line(const std::string& echo_id, uint32_t total,
                              uint32_t lastread_index, uint32_t first, uint32_t highest,
                              uint32_t stored_mark, uint32_t user, int32_t pm, bool with_pm) {
  char buf[160];
  std::snprintf(buf, sizeof buf, ": t:%u, l:%u, fm:%u, hm:%u, lr:%u, u:%u", total,
                lastread_index, first, highest, stored_mark, user);
  std::string line = "- " + echo_id + buf;
  if (with_pm) line += ", pm:" + std::to_string(pm);
  return line;
}

void kmb_report_file_error(const std::string& what, const std::string& file, int os_errno) {
  kmb_log(what);
  kmb_log(": " + file + ".");
  // Set again because the two log calls above may have changed errno, which save_os_error reads.
  errno = os_errno;
  save_os_error();
  kmb_log(": " + os_error_text());
}

std::string kmb_address_text(const ftn_addr& a) {
  return strprintf("%u:%u/%u.%u", uint16_t(a.zone), uint16_t(a.net), uint16_t(a.node),
                   uint16_t(a.point));
}

// Logs the exit line, runs raw_close if there is one, then logs the details and calls ErrorExit.
// An os_errno of 0 means that no system error belongs to the report, and its last line is left
// out.
void kmb_fatal(int kind, kmb_where where, const std::function<void()>& raw_close,
               const std::string& what, const std::string& name, int os_errno) {
  if (os_errno) errno = os_errno;
  kmb_log("! " + error_exit_text(kind, where.file, where.line));
  if (raw_close) raw_close();
  kmb_log(what);
  kmb_log(": " + name + ".");
  if (os_errno) {
    // raw_close and the logging may have overwritten errno since it was set at the top.
    errno = os_errno;
    save_os_error();
    kmb_log(": " + os_error_text());
  }
  ErrorExit(kind);
}

// Holders form a stack: each remembers the holder and the hook it found, and the destructor puts
// both back. They must therefore be destroyed in the reverse order of their making.
KmbHeldOpenFailures::KmbHeldOpenFailures() : outer_(g_held), hook_before_(app_hooks().hold_error) {
  g_held = this;
  app_hooks().hold_error = hold;
}

KmbHeldOpenFailures::~KmbHeldOpenFailures() {
  g_held = outer_;
  app_hooks().hold_error = hook_before_;
}

bool KmbHeldOpenFailures::hold(int kind) {
  if (!g_held || kind != int(err_kind::open) || g_user_gave_up) return false;
  // Marks the outer holders as well, so that each enclosing one learns of a failure that happened
  // inside an inner one.
  for (KmbHeldOpenFailures* s = g_held; s; s = s->outer_) s->failed_ = true;
  return true;
}

int kmb_open_file(const std::string& path, int access, int share) {
  return platform::open_file(native_path(path).c_str(), access, share, platform::perm_rw);
}

int kmb_open_file(const std::string& path, int access, int share, uint64_t* size) {
  if (!size) return kmb_open_file(path, access, share);
  platform::path_info info;
  const int fd = platform::open_file(native_path(path).c_str(), access, share, platform::perm_rw, &info);
  *size = fd >= 0 && info.size > 0 && !(access & platform::open_trunc) ? uint64_t(info.size) : 0;
  return fd;
}

int kmb_open_retry(const std::string& path, bool read_only, KmbRetryOn policy,
                   const KmbFileReport& report) {
  return kmb_open_retry(path, read_only, policy, report, nullptr);
}

int kmb_open_retry(const std::string& path, bool read_only, KmbRetryOn policy,
                   const KmbFileReport& report, uint64_t* size) {
  int access = read_only ? platform::open_rdonly : (platform::open_rdwr | platform::open_creat);
  return kmb_open_retry(path, access | platform::open_binary, kmb_settings.share_mode, policy,
                        report, size);
}

int kmb_open_retry(const std::string& path, int access, int share, KmbRetryOn policy,
                   const KmbFileReport& report, uint64_t* size) {
  uint32_t attempt = 0;
  for (;;) {
    int fd = kmb_open_file(path, access, share, size);
    if (fd >= 0) {
      // Only an open that had failed before makes this call, with 0 in place of the try number; a
      // success at the first try calls nothing.
      if (attempt) RetryLockedFile(0, 0, path.c_str());
      return fd;
    }
    // Saved at once, since the calls below may change errno and the report needs the error of the
    // open.
    int e = errno;
    // Denied access is retried under either policy. Under kAnyFailure other errors are too, except
    // the lasting ones: ENOENT goes straight to the fatal report.
    bool retry = (policy == KmbRetryOn::kAnyFailure && !lasting_error(e)) || platform::is_access_denied(e);
    if (retry && RetryLockedFile(++attempt, 0, path.c_str())) {
      if (report.on_retry) report.on_retry(e);
      continue;
    }
    // True only when a retry was offered and declined, which makes hold() refuse the report. It is
    // cleared afterwards because kmb_fatal can return, and a later failure must be holdable again.
    g_user_gave_up = retry;
    kmb_fatal(int(err_kind::open), report.where, report.raw_close, report.what, path, e);
    g_user_gave_up = false;
    return -1;
  }
}

// The result and *read_only_errno are read together. A handle with 0 is open for writing, and a
// handle with an error is open read-only because of that error. -1 with an error is a file missing
// on a read-only file system, without a report; -1 with 0 is a failure already reported.
int kmb_open_retry_or_read_only(const std::string& path, KmbRetryOn policy, const KmbFileReport& report,
                                int* read_only_errno, bool missing_ok, uint64_t* size) {
  *read_only_errno = 0;
  if (size) *size = 0;
  const int writing = platform::open_rdwr | platform::open_creat | platform::open_binary;
  const int fd = kmb_open_file(path, writing, kmb_settings.share_mode, size);
  if (fd >= 0) return fd;
  const int e = errno;
  // The failure may pass, for example another program's share claim, so the retries keep asking
  // for write access and do not fall back to read-only.
  if (!kmb_cannot_write(path, e))
    return kmb_open_retry(path, writing, kmb_settings.share_mode, policy, report, size);
  if (missing_ok && e == EROFS && !platform::path_exists(native_path(path).c_str())) {
    *read_only_errno = e;
    return -1;
  }
  const int ro = kmb_open_retry(path, platform::open_rdonly | platform::open_binary, kmb_settings.share_mode,
                                policy, report, size);
  if (ro >= 0) *read_only_errno = e;
  return ro;
}

bool kmb_cannot_write(const std::string& path, int error) {
  if (error == EROFS) return true;
  if (!platform::is_access_denied(error)) return false;
  // Denied: a share claim of another program (wait for it), or a file
  // marked read-only (no wait ends that).
  platform::path_info info;
  // When the file's state cannot be learned the answer is false, so the caller waits as for a busy
  // file.
  return platform::stat_path(native_path(path).c_str(), &info) == 0 && info.read_only;
}

void kmb_report_read_only(const std::string& what, const std::string& file, int read_only_errno) {
  kmb_report_file_error(what, file, read_only_errno);
}

// Every lock error is offered for retry, with no test for lasting ones. The retry calls get
// retry_name, the fatal report gets report_name, and that report has the lock kind, which
// KmbHeldOpenFailures does not hold.
bool kmb_lock_retry(int fd, uint64_t offset, uint64_t length, const std::string& retry_name,
                    const std::string& report_name, const KmbFileReport& report) {
  uint32_t attempt = 0;
  for (;;) {
    if (platform::lock_region(fd, int64_t(offset), int64_t(length)) == 0) {
      if (attempt) RetryLockedFile(0, 1, retry_name.c_str());
      return true;
    }
    int e = errno;
    if (RetryLockedFile(++attempt, 1, retry_name.c_str())) {
      if (report.on_retry) report.on_retry(e);
      continue;
    }
    kmb_fatal(int(err_kind::lock), report.where, report.raw_close, report.what, report_name, e);
    return false;
  }
}

namespace {

void depth_report(const std::string& name, kmb_where where, const std::string& what,
                  const char* info) {
  kmb_log("! " + error_exit_text(int(err_kind::test), where.file, where.line));
  // Both callers pass a text that starts with '!', so the report kept by kmb_log begins here and
  // not with the exit line above.
  kmb_log(what);
  kmb_log(": " + name + ".");
  kmb_log(info);
  kmb_log("+ Advice: Report to the Author immediately.");
  ErrorExit(int(err_kind::test));
}

}  // namespace

void kmb_report_open_depth(const char* format, const std::string& name, kmb_where where) {
  depth_report(name, where, std::string("! Trying to open a ") + format + " msgbase more than twice.",
               "+ Info: This indicates a serious bug.");
}

void kmb_report_closed_close(const char* format, const std::string& name, kmb_where where) {
  depth_report(name, where,
               std::string("! Trying to close an already closed ") + format + " msgbase.",
               "+ Info: This indicates a potentially serious bug.");
}

// Allows depths 1 and 2. A third open is reported and leaves refcount at 2, so a caller that gets
// false must not count it down.
bool kmb_enter_open(kmb_area& area, const char* format, kmb_where where) {
  if (area.refcount >= 2) {
    kmb_report_open_depth(format, area.echo_id() + ", " + area.base_path(), where);
    return false;
  }
  ++area.refcount;
  return true;
}

// Only tests the depth; the caller lowers refcount itself once its closing work is done.
bool kmb_check_close(kmb_area& area, const char* format, kmb_where where) {
  if (area.refcount <= 0) {
    kmb_report_closed_close(format, area.echo_id() + ", " + area.base_path(), where);
    return false;
  }
  return true;
}

bool kmb_check_started(bool started, const char* driver, const std::string& name,
                       kmb_where where) {
  if (started) return true;
  kmb_fatal(int(err_kind::test), where, nullptr,
            std::string("! The ") + driver + " driver was used before it was started.", name, 0);
  return false;
}

// Tries once to lock the first byte, without a retry window, and runs `read` whether or not the
// lock was got. Only a lock taken here is released.
void kmb_read_when_unlocked(int fd, const std::function<void()>& read) {
  bool held = kmb_settings.locking && platform::lock_region(fd, 0, 1) == 0;
  read();
  if (held) platform::unlock_region(fd, 0, 1);
}

void kmb_set_add_line(kmb_add_line_fn fn) { g_add_line = fn; }

// Chains the texts in order and returns the last line made. *head is set once, at the first line,
// and stays untouched when there is none. If the add function gives null, the lines made so far
// remain and the rest is skipped.
Line* kmb_add_lines(Line** head, const std::vector<std::string>& lines) {
  if (!g_add_line) return nullptr;
  Line* last = nullptr;
  for (const std::string& text : lines) {
    Line* line = g_add_line(last, text.c_str());
    if (!line) break;
    if (!last && head) *head = line;
    last = line;
  }
  return last;
}

void kmb_hex_lines(std::vector<std::string>& out, const uint8_t* data, size_t n) {
  // Each line covers 16 bytes: 20 bytes give a line at 0000 and one at 0010 with the remaining 4.
  // Without data nothing is added.
  for (size_t off = 0; off < n; off += 16)
    out.push_back(strprintf("%04X   ", unsigned(off)) +
                  hex_dump_line(data + off, std::min<size_t>(16, n - off), nullptr, kHexDumpBytes));
}

void kmb_hex_lines(std::vector<std::string>& out, const uint8_t* data, size_t n, int layout) {
  for (size_t off = 0; off < n; off += 16)
    out.push_back(strprintf("%04X   ", unsigned(off)) +
                  hex_dump_line(data + off, std::min<size_t>(16, n - off), nullptr, layout));
}
