// Start and done entries, opening, closing, the index copy, locking, the
// scans with the last-read file and the next number of WildCat! areas.
#include "msgbase/wildcat/wildcat_area.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "foundation/util/error_text.h"
#include "foundation/util/func_track.h"
#include "foundation/util/kfile.h"
#include "foundation/util/ktag.h"
#include "foundation/util/paths.h"
#include "msgbase/driver_conventions.h"
#include "platform/file.h"

namespace {

// Exists from WCatInit() to WCatExit() and is handed to an area by attach(). Its user number
// places our mark in the last-read file.
std::shared_ptr<WCatWide> g_wide;

const char kFormat[] = "WildCat!";
const char kOpenText[] = "! A WildCat! msgbase file could not be opened.";
const char kLockText[] = "! A WildCat! msgbase file could not be locked.";
const char kLastreadText[] = "! The WildCat! last-read file could not be opened.";

}  // namespace

void WCatInit(int32_t user_number) {
  FuncTrackScope track("WCatInit");
  g_wide = std::make_shared<WCatWide>();
  // A negative number becomes 0. Cast as it is, -1 would turn into 4294967295 and put the
  // last-read entry some 16 GB into the file.
  g_wide->user_number = user_number < 0 ? 0 : uint32_t(user_number);
}

void WCatExit() {
  FuncTrackScope track("WCatExit");
  g_wide.reset();
}

WCatWide* WCatWideState() { return g_wide.get(); }

std::string WCatArea::file_name(const char* ext) const {
  return base_path() + generated_name(ext);
}

bool WCatArea::attach() {
  return attach_to(g_wide, kFormat, echo_id() + ", " + base_path(), KMB_HERE());
}

// Opens only what is not open yet. If either file could be had only for reading, the whole area
// counts as read-only, and the second file opening for writing does not lift that.
bool WCatArea::raw_open() {
  FuncTrackScope track("WCatRawOpen");
  KmbFileReport report{KMB_HERE(), kOpenText, [this] { raw_close(); }};
  int read_only = 0;
  if (!data->ix.is_open()) {
    int fd = kmb_open_retry_or_read_only(file_name(".IX"), KmbRetryOn::kAnyFailure, report, &read_only);
    if (fd < 0) return false;
    data->ix.adopt(fd);
    if (read_only) data->read_only = read_only;
  }
  if (!data->dat.is_open()) {
    int fd = kmb_open_retry_or_read_only(file_name(".DAT"), KmbRetryOn::kAnyFailure, report, &read_only);
    if (fd < 0) return false;
    data->dat.adopt(fd);
    if (read_only) data->read_only = read_only;
  }
  return true;
}

void WCatArea::raw_close() {
  FuncTrackScope track("WCatRawClose");
  if (!data) return;
  data->ix.close();
  data->dat.close();
  data->locked = 0;  // closing the descriptor gave the lock back
}

// The damaged flag is set on every call but the log text is written only once per slot, so a
// caller may report several findings in a row and only the first is logged. Setting
// damage_reported beforehand keeps the log silent, which raw_scan() uses.
void WCatArea::report_damage(const std::string& file, const std::string& what) {
  if (!data) return;
  data->damaged = true;
  if (data->damage_reported) return;
  data->damage_reported = true;
  kmb_log("! A WildCat! msgbase looks damaged; it is not written to while it does.");
  kmb_log(": " + file + ".");
  kmb_log(": " + what);
}

void WCatArea::report_message(const std::string& what) {
  kmb_log("! A WildCat! message is damaged.");
  kmb_log(": " + file_name(".DAT") + ".");
  kmb_log(": " + what);
}

void WCatArea::report_write_error(const std::string& file) {
  // Takes errno as it stands, so this has to be called straight after the failed write.
  kmb_report_file_error("! A WildCat! msgbase file could not be written.", file, errno);
}

void WCatArea::refuse(const std::string& why) {
  kmb_log("! A message was not saved in the WildCat! msgbase " + base_path() + ": " + why);
}

// Turns the raw index into s.index and judges it. `size` must be at least the header size, or the
// subtraction below wraps around; both callers check that first. `records` holds whole records
// only and may be fewer than the header counts.
void WCatArea::take_index(uint64_t size, const uint8_t* head,
                          const std::vector<uint8_t>& records) {
  WCatSlot& s = *data;
  s.header = WCatIndexHeader::decode(head);
  const uint64_t whole = (size - WCAT_IX_HEADER_SIZE) / WCAT_IX_RECORD_SIZE;
  const std::string ix = file_name(".IX");
  // A header counting 12 records in a file with room for 10 is damage. A count below the room is
  // not: the callers load only the counted records and the rest is ignored.
  if (s.header.count > whole)
    report_damage(ix, "The index header counts " + std::to_string(s.header.count) +
                          " records, the file holds " + std::to_string(whole) + ".");
  if ((size - WCAT_IX_HEADER_SIZE) % WCAT_IX_RECORD_SIZE)
    report_damage(ix, "The index ends in a partial record (" + std::to_string(size) + " bytes).");
  const size_t n = records.size() / WCAT_IX_RECORD_SIZE;
  s.index.resize(n);
  for (size_t i = 0; i < n; ++i)
    s.index[i] = WCatIndexRec::decode(&records[i * WCAT_IX_RECORD_SIZE]);
  // Finds the leading run of rising numbers, because find() searches it by halves and needs the
  // order. Numbers 3, 7, 7, 9 give valid = 2 and prev = 7, and the rest is left out of scans and
  // searches. Starting from 0 also stops the run at a record numbered 0.
  uint32_t prev = 0;
  s.valid = 0;
  while (s.valid < n && s.index[s.valid].number > prev) prev = s.index[s.valid++].number;
  if (s.valid < n)
    report_damage(ix, "The message numbers are not in ascending order after record " +
                          std::to_string(s.valid) + ".");
  // new_msgno() hands out header.next unchanged, so a value at or below the highest number would
  // give a new message a number already in use.
  if (s.header.next <= prev)
    report_damage(ix, "The next message number " + std::to_string(s.header.next) +
                          " is not above the highest, " + std::to_string(prev) + ".");
}

