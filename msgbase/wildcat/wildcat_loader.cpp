// Loading a WildCat! message into a KMsg. Stored kludge lines begin with a
// NUL instead of ^A; the text handed out has ^A there, as in every other
// format, and the saver turns them back.
#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/util/func_track.h"
#include "foundation/util/strings.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/wildcat/wildcat_area.h"

// Checks run from the cheapest fact to the most specific: the header lies in the file, can be
// read, has the right magic, has the right number. `raw` and `h` are filled before the last two,
// so they can hold a rejected header; `text_cut` is set only on success. `p` must be a position
// inside the index, as find returns it.
bool WCatArea::read_header(size_t p, uint8_t raw[WCAT_HEADER_SIZE], WCatHeader& h,
                           bool* text_cut) {
  WCatSlot& s = *data;
  const WCatIndexRec r = s.index[p];
  // The sum needs 64 bits: offset 0xFFFFFF00 plus 348 would wrap to 92 in 32 bits and pass the
  // size check.
  const uint64_t end = uint64_t(r.offset) + WCAT_HEADER_SIZE;
  if (!s.dat.covers(end)) {
    report_message(strprintf("Message %u points to %u, past the end of the file (%llu bytes).",
                             unsigned(r.number), unsigned(r.offset),
                             static_cast<unsigned long long>(s.dat.size())));
    return false;
  }
  if (s.dat.read_at(r.offset, raw, WCAT_HEADER_SIZE) != WCAT_HEADER_SIZE) {
    report_message(strprintf("The header of message %u at %u cannot be read.", unsigned(r.number),
                             unsigned(r.offset)));
    return false;
  }
  h = WCatHeader::decode(raw);
  if (h.magic == WCAT_MAGIC_MOVED) {
    report_message(strprintf("The index points at the moved copy of message %u at %u.",
                             unsigned(r.number), unsigned(r.offset)));
    return false;
  }
  if (h.magic != WCAT_MAGIC) {
    report_message(strprintf("The header of message %u at %u has no message magic (%08Xh).",
                             unsigned(r.number), unsigned(r.offset), h.magic));
    return false;
  }
  // Catches an index record that points at the intact header of some other message.
  if (h.number != r.number) {
    report_message(strprintf("The header at %u holds message number %u, not %u.",
                             unsigned(r.offset), unsigned(h.number), unsigned(r.number)));
    return false;
  }
  *text_cut = !s.dat.covers(end + h.text_length);
  // A text running past the end does not reject the message; load reports it and reads what is
  // there.
  return true;
}

