// Loading a Hudson or Kestbase message into a KMsg: the header record found
// through the number index, and the text from its 256-byte blocks.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "foundation/util/dates.h"
#include "foundation/util/error_text.h"
#include "foundation/util/func_track.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/hudson/hudson_area.h"
#include "msgbase/hudson/hudson_internal.h"

namespace hudson {

// Gives the position of the number's record in the index, or -1. The first call after
// by_number_made is cleared walks the whole index to build a map; later calls are single lookups.
// Code that changes the index must keep the map in step or clear the flag, or lookups return old
// positions.
int64_t find_record(HudsWide& w, uint32_t msgno) {
  // Deleted records all carry this same mark, so it identifies no single message.
  if (msgno == w.L->deleted) return -1;
  if (!w.by_number_made) {
    // Made once per refresh, so loading every message stays linear.
    w.by_number.clear();
    w.by_number.reserve(w.index.size());
    const uint32_t deleted = w.L->deleted;
    // emplace keeps an existing entry, so when a number occurs twice the record nearest the start
    // of the index wins. The lambda's msgno is the record's number and hides the one being looked
    // for.
    w.index.walk([&](size_t i, uint32_t msgno, uint32_t) {
      if (msgno != deleted) w.by_number.emplace(msgno, uint32_t(i));
    });
    w.by_number_made = true;
  }
  auto it = w.by_number.find(msgno);
  return it == w.by_number.end() ? -1 : int64_t(it->second);
}

}  // namespace hudson

namespace {

// The report of a number the index does not hold. The tosser may have
// purged the message since the scan: the load gives up, the run goes on.
void missing_report(const HudsonArea& a, const HudsWide& w, uint32_t msgno, kmb_where where) {
  // The list counts from 1: at(1) is the first number and at(count) the last. Without a list the
  // count is reported as 0.
  const KTag* list = a.msgno_list;
  uint32_t count = list ? list->count() : 0;
  auto line = [](const char* label, uint32_t v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, ": %-18s: %u (%Xh).", label, v, v);
    return std::string(buf);
  };
  char buf[200];
  kmb_log("! " + error_exit_text(int(err_kind::index), where.file, where.line));
  kmb_log(std::string("! Failed to locate a msgno in an internal ") + a.L.format + " index.");
  std::snprintf(buf, sizeof buf, ": Msgno %u (%Xh) in board %u (%s,%u,%u).", msgno, msgno,
                a.board, a.echo_id().c_str(), count, a.lastread_index);
  kmb_log(buf);
  uint32_t first = list ? list->at(1) : 0;
  kmb_log(line("First Msgno", first));
  // With a last-read index of 0, or without a list, the first number is shown instead.
  kmb_log(line("Msgno at lastread", a.lastread_index && list ? list->at(a.lastread_index) : first));
  // The per-board arrays start with board 1 at index 0. A board number outside the layout is
  // reported as 0 instead of indexing outside them.
  bool valid = hudson::valid_board(a.L, a.board);
  kmb_log(line("Real lastread msg", valid ? w.lastread_rec[a.board - 1] : 0));
  kmb_log(line("Real active msgs", valid ? w.base_info.active[a.board - 1] : 0));
  // More than two entries are needed for count - 2 to be a valid position in a list that starts at
  // 1.
  if (count > 2) {
    kmb_log(line("Highest-2 msgno", list->at(count - 2)));
    kmb_log(line("Highest-1 msgno", list->at(count - 1)));
    kmb_log(line("Highest msgno", list->at(count)));
  }
  if (msgno == 0xEEEEEEEEu) {
    kmb_log("+ Info: This indicates a serious bug.");
    kmb_log("+ Advice: Report to the Author immediately.");
  }
  kmb_log("+ Advice: Restart or run a msgbase index rebuild utility.");
}

// The C library's "%d" on `t` from `i` (blanks, a sign, digits), at most
// `width` digits when width > 0. False when no digit was there.
bool scan_int(const std::string& t, size_t& i, int& out, int width = 0) {
  while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
  bool neg = false;
  // A sign is taken only without a width limit. With a limit, "-5" fails because no digit stands
  // at the start.
  if (i < t.size() && (t[i] == '-' || t[i] == '+') && width == 0) neg = t[i++] == '-';
  size_t start = i;
  long v = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9' && (width == 0 || int(i - start) < width)) {
    // The value stops growing once it reaches 100000, so it never exceeds 999999 and cannot
    // overflow, while the remaining digits are still consumed.
    if (v < 100000) v = v * 10 + (t[i] - '0');
    ++i;
  }
  if (i == start) return false;
  out = int(neg ? -v : v);
  return true;
}

