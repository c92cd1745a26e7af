#include "importers/foreign_record.h"

#include <algorithm>
#include <cstring>

#include "foundation/util/kfile.h"

size_t ForeignRecord::read(kfile& f) {
  std::fill(bytes_.begin(), bytes_.end(), 0);
  text_cut_ = false;
  filled_ = 0;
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
  if (off > bytes_.size() || bytes_.size() - off < n) return 0;
  uint64_t v = 0;
  for (size_t i = n; i-- > 0;) v = (v << 8) | bytes_[off + i];
  return v;
}

ftn_addr ForeignRecord::addr(size_t off) const {
  ftn_addr a;
  a.set(i16(off), i16(off + 2), i16(off + 4), i16(off + 6));
  return a;
}

std::string ForeignRecord::counted(size_t off, size_t width) const {
  if (width == 0 || off >= bytes_.size()) return {};
  const size_t room = std::min(width - 1, bytes_.size() - off - 1);
  size_t n = bytes_[off];
  if (n > room) {
    text_cut_ = true;
    n = room;
  }
  const char* p = reinterpret_cast<const char*>(bytes_.data() + off + 1);
  return std::string(p, strnlen(p, n));
}

std::string ForeignRecord::terminated(size_t off, size_t width) const { return std::string(terminated_view(off, width)); }

std::string_view ForeignRecord::terminated_view(size_t off, size_t width) const {
  if (off >= bytes_.size()) return {};
  const size_t room = std::min(width, bytes_.size() - off);
  const char* p = reinterpret_cast<const char*>(bytes_.data() + off);
  const size_t n = strnlen(p, room);
  if (n == room && room > 0) text_cut_ = true;
  return std::string_view(p, n);
}
