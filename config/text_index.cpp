#include "config/text_index.h"

#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/util/kfile.h"
#include "foundation/util/replace_file.h"
#include "platform/file.h"

namespace {

constexpr size_t kBlock = 1 << 20;

bool is_blank_char(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

bool is_blank(const char* p, const char* end) {
  for (; p < end; ++p)
    if (!is_blank_char(*p)) return false;
  return true;
}

// A byte a blank line can start with: a blank or its own line end.
bool starts_blank_line(char c) { return is_blank_char(c) || c == '\n'; }

void put_offset(std::string& out, uint32_t v) {
  const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
  out.append(b, 4);
}

// Whether the line end at p[k] may be followed by a blank line: the next
// byte is a blank, a line end, or another control character (which the
// caller then finds to start no blank line).
bool may_start_blank_line(const char* p, size_t k) {
  return p[k] == '\n' && static_cast<unsigned char>(p[k + 1]) <= ' ';
}

// The first position j in (from, n) where p[j - 1] is a line end that
// may_start_blank_line() accepts; n when there is none. A text of entries
// has few such places (the blank lines themselves), so the bytes are looked
// at 64 at a time and only a hit is looked at closer.
size_t next_possible_blank_line(const char* p, size_t from, size_t n) {
  size_t k = from;  // the position of the line end before j
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i space = _mm_set1_epi8(' ');
  auto hits = [&](size_t at) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
    const __m128i after = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at + 1));
    // The bytes up to the space, taken unsigned.
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(after, space), after);
    return static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(here, lf), low))));
  };
  // Each step reads p[k] to p[k + 64], all before n.
  for (; k + 64 < n; k += 64)
    if (const uint64_t mask = hits(k) | hits(k + 16) << 16 | hits(k + 32) << 32 | hits(k + 48) << 48)
      return k + static_cast<size_t>(__builtin_ctzll(mask)) + 1;
#endif
  while (k + 1 < n) {
    const void* nl = std::memchr(p + k, '\n', n - 1 - k);
    if (!nl) break;
    k = static_cast<size_t>(static_cast<const char*>(nl) - p);
    if (may_start_blank_line(p, k)) return k + 1;
    ++k;
  }
  return n;
}

// Walks the text block by block. Only a blank line ends an entry, so only a
// line that starts with a blank or is empty is read to its end; every other
// line is passed over to its line end.
class IndexBuilder {
 public:
  // Takes the next `n` bytes of the text; false once a ^Z ended it.
  bool feed(const char* p, size_t n) {
    bool more = true;
    if (const void* z = std::memchr(p, 0x1A, n)) {
      n = static_cast<size_t>(static_cast<const char*>(z) - p);
      more = false;
    }
    size_t i = 0;
    while (i < n) {
      if (state_ == kLineStart) {
        if (!starts_blank_line(p[i])) {
          i = next_possible_blank_line(p, i, n);
          if (i == n) {
            state_ = p[n - 1] == '\n' ? kLineStart : kInLine;
            break;
          }
        }
        state_ = kMaybeBlank;
      } else if (state_ == kMaybeBlank) {
        while (i < n && is_blank_char(p[i])) ++i;
        if (i == n) break;
        if (p[i] == '\n') {
          ++i;
          blank_line(pos_ + i);
          state_ = kLineStart;
        } else {
          state_ = kInLine;
        }
      } else {
        const void* nl = std::memchr(p + i, '\n', n - i);
        if (!nl) break;
        i = static_cast<size_t>(static_cast<const char*>(nl) - p) + 1;
        state_ = kLineStart;
      }
    }
    pos_ += n;
    return more;
  }

  // The offsets, once the text has ended.
  std::string finish() {
    // A last line of blanks without its line end is a blank line too.
    if (state_ == kMaybeBlank) blank_line(pos_);
    // The entry after the last blank line, unless the text ended with that
    // line; an empty text has its one entry at 0.
    if (pos_ == 0 || last_blank_end_ != pos_) put_offset(index_, static_cast<uint32_t>(entry_));
    return std::move(index_);
  }

 private:
  // Where the text read so far ends: at the start of a line, inside a line
  // of blanks only so far (at least one), or inside a line that is no blank
  // line.
  enum State { kLineStart, kMaybeBlank, kInLine };

  void blank_line(uint64_t end) {
    put_offset(index_, static_cast<uint32_t>(entry_));
    entry_ = end;
    last_blank_end_ = end;
  }

  std::string index_;
  uint64_t pos_ = 0;    // the bytes fed so far
  uint64_t entry_ = 0;  // the start of the current entry
  uint64_t last_blank_end_ = UINT64_MAX;
  State state_ = kLineStart;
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