// The stored date ("MM-DD-YY", read as "%d%*c%d%*c%2d") and time ("HH:MM",
// "%d%*c%2d") as seconds; 0 when the fields hold no date.
uint32_t stored_time(const HudsHeader& h) {
  std::string date = huds_counted(h.date.data(), h.date.size(), 8);
  std::string time = huds_counted(h.time.data(), h.time.size(), 5);
  int month = 0, day = 0, year = 0, hour = 0, minute = 0;
  size_t i = 0;
  // Each i++ steps over one separator, whatever character it is, and fails if the text has ended.
  // "03-15-94" gives month 3, day 15 and year 94; a four-digit "1994" would give year 19, since
  // two digits are read.
  bool ok = scan_int(date, i, month) && i++ < date.size() && scan_int(date, i, day) &&
            i++ < date.size() && scan_int(date, i, year, 2);
  if (!ok) return 0;
  i = 0;
  // The time is optional: if it can't be read the date still counts, with hour and minute left at
  // 0. "12" alone gives 12:00.
  if (scan_int(time, i, hour) && i++ < time.size()) scan_int(time, i, minute, 2);
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 0) return 0;
  std::tm t{};
  // tm_year counts from 1900, so 80 to 99 mean 1980 to 1999, and 0 to 79 mean 2000 to 2079.
  t.tm_year = year < 80 ? year + 100 : year;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  // An hour or minute out of range is moved to the nearest limit instead of discarding the date:
  // hour 24 becomes 23.
  t.tm_hour = std::clamp(hour, 0, 23);
  t.tm_min = std::clamp(minute, 0, 59);
  int64_t s = tm_to_unix(t);
  // Zero stands for no date, so a result that is not positive or does not fit 32 bits is folded
  // into it.
  return s > 0 && s <= 0xFFFFFFFFll ? uint32_t(s) : 0;
}

// Clears as well as sets, so a KMsg that is loaded again doesn't keep bits of the message it held
// before.
void set_bit(Attr& a, int word, uint32_t bit, bool on) {
  if (on)
    a.word[word] |= bit;
  else
    a.word[word] &= ~bit;
}

}  // namespace

// Attribute bits not named here keep their value in a.
void huds_attr_from_header(const HudsHeader& h, Attr& a) {
  set_bit(a, 1, ATTR1_DEL, h.msg_attr & HUDS_MA_DELETED);
  set_bit(a, 0, ATTR_PVT, h.msg_attr & HUDS_MA_PRIVATE);
  set_bit(a, 0, ATTR_RCV, h.msg_attr & HUDS_MA_RECEIVED);
  set_bit(a, 0, ATTR_LOC, h.msg_attr & HUDS_MA_LOCAL);
  set_bit(a, 0, ATTR_GRP, h.msg_attr & HUDS_MA_GROUP);
  set_bit(a, 0, ATTR_KS, h.net_attr & HUDS_NA_KILL_SENT);
  set_bit(a, 0, ATTR_SNT, h.net_attr & HUDS_NA_SENT);
  set_bit(a, 0, ATTR_ATT, h.net_attr & HUDS_NA_FILE);
  set_bit(a, 0, ATTR_CRA, h.net_attr & HUDS_NA_CRASH);
  set_bit(a, 0, ATTR_RRQ, h.net_attr & HUDS_NA_RRQ);
  set_bit(a, 0, ATTR_ARQ, h.net_attr & HUDS_NA_ARQ);
  set_bit(a, 0, ATTR_RRC, h.net_attr & HUDS_NA_RRC);
  set_bit(a, 0, ATTR_FRQ, h.net_attr & HUDS_NA_FREQ);
  // Either unmoved bit counts as unsent, unless the header is also marked sent:
  // HUDS_MA_UNMOVED_ECHO together with HUDS_NA_SENT leaves ATTR_UNS clear.
  bool unmoved = h.msg_attr & (HUDS_MA_UNMOVED_NET | HUDS_MA_UNMOVED_ECHO);
  set_bit(a, 0, ATTR_UNS, unmoved && !(h.net_attr & HUDS_NA_SENT));
}

