// Start and done entries, opening, closing, suspending, the base header and
// index copies, the scans with the last-read file, locking and the user
// look-up of Squish areas.
#include "msgbase/squish/squish_area.h"

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "foundation/util/crc.h"
#include "foundation/util/error_text.h"
#include "foundation/util/func_track.h"
#include "foundation/util/kfile.h"
#include "foundation/util/ktag.h"
#include "foundation/util/paths.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/users/user_file_lookup.h"
#include "platform/file.h"

namespace {

std::shared_ptr<SquishWide> g_wide;

const char kFormat[] = "Squish";
const char kOpenText[] = "! A Squish msgbase file could not be opened.";
const char kLockText[] = "! A Squish msgbase file could not be locked.";
const char kLastreadText[] = "! The Squish last-read file could not be opened.";

std::string user_file_path(const SquishWide& w) {
  std::string dir = w.system_path;
  if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
  return dir + generated_name("USER.BBS");
}

// How many leading records are messages: the walk ends at a UMSGID not above
// the one before it, or at the end mark; an index whose second record repeats
// the first holds none.
uint32_t ascending_prefix(const std::vector<SquishIndexRec>& index) {
  if (index.size() >= 2 && index[1].umsgid == index[0].umsgid) return 0;
  uint32_t prev = 0, n = 0;
  for (const SquishIndexRec& r : index) {
    if (r.umsgid <= prev || r.umsgid == SQ_UMSGID_END) break;
    prev = r.umsgid;
    ++n;
  }
  return n;
}

// Reads `n` index records from the start of `f`; fewer when it holds fewer.
std::vector<SquishIndexRec> read_index(BaseFile& f, uint64_t n) {
  std::unique_ptr<uint8_t[]> bytes(new uint8_t[size_t(n * SQ_IDX_SIZE) + 1]);
  size_t got = n ? f.read_at(0, bytes.get(), size_t(n * SQ_IDX_SIZE)) : 0;
  const size_t records = got / SQ_IDX_SIZE;
  std::vector<SquishIndexRec> out(records);
  for (size_t i = 0; i < records; ++i) out[i] = SquishIndexRec::decode(&bytes[i * SQ_IDX_SIZE]);
  return out;
}

}  // namespace

void SquishInit(const char* system_path, int32_t user_number, int direct_as_crash_hold,
                int reuse_mode) {
  g_wide = std::make_shared<SquishWide>();
  SquishWide& w = *g_wide;
  w.system_path = system_path ? system_path : "";
  w.direct_as_crash_hold = direct_as_crash_hold;
  w.reuse_mode = reuse_mode;
  w.user = std::make_unique<MaximusUser>();
  w.user_number = user_number < 0 ? 0 : uint32_t(user_number);
  if (user_number == -1)
    w.user_number = kuser_find_or_add(*w.user, user_file_path(w), kmb_settings.main_user());
}

void SquishExit() { g_wide.reset(); }

SquishWide* SquishWideState() { return g_wide.get(); }

std::string SquishArea::file_name(const char* ext) const { return base_path() + ext; }

bool SquishArea::attach() {
  return attach_to(g_wide, kFormat, echo_id() + ", " + base_path(), KMB_HERE());
}

bool SquishArea::raw_open() {
  KmbFileReport report{KMB_HERE(), kOpenText, [this] { raw_close(); }};
  int read_only = 0;
  if (!data->sqd.is_open()) {
    int fd = kmb_open_retry_or_read_only(file_name(".sqd"), KmbRetryOn::kAnyFailure, report, &read_only);
    if (fd < 0) return false;
    data->sqd.adopt(fd);
    if (read_only) data->read_only = read_only;
  }
  if (!data->sqi.is_open()) {
    int fd = kmb_open_retry_or_read_only(file_name(".sqi"), KmbRetryOn::kAnyFailure, report, &read_only);
    if (fd < 0) return false;
    data->sqi.adopt(fd);
    if (read_only) data->read_only = read_only;
  }
  return true;
}

