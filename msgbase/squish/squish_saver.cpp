// Saving a KMsg into a Squish base and deleting messages: the frame
// operations on the two chains, the choice of a frame (a free one, merged
// and split as the reuse mode says, or a new one at the end), the purge of
// old messages and the index and header copies.
//
// Every frame followed or written is first checked to lie inside the frames
// (at or above 256, below the end frame and the end of the file) and to
// carry the frame id and the type its chain expects, and a walk stops after
// as many steps as the file has room for frames. A message that moves gets
// its new frame written before anything points at it and before its old
// frame is freed, so a failed write never loses the stored copy.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/squish/squish_area.h"
#include "platform/file.h"

struct SquishArea::FrameChoice {
  uint32_t offset = 0;
  SquishFrameHeader head;    // as taken, its length grown by merged frames
  bool at_end = false;       // a new frame at the end frame
  uint32_t walk_prev = 0;    // the free frame before it in the walk (0: first)
  uint32_t last_merged = 0;  // the last free frame merged into it (itself when none)
  bool split = false;        // the rest becomes a free frame of its own
  uint32_t need = 0;         // bytes the message takes
};

bool SquishArea::read_frame(uint32_t offset, uint16_t type, SquishFrameHeader& out,
                            const char* what) {
  SquishSlot& s = *data;
  const uint32_t end = s.base.end_frame();
  const uint64_t size = s.sqd.size();
  if (offset < SQ_BASE_HDR_SIZE || offset >= end || uint64_t(offset) + SQ_FRAME_HDR_SIZE > size) {
    report_damage(file_name(".sqd"), std::string("A link of the ") + what + " points to " +
                                         std::to_string(offset) + ", outside the frames.");
    return false;
  }
  uint8_t b[SQ_FRAME_HDR_SIZE] = {};
  if (s.sqd.read_at(offset, b, sizeof b) != sizeof b) {
    report_damage(file_name(".sqd"), "The frame at " + std::to_string(offset) + " cannot be read.");
    return false;
  }
  out = SquishFrameHeader::decode(b);
  if (out.id != SQ_FRAME_ID || out.type != type) {
    report_damage(file_name(".sqd"), std::string("The ") + what + " leads to " +
                                         std::to_string(offset) + ", which is not a " +
                                         (type == SQ_FRAME_FREE ? "free" : "message") + " frame.");
    return false;
  }
  if (uint64_t(offset) + SQ_FRAME_HDR_SIZE + out.frame_len > end) {
    report_damage(file_name(".sqd"), "The frame at " + std::to_string(offset) +
                                         " runs past the end frame.");
    return false;
  }
  return true;
}

bool SquishArea::write_frame(uint32_t offset, const SquishFrameHeader& f) {
  uint8_t b[SQ_FRAME_HDR_SIZE];
  f.encode(b);
  if (data->sqd.write_at(offset, b, sizeof b)) return true;
  report_write_error(file_name(".sqd"));
  return false;
}

bool SquishArea::set_next(uint32_t offset, uint32_t value, uint16_t type) {
  if (offset == 0) return true;
  SquishFrameHeader f;
  if (!read_frame(offset, type, f, type == SQ_FRAME_FREE ? "free chain" : "message chain"))
    return false;
  f.next = value;
  return write_frame(offset, f);
}

bool SquishArea::set_prev(uint32_t offset, uint32_t value, uint16_t type) {
  if (offset == 0) return true;
  SquishFrameHeader f;
  if (!read_frame(offset, type, f, type == SQ_FRAME_FREE ? "free chain" : "message chain"))
    return false;
  f.prev = value;
  return write_frame(offset, f);
}

bool SquishArea::free_frame(uint32_t offset, SquishFrameHeader f) {
  SquishBaseHeader& b = data->base;
  const uint32_t tail = b.first_free() && b.last_free() ? b.last_free() : 0;
  if (tail) {
    SquishFrameHeader t;
    if (!read_frame(tail, SQ_FRAME_FREE, t, "free chain")) return false;
    if (t.next != 0) {
      report_damage(file_name(".sqd"), "The last free frame is not the end of the free chain.");
      return false;
    }
  }
  f.type = SQ_FRAME_FREE;
  f.next = 0;
  f.prev = tail;
  // The frame is marked free before the chain reaches it.
  if (!write_frame(offset, f)) return false;
  if (tail && !set_next(tail, offset, SQ_FRAME_FREE)) return false;
  if (!tail) b.set_first_free(offset);
  b.set_last_free(offset);
  return true;
}

