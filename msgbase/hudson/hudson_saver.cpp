// Saving and deleting Hudson and Kestbase messages: the header, the text
// blocks, the number and addressee indexes, the information record and the
// tosser's export lists, all under the base lock so the base stays
// consistent for the BBS and tosser that share it.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/beside_file.h"
#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "foundation/util/ktag.h"
#include "foundation/util/paths.h"
#include "foundation/util/replace_file.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/hudson/hudson_area.h"
#include "msgbase/hudson/hudson_internal.h"
#include "platform/file.h"

namespace hudson {
namespace {

// The writes of one save, kept so that a save that cannot finish takes every
// one of them back: a record rewritten in place gets its old bytes again and
// a file appended to is cut back to its old length. The base then holds
// what it held before, and the BBS and tosser never meet three parallel
// files of unequal counts.
class SaveJournal {
 public:
  SaveJournal() = default;
  SaveJournal(const SaveJournal&) = delete;
  SaveJournal& operator=(const SaveJournal&) = delete;

  // Writes all `n` bytes at `offset` of `f`, first keeping the bytes they
  // replace. False when the write failed (errno tells why); what part of it
  // reached the file is still taken back by undo(). When the file's length
  // or the bytes to be replaced cannot be read, nothing is written and the
  // result is false.
  bool write(HudsFile& f, uint64_t offset, const void* buf, size_t n) {
    // A length we cannot learn is no length to cut back to.
    const int64_t length = platform::handle_length(f.fd());
    if (length < 0) return false;
    const uint64_t size = uint64_t(length);
    if (std::none_of(lengths_.begin(), lengths_.end(), [&](const Length& l) { return l.f == &f; }))
      lengths_.push_back({&f, size});
    Patch* patch = nullptr;
    if (offset < size) {
      const size_t keep = size_t(std::min<uint64_t>(n, size - offset));
      patches_.push_back({&f, offset, std::vector<uint8_t>(keep)});
      patch = &patches_.back();
      if (f.read_at(offset, patch->old.data(), keep) != keep) {
        patches_.pop_back();
        errno = EIO;
        return false;
      }
    }
    size_t written = 0;
    const bool ok = f.write_at(offset, buf, n, &written);
    const int e = errno;
    // Only what was written needs its old bytes back.
    if (patch && written < patch->old.size()) patch->old.resize(written);
    errno = e;
    return ok;
  }

  // Takes back every write, the latest first. False when some of it could
  // not be taken back.
  bool undo() {
    bool ok = true;
    for (auto p = patches_.rbegin(); p != patches_.rend(); ++p)
      ok = p->f->write_at(p->offset, p->old.data(), p->old.size()) && ok;
    for (const Length& l : lengths_)
      if (l.f->size() > l.size) ok = l.f->truncate(l.size) && ok;
    patches_.clear();
    lengths_.clear();
    return ok;
  }

 private:
  struct Patch {
    HudsFile* f;
    uint64_t offset;
    std::vector<uint8_t> old;
  };
  struct Length {
    HudsFile* f;
    uint64_t size;
  };
  std::vector<Patch> patches_;
  std::vector<Length> lengths_;
};

// A change of one export list. The new list is written beside the old one
// before the base is touched and put in place only once the base holds the
// message, so that a failed save leaves the tosser's work list as it was,
// and a crash never leaves it empty or cut.
class ExportListChange {
 public:
  ExportListChange() = default;
  ExportListChange(const ExportListChange&) = delete;
  ExportListChange& operator=(const ExportListChange&) = delete;

