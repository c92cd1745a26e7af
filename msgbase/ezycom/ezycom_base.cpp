// Start and exit entries, the board files and their reopening lock, the
// scans with LASTCOMB.BBS, the last-read save and the user look-up of
// Ezycom areas.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "foundation/util/app_hooks.h"
#include "foundation/util/byte_order.h"
#include "foundation/util/error_text.h"
#include "foundation/util/func_track.h"
#include "foundation/util/kfile.h"
#include "foundation/util/ktag.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "msgbase/ezycom/ezycom_area.h"
#include "msgbase/users/user_file_lookup.h"
#include "platform/file.h"

namespace {

std::shared_ptr<EzycomWide> g_wide;

const char kFormat[] = "Ezycom";
const char kOpenText[] = "! A Ezycom msgbase file could not be opened.";

std::string with_separator(const char* path) {
  std::string p = path ? path : "";
  if (!p.empty()) add_backslash(p);
  return p;
}

// The directory EZY names: its value up to the first blank (options may
// follow), with a separator; empty when EZY is not set.
std::string ezycom_dir() {
  const char* ezy = std::getenv("EZY");
  if (!ezy || !*ezy) return "";
  std::string d = ezy;
  d = d.substr(0, d.find(' '));
  return with_separator(d.c_str());
}

// The format version from the configuration file: its first bytes are the
// version as a counted string of at most 8 characters.
int config_version() {
  std::string dir = ezycom_dir();
  std::string name;
  const char* task = std::getenv("TASK");
  if (task && *task) {
    std::string numbered = add_path(dir.c_str(), strprintf("CONFIG.%u", unsigned(std::atoi(task))).c_str());
    if (file_exists(numbered.c_str())) name = numbered;
  }
  if (name.empty()) name = add_path(dir.c_str(), "CONFIG.EZY");
  kfile f;
  if (f.open(name.c_str(), platform::open_rdonly | platform::open_binary, kmb_settings.share_mode) <
      0)
    return 102;
  uint8_t raw[9] = {};
  int32_t got = f.read(raw, sizeof raw);
  if (got < 1) return 102;
  size_t n = std::min<size_t>({raw[0], 8, size_t(got - 1)});
  std::string text(reinterpret_cast<const char*>(raw + 1), n);
  return text.substr(0, 4).compare("1.10") >= 0 ? 110 : 102;
}

}  // namespace

void EzycomInit(const char* msg_path, const char* user_path, int user_number) {
  FuncTrackScope track("EzycomInit");
  auto w = std::make_shared<EzycomWide>();
  w->msg_path = with_separator(msg_path);
  w->user_path = with_separator(user_path);
  w->version = config_version();
  w->boards = ezy_boards(w->version);
  w->user = std::make_unique<EzycomUser>();
  w->user->version = w->version;
  w->user_number = user_number < 0 ? 0 : uint32_t(user_number);
  if (user_number == -1) {
    // The extension file first: a user added now gets its extension record.
    kfile ext;
    std::string ext_path = add_path(w->user_path.c_str(), generated_name("USERSEXT.BBS").c_str());
    if (ext.open(ext_path.c_str(), platform::open_rdwr | platform::open_creat | platform::open_binary,
                 kmb_settings.share_mode) >= 0) {
      w->user->ext_handle = ext.handle();
      w->user_number =
          kuser_find_or_add(*w->user, add_path(w->user_path.c_str(), generated_name("USERS.BBS").c_str()),
                            kmb_settings.main_user());
      w->user->ext_handle = -1;
    }
  }
  g_wide = std::move(w);
}

void EzycomExit() { g_wide.reset(); }

EzycomWide* EzycomWideState() { return g_wide.get(); }

// Areas live until the program ends, past EzycomExit: one still attached
// gives its files and its slot back without writing anything.
EzycomArea::~EzycomArea() { detach(); }

std::string EzycomArea::base_file(const char* name) const {
  return add_path(wide->msg_path.c_str(), generated_name(name).c_str());
}

std::string EzycomArea::user_file(const char* name) const {
  return add_path(wide->user_path.c_str(), generated_name(name).c_str());
}

bool EzycomArea::attach() {
  if (!attach_to(g_wide, kFormat, echo_id() + ", board " + std::to_string(board), KMB_HERE()))
    return false;
  data->access = platform::open_rdonly;
  data->share = platform::share_deny_none;
  claim_board();
  return true;
}

void EzycomArea::detach() {
  raw_close();
  kmb_driver_area::detach();
}