bool SquishArea::choose_frame(uint32_t need, FrameChoice& out) {
  SquishSlot& s = *data;
  const uint32_t end = s.base.end_frame();
  const bool merge = wide->reuse_mode == 1 || wide->reuse_mode == 2;
  uint64_t steps = (uint64_t(end) - SQ_BASE_HDR_SIZE) / SQ_FRAME_HDR_SIZE + 1;
  uint32_t prev = 0;
  for (uint32_t off = s.base.first_free(); off;) {
    if (steps-- == 0) {
      report_damage(file_name(".sqd"), "The free chain runs in a circle.");
      return false;
    }
    SquishFrameHeader f;
    if (!read_frame(off, SQ_FRAME_FREE, f, "free chain")) return false;
    if (f.prev != prev) {
      report_damage(file_name(".sqd"), "The free frame at " + std::to_string(off) +
                                           " does not point back to " + std::to_string(prev) + ".");
      return false;
    }
    uint32_t last = off;
    // Free frames lying right behind each other join into one.
    while (merge && f.frame_len < need && f.next &&
           uint64_t(off) + SQ_FRAME_HDR_SIZE + f.frame_len == f.next) {
      if (steps-- == 0) {
        report_damage(file_name(".sqd"), "The free chain runs in a circle.");
        return false;
      }
      SquishFrameHeader g;
      if (!read_frame(f.next, SQ_FRAME_FREE, g, "free chain")) return false;
      last = f.next;
      f.frame_len += SQ_FRAME_HDR_SIZE + g.frame_len;
      f.next = g.next;
    }
    if (f.frame_len >= need) {
      // The frame that will point back at it (or at its rest) must be free
      // and point back at what it follows.
      SquishFrameHeader after;
      if (f.next && !read_frame(f.next, SQ_FRAME_FREE, after, "free chain")) return false;
      if (f.next && after.prev != last) {
        report_damage(file_name(".sqd"), "The free frame at " + std::to_string(f.next) +
                                             " does not point back to " + std::to_string(last) + ".");
        return false;
      }
      out.offset = off;
      out.head = f;
      out.at_end = false;
      out.walk_prev = prev;
      out.last_merged = last;
      out.split = wide->reuse_mode == 1 && f.frame_len - need >= SQ_FRAME_HDR_SIZE;
      out.need = need;
      return true;
    }
    // What was merged stays on the chain as it is: the next free frame
    // points back at the last of them.
    prev = last;
    off = f.next;
  }
  if (uint64_t(end) + SQ_FRAME_HDR_SIZE + need > 0xFFFFFFFFull) {
    kmb_log("! A message was not saved: the Squish msgbase " + base_path() + " is full.");
    return false;
  }
  out = FrameChoice{};
  out.offset = end;
  out.at_end = true;
  out.head.frame_len = need;
  out.last_merged = end;
  out.need = need;
  return true;
}

bool SquishArea::unlink_free(const FrameChoice& c) {
  SquishBaseHeader& b = data->base;
  const uint32_t after = c.head.next;  // behind the frame and what merged into it
  const bool was_first = b.first_free() == c.offset;
  const bool was_last = b.last_free() == c.offset || b.last_free() == c.last_merged;
  // What takes the frame's place in the chain: the rest split off it, or
  // the frame after it.
  uint32_t replacement = after;
  if (c.split) {
    replacement = c.offset + SQ_FRAME_HDR_SIZE + c.need;
    SquishFrameHeader rest;
    rest.type = SQ_FRAME_FREE;
    rest.prev = c.walk_prev;
    rest.next = after;
    rest.frame_len = c.head.frame_len - c.need - SQ_FRAME_HDR_SIZE;
    if (!write_frame(replacement, rest)) return false;
  }
  if (!set_prev(after, c.split ? replacement : c.walk_prev, SQ_FRAME_FREE)) return false;
  if (was_first)
    b.set_first_free(replacement);
  else if (!set_next(c.walk_prev, replacement, SQ_FRAME_FREE))
    return false;
  if (was_last) b.set_last_free(c.split ? replacement : c.walk_prev);
  return true;
}