  // Reads the list `stem` ("NETMAIL") and makes ready its form with
  // `record` added (kept sorted, never twice) or, with `remove`, taken out.
  // False, with the report written, when the list could not be read or the
  // new one not written.
  bool prepare(HudsWide& w, const char* stem, uint32_t record, bool remove) {
    FuncTrackScope track(tn(*w.L, "HudsUpdateNetEcho", "KestUpdateNetEcho"));
    const HudsLayout& L = *w.L;
    path_ = export_file(w, stem);
    std::vector<uint32_t> entries;
    if (file_exists(path_.c_str())) {
      existed_ = true;
      HudsFile f;
      KmbFileReport report{KMB_HERE(),
                           std::string("! A ") + L.format + " msgbase file could not be opened.",
                           nullptr};
      int fd = kmb_open_retry(path_, true, KmbRetryOn::kAnyFailure, report);
      if (fd < 0) return false;
      f.f.attach(fd);
      old_.resize(size_t(f.size()));
      if (f.read_at(0, old_.data(), old_.size()) != old_.size()) {
        kmb_report_file_error("! The export list could not be read.", path_, errno ? errno : EIO);
        return false;
      }
      for (size_t i = 0; i + L.word <= old_.size(); i += L.word) entries.push_back(huds_get(&old_[i], L.word));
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
    changed_ = true;
    empty_ = entries.empty();
    if (empty_) return true;  // the file goes once the save is through
    std::vector<uint8_t> out(entries.size() * L.word);
    for (size_t i = 0; i < entries.size(); ++i) huds_put(&out[i * L.word], L.word, entries[i]);
    if (!beside_.create(path_.c_str()) || beside_.file().fwrite(out.data(), 1, out.size()) != out.size() ||
        !beside_.finish()) {
      kmb_report_file_error("! The export list could not be written; it is left as it was.", path_,
                            beside_.error());
      beside_.discard();
      return false;
    }
    return true;
  }

  // Puts the new list in place, or deletes the file when no entry is left.
  // False, with the report written, when the old list is still there.
  bool install() {
    if (!changed_) return true;
    if (empty_) {
      int e = force_delete(path_.c_str());
      if (e && e != ENOENT) {
        kmb_report_file_error("! The export list could not be deleted.", path_, e);
        return false;
      }
    } else if (!beside_.install()) {
      kmb_report_file_error("! The export list could not be replaced.", path_, beside_.error());
      return false;
    }
    installed_ = true;
    return true;
  }

  // After install(): the old list back as it was. False, with the report
  // written, when it could not be.
  bool put_back() {
    if (!installed_) return true;
    installed_ = false;
    int e = 0;
    bool ok = existed_ ? replace_file(path_.c_str(), old_.data(), old_.size(), &e)
                       : ((e = force_delete(path_.c_str())) == 0 || e == ENOENT);
    if (!ok) kmb_report_file_error("! The export list could not be put back.", path_, e);
    return ok;
  }

 private:
  std::string path_;
  bool existed_ = false, changed_ = false, empty_ = false, installed_ = false;
  std::vector<uint8_t> old_;  // the list as it was
  BesideFile beside_;         // the new list, until installed
};

}  // namespace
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
  if (w.read_only) {
    kmb_report_read_only(std::string("! A ") + L.format + " msgbase file could not be written.",
                         hudson::base_file(w, "MSGHDR"), w.read_only);
    return 0;
  }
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

  // The records of the index files.
  HudsIndexRec ir{deleting ? L.deleted : number, h.board};
  uint8_t ibuf[8];
  ir.encode(L, ibuf);
  uint8_t tbuf[HUDS_TOIDX_SIZE];
  if (deleting)
    huds_put_counted(tbuf, sizeof tbuf, 35, "* Deleted *");
  else if (h.msg_attr & HUDS_MA_RECEIVED)
    huds_put_counted(tbuf, sizeof tbuf, 35, "* Received *");
  else
    std::memcpy(tbuf, h.to.data(), sizeof tbuf);
  std::vector<uint8_t> hbuf(L.hdr_size);
  h.encode(L, hbuf.data());

