// Writing and deleting *.MSG message files.
//
// Tossers write into the same directory at the same time, so a new message
// claims its number by creating its file exclusively, and a message that is
// rewritten in full is written beside its old file and renamed over it: a
// crash or a full disk never leaves the only copy cut short.
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/dates.h"
#include "foundation/util/error_text.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/fido/fido_area.h"
#include "platform/file.h"

namespace {

// New numbers tried before the saver gives up: only a directory flooded with
// foreign files named like messages gets there.
constexpr uint32_t kMaxNumberTries = 100000;

FidoMsgHeader header_of(const KMsg& m, bool opus) {
  FidoMsgHeader h;
  h.attr = static_cast<uint16_t>(m.attr.word[0]);
  h.from_name.assign(m.from_name, strnlen(m.from_name, sizeof m.from_name));
  h.to_name.assign(m.to_name, strnlen(m.to_name, sizeof m.to_name));
  h.subject.assign(m.subject, strnlen(m.subject, sizeof m.subject));
  // The header holds the addresses as stored (a point under its fakenet
  // address, a netmail routed to a zone gate); a record that sets only the
  // addresses as shown stores those.
  const ftn_addr& o = m.orig_stored.net ? m.orig_stored : m.orig;
  const ftn_addr& d = m.dest_stored.net ? m.dest_stored : m.dest;
  h.orig_zone = static_cast<uint16_t>(o.zone);
  h.orig_net = static_cast<uint16_t>(o.net);
  h.orig_node = static_cast<uint16_t>(o.node);
  h.orig_point = static_cast<uint16_t>(o.point);
  h.dest_zone = static_cast<uint16_t>(d.zone);
  h.dest_net = static_cast<uint16_t>(d.net);
  h.dest_node = static_cast<uint16_t>(d.node);
  h.dest_point = static_cast<uint16_t>(d.point);
  h.reply_to = static_cast<uint16_t>(m.reply_to);
  h.next_reply = static_cast<uint16_t>(m.replies[0]);
  h.cost = static_cast<uint16_t>(m.cost);
  h.times_read = static_cast<uint16_t>(m.times_read);
  if (opus) {
    h.set_opus_written(unix_to_ftn_stamp(m.written).raw);
    h.set_opus_arrived(unix_to_ftn_stamp(m.arrived).raw);
  }
  h.date_text = fido_date_text(m.written);
  return h;
}

// Writes header and (with text) the text and its NUL at offset 0 of `fd`.
bool write_message(int fd, const FidoMsgHeader& h, const KMsg& m, bool with_text) {
  uint8_t raw[FIDO_HDR_SIZE];
  encode_fido_header(h, raw);
  if (platform::seek_file(fd, 0, SEEK_SET) < 0) return false;
  if (platform::write_file(fd, raw, sizeof raw) != static_cast<int64_t>(sizeof raw)) return false;
  if (!with_text) return true;
  const char* text = m.text ? m.text : "";
  size_t n = std::strlen(text) + 1;
  return platform::write_file(fd, text, n) == static_cast<int64_t>(n);
}

// Opens the stored file `path` of a rewrite. A file that another program
// removed since we looked (a purge, its own renumbering) is not an error:
// -1 with *gone set. Any other failure is fatal, as every open for saving
// is; FidoTestOpen has reported a wait the user gave up.
int open_for_rewrite(const std::string& path, bool* gone) {
  *gone = false;
  int fd = FidoTestOpen(path, platform::open_rdwr, kmb_settings.share_mode, false);
  if (fd >= 0) return fd;
  int e = errno;
  if (e == ENOENT) {
    *gone = true;
  } else if (!platform::is_access_denied(e)) {
    kmb_fatal(int(err_kind::open), KMB_HERE(), nullptr,
              "! A Fido message file could not be opened.", path, e);
  }
  errno = e;
  return -1;
}

}  // namespace