bool SquishArea::neighbours_agree(uint32_t offset, const SquishFrameHeader& f) {
  SquishFrameHeader n;
  if (f.prev && (!read_frame(f.prev, SQ_FRAME_MSG, n, "message chain") || n.next != offset)) {
    report_damage(file_name(".sqd"), "The message frames at " + std::to_string(f.prev) + " and " +
                                         std::to_string(offset) + " do not link to each other.");
    return false;
  }
  if (f.next && (!read_frame(f.next, SQ_FRAME_MSG, n, "message chain") || n.prev != offset)) {
    report_damage(file_name(".sqd"), "The message frames at " + std::to_string(offset) + " and " +
                                         std::to_string(f.next) + " do not link to each other.");
    return false;
  }
  return true;
}

void SquishArea::broken_midway() {
  report_damage(file_name(".sqd"),
                "A write failed while the chains were being changed; the base is left as it is.");
}

bool SquishArea::delete_at(uint32_t q) {
  FuncTrackScope track("SquishDeleteMsg");
  SquishSlot& s = *data;
  if (q >= s.valid) return false;
  const SquishIndexRec rec = s.index[q];
  SquishFrameHeader f;
  if (!read_frame(rec.frame, SQ_FRAME_MSG, f, "index")) return false;
  // Both neighbours are checked before anything is written.
  if (!neighbours_agree(rec.frame, f)) return false;
  if (!set_next(f.prev, f.next, SQ_FRAME_MSG)) return false;
  if (!set_prev(f.next, f.prev, SQ_FRAME_MSG) || !free_frame(rec.frame, f)) {
    broken_midway();
    return false;
  }
  SquishBaseHeader& b = s.base;
  if (b.first_frame() == rec.frame) b.set_first_frame(f.next);
  if (b.last_frame() == rec.frame) b.set_last_frame(f.prev);
  s.index.erase(s.index.begin() + q);
  --s.valid;
  b.set_total_msgs(uint32_t(s.index.size()));
  if (b.highest_msg()) b.set_highest_msg(b.highest_msg() - 1);
  if (msgno_list) {
    // Only a message at or before the last one read moves that mark.
    uint32_t pos = msgno_list->del(rec.umsgid);
    if (pos && pos <= lastread_index) --lastread_index;
  }
  s.changed = true;
  return true;
}

namespace {

// The stored attribute word of a record.
uint32_t stored_attr(const Attr& a, bool direct_as_crash_hold) {
  uint32_t v = SQ_ATTR_UID_VALID | (a.word[0] & 0xFFFF);
  if (a.word[1] & ATTR1_PRN) v |= SQ_ATTR_PRINTED;
  if ((a.word[1] & ATTR1_SCN) && !(a.word[0] & ATTR_UNS)) v |= SQ_ATTR_SCANNED;
  if ((a.word[0] & ATTR_DIR) && direct_as_crash_hold) v |= ATTR_CRA | ATTR_HLD;
  return v;
}

}  // namespace

