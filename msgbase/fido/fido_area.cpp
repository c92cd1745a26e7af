// The *.MSG driver's start and done entries, opening, closing, the scan with
// the last-read file, the high-water mark and the user look-up.
#include "msgbase/fido/fido_area.h"

#include <cerrno>
#include <cstring>

#include "foundation/util/app_hooks.h"
#include "foundation/util/byte_order.h"
#include "foundation/util/error_text.h"
#include "foundation/util/ktag.h"
#include "foundation/util/paths.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/users/user_file_lookup.h"
#include "platform/dir.h"
#include "platform/file.h"
#include "platform/path_case.h"

namespace {

std::shared_ptr<FidoWide> g_wide;

const char kFormat[] = "*.MSG";

// A stored or configured directory as a Linux path ending in '/'.
std::string with_separator(const std::string& stored) {
  std::string path = native_path(stored);
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

std::string user_file_path(const FidoWide& w) {
  return with_separator(w.system_path) + platform::generated_name("USER.BBS");
}

// Reads the 16-bit last-read entry `user` of an open last-read file; 0 when
// the file does not reach it.
uint16_t read_lastread_entry(int fd, uint32_t user) {
  uint8_t b[2] = {0, 0};
  if (platform::seek_file(fd, int64_t{user} * 2, SEEK_SET) < 0) return 0;
  if (platform::read_file(fd, b, 2) != 2) return 0;
  return get_le16(b);
}

}  // namespace

void FidoInit(const char* lastread_name, int highwater, int nul_to_lf, int32_t user_number,
              const char* system_path) {
  g_wide = std::make_shared<FidoWide>();
  FidoWide& w = *g_wide;
  w.lastread_name = lastread_name && *lastread_name ? lastread_name : "LASTREAD";
  w.highwater = highwater;
  w.nul_to_lf = nul_to_lf;
  w.system_path = system_path ? system_path : "";
  w.user = std::make_unique<MaximusUser>();
  w.user_number = user_number < 0 ? 0 : static_cast<uint32_t>(user_number);
  if (user_number == -1)
    w.user_number = kuser_find_or_add(*w.user, user_file_path(w), kmb_settings.main_user());
}

void FidoExit() { g_wide.reset(); }

FidoWide* FidoWideState() { return g_wide.get(); }

int FidoTestOpen(const std::string& path, int access, int share, bool fatal, platform::path_info* info) {
  uint32_t attempt = 0;
  for (;;) {
    // A message is a plain file of the folder: a link planted under a
    // message's name never leads us to another file.
    int fd = platform::open_file(native_path(path).c_str(),
                                 access | platform::open_binary | platform::open_nofollow, share,
                                 platform::perm_rw, info);
    if (fd >= 0) {
      if (attempt) RetryLockedFile(0, 0, path.c_str());
      return fd;
    }
    int e = errno;
    if (platform::is_access_denied(e)) {
      if (RetryLockedFile(++attempt, 0, path.c_str())) continue;
      fatal = true;  // the user gave up waiting
    } else if (attempt) {
      RetryLockedFile(0, 0, path.c_str());
    }
    if (fatal)
      kmb_fatal(int(err_kind::open), KMB_HERE(), nullptr,
                "! A Fido message file could not be opened.", path, e);
    errno = e;
    return -1;
  }
}

std::string FidoArea::directory() const { return with_separator(base_path()); }

std::string FidoArea::msg_path(uint32_t number) const {
  return directory() + fido_msg_name(number);
}

bool FidoArea::attach() {
  if (data) return true;
  if (!g_wide) {
    // The application starts every kind that has areas; a test that forgot
    // to gets a working default rather than a crash.
    FidoInit("LASTREAD", 0, 0, 0, "");
  }
  return attach_to(g_wide, kFormat, echo_id() + ", " + base_path(), KMB_HERE());
}

void FidoArea::open() { open_first(kFormat, KMB_HERE()); }

void FidoArea::close() { close_last(kFormat, KMB_HERE()); }

void FidoArea::suspend() {
  if (data) save_lastread();
}

void FidoArea::save_lastread() {
  if (!wide || !msgno_list) return;
  std::string path = directory() + native_path(wide->lastread_name);
  int fd = platform::open_file(path.c_str(),
                               platform::open_rdwr | platform::open_creat | platform::open_binary,
                               kmb_settings.share_mode, platform::perm_rw);
  if (fd < 0) return;
  uint32_t number = msgno_list->at(lastread_index);
  uint8_t b[2];
  put_le16(b, static_cast<uint16_t>(number));
  if (platform::seek_file(fd, int64_t{wide->user_number} * 2, SEEK_SET) >= 0)
    (void)platform::write_file(fd, b, 2);  // like a file not opened: the mark is only lost
  platform::close_file(fd);
}

void FidoArea::scan() {
  if (!data) return;
  KTag scratch;
  KTag& list = msgno_list ? *msgno_list : scratch;
  list.reset();
  platform::dir_reader dir;
  if (dir.open(directory())) {
    // One read of the directory: its names, and the kinds it tells with
    // them. Plain files only: a link named like a message may lead
    // anywhere.
    std::string name;
    bool plain = false;
    while (dir.next_name(&name, &plain)) {
      if (!plain) continue;
      uint32_t n = fido_msg_number(name);
      if (n) list.append(n);
    }
    dir.close();
  }
  list.sort();
  list.elim_dups();  // "5.msg" beside "5.MSG": one message number
  list.resize(list.count());

  uint32_t stored = 0;
  std::string lr_path = directory() + native_path(wide->lastread_name);
  int fd = platform::open_file(lr_path.c_str(), platform::open_rdonly | platform::open_binary,
                               kmb_settings.share_mode, platform::perm_rw);
  if (fd >= 0) {
    stored = read_lastread_entry(fd, wide->user_number);
    platform::close_file(fd);
  }
  kmb_lastread_pos pos = kmb_lastread_position(list.entries(), list.count(), stored);
  lastread_index = pos.index;
  lastread_msgno = pos.msgno;

  data->highwater_mark = read_highwater_mark();

  if (kmb_settings.scan_log) {
    uint32_t count = list.count();
    kmb_log(kmb_scan_log_line(echo_id(), count, lastread_index, list.at(1), list.at(count),
                              stored, wide->user_number, -1, false));
  }
}

int32_t FidoArea::read_highwater_mark() {
  if (!is_echo() || !wide || !wide->highwater) return -1;
  int fd = FidoTestOpen(msg_path(1), platform::open_rdonly, kmb_settings.share_mode, false);
  if (fd < 0) return -1;
  uint8_t raw[FIDO_HDR_SIZE] = {};
  int64_t got = platform::read_file(fd, raw, sizeof raw);
  platform::close_file(fd);
  FidoMsgHeader h;
  decode_fido_header(raw, got > 0 ? static_cast<size_t>(got) : 0, &h);
  return h.reply_to;
}

void FidoArea::scan_area() {
  if (refcount > 0) {
    // Open already: its list is the reader's and must stay filled.
    scan();
    return;
  }
  bool attached_here = !data;
  attach();
  scan();
  if (msgno_list) msgno_list->reset();
  if (attached_here) detach();
}

void FidoArea::new_msgno(KMsg* msg) {
  uint32_t highest = msgno_list ? msgno_list->at(msgno_list->count()) : 0;
  // No number is left above the highest one: 0 says so (see save_new).
  uint32_t n = highest + 1;
  while (n != 0 && platform::path_exists(msg_path(n).c_str())) ++n;
  msg->msgno = n;
}

void FidoArea::write_highwater(bool highest) {
  if (!is_echo()) return;
  open();
  if (refcount == 0) return;
  KMsg hw{};
  hw.msgno = 1;
  if (load_hdr(&hw) && msgno_list && msgno_list->count()) {
    hw.reply_to = highest ? msgno_list->at(msgno_list->count()) : msgno_list->at(1);
    save_hdr(KMSG_KEEP, &hw);
  }
  kmsg_reset(hw);
  close();
}

void FidoArea::set_highwater() { write_highwater(true); }

void FidoArea::reset_highwater() { write_highwater(false); }

char* FidoArea::user_lookup(char* name) {
  if (!name) return nullptr;
  if (!g_wide) return nullptr;
  FidoWide& w = *g_wide;
  // The found name replaces the pattern typed into the To field; user names
  // hold at most 35 characters, which every name field has room for.
  return kuser_complete_name(*w.user, user_file_path(w), name, FIDO_NAME_MAX + 1) ? name : nullptr;
}
