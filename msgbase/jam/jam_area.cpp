// Start and done entries, opening, closing, suspending, the scans, the
// last-read record and locking of JAM areas.
#include "msgbase/jam/jam_area.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/dates.h"
#include "foundation/util/error_text.h"
#include "foundation/util/func_track.h"
#include "foundation/util/ktag.h"
#include "foundation/util/paths.h"
#include "msgbase/driver_conventions.h"

namespace {

std::shared_ptr<JamWide> g_wide;

const char kFormat[] = "JAM";
const char kOpenText[] = "! A JAM msgbase file could not be opened.";
const char kLockText[] = "! A JAM msgbase file could not be locked.";

}  // namespace

void JamInit(const char* log_dir, int hard_delete) {
  g_wide = std::make_shared<JamWide>();
  g_wide->log_dir = log_dir ? log_dir : "";
  g_wide->hard_delete = hard_delete;
  g_wide->user_crc = jam_name_crc(kmb_settings.main_user());
  g_wide->user_id = g_wide->user_crc;
  g_wide->follow_replies = 1;
}

void JamExit() { g_wide.reset(); }

JamWide* JamWideState() { return g_wide.get(); }

// The stored base path may be DOS-style: drive map and separators apply,
// and the extension is one the program makes up (lower case).
std::string JamArea::file_name(const char* ext) const { return native_path(base_path()) + ext; }

bool JamArea::attach() {
  return attach_to(g_wide, kFormat, echo_id() + ", " + base_path(), KMB_HERE());
}

bool JamArea::raw_open() {
  KmbFileReport report{KMB_HERE(), kOpenText, [this] { raw_close(); }};
  struct Want {
    BaseFile* file;
    const char* ext;
  };
  const Want files[] = {{&data->jhr, ".jhr"}, {&data->jdx, ".jdx"}, {&data->jlr, ".jlr"},
                        {&data->jdt, ".jdt"}};
  for (const Want& w : files) {
    if (w.file == &data->jdt && scan_only) continue;
    if (w.file->is_open()) continue;
    // A last-read file a read-only base does not have just reads empty.
    int read_only = 0;
    uint64_t size = 0;
    int fd = kmb_open_retry_or_read_only(file_name(w.ext), KmbRetryOn::kDenied, report, &read_only,
                                         w.file == &data->jlr, &size);
    if (read_only) data->read_only = read_only;
    if (fd < 0 && !read_only) return false;
    if (fd >= 0) w.file->adopt(fd, size);
  }
  return true;
}

void JamArea::raw_close() {
  if (!data) return;
  data->jlr.close();
  data->jdx.close();
  data->jdt.close();
  data->jhr.close();
  data->locked = 0;  // closing the descriptor gave the lock back
}

void JamArea::report_damage(const std::string& file, const std::string& what) {
  if (!data) return;
  data->damaged = true;
  if (data->damage_reported) return;
  data->damage_reported = true;
  kmb_log("! A JAM msgbase is damaged; it is not written to.");
  kmb_log(": " + file + ".");
  kmb_log(": " + what);
}

void JamArea::check_index_beside_headers() {
  JamSlot& s = *data;
  const uint64_t jhr = s.jhr.size(), jdx = s.jdx.size();
  if (jhr == 0 && jdx > 0)
    report_damage(file_name(".jhr"), "The header file is empty while the index holds " +
                                         std::to_string(jdx / JAM_IDX_SIZE) + " records.");
  else if (jdx == 0 && jhr > JAM_BASE_HDR_SIZE)
    report_damage(file_name(".jdx"), "The index is empty while the header file holds " +
                                         std::to_string(jhr - JAM_BASE_HDR_SIZE) +
                                         " bytes of message headers.");
}

bool JamArea::header_in_file(uint32_t offset) {
  return offset >= JAM_BASE_HDR_SIZE && data->jhr.covers(uint64_t(offset) + JAM_MSG_HDR_SIZE);
}

int32_t JamArea::find_lastread(JamLastread* found_record) {
  JamSlot& s = *data;
  uint64_t lr_size = s.jlr.size();
  std::vector<uint8_t> chunk(size_t(std::min<uint64_t>(lr_size, JAM_LR_SIZE * 4096)));
  uint64_t pos = 0;
  int32_t records = 0;
  while (pos + JAM_LR_SIZE <= lr_size) {
    size_t want = size_t(std::min<uint64_t>(chunk.size(), (lr_size - pos) / JAM_LR_SIZE * JAM_LR_SIZE));
    size_t got = s.jlr.read_at(pos, chunk.data(), want);
    size_t whole = got / JAM_LR_SIZE;
    if (whole == 0) break;
    for (size_t i = 0; i < whole; ++i, ++records) {
      JamLastread r = JamLastread::decode(&chunk[i * JAM_LR_SIZE]);
      if (r.user_crc == wide->user_crc) {
        if (found_record) *found_record = r;
        s.lastread_pos = records;
        return records;
      }
    }
    pos += whole * JAM_LR_SIZE;
  }
  s.lastread_pos = records;
  return -1;
}

