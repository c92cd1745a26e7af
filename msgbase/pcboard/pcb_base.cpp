// Start and done entries, the user files, opening, closing, locking, the
// scans and the last-read save of PCBoard areas.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/app_hooks.h"
#include "foundation/util/byte_order.h"
#include "foundation/util/convert.h"
#include "foundation/util/error_text.h"
#include "foundation/util/func_track.h"
#include "foundation/util/kfile.h"
#include "foundation/util/ktag.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "msgbase/pcboard/pcb_area.h"
#include "msgbase/pcboard/pcboard_setup.h"
#include "platform/file.h"

namespace {

// Null until PcbInit() has completed and again after PcbExit(). An attached area works through its
// own `wide`, not through this pointer.
std::shared_ptr<PcbWide> g_wide;
PcbBoardSync g_sync = nullptr;

const char kFormat[] = "PCBoard";
const char kOpenText[] = "! A PCBoard msgbase file could not be opened.";
const char kLockText[] = "! A PCBoard msgbase file could not be locked.";

constexpr uint32_t kUserLen = PcbUser::kRecordLength;
constexpr size_t kPathMax = 259;

// When the list gives no conference, w keeps its defaults: 0 conferences, bits 5, extra 0 and an
// empty lastread.
void read_conference_list(PcbWide& w) {
  kfile f;
  auto none = [&w](const char* why) {
    kmb_log("! The PCBoard conference list " + w.conf_path + " " + why +
            "; no conferences are used.");
  };
  if (f.open(w.conf_path.c_str(), platform::open_rdonly | platform::open_binary,
             kmb_settings.share_mode) < 0) {
    none("could not be read");
    return;
  }
  PcbConferenceList list;
  switch (list.start(f)) {
    case PcbConferenceList::Status::cut: return none("is empty");
    case PcbConferenceList::Status::short_records:
      if (list.record_length() == 0) return none("holds no conference");
      // Each record names its message file from offset 27 on.
      return none("has records too short to name a message file");
    case PcbConferenceList::Status::ok: break;
  }
  // A record the file cuts short is no conference.
  uint32_t count = 0;
  PcbConference c;
  // A conference's number is its place in the list, counted from 0, so count serves as both number
  // and total.
  while (count < UINT32_MAX && list.next(f, c) == 1) {
    const std::string path = c.path.substr(0, kPathMax);
    if (g_sync) g_sync(count, path.c_str());
    ++count;
  }
  if (count == 0) return none("holds no conference");
  w.conferences = count;
  // One bit per conference in whole bytes, but at least 5 bytes, enough for 40 conferences. 100
  // conferences give bits 13 and extra 8; 40 or fewer give extra 0, which keeps the companion's
  // last-read values out of use.
  w.bits = std::max<uint32_t>((w.conferences + 7) / 8, 5);
  w.extra = w.bits - 5;
  w.lastread.assign(w.conferences, 0);
}

// Reads the companion's header and finds the user (the files open only for
// the start).
void read_user_files(PcbWide& w, int user_number) {
  kfile users, inf;
  const int access = platform::open_rdonly | platform::open_binary;
  if (users.open(w.users_path.c_str(), access, kmb_settings.share_mode) < 0 ||
      inf.open(w.inf_path.c_str(), access, kmb_settings.share_mode) < 0) {
    // With a configured number nothing is lost yet: the user stays known, and open_user_files()
    // tries the files again.
    if (user_number == -1)
      kmb_log("! The PCBoard user files " + w.users_path + " and " + w.inf_path +
              " could not be read; the user's last-read numbers are not kept.");
    return;
  }
  if (inf.read(w.inf_header.data(), 16) == 16) {
    w.inf_header_read = true;
    // The header is followed by 34-byte items whose number is at offset 10, then by the user
    // records: 3 items put the first record at 16 + 3 * 34 = 118.
    w.inf_first = 16 + 34 * uint32_t(get_le16(&w.inf_header[10]));
    w.user->set_inf_header(w.inf_header.data(), w.inf_first, w.conferences);
  } else {
    kmb_log("! The PCBoard user file " + w.inf_path +
            " is too short for its header; nothing is written to it.");
  }
  if (user_number != -1) return;
  const std::string& name = kmb_settings.main_user();
  // The handle is lent for the search and taken back after it, because `users` lives only as long
  // as this function.
  w.user->handle = users.handle();
  bool found = !name.empty() && w.user->find(name.c_str(), nullptr, 0, false);
  if (!w.user->problem().empty()) kmb_log("! " + w.users_path + ": " + w.user->problem() + ".");
  w.user->handle = -1;
  if (found) {
    w.user_number = w.user->user_number();
    w.user_known = true;
  } else {
    // Record 0 is someone else's (often the sysop's): it is never written.
    kmb_log("! User \"" + name + "\" not found in " + w.users_path +
            "; the last-read numbers are not kept.");
  }
}

}  // namespace

