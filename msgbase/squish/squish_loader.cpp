// Loading a Squish message into a KMsg: the control information becomes
// kludge lines again at the head of the text, so the reader sees the same
// text as for a format that keeps its kludges in the body.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/squish/squish_area.h"

// The first test keeps the unsigned subtraction in the last one from wrapping. With a msg_len of
// SQ_MSG_HDR_SIZE + 100, a ctrl_len up to 100 passes, and one of 40 leaves a body of 60 bytes.
bool SquishArea::frame_nests(const SquishFrameHeader& f) {
  return f.msg_len >= SQ_MSG_HDR_SIZE && f.msg_len <= f.frame_len &&
         f.ctrl_len <= f.msg_len - SQ_MSG_HDR_SIZE;
}

// The low two bits of mode must both be set for the text to be loaded: load_hdr passes 1, load_msg
// passes 3. raw_header may be null; otherwise it needs room for SQ_MSG_HDR_SIZE bytes. Names,
// addresses and dates are filled in only after the checks and the text allocation have succeeded.
int SquishArea::load(KMsg* msg, int mode, uint8_t* raw_header) {
  FuncTrackScope track("SquishLoad");
  if (!data || !data->sqd.is_open()) return 0;
  SquishSlot& s = *data;
  int64_t p = find_umsgid(msg->msgno);
  if (p < 0) return 0;
  const uint32_t offset = s.index[size_t(p)].frame;
  const std::string number = std::to_string(msg->msgno);
  const uint64_t size = s.sqd.size();
  // The sum is made in 64 bits, since a 32-bit offset near the top of its range would wrap and
  // pass.
  if (offset < SQ_BASE_HDR_SIZE || uint64_t(offset) + SQ_FRAME_HDR_SIZE > size) {
    report_damage(file_name(".sqi"), "Message " + number + " points outside the frames of " +
                                         file_name(".sqd") + ".");
    return 0;
  }
  uint8_t fb[SQ_FRAME_HDR_SIZE] = {};
  s.sqd.read_at(offset, fb, sizeof fb);
  SquishFrameHeader f = SquishFrameHeader::decode(fb);
  // A frame that holds nothing is an empty message; any other frame must
  // hold its header and lengths that nest inside the file.
  const bool empty = f.frame_len == 0 && f.msg_len == 0;
  if (f.id != SQ_FRAME_ID || f.type != SQ_FRAME_MSG ||
      (!empty && (!frame_nests(f) || uint64_t(offset) + SQ_FRAME_HDR_SIZE + f.msg_len > size))) {
    report_damage(file_name(".sqd"), "The frame of message " + number + " at " +
                                         std::to_string(offset) + " is not a message frame.");
    return 0;
  }
  uint8_t hb[SQ_MSG_HDR_SIZE] = {};
  // An empty frame leaves hb all zero, so the message decodes from a zeroed header instead of
  // reading bytes that belong to something else.
  if (!empty) s.sqd.read_at(uint64_t(offset) + SQ_FRAME_HDR_SIZE, hb, sizeof hb);
  if (raw_header) std::memcpy(raw_header, hb, sizeof hb);
  SquishMsgHeader h = SquishMsgHeader::decode(hb);

  if ((mode & 3) == 3) {
    std::string text;
    if (!empty) {
      const uint64_t cap = uint64_t(std::max(kmb_settings.max_msg_size, 0));
      uint64_t data_at = uint64_t(offset) + SQ_FRAME_HDR_SIZE + SQ_MSG_HDR_SIZE;
      // Control information and body are capped separately, so the limit is not one for the whole
      // text. With a cap of 1000, a ctrl_len of 200 and a body of 1500, all 200 and the first 1000
      // bytes are read.
      uint32_t c = uint32_t(std::min<uint64_t>(f.ctrl_len, cap));
      std::vector<uint8_t> ctrl(c);
      size_t got = c ? s.sqd.read_at(data_at, ctrl.data(), c) : 0;
      text = squish_ctrl_to_lines(ctrl.data(), got);
      // This cannot wrap, because frame_nests has accepted the lengths.
      uint64_t body = f.msg_len - SQ_MSG_HDR_SIZE - f.ctrl_len;
      // Tested before body is clamped below; afterwards the cut could no longer be seen.
      if (body > cap || f.ctrl_len > cap) msg->attr.word[1] |= ATTR1_CUT;
      body = std::min<uint64_t>(body, cap);
      size_t at = text.size();
      text.resize(at + size_t(body));
      // The body starts behind the full stored ctrl_len, even when fewer control bytes were read.
      // The resize that follows drops what a short read did not fill.
      size_t read = body ? s.sqd.read_at(data_at + f.ctrl_len, &text[at], size_t(body)) : 0;
      text.resize(at + read);
    }
    char* buf = kmsg_alloc_text(text.size() + 1);
    if (!buf) {
      kmb_log("! A memory allocation failed (out of memory).");
      return 0;
    }
    std::memcpy(buf, text.data(), text.size());
    msg->text = buf;
  }

  msg->reply_to = h.reply_to;
  for (int i = 0; i < 9; ++i) msg->replies[i] = h.replies[i];
  kmsg_copy_field(msg->from_name, sizeof msg->from_name, h.from.data(),
                  SquishMsgHeader::text(h.from).size());
  kmsg_copy_field(msg->to_name, sizeof msg->to_name, h.to.data(), SquishMsgHeader::text(h.to).size());
  kmsg_copy_field(msg->subject, sizeof msg->subject, h.subject.data(),
                  SquishMsgHeader::text(h.subject).size());
  msg->orig.set(int16_t(h.orig[0]), int16_t(h.orig[1]), int16_t(h.orig[2]), int16_t(h.orig[3]));
  msg->dest.set(int16_t(h.dest[0]), int16_t(h.dest[1]), int16_t(h.dest[2]), int16_t(h.dest[3]));
  msg->orig_stored = msg->orig;
  msg->dest_stored = msg->dest;

  // The ASCII date is used only when the binary stamp converts to 0. Negative results of the text
  // conversion become 0 before the cast to unsigned.
  int64_t written = ftn_stamp_to_unix(ftn_stamp{h.date_written});
  if (written == 0) {
    std::string ascii = SquishMsgHeader::text(h.ascii_date);
    written = std::max<int64_t>(fido_date_to_unix(ascii.c_str()), 0);
  }
  msg->written = uint32_t(written);
  msg->arrived = uint32_t(std::max<int64_t>(ftn_stamp_to_unix(ftn_stamp{h.date_arrived}), 0));

  // Only the low 16 bits come from the file; the upper half keeps what the caller had, apart from
  // ATTR_UNS, which is settled below.
  msg->attr.word[0] = (msg->attr.word[0] & ~0xFFFFu) | (h.attr & 0xFFFF);
  if (h.attr & SQ_ATTR_SCANNED)
    msg->attr.word[1] |= ATTR1_SCN;
  else
    msg->attr.word[1] &= ~ATTR1_SCN;
  if (h.attr & SQ_ATTR_PRINTED)
    msg->attr.word[1] |= ATTR1_PRN;
  else
    msg->attr.word[1] &= ~ATTR1_PRN;

  // ATTR_UNS is derived from the stored bits: a local message is unsent in a net area until
  // ATTR_SNT is set, in an echo area until SQ_ATTR_SCANNED is set. In other areas it is cleared.
  // stored_attr keeps to this by leaving out the scanned bit while ATTR_UNS is set.
  bool local = h.attr & ATTR_LOC;
  bool unsent = false;
  if (area_kind & AREA_NET)
    unsent = local && !(h.attr & ATTR_SNT);
  else if (area_kind & AREA_ECHO)
    unsent = local && !(h.attr & SQ_ATTR_SCANNED);
  if (unsent)
    msg->attr.word[0] |= ATTR_UNS;
  else
    msg->attr.word[0] &= ~ATTR_UNS;
  return 1;
}

int SquishArea::load_hdr(KMsg* msg) { return load(msg, 1, nullptr); }

int SquishArea::load_msg(KMsg* msg) { return load(msg, 3, nullptr); }
