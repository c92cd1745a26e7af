/*
 * Supplies packet bytes from memory, from an open file or through a buffered window, and walks
 * them front to back as exact reads or lines. The three sources answer read_at alike (-1 for a
 * failure or a negative offset, 0 at or past the end, else the count), so one can be stacked on
 * another. The cursor keeps its position apart from its chunk of bytes: a skip only moves the
 * position, and the next fill decides whether the chunk still covers it.
 */
#include "packets/packet_input.h"

#include <algorithm>
#include <cstring>

#include "platform/file.h"

namespace {

constexpr size_t kChunk = 64 * 1024;

}  // namespace

int64_t MemoryInput::read_at(int64_t offset, void* buffer, size_t n) {
  if (offset < 0) return -1;
  if (offset >= size()) return 0;
  const size_t count = std::min(n, static_cast<size_t>(size() - offset));
  std::memcpy(buffer, data_.data() + offset, count);
  return static_cast<int64_t>(count);
}

FileInput::FileInput(int handle) : handle_(handle), size_(platform::handle_length(handle)) {
  // A length that cannot be taken counts as an empty file, so the size is never negative.
  if (size_ < 0) size_ = 0;
}

int64_t FileInput::read_at(int64_t offset, void* buffer, size_t n) {
  if (offset < 0) return -1;
  if (offset >= size_) return 0;
  n = std::min(n, static_cast<size_t>(size_ - offset));
  size_t done = 0;
  while (done < n) {
    // One read may bring less than asked, so the loop goes on from where the last one stopped.
    const int64_t got = platform::read_file_at(handle_, static_cast<char*>(buffer) + done, n - done,
                                               offset + static_cast<int64_t>(done));
    if (got < 0) return -1;
    if (got == 0) break;  // the file shrank under us
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

bool IsPaddingFrom(PacketInput& in, int64_t offset) {
  // Large reads: a damaged header before gigabytes of nothing (a sparse
  // file) is looked through in seconds.
  constexpr int64_t kScan = 1 << 20;
  static const std::string zeros(kScan, '\0');
  if (offset >= in.size()) return true;
  std::string buf(static_cast<size_t>(std::min(kScan, in.size() - offset)), '\0');
  for (int64_t at = offset; at < in.size();) {
    // A hole reads as NULs: it is passed over unread.
    at = in.next_data(at);
    if (at < 0) return true;
    const int64_t got = in.read_at(at, buf.data(), buf.size());
    // Bytes that cannot be read are not taken for padding, and stopping on an empty read keeps a
    // shrunken file from looping here.
    if (got <= 0) return false;
    const size_t n = static_cast<size_t>(got);
    // The compare settles a block of pure NULs at once; only a block that differs is searched for
    // something other than blanks.
    if (std::memcmp(buf.data(), zeros.data(), n) != 0)
      for (size_t i = 0; i < n; ++i)
        if (buf[i] != '\0' && buf[i] != ' ') return false;
    at += got;
  }
  return true;
}

int64_t BufferedInput::read_at(int64_t offset, void* buffer, size_t n) {
  if (offset < 0) return -1;
  if (n >= window_) return in_.read_at(offset, buffer, n);
  const int64_t end = buf_at_ + static_cast<int64_t>(buf_.size());
  // A read not wholly inside the window reloads it from `offset`, even when its first bytes are
  // held: with bytes 0 to 99 held, 20 bytes at 90 reload from 90.
  if (offset < buf_at_ || offset + static_cast<int64_t>(n) > end) {
    if (offset >= size()) return 0;
    buf_.resize(window_);
    const int64_t got = in_.read_at(offset, buf_.data(), window_);
    if (got < 0) {
      buf_.clear();
      return -1;
    }
    buf_.resize(static_cast<size_t>(got));
    buf_at_ = offset;
  }
  const size_t at = static_cast<size_t>(offset - buf_at_);
  const size_t count = std::min(n, buf_.size() - at);
  std::memcpy(buffer, buf_.data() + at, count);
  return static_cast<int64_t>(count);
}

int64_t FileInput::next_data(int64_t offset) {
  const int64_t at = platform::next_data_offset(handle_, offset);
  return at < 0 || at >= size_ ? -1 : at;
}

bool InputCursor::fill() {
  if (pos_ >= buf_at_ && pos_ < buf_at_ + static_cast<int64_t>(buf_.size())) return true;
  buf_.resize(kChunk);
  const int64_t got = in_.read_at(pos_, buf_.data(), kChunk);
  if (got <= 0) {
    buf_.clear();
    buf_at_ = pos_;
    return false;
  }
  buf_.resize(static_cast<size_t>(got));
  buf_at_ = pos_;
  return true;
}

int64_t InputCursor::read(int64_t n, std::string& out) {
  int64_t done = 0;
  while (done < n) {
    if (!fill()) {
      // fill() fails both at the end and on a read error; bytes still left tell the error.
      if (left() > 0) return -1;
      break;
    }
    const size_t at = static_cast<size_t>(pos_ - buf_at_);
    const size_t take = static_cast<size_t>(std::min<int64_t>(n - done, static_cast<int64_t>(buf_.size() - at)));
    out.append(buf_, at, take);
    pos_ += static_cast<int64_t>(take);
    done += static_cast<int64_t>(take);
  }
  return done;
}

bool InputCursor::line(std::string& piece, size_t max, bool* ended) {
  piece.clear();
  *ended = false;
  if (left() <= 0) return false;
  // A line of exactly `max` bytes comes in two pieces: "abcd" and an LF with max 4 give "abcd" not
  // ended, then an empty piece that is ended.
  while (piece.size() < max) {
    if (!fill()) {
      *ended = true;
      return !piece.empty();
    }
    const size_t at = static_cast<size_t>(pos_ - buf_at_);
    const size_t room = std::min(max - piece.size(), buf_.size() - at);
    const void* lf = std::memchr(buf_.data() + at, '\n', room);
    if (lf) {
      const size_t n = static_cast<size_t>(static_cast<const char*>(lf) - (buf_.data() + at));
      piece.append(buf_, at, n);
      pos_ += static_cast<int64_t>(n) + 1;
      *ended = true;
      return true;
    }
    piece.append(buf_, at, room);
    pos_ += static_cast<int64_t>(room);
    if (left() <= 0) {
      *ended = true;
      return true;
    }
  }
  return true;
}