namespace pcboard {

// Leaves user_file_opens alone, so each use counted earlier still needs its release. The handles
// in w.user are reset because they were borrowed from the two files closed here.
void close_user_files(PcbWide& w) {
  w.users.close();
  w.inf.close();
  if (w.user) {
    w.user->handle = -1;
    w.user->inf_handle = -1;
  }
}

namespace {

// Opens one user file read-write (never created: a wrong path must not make
// an empty user file), retrying while it is busy. False when it is missing
// (logged once) or the user gave up.
bool open_user_file(PcbWide& w, kfile& file, const std::string& path) {
  FuncTrackScope track("PcbWideTestOpen");
  // A missing file is turned away here, before the open below, which would treat it as one more
  // failure to retry.
  if (!file_exists(path.c_str())) {
    if (!w.missing_reported)
      kmb_log("! The PCBoard user file " + path + " is missing; no last-read numbers or " +
              "mail-waiting marks are written.");
    w.missing_reported = true;
    return false;
  }
  KmbFileReport report{KMB_HERE(), kOpenText, [&w] { close_user_files(w); }};
  int fd = kmb_open_retry(path, platform::open_rdwr | platform::open_binary,
                          kmb_settings.share_mode, KmbRetryOn::kAnyFailure, report);
  if (fd < 0) return false;
  file.attach(fd);
  return true;
}

}  // namespace

void open_user_files(PcbWide& w) {
  FuncTrackScope track("PcbWideOpen");
  // The use is counted even when opening fails below, so the caller owes a release either way.
  // While the count is above 0, later calls do not try to open again.
  if (w.user_file_opens++ > 0) return;
  if (!open_user_file(w, w.users, w.users_path)) return;
  // The result is not needed: without the companion the first 40 conferences still work, and
  // inf_place() refuses the others.
  open_user_file(w, w.inf, w.inf_path);
  w.user->handle = w.users.handle();
  w.user->inf_handle = w.inf.handle();
  // Values that cannot be read below must show as 0, not as those of an earlier open.
  std::fill(w.lastread.begin(), w.lastread.end(), 0);
  w.user_record.fill(0);
  if (!w.user_known) return;
  int64_t at = int64_t(w.user_number) * kUserLen;
  if (w.users.lseek(at, SEEK_SET) != at ||
      w.users.read(w.user_record.data(), kUserLen) != int32_t(kUserLen)) {
    // A partly read record must not be used: cleared, its companion record number at 385 is 0,
    // which inf_place() refuses.
    w.user_record.fill(0);
    return;
  }
  // The USERS record holds the values of conferences 0 to 39 from offset 225 on, 4 bytes each in
  // Microsoft binary format. The last one, at 381, ends just before the companion record number at
  // 385.
  const uint32_t low = std::min<uint32_t>(w.conferences, 40);
  for (uint32_t c = 0; c < low; ++c)
    w.lastread[c] = uint32_t(msbin_to_long(get_le32(&w.user_record[225 + 4 * c])));
  uint64_t inf_at = 0;
  // The other conferences' values lie in the companion as plain integers, behind two arrays of
  // `bits` bytes and three of `extra` bytes. With 100 conferences they begin at 2 * 13 + 3 * 8 =
  // 50 and take 60 * 4 = 240 bytes.
  if (w.extra && w.conferences > 40 &&
      inf_place(w, uint64_t(w.bits) * 2 + uint64_t(w.extra) * 3, uint64_t(w.conferences - 40) * 4,
                inf_at)) {
    // Read in one piece: if the read falls short, all these conferences keep 0.
    std::vector<uint8_t> v(size_t(w.conferences - 40) * 4);
    if (w.inf.lseek(int64_t(inf_at), SEEK_SET) == int64_t(inf_at) &&
        w.inf.read(v.data(), uint32_t(v.size())) == int32_t(v.size()))
      for (uint32_t c = 40; c < w.conferences; ++c) w.lastread[c] = get_le32(&v[(c - 40) * 4]);
  }
}

void release_user_files(PcbWide& w) {
  FuncTrackScope track("PcbWideClose");
  // A release without a matching open must not take the count below 0.
  if (w.user_file_opens <= 0) return;
  if (--w.user_file_opens == 0) close_user_files(w);
}

bool inf_place(PcbWide& w, uint64_t within, uint64_t length, uint64_t& at) {
  if (!w.user_known || !w.inf_header_read || !w.inf.isopen()) return false;
  // The link to the companion comes from the USERS record in memory, so that record must have been
  // read before a place can be found.
  const uint32_t record = get_le32(&w.user_record[385]);
  const uint64_t fixed = get_le16(&w.inf_header[4]);
  const uint64_t whole = get_le32(&w.inf_header[12]);
  // Record numbers count from 1; a place past the record's end is another
  // field, or the next user's record.
  if (record == 0 || fixed + within + length > whole) return false;
  // For record 3 of 500 bytes, with inf_first 118, fixed 200 and within 50, this gives 2 * 500 +
  // 118 + 200 + 50 = 1368.
  at = uint64_t(record - 1) * whole + w.inf_first + fixed + within;
  // The place must already exist in the file, so a write there never makes the companion longer.
  int64_t size = w.inf.filelength();
  return size >= 0 && at + length <= uint64_t(size);
}

}  // namespace pcboard