int FidoArea::save_hdr(int mode, KMsg* msg) { return save(mode | KMSG_HDR, msg); }

int FidoArea::save_msg(int mode, KMsg* msg) { return save(mode | KMSG_HDR | KMSG_TXT, msg); }

int FidoArea::del_msg(KMsg* msg) { return save(KMSG_HDR | KMSG_DELETE, msg); }

int FidoArea::save(int mode, KMsg* msg) {
  if (!msg) return 0;
  bool attached_here = !data;
  if (attached_here) attach();
  int result;
  if (mode & KMSG_NEW) {
    result = save_new(mode, msg);
  } else if (msg->msgno == 0) {
    result = 0;
  } else if (mode & KMSG_DELETE) {
    std::string path = msg_path(msg->msgno);
    result = 1;
    if (platform::remove_file(path.c_str()) != 0) {
      // A read-only message; never a link's target (removing a link
      // succeeded above).
      platform::path_info info;
      if (platform::lstat_path(path.c_str(), &info) == 0 && info.is_regular)
        platform::set_read_only(path.c_str(), false);
      result = platform::remove_file(path.c_str()) == 0 ? 1 : 0;
    }
  } else {
    result = rewrite(mode, msg);
  }
  if (attached_here) detach();
  return result;
}

int FidoArea::save_new(int mode, KMsg* msg) {
  KMsg probe{};
  probe.msgno = 0;
  new_msgno(&probe);
  uint32_t n = probe.msgno;
  if (n == 0) return area_full(msg);
  // 1.msg holds the high-water mark of echo areas. Tossers that keep marks
  // skip 1.msg in netmail areas as well, so while marks are on a netmail
  // written there would never be sent.
  if (n == 1 && (!is_net() || (wide && wide->highwater))) n = 2;

  std::string path;
  int fd = -1;
  for (uint32_t tries = 0; tries < kMaxNumberTries && n != 0; ++tries, ++n) {
    path = msg_path(n);
    fd = platform::create_exclusive(path.c_str(), platform::perm_rw);
    // Taken by a tosser meanwhile, or a name planted there: the next number.
    if (fd >= 0 || errno != EEXIST) break;
  }
  if (fd < 0 && errno == EEXIST && n == 0) return area_full(msg);
  if (fd < 0) {
    int e = errno;
    kmb_fatal(int(err_kind::open), KMB_HERE(), nullptr,
              "! A Fido message file could not be opened.", path, e);
    return 0;
  }
  bool ok = write_message(fd, header_of(*msg, is_opus()), *msg, (mode & KMSG_TXT) != 0);
  int e = errno;
  if (platform::close_file(fd) != 0 && ok) {
    ok = false;
    e = errno;
  }
  if (!ok) {
    platform::remove_file(path.c_str());
    errno = e;
    save_os_error();
    report("! A Fido message file could not be written.", path, os_error_text());
    return 0;
  }
  if (msg->attr.word[0] & ATTR_LOK) platform::set_read_only(path.c_str(), true);
  if (msgno_list) msgno_list->append(n);
  msg->msgno = n;
  return 1;
}

int FidoArea::area_full(KMsg* msg) {
  uint32_t highest = msgno_list ? msgno_list->at(msgno_list->count()) : 0;
  report("! A message was not saved: the *.MSG area is full.", directory(),
         "no message number is left above " + std::to_string(highest ? highest : 0xFFFFFFFFu));
  msg->msgno = 0;
  return 0;
}