// Returns 1 when `msg` was filled, else 0 with `msg` unchanged, since every failure returns before
// the first field is set. `raw_header` may be null. Text is read only when both low bits of `mode`
// are set, and an earlier msg->text is overwritten without being freed, so it stays the caller's
// concern.
int WCatArea::load(KMsg* msg, int mode, uint8_t* raw_header) {
  FuncTrackScope track("WCatLoad");
  if (!data || !data->dat.is_open() || !msg) return 0;
  WCatSlot& s = *data;
  const int64_t p = find(msg->msgno);
  if (p < 0) return 0;
  uint8_t raw[WCAT_HEADER_SIZE] = {};
  WCatHeader h;
  bool cut = false;
  const bool whole = read_header(size_t(p), raw, h, &cut);
  if (raw_header) std::memcpy(raw_header, raw, sizeof raw);
  if (!whole) return 0;
  const uint64_t text_at = uint64_t(s.index[size_t(p)].offset) + WCAT_HEADER_SIZE;
  if (cut)
    report_message(strprintf("The text of message %u runs past the end of the file; it is cut.",
                             unsigned(h.number)));

  bool text_cut_at_cap = false;
  if ((mode & 3) == 3) {
    // The comparison keeps the unsigned subtraction from wrapping when the file ends before the
    // text begins.
    const uint64_t avail = s.dat.size() > text_at ? s.dat.size() - text_at : 0;
    const uint64_t cap = uint64_t(std::max(kmb_settings.max_msg_size, 0));
    // With a stored length of 5000, 6000 bytes available and a cap of 4000, 4000 bytes are read
    // and the text counts as cut. A negative max_msg_size acts as 0.
    const size_t n = size_t(std::min<uint64_t>({h.text_length, avail, cap}));
    text_cut_at_cap = h.text_length > cap;
    char* text = kmsg_alloc_text(n + 256);
    if (!text) {
      kmb_log("! A memory allocation failed (out of memory).");
      return 0;
    }
    const size_t got = n ? s.dat.read_at(text_at, text, n) : 0;
    // Only the bytes really read are converted. A NUL left in place would end the text early for
    // code that treats it as a terminated string.
    for (size_t i = 0; i < got; ++i)
      if (text[i] == '\0') text[i] = '\x01';
    msg->text = text;
  }

  msg->reply_to = h.reference;
  kmsg_copy_field(msg->from_name, sizeof msg->from_name, h.from.data(), h.from.size());
  kmsg_copy_field(msg->to_name, sizeof msg->to_name, h.to.data(), h.to.size());
  kmsg_copy_field(msg->subject, sizeof msg->subject, h.subject.data(), h.subject.size());
  // Values kept in the scratch area have no field of their own here; 11, 9 and 13 are the stored
  // field sizes.
  kmsg_set_scratch_text(*msg, KMSG_SCRATCH_WCAT_FROM_TITLE, 11, h.from_title);
  kmsg_set_scratch_u32(*msg, KMSG_SCRATCH_WCAT_FROM_ID, h.from_id);
  kmsg_set_scratch_text(*msg, KMSG_SCRATCH_WCAT_TO_TITLE, 11, h.to_title);
  kmsg_set_scratch_u32(*msg, KMSG_SCRATCH_WCAT_TO_ID, h.to_id);
  kmsg_set_scratch_text(*msg, KMSG_SCRATCH_WCAT_NETWORK, 9, h.network);
  kmsg_set_scratch_text(*msg, KMSG_SCRATCH_WCAT_INT_ATTACH, 13, h.int_attach);
  kmsg_set_scratch_text(*msg, KMSG_SCRATCH_WCAT_EXT_ATTACH, 13, h.ext_attach);
  kmsg_set_scratch_u32(*msg, KMSG_SCRATCH_WCAT_NEXT_UNREAD, h.next_unread);
  kmsg_set_scratch_u32(*msg, KMSG_SCRATCH_WCAT_PREV_UNREAD, h.prev_unread);
  std::memcpy(msg->scratch + KMSG_SCRATCH_WCAT_RESERVED, h.reserved.data(), h.reserved.size());
  msg->cost = h.cost;

  msg->orig = h.orig;
  msg->dest = h.dest;
  msg->orig_stored = msg->orig;
  msg->dest_stored = msg->dest;

  // The last day number plus the 400-day cap falls in 2080, so the result fits 32 bits.
  msg->written = uint32_t(wcat_stamp_to_unix(h.date_written, h.time_written));
  msg->received = uint32_t(wcat_stamp_to_unix(h.date_read, h.time_read));
  msg->arrived = 0;

  // The FTS-0001 word replaces the low 16 bits and the upper ones stay. The message flags are
  // applied second, so they decide the attributes in their table.
  msg->attr.word[0] = (msg->attr.word[0] & ~0xFFFFu) | h.fido_attr;
  wcat_flags_to_attr(h.flags, msg->attr);
  // Read after both steps, so a sent flag from either source counts. ATTR_UNS is not stored but
  // worked out anew: local and not sent, in a net area.
  const uint32_t a = msg->attr.word[0];
  if ((area_kind & AREA_NET) && (a & ATTR_LOC) && !(a & ATTR_SNT))
    msg->attr.word[0] |= ATTR_UNS;
  else
    msg->attr.word[0] &= ~ATTR_UNS;

  // Marks only a text shortened by max_msg_size; one shortened by the end of the file is just
  // reported.
  if (text_cut_at_cap) msg->attr.word[1] |= ATTR1_CUT;
  msg->txt_start = uint32_t(text_at);
  // This is the stored length, even when fewer bytes were loaded.
  msg->txt_length = h.text_length;
  return 1;
}

// Mode 1 lacks the second bit, so msg->text is left untouched.
int WCatArea::load_hdr(KMsg* msg) {
  FuncTrackScope track("WCatLoadHdr");
  return load(msg, 1, nullptr);
}

int WCatArea::load_msg(KMsg* msg) {
  FuncTrackScope track("WCatLoadMsg");
  return load(msg, 3, nullptr);
}