// Has to be set before PcbInit(), which is where the conference list is read and handed on.
void PcbSetBoardSync(PcbBoardSync sync) { g_sync = sync; }

void PcbInit(const char* directory, int user_number) {
  FuncTrackScope track("PcbInit");
  auto w = std::make_shared<PcbWide>();
  w->user = std::make_unique<PcbUser>();
  const char* env = std::getenv("PCBOARD");
  w->dir = env && *env ? env : (directory ? directory : "");
  // An empty directory stays empty: a separator alone would name the root.
  if (!w->dir.empty()) add_backslash(w->dir);

  std::string dat_path_name = add_path(w->dir.c_str(), "PCBOARD.DAT");
  kfile dat;
  if (dat.open(dat_path_name.c_str(), platform::open_rdonly | platform::open_binary,
               kmb_settings.share_mode) < 0) {
    // Kept at once, since the log calls below may change errno; it is put back for
    // save_os_error().
    int e = dat.status();
    kmb_log("! " + error_exit_text(int(err_kind::open), __FILE__, __LINE__));
    kmb_log("! Configured for PCBoard, but can't find it.");
    kmb_log(": " + dat_path_name + ".");
    kmb_log("+ Advice: Add or correct the PCBOARDPATH keyword.");
    errno = e;
    save_os_error();
    kmb_log(": " + os_error_text());
    ErrorExit(err_kind::open);
    // Should ErrorExit() come back, g_wide still holds what it held before this call.
    return;
  }
  PcbDatLines lines;
  lines.read(dat);
  dat.close();
  // PCBOARD.DAT is read by line number: 29 names the USERS file, 31 the conference list without
  // its ".@@@", 180 the companion, and 208 is the line-end switch, where text that is not a number
  // counts as 0.
  w->users_path = add_path(w->dir.c_str(), lines.line(29).c_str());
  w->conf_path = add_path(w->dir.c_str(), lines.line(31).c_str()) + ".@@@";
  w->inf_path = add_path(w->dir.c_str(), lines.line(180).c_str());
  w->line_end_cr = std::atoi(lines.line(208).c_str()) != 0 ? 1 : 0;

  // The list must come before the user files, because read_user_files() passes the number of
  // conferences on to w.user.
  read_conference_list(*w);
  w->user_number = user_number < 0 ? 0 : uint32_t(user_number);
  // A negative number starts as unknown; for -1, read_user_files() makes the user known if the
  // name is found.
  w->user_known = user_number >= 0;
  read_user_files(*w, user_number);
  // The new state takes the old one's place only when it is complete.
  g_wide = std::move(w);
}