void EzycomArea::claim_board() {
  EzycomSlot& s = *data;
  EzyBoardFiles f = ezy_board_files(wide->version, board);
  std::string dir = wide->msg_path + generated_name(f.dir);
  s.dir = dir;
  s.header = dir + "/" + generated_name(f.header);
  s.text = dir + "/" + generated_name(f.text);
  std::string why;
  if (board < 1 || board > uint32_t(wide->boards)) {
    // LASTCOMB holds the version's number of boards per user; a value past
    // them would land in the next user's record.
    why = "the base has boards 1 to " + std::to_string(wide->boards) + " only";
  } else {
    auto [it, added] = wide->pair_owner.emplace(f.pair, board);
    if (!added && it->second != board)
      why = "its files " + f.dir + "\\" + f.header + " belong to board " +
            std::to_string(it->second);
  }
  s.usable = why.empty();
  if (!s.usable && !refusal_reported_) {
    refusal_reported_ = true;
    kmb_log("! Ezycom board " + std::to_string(board) + " (" + echo_id() +
            ") cannot be used: " + why + ".");
  }
}

bool EzycomArea::raw_open_once() {
  EzycomSlot& s = *data;
  for (int pass = 0;; ++pass) {
    int access = s.access | platform::open_binary;
    if (!file_exists(s.header.c_str())) access |= platform::open_creat;
    int hfd = kmb_open_file(s.header, access, s.share);
    int tfd = hfd >= 0 ? kmb_open_file(s.text, access, s.share) : -1;
    if (tfd >= 0) {
      s.hdr.adopt(hfd);
      s.txt.adopt(tfd);
      return true;
    }
    int e = errno;
    // An empty header file without its text file is a pair another writer
    // is making this moment: busy, not broken.
    if (hfd >= 0 && e == ENOENT && platform::handle_length(hfd) == 0) e = EACCES;
    if (hfd >= 0) platform::close_file(hfd);
    if (e == EACCES || file_exists(base_file("EZYMSG.NOW").c_str())) {
      errno = EACCES;
      return false;
    }
    if (pass == 0) {
      // Another writer may be making it at the same moment: either way, once
      // it is there the pair may be tried again.
      if (!is_directory(s.dir.c_str())) make_dir(s.dir.c_str());
      if (is_directory(s.dir.c_str())) continue;
    }
    errno = e;
    return false;
  }
}

bool EzycomArea::open_with_retry() {
  FuncTrackScope track("EzycomTestRawOpen");
  uint32_t attempt = 0;
  for (;;) {
    if (raw_open_once()) {
      if (attempt) RetryLockedFile(0, 0, data->header.c_str());
      return true;
    }
    int e = errno;
    if ((data->access & platform::open_access_mask) != platform::open_rdonly && kmb_cannot_write(data->header, e)) {
      // Only the saves need writing: the board stays readable.
      if (attempt) RetryLockedFile(0, 0, data->header.c_str());
      data->read_only = e;
      return false;
    }
    if (platform::is_access_denied(e) && RetryLockedFile(++attempt, 0, data->header.c_str()))
      continue;
    if (attempt) RetryLockedFile(0, 0, data->header.c_str());
    kmb_fatal(int(err_kind::open), KMB_HERE(), [this] { raw_close(); }, kOpenText, data->header,
              e);
    return false;
  }
}

void EzycomArea::raw_close() {
  if (!data) return;
  data->hdr.close();
  data->txt.close();
}

bool EzycomArea::reopen(int access, int share) {
  raw_close();
  data->access = access;
  data->share = share;
  return open_with_retry();
}

int EzycomArea::open_base_file(const std::string& path, int access, int share) {
  FuncTrackScope track("EzycomTestOpen");
  KmbFileReport report{KMB_HERE(), kOpenText, [this] { raw_close(); }};
  return kmb_open_retry(path, access | platform::open_binary, share, KmbRetryOn::kAnyFailure,
                        report);
}

void EzycomArea::open() {
  FuncTrackScope track("EzycomOpen");
  open_first(kFormat, KMB_HERE());
}

bool EzycomArea::first_open() { return !data->usable || open_with_retry(); }

void EzycomArea::close() {
  FuncTrackScope track("EzycomClose");
  close_last(kFormat, KMB_HERE());
}

void EzycomArea::last_close() {
  save_lastread();
  raw_close();
}

void EzycomArea::suspend() {
  FuncTrackScope track("EzycomSuspend");
  if (data) last_close();
}

void EzycomArea::resume() {
  FuncTrackScope track("EzycomResume");
  if (!data || !data->usable) return;
  if (!raw_open_once())
    kmb_fatal(int(err_kind::open), KMB_HERE(), [this] { raw_close(); }, kOpenText, data->header,
              errno);
}

void EzycomArea::lock() {
  FuncTrackScope track("EzycomLock");
  if (!data || !data->usable || data->locked || data->read_only) return;
  if (reopen(platform::open_rdwr, platform::share_deny_write)) {
    data->locked = 1;
    return;
  }
  // Given up (a test's hook returned): the area goes back to reading.
  data->access = platform::open_rdonly;
  data->share = platform::share_deny_none;
  raw_open_once();
}

void EzycomArea::unlock() {
  FuncTrackScope track("EzycomUnlock");
  if (!data || !data->usable || !data->locked) return;
  data->locked = 0;
  reopen(platform::open_rdonly, platform::share_deny_none);
}