int FidoArea::rewrite(int mode, KMsg* msg) {
  std::string path = msg_path(msg->msgno);
  platform::path_info info;
  if (platform::lstat_path(path.c_str(), &info) == 0 && (info.is_link || !info.is_regular)) {
    // A link or a device under a message's name: writing would reach
    // whatever it leads to.
    report("! A Fido message file is not a plain file; it is not written.", path, "");
    return 0;
  }
  if (platform::stat_path(path.c_str(), &info) != 0) {
    // Deleted or renumbered by another program. A header alone would make a
    // broken message under a number that may now be another's; a full save
    // brings the whole message back.
    if (!(mode & KMSG_TXT)) return 0;
    info = platform::path_info{};
  }
  bool with_text = (mode & KMSG_TXT) != 0;
  // A text the loader had to cut, saved back unchanged, is no new text: the
  // stored one, longer than what was shown or holding a NUL, stays byte for
  // byte, and only the header is written.
  if (with_text && info.exists &&
      kmsg_cut_text_kept(*msg, FIDO_SCRATCH_TEXT_LEN, FIDO_SCRATCH_TEXT_CRC))
    with_text = false;
  if (info.exists && !with_text && info.size < static_cast<int64_t>(FIDO_HDR_SIZE)) {
    report("! A Fido message file is damaged; its header is not rewritten.", path,
           fido_header_problem_text(FIDO_HDR_SHORT, static_cast<size_t>(info.size)));
    return 0;
  }
  bool keep_date = info.exists && !(msg->attr.word[1] & ATTR1_UPD);
  int64_t old_mtime = info.mtime;
  if (info.read_only) platform::set_read_only(path.c_str(), false);
  FidoMsgHeader h = header_of(*msg, is_opus());

  bool ok;
  int e = 0;
  bool gone = false;
  if (!with_text) {
    int fd = open_for_rewrite(path, &gone);
    if (fd < 0) return 0;  // gone meanwhile: as above, a header alone makes nothing
    ok = write_message(fd, h, *msg, false);
    e = errno;
    if (ok && keep_date) (void)platform::set_handle_mtime(fd, old_mtime);  // the date is a courtesy
    if (platform::close_file(fd) != 0 && ok) {
      ok = false;
      e = errno;
    }
  } else {
    // Held while the new copy is made, so a program that has the message
    // open with a share mode that denies us makes us wait as any open does.
    int guard = -1;
    if (info.exists) {
      guard = open_for_rewrite(path, &gone);
      if (guard < 0 && !gone) return 0;  // gone meanwhile: the full copy brings it back
    }
    struct Close {
      int fd;
      ~Close() {
        if (fd >= 0) platform::close_file(fd);
      }
    } close_guard{guard};
    // The new copy goes beside the old one under a name that is no message.
    std::string tmp;
    int fd = platform::create_unique(directory(), "ktr", ".tmp", &tmp);
    if (fd < 0) {
      e = errno;
      kmb_fatal(int(err_kind::open), KMB_HERE(), nullptr,
                "! A Fido message file could not be opened.", directory(), e);
      return 0;
    }
    ok = write_message(fd, h, *msg, true);
    e = errno;
    if (ok && keep_date) (void)platform::set_handle_mtime(fd, old_mtime);  // the date is a courtesy
    if (platform::close_file(fd) != 0 && ok) {
      ok = false;
      e = errno;
    }
    // Replace only the file we hold. When it was gone, a tosser may have
    // written a new message under that number meanwhile: never over it.
    bool taken = false;
    if (ok) {
      bool replace = guard >= 0;
      int r = replace ? platform::rename_path(tmp.c_str(), path.c_str())
                      : platform::rename_noreplace(tmp.c_str(), path.c_str());
      if (r != 0) {
        ok = false;
        e = errno;
        taken = !replace && e == EEXIST;
      }
    }
    if (!ok) platform::remove_file(tmp.c_str());
    // Our message then gets a number of its own.
    if (taken) return save_new(mode, msg);
  }
  if (!ok) {
    if (info.read_only) platform::set_read_only(path.c_str(), true);
    errno = e;
    save_os_error();
    report("! A Fido message file could not be written.", path, os_error_text());
    return 0;
  }
  if (msg->attr.word[0] & ATTR_LOK) platform::set_read_only(path.c_str(), true);
  return 1;
}
