// The recipients' personal-mail files: one file per user in Personal_Mail,
// listing the messages waiting for that user. The file is named from the
// user's record in Users, as stored there, so one user has one file however
// the to field spelled the name, and a to field can never name another file
// ("..\Users" is a name like any other until it is found; as a file name
// it is refused). The file is opened inside Personal_Mail without following
// a symbolic link, and a file that is not a whole number of records is left
// as it is.
#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "foundation/util/app_hooks.h"
#include "foundation/util/error_text.h"
#include "foundation/util/func_track.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/xbbs/xbbs_area.h"
#include "platform/file.h"

namespace {

// A name that can be a plain file inside Personal_Mail: not empty, no
// directory separator or drive colon, no control character, not hidden
// and not "." or "..".
bool usable_file_name(const std::string& name) {
  if (name.empty() || name[0] == '.') return false;
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c == ':' || c < 32 || c == 127) return false;
  return true;
}

}  // namespace

void XbbsArea::personal_mail(const KMsg& msg, const XbbsHeader& h, bool add) {
  FuncTrackScope track("XbbsPersonalMail");
  XbbsWide& w = *wide;
  if (w.user.handle < 0 || !w.user.find(msg.to_name, nullptr, 0, false)) return;
  const std::string name = w.user.name();
  const std::string what = "! No personal mail was recorded for \"" + name + "\": ";
  if (!usable_file_name(name)) {
    kmb_log(what + "the name cannot be a file name in Personal_Mail.");
    return;
  }
  const std::string dir = w.directory + "Personal_Mail";
  if (!is_directory(dir.c_str())) {
    kmb_log(what + dir + " is missing.");
    return;
  }
  const std::string path = dir + "/" + name;
  kfile f;
  const int access = platform::open_rdwr | platform::open_binary | platform::open_nofollow |
                     (add ? platform::open_creat : 0);
  for (uint32_t attempt = 0;;) {
    if (f.open(path.c_str(), access, platform::share_deny_write) >= 0) {
      if (attempt) RetryLockedFile(0, 0, path.c_str());
      break;
    }
    const int e = f.status();
    // Only a file in use is worth waiting for; a link, a directory or a
    // missing file (when removing) are no reason to stop the program.
    if (!platform::is_access_denied(e)) {
      if (attempt) RetryLockedFile(0, 0, path.c_str());
      if (e != ENOENT || add) kmb_report_file_error(what + "its file could not be opened.", path, e);
      return;
    }
    if (!RetryLockedFile(++attempt, 0, path.c_str())) {
      kmb_fatal(int(err_kind::open), KMB_HERE(), [this] { raw_close(); },
                "! An AdeptXBBS msgbase file could not be opened.", path, e);
      return;
    }
  }
  const int64_t length = f.filelength();
  if (length < 0 || length % XBBS_PM_SIZE) {
    kmb_log(what + path + " is not a whole number of records; it is left as it is.");
    return;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  if (length && (f.lseek(0, SEEK_SET) != 0 || f.read(bytes.data(), uint32_t(length)) != length)) {
    kmb_report_file_error(what + "its file could not be read.", path, f.status());
    return;
  }
  std::vector<XbbsPmRecord> records;
  for (size_t at = 0; at < bytes.size(); at += XBBS_PM_SIZE)
    records.push_back(XbbsPmRecord::decode(&bytes[at]));
  auto it = std::find_if(records.begin(), records.end(), [&](const XbbsPmRecord& r) {
    return r.board == board && r.number == h.msgnum;
  });
  if (add) {
    XbbsPmRecord rec;
    rec.board = board;
    rec.number = h.msgnum;
    rec.from = h.from.substr(0, 59);
    rec.subject = h.subject.substr(0, 69);
    rec.date = h.date.substr(0, 19);
    if (it != records.end())
      *it = rec;
    else
      records.push_back(rec);
  } else if (it != records.end()) {
    records.erase(it);
  } else if (!records.empty()) {
    return;  // not listed: nothing to change
  }
  if (records.empty()) {
    f.close();
    if (int e = force_delete(path.c_str()))
      kmb_report_file_error(what + "its empty file could not be deleted.", path, e);
    return;
  }
  bytes.assign(records.size() * XBBS_PM_SIZE, 0);
  for (size_t i = 0; i < records.size(); ++i) records[i].encode(&bytes[i * XBBS_PM_SIZE]);
  const int32_t n = int32_t(bytes.size());
  if (f.lseek(0, SEEK_SET) != 0 || f.write(bytes.data(), uint32_t(n)) != n ||
      (n < length && f.chsize(n) != 0))
    kmb_report_file_error(what + "its file could not be written.", path, f.status());
}