void PcbExit() { g_wide.reset(); }

PcbWide* PcbWideState() { return g_wide.get(); }

void PcbWideOpen() {
  if (g_wide) pcboard::open_user_files(*g_wide);
}

void PcbWideClose() {
  if (g_wide) pcboard::release_user_files(*g_wide);
}

// ---- areas -------------------------------------------------------------------

// Areas live until the program ends, past PcbExit: one still attached
// gives its files and its slot back without writing anything.
PcbArea::~PcbArea() { detach(); }

std::string PcbArea::index_path() const { return base_path() + generated_name(".IDX"); }

bool PcbArea::attach() {
  return attach_to(g_wide, kFormat, echo_id() + ", " + base_path(), KMB_HERE());
}

void PcbArea::detach() {
  if (!data) return;
  raw_close();
  kmb_driver_area::detach();
}

// Opens just those files that are not open yet. If one cannot be opened, the clean-up in `report`
// closes the area's files and the shared user files with them.
bool PcbArea::raw_open() {
  FuncTrackScope track("PcbRawOpen");
  KmbFileReport report{KMB_HERE(), kOpenText, [this] {
                         raw_close();
                         if (wide) pcboard::close_user_files(*wide);
                       }};
  if (base_path().empty()) {
    // Neither the configuration nor the conference list named its file:
    // the area stays empty rather than open a file named by nothing.
    if (!no_path_reported_)
      kmb_log("! PCBoard conference " + std::to_string(board) + " (" + echo_id() +
              ") has no message file; it is not read or written.");
    no_path_reported_ = true;
    // Success with both files closed: lock() does nothing on such an area, and unlock() finds no
    // lock to end.
    return true;
  }
  if (!scan_only && !data->msg.is_open()) {
    FuncTrackScope t("PcbArea::test_open");
    int read_only = 0;
    int fd = kmb_open_retry_or_read_only(base_path(), KmbRetryOn::kAnyFailure, report, &read_only);
    if (fd < 0) return false;
    data->msg.adopt(fd);
    // Set only when not 0, so a writable index does not clear what the message file reported. One
    // read-only file makes the whole area read-only.
    if (read_only) data->read_only = read_only;
  }
  if (!data->idx.is_open()) {
    FuncTrackScope t("PcbArea::test_open");
    int read_only = 0;
    int fd = kmb_open_retry_or_read_only(index_path(), KmbRetryOn::kAnyFailure, report, &read_only);
    if (fd < 0) return false;
    data->idx.adopt(fd);
    if (read_only) data->read_only = read_only;
  }
  return true;
}

void PcbArea::raw_close() {
  FuncTrackScope track("PcbRawClose");
  if (!data) return;
  data->idx.close();
  data->msg.close();
  data->locked = 0;  // the region went with the handle
}

// Takes errno as it stands, so it must be called right after the write that failed.
void PcbArea::report_write_error(const std::string& file) {
  kmb_report_file_error("! A PCBoard msgbase file could not be written.", file, errno);
}