bool JamArea::first_open() {
  FuncTrackScope track("JamArea::open_area");
  if (!raw_open()) return false;
  JamSlot& s = *data;
  uint64_t size = s.jhr.size();
  s.base = JamBaseHeader{};
  s.jhr.read_direct(0, s.base.raw.data(), JAM_BASE_HDR_SIZE);
  if (size == 0 && s.jdx.size() == 0 && s.read_only) {
    // An empty base on a read-only disk: nothing to read, nothing to write.
  } else if (size == 0 && s.jdx.size() == 0) {
    // A base nobody has written yet: give it its header.
    s.base.make_new(uint32_t(unix_now()));
    if (!s.jhr.write_at(0, s.base.raw.data(), JAM_BASE_HDR_SIZE))
      report_damage(file_name(".jhr"), "The base header could not be written.");
  } else if (size == 0) {
    // An index of messages whose headers are gone: a new base header would
    // give their numbers to new messages.
    check_index_beside_headers();
  } else if (!s.base.has_signature()) {
    // Never overwrite a file that is not a JAM header: it may hold another
    // program's data, or a base a tosser is still writing.
    report_damage(file_name(".jhr"), "The base header has no JAM signature.");
  } else if (size < JAM_BASE_HDR_SIZE) {
    report_damage(file_name(".jhr"), "The base header is truncated.");
  } else {
    check_index_beside_headers();
  }

  // The user's last-read record, found by the name checksum.
  s.lastread = JamLastread{wide->user_crc, wide->user_id, 0, 0};
  find_lastread(&s.lastread);
  s.new_count = 0;
  return true;
}

void JamArea::open() {
  FuncTrackScope track("JamArea::open");
  open_first(kFormat, KMB_HERE());
}

void JamArea::close() {
  FuncTrackScope track("JamArea::close");
  close_last(kFormat, KMB_HERE());
}

void JamArea::last_close() {
  save_lastread();
  if (data->locked) unlock();
  raw_close();
}

void JamArea::suspend() {
  FuncTrackScope track("JamArea::suspend");
  if (!data) return;
  save_lastread();
  raw_close();
}

void JamArea::resume() {
  FuncTrackScope track("JamSuspendOff");
  if (!data) return;
  raw_open();
}

void JamArea::save_lastread() {
  FuncTrackScope track("JamArea::save_lastread");
  if (!data || !data->jhr.is_open()) return;
  // A base on a read-only disk keeps no mark of ours.
  if (data->read_only) return;
  lock();
  JamSlot& s = *data;
  if (!s.damaged) {
    // Found again under the lock: another program may have added its users'
    // records since the open, and a new record of ours must not land on one.
    JamLastread stored;
    if (find_lastread(&stored) >= 0 && stored.highread > s.lastread.highread)
      s.lastread.highread = stored.highread;
    uint32_t mark = msgno_list ? msgno_list->at(lastread_index) : 0;
    s.lastread.lastread = mark;
    if (mark > s.lastread.highread) s.lastread.highread = mark;
    uint8_t rec[JAM_LR_SIZE];
    s.lastread.encode(rec);
    bool ok = s.jlr.write_at(uint64_t(s.lastread_pos) * JAM_LR_SIZE, rec, sizeof rec);
    s.base.set_mod_counter(s.base.mod_counter() + 1);
    if (s.base.base_msg_num() == 0) s.base.set_base_msg_num(1);
    ok = s.jhr.write_at(0, s.base.raw.data(), JAM_BASE_HDR_SIZE) && ok;
    if (!ok) kmb_log("! The last-read mark of " + base_path() + " could not be written.");
  }
  s.new_count = 0;
  unlock();
}

void JamArea::lock() {
  FuncTrackScope track("JamArea::lock");
  if (!data || !data->jhr.is_open()) return;
  JamSlot& s = *data;
  if (!s.locked && kmb_settings.locking) {
    KmbFileReport report{KMB_HERE(), kLockText, [this] { raw_close(); }};
    if (!kmb_lock_retry(s.jhr.fd(), 0, 1, base_path(), base_path() + ".jhr", report)) return;
    s.locked = 1;
  }
  // What another program wrote while we did not hold the lock.
  for (BaseFile* f : {&s.jhr, &s.jdx, &s.jdt, &s.jlr}) f->refresh();
  JamBaseHeader fresh;
  s.jhr.read_direct(0, fresh.raw.data(), JAM_BASE_HDR_SIZE);
  if (fresh.has_signature())
    s.base = fresh;
  else
    report_damage(file_name(".jhr"), "The base header has no JAM signature.");
  check_index_beside_headers();
}

