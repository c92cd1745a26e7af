// Saving and deleting Ezycom messages: the text and the header record in
// the board's pair, then the base-wide files the BBS and its tosser read.
//
// Everything a save writes happens while the board's two bytes in
// MSGCOUNT.BBS are locked (when locking is on), so a BBS that honours them
// never finds a header without its text, or a count behind the records.
#include <cerrno>
#include <cstring>
#include <string>

#include "foundation/util/app_hooks.h"
#include "foundation/util/byte_order.h"
#include "foundation/util/dates.h"
#include "foundation/util/error_text.h"
#include "foundation/util/func_track.h"
#include "foundation/util/kfile.h"
#include "foundation/util/ktag.h"
#include "msgbase/ezycom/ezycom_area.h"
#include "msgbase/save_journal.h"
#include "platform/file.h"

namespace {

const char kLockText[] = "! A Ezycom msgbase file could not be locked.";
const std::string kNotSaved = "! An Ezycom message was not saved: ";

}  // namespace

int EzycomArea::save(int mode, KMsg* msg) {
  FuncTrackScope track("EzycomSave");
  if (!msg || !data) return 0;
  if (!data->usable) {
    kmb_log(kNotSaved + std::string("board ") + std::to_string(board) + " (" + echo_id() +
            ") cannot be used.");
    return 0;
  }
  bool was_locked = data->locked != 0;
  if (!was_locked) {
    lock();
    if (data->read_only) {
      kmb_report_read_only("! A Ezycom msgbase file could not be written.", data->header, data->read_only);
      return 0;
    }
    if (!data->locked) return 0;
  }
  int r = save_locked(mode, msg);
  if (!was_locked) unlock();
  return r;
}

int EzycomArea::save_locked(int mode, KMsg* msg) {
  EzycomSlot& s = *data;
  std::string count_path = base_file("MSGCOUNT.BBS");
  int count_fd = open_base_file(count_path, platform::open_rdwr | platform::open_creat,
                                platform::share_deny_none);
  if (count_fd < 0) return 0;
  kfile count(count_fd);
  const uint64_t region = uint64_t(board - 1) * 2;
  if (kmb_settings.locking) {
    KmbFileReport report{KMB_HERE(), kLockText, [this] { raw_close(); }};
    if (!kmb_lock_retry(count_fd, region, 2, count_path, count_path, report)) return 0;
  }
  struct Release {
    int fd;
    uint64_t at;
    bool held;
    ~Release() {
      if (held) platform::unlock_region(fd, int64_t(at), 2);
    }
  } release{count_fd, region, kmb_settings.locking != 0};

  // What the last save or another program left: under the locks now.
  s.hdr.refresh();
  s.txt.refresh();
  const uint64_t hdr_size = s.hdr.size();
  if (hdr_size % EZY_HDR_SIZE != 0) {
    kmb_log(kNotSaved + s.header + " holds " + std::to_string(hdr_size) +
            " bytes, not a whole number of header records.");
    return 0;
  }
  const uint64_t records = hdr_size / EZY_HDR_SIZE;
  const bool is_new = (mode & KMSG_NEW) != 0;
  EzyHeader stored;
  if (is_new) {
    if (records + 1 > EZY_MAX_MSGNO) {
      kmb_log(kNotSaved + std::string("board ") + std::to_string(board) + " (" + echo_id() +
              ") is full: its numbers end at " + std::to_string(EZY_MAX_MSGNO) + ".");
      return 0;
    }
    msg->msgno = uint32_t(records + 1);
  } else {
    if (msg->msgno == 0 || msg->msgno > records) {
      kmb_log(kNotSaved + std::string("number ") + std::to_string(msg->msgno) +
              " is not in board " + std::to_string(board) + " (" + echo_id() + ").");
      return 0;
    }
    uint8_t rec[EZY_HDR_SIZE];
    if (s.hdr.read_at((msg->msgno - 1) * uint64_t(EZY_HDR_SIZE), rec, EZY_HDR_SIZE) !=
        EZY_HDR_SIZE) {
      report_write_error(s.header);
      return 0;
    }
    stored = EzyHeader::decode(rec);
  }

  EzyHeader h;
  ezy_attr_to_header(msg->attr, (area_kind & AREA_NET) != 0, (area_kind & AREA_ECHO) != 0,
                     h.msg_attr, h.net_attr);
  if (mode & KMSG_DELETE) h.msg_attr |= EZY_MSG_DELETED;
  h.written = ezy_from_stamp(unix_to_ftn_stamp(msg->written));
  h.received = ezy_from_stamp(unix_to_ftn_stamp(msg->arrived));
  h.to = msg->to_name;
  h.from = msg->from_name;
  h.subject = msg->subject;
  h.orig = msg->orig;
  h.dest = msg->dest;
  h.prev_reply = uint16_t(msg->reply_to);
  h.next_reply = uint16_t(msg->replies[0]);
  h.cost = uint16_t(msg->cost);
  // A rewrite keeps the text where the base has it now, whatever an older
  // copy of the record says.
  h.start = is_new ? 0 : stored.start;
  h.length = is_new ? 0 : stored.length;

  // The text and the header through the journal: a save that cannot finish
  // (a full disk) takes back what it wrote, so no part of a text stays at
  // the end of the text file and a text rewritten in place gets its old
  // bytes again.
  BaseSaveJournal journal;
  if ((mode & KMSG_TXT) && !(mode & KMSG_DELETE)) {
    const char* text = msg->text ? msg->text : "";
    const uint64_t n = std::strlen(text) + 1;
    uint64_t start = (is_new || n > h.length) ? s.txt.size() : h.start;
    if (start + n > UINT32_MAX) {
      kmb_log(kNotSaved + s.text + " cannot grow past 4 GiB.");
      return 0;
    }
    if (!journal.write(s.txt, start, text, size_t(n))) {
      report_write_error(s.text);
      journal.undo();
      return 0;
    }
    h.start = uint32_t(start);
    h.length = uint32_t(n);
  }
  uint8_t rec[EZY_HDR_SIZE];
  h.encode(rec);
  if (!journal.write(s.hdr, (msg->msgno - 1) * uint64_t(EZY_HDR_SIZE), rec, EZY_HDR_SIZE)) {
    report_write_error(s.header);
    journal.undo();
    return 0;
  }
  journal.commit();
  msg->txt_start = h.start;
  msg->txt_length = h.length;
  bool ok = update_base_files(count_fd, count_path, *msg);
  if (is_new) {
    ++s.posted;
    if (msgno_list) msgno_list->append(msg->msgno);
  }
  return ok ? 1 : 0;
}

