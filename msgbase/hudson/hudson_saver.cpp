// Saving and deleting Hudson and Kestbase messages: the header, the text
// blocks, the number and addressee indexes, the information record and the
// tosser's export lists, all under the base lock so the base stays
// consistent for the BBS and tosser that share it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "foundation/util/ktag.h"
#include "foundation/util/paths.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/hudson/hudson_area.h"
#include "msgbase/hudson/hudson_internal.h"
#include "platform/file.h"

namespace hudson {

namespace {

std::string native_dir(const HudsWide& w) {
  return w.export_dir.empty() ? std::string(".") : native_path(w.export_dir);
}

}  // namespace

bool update_export_list(HudsWide& w, const char* stem, uint32_t record, bool remove) {
  FuncTrackScope track(tn(*w.L, "HudsUpdateNetEcho", "KestUpdateNetEcho"));
  const HudsLayout& L = *w.L;
  std::string path = export_file(w, stem);
  std::vector<uint32_t> entries;
  if (file_exists(path.c_str())) {
    HudsFile f;
    KmbFileReport report{KMB_HERE(),
                         std::string("! A ") + L.format + " msgbase file could not be opened.",
                         nullptr};
    int fd = kmb_open_retry(path, true, KmbRetryOn::kAnyFailure, report);
    if (fd < 0) return false;
    f.f.attach(fd);
    std::vector<uint8_t> raw(size_t(f.size() / L.word * L.word));
    size_t got = f.read_at(0, raw.data(), raw.size());
    for (size_t i = 0; i + L.word <= got; i += L.word) entries.push_back(huds_get(&raw[i], L.word));
  }
  auto it = std::find(entries.begin(), entries.end(), record);
  if (remove) {
    if (it == entries.end()) return true;
    entries.erase(it);
  } else {
    if (it != entries.end()) return true;
    entries.push_back(record);
    std::sort(entries.begin(), entries.end());
  }
  if (entries.empty()) {
    int e = force_delete(path.c_str());
    if (e && e != ENOENT) {
      kmb_log("! The export list " + path + " could not be deleted.");
      return false;
    }
    return true;
  }
  // Written beside and renamed over, so a crash or a full disk never leaves
  // the tosser's work list empty or cut.
  std::vector<uint8_t> out(entries.size() * L.word);
  for (size_t i = 0; i < entries.size(); ++i) huds_put(&out[i * L.word], L.word, entries[i]);
  std::string tmp;
  int fd = platform::create_unique(native_dir(w), "ktr", ".tmp", &tmp);
  bool ok = fd >= 0 && platform::write_file(fd, out.data(), out.size()) == int64_t(out.size()) &&
            platform::commit_file(fd) == 0;
  if (fd >= 0) ok = platform::close_file(fd) == 0 && ok;
  ok = ok && platform::rename_path(tmp.c_str(), native_path(path).c_str()) == 0;
  if (!ok) {
    if (fd >= 0) platform::remove_file(tmp.c_str());
    kmb_log("! The export list " + path + " could not be written; it is left as it was.");
  }
  return ok;
}

}  // namespace hudson