// Reloads the index from disk into the slot. An empty file gets a fresh header, a file shorter
// than a header is damage, and anything else goes through take_index().
void WCatArea::refresh() {
  FuncTrackScope track("WCatRefresh");
  WCatSlot& s = *data;
  if (!s.ix.is_open()) return;
  // Learn the sizes again and drop any read-ahead: what follows (under the
  // lock) must see what another program wrote.
  s.ix.refresh();
  s.dat.refresh();
  const uint64_t size = s.ix.size();
  if (size == 0) {
    s.header = WCatIndexHeader{};
    s.index.clear();
    s.valid = 0;
    // A read-only area works with the default header in memory and leaves the empty file alone.
    if (s.read_only) return;
    uint8_t b[WCAT_IX_HEADER_SIZE];
    s.header.encode(b);
    if (!s.ix.write_at(0, b, sizeof b)) report_write_error(file_name(".IX"));
    return;
  }
  if (size < WCAT_IX_HEADER_SIZE) {
    // A header cut short is a lost header, not a new index: a new one
    // would number new messages from 1 again.
    report_damage(file_name(".IX"), "The index holds " + std::to_string(size) +
                                        " bytes, less than its header.");
    s.header = WCatIndexHeader{};
    s.index.clear();
    s.valid = 0;
    return;
  }
  uint8_t head[WCAT_IX_HEADER_SIZE] = {};
  s.ix.read_at(0, head, sizeof head);
  const uint64_t whole = (size - WCAT_IX_HEADER_SIZE) / WCAT_IX_RECORD_SIZE;
  // Bounding the count by what the file can hold keeps a garbled header from asking for a huge
  // buffer.
  const uint64_t n = std::min<uint64_t>(WCatIndexHeader::decode(head).count, whole);
  std::vector<uint8_t> records(size_t(n * WCAT_IX_RECORD_SIZE));
  size_t got = records.empty() ? 0 : s.ix.read_at(WCAT_IX_HEADER_SIZE, records.data(), records.size());
  // A short read may end inside a record, so the tail is dropped and only whole records are
  // decoded.
  records.resize(got - got % WCAT_IX_RECORD_SIZE);
  take_index(size, head, records);
}

void WCatArea::open() {
  FuncTrackScope track("WCatOpen");
  open_first(kFormat, KMB_HERE());
}

bool WCatArea::first_open() {
  if (!raw_open()) return false;
  kmb_read_when_unlocked(data->ix.fd(), [this] { refresh(); });
  return true;
}

void WCatArea::close() {
  FuncTrackScope track("WCatClose");
  close_last(kFormat, KMB_HERE());
}

// The order matters: save_lastread() needs the slot, unlock() works on the index handle, and
// raw_close() then closes that handle.
void WCatArea::last_close() {
  save_lastread();
  if (data->locked) unlock();
  raw_close();
}

void WCatArea::suspend() {
  FuncTrackScope track("WCatSuspend");
  if (data) save_lastread();
}

void WCatArea::save_lastread() {
  FuncTrackScope track("WCatSaveLastread");
  // A conference on a read-only disk keeps no mark of ours.
  if (!data || !wide || data->read_only) return;
  // Each user has a 4-byte entry, so user 3 is at offset 12. Multiplying in 64 bits keeps large
  // user numbers from wrapping. Without a message list the mark is written as 0.
  kmb_write_lastread(file_name(".LRD"), uint64_t(wide->user_number) * 4,
                     msgno_list ? msgno_list->at(lastread_index) : 0, kLastreadText,
                     "! A WildCat! msgbase file could not be written.");
}

// Uses `wide` unchecked, so the area must be attached before this is called.
uint32_t WCatArea::read_lastread() const {
  return kmb_read_lastread(file_name(".LRD"), uint64_t(wide->user_number) * 4, kLastreadText);
}

