// The bytes of a packet file as its readers walk them: reads at an offset,
// never more than asked, so a damaged length or a huge sparse file costs
// only the reads the walk makes, and memory holds one message at a time.
// The readers take this interface, so the fuzz targets and tests hand them
// bytes in memory and the imports an open file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The longest message text a packet run takes into a message base; a
// longer one is kept in the packet of unsaved messages (packets/kept_packet.h).
inline constexpr size_t kPacketTextMax = 4u << 20;

class PacketInput {
 public:
  virtual ~PacketInput() = default;
  // The size in bytes.
  virtual int64_t size() const = 0;
  // Reads up to `n` bytes at `offset` into `buffer`: the count read (short
  // only at the end, 0 at or past it), or -1 when the file cannot be read.
  virtual int64_t read_at(int64_t offset, void* buffer, size_t n) = 0;
  // Where the next bytes at or after `offset` lie that are not a hole of a
  // sparse file (holes read as NULs): `offset` when it cannot tell, -1 when
  // nothing but a hole is left.
  virtual int64_t next_data(int64_t offset) { return offset; }
};

// Bytes in memory (kept alive by the caller).
class MemoryInput : public PacketInput {
 public:
  explicit MemoryInput(std::string_view data) : data_(data) {}
  int64_t size() const override { return static_cast<int64_t>(data_.size()); }
  int64_t read_at(int64_t offset, void* buffer, size_t n) override;

 private:
  std::string_view data_;
};

// An open file, by its handle (kept open by the caller). The size is taken
// when the input is made.
class FileInput : public PacketInput {
 public:
  explicit FileInput(int handle);
  int64_t size() const override { return size_; }
  int64_t read_at(int64_t offset, void* buffer, size_t n) override;
  int64_t next_data(int64_t offset) override;

 private:
  int handle_;
  int64_t size_;
};

// Reads through a window of the input kept in memory: a walk that reads
// small pieces one behind the other makes one read per window. Reads as
// large as the window go straight to the input.
class BufferedInput : public PacketInput {
 public:
  explicit BufferedInput(PacketInput& in, size_t window = 256 * 1024) : in_(in), window_(window) {}
  int64_t size() const override { return in_.size(); }
  int64_t read_at(int64_t offset, void* buffer, size_t n) override;
  int64_t next_data(int64_t offset) override { return in_.next_data(offset); }

 private:
  PacketInput& in_;
  size_t window_;
  std::string buf_;
  int64_t buf_at_ = 0;
};

// True when every byte from `offset` to the end is a NUL or a blank: the
// padding some packers leave behind the last message, no damage.
bool IsPaddingFrom(PacketInput& in, int64_t offset);

// Reading an input from front to back: exact reads, skips, and lines of
// text, through a buffer of its own.
class InputCursor {
 public:
  explicit InputCursor(PacketInput& in, int64_t start = 0) : in_(in), pos_(start) {}
  InputCursor(const InputCursor&) = delete;
  InputCursor& operator=(const InputCursor&) = delete;

  int64_t position() const { return pos_; }
  // The bytes from the position to the end.
  int64_t left() const { return pos_ < in_.size() ? in_.size() - pos_ : 0; }
  // Appends up to `n` bytes (fewer only at the end) to `out` and moves on
  // past them: the count appended, or -1 when the file cannot be read.
  int64_t read(int64_t n, std::string& out);
  void skip(int64_t n) { pos_ += n; }
  // The next piece of a line: up to `max` bytes, ending before an LF (which
  // is passed over) or at the end of the input. `*ended` says whether the
  // piece ends its line (an LF or the end followed it). False at the end of
  // the input, or when it cannot be read.
  bool line(std::string& piece, size_t max, bool* ended);

 private:
  bool fill();

  PacketInput& in_;
  int64_t pos_;
  std::string buf_;
  int64_t buf_at_ = 0;  // offset of buf_[0]
};