  // The information record as it will be; it is what we hold only once the
  // base holds it.
  HudsInfo info = w.base_info;
  const bool counts_change = deleting || is_new;
  if (counts_change) {
    uint16_t& active = info.active[board - 1];
    if (deleting) {
      // Never below 0: a count another program got wrong stays at 0.
      if (info.total) --info.total;
      if (active) --active;
      auto live = [&](size_t i) { return i != rec && w.index[i].msgno != L.deleted; };
      if (number == info.low)
        for (size_t i = 0; i < w.index.size(); ++i)
          if (live(i)) {
            info.low = w.index[i].msgno;
            break;
          }
      if (number == info.high)
        for (size_t i = w.index.size(); i-- > 0;)
          if (live(i)) {
            info.high = w.index[i].msgno;
            break;
          }
    } else {
      if (info.total < (L.word == 2 ? 0xFFFFu : 0xFFFFFFFFu)) ++info.total;
      if (active < 0xFFFF) ++active;
      if (less(L, number, info.low)) info.low = number;
      if (less(L, info.high, number)) info.high = number;
    }
  }
  std::vector<uint8_t> info_bytes(L.info_size, 0);
  info.encode(L, info_bytes.data());

  const std::string what = deleting ? "deleted" : "saved";
  auto not_saved = [&](bool base_as_it_was) {
    kmb_log("! Message " + std::to_string(number) + " was not " + what +
            (base_as_it_was ? "; the " + base + " is as it was."
                            : ", and what was written could not all be taken back: the " + base +
                                  " may need a msgbase repair utility."));
    return done(0);
  };

  // The export lists first: written beside the old ones, put in place last.
  hudson::ExportListChange net_list, echo_list;
  const bool remove = h.msg_attr & HUDS_MA_DELETED;
  if ((h.msg_attr & HUDS_MA_UNMOVED_NET) || deleting)
    if (!net_list.prepare(w, "NETMAIL", uint32_t(rec), remove)) return not_saved(true);
  if ((h.msg_attr & HUDS_MA_UNMOVED_ECHO) || deleting)
    if (!echo_list.prepare(w, "ECHOMAIL", uint32_t(rec), remove)) return not_saved(true);

  // The base files, text first and the information record last, each write
  // kept so that a failure takes them all back.
  struct Write {
    HudsFile& file;
    const char* stem;
    uint64_t offset;
    const uint8_t* bytes;
    size_t n;
  };
  const Write writes[] = {
      {w.txt, "MSGTXT", uint64_t(h.start_block) * HUDS_BLOCK, blocks.data(), blocks.size()},
      {w.hdr, "MSGHDR", rec * L.hdr_size, hbuf.data(), hbuf.size()},
      {w.idx, "MSGIDX", rec * L.idx_size, ibuf, L.idx_size},
      {w.toidx, "MSGTOIDX", rec * HUDS_TOIDX_SIZE, tbuf, sizeof tbuf},
      {w.info, "MSGINFO", 0, info_bytes.data(), counts_change ? info_bytes.size() : 0},
  };
  hudson::SaveJournal journal;
  for (const Write& wr : writes) {
    if (wr.n == 0 || journal.write(wr.file, wr.offset, wr.bytes, wr.n)) continue;
    const int e = errno;
    kmb_report_file_error(std::string("! A ") + L.format + " msgbase file could not be written.",
                          hudson::base_file(w, wr.stem), e);
    return not_saved(journal.undo());
  }
  hudson::ExportListChange* lists[] = {&net_list, &echo_list};
  for (size_t i = 0; i < 2; ++i) {
    if (lists[i]->install()) continue;
    bool whole = true;
    for (size_t j = 0; j < i; ++j) whole = lists[j]->put_back() && whole;
    return not_saved(journal.undo() && whole);
  }

  // Through: what we hold of the base follows.
  if (is_new) {
    w.index.push_back(ir);
    w.idx_bytes += L.idx_size;
    ++w.posted;
    msg->msgno = number;
    if (msgno_list) msgno_list->append(number);
  } else {
    w.index.set(size_t(rec), ir);
  }
  w.by_number_made = false;
  if (counts_change) w.base_info = std::move(info);
  return done(1);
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
