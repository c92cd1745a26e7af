// Start and done entries, opening and closing with the shared Users file,
// the scans with the last-read file and the user look-up of AdeptXBBS areas.
#include "msgbase/xbbs/xbbs_area.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "foundation/util/error_text.h"
#include "foundation/util/func_track.h"
#include "foundation/util/ktag.h"
#include "foundation/util/paths.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/users/user_file_lookup.h"
#include "platform/file.h"

namespace {

std::shared_ptr<XbbsWide> g_wide;

const char kFormat[] = "AdeptXBBS";
const char kOpenText[] = "! An AdeptXBBS msgbase file could not be opened.";
const char kLastreadText[] = "! The AdeptXBBS last-read file could not be opened.";

std::string users_path(const XbbsWide& w) { return w.directory + "Users"; }

bool open_users(XbbsWide& w) {
  return w.users.open(users_path(w).c_str(), platform::open_rdonly | platform::open_binary,
                      kmb_settings.share_mode) >= 0;
}

}  // namespace

void XbbsInit(const char* directory, int32_t user_number) {
  FuncTrackScope track("XbbsInit");
  g_wide = std::make_shared<XbbsWide>();
  XbbsWide& w = *g_wide;
  // A directory: the names inside it are joined with one separator.
  w.directory = directory ? directory : "";
  add_backslash(w.directory);
  if (user_number >= 0) {
    w.user_number = uint32_t(user_number);
    w.user_known = true;
    return;
  }
  const std::string& name = kmb_settings.main_user();
  if (!name.empty() && open_users(w)) {
    w.user.handle = w.users.handle();
    w.user_known = w.user.find(name.c_str(), nullptr, 0, false);
    w.user_number = w.user_known ? w.user.user_number() : 0;
    w.user.handle = -1;
    w.users.close();
  }
  // Record 0 belongs to another user: without our own record nothing is
  // written in anybody's place.
  if (!w.user_known)
    kmb_log("* User \"" + name + "\" not found in " + users_path(w) +
            "; no AdeptXBBS last-read value is kept.");
}

void XbbsExit() {
  FuncTrackScope track("XbbsExit");
  g_wide.reset();
}

void XbbsWideOpen() { FuncTrackScope track("XbbsWideOpen"); }

void XbbsWideClose() { FuncTrackScope track("XbbsWideClose"); }

XbbsWide* XbbsWideState() { return g_wide.get(); }

std::string XbbsArea::file_name(const char* ext) const {
  return base_path() + generated_name(ext);
}

bool XbbsArea::attach() {
  return attach_to(g_wide, kFormat, echo_id() + ", " + base_path(), KMB_HERE());
}

bool XbbsArea::raw_open() {
  FuncTrackScope track("XbbsRawOpen");
  KmbFileReport report{KMB_HERE(), kOpenText, [this] { raw_close(); }};
  BaseFile* files[3] = {&data->data, &data->index, &data->text};
  const char* exts[3] = {".Data", ".Index", ".Text"};
  for (int i = 0; i < 3; ++i) {
    if (files[i]->is_open()) continue;
    int read_only = 0;
    int fd = kmb_open_retry_or_read_only(file_name(exts[i]), KmbRetryOn::kAnyFailure, report, &read_only);
    if (fd < 0) return false;
    files[i]->adopt(fd);
    if (read_only) data->read_only = read_only;
  }
  XbbsWide& w = *wide;
  // A missing Users file is no error: nobody is found in it.
  if (w.users_open++ == 0 && open_users(w)) w.user.handle = w.users.handle();
  return true;
}

void XbbsArea::raw_close() {
  FuncTrackScope track("XbbsRawClose");
  if (!data) return;
  const bool was_open = data->data.is_open() || data->index.is_open() || data->text.is_open();
  data->data.close();
  data->index.close();
  data->text.close();
  if (!was_open || !wide) return;
  XbbsWide& w = *wide;
  if (w.users_open == 1) {
    w.users.close();
    w.user.handle = -1;
  }
  if (w.users_open > 0) --w.users_open;
}

