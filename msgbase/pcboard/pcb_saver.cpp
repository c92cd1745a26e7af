// Saving and deleting PCBoard messages. A save with the text writes a new
// copy of the whole message at the end of the message file under a new
// number (and, for the rewrite of a stored message, deletes the old copy);
// a save without it rewrites the header and the index record in place.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "foundation/util/byte_order.h"
#include "foundation/util/convert.h"
#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "foundation/util/ktag.h"
#include "foundation/util/strings.h"
#include "msgbase/pcboard/pcb_area.h"
#include "platform/file.h"

namespace {

// Begins the log lines for saves refused before anything is written; failed writes are reported
// separately.
const std::string kNotSaved = "! A PCBoard message was not saved: ";

}  // namespace

// Checks that the files are open and writable, then runs save_locked() under the base's lock. A
// lock the caller already holds is used and left in place, so several saves can share one. Returns
// 1 when the message was saved, 0 otherwise.
int PcbArea::save(int mode, KMsg* msg) {
  FuncTrackScope track("PcbSave");
  if (!msg || !data) return 0;
  if (!data->msg.is_open()) {
    kmb_log(kNotSaved + "the files of conference " + std::to_string(board) + " (" + echo_id() +
            ") are not open.");
    return 0;
  }
  if (data->read_only) {
    kmb_report_read_only("! A PCBoard msgbase file could not be written.", base_path(), data->read_only);
    return 0;
  }
  bool was_locked = data->locked != 0;
  if (!was_locked) {
    lock();
    // lock() returns nothing, so the flag is the only sign that it failed.
    if (!data->locked) return 0;
  }
  int r = save_locked(mode, msg);
  if (!was_locked) unlock();
  return r;
}

// Does nothing without an open user file, so a save never depends on one.
void PcbArea::set_mail_waiting(const KMsg& msg, bool on) {
  if (!wide || !wide->user || !wide->users.isopen()) return;
  wide->user->set_mail_waiting(msg.to_name, board, on);
}

