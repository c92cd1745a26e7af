/*
 * Keeps every field access inside the bytes that were actually loaded. read() and assign() reset
 * the buffer, the fill count and the cut mark together, and all later accesses are checked against
 * that count. Numbers wider than a byte are assembled in le(); the text forms share text(), whose
 * view the string-returning ones copy.
 */
#include "importers/foreign_record.h"

#include <algorithm>
#include <cstring>

#include "foundation/util/kfile.h"

size_t ForeignRecord::read(kfile& f) {
  std::fill(bytes_.begin(), bytes_.end(), 0);
  text_cut_ = false;
  filled_ = 0;
  // One call may deliver less than asked, so reading goes on until the buffer is full. A handle
  // read's negative error result becomes 0 and ends the loop like the end of the file.
  while (filled_ < bytes_.size()) {
    size_t got = 0;
    if (f.stream()) {
      got = f.fread(bytes_.data() + filled_, 1, bytes_.size() - filled_);
    } else {
      const int32_t n = f.read(bytes_.data() + filled_, static_cast<uint32_t>(bytes_.size() - filled_));
      got = n > 0 ? static_cast<size_t>(n) : 0;
    }
    if (got == 0) break;
    filled_ += got;
  }
  return filled_;
}

size_t ForeignRecord::assign(const void* data, size_t n) {
  std::fill(bytes_.begin(), bytes_.end(), 0);
  text_cut_ = false;
  filled_ = std::min(n, bytes_.size());
  if (filled_) std::memcpy(bytes_.data(), data, filled_);
  return filled_;
}

uint64_t ForeignRecord::le(size_t off, size_t n) const {
  // Subtracting after the first test avoids the wrap that off + n could suffer. With 10 bytes
  // filled, a 2-byte number at 9 has 1 byte left and reads as 0.
  if (off > filled_ || filled_ - off < n) return 0;
  uint64_t v = 0;
  // Starts at the highest byte, so 34 12 becomes 0x1234.
  for (size_t i = n; i-- > 0;) v = (v << 8) | bytes_[off + i];
  return v;
}

ftn_addr ForeignRecord::addr(size_t off) const {
  ftn_addr a;
  a.set(i16(off), i16(off + 2), i16(off + 4), i16(off + 6));
  return a;
}

std::string ForeignRecord::counted(size_t off, size_t width) const {
  bool cut = false;
  return std::string(text(off, width, true, cut));
}

std::string ForeignRecord::terminated(size_t off, size_t width) const {
  return std::string(terminated_view(off, width));
}

std::string_view ForeignRecord::terminated_view(size_t off, size_t width) const {
  bool cut = false;
  return text(off, width, false, cut);
}

// A text whose end the file did not give comes back as an empty string, not nullopt, because
// text() does not count it as cut.
std::optional<std::string> ForeignRecord::counted_whole(size_t off, size_t width) const {
  bool cut = false;
  std::string_view t = text(off, width, true, cut);
  if (cut) return std::nullopt;
  return std::string(t);
}

std::optional<std::string> ForeignRecord::terminated_whole(size_t off, size_t width) const {
  bool cut = false;
  std::string_view t = text(off, width, false, cut);
  if (cut) return std::nullopt;
  return std::string(t);
}

std::string_view ForeignRecord::text(size_t off, size_t width, bool counted, bool& cut) const {
  cut = false;
  if (off >= filled_ || (counted && width == 0)) return {};
  const size_t given = filled_ - off;  // bytes of the field the file gave, and more
  size_t n;
  const char* p;
  if (counted) {
    const size_t room = std::min(width - 1, bytes_.size() - off - 1);
    n = bytes_[off];
    if (n > room) {
      cut = true;
      n = room;
    }
    // Characters the file did not give: the text's end is unknown.
    if (n > given - 1) return {};
    p = reinterpret_cast<const char*>(bytes_.data() + off + 1);
    n = strnlen(p, n);
  } else {
    const size_t room = std::min(width, bytes_.size() - off);
    p = reinterpret_cast<const char*>(bytes_.data() + off);
    n = strnlen(p, std::min(room, given));
    // No zero in the bytes the file gave, and the field goes on past them.
    if (n == given && given < room) return {};
    // A 5-byte field holding ABCDE is cut but keeps all five characters; had the file given just
    // ABC, the line above would have returned nothing.
    cut = n == room && room > 0;
  }
  if (cut) text_cut_ = true;
  return std::string_view(p, n);
}
