// The diagnostic dump of a stored Squish message: its message header, the
// base header, its index record and frame header, read fresh from the files
// so that it shows what is stored, not what was loaded, and a hex dump of
// the message header. Every record it reads has a fixed size, so nothing a
// damaged base claims makes it read more.
#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/convert.h"
#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "foundation/util/ktag.h"
#include "foundation/util/strings.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/squish/squish_area.h"

namespace {

// The value is printed in both notations: 256 gives "00000100h (256)".
std::string offset_line(const char* label, uint32_t v) {
  return strprintf("%s: %08Xh (%u)", label, v, v);
}

// The elements are zone, net, node and point: {2, 5030, 1, 0} gives "2:5030/1.0", with a zero
// point printed too.
std::string address(const uint16_t a[4]) {
  return strprintf("%u:%u/%u.%u", a[0], a[1], a[2], a[3]);
}

}  // namespace

// Goes from the message number to its position in msgno_list, from there to the record in ".sqi",
// and from that record's offset to the frame header in ".sqd"; the message header and text come
// through load(). A number that is not in the list still gives a full dump, with zeroed index and
// frame records. msg->text is replaced on the way, so pointers into the old text do not survive
// the call.
std::vector<std::string> SquishArea::dump_lines(KMsg* msg) {
  FuncTrackScope track("SquishMakeDump");
  std::vector<std::string> out;
  // Returns before msg is touched, so a closed area leaves the old text in place.
  if (!data || !data->sqd.is_open() || !wide) return out;
  SquishSlot& s = *data;

  // A local copy is read because, inside a lock bracket, data->base may already hold changes that
  // reach the file only at the unlock.
  SquishBaseHeader base;
  s.sqd.read_at(0, base.raw.data(), SQ_BASE_HDR_SIZE);
  // Positions count from 1 and 0 means not found, so position 3 is read at byte 24 and position 0
  // reads nothing.
  uint32_t p = msgno_list ? msgno_list->index_of(msg->msgno) : 0;
  uint8_t ib[SQ_IDX_SIZE] = {};
  if (p) s.sqi.read_at(uint64_t(p - 1) * SQ_IDX_SIZE, ib, sizeof ib);
  SquishIndexRec rec = SquishIndexRec::decode(ib);
  uint8_t fb[SQ_FRAME_HDR_SIZE] = {};
  // Offset 0 is the base header, never a frame. Without a record fb stays zeroed and decodes to id
  // 0, which the Frame-ID line marks as an error.
  if (rec.frame) s.sqd.read_at(rec.frame, fb, sizeof fb);
  SquishFrameHeader f = SquishFrameHeader::decode(fb);

  kmsg_free_text(msg->text);
  msg->text = nullptr;
  uint8_t raw[SQ_MSG_HDR_SIZE] = {};
  {
    // The loader fills a reset record; the caller's keeps its number only.
    KMsg fresh{};
    fresh.msgno = msg->msgno;
    // raw takes the stored header bytes. It starts zeroed, so a load that ends before filling it
    // yields empty names and zero numbers below.
    load(&fresh, 3, raw);
    msg->text = fresh.text;
    // The text passes to msg; clearing this pointer leaves it with one owner.
    fresh.text = nullptr;
  }
  SquishMsgHeader h = SquishMsgHeader::decode(raw);

  out.push_back("Hexdump of Squish-style message header and text");
  out.push_back(std::string(78, '-'));
  out.push_back("");
  out.push_back("Msgbase        : " + base_path());
  out.push_back(strprintf("From           : %-36.36s", SquishMsgHeader::text(h.from).c_str()));
  out.push_back(strprintf("To             : %-36.36s", SquishMsgHeader::text(h.to).c_str()));
  out.push_back(strprintf("Subject        : %-72.72s", SquishMsgHeader::text(h.subject).c_str()));
  out.push_back(strprintf("DateTime       : %-20.20s", SquishMsgHeader::text(h.ascii_date).c_str()));
  out.push_back("OrigAddr       : " + address(h.orig));
  out.push_back("DestAddr       : " + address(h.dest));
  out.push_back(strprintf("Umsgid         : %u", h.umsgid));
  out.push_back(strprintf("Reply          : %u", h.reply_to));
  out.push_back(strprintf("See            : %u, %u, %u, %u, %u, %u, %u, %u, %u", h.replies[0],
                        h.replies[1], h.replies[2], h.replies[3], h.replies[4], h.replies[5],
                        h.replies[6], h.replies[7], h.replies[8]));
  out.push_back(strprintf("Attr           : %08Xh (%sb)", h.attr, ltob(h.attr, 0).c_str()));
  out.push_back(strprintf("DateWritten    : %s (%08Xh)",
                        ftn_stamp_to_iso(ftn_stamp{h.date_written}).c_str(), h.date_written));
  out.push_back(strprintf("DateArrived    : %s (%08Xh)",
                        ftn_stamp_to_iso(ftn_stamp{h.date_arrived}).c_str(), h.date_arrived));
  out.push_back(strprintf("UTC-Offset     : %u", h.utc_offset));
  // This comes from the kind's state, not from the message: user number 5 means the last-read
  // value at byte 20 of ".sql".
  out.push_back(strprintf("UserRecno      : %u (%s)", wide->user_number,
                        kmb_settings.main_user().c_str()));
  out.push_back("");
  out.push_back("Message Base Record:");
  out.push_back("");
  out.push_back(strprintf("TotalMsgs      : %u", base.total_msgs()));
  out.push_back(strprintf("HighestMsg     : %u", base.highest_msg()));
  out.push_back(strprintf("NextMsgno      : %u", base.next_umsgid()));
  out.push_back(strprintf("HighWaterMark  : %u", base.high_water()));
  out.push_back(offset_line("FirstFrame     ", base.first_frame()));
  out.push_back(offset_line("LastFrame      ", base.last_frame()));
  out.push_back(offset_line("FirstFreeFrame ", base.first_free()));
  out.push_back(offset_line("LastFreeFrame  ", base.last_free()));
  out.push_back(offset_line("EndFrame       ", base.end_frame()));
  out.push_back(strprintf("Max/Skip/Days  : %u  %u  %u", base.max_msgs(), base.skip(),
                        base.keep_days()));
  out.push_back("");
  out.push_back("Message Index Record:");
  out.push_back("");
  out.push_back(offset_line("FrameOffset    ", rec.frame));
  out.push_back(offset_line("MessageNumber  ", rec.umsgid));
  out.push_back(offset_line("HashValue      ", rec.hash));
  out.push_back("");
  out.push_back("Message Frame Record:");
  out.push_back("");
  out.push_back(strprintf("Frame-ID       : %08Xh%s", f.id,
                        f.id == SQ_FRAME_ID ? "" : " (error, should be AFAE4453h!)"));
  // A frame header does not store its own offset, so the index record supplies it.
  out.push_back(offset_line("ThisFrame      ", rec.frame));
  out.push_back(offset_line("PrevFrame      ", f.prev));
  out.push_back(offset_line("NextFrame      ", f.next));
  out.push_back(strprintf("FrameLength    : %u", f.frame_len));
  out.push_back(strprintf("TotalLength    : %u", f.msg_len));
  out.push_back(strprintf("CtrlLength     : %u", f.ctrl_len));
  out.push_back("");
  out.push_back("Hexdump of message header:");
  out.push_back("");
  // These are the undecoded bytes, so whatever follows a NUL in a name field, cut off by text()
  // above, is visible here.
  kmb_hex_lines(out, raw, sizeof raw);
  out.push_back("");
  return out;
}

Line* SquishArea::make_dump_msg(Line** head, KMsg* msg) {
  return kmb_add_lines(head, dump_lines(msg));
}