void SquishArea::raw_close() {
  if (!data) return;
  data->sqi.close();
  data->sqd.close();
  data->locked = 0;  // closing the descriptor gave the lock back
}

void SquishArea::report_damage(const std::string& file, const std::string& what) {
  if (!data) return;
  data->damaged = true;
  if (data->damage_reported) return;
  data->damage_reported = true;
  kmb_log("! A Squish msgbase looks damaged; it is not written to while it does.");
  kmb_log(": " + file + ".");
  kmb_log(": " + what);
}

void SquishArea::report_write_error(const std::string& file) {
  kmb_report_file_error("! A Squish msgbase file could not be written.", file, errno);
}

void SquishArea::refresh() {
  FuncTrackScope track("SquishRefresh");
  SquishSlot& s = *data;
  if (!s.sqd.is_open()) return;
  // Learn the sizes again and drop any read-ahead: a tosser may have
  // written since, and what follows (under the lock) must see its bytes.
  s.sqd.refresh();
  s.sqi.refresh();
  uint64_t size = s.sqd.size();
  uint64_t sqi_size = s.sqi.size();
  if (size >= SQ_BASE_HDR_SIZE) {
    s.sqd.read_at(0, s.base.raw.data(), SQ_BASE_HDR_SIZE);
  } else if (size > 0 && sqi_size > 0) {
    // A header cut short beside an index is a base that lost its header,
    // not a new one: a new header would disown every message.
    report_damage(file_name(".sqd"), "The base header is truncated (" + std::to_string(size) +
                                         " bytes) while the index holds messages.");
    s.base = SquishBaseHeader{};
    s.index.clear();
    s.valid = 0;
    return;
  } else {
    s.base = SquishBaseHeader::make_new(base_path());
    // An empty base on a read-only disk keeps its new header in memory.
    if (!s.read_only) {
      if (s.sqd.write_at(0, s.base.raw.data(), SQ_BASE_HDR_SIZE))
        size = std::max<uint64_t>(size, SQ_BASE_HDR_SIZE);
      else
        report_write_error(file_name(".sqd"));
    }
  }
  const SquishBaseHeader& b = s.base;
  if (b.header_len() != SQ_BASE_HDR_SIZE || b.frame_header_len() != SQ_FRAME_HDR_SIZE)
    report_damage(file_name(".sqd"), "The base header gives lengths " +
                                         std::to_string(b.header_len()) + " and " +
                                         std::to_string(b.frame_header_len()) + ", not 256 and 28.");
  if (b.end_frame() < SQ_BASE_HDR_SIZE || b.end_frame() > size)
    report_damage(file_name(".sqd"), "The end frame " + std::to_string(b.end_frame()) +
                                         " lies outside the file (" + std::to_string(size) +
                                         " bytes).");
  uint64_t n = b.total_msgs();
  if (n > sqi_size / SQ_IDX_SIZE) {
    report_damage(file_name(".sqi"), "The base header counts " + std::to_string(n) +
                                         " messages, the index holds " +
                                         std::to_string(sqi_size / SQ_IDX_SIZE) + ".");
    n = sqi_size / SQ_IDX_SIZE;
  }
  s.index = read_index(s.sqi, n);
  if (s.index.size() < n) report_damage(file_name(".sqi"), "The index could not be read.");
  s.valid = ascending_prefix(s.index);
  if (s.valid < s.index.size())
    report_damage(file_name(".sqi"), "The index is not in ascending order after record " +
                                         std::to_string(s.valid) + ".");
  if (!s.damaged) verify_chains();
}

