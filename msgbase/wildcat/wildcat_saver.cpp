// Saving a KMsg into a WildCat! conference, under the lock byte of ".ix".
//
// A new message, or one whose text grew, is written whole at the end of
// ".dat" first; only then does an index record point at it (and the index
// header count it), and only then is the old copy marked moved. A failed
// write therefore never loses the stored copy: what was appended is cut off
// again and the save reports and returns 0.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/byte_order.h"
#include "foundation/util/crc.h"
#include "foundation/util/func_track.h"
#include "foundation/util/ktag.h"
#include "foundation/util/strings.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/wildcat/wildcat_area.h"
#include "platform/file.h"

namespace {

// A name as the header stores it: cut to 70 characters, upper case.
std::string stored_name(const char* name) {
  std::string s(name, strnlen(name, 70));
  for (char& c : s) c = char(ktr_detail::ascii_upper(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

WCatHeader WCatArea::header_of(int mode, KMsg* msg, uint32_t number) {
  WCatHeader h;
  h.magic = WCAT_MAGIC;
  h.number = uint16_t(number);
  h.from = stored_name(msg->from_name);
  h.to = stored_name(msg->to_name);
  h.subject.assign(msg->subject, strnlen(msg->subject, 70));
  h.from_title = kmsg_scratch_text(*msg, KMSG_SCRATCH_WCAT_FROM_TITLE, 11);
  h.from_id = kmsg_scratch_u32(*msg, KMSG_SCRATCH_WCAT_FROM_ID);
  h.to_title = kmsg_scratch_text(*msg, KMSG_SCRATCH_WCAT_TO_TITLE, 11);
  h.to_id = kmsg_scratch_u32(*msg, KMSG_SCRATCH_WCAT_TO_ID);
  h.network = kmsg_scratch_text(*msg, KMSG_SCRATCH_WCAT_NETWORK, 9);
  if (h.network.empty() && (area_kind & (AREA_NET | AREA_ECHO))) {
    h.network = "FTSC";
    kmsg_set_scratch_text(*msg, KMSG_SCRATCH_WCAT_NETWORK, 9, h.network);
  }
  h.int_attach = kmsg_scratch_text(*msg, KMSG_SCRATCH_WCAT_INT_ATTACH, 13);
  h.ext_attach = kmsg_scratch_text(*msg, KMSG_SCRATCH_WCAT_EXT_ATTACH, 13);
  std::memcpy(h.reserved.data(), msg->scratch + KMSG_SCRATCH_WCAT_RESERVED, h.reserved.size());
  h.reference = uint16_t(msg->reply_to);
  h.orig = msg->orig_stored;
  h.dest = msg->dest_stored;
  h.prev_unread = uint16_t(kmsg_scratch_u32(*msg, KMSG_SCRATCH_WCAT_PREV_UNREAD));
  h.next_unread = uint16_t(kmsg_scratch_u32(*msg, KMSG_SCRATCH_WCAT_NEXT_UNREAD));
  h.fido_attr = uint16_t(msg->attr.word[0] & 0xFFFF);
  h.cost = msg->cost;
  wcat_stamp(msg->written, &h.date_written, &h.time_written);
  wcat_stamp(msg->received, &h.date_read, &h.time_read);
  h.flags = wcat_attr_to_flags(msg->attr);
  if (mode & KMSG_NEW) h.flags |= WCAT_FLAG_NEW;
  if (mode & KMSG_DELETE) h.flags |= WCAT_FLAG_DELETED;
  if (msg->replies[0]) h.flags |= WCAT_FLAG_REPLIED;
  return h;
}

int WCatArea::save_locked(int mode, KMsg* msg) {
  WCatSlot& s = *data;
  const bool is_new = mode & KMSG_NEW;
  const bool with_text = mode & KMSG_TXT;
  int64_t p = -1;
  WCatHeader stored;
  if (!is_new) {
    p = find(msg->msgno);
    if (p < 0) {
      refuse("message " + std::to_string(msg->msgno) + " is not in its index.");
      return 0;
    }
    uint8_t raw[WCAT_HEADER_SIZE];
    bool cut = false;
    if (!read_header(size_t(p), raw, stored, &cut)) {
      refuse("message " + std::to_string(msg->msgno) + " is damaged.");
      return 0;
    }
    if (cut) {
      // Its stored length claims bytes that may be the next message's.
      refuse("the text of message " + std::to_string(msg->msgno) +
             " runs past the end of the file.");
      return 0;
    }
  }
  uint32_t number = msg->msgno;
  if (is_new) {
    number = s.header.next;
    // The next number after it must fit the header's 16-bit field too.
    if (number >= WCAT_MAX_NUMBER || s.header.count >= 0xFFFF) {
      refuse("no message number is left (the next one would be " + std::to_string(number) + ").");
      return 0;
    }
  }
  std::string text;
  if (with_text) {
    if (msg->text) text = msg->text;
    if (text.size() > WCAT_MAX_TEXT) {
      refuse("its text of " + std::to_string(text.size()) +
             " bytes is longer than the 65535 a WildCat! message holds.");
      return 0;
    }
    std::replace(text.begin(), text.end(), '\x01', '\0');
  }

  WCatHeader h = header_of(mode, msg, number);
  h.text_length = uint16_t(with_text ? text.size() : (is_new ? 0 : stored.text_length));
  std::vector<uint8_t> bytes(WCAT_HEADER_SIZE + (with_text ? text.size() : 0));
  h.encode(bytes.data());
  std::memcpy(bytes.data() + WCAT_HEADER_SIZE, text.data(), with_text ? text.size() : 0);

  const bool at_end = is_new || (with_text && text.size() > stored.text_length);
  if (!at_end) {
    if (!s.dat.write_at(s.index[size_t(p)].offset, bytes.data(), bytes.size())) {
      report_write_error(file_name(".DAT"));
      return 0;
    }
    return 1;
  }

  s.dat.refresh();
  const uint64_t end = s.dat.size();
  if (end + bytes.size() > 0xFFFFFFFFull) {
    refuse("its data file would grow past 4 GiB.");
    return 0;
  }
  // What reached the end of ".dat" goes again when the save cannot finish.
  auto give_back = [&](const char* ext) {
    report_write_error(file_name(ext));
    // The write error is reported; giving back is best effort.
    (void)platform::truncate_file(s.dat.fd(), int64_t(end));
    s.dat.refresh();
    return 0;
  };
  if (!s.dat.write_at(end, bytes.data(), bytes.size())) return give_back(".DAT");
  const WCatIndexRec rec{uint16_t(number), uint32_t(end)};
  uint8_t rb[WCAT_IX_RECORD_SIZE];
  rec.encode(rb);
  const uint64_t pos = is_new ? s.header.count : uint64_t(p);
  if (!s.ix.write_at(WCAT_IX_HEADER_SIZE + pos * WCAT_IX_RECORD_SIZE, rb, sizeof rb))
    return give_back(".IX");
  if (is_new) {
    WCatIndexHeader next = s.header;
    ++next.count;
    next.next = uint16_t(number + 1);
    uint8_t hb[WCAT_IX_HEADER_SIZE];
    next.encode(hb);
    // A record past the count is nobody's, so a failure here loses nothing.
    if (!s.ix.write_at(0, hb, sizeof hb)) return give_back(".IX");
    s.header = next;
    s.index.push_back(rec);
    ++s.valid;
    msg->msgno = number;
    if (msgno_list) msgno_list->append(number);
  } else {
    const uint32_t old = s.index[size_t(p)].offset;
    s.index[size_t(p)] = rec;
    uint8_t moved[4];
    put_le32(moved, WCAT_MAGIC_MOVED);
    // The message is saved once the index points at the new copy; an old
    // header left unmarked is only a stale copy.
    if (!s.dat.write_at(old, moved, sizeof moved)) report_write_error(file_name(".DAT"));
  }
  return 1;
}

int WCatArea::save(int mode, KMsg* msg) {
  FuncTrackScope track("WCatSave");
  if (!data || !data->dat.is_open() || !wide || !msg) return 0;
  WCatSlot& s = *data;
  if (s.read_only) {
    kmb_report_read_only("! A WildCat! msgbase file could not be written.", file_name(".DAT"), s.read_only);
    return 0;
  }
  const bool took_lock = !s.locked;
  if (took_lock) lock();
  if (!s.dat.is_open() || !s.locked) return 0;  // the lock was given up
  int result = 0;
  if (s.damaged)
    refuse("it is damaged.");
  else
    result = save_locked(mode, msg);
  if (took_lock) unlock();
  return result;
}

int WCatArea::save_hdr(int mode, KMsg* msg) {
  FuncTrackScope track("WCatSaveHdr");
  return save(mode | KMSG_HDR, msg);
}

int WCatArea::save_msg(int mode, KMsg* msg) {
  FuncTrackScope track("WCatSaveMsg");
  return save(mode | KMSG_HDR | KMSG_TXT, msg);
}

int WCatArea::del_msg(KMsg* msg) {
  FuncTrackScope track("WCatDelMsg");
  return save(KMSG_HDR | KMSG_DELETE, msg);
}
