// One open file of a message base that other programs share with us (the
// JAM, Squish, PCBoard, Ezycom, WildCat! and AdeptXBBS drivers hold their
// files in these): positioned reads and writes that never run past what the
// caller asked, the size, and the release of the driver's region locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// BaseFile owns one open handle (or none). Reads fill only what the file
// holds; the caller's buffer keeps its bytes beyond that. The driver opens
// the file (path, case, share mode and lock are its own) and hands it over.
//
// Every read and write is at most one positioned system call: the size is
// the one known since the open or the last refresh() (a read or a coverage
// test beyond it looks again, so what a tosser appended is found; a file
// that shrank just reads short). Small reads are served from a window of
// the file read ahead in one call, so that loading message after message
// (a search, a list, the reader's next key) costs a few large reads rather
// than several small ones each. A window is kept for at most
// kBaseFileWindowMs and dropped by refresh() and by every write: each driver
// refreshes its files at every lock and scan, so each save and each scan
// sees the stored bytes, and a load sees what another program changed in
// place at most that long after.
class BaseFile {
 public:
  BaseFile() = default;
  ~BaseFile() { close(); }
  BaseFile(const BaseFile&) = delete;
  BaseFile& operator=(const BaseFile&) = delete;

  // Takes ownership of an open handle and learns its size.
  void adopt(int fd);
  // The same with the size the open already learned (no look of its own).
  void adopt(int fd, uint64_t size);
  void close();
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }

  // The length of the file as last learned; 0 when closed or unknown.
  uint64_t size() const { return size_; }
  // Learns the length again.
  void refresh();
  // True when the file reaches at least `end` bytes (looking again when the
  // known size is shorter).
  bool covers(uint64_t end);
  // Reads up to `n` bytes at `offset`; returns how many were read (short at
  // the end of the file, 0 on error).
  size_t read_at(uint64_t offset, void* buf, size_t n);
  // Bytes [offset, offset + n) without a copy, from the read-ahead window
  // (read when it does not hold them): the pointer, and in *got how many
  // are there (fewer at the end of the file). Valid until the next call on
  // this file. `n` at most kBaseFileViewMax.
  const uint8_t* view_at(uint64_t offset, size_t n, size_t* got);
  // The same in one positioned read of exactly those bytes, past the
  // read-ahead window: for a read that stands alone (a base header, a
  // header a scan checks), where reading ahead would only cost.
  size_t read_direct(uint64_t offset, void* buf, size_t n);
  // Writes all `n` bytes at `offset`; false when the write failed or was short.
  [[nodiscard]] bool write_at(uint64_t offset, const void* buf, size_t n);
  // Cuts the file to `length` bytes; false when it could not be cut.
  [[nodiscard]] bool truncate(uint64_t length);
  // Releases a region lock taken on this handle.
  void unlock(uint64_t offset, uint64_t length);

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  std::vector<uint8_t> window_;  // bytes [window_start_, + window_.size())
  uint64_t window_start_ = 0;
  int64_t window_ms_ = 0;  // when the window was read (monotonic)
};

// The most view_at hands out at a time.
inline constexpr size_t kBaseFileViewMax = 16 * 1024;

// How long a read-ahead window is used, in milliseconds.
inline constexpr int64_t kBaseFileWindowMs = 1000;