bool SquishArea::walk_chain(uint32_t first, uint32_t last, uint16_t type,
                            std::vector<SquishFrameSpan>& out) {
  const char* what = type == SQ_FRAME_FREE ? "free chain" : "message chain";
  const SquishBaseHeader& b = data->base;
  uint64_t steps = (uint64_t(b.end_frame()) - SQ_BASE_HDR_SIZE) / SQ_FRAME_HDR_SIZE + 1;
  uint32_t prev = 0;
  for (uint32_t off = first; off;) {
    SquishFrameHeader f;
    if (out.size() >= steps) {
      report_damage(file_name(".sqd"), std::string("The ") + what + " runs in a circle.");
      return false;
    }
    if (!read_frame(off, type, f, what)) return false;
    if (type == SQ_FRAME_MSG && !(f.frame_len == 0 && f.msg_len == 0) && !frame_nests(f)) {
      report_damage(file_name(".sqd"), "The message frame at " + std::to_string(off) +
                                           " holds lengths that do not nest.");
      return false;
    }
    if (f.prev != prev) {
      report_damage(file_name(".sqd"), std::string("The ") + what + " frame at " +
                                           std::to_string(off) + " does not point back to " +
                                           std::to_string(prev) + ".");
      return false;
    }
    out.push_back({off, uint64_t(off) + SQ_FRAME_HDR_SIZE + f.frame_len});
    prev = off;
    off = f.next;
  }
  if (prev != last) {
    report_damage(file_name(".sqd"), std::string("The ") + what + " ends at " +
                                         std::to_string(prev) + ", the base header says " +
                                         std::to_string(last) + ".");
    return false;
  }
  return true;
}

void SquishArea::verify_chains() {
  SquishSlot& s = *data;
  std::vector<SquishFrameSpan> msgs, frees;
  if (!walk_chain(s.base.first_frame(), s.base.last_frame(), SQ_FRAME_MSG, msgs)) return;
  if (!walk_chain(s.base.first_free(), s.base.last_free(), SQ_FRAME_FREE, frees)) return;
  bool same = msgs.size() == s.index.size();
  for (size_t i = 0; same && i < msgs.size(); ++i) same = msgs[i].offset == s.index[i].frame;
  if (!same) {
    report_damage(file_name(".sqi"), "The index does not follow the message chain (" +
                                         std::to_string(s.index.size()) + " records, " +
                                         std::to_string(msgs.size()) + " frames).");
    return;
  }
  // A frame length is believed only up to the frame that lies behind it:
  // one that reaches over it would have a rewrite in place, or a message
  // put into a free frame, write over the messages there.
  std::vector<SquishFrameSpan>& all = msgs;
  all.insert(all.end(), frees.begin(), frees.end());
  std::sort(all.begin(), all.end(),
            [](const SquishFrameSpan& a, const SquishFrameSpan& b) { return a.offset < b.offset; });
  for (size_t i = 1; i < all.size(); ++i) {
    if (all[i - 1].end <= all[i].offset) continue;
    report_damage(file_name(".sqd"), "The frame at " + std::to_string(all[i - 1].offset) +
                                         " reaches over the frame at " +
                                         std::to_string(all[i].offset) + ".");
    return;
  }
}

void SquishArea::open() {
  FuncTrackScope track("SquishOpen");
  open_first(kFormat, KMB_HERE());
}

bool SquishArea::first_open() {
  if (!raw_open()) return false;
  kmb_read_when_unlocked(data->sqd.fd(), [this] { refresh(); });
  return true;
}

void SquishArea::close() {
  FuncTrackScope track("SquishClose");
  close_last(kFormat, KMB_HERE());
}

void SquishArea::last_close() {
  save_lastread();
  // Closing the files gives the lock back: what the bracket changed must
  // reach the files first, or its frames would belong to no message.
  if (data->locked) unlock();
  raw_close();
}

void SquishArea::suspend() {
  FuncTrackScope track("SquishSuspend");
  if (data) last_close();
}

void SquishArea::resume() {
  FuncTrackScope track("SquishResume");
  if (!data) return;
  raw_open();
}