// Does the work of save() and expects the lock to be held. It chooses place and number, builds the
// header, text and index record in memory, writes them, and only then changes the base header copy
// and the caller's record. With KMSG_TXT and KMSG_KEEP together it calls itself once more to
// delete the old copy.
int PcbArea::save_locked(int mode, KMsg* msg) {
  PcbSlot& s = *data;
  if (s.damaged) {
    kmb_log(kNotSaved + base_path() + " looks damaged.");
    return 0;
  }
  const bool with_text = (mode & KMSG_TXT) != 0;
  const bool deleting = (mode & KMSG_DELETE) != 0;
  const bool keep = (mode & KMSG_KEEP) != 0;
  const bool netmail = (area_kind & AREA_NET) != 0;
  // Writing a new copy overwrites these fields in the record, and the delete at the end needs the
  // old values.
  const uint32_t old_msgno = msg->msgno, old_start = msg->txt_start,
                 old_length = msg->txt_length, old_word = msg->pcb_word;
  const uint8_t line_end = wide->line_end_cr ? '\r' : PCB_LINE_END;

  // Where the message goes, and the number it has.
  PcbBaseHeader base = s.base;
  // Index positions count from the low number, so a base that gives 0 is taken to start at 1.
  if (base.low == 0) base.low = 1;
  uint32_t msgno = msg->msgno;
  int32_t offset = 0;
  uint8_t blocks = 0;
  PcbMsgHeader stored;
  if (with_text) {
    if (uint32_t(base.high) >= PCB_MAX_MSGNO) {
      kmb_log(kNotSaved + base_path() + " is full: its numbers end at " +
              std::to_string(PCB_MAX_MSGNO) + ".");
      return 0;
    }
    msgno = uint32_t(base.high) + 1;
    // A number below the low one would make the unsigned subtraction for the index position wrap.
    // High may be just one below low: low 5 and high 4 give number 5, the first record.
    if (msgno < uint32_t(base.low)) {
      kmb_log(kNotSaved + base_path() + ": its base header gives a low number above the high one.");
      return 0;
    }
    s.msg.refresh();
    // Even in an empty file the first message starts one block in; the header check below refuses
    // any offset under PCB_BLOCK.
    uint64_t end = std::max<uint64_t>(s.msg.size(), PCB_BLOCK);
    // Room is asked for the largest possible message, as the real size is not known yet. The index
    // holds the offset as a signed 32-bit number whose sign marks deletion, hence the limit.
    if (end + uint64_t(PCB_MAX_BLOCKS) * PCB_BLOCK > uint64_t(INT32_MAX)) {
      kmb_log(kNotSaved + base_path() + " cannot grow past 2 GiB.");
      return 0;
    }
    offset = int32_t(end);
  } else {
    // A rewrite in place goes where the base has the message now.
    PcbIndexRec idx;
    if (!read_index(msgno, idx)) {
      kmb_log(kNotSaved + "number " + std::to_string(msgno) + " is not in " + index_path() + ".");
      return 0;
    }
    uint8_t raw[PCB_BLOCK];
    // A negative offset marks a deleted message; its absolute value is still the place in the
    // file.
    uint64_t at = idx.offset < 0 ? uint64_t(-int64_t(idx.offset)) : uint64_t(idx.offset);
    if (at < PCB_BLOCK || s.msg.read_at(at, raw, PCB_BLOCK) != PCB_BLOCK) {
      kmb_log(kNotSaved + "the header of number " + std::to_string(msgno) + " is not in " +
              base_path() + ".");
      return 0;
    }
    stored = PcbMsgHeader::decode(raw);
    offset = idx.offset;
    // The text stays where it is, so the block count must stay the stored one.
    blocks = stored.blocks;
  }

  // The header.
  const bool received = msg->attr.word[0] & ATTR_RCV;
  const bool is_private = msg->attr.word[0] & ATTR_PVT;
  PcbMsgHeader h;
  h.status = pcb_status_for(msg->scratch[KMSG_SCRATCH_PCB_STATUS], received, is_private);
  h.number = long_to_msbin(int32_t(msgno));
  // Capped because the conversion takes a signed 32-bit number.
  h.refer = long_to_msbin(int32_t(std::min<uint32_t>(msg->reply_to, INT32_MAX)));
  // A header rewritten under a deleted index record stays marked deleted.
  h.active = deleting || (!with_text && offset < 0) ? PCB_DELETED : PCB_ACTIVE;
  h.echoed = (area_kind & (AREA_NET | AREA_ECHO)) && !(area_kind & (AREA_EMAIL | AREA_NEWS)) ? 'E' : ' ';
  std::tm t = unix_to_tm(msg->written);
  char buf[32];
  // The character between day and year tells whether the message was sent: an unsent one of 7
  // March 2024 gets 03-07-24, a sent one has PCB_SENT_SEPARATOR in place of the second hyphen.
  const char sep = (msg->attr.word[0] & ATTR_UNS) ? '-' : char(PCB_SENT_SEPARATOR);
  std::snprintf(buf, sizeof buf, "%02d-%02d%c%02d", (t.tm_mon + 1) % 100, t.tm_mday % 100, sep,
                (t.tm_year + 1900) % 100);
  h.date.assign(buf, 8);
  std::snprintf(buf, sizeof buf, "%02d:%02d", t.tm_hour % 100, t.tm_min % 100);
  h.time = buf;
  const uint16_t days = uint16_t(date_to_days(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday));
  if (msg->replies[0]) {
    std::tm r = unix_to_tm(kmsg_scratch_u32(*msg, KMSG_SCRATCH_REPLY_DATE));
    h.has_reply = 'R';
    // The reply date is one number, year, month and day in two digits each: 7 March 2024 gives 24
    // * 10000 + 3 * 100 + 7 = 240307.
    h.reply_date = long_to_msbin(((r.tm_year + 1900) % 100) * 10000 + (r.tm_mon + 1) * 100 + r.tm_mday);
    std::snprintf(buf, sizeof buf, "%02d:%02d", r.tm_hour % 100, r.tm_min % 100);
    h.reply_time = buf;
  } else {
    h.has_reply = ' ';
    h.reply_date = long_to_msbin(0);
    h.reply_time = "     ";
  }
  h.to = msg->to_name;
  h.from = msg->from_name;
  h.subject = msg->subject;
  const char* password = reinterpret_cast<const char*>(msg->scratch + KMSG_SCRATCH_PCB_PASSWORD);
  // The password may fill all 12 bytes without a terminating zero.
  h.password.assign(password, strnlen(password, 12));

  std::string to_value = msg->to_name, from_value = msg->from_name;
  // For netmail the To value also carries the destination address, the crash and direct flags as
  // +C and +D, and the origin address in brackets.
  if (netmail) {
    to_value += "@" + msg->dest_stored.make_string(nullptr, FTN_DOMAIN_BEHIND);
    if (msg->attr.word[0] & ATTR_CRA) to_value += " +C";
    if (msg->attr.word[0] & ATTR_DIR) to_value += " +D";
    to_value += " [" + msg->orig_stored.make_string(nullptr, FTN_DOMAIN_BEHIND) + "]";
  }
  // 120 characters are what two extended header lines of 60 can hold.
  to_value = to_value.substr(0, 120);
  from_value = from_value.substr(0, 120);
  const std::string subject = msg->subject;

  std::string body;
  if (with_text) {
    std::string ext;
    auto add_ext = [&ext, line_end](const char* name, const std::string& value) {
      auto e = pcb_ext_header(name, value, line_end);
      ext.append(reinterpret_cast<const char*>(e.data()), e.size());
    };
    // Netmail gets the extended line even for a short name, because the plain To field holds the
    // name without the addresses. A value of 70 characters puts 60 in TO and 10 in TO2.
    if (to_value.size() > 25 || netmail) {
      add_ext("TO", to_value.substr(0, 60));
      if (to_value.size() > 60) add_ext("TO2", to_value.substr(60));
      h.ext_flags |= PCB_EXT_TO;
    }
    if (from_value.size() > 25) {
      add_ext("FROM", from_value.substr(0, 60));
      if (from_value.size() > 60) add_ext("FROM2", from_value.substr(60));
      h.ext_flags |= PCB_EXT_FROM;
    }
    if (subject.size() > 25) {
      add_ext("SUBJECT", subject.substr(0, 60));
      h.ext_flags |= PCB_EXT_SUBJECT;
    }
    // The record's text stays as the caller has it; the stored copy gets
    // the installation's line ends.
    std::string text = msg->text ? msg->text : "";
    if (!wide->line_end_cr) std::replace(text.begin(), text.end(), '\r', char(PCB_LINE_END));
    body = ext + text;
    // Rounds the body up to whole blocks and adds one for the header: an empty body needs 1 block,
    // one of PCB_BLOCK + 1 bytes needs 3.
    const uint64_t n_blocks = (body.size() + PCB_BLOCK - 1) / PCB_BLOCK + 1;
    if (n_blocks > PCB_MAX_BLOCKS) {
      kmb_log(kNotSaved + "its " + std::to_string(body.size()) + " bytes need " +
              std::to_string(n_blocks) + " blocks, and a message holds at most " +
              std::to_string(PCB_MAX_BLOCKS) + ".");
      return 0;
    }
    blocks = uint8_t(n_blocks);
    // Blanks fill the last block, so the file keeps growing by whole blocks and the size agrees
    // with the count in the header.
    body.resize(size_t(blocks - 1) * PCB_BLOCK, ' ');
  } else {
    // The extended lines are part of the text, which is not rewritten, so the flags must go on
    // describing the stored ones.
    h.ext_flags = stored.ext_flags;
  }
  h.blocks = blocks;

  uint8_t raw[PCB_BLOCK];
  h.encode(raw);
  PcbIndexRec idx;
  // Taking the absolute value first makes a repeated delete harmless: 4096 and -4096 both become
  // -4096. Without a delete the sign stays as it was read.
  idx.offset = deleting ? -std::abs(offset) : offset;
  idx.number = int32_t(msgno);
  idx.to = h.to;
  idx.from = h.from;
  idx.status = h.status;
  idx.date = days;
  uint8_t idx_raw[PCB_IDX_SIZE];
  idx.encode(idx_raw);

  const uint64_t at = uint64_t(std::abs(offset));
  if (with_text) {
    // The message first, then the index record that makes it one.
    std::string all(reinterpret_cast<const char*>(raw), PCB_BLOCK);
    all += body;
    if (!s.msg.write_at(at, all.data(), all.size())) {
      report_write_error(base_path());
      // The write error is reported; giving back is best effort.
      (void)platform::truncate_file(s.msg.fd(), int64_t(at));
      return 0;
    }
  } else if (!s.msg.write_at(at, raw, PCB_BLOCK)) {
    report_write_error(base_path());
    return 0;
  }
  // The record's place is its distance from the low number: with low 100, number 103 is record 3.
  // If this write fails, a new message is cut off the file again, since no index record leads to
  // it.
  if (!s.idx.write_at(uint64_t(msgno - uint32_t(base.low)) * PCB_IDX_SIZE, idx_raw, PCB_IDX_SIZE)) {
    report_write_error(index_path());
    // The write error is reported; giving back is best effort.
    if (with_text) (void)platform::truncate_file(s.msg.fd(), int64_t(at));
    return 0;
  }

  // Both writes have succeeded by now; a failure before this point leaves the base header copy and
  // the caller's record unchanged.
  if (with_text) {
    s.base.low = base.low;
    s.base.high = int32_t(msgno);
    // A rewrite replaces its old copy: the pair leaves the count as it was.
    if (!keep) ++s.base.active;
    msg->msgno = msgno;
    msg->txt_start = uint32_t(offset);
    // The length leaves out the header block but includes the extended lines and the padding.
    msg->txt_length = (uint32_t(blocks) - 1) * PCB_BLOCK;
    msg->pcb_word = blocks;
    msg->scratch[KMSG_SCRATCH_PCB_STATUS] = h.status;
    msg->scratch[KMSG_SCRATCH_PCB_EXT_FLAGS] = h.ext_flags;
    if (msgno_list) msgno_list->append(msgno);
  }
  // An unreceived message sets the addressee's flag, and a received one clears it only with
  // KMSG_KEEP; otherwise the flag is left alone. Deletes skip this, so the nested delete below
  // cannot disturb it.
  if (!deleting) {
    if (keep && received)
      set_mail_waiting(*msg, false);
    else if (!received)
      set_mail_waiting(*msg, true);
  }
  if (with_text && keep) {
    KMsg& old = *msg;
    const uint32_t new_msgno = old.msgno, new_start = old.txt_start, new_length = old.txt_length,
                   new_word = old.pcb_word;
    // The delete looks its message up by number, so the record takes its old identity first. The
    // new copy is already complete, so a failure here leaves two copies instead of none.
    old.msgno = old_msgno;
    old.txt_start = old_start;
    old.txt_length = old_length;
    old.pcb_word = old_word;
    if (!save_locked(KMSG_DELETE | KMSG_HDR, &old)) {
      // The new copy stands; the record names it.
      old.msgno = new_msgno;
      old.txt_start = new_start;
      old.txt_length = new_length;
      old.pcb_word = new_word;
      return 1;
    }
  }
  return 1;
}

int PcbArea::save_hdr(int mode, KMsg* msg) {
  FuncTrackScope track("PcbSaveHdr");
  return save(mode | KMSG_HDR, msg);
}

int PcbArea::save_msg(int mode, KMsg* msg) {
  FuncTrackScope track("PcbSaveMsg");
  return save(mode | KMSG_HDR | KMSG_TXT, msg);
}

// Nothing is removed from the files: the header is marked deleted and the index offset made
// negative.
int PcbArea::del_msg(KMsg* msg) {
  FuncTrackScope track("PcbDelMsg");
  return save(KMSG_DELETE | KMSG_HDR, msg);
}