int SquishArea::save_locked(int mode, KMsg* msg) {
  SquishSlot& s = *data;
  SquishBaseHeader& b = s.base;
  const bool is_new = mode & KMSG_NEW;
  int64_t p = -1;
  SquishFrameHeader old;
  uint32_t old_off = 0;
  if (!is_new) {
    p = find_umsgid(msg->msgno);
    if (p < 0) {
      // Gone meanwhile: nothing to rewrite.
      scan();
      return 0;
    }
    old_off = s.index[size_t(p)].frame;
    if (!read_frame(old_off, SQ_FRAME_MSG, old, "index")) return 0;
  }
  const uint32_t number = is_new ? next_number() : msg->msgno;
  if (number == 0) {
    kmb_log("! A message was not saved: the Squish msgbase " + base_path() +
            " has no message number left.");
    return 0;
  }

  SquishMsgHeader h;
  h.attr = stored_attr(msg->attr, wide->direct_as_crash_hold);
  SquishMsgHeader::set_text(h.from, msg->from_name);
  SquishMsgHeader::set_text(h.to, msg->to_name);
  SquishMsgHeader::set_text(h.subject, msg->subject);
  const ftn_addr* addrs[2] = {&msg->orig, &msg->dest};
  uint16_t* fields[2] = {h.orig, h.dest};
  for (int k = 0; k < 2; ++k) {
    fields[k][0] = uint16_t(addrs[k]->zone);
    fields[k][1] = uint16_t(addrs[k]->net);
    fields[k][2] = uint16_t(addrs[k]->node);
    fields[k][3] = uint16_t(addrs[k]->point);
  }
  h.reply_to = msg->reply_to;
  for (int i = 0; i < 9; ++i) h.replies[i] = msg->replies[i];
  h.umsgid = number;
  h.date_written = unix_to_ftn_stamp(msg->written).raw;
  h.date_arrived = unix_to_ftn_stamp(msg->arrived).raw;
  SquishMsgHeader::set_text(h.ascii_date, squish_ascii_date(msg->written).c_str());
  const uint32_t hash = squish_index_hash(h);
  uint8_t hb[SQ_MSG_HDR_SIZE];
  h.encode(hb);

  // A new message always gets a text, empty when the caller saved only its
  // header; an existing one keeps its stored text on a header-only save.
  bool with_text = is_new || ((mode & KMSG_TXT) && msg->text);
  if (!with_text && old.frame_len == 0 && old.msg_len == 0) with_text = true;
  if (!with_text) {
    if (!frame_nests(old)) {
      report_damage(file_name(".sqd"), "The frame of message " + std::to_string(number) +
                                           " holds lengths that do not nest.");
      return 0;
    }
    if (!s.sqd.write_at(uint64_t(old_off) + SQ_FRAME_HDR_SIZE, hb, sizeof hb)) {
      report_write_error(file_name(".sqd"));
      return 0;
    }
    s.index[size_t(p)].hash = hash;
  } else {
    SquishSplitText st = squish_split_text((mode & KMSG_TXT) ? msg->text : nullptr);
    const uint64_t n64 = uint64_t(SQ_MSG_HDR_SIZE) + st.ctrl.size() + 1 + st.body.size() + 1;
    if (n64 > 0x7FFFFFFFull) {
      kmb_log("! A message was not saved: it is too long for a Squish msgbase.");
      return 0;
    }
    const uint32_t need = uint32_t(n64);
    std::vector<uint8_t> bytes(need, 0);
    std::memcpy(bytes.data(), hb, sizeof hb);
    std::memcpy(&bytes[SQ_MSG_HDR_SIZE], st.ctrl.data(), st.ctrl.size());
    std::memcpy(&bytes[SQ_MSG_HDR_SIZE + st.ctrl.size() + 1], st.body.data(), st.body.size());
    const uint32_t ctrl_len = uint32_t(st.ctrl.size() + 1);

    if (!is_new && need <= old.frame_len) {
      // It fits where it is: rewrite in place, links and index unchanged.
      old.msg_len = need;
      old.ctrl_len = ctrl_len;
      if (!s.sqd.write_at(uint64_t(old_off) + SQ_FRAME_HDR_SIZE, bytes.data(), need) ||
          !write_frame(old_off, old)) {
        report_write_error(file_name(".sqd"));
        return 0;
      }
      s.index[size_t(p)].hash = hash;
    } else {
      if (is_new) {
        // The purge keeps fewer messages than the maximum; it stops when the
        // skip count leaves nothing it may delete.
        while (b.max_msgs() && s.valid >= b.max_msgs() && b.skip() < s.valid)
          if (!delete_at(b.skip())) return 0;
      }
      // The frames the new one is linked to, checked before anything is written.
      SquishFrameHeader n;
      if (is_new) {
        if (b.last_frame()) {
          if (!read_frame(b.last_frame(), SQ_FRAME_MSG, n, "message chain")) return 0;
          if (n.next) {
            report_damage(file_name(".sqd"), "The last frame is not the end of the message chain.");
            return 0;
          }
        } else if (b.first_frame()) {
          report_damage(file_name(".sqd"), "The message chain has a first frame but no last.");
          return 0;
        }
      } else {
        if (!neighbours_agree(old_off, old)) return 0;
      }
      FrameChoice c;
      if (!choose_frame(need, c)) return 0;

      SquishFrameHeader nf;
      nf.frame_len = c.at_end || c.split ? need : c.head.frame_len;
      nf.msg_len = need;
      nf.ctrl_len = ctrl_len;
      nf.prev = is_new ? b.last_frame() : old.prev;
      nf.next = is_new ? 0 : old.next;
      // The new frame first; until its neighbours point at it nothing refers
      // to it, so a failed write loses nothing.
      const bool merged = c.last_merged != c.offset;
      const uint64_t size_before = s.sqd.size();
      if (!s.sqd.write_at(uint64_t(c.offset) + SQ_FRAME_HDR_SIZE, bytes.data(), need)) {
        report_write_error(file_name(".sqd"));
        // What part of it reached the end of the file goes again.
        if (c.at_end) (void)platform::truncate_file(s.sqd.fd(), int64_t(size_before));
        if (merged) broken_midway();
        return 0;
      }
      if (!write_frame(c.offset, nf)) {
        if (!c.at_end) broken_midway();
        return 0;
      }
      if (c.at_end) {
        b.set_end_frame(c.offset + SQ_FRAME_HDR_SIZE + need);
      } else if (!unlink_free(c)) {
        broken_midway();
        return 0;
      }
      bool linked;
      if (is_new) {
        linked = set_next(b.last_frame(), c.offset, SQ_FRAME_MSG);
        if (!b.first_frame()) b.set_first_frame(c.offset);
        b.set_last_frame(c.offset);
      } else {
        linked = set_next(old.prev, c.offset, SQ_FRAME_MSG) &&
                 set_prev(old.next, c.offset, SQ_FRAME_MSG);
        if (b.first_frame() == old_off) b.set_first_frame(c.offset);
        if (b.last_frame() == old_off) b.set_last_frame(c.offset);
        linked = linked && free_frame(old_off, old);
      }
      if (!linked) {
        broken_midway();
        return 0;
      }
      if (is_new) {
        b.set_highest_msg(b.highest_msg() + 1);
        s.index.push_back(SquishIndexRec{c.offset, number, hash});
        ++s.valid;
        b.set_total_msgs(uint32_t(s.index.size()));
        b.set_next_umsgid(number + 1);
        msg->msgno = number;
        if (msgno_list) msgno_list->append(number);
      } else {
        s.index[size_t(p)] = SquishIndexRec{c.offset, number, hash};
      }
    }
  }
  if ((msg->attr.word[0] & ATTR_UNS) && msg->msgno <= b.high_water())
    b.set_high_water(msg->msgno - 1);
  s.changed = true;
  return 1;
}

