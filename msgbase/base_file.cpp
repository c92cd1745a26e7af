/*
 * Serves positioned reads of a shared file from a remembered size and one read-ahead window.
 * read_at and view_at cut the request to the size, take it from the window when that is young
 * enough and holds the whole range, and otherwise go to the file. read_direct leaves the window
 * alone. Writing, truncating, refreshing and closing drop it, so the next read fetches its bytes
 * from the file again.
 */
#include "msgbase/base_file.h"

#include <algorithm>

#include <cstring>

#include "platform/clock.h"
#include "platform/file.h"

namespace {

// Read ahead for small reads: the index records, headers and texts of
// consecutive messages lie next to each other.
constexpr size_t kWindow = 64 * 1024;

int64_t now_ms() { return platform::clock_coarse_ms(); }

}  // namespace

void BaseFile::adopt(int fd) {
  close();
  fd_ = fd;
  refresh();
}

void BaseFile::adopt(int fd, uint64_t size) {
  close();
  fd_ = fd;
  // A failed open may be handed over too: a negative handle gets size 0, whatever size came with
  // it.
  size_ = fd < 0 ? 0 : size;
}

void BaseFile::close() {
  if (fd_ >= 0) platform::close_file(fd_);
  fd_ = -1;
  size_ = 0;
  window_.clear();
}

void BaseFile::refresh() {
  window_.clear();
  if (fd_ < 0) {
    size_ = 0;
    return;
  }
  int64_t n = platform::handle_length(fd_);
  size_ = n < 0 ? 0 : uint64_t(n);
}

bool BaseFile::covers(uint64_t end) {
  if (end <= size_) return true;
  refresh();
  return end <= size_;
}

size_t BaseFile::read_at(uint64_t offset, void* buf, size_t n) {
  if (fd_ < 0 || n == 0) return 0;
  if (offset + n > size_) refresh();
  if (offset >= size_) return 0;
  // With a known size of 100, 50 bytes at offset 80 first make refresh() look again; if the file
  // has not grown, n becomes 20.
  n = size_t(std::min<uint64_t>(n, size_ - offset));
  char* out = static_cast<char*>(buf);
  const int64_t now = now_ms();
  if (!window_.empty() && offset >= window_start_ && offset + n <= window_start_ + window_.size() &&
      now - window_ms_ < kBaseFileWindowMs) {
    std::memcpy(out, window_.data() + (offset - window_start_), n);
    return n;
  }
  // A miss of 16384 bytes or more (64 * 1024 / 4) is read straight into the caller's buffer and
  // leaves the window as it was.
  if (n >= kWindow / 4) {
    size_t done = 0;
    while (done < n) {
      int64_t r = platform::read_file_at(fd_, out + done, n - done, int64_t(offset + done));
      if (r <= 0) break;
      done += size_t(r);
    }
    return done;
  }
  window_.resize(size_t(std::min<uint64_t>(kWindow, size_ - offset)));
  window_start_ = offset;
  window_ms_ = now;
  size_t got = 0;
  while (got < window_.size()) {
    int64_t r = platform::read_file_at(fd_, window_.data() + got, window_.size() - got,
                                       int64_t(offset + got));
    if (r <= 0) break;
    got += size_t(r);
  }
  // The file may have shrunk since its size was learned. Cutting the window to the bytes read
  // keeps later calls from serving the rest of the buffer as file content.
  window_.resize(got);
  size_t k = std::min(n, got);
  std::memcpy(out, window_.data(), k);
  return k;
}

const uint8_t* BaseFile::view_at(uint64_t offset, size_t n, size_t* got) {
  *got = 0;
  if (fd_ < 0 || n == 0) return nullptr;
  if (n > kBaseFileViewMax) n = kBaseFileViewMax;
  if (offset + n > size_) refresh();
  if (offset >= size_) return nullptr;
  n = size_t(std::min<uint64_t>(n, size_ - offset));
  const int64_t now = now_ms();
  if (window_.empty() || offset < window_start_ || offset + n > window_start_ + window_.size() ||
      now - window_ms_ >= kBaseFileWindowMs) {
    window_.resize(size_t(std::min<uint64_t>(kWindow, size_ - offset)));
    window_start_ = offset;
    window_ms_ = now;
    size_t r = 0;
    while (r < window_.size()) {
      int64_t k = platform::read_file_at(fd_, window_.data() + r, window_.size() - r, int64_t(offset + r));
      if (k <= 0) break;
      r += size_t(k);
    }
    window_.resize(r);
  }
  // After a short read the window can end inside the wanted range: 100 bytes wanted and 30 read
  // give *got 30, and none read gives 0 and a null pointer.
  const uint64_t avail = window_start_ + window_.size() > offset ? window_start_ + window_.size() - offset : 0;
  *got = size_t(std::min<uint64_t>(n, avail));
  return *got ? window_.data() + (offset - window_start_) : nullptr;
}

size_t BaseFile::read_direct(uint64_t offset, void* buf, size_t n) {
  if (fd_ < 0 || n == 0) return 0;
  if (offset + n > size_) refresh();
  if (offset >= size_) return 0;
  n = size_t(std::min<uint64_t>(n, size_ - offset));
  char* out = static_cast<char*>(buf);
  size_t done = 0;
  while (done < n) {
    int64_t r = platform::read_file_at(fd_, out + done, n - done, int64_t(offset + done));
    if (r <= 0) break;
    done += size_t(r);
  }
  return done;
}

bool BaseFile::write_at(uint64_t offset, const void* buf, size_t n) {
  if (fd_ < 0) return false;
  // Dropped before the write, so that a failed or short write, which may have changed some bytes,
  // leaves no old copy either.
  window_.clear();
  if (n == 0) return true;
  bool ok = platform::write_file_at(fd_, buf, n, int64_t(offset)) == int64_t(n);
  if (ok && offset + n > size_) size_ = offset + n;
  return ok;
}

bool BaseFile::truncate(uint64_t length) {
  if (fd_ < 0) return false;
  window_.clear();
  if (platform::truncate_file(fd_, int64_t(length)) != 0) return false;
  size_ = length;
  return true;
}

void BaseFile::unlock(uint64_t offset, uint64_t length) {
  if (fd_ >= 0) platform::unlock_region(fd_, int64_t(offset), int64_t(length));
}
