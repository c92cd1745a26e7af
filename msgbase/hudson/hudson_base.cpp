// Start and exit entries, the base files, refresh and lock, and opening,
// closing and suspending areas of a Hudson or Kestbase base.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/app_hooks.h"
#include "foundation/util/error_text.h"
#include "foundation/util/func_track.h"
#include "foundation/util/ktag.h"
#include "foundation/util/paths.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/hudson/hudson_area.h"
#include "msgbase/hudson/hudson_internal.h"
#include "msgbase/users/hudson_user.h"
#include "msgbase/users/kestbase_user.h"
#include "msgbase/users/ra2_user.h"
#include "platform/file.h"

namespace {

// One slot per layout, indexed by the layout's `which`: 0 Hudson, 1 Kestbase. A slot is null
// before the start entry, after the exit entry and after a failed start, and attach() reports the
// area as not started in each of those cases.
std::unique_ptr<HudsWide> g_wide[2];

// A null path counts as empty, and an empty one stays empty instead of turning into a lone
// separator.
std::string with_separator(const char* path) {
  std::string p = path ? path : "";
  if (!p.empty()) add_backslash(p);
  return p;
}

}  // namespace

// ---- files --------------------------------------------------------------------

uint64_t HudsFile::size() {
  if (!is_open()) return 0;
  int64_t n = platform::handle_length(fd());
  // A failed length query reads as 0, so callers see the same value as for an empty or closed
  // file.
  return n < 0 ? 0 : uint64_t(n);
}

size_t HudsFile::read_at(uint64_t offset, void* buf, size_t n) {
  if (!is_open() || n == 0) return 0;
  size_t done = 0;
  // A single read may deliver less than asked, so the loop goes on until the buffer is full. End
  // of file and an error both stop it, and the bytes already read still count.
  while (done < n) {
    int64_t r = platform::read_file_at(fd(), static_cast<char*>(buf) + done, n - done,
                                       int64_t(offset + done));
    if (r <= 0) break;
    done += size_t(r);
  }
  return done;
}

bool HudsFile::write_at(uint64_t offset, const void* buf, size_t n, size_t* written) {
  // Set before the early returns, so that a caller never sees a stale count.
  if (written) *written = 0;
  if (!is_open()) {
    // No system call has run at this point, so errno is set by hand to keep the promise that it
    // explains a failure.
    errno = EBADF;
    return false;
  }
  if (n == 0) return true;
  int64_t r = platform::write_file_at(fd(), buf, n, int64_t(offset));
  if (written && r > 0) *written = size_t(r);
  // A short write is a failure too: with n = 100 and 60 bytes written the result is false and
  // `*written` is 60. On an error result `*written` stays 0.
  return r == int64_t(n);
}

bool HudsFile::truncate(uint64_t length) {
  return is_open() && platform::truncate_file(fd(), int64_t(length)) == 0;
}

void HudsFile::close() {
  if (is_open()) f.close();
}

