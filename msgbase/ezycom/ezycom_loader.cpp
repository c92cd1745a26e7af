// Loading an Ezycom message into a KMsg: the header record at the message's
// place in the header file, the text from where the record says.
#include <algorithm>
#include <cstring>

#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "msgbase/ezycom/ezycom_area.h"

int EzycomArea::load(KMsg* msg, int mode, uint8_t* raw) {
  if (!msg || !data || !data->usable || !data->hdr.is_open()) return 0;
  EzycomSlot& s = *data;
  // The number is the record's place: one past the file names no message.
  uint64_t at = uint64_t(msg->msgno - 1) * EZY_HDR_SIZE;
  uint8_t rec[EZY_HDR_SIZE] = {};
  if (msg->msgno == 0 || !s.hdr.covers(at + EZY_HDR_SIZE) ||
      s.hdr.read_at(at, rec, EZY_HDR_SIZE) != EZY_HDR_SIZE)
    return 0;
  if (raw) std::memcpy(raw, rec, EZY_HDR_SIZE);
  EzyHeader h = EzyHeader::decode(rec);

  msg->reply_to = h.prev_reply;
  msg->replies[0] = h.next_reply;
  msg->cost = h.cost;
  msg->txt_start = h.start;
  msg->txt_length = h.length;
  kmsg_copy_field(msg->from_name, sizeof msg->from_name, h.from.data(), h.from.size());
  kmsg_copy_field(msg->to_name, sizeof msg->to_name, h.to.data(), h.to.size());
  kmsg_copy_field(msg->subject, sizeof msg->subject, h.subject.data(), h.subject.size());
  msg->orig = msg->orig_stored = h.orig;
  msg->dest = msg->dest_stored = h.dest;
  msg->written = uint32_t(ftn_stamp_to_unix(ezy_to_stamp(h.written)));
  msg->arrived = uint32_t(ftn_stamp_to_unix(ezy_to_stamp(h.received)));
  ezy_attr_from_header(h.msg_attr, h.net_attr, msg->attr);

  if (mode & KMSG_TXT) {
    // The length is the file's word, not ours: read no more than the cap
    // and than the text file holds from the start.
    s.txt.refresh();
    uint64_t there = h.start < s.txt.size() ? s.txt.size() - h.start : 0;
    size_t n = size_t(std::min<uint64_t>(
        {uint64_t(h.length), uint64_t(std::max(kmb_settings.max_msg_size, 0)), there}));
    msg->text = kmsg_alloc_text(n + 256);
    if (!msg->text) return 0;
    if (n) s.txt.read_at(h.start, msg->text, n);
    if (uint64_t(h.length) > uint64_t(std::max(kmb_settings.max_msg_size, 0))) msg->attr.word[1] |= ATTR1_CUT;
  }
  return 1;
}

int EzycomArea::load_hdr(KMsg* msg) {
  FuncTrackScope track("EzycomLoadHdr");
  return load(msg, KMSG_HDR, nullptr);
}

int EzycomArea::load_msg(KMsg* msg) {
  FuncTrackScope track("EzycomLoadMsg");
  return load(msg, KMSG_HDR | KMSG_TXT, nullptr);
}
