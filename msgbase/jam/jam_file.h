// One open file of a JAM base: positioned reads and writes that never run
// past what the caller asked, the size, and the region lock of byte 0.
#pragma once

#include <cstddef>
#include <cstdint>

// JamFile owns one open handle (or none). Reads fill only what the file
// holds; the caller's buffer keeps its bytes beyond that.
class JamFile {
 public:
  JamFile() = default;
  ~JamFile() { close(); }
  JamFile(const JamFile&) = delete;
  JamFile& operator=(const JamFile&) = delete;

  // Takes ownership of an open handle.
  void adopt(int fd);
  void close();
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // The current length of the file; 0 when closed or unknown.
  uint64_t size() const;
  // Reads up to `n` bytes at `offset`; returns how many were read (short at
  // the end of the file, 0 on error).
  size_t read_at(uint64_t offset, void* buf, size_t n) const;
  // Writes all `n` bytes at `offset`; false when the write failed or was short.
  bool write_at(uint64_t offset, const void* buf, size_t n);
  // Releases a region lock taken on this handle.
  void unlock(uint64_t offset, uint64_t length);

 private:
  int fd_ = -1;
};