void EzycomArea::raw_scan(bool fill) {
  FuncTrackScope track("EzycomRawScan");
  bool opened_here = false;
  if (!data) {
    if (!attach()) return;
    opened_here = true;
    // The count needs only the header file, read as it stands: a board
    // nobody wrote to yet gets no files from a scan.
    if (data->usable && file_exists(data->header.c_str())) {
      int fd = kmb_open_file(data->header, platform::open_rdonly | platform::open_binary,
                             platform::share_deny_none);
      if (fd >= 0) data->hdr.adopt(fd);
    }
  }
  EzycomSlot& s = *data;
  s.hdr.refresh();
  const uint32_t n = s.usable ? uint32_t(std::min<uint64_t>(s.hdr.size() / EZY_HDR_SIZE, EZY_MAX_MSGNO)) : 0;
  if (fill && msgno_list) {
    uint32_t* out = msgno_list->resize(n);
    for (uint32_t i = 0; i < n; ++i) out[i] = i + 1;
  }
  if (msgno_list) msgno_list->set_second_count(n);

  kfile lc;
  if (s.usable && lc.open(user_file("LASTCOMB.BBS").c_str(),
                          platform::open_rdonly | platform::open_binary,
                          platform::share_deny_none) >= 0) {
    uint8_t v[2] = {0, 0};
    uint64_t at = ezy_lastcomb_offset(wide->version, wide->user_number, board);
    uint32_t value = lc.lseek(int64_t(at), SEEK_SET) == int64_t(at) && lc.read(v, 2) == 2 ? get_le16(v) : 0;
    uint32_t mark = value ? value - 1 : 0;
    // The numbers are 1 to n: the rule of the first number at or above
    // the mark needs no walk.
    if (n == 0) {
      lastread_index = 0;
      lastread_msgno = 0;
    } else if (mark > n) {
      lastread_index = n;
      lastread_msgno = 0;
    } else if (mark == 0) {
      lastread_index = 0;
      lastread_msgno = 1;
    } else {
      lastread_index = mark;
      lastread_msgno = mark;
    }
  }
  if (!fill && msgno_list) {
    msgno_list->reset();
    msgno_list->set_second_count(n);
  }
  if (opened_here) detach();
}

void EzycomArea::scan() { raw_scan(true); }

void EzycomArea::scan_area() { raw_scan(false); }

// This format keeps no addressee index a scan could use: no personal list.
void EzycomArea::scan_area_pm() { raw_scan(false); }

void EzycomArea::new_msgno(KMsg* msg) {
  if (!data) return;
  data->hdr.refresh();
  msg->msgno = uint32_t(data->hdr.size() / EZY_HDR_SIZE + 1);
}

void EzycomArea::save_lastread() {
  FuncTrackScope track("EzycomSaveLastread");
  if (!data || !data->usable || !wide) return;
  std::string path = user_file("LASTCOMB.BBS");
  int fd = open_base_file(path, platform::open_rdwr | platform::open_creat,
                          platform::share_deny_none);
  if (fd < 0) return;
  kfile lc(fd);
  uint32_t number = msgno_list ? msgno_list->at(lastread_index) : 0;
  uint8_t v[2];
  put_le16(v, uint16_t(number + 1));
  uint64_t at = ezy_lastcomb_offset(wide->version, wide->user_number, board);
  if (lc.lseek(int64_t(at), SEEK_SET) != int64_t(at) || lc.write(v, 2) != 2)
    report_write_error(path);
  lc.close();

  if (!data->posted || !wide->user) return;
  kfile users, ext;
  if (ext.open(user_file("USERSEXT.BBS").c_str(), platform::open_rdwr | platform::open_binary,
               platform::share_deny_none) < 0 ||
      users.open(user_file("USERS.BBS").c_str(), platform::open_rdonly | platform::open_binary,
                 platform::share_deny_none) < 0)
    return;
  EzycomUser& u = *wide->user;
  u.handle = users.handle();
  u.ext_handle = ext.handle();
  // The record count comes from a walk; the user number alone skipped it.
  if (u.record_count() <= wide->user_number) u.find("", nullptr, 0, false);
  if (u.seek(wide->user_number) && u.current_record() < u.record_count() &&
      u.add_posted(data->posted))
    data->posted = 0;
  else if (!u.problem().empty())
    kmb_log("! " + user_file("USERSEXT.BBS") + ": " + u.problem() + ".");
  u.handle = -1;
  u.ext_handle = -1;
}

void EzycomArea::report_write_error(const std::string& file) {
  kmb_report_file_error("! A Ezycom msgbase file could not be written.", file, errno);
}

char* EzycomArea::user_lookup(char* name) {
  if (!name || !g_wide || !g_wide->user) return nullptr;
  const EzycomWide& w = *g_wide;
  return kuser_complete_name(*g_wide->user,
                             add_path(w.user_path.c_str(), generated_name("USERS.BBS").c_str()),
                             name, 36)
             ? name
             : nullptr;
}
