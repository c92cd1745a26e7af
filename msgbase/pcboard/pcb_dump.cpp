// The diagnostic dump of a PCBoard message: its index record and header
// field by field, the base header, the user's mail-waiting mark and
// last-read values, and the header as hex lines.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/byte_order.h"
#include "foundation/util/convert.h"
#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "foundation/util/strings.h"
#include "msgbase/pcboard/pcb_area.h"

// Turns one stored message into readable report lines by going back to the files instead of the
// loaded fields. The index record gives the header's place, and the header gives the size of the
// text behind it; a failure in either read returns an empty list before the message is touched.
// After that, the raw blocks replace the message's text, and the user files supply the mail bit
// and last-read numbers. Failures there only leave "No", zeros or missing lines. The make method
// appends the finished lines to a caller's line list.
std::vector<std::string> PcbArea::dump_lines(KMsg* msg) {
  std::vector<std::string> out;
  if (!msg || !data || !data->msg.is_open()) return out;
  PcbSlot& s = *data;
  PcbWide& w = *wide;
  PcbIndexRec idx;
  if (!read_index(msg->msgno, idx)) return out;
  // A deleted message keeps its place as a negative offset, so -1280 still leads to byte 1280.
  // Widening to 64 bits before negating keeps the lowest 32-bit value from overflowing.
  const uint64_t at = idx.offset < 0 ? uint64_t(-int64_t(idx.offset)) : uint64_t(idx.offset);
  uint8_t raw[PCB_BLOCK] = {};
  // The first block of the message file is the base header, so a message header can't start below
  // 128.
  if (at < PCB_BLOCK || s.msg.read_at(at, raw, PCB_BLOCK) != PCB_BLOCK) return out;
  PcbMsgHeader h = PcbMsgHeader::decode(raw);

  // The stored blocks behind the header, as they are.
  const size_t n = h.blocks ? size_t(h.blocks - 1) * PCB_BLOCK : 0;
  // The old text is released before its pointer is overwritten. The block count includes the
  // header itself: a count of 3 means 2 * 128 = 256 bytes of text, and the buffer gets one block
  // more than that.
  kmsg_free_text(msg->text);
  msg->text = kmsg_alloc_text(n + PCB_BLOCK);
  if (msg->text && n) s.msg.read_at(at + PCB_BLOCK, msg->text, n);

  // What the user files hold now.
  std::array<uint8_t, 400> rec{};
  bool have_rec = false;
  if (w.user_known && w.users.isopen()) {
    int64_t pos = int64_t(w.user_number) * PcbUser::kRecordLength;
    have_rec = w.users.lseek(pos, SEEK_SET) == pos &&
               w.users.read(rec.data(), uint32_t(rec.size())) == int32_t(rec.size());
  }
  // The shared copy of the user's record is refreshed only after a complete read, so a failed one
  // leaves the previous copy in place.
  if (have_rec) w.user_record = rec;
  bool waiting = false;
  uint64_t bit_at = 0;
  // Mail marks are packed one bit per conference, lowest bit first: board 19 is bit 3 of byte 2. A
  // board outside the configured conferences has no bit and stays at "No".
  if (board < w.conferences && pcboard::inf_place(w, board / 8, 1, bit_at)) {
    uint8_t b = 0;
    if (w.inf.lseek(int64_t(bit_at), SEEK_SET) == int64_t(bit_at) && w.inf.read(&b, 1) == 1)
      waiting = (b >> (board % 8)) & 1;
  }

  int32_t year = 0, month = 0, day = 0;
  days_to_date(idx.date, &year, &month, &day);
  out.push_back("Hexdump of PCBoard message header and text");
  out.push_back(std::string(78, '-'));
  out.push_back("");
  out.push_back(strprintf("Msgbase   : %s", echo_id().c_str()));
  out.push_back(strprintf("BoardNo   : %u", board));
  out.push_back(strprintf("MsgOffset : %i", idx.offset));
  out.push_back(strprintf("Status    : '%c'", h.status));
  // Both numbers are stored as Microsoft singles, so the value is converted while the hex shows
  // the stored bits: number 1 appears as 1 and 81000000h.
  out.push_back(strprintf("Msgno     : %i  (%08Xh)", msbin_to_long(h.number), h.number));
  out.push_back(strprintf("Refno     : %i  (%08Xh)", msbin_to_long(h.refer), h.refer));
  out.push_back(strprintf("Blocks    : %i", h.blocks));
  out.push_back(strprintf("Date/Time : %8.8s %5.5s", h.date.c_str(), h.time.c_str()));
  out.push_back(strprintf("IdxDate   : %02u-%02u-%02u (%u)", unsigned(month), unsigned(day),
                        unsigned(year), unsigned(idx.date)));
  out.push_back(strprintf("DestName  : %-25.25s", h.to.c_str()));
  out.push_back(strprintf("ReplyDate : %i", msbin_to_long(h.reply_date)));
  out.push_back(strprintf("ReplyTime : %5.5s", h.reply_time.c_str()));
  out.push_back(strprintf("HasReply  : '%c'", h.has_reply));
  out.push_back(strprintf("OrigName  : %-25.25s", h.from.c_str()));
  out.push_back(strprintf("Subject   : %-25.25s", h.subject.c_str()));
  // A password is a secret: the dump tells only whether there is one.
  const bool has_password = h.password.find_first_not_of(std::string(" \0", 2)) != std::string::npos;
  out.push_back(std::string("Password  : ") + (has_password ? "(set)" : "(none)"));
  out.push_back(strprintf("Active    : %u%s", h.active, h.active == PCB_DELETED ? " (Deleted)" : ""));
  out.push_back(strprintf("Echoed    : '%c'", h.echoed));
  out.push_back(strprintf("Reserved  : %02Xh %02Xh %02Xh %02Xh ", h.reserved[0], h.reserved[1],
                        h.reserved[2], h.reserved[3]));
  out.push_back(strprintf("ExtHdrFlg : %02Xh", h.ext_flags));
  out.push_back(strprintf("Reserved2 : %02Xh", h.reserved2));
  out.push_back("");
  out.push_back("Message Base Header:");
  out.push_back("");
  // These counts come from the base header held in memory; they are not read again here.
  out.push_back(strprintf("HighMsgno : %i", s.base.high));
  out.push_back(strprintf("LowMsgno  : %i", s.base.low));
  out.push_back(strprintf("Active    : %i", s.base.active));
  // The mark is six bytes inside a larger block with no terminator, so the precision is what stops
  // the print after them.
  out.push_back(strprintf("Locked    : %6.6s", reinterpret_cast<const char*>(&s.base.raw[16])));
  out.push_back("");
  out.push_back(std::string("Mail Waiting: ") + (waiting ? "Yes" : "No"));
  out.push_back("");
  out.push_back("Lastreads from the USERS file:");
  out.push_back("");
  // The user record has room for the first 40 conferences only: the last one starts at 225 + 4 *
  // 39 = 381 and ends within the 400 bytes. Without a record, the lines still appear, with zeros.
  for (uint32_t c = 0; c < std::min<uint32_t>(w.conferences, 40); ++c) {
    uint32_t mbf = have_rec ? get_le32(&rec[225 + 4 * c]) : 0;
    uint32_t v = uint32_t(msbin_to_long(mbf));
    out.push_back(strprintf("Board %4u : %10u / %08Xh / %08Xh", c, v, v, mbf));
  }
  out.push_back("");
  out.push_back("Lastreads from the USERS.INF file:");
  out.push_back("");
  uint64_t inf_at = 0;
  std::vector<uint8_t> v;
  // Conferences from 40 up continue in the second file, behind two bit maps and three further
  // bytes for each extra conference.
  if (w.extra && w.conferences > 40 &&
      pcboard::inf_place(w, uint64_t(w.bits) * 2 + uint64_t(w.extra) * 3,
                         uint64_t(w.conferences - 40) * 4, inf_at)) {
    v.resize(size_t(w.conferences - 40) * 4);
    if (w.inf.lseek(int64_t(inf_at), SEEK_SET) != int64_t(inf_at) ||
        w.inf.read(v.data(), uint32_t(v.size())) != int32_t(v.size()))
      v.clear();
  }
  for (uint32_t c = 40; c < w.conferences && !v.empty(); ++c) {
    // Unlike the first 40, these are plain little-endian integers and need no conversion;
    // conference 42 is at byte 8 of the list.
    uint32_t value = get_le32(&v[(c - 40) * 4]);
    out.push_back(strprintf("Board %4u : %10u / %08Xh", c, value, value));
  }
  out.push_back("");
  out.push_back("Hexdump of message header:");
  out.push_back("");
  // The password's 12 bytes at 108 must be masked before the hex lines are built, or they would
  // show what the field above withholds. The decoded header is a separate copy and isn't affected.
  if (has_password) std::memset(raw + 108, '*', 12);
  kmb_hex_lines(out, raw, PCB_BLOCK);
  return out;
}

Line* PcbArea::make_dump_msg(Line** head, KMsg* msg) {
  FuncTrackScope track("PcbMakeDump");
  return kmb_add_lines(head, dump_lines(msg));
}