bool EzycomArea::update_base_files(int count_fd, const std::string& count_path, const KMsg& msg) {
  EzycomSlot& s = *data;
  bool ok = true;
  {
    std::string path = base_file("MSGEXPRT.BBS");
    int fd = open_base_file(path, platform::open_wronly | platform::open_creat,
                            platform::share_deny_none);
    if (fd < 0) return false;
    const uint8_t one = 1;
    if (platform::write_file_at(fd, &one, 1, int64_t(board - 1)) != 1) {
      report_write_error(path);
      ok = false;
    }
    platform::close_file(fd);
  }
  {
    std::string path = base_file("MSGFAST.BBS");
    int fd = open_base_file(path, platform::open_wronly | platform::open_creat,
                            platform::share_deny_write);
    if (fd < 0) return false;
    auto rec = ezy_fast_record(msg.to_name, uint16_t(board), uint16_t(msg.msgno));
    int64_t end = platform::handle_length(fd);
    if (end < 0 || platform::write_file_at(fd, rec.data(), rec.size(), end) != int64_t(rec.size())) {
      report_write_error(path);
      ok = false;
    }
    platform::close_file(fd);
  }
  uint8_t v[2];
  put_le16(v, uint16_t(s.hdr.size() / EZY_HDR_SIZE));
  if (platform::write_file_at(count_fd, v, 2, int64_t(board - 1) * 2) != 2) {
    report_write_error(count_path);
    ok = false;
  }
  return ok;
}

int EzycomArea::save_hdr(int mode, KMsg* msg) {
  FuncTrackScope track("EzycomSaveHdr");
  return save(mode | KMSG_HDR, msg);
}

int EzycomArea::save_msg(int mode, KMsg* msg) {
  FuncTrackScope track("EzycomSaveMsg");
  return save(mode | KMSG_HDR | KMSG_TXT, msg);
}

int EzycomArea::del_msg(KMsg* msg) {
  FuncTrackScope track("EzycomDelMsg");
  return save(KMSG_DELETE | KMSG_HDR, msg);
}