void XbbsArea::refresh() {
  FuncTrackScope track("XbbsRefresh");
  XbbsSlot& s = *data;
  s.data.refresh();
  s.index.refresh();
  s.text.refresh();
  s.count = uint32_t(std::min<uint64_t>(s.index.size() / XBBS_INDEX_SIZE, 0xFFFFFFFFu));
  const uint64_t headers = s.data.size() / XBBS_HEADER_SIZE;
  if (headers < s.count || s.data.size() % XBBS_HEADER_SIZE || s.index.size() % XBBS_INDEX_SIZE) {
    kmb_log("! An AdeptXBBS msgbase looks damaged.");
    kmb_log(": " + base_path() + ".");
    kmb_log(": " + file_name(".Data") + " holds " + std::to_string(s.data.size()) + " bytes, " +
            file_name(".Index") + " " + std::to_string(s.index.size()) +
            "; they are not whole records of one count.");
  }
}

void XbbsArea::open() {
  FuncTrackScope track("XbbsOpen");
  open_first(kFormat, KMB_HERE());
}

bool XbbsArea::first_open() {
  if (!raw_open()) return false;
  refresh();
  return true;
}

void XbbsArea::close() {
  FuncTrackScope track("XbbsClose");
  close_last(kFormat, KMB_HERE());
}

void XbbsArea::last_close() {
  save_lastread();
  raw_close();
}

void XbbsArea::suspend() {
  FuncTrackScope track("XbbsSuspend");
  if (data) save_lastread();
}

void XbbsArea::save_lastread() {
  FuncTrackScope track("XbbsSaveLastread");
  // An area on a read-only disk keeps no mark of ours.
  if (!data || !wide || !wide->user_known || data->read_only) return;
  kmb_write_lastread(file_name(".LMR"), (uint64_t(wide->user_number) + 1) * 4,
                     msgno_list ? msgno_list->at(lastread_index) : 0, kLastreadText,
                     "! An AdeptXBBS msgbase file could not be written.");
}

uint32_t XbbsArea::read_lastread() const {
  if (!wide->user_known) return 0;
  return kmb_read_lastread(file_name(".LMR"), (uint64_t(wide->user_number) + 1) * 4, kLastreadText);
}

void XbbsArea::new_msgno(KMsg* msg) {
  if (!data || !msg) return;
  // The count as the files stand now: another program may have added some.
  data->index.refresh();
  data->data.refresh();
  const uint64_t n = std::max(data->index.size() / XBBS_INDEX_SIZE, data->data.size() / XBBS_HEADER_SIZE);
  msg->msgno = uint32_t(std::min<uint64_t>(n + 1, 0xFFFFFFFFu));
}

void XbbsArea::raw_scan(bool full) {
  FuncTrackScope track("XbbsRawScan");
  const bool opened_here = data == nullptr;
  uint32_t n = 0;
  if (opened_here) {
    if (!attach()) return;
    // A closed area's count is the length of its index, nothing more.
    kfile f;
    if (f.open(file_name(".Index").c_str(), platform::open_rdonly | platform::open_binary,
               kmb_settings.share_mode) >= 0) {
      const int64_t size = f.filelength();
      n = size > 0 ? uint32_t(std::min<uint64_t>(uint64_t(size) / XBBS_INDEX_SIZE, 0xFFFFFFFFu)) : 0;
    }
  } else {
    n = data->count;
  }
  // Numbers are 1 to n, so the mark's place needs no walk: a mark on a
  // record is its position, one above them all is the last.
  const uint32_t mark = read_lastread();
  if (full && msgno_list) {
    uint32_t* out = msgno_list->resize(n);
    for (uint32_t i = 0; i < n; ++i) out[i] = i + 1;
  }
  if (msgno_list) msgno_list->set_second_count(n);
  if (mark == 0) {
    lastread_index = 0;
    lastread_msgno = n ? 1 : 0;
  } else if (mark <= n) {
    lastread_index = mark;
    lastread_msgno = mark;
  } else {
    lastread_index = n;
    lastread_msgno = 0;
  }
  if (opened_here) detach();
}

void XbbsArea::scan() {
  FuncTrackScope track("XbbsScan");
  raw_scan(true);
}

void XbbsArea::scan_area() {
  FuncTrackScope track("XbbsScanArea");
  raw_scan(false);
}

void XbbsArea::scan_area_pm() {
  FuncTrackScope track("XbbsScanAreaPM");
  const bool was_open = data != nullptr;
  raw_scan(true);
  if (msgno_list && !was_open) msgno_list->reset();
}

char* XbbsArea::user_lookup(char* name) {
  if (!name || !g_wide) return nullptr;
  XbbsUser& user = g_wide->user;
  // A handle of its own, read-only; the shared one stays as it was.
  const int shared = user.handle;
  const bool found = kuser_complete_name(user, users_path(*g_wide), name, 36);
  user.handle = shared;
  return found ? name : nullptr;
}