void PcbArea::read_base_header() {
  PcbSlot& s = *data;
  s.msg.refresh();
  s.idx.refresh();
  const uint64_t size = s.msg.size();
  // An empty message file is a new base and keeps this blank header.
  s.base = PcbBaseHeader::blank();
  std::string damage;
  if (size > 0 && size < PCB_BLOCK)
    damage = "the message file holds " + std::to_string(size) + " bytes, less than its header.";
  else if (size > 0)
    s.msg.read_at(0, s.base.raw.data(), PCB_BLOCK);
  s.base.read_counts();
  // The index holds one record for every number from low to high: a new
  // record placed by the header's numbers would otherwise land on another
  // message's, or leave numbers that lead nowhere.
  const uint64_t idx_size = s.idx.size();
  // Low 11 and high 50 call for 40 index records. A low of 0 is raised to 1, so that an empty base
  // with low and high 0 calls for none.
  const int64_t low = std::max(s.base.low, 1), high = s.base.high;
  const uint64_t expected = high >= low ? uint64_t(high - low + 1) : 0;
  if (damage.empty() && idx_size % PCB_IDX_SIZE != 0)
    damage = "its index holds " + std::to_string(idx_size) + " bytes, not whole records.";
  else if (damage.empty() && idx_size / PCB_IDX_SIZE != expected)
    damage = "its index holds " + std::to_string(idx_size / PCB_IDX_SIZE) +
             " records, its header numbers " + std::to_string(s.base.low) + " to " +
             std::to_string(s.base.high) + ".";
  // The area becomes writable again once its files add up, but damage_reported stays set, so
  // further damage is not logged until the slot is new.
  if (damage.empty()) {
    s.damaged = false;
    return;
  }
  if (!s.damage_reported)
    kmb_log("! A PCBoard msgbase looks damaged; it is not written to: " + base_path() + ": " +
            damage);
  s.damage_reported = true;
  s.damaged = true;
}

void PcbArea::open() {
  FuncTrackScope track("PcbOpen");
  open_first(kFormat, KMB_HERE());
}

bool PcbArea::first_open() {
  pcboard::open_user_files(*wide);
  if (raw_open()) return true;
  pcboard::release_user_files(*wide);
  return false;
}

void PcbArea::close() {
  FuncTrackScope track("PcbClose");
  close_last(kFormat, KMB_HERE());
}

// The order matters: unlock() writes the header through the open message file, save_lastread()
// needs the user files open, and their use is given back last.
void PcbArea::last_close() {
  if (data->locked) unlock();
  save_lastread();
  raw_close();
  pcboard::release_user_files(*wide);
}

// The slot stays attached, which is how resume() knows that there are files to open again.
void PcbArea::suspend() {
  FuncTrackScope track("PcbSuspend");
  if (data) last_close();
}

void PcbArea::resume() {
  FuncTrackScope track("PcbResume");
  if (!data) return;
  // Replaces the use that last_close() gave back in suspend().
  pcboard::open_user_files(*wide);
  raw_open();
}

void PcbArea::lock() {
  FuncTrackScope track("PcbLock");
  // Locks do not nest: a second lock() does nothing, and the first unlock() ends the bracket.
  if (!data || !data->msg.is_open() || data->locked) return;
  PcbSlot& s = *data;
  if (kmb_settings.locking) {
    KmbFileReport report{KMB_HERE(), kLockText, [this] { raw_close(); }};
    // If the region cannot be had, `locked` stays 0 and a later unlock() writes nothing.
    if (!kmb_lock_retry(s.msg.fd(), 16, 6, base_path(), base_path(), report)) return;
  }
  // Read only once the region is held; counts read earlier could be out of date and would be
  // written back by unlock().
  read_base_header();
  if (!s.damaged && !s.read_only) {
    // The mark goes into a copy, so setting it does not touch the header kept in memory.
    PcbBaseHeader marked = s.base;
    marked.set_mark(true);
    if (s.msg.size() >= PCB_BLOCK || s.msg.size() == 0) {
      // A new base gets its header with its first lock.
      if (!s.msg.write_at(0, marked.raw.data(), PCB_BLOCK)) report_write_error(base_path());
    }
  }
  // Set for damaged and read-only areas too, because the region is held and unlock() must release
  // it.
  s.locked = 1;
}