void WCatArea::lock() {
  FuncTrackScope track("WCatLock");
  if (!data || !data->ix.is_open()) return;
  WCatSlot& s = *data;
  // Locks are not counted: a second lock() does nothing, and the first unlock() ends the lock
  // however often lock() was called.
  if (s.locked) return;
  if (kmb_settings.locking) {
    KmbFileReport report{KMB_HERE(), kLockText, [this] { raw_close(); }};
    // One byte at the start of the index stands for the whole area. On failure `locked` stays 0
    // and nothing is returned, so a caller has to look at that flag before it writes.
    if (!kmb_lock_retry(s.ix.fd(), 0, 1, base_path(), file_name(".IX"), report)) return;
  }
  // Under the lock the files are whole unless they are damaged: what was
  // seen without it is judged anew.
  s.damaged = false;
  // Reads the index again now that the lock is held, so the next message number and the records
  // are current. With locking switched off in the settings this still happens, and `locked` is set
  // all the same.
  refresh();
  s.locked = 1;
}

void WCatArea::unlock() {
  FuncTrackScope track("WCatUnlock");
  if (!data || !data->locked) return;
  if (kmb_settings.locking) data->ix.unlock(0, 1);
  data->locked = 0;
}

// Returns the position in the index, or -1. Only the ascending part is searched: with 3, 7, 9 a
// search for 7 gives 1, while 8 lands on the record of 9 and gives -1. The slot must exist.
int64_t WCatArea::find(uint32_t number) const {
  const std::vector<WCatIndexRec>& idx = data->index;
  auto end = idx.begin() + data->valid;
  auto it = std::lower_bound(idx.begin(), end, number,
                             [](const WCatIndexRec& r, uint32_t v) { return r.number < v; });
  if (number == 0 || it == end || it->number != number) return -1;
  return it - idx.begin();
}

void WCatArea::new_msgno(KMsg* msg) {
  // Only reads the next number and does not raise it, so two calls with the header unchanged give
  // the same number.
  if (data && msg) msg->msgno = data->header.next;
}

// Finds the message count and the last-read position, and with `full` also fills the message list.
// An open area is scanned from the index already in memory; a closed one is attached for the
// length of the call and its index read from disk.
void WCatArea::raw_scan(bool full) {
  FuncTrackScope track("WCatRawScan");
  const bool opened_here = data == nullptr;
  if (opened_here) {
    if (!attach()) return;
    // Only the index, read-only and never created: a closed area's count.
    // Damage is the open's to report, not every area-list scan's.
    data->damage_reported = true;
    kfile f;
    if (f.open(file_name(".IX").c_str(), platform::open_rdonly | platform::open_binary,
               kmb_settings.share_mode) >= 0) {
      const int64_t size = f.filelength();
      uint8_t head[WCAT_IX_HEADER_SIZE] = {};
      // A missing index, or one too short for a header, is passed over without a log entry.
      if (size >= int64_t(WCAT_IX_HEADER_SIZE) && f.read(head, sizeof head) == int32_t(sizeof head)) {
        const uint64_t whole = (uint64_t(size) - WCAT_IX_HEADER_SIZE) / WCAT_IX_RECORD_SIZE;
        const uint64_t n = std::min<uint64_t>(WCatIndexHeader::decode(head).count, whole);
        std::vector<uint8_t> records(size_t(n * WCAT_IX_RECORD_SIZE));
        int32_t got = records.empty() ? 0 : f.read(records.data(), uint32_t(records.size()));
        // A failed read returns a negative count, which must become 0 before it is used as a size.
        records.resize(got < 0 ? 0 : size_t(got) - size_t(got) % WCAT_IX_RECORD_SIZE);
        take_index(uint64_t(size), head, records);
      }
    }
  }
  WCatSlot& s = *data;
  KmbLastreadFinder finder(read_lastread());
  // Without `full` the list's numbers are not touched, though its count is still set below.
  uint32_t* out = full && msgno_list ? msgno_list->resize(s.valid) : nullptr;
  for (uint32_t i = 0; i < s.valid; ++i) {
    if (out) out[i] = s.index[i].number;
    finder.add(s.index[i].number);
  }
  if (msgno_list) msgno_list->set_second_count(s.valid);
  // The result goes into the area's own fields before detach(), since the slot must not be used
  // after that.
  const kmb_lastread_pos lr = finder.result();
  lastread_index = lr.index;
  lastread_msgno = lr.msgno;
  // An open area keeps its index for the loader; a closed one gives back
  // everything the scan took.
  if (opened_here) detach();
}

void WCatArea::scan() {
  FuncTrackScope track("WCatScan");
  raw_scan(true);
}

// Gives the count and the last-read position without filling the list, as an area overview needs
// no numbers.
void WCatArea::scan_area() {
  FuncTrackScope track("WCatScanArea");
  raw_scan(false);
}

void WCatArea::scan_area_pm() {
  FuncTrackScope track("WCatScanAreaPM");
  // Noted before the scan, which attaches a closed area for a while. The full scan fills the list
  // in either case, so for a closed area it is emptied again afterwards.
  const bool was_open = data != nullptr;
  raw_scan(true);
  // An open area's list is the reader's, and it must stay filled.
  if (msgno_list && !was_open) msgno_list->reset();
}
