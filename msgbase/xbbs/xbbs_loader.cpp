// Loading an AdeptXBBS message into a KMsg: the header of its record, and
// its text from wherever the header says it lies in ".Text" (as much of it
// as the file holds).
#include <algorithm>
#include <cstring>
#include <string>

#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "foundation/util/strings.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/xbbs/xbbs_area.h"

void XbbsArea::report_message(const std::string& what) {
  kmb_log("! An AdeptXBBS message is damaged.");
  kmb_log(": " + base_path() + ".");
  kmb_log(": " + what);
}

// Message n sits at (n - 1) * XBBS_HEADER_SIZE in ".Data", so message 3 begins two headers in and
// number 0 has no place. Both load and save come through here; false means `h` must not be used.
bool XbbsArea::read_header(uint32_t number, uint8_t raw[XBBS_HEADER_SIZE], XbbsHeader& h) {
  XbbsSlot& s = *data;
  if (number == 0) return false;
  const uint64_t at = uint64_t(number - 1) * XBBS_HEADER_SIZE;
  if (!s.data.covers(at + XBBS_HEADER_SIZE)) {
    // A number above s.count fails silently; a missing header is reported only for a message the
    // area counts as its own.
    if (number <= s.count)
      report_message(strprintf("Message %u has no header: %s ends at %llu bytes.", number,
                               file_name(".Data").c_str(),
                               static_cast<unsigned long long>(s.data.size())));
    return false;
  }
  if (s.data.read_at(at, raw, XBBS_HEADER_SIZE) != XBBS_HEADER_SIZE) {
    report_message(strprintf("The header of message %u cannot be read.", number));
    return false;
  }
  h = XbbsHeader::decode(raw);
  // Each header repeats its own number. A mismatch means the record does not belong to this
  // position, so it is rejected although `raw` and `h` are already filled.
  if (h.msgnum != number) {
    report_message(strprintf("The header of message %u holds the number %u.", number, h.msgnum));
    return false;
  }
  return true;
}

// Takes the message number from msg->msgno and returns 1 on success, 0 otherwise. load_hdr and
// load_msg differ only in the mode they pass.
int XbbsArea::load(KMsg* msg, int mode, uint8_t* raw_header) {
  FuncTrackScope track("XbbsLoad");
  if (!data || !data->data.is_open() || !msg) return 0;
  XbbsSlot& s = *data;
  uint8_t raw[XBBS_HEADER_SIZE] = {};
  XbbsHeader h;
  const bool whole = read_header(msg->msgno, raw, h);
  // Copied before the result is checked, so the caller also gets the bytes of a rejected header,
  // or zeros when none was read.
  if (raw_header) std::memcpy(raw_header, raw, sizeof raw);
  if (!whole) return 0;

  kmsg_copy_field(msg->from_name, sizeof msg->from_name, h.from.data(), h.from.size());
  kmsg_copy_field(msg->to_name, sizeof msg->to_name, h.to.data(), h.to.size());
  kmsg_copy_field(msg->subject, sizeof msg->subject, h.subject.data(), h.subject.size());
  msg->orig = h.orig;
  msg->dest = h.dest;
  msg->orig_stored = msg->orig;
  msg->dest_stored = msg->dest;

  // Negative results become 0 before the cast; -1 would otherwise turn into 4294967295.
  msg->written = uint32_t(std::max<int64_t>(fido_date_to_unix(h.date.c_str()), 0));
  msg->received = h.time_received;
  msg->arrived = uint32_t(xbbs_arrival_to_unix(h.arrival));

  msg->cost = h.cost;
  msg->times_read = h.times_read;
  msg->txt_start = h.text_offset;
  msg->txt_length = h.text_length;
  // Both words travel in the message's scratch space, from which header_of writes them back on a
  // save.
  kmsg_set_scratch_u32(*msg, KMSG_SCRATCH_XBBS_IFLAGS, h.iflags);
  kmsg_set_scratch_u32(*msg, KMSG_SCRATCH_XBBS_OFLAGS, h.oflags);

  // Hold and reserved are not taken from the stored word.
  const uint32_t fido_mask = 0xFFFFu & ~(ATTR_HLD | ATTR_RSV);
  // Bits outside the mask keep what the message already held; those inside come from the header.
  msg->attr.word[0] = (msg->attr.word[0] & ~fido_mask) | (h.fflags & fido_mask);
  xbbs_xflags_to_attr(h.xflags, msg->attr);
  // In net and echo areas the sent flag alone decides ATTR_UNS, overriding the bit just taken from
  // fflags.
  if (area_kind & (AREA_NET | AREA_ECHO)) {
    if (h.xflags & XBBS_X_SENT)
      msg->attr.word[0] &= ~ATTR_UNS;
    else
      msg->attr.word[0] |= ATTR_UNS;
  }

  if ((mode & 3) == 3) {
    // Added in 64 bits, since two 32-bit fields could wrap round and hide an overrun.
    const uint64_t end = uint64_t(h.text_offset) + h.text_length;
    const uint64_t size = s.text.size();
    if (end > size && !s.text.covers(end))
      report_message(strprintf("The text of message %u (%u bytes at %u) runs past the end of %s; "
                               "it is cut.",
                               msg->msgno, h.text_length, h.text_offset, file_name(".Text").c_str()));
    const uint64_t avail = s.text.size() > h.text_offset ? s.text.size() - h.text_offset : 0;
    const uint64_t cap = uint64_t(std::max(kmb_settings.max_msg_size, 0));
    // The smallest of three limits wins: a length of 5000 with 3000 bytes available and a cap of
    // 8000 loads 3000. ATTR1_CUT is set only when the stored length exceeds the cap, so not in
    // this case.
    const size_t n = size_t(std::min<uint64_t>({h.text_length, avail, cap}));
    if (h.text_length > cap) msg->attr.word[1] |= ATTR1_CUT;
    char* text = kmsg_alloc_text(n + 256);
    if (!text) {
      kmb_log("! A memory allocation failed (out of memory).");
      return 0;
    }
    if (n) s.text.read_at(h.text_offset, text, n);
    msg->text = text;
  }
  return 1;
}

int XbbsArea::load_hdr(KMsg* msg) {
  FuncTrackScope track("XbbsLoadHdr");
  return load(msg, 1, nullptr);
}

int XbbsArea::load_msg(KMsg* msg) {
  FuncTrackScope track("XbbsLoadMsg");
  return load(msg, 3, nullptr);
}