void PcbArea::unlock() {
  FuncTrackScope track("PcbUnlock");
  // Only a header this area read under its own lock may go back: without
  // one, the copy in memory is not the base's.
  if (!data || !data->locked) return;
  PcbSlot& s = *data;
  if (!s.damaged && !s.read_only && s.msg.is_open()) {
    s.base.set_mark(false);
    s.base.write_counts();
    if (!s.msg.write_at(0, s.base.raw.data(), PCB_BLOCK)) report_write_error(base_path());
    // Takes the counts back from the raw bytes, so that memory agrees with what was stored.
    s.base.read_counts();
  }
  if (kmb_settings.locking) s.msg.unlock(16, 6);
  s.locked = 0;
}

// Does not raise base.high itself: two calls in a row give the same number. The number is right
// only while the header in memory is current, that is, inside a lock bracket.
void PcbArea::new_msgno(KMsg* msg) {
  if (data) msg->msgno = uint32_t(data->base.high) + 1;
}

// Works on an open area as it is; a closed one is attached and opened for the scan, then given
// back at the end. `full` also reads the header and fills the number list, `personal` collects the
// unread mail for the user.
void PcbArea::raw_scan(bool full, bool personal) {
  FuncTrackScope track("PcbRawScan");
  bool opened_here = false;
  if (!data) {
    if (!attach()) return;
    opened_here = true;
    // Without `full` the header is not read, so the message file need not be opened. The flag is
    // cleared right after raw_open(), because it must not affect a later real open.
    scan_only = full ? 0 : 1;
    bool ok = raw_open();
    scan_only = 0;
    if (!ok) {
      detach();
      return;
    }
    // The last-read values used below are loaded with the user files.
    pcboard::open_user_files(*wide);
  }
  PcbSlot& s = *data;
  // Inside a lock bracket the header in memory carries the bracket's counts.
  if (full && !s.locked) read_base_header();
  s.idx.refresh();
  const uint64_t k = s.idx.size() / PCB_IDX_SIZE;
  std::vector<uint8_t> index(size_t(k * PCB_IDX_SIZE));
  size_t got = index.empty() ? 0 : s.idx.read_at(0, index.data(), index.size());
  const uint32_t records = uint32_t(got / PCB_IDX_SIZE);
  // A conference beyond the list has no value, so its messages all count as new.
  const uint32_t mark = board < wide->conferences ? wide->lastread[board] : 0;

  KmbLastreadFinder finder(mark);
  std::vector<uint32_t> numbers, places;
  bool disorder = false;
  for (uint32_t i = 0; i < records; ++i) {
    const uint8_t* r = &index[size_t(i) * PCB_IDX_SIZE];
    if (int32_t(get_le32(r)) <= 0) continue;
    uint32_t number = get_le32(r + 4);
    // Numbers must rise strictly: from 5, 7, 6, 8 the 6 is left out, and a repeated number is left
    // out as well.
    if (!numbers.empty() && number <= numbers.back()) {
      disorder = true;
      continue;
    }
    numbers.push_back(number);
    // Runs parallel to numbers and leads back to the index record, since deleted and skipped
    // records make the two positions differ.
    places.push_back(i);
    finder.add(number);
  }
  if (disorder)
    kmb_log("! The PCBoard index " + index_path() +
            " holds message numbers out of order; those are not listed.");
  const uint32_t count = uint32_t(numbers.size());
  // The numbers are copied only by a full scan; the count is set by both kinds.
  if (full && msgno_list) std::copy(numbers.begin(), numbers.end(), msgno_list->resize(count));
  if (msgno_list) msgno_list->set_second_count(count);
  kmb_lastread_pos lr = finder.result();
  lastread_index = lr.index;
  lastread_msgno = lr.msgno;

  if (personal && pm_list) {
    std::vector<std::string> names;
    auto add = [&names](const std::string& n) {
      // Cut to the 25-byte field of the index and put in upper case, because the comparison below
      // is of whole strings.
      std::string f = pcb_field(n, 25);
      for (char& c : f) c = char(std::toupper(static_cast<unsigned char>(c)));
      names.push_back(f);
    };
    if (kmb_settings.pm_mode & 2)
      for (const std::string& n : kmb_settings.user_names) add(n);
    else
      add(kmb_settings.main_user());
    pm_list->resize(0);
    // Positions count from 1, so this starts at the first message after the last-read one.
    for (uint32_t p = lastread_index + 1; p <= count; ++p) {
      const uint8_t* r = &index[size_t(places[p - 1]) * PCB_IDX_SIZE];
      if (pcb_status_is_read(r[58])) continue;
      std::string to(reinterpret_cast<const char*>(r + 8), 25);
      for (char& c : to) c = char(std::toupper(static_cast<unsigned char>(c)));
      if (std::find(names.begin(), names.end(), to) != names.end()) pm_list->append(numbers[p - 1]);
    }
  }
  if (opened_here) {
    // The use goes back first, while `wide` is still attached.
    pcboard::release_user_files(*wide);
    detach();
  }
}