namespace {

void put_attr(bool on, uint8_t& field, uint8_t bit) {
  if (on) field |= bit;
}

// The header bits of the message's attributes (both bytes start from 0).
void attr_to_header(const Attr& a, HudsHeader& h) {
  const uint32_t w0 = a.word[0];
  put_attr(a.word[1] & ATTR1_DEL, h.msg_attr, HUDS_MA_DELETED);
  put_attr(w0 & ATTR_PVT, h.msg_attr, HUDS_MA_PRIVATE);
  put_attr(w0 & ATTR_RCV, h.msg_attr, HUDS_MA_RECEIVED);
  put_attr(w0 & ATTR_LOC, h.msg_attr, HUDS_MA_LOCAL);
  put_attr(w0 & ATTR_GRP, h.msg_attr, HUDS_MA_GROUP);
  put_attr(w0 & ATTR_KS, h.net_attr, HUDS_NA_KILL_SENT);
  put_attr(w0 & ATTR_SNT, h.net_attr, HUDS_NA_SENT);
  put_attr(w0 & ATTR_ATT, h.net_attr, HUDS_NA_FILE);
  put_attr(w0 & ATTR_CRA, h.net_attr, HUDS_NA_CRASH);
  put_attr(w0 & ATTR_RRQ, h.net_attr, HUDS_NA_RRQ);
  put_attr(w0 & ATTR_ARQ, h.net_attr, HUDS_NA_ARQ);
  put_attr(w0 & ATTR_RRC, h.net_attr, HUDS_NA_RRC);
  put_attr(w0 & ATTR_FRQ, h.net_attr, HUDS_NA_FREQ);
}

void put_text(std::array<uint8_t, 6>& f, const char* fmt, int a, int b) {
  char buf[16];
  std::snprintf(buf, sizeof buf, fmt, a, b);
  huds_put_counted(f.data(), f.size(), 5, buf);
}

bool less(const HudsLayout& L, uint32_t a, uint32_t b) {
  return L.signed_compare ? int32_t(a) < int32_t(b) : a < b;
}

}  // namespace