namespace hudson {

// Picks the function name that the tracker shows, since both layouts run the same code.
const char* tn(const HudsLayout& L, const char* hudson_name, const char* kest_name) {
  return L.which ? kest_name : hudson_name;
}

std::string base_file(const HudsWide& w, const char* stem) {
  return add_path(w.base_path.c_str(), generated_name(w.L->file(stem)).c_str());
}

std::string export_file(const HudsWide& w, const char* stem) {
  return add_path(w.export_dir.c_str(), generated_name(w.L->file(stem)).c_str());
}

// Touches the semaphore file in the base directory. The retry hooks of opening and locking call
// it, so that another program watching for it can let go of the base.
void touch_unlock(const HudsWide& w) {
  touch_file(add_path(w.base_path.c_str(), generated_name("MBUNLOCK.NOW").c_str()).c_str());
}

// The callbacks hold `w` by reference, so the state must outlive the report. The cleanup callback
// closes the base's files.
KmbFileReport open_report(HudsWide& w, kmb_where where) {
  KmbFileReport r{where, std::string("! A ") + w.L->format + " msgbase file could not be opened.",
                  [&w] { raw_close(w); }};
  r.on_retry = [&w](int e) {
    // A missing file is not being held by another program, so asking others to release the base
    // would not help.
    if (e != ENOENT) touch_unlock(w);
  };
  return r;
}

bool open_one(HudsWide& w, HudsFile& file, const std::string& path) {
  // This makes raw_open repeatable: after a wide open with the four index files, an area's open
  // adds just the ones still closed.
  if (file.is_open()) return true;
  FuncTrackScope track(tn(*w.L, "HudsTestOpen", "KestTestOpen"));
  int read_only = 0;
  int fd = kmb_open_retry_or_read_only(path, KmbRetryOn::kAnyFailure, open_report(w, KMB_HERE()), &read_only);
  if (fd < 0) return false;
  file.f.attach(fd);
  // The mark is set here but not cleared by a later file that opens for writing. One file refused
  // for writing therefore makes the whole base read-only.
  if (read_only) w.read_only = read_only;
  return true;
}

bool raw_open(HudsWide& w, bool all) {
  FuncTrackScope track(all ? tn(*w.L, "HudsRawOpen", "KestRawOpen")
                           : tn(*w.L, "HudsRawOpenScan", "KestRawOpenScan"));
  struct Want {
    HudsFile* file;
    const char* stem;
    bool scan;
  };
  const Want files[] = {{&w.idx, "MSGIDX", true},    {&w.info, "MSGINFO", true},
                        {&w.lastread, "LASTREAD", true}, {&w.toidx, "MSGTOIDX", true},
                        {&w.hdr, "MSGHDR", false},   {&w.txt, "MSGTXT", false}};
  for (const Want& f : files) {
    if (!all && !f.scan) continue;
    if (!open_one(w, *f.file, base_file(w, f.stem))) return false;
  }
  if (all) {
    // USERS is opened apart from the table because its name comes from the layout's `users_file`,
    // not from a stem.
    std::string users = add_path(w.base_path.c_str(), generated_name(w.L->users_file).c_str());
    if (!open_one(w, w.users, users)) return false;
  }
  return true;
}

// Leaves the opener counts alone. suspend() relies on that: the areas still count as open while
// the files are closed, and resume() can open them again.
void raw_close(HudsWide& w) {
  FuncTrackScope track(tn(*w.L, "HudsRawClose", "KestRawClose"));
  for (HudsFile* f : {&w.txt, &w.hdr, &w.idx, &w.info, &w.lastread, &w.toidx, &w.users}) f->close();
  w.locked = 0;  // closing the handle gave the lock back
  w.wide_locked = 0;
}

void refresh(HudsWide& w) {
  FuncTrackScope track(tn(*w.L, "HudsRefresh", "KestRefresh"));
  const HudsLayout& L = *w.L;
  w.idx_bytes = w.idx.size();
  // Rounds down to whole records. If a record took 3 bytes, a 10-byte file would give n = 3 and a
  // read of 9 bytes.
  size_t n = size_t(w.idx_bytes / L.idx_size);
  size_t got = w.idx.read_at(0, w.index.fill(n), n * L.idx_size);
  // The file may yield less than its length promised, so the index is cut to the whole records
  // that really arrived.
  w.index.truncate(got / L.idx_size);
  // The map points at positions in the index just replaced. The separate flag is needed because an
  // empty map is also the right result for an empty index.
  w.by_number.clear();
  w.by_number_made = false;

  // Starts as zeros, so whatever a short MSGINFO does not supply is zero; decode() also receives
  // the count really read.
  std::vector<uint8_t> info(L.info_size, 0);
  size_t info_got = w.info.read_at(0, info.data(), info.size());
  w.base_info = HudsInfo::decode(L, info.data(), info_got);
  bool short_info = info_got < L.info_size;
  // Logged when the file turns short, not on each refresh while it stays so. Once it has been
  // whole again, a new shortage is logged anew.
  if (short_info && !w.info_short)
    kmb_log("! " + base_file(w, "MSGINFO") + " holds " + std::to_string(info_got) + " of its " +
            std::to_string(L.info_size) + " bytes; the " + L.format +
            " msgbase is not written to until it is repaired.");
  w.info_short = short_info;

  // A user whose record lies past the end of LASTREAD reads as zeros, that is, with no pointer set
  // on any board.
  std::vector<uint8_t> lr(L.lr_size, 0);
  w.lastread.read_at(uint64_t(w.user_number) * L.lr_size, lr.data(), lr.size());
  w.lastread_rec.assign(L.boards, 0);
  // Board numbers start at 1 but the vector at 0: board 3 is entry 2, found at byte 2 * L.word of
  // the record.
  for (uint32_t b = 0; b < L.boards; ++b) w.lastread_rec[b] = huds_get(&lr[b * L.word], L.word);
  w.lastread_whole = w.lastread.size() % L.lr_size == 0;
}

bool lock(HudsWide& w) {
  FuncTrackScope track(tn(*w.L, "HudsLock", "KestLock"));
  // The lock is not counted: a second call while it is held takes nothing more, and a single
  // unlock() gives it back. With locking switched off, or MSGINFO closed, the call still
  // refreshes.
  if (!w.locked && kmb_settings.locking && w.info.is_open()) {
    KmbFileReport report{KMB_HERE(),
                         std::string("! A ") + w.L->format + " msgbase file could not be locked.",
                         [&w] { raw_close(w); }};
    report.on_retry = [&w](int) { touch_unlock(w); };
    std::string name = base_file(w, "MSGINFO");
    if (!kmb_lock_retry(w.info.fd(), w.L->lock_offset, 1, name,
                        w.base_path + w.L->file("MSGINFO"), report))
      return false;
    w.locked = 1;
  }
  // Refreshing comes after taking the lock, so that programs honouring the lock byte cannot change
  // the base between this read and the caller's work.
  refresh(w);
  return true;
}

void unlock(HudsWide& w) {
  FuncTrackScope track(tn(*w.L, "HudsUnlock", "KestUnlock"));
  if (w.locked && kmb_settings.locking) {
    platform::unlock_region(w.info.fd(), int64_t(w.L->lock_offset), 1);
    w.locked = 0;
  }
}

namespace {

// The user file's kind from its size, asking MESSAGES.RA when the size fits
// both layouts. 0 when it fits neither.
int detect_user_kind(HudsWide& w) {
  uint64_t s = w.users.size();
  bool hudson = s % HudsonUser::kRecordLength == 0;
  bool ra2 = s % RA2User::kRecordLength == 0;
  // An empty user file has size 0, which divides evenly by both lengths, so it takes this path as
  // well.
  if (hudson && ra2) {
    // Without RA set there is nowhere to look; the RA2 layout stands.
    const char* ra = std::getenv("RA");
    if (ra && *ra) {
      std::string dir = ra;
      add_backslash(dir);
      kfile f;
      std::string name = dir + "MESSAGES.RA";
      if (f.open(name.c_str(), platform::open_rdonly | platform::open_binary,
                 kmb_settings.share_mode) >= 0 && f.isopen()) {
        uint8_t v[2] = {0, 0};
        // The first two bytes are read low byte first. Bytes 0x11 0x01 give 273, below 512, so
        // kind 1; bytes 0x00 0x02 give 512, so the search ends in kind 2.
        if (f.read(v, 2) == 2 && uint32_t(v[0] | v[1] << 8) < 512) return 1;
      }
    }
    // Also the answer when MESSAGES.RA cannot be opened or holds fewer than two bytes.
    return 2;
  }
  if (ra2) return 2;
  if (hudson) return 1;
  return 0;
}

// Must run while USERS is still open, because size() gives 0 for a closed file. The suggested
// sizes round down to whole records: 250 bytes with 100-byte records would be shown as 200.
void size_report(HudsWide& w) {
  uint64_t s = w.users.size();
  char line[160];
  kmb_log("! " + error_exit_text(int(err_kind::index), __FILE__, __LINE__));
  kmb_log("! The USERS.BBS file has an incorrect size.");
  std::snprintf(line, sizeof line, ": %sUSERS.BBS, %lu bytes.", w.base_path.c_str(),
                (unsigned long)s);
  kmb_log(line);
  std::snprintf(line, sizeof line, ": Should be %lu bytes if it's in RA2 format.",
                (unsigned long)(s / RA2User::kRecordLength * RA2User::kRecordLength));
  kmb_log(line);
  std::snprintf(line, sizeof line, ": Should be %lu bytes if it's in Hudson format.",
                (unsigned long)(s / HudsonUser::kRecordLength * HudsonUser::kRecordLength));
  kmb_log(line);
  kmb_log("+ Advice: Run a userbase packing utility.");
}

// Takes the counts as arguments because init() has closed the files by the time it reports.
void mismatch_report(HudsWide& w, uint64_t headers, uint64_t index, uint64_t names) {
  const HudsLayout& L = *w.L;
  char line[400];
  kmb_log("! " + error_exit_text(int(err_kind::index), __FILE__, __LINE__));
  kmb_log(std::string("! The ") + L.format +
          " msgbase files do not have the same number of records.");
  std::snprintf(line, sizeof line, ": %s%s   (%lu records).", w.base_path.c_str(),
                L.file("MSGHDR").c_str(), (unsigned long)headers);
  kmb_log(line);
  std::snprintf(line, sizeof line, ": %s%s   (%lu records).", w.base_path.c_str(),
                L.file("MSGIDX").c_str(), (unsigned long)index);
  kmb_log(line);
  std::snprintf(line, sizeof line, ": %s%s (%lu records).", w.base_path.c_str(),
                L.file("MSGTOIDX").c_str(), (unsigned long)names);
  kmb_log(line);
  kmb_log("+ Advice: You need to run a msgbase index rebuild utility.");
}

// The start entry's work; false when it ended in a fatal report.
bool init(HudsWide& w, int user) {
  const HudsLayout& L = *w.L;
  FuncTrackScope track(tn(L, "HudsInit", "KestInit"));
  if (kmb_settings.scan_log) kmb_log("- Begin init for " + w.base_path + ".");
  // MSGHDR alone decides whether the base is new; the other files may already exist.
  if (!file_exists(base_file(w, "MSGHDR").c_str())) {
    kmb_log("* Creating new msgbase at " + w.base_path);
    if (!raw_open(w, true)) return false;
    std::vector<uint8_t> zeros(std::max(L.info_size, L.lr_size), 0);
    bool ok = true;
    // Only an empty file gets its zero record, so existing contents survive when just MSGHDR was
    // missing.
    if (w.info.size() == 0) ok = w.info.write_at(0, zeros.data(), L.info_size);
    // The write stands before `&& ok` so that it is tried even when the MSGINFO write failed.
    if (w.lastread.size() == 0) ok = w.lastread.write_at(0, zeros.data(), L.lr_size) && ok;
    if (!ok) kmb_log("! The new " + std::string(L.format) + " msgbase at " + w.base_path +
                     " could not be written.");
  } else if (!raw_open(w, true)) {
    return false;
  }
  if (!lock(w)) return false;

  // The limit is raised to at least 0 before the unsigned conversion; -1 would otherwise become a
  // huge number and the warning would never show. With a limit of 0, any text at all brings it up.
  if (L.which == 0 && w.txt.size() > uint64_t(std::max(w.size_warning, 0))) ShowHudsonSizeHelp();

  // Counted under the lock, so that a program honouring it is not halfway through adding a
  // message. A partial record at the end of a file is dropped by the division.
  uint64_t headers = w.hdr.size() / L.hdr_size, index = w.idx.size() / L.idx_size,
           names = w.toidx.size() / HUDS_TOIDX_SIZE;
  if (headers != index || index != names) {
    raw_close(w);
    ShowIndexMismatchHelp();
    mismatch_report(w, headers, index, names);
    ErrorExit(err_kind::index);
    // Reached when a test's ErrorExit hook returns; start() then drops the state.
    return false;
  }

  int kind = 0;
  if (L.which == 0) {
    kind = w.user_kind == 1 || w.user_kind == 2 ? w.user_kind : detect_user_kind(w);
    if (kind == 0) {
      size_report(w);
      raw_close(w);
      ErrorExit(err_kind::index);
      return false;
    }
  }
  // These two are needed just for the user search below. The RA2 object borrows their handles and
  // does not keep them after the start.
  HudsFile users_idx, users_xi;
  if (L.which == 1) {
    w.user = std::make_unique<KestbaseUser>();
  } else if (kind == 2) {
    if (kmb_settings.scan_log) kmb_log("- Using a RA2 format userbase.");
    auto ra2 = std::make_unique<RA2User>();
    if (!open_one(w, users_idx, add_path(w.base_path.c_str(), generated_name("USERSIDX.BBS").c_str())) ||
        !open_one(w, users_xi, add_path(w.base_path.c_str(), generated_name("USERSXI.BBS").c_str())))
      return false;
    ra2->idx_handle = users_idx.fd();
    ra2->xi_handle = users_xi.fd();
    w.user = std::move(ra2);
  } else {
    if (kmb_settings.scan_log) kmb_log("- Using a Hudson format userbase.");
    w.user = std::make_unique<HudsonUser>();
  }

  if (user == -1) {
    const std::string& name = kmb_settings.main_user();
    // The user object works on a lent handle. It is set for each use and put back to -1
    // afterwards, so that it never refers to a file closed since.
    w.user->handle = w.users.fd();
    if (w.user->find(name.c_str(), nullptr, 0, false)) {
      w.user_number = w.user->user_number();
    } else {
      kmb_log("* User \"" + name + "\" not found in " + w.base_path + L.users_file + ".");
      if (w.user->add(name.c_str())) {
        w.user_number = w.user->user_number();
        kmb_log("* Now added with user number " + std::to_string(w.user_number) + ".");
      } else {
        // A user file we cannot add to is left as it is; record 0 stands in.
        kmb_log("! " + w.base_path + L.users_file + ": " + w.user->problem());
        w.user_number = 0;
      }
    }
    w.user->handle = -1;
  } else {
    // A configured number is taken without a search, so the record count is still unknown;
    // save_lastread() makes up for that.
    w.user_number = uint32_t(user);
  }
  if (kmb_settings.scan_log)
    kmb_log("- Using user record number " + std::to_string(w.user_number) + ".");
  // The handles are taken back before their files close. For the other user kinds the cast gives
  // null and nothing is done.
  if (auto* ra2 = dynamic_cast<RA2User*>(w.user.get())) {
    ra2->idx_handle = -1;
    ra2->xi_handle = -1;
  }
  users_idx.close();
  users_xi.close();
  unlock(w);
  // Nothing stays open after the start; the first area or wide open opens the files again.
  raw_close(w);
  if (kmb_settings.scan_log) kmb_log("- End init for " + w.base_path + ".");
  return true;
}

void start(const HudsLayout& L, const char* path, const char* export_dir, int user,
           int size_warning, int user_kind) {
  auto w = std::make_unique<HudsWide>(L);
  w->base_path = with_separator(path);
  w->export_dir = with_separator(export_dir);
  w->size_warning = size_warning;
  w->user_kind = user_kind;
  HudsWide* raw = w.get();
  // The state goes into its slot before init() runs, and the slot is emptied again on failure, so
  // that areas find either a started base or none.
  g_wide[L.which] = std::move(w);
  if (!init(*raw, user)) {
    raw_close(*raw);
    g_wide[L.which].reset();
  }
}

}  // namespace
}  // namespace hudson