void JamArea::unlock() {
  FuncTrackScope track("JamArea::unlock");
  if (!data || !data->locked) return;
  data->jhr.unlock(0, 1);
  data->locked = 0;
}

namespace {

// The recipient name of a header whose bytes (the header and as much of its
// subfields as `avail` holds) are in memory: the Attribute and the first
// receiver name, cut at a NUL. False when there is no header there.
bool to_name_in(const uint8_t* hdr, size_t avail, uint64_t room, uint32_t* attribute,
                std::string_view* to) {
  if (avail < JAM_MSG_HDR_SIZE || std::memcmp(hdr, "JAM", 4) != 0) return false;
  *attribute = get_le32(hdr + 52);
  // A recipient name lies among the first subfields; nothing a damaged
  // header claims makes this look further than 64 KB or past the file.
  const uint64_t len = std::min<uint64_t>({get_le32(hdr + 8), room, 64 * 1024, avail - JAM_MSG_HDR_SIZE});
  const uint8_t* sf = hdr + JAM_MSG_HDR_SIZE;
  *to = {};
  for (uint64_t pos = 0; len - pos >= JAM_SUBFIELD_HEAD;) {
    const uint64_t data = pos + JAM_SUBFIELD_HEAD;
    const uint64_t n = std::min<uint64_t>(get_le32(sf + pos + 4), len - data);
    if (get_le16(sf + pos) == JAMSF_RECEIVERNAME) {
      // An empty name gives way to a later one.
      std::string_view v(reinterpret_cast<const char*>(sf + data), size_t(n));
      *to = v.substr(0, v.find('\0'));
      if (!to->empty()) break;
    }
    pos = data + n;
  }
  return true;
}

// The headers of a run of messages read in large sequential pieces: the
// unread messages of a base lie one behind the other in ".jhr", so a scan
// that must read their names costs about a read of that part of the file.
class HeaderRun {
 public:
  HeaderRun(BaseFile& f, size_t piece) : f_(f), piece_(piece) {}
  // Bytes [offset, offset + want) or fewer at the end of the file: the
  // pointer and, in *got, how many are there.
  const uint8_t* at(uint64_t offset, size_t want, size_t* got) {
    if (offset < start_ || offset + want > start_ + buf_.size()) {
      const size_t n = size_t(std::min<uint64_t>(std::max(piece_, want), f_.size() > offset ? f_.size() - offset : 0));
      buf_.resize(n);
      buf_.resize(f_.read_direct(offset, buf_.data(), n));
      start_ = offset;
    }
    *got = size_t(std::min<uint64_t>(want, start_ + buf_.size() - offset));
    return buf_.data() + (offset - start_);
  }

 private:
  BaseFile& f_;
  size_t piece_;
  std::vector<uint8_t> buf_;
  uint64_t start_ = 0;
};

// A header and the subfields where a recipient name is (nearly always
// within the first few hundred bytes).
constexpr size_t kNameLook = JAM_MSG_HDR_SIZE + 1024;

}  // namespace

bool JamArea::read_to_name(uint32_t hdr_offset, uint32_t* attribute, std::string* to) {
  if (!header_in_file(hdr_offset)) return false;
  JamSlot& s = *data;
  HeaderRun run(s.jhr, kNameLook);
  size_t got = 0;
  const uint8_t* hdr = run.at(hdr_offset, kNameLook, &got);
  if (got >= JAM_MSG_HDR_SIZE) {
    // A longer subfield area than that first look held: read what it says.
    const uint64_t room = s.jhr.size() - hdr_offset - JAM_MSG_HDR_SIZE;
    const size_t need = JAM_MSG_HDR_SIZE + size_t(std::min<uint64_t>({get_le32(hdr + 8), room, 64 * 1024}));
    if (need > got) hdr = run.at(hdr_offset, need, &got);
  }
  std::string_view name;
  if (!to_name_in(hdr, got, s.jhr.size() - std::min<uint64_t>(s.jhr.size(), uint64_t(hdr_offset) + JAM_MSG_HDR_SIZE),
                  attribute, &name))
    return false;
  to->assign(name);
  return true;
}

