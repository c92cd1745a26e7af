#include "config/text_index.h"

#include <cstring>
#include <string>

#include "foundation/util/kfile.h"
#include "foundation/util/replace_file.h"
#include "platform/file.h"

namespace {

constexpr size_t kBlock = 1 << 20;

bool is_blank(const char* p, const char* end) {
  for (; p < end; ++p)
    if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\v' && *p != '\f') return false;
  return true;
}

void put_offset(std::string& out, uint32_t v) {
  const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
  out.append(b, 4);
}

// Walks the text block by block and line by line: memchr finds each line
// end, and a line is looked at only as far as its first character that is
// no white space.
class IndexBuilder {
 public:
  // Takes the next `n` bytes of the text; false once a ^Z ended it.
  bool feed(const char* p, size_t n) {
    const char* end = p + n;
    bool more = true;
    if (const void* z = std::memchr(p, 0x1A, n)) {
      end = static_cast<const char*>(z);
      more = false;
    }
    while (p < end) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      const char* stop = nl ? nl : end;
      if (line_blank_) line_blank_ = is_blank(p, stop);
      line_bytes_ += static_cast<uint64_t>(stop - p);
      in_line_ = true;
      if (!nl) break;
      end_line(line_bytes_ + 1);
      p = nl + 1;
    }
    return more;
  }

  // The offsets, once the text has ended.
  std::string finish() {
    if (in_line_) end_line(line_bytes_);
    if (!any_line_ || !last_blank_) put_offset(index_, static_cast<uint32_t>(entry_));
    return std::move(index_);
  }

 private:
  void end_line(uint64_t bytes_with_end) {
    any_line_ = true;
    last_blank_ = line_blank_;
    pos_ += bytes_with_end;
    if (line_blank_) {
      put_offset(index_, static_cast<uint32_t>(entry_));
      entry_ = pos_;
    }
    in_line_ = false;
    line_blank_ = true;
    line_bytes_ = 0;
  }

  std::string index_;
  uint64_t pos_ = 0;    // the start of the line being read
  uint64_t entry_ = 0;  // the start of the current entry
  uint64_t line_bytes_ = 0;
  bool any_line_ = false;
  bool last_blank_ = false;
  bool in_line_ = false;  // a line runs on from the previous block
  bool line_blank_ = true;
};

}  // namespace

bool BuildTextIndex(const char* text_file, const char* index_file) {
  kfile in;
  if (in.open(text_file, platform::open_rdonly, platform::share_deny_none) == -1) return false;
  const int64_t size = in.filelength();
  if (size < 0 || size > static_cast<int64_t>(UINT32_MAX)) return false;
  IndexBuilder builder;
  std::string block(kBlock, '\0');
  for (;;) {
    const int32_t got = in.read(block.data(), static_cast<uint32_t>(block.size()));
    if (got < 0) return false;
    if (got == 0 || !builder.feed(block.data(), static_cast<size_t>(got))) break;
  }
  const std::string index = builder.finish();
  // The index can always be made again from its text: it is put in place
  // whole, but not waited for on the disk.
  return replace_file(index_file, index.data(), index.size(), nullptr, 0666, false);
}

bool LoadTextIndex(const char* index_file, uint64_t text_size, std::vector<uint32_t>& offsets) {
  offsets.clear();
  kfile f;
  if (f.open(index_file, platform::open_rdonly, platform::share_deny_none) == -1) return false;
  const int64_t size = f.filelength();
  if (size <= 0 || size % 4 != 0) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  if (f.read(bytes.data(), static_cast<uint32_t>(size)) != size) return false;
  std::vector<uint32_t> out(static_cast<size_t>(size / 4));
  for (size_t i = 0; i < out.size(); ++i) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * i;
    out[i] = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
             (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    // Every entry starts inside the text; only an empty text has its one
    // entry at 0.
    if (out[i] >= text_size && !(out[i] == 0 && text_size == 0)) return false;
  }
  offsets.swap(out);
  return true;
}

bool ReadTextEntry(const char* text_file, uint32_t offset, std::string& entry) {
  entry.clear();
  kfile f;
  if (f.open(text_file, platform::open_rdonly, platform::share_deny_none) == -1) return false;
  const int64_t size = f.filelength();
  if (size < 0 || offset > size || f.lseek(offset, SEEK_SET) != offset) return false;
  std::string block(64 * 1024, '\0');
  std::string line;
  bool first = true;
  for (;;) {
    const int32_t got = f.read(block.data(), static_cast<uint32_t>(block.size()));
    if (got < 0) return false;
    const char* p = block.data();
    const char* end = p + (got > 0 ? got : 0);
    bool stop = got == 0;
    if (const void* z = std::memchr(p, 0x1A, static_cast<size_t>(end - p))) {
      end = static_cast<const char*>(z);
      stop = true;
    }
    while (p < end) {
      const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
      if (!nl) {
        line.append(p, end);
        break;
      }
      line.append(p, nl);
      p = nl + 1;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (is_blank(line.data(), line.data() + line.size())) return true;
      if (!first) entry += '\n';
      entry += line;
      first = false;
      line.clear();
    }
    if (stop) break;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (!line.empty() && !is_blank(line.data(), line.data() + line.size())) {
    if (!first) entry += '\n';
    entry += line;
  }
  return true;
}