void HudsWideInit(const char* path, const char* export_dir, int user, int size_warning,
                  int user_kind) {
  FuncTrackScope track("HudsWideInit");
  hudson::start(kHudsonLayout, path, export_dir, user, size_warning, user_kind);
}

void KestWideInit(const char* path, const char* export_dir, int user, int, int) {
  FuncTrackScope track("KestWideInit");
  // The size warning and the user-file kind do not exist for Kestbase, so zeros stand in for them.
  hudson::start(kKestbaseLayout, path, export_dir, user, 0, 0);
}

void HudsExit() {
  if (g_wide[0]) hudson::raw_close(*g_wide[0]);
  g_wide[0].reset();
}

void KestExit() {
  if (g_wide[1]) hudson::raw_close(*g_wide[1]);
  g_wide[1].reset();
}

HudsWide* HudsWideState(const HudsLayout& L) { return g_wide[L.which].get(); }

// ---- areas -------------------------------------------------------------------

using hudson::tn;

std::string HudsonArea::report_name() const {
  return echo_id() + ", board " + std::to_string(board);
}

bool HudsonArea::attach() {
  // Looked up again at each open, because an exit and a new start entry replace the state object.
  data = HudsWideState(L);
  return kmb_check_started(data != nullptr, L.format, report_name(), KMB_HERE());
}

