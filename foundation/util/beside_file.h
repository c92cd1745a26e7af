// A new version of a file, written beside the old one and put in its place
// only when it is complete: a crash, a full disk or a failed write never
// leaves the only copy cut short.
#pragma once

#include <string>

#include "foundation/util/kfile.h"
#include "platform/file.h"

// Owns the scratch file until it is installed: a BesideFile that goes out of
// scope before install() removes its scratch file, and the old file stays as
// it was.
class BesideFile {
 public:
  BesideFile() = default;
  ~BesideFile() { discard(); }
  BesideFile(const BesideFile&) = delete;
  BesideFile& operator=(const BesideFile&) = delete;

  // Creates the scratch file in the directory of `target` (DOS-style paths
  // allowed; an existing target is found without regard to case and keeps
  // its spelling) with `permission` less the umask, and opens a buffered
  // stream on it for writing. False (error() tells why) when it cannot.
  [[nodiscard]] bool create(const char* target, int permission = platform::perm_rw);

  // The stream to write through; valid between create() and finish().
  kfile& file() { return file_; }

  // Writes out the stream's buffer, syncs the data to the disk (unless
  // `sync` is false) and closes the scratch file. False (error() set) when
  // any of it failed, including an earlier write through file(): every
  // failed write leaves the stream's error flag, which is checked here.
  [[nodiscard]] bool finish(bool sync = true);

  // Renames the finished scratch file over the target and syncs the
  // directory. False (error() set; the target untouched) when it failed.
  [[nodiscard]] bool install();

  // finish(), then install().
  [[nodiscard]] bool commit() { return finish() && install(); }

  // Removes the scratch file, unless it was installed.
  void discard();

  // The target as found on disk, and the scratch file's path.
  const std::string& target() const { return target_; }
  const std::string& scratch() const { return scratch_; }
  // The errno of the step that failed, 0 while none did.
  int error() const { return error_; }

 private:
  bool fail(int code);

  kfile file_;
  std::string target_;
  std::string scratch_;
  std::string dir_;
  int error_ = 0;
  bool finished_ = false;
};