int SquishArea::save(int mode, KMsg* msg) {
  FuncTrackScope track("SquishSave");
  if (!data || !data->sqd.is_open() || !wide || !msg) return 0;
  SquishSlot& s = *data;
  if (s.read_only) {
    kmb_report_read_only("! A Squish msgbase file could not be written.", file_name(".sqd"), s.read_only);
    return 0;
  }
  // The lock judges the base anew; only then is damage a reason to refuse.
  bool took_lock = !s.locked;
  if (took_lock) lock();
  if (!s.sqd.is_open() || !s.locked) return 0;  // the lock was given up
  int result = 0;
  if (s.damaged)
    kmb_log("! A message was not saved: the Squish msgbase " + base_path() + " is damaged.");
  else
    result = save_locked(mode, msg);
  if (!result) keep_bracket_saves();
  if (took_lock) unlock();
  return result;
}

int SquishArea::save_hdr(int mode, KMsg* msg) { return save(mode | KMSG_HDR, msg); }

int SquishArea::save_msg(int mode, KMsg* msg) { return save(mode | KMSG_HDR | KMSG_TXT, msg); }

int SquishArea::del_msg(KMsg* msg) {
  FuncTrackScope track("SquishDelMsg");
  if (!data || !data->sqd.is_open() || !wide || !msg) return 0;
  SquishSlot& s = *data;
  bool took_lock = !s.locked;
  if (took_lock) lock();
  if (!s.sqd.is_open() || !s.locked) return 0;
  if (s.damaged)
    kmb_log("! A message was not deleted: the Squish msgbase " + base_path() + " is damaged.");
  int64_t q = s.damaged ? -1 : find_umsgid(msg->msgno);
  int result = q >= 0 && delete_at(uint32_t(q)) ? 1 : 0;
  if (!result) keep_bracket_saves();
  if (took_lock) unlock();
  return result;
}