void HudsonArea::open() {
  FuncTrackScope track(tn(L, "HudsOpen", "KestOpen"));
  if (!attach()) return;
  HudsWide& w = *data;
  // At most two opens may be in force on the whole base, and at most two on one area. A further
  // one is reported and leaves the counts as they were.
  if (w.openers >= 2 || refcount >= 2) {
    kmb_report_open_depth(L.format, report_name(), KMB_HERE());
    return;
  }
  // Must be worked out before the counts go up. Wide opens count too, so an area opened during one
  // keeps the index already read instead of refreshing.
  bool first = !hudson::in_use(w);
  ++w.openers;
  ++refcount;
  // During a wide open only the index files are open; an area needs them all.
  if (!hudson::raw_open(w, true)) {
    // Takes both counts back, so that the failed open needs no close.
    --w.openers;
    --refcount;
    return;
  }
  if (first) {
    hudson::refresh(w);
    w.posted = 0;
  }
  scan();
}

void HudsonArea::close() {
  FuncTrackScope track(tn(L, "HudsClose", "KestClose"));
  if (refcount <= 0 || !data || data->openers <= 0) {
    kmb_report_closed_close(L.format, report_name(), KMB_HERE());
    return;
  }
  HudsWide& w = *data;
  // Only the area's last close saves the pointer. The order matters: the message number comes from
  // the list, so saving precedes the reset, and it needs LASTREAD and USERS still open.
  if (refcount == 1) {
    save_lastread(msgno_list ? msgno_list->at(lastread_index) : 0);
    if (msgno_list) msgno_list->reset();
  }
  --refcount;
  --w.openers;
  // The last user of the base, area or wide open, gives back the lock, the files and the index
  // memory.
  if (!hudson::in_use(w)) {
    hudson::unlock(w);
    hudson::raw_close(w);
    w.index.release();
    w.by_number.clear();
    w.by_number_made = false;
  }
}