void JamArea::raw_scan(bool fill, bool personal) {
  FuncTrackScope track("JamRawScan");
  bool opened_here = false;
  if (refcount == 0) {
    scan_only = (!fill || personal) ? 1 : 0;
    ++refcount;
    if (!attach()) {
      --refcount;
      scan_only = 0;
      return;
    }
    bool ok = first_open();
    scan_only = 0;
    if (!ok) {
      raw_close();
      detach();
      --refcount;
      return;
    }
    opened_here = true;
  }
  if (!data) return;
  JamSlot& s = *data;

  // What other programs wrote since we looked (the files just opened were
  // looked at by their open).
  if (!opened_here) {
    s.jdx.refresh();
    s.jhr.refresh();
  }
  uint64_t jdx_size = s.jdx.size();
  uint64_t jhr_size = s.jhr.size();
  uint64_t n = jdx_size / JAM_IDX_SIZE;
  if (jdx_size % JAM_IDX_SIZE)
    report_damage(file_name(".jdx"), "The index is not a whole number of records (" +
                                         std::to_string(jdx_size) + " bytes).");

  const uint32_t base = s.base.base();
  if (s.damaged && !s.base.has_signature()) n = 0;  // nothing here can be trusted
  if (uint64_t(base) + n > 0x100000000ull) {
    report_damage(file_name(".jdx"), "The index runs past the highest message number.");
    n = 0x100000000ull - base;
  }
  // Every message has a header of its own in ".jhr": more messages than it
  // could hold means the index is not this base's (a sparse or foreign
  // file), and reading on would only cost time and memory.
  const uint64_t holds =
      jhr_size > JAM_BASE_HDR_SIZE ? (jhr_size - JAM_BASE_HDR_SIZE) / JAM_MSG_HDR_SIZE : 0;

  std::vector<uint32_t> nums;
  std::vector<uint32_t> user_crcs;  // beside nums, for the personal scan
  std::vector<uint32_t> hdr_offsets;  // the same
  nums.reserve(size_t(std::min<uint64_t>(n, std::min<uint64_t>(holds, 1u << 20))));
  KmbLastreadFinder finder(s.lastread.lastread);
  uint32_t first = 0, highest = 0, count = 0;
  uint64_t bad = 0;
  bool too_long = false;
  constexpr uint64_t kPiece = 8192;  // records read at a time
  std::vector<uint8_t> idx(size_t(std::min<uint64_t>(n, kPiece) * JAM_IDX_SIZE));
  for (uint64_t at = 0; at < n && !too_long;) {
    uint64_t want = std::min<uint64_t>(kPiece, n - at);
    size_t got = s.jdx.read_at(at * JAM_IDX_SIZE, idx.data(), size_t(want * JAM_IDX_SIZE));
    uint64_t whole = got / JAM_IDX_SIZE;
    for (uint64_t k = 0; k < whole; ++k) {
      const uint8_t* rec = &idx[size_t(k) * JAM_IDX_SIZE];
      uint32_t off = get_le32(rec + 4);
      if (off == JAM_NONE) continue;
      if (uint64_t(count) + bad >= holds) {
        too_long = true;
        break;
      }
      if (off < JAM_BASE_HDR_SIZE || uint64_t(off) + JAM_MSG_HDR_SIZE > jhr_size) {
        ++bad;  // a header that is not there: skip the message
        continue;
      }
      uint32_t num = base + uint32_t(at + k);
      nums.push_back(num);
      if (personal) {
        user_crcs.push_back(get_le32(rec));
        hdr_offsets.push_back(off);
      }
      if (!count) first = num;
      highest = num;
      finder.add(num);
      ++count;
    }
    if (whole < want) break;  // the file got shorter meanwhile
    at += whole;
  }
  if (too_long)
    report_damage(file_name(".jdx"), "The index holds more messages than " + file_name(".jhr") +
                                         " could hold; the rest of it is not read.");
  if (bad)
    report_damage(file_name(".jdx"),
                  std::to_string(bad) + " index records point past the end of " +
                      file_name(".jhr") + "; those messages are skipped.");
  if (fill && msgno_list) {
    uint32_t* out = msgno_list->resize(count);
    if (out && count) std::copy(nums.begin(), nums.end(), out);
  }
  if (msgno_list) msgno_list->set_second_count(count);
  kmb_lastread_pos lr = finder.result();
  lastread_index = lr.index;
  lastread_msgno = lr.msgno;

  int32_t pm = -1;
  if (personal && pm_list) {
    std::vector<uint32_t> crcs;
    std::vector<std::string> names;
    if (kmb_settings.pm_mode & 2) {
      names = kmb_settings.user_names;
    } else {
      names.push_back(kmb_settings.main_user());
    }
    for (const std::string& name : names) crcs.push_back(jam_name_crc(name));
    if (!(kmb_settings.pm_mode & 2)) crcs.back() = wide->user_crc;
    pm_list->resize(0);
    auto is_mine = [&](uint32_t crc) {
      for (uint32_t c : crcs)
        if (c == crc) return true;
      return false;
    };
    // Some tossers store recipient checksums of their own making. A few of
    // the messages the scan looks at tell whether the index can be trusted;
    // when it cannot, the names are read from the headers.
    bool by_headers = false;
    const uint32_t unread = count - std::min(lastread_index, count);
    for (uint32_t k = 0; k < 4 && k < unread && !by_headers; ++k) {
      uint32_t p = lastread_index + 1 + uint32_t(uint64_t(k) * unread / std::min<uint32_t>(unread, 4));
      uint32_t attr = 0;
      std::string to;
      if (!read_to_name(hdr_offsets[p - 1], &attr, &to)) continue;
      if (attr & JAM_DELETED || user_crcs[p - 1] == JAM_NONE) continue;
      if (jam_name_crc(to) != user_crcs[p - 1]) by_headers = true;
    }
    if (by_headers && !pm_by_headers_logged_) {
      pm_by_headers_logged_ = true;
      kmb_log("- " + echo_id() + ": the recipient checksums of " + file_name(".jdx") +
              " disagree with the headers; personal mail is found by the names in the headers.");
    }
    // By the names, every unread header is read, in large pieces; by the
    // index, only the headers of the messages it names ours, each alone.
    HeaderRun run(s.jhr, by_headers ? size_t(1) << 20 : JAM_MSG_HDR_SIZE);
    const uint64_t jhr_end = s.jhr.size();
    for (uint32_t p = lastread_index + 1; p <= count; ++p) {
      const uint32_t num = nums[p - 1];
      const uint32_t off = hdr_offsets[p - 1];
      uint32_t attr = 0;
      if (by_headers) {
        if (!header_in_file(off)) continue;
        size_t got = 0;
        const uint8_t* hdr = run.at(off, kNameLook, &got);
        const uint64_t room = jhr_end > uint64_t(off) + JAM_MSG_HDR_SIZE ? jhr_end - off - JAM_MSG_HDR_SIZE : 0;
        if (got >= JAM_MSG_HDR_SIZE) {
          const size_t need = JAM_MSG_HDR_SIZE + size_t(std::min<uint64_t>({get_le32(hdr + 8), room, 64 * 1024}));
          if (need > got) hdr = run.at(off, need, &got);
        }
        std::string_view to;
        if (!to_name_in(hdr, got, room, &attr, &to) || !is_mine(jam_name_crc(to))) continue;
      } else {
        if (!is_mine(user_crcs[p - 1])) continue;
        uint8_t hdr[JAM_MSG_HDR_SIZE] = {};
        s.jhr.read_direct(off, hdr, sizeof hdr);
        attr = get_le32(hdr + 52);
      }
      if (!(attr & (JAM_READ | JAM_DELETED))) pm_list->append(num);
    }
    pm = int32_t(pm_list->count());
  }

  if (kmb_settings.scan_log)
    kmb_log(kmb_scan_log_line(echo_id(), count, lastread_index, first, highest,
                              s.lastread.lastread, uint32_t(s.lastread_pos), pm, true));

  if (opened_here) {
    raw_close();
    detach();
    --refcount;
  }
}

void JamArea::scan() { raw_scan(true, false); }

void JamArea::scan_area() { raw_scan(false, false); }

void JamArea::scan_area_pm() {
  bool was_open = refcount > 0;
  raw_scan(true, true);
  // An open area's list is the reader's, and it must stay filled.
  if (msgno_list && !was_open) msgno_list->reset();
}

void JamArea::new_msgno(KMsg* msg) {
  if (!data) return;
  data->jdx.refresh();
  msg->msgno = data->base.base() + uint32_t(data->jdx.size() / JAM_IDX_SIZE);
}

bool JamArea::read_index(uint32_t msgno, JamIndexRec& rec) {
  uint32_t base = data->base.base();
  if (msgno < base) return false;
  uint64_t pos = uint64_t(msgno - base) * JAM_IDX_SIZE;
  if (!data->jdx.covers(pos + JAM_IDX_SIZE)) return false;
  uint8_t buf[JAM_IDX_SIZE] = {};
  if (data->jdx.read_at(pos, buf, sizeof buf) != sizeof buf) return false;
  rec = JamIndexRec::decode(buf);
  return true;
}