void SquishArea::save_lastread() {
  // A base on a read-only disk keeps no mark of ours.
  if (!data || !wide || data->read_only) return;
  kmb_write_lastread(file_name(".sql"), uint64_t(wide->user_number) * 4,
                     msgno_list ? msgno_list->at(lastread_index) : 0, kLastreadText,
                     "! A Squish msgbase file could not be written.");
}

uint32_t SquishArea::read_lastread() const {
  return kmb_read_lastread(file_name(".sql"), uint64_t(wide->user_number) * 4, kLastreadText);
}

void SquishArea::lock() {
  FuncTrackScope track("SquishLock");
  if (!data || !data->sqd.is_open()) return;
  SquishSlot& s = *data;
  if (s.locked) return;
  if (kmb_settings.locking) {
    KmbFileReport report{KMB_HERE(), kLockText, [this] { raw_close(); }};
    if (!kmb_lock_retry(s.sqd.fd(), 0, 1, base_path(), file_name(".sqd"), report)) return;
  }
  // Under the lock the files are whole unless they are damaged: what was
  // seen without it (a frame another program was moving) is judged anew.
  s.damaged = false;
  s.changed = false;
  refresh();
  s.locked = 1;
}

bool SquishArea::write_back() {
  SquishSlot& s = *data;
  std::vector<uint8_t> bytes(s.index.size() * SQ_IDX_SIZE);
  for (size_t i = 0; i < s.index.size(); ++i) s.index[i].encode(&bytes[i * SQ_IDX_SIZE]);
  if (!s.sqd.write_at(0, s.base.raw.data(), SQ_BASE_HDR_SIZE)) {
    report_write_error(file_name(".sqd"));
    return false;
  }
  if (!s.sqi.write_at(0, bytes.data(), bytes.size()) ||
      platform::truncate_file(s.sqi.fd(), int64_t(bytes.size())) != 0) {
    report_write_error(file_name(".sqi"));
    return false;
  }
  return true;
}

void SquishArea::unlock() {
  FuncTrackScope track("SquishUnlock");
  if (!data || !data->locked) return;
  SquishSlot& s = *data;
  // Only a bracket's own copies go back, and while the lock still keeps
  // tossers out; a base found damaged is left as it was found, but for
  // what the bracket saved before it found the damage.
  if ((!s.damaged || s.changed) && s.sqd.is_open() && !s.read_only) write_back();
  s.changed = false;
  if (kmb_settings.locking) s.sqd.unlock(0, 1);
  s.locked = 0;
}

void SquishArea::keep_bracket_saves() {
  SquishSlot& s = *data;
  if (!s.damaged || !s.changed || !s.sqd.is_open()) return;
  write_back();
  s.changed = false;
}

int64_t SquishArea::find_umsgid(uint32_t umsgid) const {
  const std::vector<SquishIndexRec>& idx = data->index;
  auto end = idx.begin() + data->valid;
  auto it = std::lower_bound(idx.begin(), end, umsgid,
                             [](const SquishIndexRec& r, uint32_t v) { return r.umsgid < v; });
  if (it == end || it->umsgid != umsgid) return -1;
  return it - idx.begin();
}

uint32_t SquishArea::next_number() const {
  const SquishSlot& s = *data;
  uint64_t last = s.valid ? s.index[s.valid - 1].umsgid : 0;
  uint64_t n = std::max<uint64_t>(s.base.next_umsgid(), last + 1);
  return n >= SQ_UMSGID_END ? 0 : uint32_t(n);
}

void SquishArea::new_msgno(KMsg* msg) {
  if (!data) return;
  msg->msgno = next_number();
}