void PcbArea::scan() { raw_scan(true, false); }

// Updates the count and the last-read position; the list of numbers is not filled.
void PcbArea::scan_area() { raw_scan(false, false); }

void PcbArea::scan_area_pm() {
  bool was_open = data != nullptr;
  raw_scan(true, true);
  // For an area that was closed, the numbers served only to find the mail, so the list is emptied
  // again.
  if (msgno_list && !was_open) msgno_list->reset();
}

void PcbArea::save_lastread() {
  FuncTrackScope track("PcbSaveLastread");
  if (!data || !wide || !wide->user_known || !wide->users.isopen()) return;
  PcbWide& w = *wide;
  // What is stored is the message number at the last-read position, not the position.
  const uint32_t value = msgno_list ? msgno_list->at(lastread_index) : 0;
  const uint32_t c = board;
  // Below 40 the USERS record has a fixed place even for a conference not in the list; from 40 on
  // the place depends on the list's length.
  if (c >= w.conferences && c >= 40) return;
  if (c < 40) {
    // Only this conference's value: the BBS may have changed the rest of
    // the record since it was read.
    int64_t size = w.users.filelength();
    uint64_t rec = uint64_t(w.user_number) * kUserLen;
    // A write past the last whole record would lengthen the file or land between records.
    if (size < 0 || uint64_t(size) % kUserLen != 0 || rec + kUserLen > uint64_t(size)) {
      kmb_log("! " + w.users_path + " holds no whole record " + std::to_string(w.user_number) +
              "; the last-read number was not saved.");
      return;
    }
    uint8_t v[4];
    // Capped because the conversion takes a signed 32-bit number.
    put_le32(v, long_to_msbin(int32_t(std::min<uint32_t>(value, INT32_MAX))));
    // Conference 3 lies 225 + 4 * 3 = 237 bytes into the user's record.
    int64_t at = int64_t(rec + 225 + 4 * c);
    if (w.users.lseek(at, SEEK_SET) != at || w.users.write(v, 4) != 4) {
      report_write_error(w.users_path);
      return;
    }
    // Keeps the copy in memory in step with the file.
    std::memcpy(&w.user_record[225 + 4 * c], v, 4);
  } else {
    uint64_t at = 0;
    // Conference 45 lies (45 - 40) * 4 = 20 bytes into the values, at the same start that
    // open_user_files() reads from. When there is no place for it, nothing is written and lastread
    // keeps its old value.
    if (!w.extra ||
        !pcboard::inf_place(w, uint64_t(w.bits) * 2 + uint64_t(w.extra) * 3 + uint64_t(c - 40) * 4,
                            4, at))
      return;
    uint8_t v[4];
    put_le32(v, value);
    if (w.inf.lseek(int64_t(at), SEEK_SET) != int64_t(at) || w.inf.write(v, 4) != 4) {
      report_write_error(w.inf_path);
      return;
    }
  }
  // The next scan under the same wide open sees what was just stored.
  if (c < w.conferences) w.lastread[c] = value;
}