// Finds the header record by number, fills the KMsg from it and, if asked, joins the text blocks
// into msg->text. Returns 1 on success and 0 when the number is zero, the base isn't open, the
// record is missing or short, or the text can't be allocated. Damaged text does not fail the load:
// it is logged and shortened. In the allocation case the header fields have already been changed.
int HudsonArea::load(KMsg* msg, bool with_text, std::vector<uint8_t>* raw) {
  FuncTrackScope track(with_text ? hudson::tn(L, "HudsLoadMsg", "KestLoadMsg")
                                 : hudson::tn(L, "HudsLoadHdr", "KestLoadHdr"));
  if (msg->msgno == 0) return 0;
  if (!data || !data->hdr.is_open()) return 0;
  HudsWide& w = *data;
  int64_t rec = hudson::find_record(w, msg->msgno);
  if (rec < 0) {
    missing_report(*this, w, msg->msgno, KMB_HERE());
    return 0;
  }
  uint8_t buf[256] = {};
  // Position in the index is also position in the header file, so record 10 of a Hudson base is
  // read at byte 1870. The 256-byte buffer holds either layout's record.
  size_t got = w.hdr.read_at(uint64_t(rec) * L.hdr_size, buf, L.hdr_size);
  if (got < L.hdr_size) {
    kmb_log("! Header record " + std::to_string(rec) + " of " + hudson::base_file(w, "MSGHDR") +
            " is cut short; message " + std::to_string(msg->msgno) + " is skipped.");
    return 0;
  }
  HudsHeader h = HudsHeader::decode(L, buf);
  // Copied before the text is touched, so the dump gets the stored header even when the text turns
  // out empty or cut.
  if (raw) raw->assign(buf, buf + L.hdr_size);
  // A stored number of zero would lose the message's identity, so the number asked for is kept.
  msg->msgno = h.msgno ? h.msgno : msg->msgno;
  msg->reply_to = h.prev_reply;
  msg->replies[0] = h.next_reply;
  msg->cost = h.cost;
  msg->board = h.board;
  msg->times_read = h.times_read;

  bool overlong = false;
  std::string from = huds_counted(h.from.data(), h.from.size(), 35, &overlong);
  std::string to = huds_counted(h.to.data(), h.to.size(), 35, &overlong);
  std::string subject = huds_counted(h.subject.data(), h.subject.size(), 72, &overlong);
  // The date and time are read here only for the flag; stored_time extracts them again for their
  // value. One flag over five fields gives a single log line per record.
  huds_counted(h.date.data(), h.date.size(), 8, &overlong);
  huds_counted(h.time.data(), h.time.size(), 5, &overlong);
  if (overlong)
    kmb_log("! Header record " + std::to_string(rec) + " of " + hudson::base_file(w, "MSGHDR") +
            " holds a text longer than its field; it is cut to the field.");
  kmsg_copy_field(msg->from_name, sizeof msg->from_name, from.data(), from.size());
  kmsg_copy_field(msg->to_name, sizeof msg->to_name, to.data(), to.size());
  kmsg_copy_field(msg->subject, sizeof msg->subject, subject.data(), subject.size());

  // The header has no point number, so the fourth part is 0.
  msg->orig.set(int16_t(h.orig_zone), int16_t(h.orig_net), int16_t(h.orig_node), 0);
  msg->orig_stored = msg->orig;
  msg->dest.set(int16_t(h.dest_zone), int16_t(h.dest_net), int16_t(h.dest_node), 0);
  msg->dest_stored = msg->dest;
  msg->written = stored_time(h);
  msg->arrived = 0;
  huds_attr_from_header(h, msg->attr);
  msg->txt_start = h.start_block;
  msg->txt_length = h.blocks;

  // A header-only load leaves msg->text as it was.
  if (!with_text) return 1;
  uint32_t blocks = h.blocks;
  uint64_t max = uint64_t(std::max(kmb_settings.max_msg_size, 0));
  // One extra block is counted as a margin. With a limit of 1000, four blocks need 1280, so three
  // are kept and the message is marked cut. With 1100 the test also triggers, but 1100 / 256 is
  // still 4, so nothing is lost and no mark is set.
  if ((uint64_t(blocks) + 1) * HUDS_BLOCK > max) {
    blocks = uint32_t(max / HUDS_BLOCK);
    if (blocks < h.blocks) msg->attr.word[1] |= ATTR1_CUT;
  }
  kmsg_free_text(msg->text);
  // A block yields at most 255 characters after its length byte; the extra byte is for the
  // terminator.
  msg->text = kmsg_alloc_text(size_t(blocks) * HUDS_BLOCK_TEXT + 1);
  if (!msg->text) return 0;
  if (blocks == 0) return 1;
  // Widened before multiplying, since a large Kestbase block number times 256 does not fit 32
  // bits.
  uint64_t start = uint64_t(h.start_block) * HUDS_BLOCK;
  uint64_t txt_size = w.txt.size();
  if (start >= txt_size) {
    kmb_log("! Message " + std::to_string(h.msgno) + " starts at block " +
            std::to_string(h.start_block) + ", past the end of " + hudson::base_file(w, "MSGTXT") +
            "; its text is empty.");
    return 1;
  }
  std::vector<uint8_t> raw_text(size_t(blocks) * HUDS_BLOCK);
  size_t read = w.txt.read_at(start, raw_text.data(), raw_text.size());
  if (read < raw_text.size())
    kmb_log("! The text of message " + std::to_string(h.msgno) + " runs past the end of " +
            hudson::base_file(w, "MSGTXT") + "; it is cut there.");
  // Each block by its own length byte: a writer that leaves a middle block
  // short still has its next block start at the next 256 bytes.
  size_t len = 0;
  for (size_t off = 0; off < read; off += HUDS_BLOCK) {
    // The length is limited to the bytes really read. If 300 bytes arrived, the second block
    // starts at 256 and can give at most 43. Since off is below read, the subtraction can't wrap.
    size_t n = std::min<size_t>(raw_text[off], read - off - 1);
    std::memcpy(msg->text + len, &raw_text[off + 1], n);
    len += n;
  }
  msg->text[len] = '\0';
  return 1;
}

int HudsonArea::load_hdr(KMsg* msg) { return load(msg, false, nullptr); }

int HudsonArea::load_msg(KMsg* msg) { return load(msg, true, nullptr); }