int HudsonArea::save(int mode, KMsg* msg) {
  if (!data || !data->hdr.is_open() || !msg) return 0;
  HudsWide& w = *data;
  bool was_locked = w.locked;
  if (!was_locked && !hudson::lock(w)) return 0;
  auto done = [&](int result) {
    if (!was_locked) hudson::unlock(w);
    return result;
  };
  const bool deleting = mode & KMSG_DELETE;
  const bool is_new = (mode & KMSG_NEW) && !deleting;
  const std::string base = std::string(L.format) + " msgbase at " + w.base_path;
  auto refuse = [&](const std::string& why) {
    kmb_log("! Nothing was saved to the " + base + ": " + why);
    return done(0);
  };
  if (!hudson::valid_board(L, board)) return refuse("board " + std::to_string(board) + " is not one it has.");
  if (w.info_short) return refuse(L.file("MSGINFO") + " is shorter than its record.");

  // Header record number and message number.
  uint64_t hdr_size = w.hdr.size(), idx_size = w.idx.size(), to_size = w.toidx.size();
  uint64_t headers = hdr_size / L.hdr_size;
  uint32_t number = msg->msgno;
  uint64_t rec;
  if (is_new) {
    // Appending is safe only onto three parallel files of one whole count.
    if (hdr_size % L.hdr_size || idx_size % L.idx_size || to_size % HUDS_TOIDX_SIZE ||
        headers != idx_size / L.idx_size || headers != to_size / HUDS_TOIDX_SIZE || headers != w.index.size())
      return refuse("the files do not have the same number of records.");
    if (!less(L, w.base_info.high, L.max_number))
      return refuse("the base is full (message number " + std::to_string(w.base_info.high) +
                    " is the highest it can hold).");
    number = w.base_info.high + 1;
    rec = headers;
  } else {
    int64_t r = hudson::find_record(w, msg->msgno);
    if (r < 0) return refuse("message " + std::to_string(msg->msgno) + " is no longer in its index.");
    rec = uint64_t(r);
    if (rec >= headers || (rec + 1) * HUDS_TOIDX_SIZE > to_size)
      return refuse("the header of message " + std::to_string(msg->msgno) + " is missing.");
  }

  HudsHeader h;
  h.board = uint16_t(board);
  h.msgno = number;
  h.prev_reply = msg->reply_to;
  h.next_reply = msg->replies[0];
  std::tm t = unix_to_tm(msg->written);
  char date[16];
  // Two digits for the year whatever the century, so the field never overflows.
  std::snprintf(date, sizeof date, "%02d-%02d-%02d", (t.tm_mon + 1) % 100, t.tm_mday % 100,
                (t.tm_year % 100 + 100) % 100);
  huds_put_counted(h.date.data(), h.date.size(), 8, date);
  put_text(h.time, "%02d:%02d", t.tm_hour % 100, t.tm_min % 100);
  huds_put_counted(h.to.data(), h.to.size(), 35, msg->to_name);
  huds_put_counted(h.from.data(), h.from.size(), 35, msg->from_name);
  huds_put_counted(h.subject.data(), h.subject.size(), 72, msg->subject);
  h.orig_zone = uint8_t(msg->orig.zone);
  h.orig_net = uint16_t(msg->orig.net);
  h.orig_node = uint16_t(msg->orig.node);
  h.dest_zone = uint8_t(msg->dest.zone);
  h.dest_net = uint16_t(msg->dest.net);
  h.dest_node = uint16_t(msg->dest.node);
  h.cost = uint16_t(msg->cost);
  h.times_read = uint16_t(msg->times_read);
  attr_to_header(msg->attr, h);
  if (area_kind & AREA_NET) h.msg_attr |= HUDS_MA_NETMAIL;
  if (msg->attr.word[0] & ATTR_UNS) {
    if (area_kind & AREA_NET)
      h.msg_attr |= HUDS_MA_UNMOVED_NET;
    else if (area_kind & AREA_ECHO)
      h.msg_attr |= HUDS_MA_UNMOVED_ECHO;
  }
  if (deleting) h.msg_attr |= HUDS_MA_DELETED;
  h.start_block = msg->txt_start;
  h.blocks = uint16_t(msg->txt_length);

  bool listed = !deleting && (h.msg_attr & (HUDS_MA_UNMOVED_NET | HUDS_MA_UNMOVED_ECHO));
  if (listed && rec > L.max_list_entry)
    return refuse("record " + std::to_string(rec) + " is past what its export lists can hold.");

  // The text blocks: the old ones when the text still fits, else appended.
  std::vector<uint8_t> blocks;
  if (mode & KMSG_TXT) {
    size_t n = (msg->text ? std::strlen(msg->text) : 0) + 1;  // the NUL is stored
    uint64_t count = (n + HUDS_BLOCK_TEXT - 1) / HUDS_BLOCK_TEXT;
    if (count > 0xFFFF) return refuse("the text is longer than a message can hold.");
    uint64_t start = msg->txt_start;
    if (is_new || n > uint64_t(msg->txt_length) * HUDS_BLOCK_TEXT) {
      // Past a partial last block too: its bytes may be another writer's.
      start = (w.txt.size() + HUDS_BLOCK - 1) / HUDS_BLOCK;
    }
    if (start + count - 1 > L.max_block)
      return refuse(L.file("MSGTXT") + " is full: the text would pass block " +
                    std::to_string(L.max_block) + ".");
    blocks.assign(size_t(count) * HUDS_BLOCK, 0);
    for (uint64_t k = 0; k < count; ++k) {
      size_t from = size_t(k) * HUDS_BLOCK_TEXT;
      size_t len = std::min<size_t>(HUDS_BLOCK_TEXT, n - from);
      uint8_t* b = &blocks[size_t(k) * HUDS_BLOCK];
      b[0] = uint8_t(len);
      // The last character of the text is its NUL, already zero here.
      size_t chars = std::min(len, n - 1 > from ? n - 1 - from : 0);
      if (chars) std::memcpy(b + 1, msg->text + from, chars);
    }
    h.start_block = uint32_t(start);
    h.blocks = uint16_t(count);
  }

  auto failed = [&](const char* stem) {
    kmb_log("! Writing " + hudson::base_file(w, stem) + " failed; message " +
            std::to_string(number) + " was not saved completely.");
    return done(0);
  };
  if (!blocks.empty() && !w.txt.write_at(uint64_t(h.start_block) * HUDS_BLOCK, blocks.data(), blocks.size()))
    return failed("MSGTXT");
  std::vector<uint8_t> hbuf(L.hdr_size);
  h.encode(L, hbuf.data());
  if (!w.hdr.write_at(rec * L.hdr_size, hbuf.data(), hbuf.size())) return failed("MSGHDR");

  HudsIndexRec ir{deleting ? L.deleted : number, h.board};
  if (is_new) {
    w.index.push_back(ir);
    w.idx_bytes += L.idx_size;
  } else {
    w.index.set(size_t(rec), ir);
  }
  w.by_number_made = false;
  uint8_t ibuf[8];
  ir.encode(L, ibuf);
  if (!w.idx.write_at(rec * L.idx_size, ibuf, L.idx_size)) return failed("MSGIDX");

  uint8_t tbuf[HUDS_TOIDX_SIZE];
  if (deleting)
    huds_put_counted(tbuf, sizeof tbuf, 35, "* Deleted *");
  else if (h.msg_attr & HUDS_MA_RECEIVED)
    huds_put_counted(tbuf, sizeof tbuf, 35, "* Received *");
  else
    std::memcpy(tbuf, h.to.data(), sizeof tbuf);
  if (!w.toidx.write_at(rec * HUDS_TOIDX_SIZE, tbuf, sizeof tbuf)) return failed("MSGTOIDX");

  if (deleting || is_new) {
    HudsInfo& info = w.base_info;
    uint16_t& active = info.active[board - 1];
    if (deleting) {
      // Never below 0: a count another program got wrong stays at 0.
      if (info.total) --info.total;
      if (active) --active;
      if (number == info.low)
        for (size_t i = 0; i < w.index.size(); ++i)
          if (w.index[i].msgno != L.deleted) {
            info.low = w.index[i].msgno;
            break;
          }
      if (number == info.high)
        for (size_t i = w.index.size(); i-- > 0;)
          if (w.index[i].msgno != L.deleted) {
            info.high = w.index[i].msgno;
            break;
          }
    } else {
      if (info.total < (L.word == 2 ? 0xFFFFu : 0xFFFFFFFFu)) ++info.total;
      if (active < 0xFFFF) ++active;
      if (less(L, number, info.low)) info.low = number;
      if (less(L, info.high, number)) info.high = number;
    }
    std::vector<uint8_t> ibytes(L.info_size, 0);
    info.encode(L, ibytes.data());
    if (!w.info.write_at(0, ibytes.data(), ibytes.size())) return failed("MSGINFO");
  }

  bool lists_ok = true;
  bool remove = h.msg_attr & HUDS_MA_DELETED;
  if ((h.msg_attr & HUDS_MA_UNMOVED_NET) || deleting)
    lists_ok = hudson::update_export_list(w, "NETMAIL", uint32_t(rec), remove);
  if ((h.msg_attr & HUDS_MA_UNMOVED_ECHO) || deleting)
    lists_ok = hudson::update_export_list(w, "ECHOMAIL", uint32_t(rec), remove) && lists_ok;

  if (is_new) {
    ++w.posted;
    msg->msgno = number;
    if (msgno_list) msgno_list->append(number);
  }
  return done(lists_ok ? 1 : 0);
}

int HudsonArea::save_hdr(int mode, KMsg* msg) {
  FuncTrackScope track(hudson::tn(L, "HudsSaveHdr", "KestSaveHdr"));
  return save(mode | KMSG_HDR, msg);
}

int HudsonArea::save_msg(int mode, KMsg* msg) {
  FuncTrackScope track(hudson::tn(L, "HudsSaveMsg", "KestSaveMsg"));
  return save(mode | KMSG_HDR | KMSG_TXT, msg);
}

int HudsonArea::del_msg(KMsg* msg) {
  FuncTrackScope track(hudson::tn(L, "HudsDelMsg", "KestDelMsg"));
  return save(KMSG_DELETE | KMSG_HDR, msg);
}

void HudsonArea::new_msgno(KMsg* msg) {
  FuncTrackScope track(hudson::tn(L, "HudsNewMsgno", "KestNewMsgno"));
  if (data && msg) msg->msgno = data->base_info.high + 1;
}