void HudsonArea::suspend() {
  FuncTrackScope track(tn(L, "HudsSuspend", "KestSuspend"));
  if (!data || refcount <= 0) return;
  save_lastread(msgno_list ? msgno_list->at(lastread_index) : 0);
  // Closes the files for the whole base, not just this board. That also gives up the lock, so the
  // pointer is saved first.
  hudson::raw_close(*data);
}

void HudsonArea::resume() {
  FuncTrackScope track(tn(L, "HudsResume", "KestResume"));
  if (!data || refcount <= 0) return;
  // Reopens without refreshing: the index in memory is still the one from before the suspend until
  // the next lock() or refresh().
  hudson::raw_open(*data, true);
}

void HudsonArea::lock() {
  if (data && hudson::in_use(*data)) hudson::lock(*data);
}

void HudsonArea::unlock() {
  if (data) hudson::unlock(*data);
}

// `data` must be set; close() and suspend() check it before calling. Number 0 is stored when the
// area has no message list.
void HudsonArea::save_lastread(uint32_t number) {
  FuncTrackScope track(tn(L, "HudsSaveLast", "KestSaveLast"));
  HudsWide& w = *data;
  // A base on a read-only disk keeps no mark of ours.
  if (board < 1 || board > L.boards || !w.lastread.is_open() || w.read_only) return;
  // The copy in memory is changed too, so that it agrees with the file before the next refresh.
  w.lastread_rec[board - 1] = number;
  // Only this board's pointer: the BBS, or another instance of ours, may
  // have moved the others since our last lock. A user whose record is not
  // there yet gets it whole, zeros but this pointer, so that the file stays
  // a whole number of records for every user (and the records between the
  // end and ours read as zeros).
  const uint64_t size = w.lastread.size();
  const uint64_t record_at = uint64_t(w.user_number) * L.lr_size;
  if (size % L.lr_size != 0) {
    kmb_log("! " + hudson::base_file(w, "LASTREAD") + " is not a whole number of " +
            std::to_string(L.lr_size) + "-byte records; the last-read pointer was not saved.");
  } else {
    // Take 400-byte records, 2-byte words, user 3 and board 5. The record starts at 1200: an
    // 800-byte file gets all 400 bytes written there, while a 1600-byte file gets 2 bytes at 1208.
    const bool whole = record_at >= size;
    std::vector<uint8_t> bytes(whole ? L.lr_size : L.word, 0);
    const size_t entry_at = whole ? size_t(board - 1) * L.word : 0;
    huds_put(&bytes[entry_at], L.word, number);
    const uint64_t at = whole ? record_at : record_at + uint64_t(board - 1) * L.word;
    if (!w.lastread.write_at(at, bytes.data(), bytes.size()))
      kmb_log("! The last-read pointer could not be written to " +
              hudson::base_file(w, "LASTREAD") + ".");
  }
  if (!w.user || !w.users.is_open()) return;
  KUser& u = *w.user;
  // The empty name is not meant to match; the search is made for the record count it leaves
  // behind.
  u.handle = w.users.fd();
  // The record count is learnt by a find; a configured user number skipped it.
  if (u.record_count() <= w.user_number) u.find("", nullptr, 0, false);
  if (u.seek(w.user_number) && u.current_record() < u.record_count()) {
    // The user record holds one pointer for all boards, so it is raised but never lowered here,
    // unlike the board's own pointer above.
    if (u.get_lastread() < number) u.set_lastread(number);
    // Zeroed once added, so that the next area's save does not count the same messages twice. If
    // the user record could not be reached, the count is kept for a later save.
    if (w.posted) {
      u.add_posted(w.posted);
      w.posted = 0;
    }
  }
  u.handle = -1;
}

char* HudsonArea::user_lookup(char* name) {
  if (!name || !data || !data->user || !data->users.is_open()) return nullptr;
  KUser& u = *data->user;
  u.handle = data->users.fd();
  // `name` is both the pattern and the result buffer, so the pattern is copied before find_name()
  // writes over it. The caller's buffer must have room for 128 bytes.
  std::string pattern = name;
  bool found = u.find_name(pattern.c_str(), name, 128);
  u.handle = -1;
  return found ? name : nullptr;
}
