/*
 * Replaces a file in three ordered steps: create opens a scratch file beside the target, finish
 * flushes and closes it, and install renames it over the target. scratch_ names the file still to
 * be removed, and finished_ lets install run only after a successful finish.
 */
#include "foundation/util/beside_file.h"

#include <cerrno>
#include <cstdio>

#include "foundation/util/paths.h"
#include "platform/path_case.h"

// A code of 0 becomes EIO, so a failure always leaves error() nonzero.
bool BesideFile::fail(int code) {
  error_ = code ? code : EIO;
  return false;
}

bool BesideFile::create(const char* target, int permission) {
  // Drops an uninstalled scratch file of an earlier round, so the object can be reused.
  discard();
  error_ = 0;
  finished_ = false;
  target_ = platform::resolve_path_case(native_path(target ? target : ""));
  if (target_.empty()) return fail(ENOENT);
  const size_t slash = target_.rfind('/');
  // The rename needs both files on one file system; "a" gives ".", "/a" gives "/".
  dir_ = slash == std::string::npos ? "." : (slash == 0 ? "/" : target_.substr(0, slash));
  const int fd = platform::create_unique(dir_, "ktr", ".tmp", &scratch_, permission);
  if (fd < 0) {
    scratch_.clear();
    return fail(errno);
  }
  file_.attach(fd);
  if (!file_.fdopen("wb")) {
    // Read before the cleanup calls can change it.
    const int code = file_.status();
    file_.close();
    platform::remove_file(scratch_.c_str());
    scratch_.clear();
    return fail(code);
  }
  file_.setvbuf(nullptr, _IOFBF, 64 * 1024);
  return true;
}

bool BesideFile::finish(bool sync) {
  if (scratch_.empty() || !file_.isopen()) return fail(error_ ? error_ : EBADF);
  int code = 0;
  std::FILE* s = file_.stream();
  if (s && std::ferror(s)) code = EIO;
  if (!code && file_.fflush() != 0) code = file_.status();
  if (!code && sync && file_.commit() != 0) code = file_.status();
  // Closes even after a failure, but the first error is the one reported.
  const int closed = file_.fclose();
  if (!code && closed != 0) code = file_.status();
  if (code) return fail(code);
  finished_ = true;
  return true;
}

bool BesideFile::install() {
  if (!finished_) return fail(error_ ? error_ : EBADF);
  if (platform::rename_path(scratch_.c_str(), target_.c_str()) != 0) return fail(errno);
  scratch_.clear();
  finished_ = false;
  // The file is in place; a directory that cannot be synced only leaves the
  // rename to the file system's own time.
  (void)platform::commit_directory(dir_.c_str());
  return true;
}

void BesideFile::discard() {
  // A stream goes with its handle.
  if (file_.isopen()) file_.close();
  if (!scratch_.empty()) platform::remove_file(scratch_.c_str());
  scratch_.clear();
  finished_ = false;
}
