/*
 * Wraps one file descriptor, with -1 for none, and seeks before each transfer, so calls do not
 * depend on where the last one left the position. On a closed file the methods do nothing or
 * return 0 or false.
 */
#include "msgbase/jam/jam_file.h"

#include <cstdio>

#include "platform/file.h"

namespace {

// Positioned I/O through the handle's single file position: the program is
// single-threaded and every caller seeks first.
bool seek_to(int fd, uint64_t offset) {
  return platform::seek_file(fd, int64_t(offset), SEEK_SET) == int64_t(offset);
}

}  // namespace

void JamFile::adopt(int fd) {
  // The handle held before is closed first, so `fd` must not be that same handle.
  close();
  fd_ = fd;
}

void JamFile::close() {
  if (fd_ >= 0) platform::close_file(fd_);
  fd_ = -1;
}

uint64_t JamFile::size() const {
  if (fd_ < 0) return 0;
  int64_t n = platform::handle_length(fd_);
  return n < 0 ? 0 : uint64_t(n);
}

size_t JamFile::read_at(uint64_t offset, void* buf, size_t n) const {
  if (fd_ < 0 || n == 0 || !seek_to(fd_, offset)) return 0;
  size_t done = 0;
  // One read may return less than asked; the loop goes on until end of file or an error.
  while (done < n) {
    int64_t r = platform::read_file(fd_, static_cast<char*>(buf) + done, n - done);
    if (r <= 0) break;
    done += size_t(r);
  }
  return done;
}

bool JamFile::write_at(uint64_t offset, const void* buf, size_t n) {
  if (fd_ < 0 || !seek_to(fd_, offset)) return false;
  if (n == 0) return true;
  return platform::write_file(fd_, buf, n) == int64_t(n);
}

void JamFile::unlock(uint64_t offset, uint64_t length) {
  if (fd_ >= 0) platform::unlock_region(fd_, int64_t(offset), int64_t(length));
}