void SquishArea::raw_scan(bool fill, bool personal) {
  FuncTrackScope track("SquishRawScan");
  bool opened_here = false;
  if (!data) {
    if (!attach()) return;
    opened_here = true;
    // Only what the scan needs, read-only, and never created.
    int fd = platform::open_file(native_path(file_name(".sqi")).c_str(),
                                 platform::open_rdonly | platform::open_binary,
                                 kmb_settings.share_mode, platform::perm_rw);
    if (fd >= 0) {
      data->sqi.adopt(fd);
      uint64_t n = data->sqi.size() / SQ_IDX_SIZE;
      if (n == 1) {
        // One record is trusted only as far as the base header's count.
        kfile sqd;
        if (sqd.open(file_name(".sqd").c_str(), platform::open_rdonly | platform::open_binary,
                     kmb_settings.share_mode) >= 0) {
          uint8_t raw[SQ_BASE_HDR_SIZE] = {};
          if (sqd.read(raw, sizeof raw) == int32_t(sizeof raw))
            std::copy(raw, raw + sizeof raw, data->base.raw.begin());
        }
        n = std::min<uint64_t>(n, data->base.total_msgs());
      }
      data->index = read_index(data->sqi, n);
      data->sqi.close();
    }
  }
  SquishSlot& s = *data;
  const uint32_t stored = read_lastread();
  // An open area knows its messages; for a closed one the walk finds them
  // in the same pass that places the mark.
  uint32_t limit = opened_here ? uint32_t(s.index.size()) : s.valid;
  if (opened_here && limit >= 2 && s.index[1].umsgid == s.index[0].umsgid) limit = 0;

  KmbLastreadFinder finder(stored);
  // The personal scan of a closed area keeps no list (its caller empties
  // it), so it need not be written.
  uint32_t* out =
      fill && msgno_list && !(personal && opened_here) ? msgno_list->resize(limit) : nullptr;
  uint32_t count = 0;
  for (uint32_t prev = 0; count < limit; ++count) {
    uint32_t u = s.index[count].umsgid;
    if (u <= prev || u == SQ_UMSGID_END) break;
    prev = u;
    if (out) out[count] = u;
    finder.add(u);
  }
  if (opened_here) s.valid = count;
  if (out) msgno_list->resize(count);
  if (msgno_list) msgno_list->set_second_count(count);
  kmb_lastread_pos lr = finder.result();
  lastread_index = lr.index;
  lastread_msgno = lr.msgno;

  int32_t pm = -1;
  if (personal && pm_list) {
    std::vector<uint32_t> hashes;
    if (kmb_settings.pm_mode & 2) {
      for (const std::string& name : kmb_settings.user_names)
        hashes.push_back(squish_hash(name, true));
    } else {
      hashes.push_back(squish_hash(kmb_settings.main_user(), true));
    }
    pm_list->resize(0);
    for (uint32_t p = lastread_index + 1; p <= count; ++p) {
      uint32_t h = s.index[p - 1].hash;
      if (h & SQ_HASH_RECEIVED) continue;
      if (std::find(hashes.begin(), hashes.end(), h) != hashes.end())
        pm_list->append(s.index[p - 1].umsgid);
    }
    pm = int32_t(pm_list->count());
  }

  if (kmb_settings.scan_log)
    kmb_log(kmb_scan_log_line(echo_id(), count, lastread_index, count ? s.index[0].umsgid : 0,
                              count ? s.index[count - 1].umsgid : 0, stored, wide->user_number,
                              pm, true));
  if (opened_here) detach();
}

void SquishArea::scan() { raw_scan(true, false); }

void SquishArea::scan_area() { raw_scan(false, false); }

void SquishArea::scan_area_pm() {
  bool was_open = data != nullptr;
  raw_scan(true, true);
  // An open area's list is the reader's, and it must stay filled.
  if (msgno_list && !was_open) msgno_list->reset();
}

char* SquishArea::user_lookup(char* name) {
  if (!name || !g_wide) return nullptr;
  // The found name replaces the pattern typed into the To field; user names
  // hold at most 35 characters, which every name field has room for.
  return kuser_complete_name(*g_wide->user, user_file_path(*g_wide), name, 36) ? name : nullptr;
}
