// ForeignRecord: one record or block of another program's binary
// configuration file, the only way the importers look at such bytes.
//
// The record has the size its layout states. It is read from the file into a
// buffer of that size that is zero-filled first, so a record the file cuts
// short reads as zeros past the cut, never past the buffer; filled() tells how
// much the file gave, whole() whether it gave it all. Fields are read by their
// offset in the layout, little-endian, and every read is bounded: a number
// that lies (partly) outside the record or outside the bytes the file gave
// reads as 0, and a text whose end the file did not give reads as the empty
// text (half a number or half a path names something else).
//
// Texts are cut to their field: a length-prefixed text (a length byte, then
// the characters) to the width less the length byte, a zero-terminated one
// to the width; both end at an embedded zero byte. A text that had to be cut
// (a length byte claiming more than its field, a field without its zero)
// marks the record: text_cut() tells the importer to report it. The marks are
// cleared by every read. The *_whole forms give no text at all for one that
// had to be cut, for fields whose cut text would name the wrong thing.
//
//   ForeignRecord rec(587);
//   while (rec.read(f) == rec.size()) {
//     std::string tag = rec.counted(18, 57);
//     int16_t board = rec.i16(169);
//     ...
//   }
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/util/ftn_addr.h"

class kfile;

class ForeignRecord {
 public:
  // A zero-filled record of `size` bytes (0 is allowed: every field reads 0).
  explicit ForeignRecord(size_t size) : bytes_(size, 0) {}

  // Zero-fills the record and reads up to size() bytes from the file's
  // current position (stream or handle, whichever the kfile holds). Returns
  // the bytes read: size() for a whole record, less at the end of the file
  // or on a read error.
  size_t read(kfile& f);
  // The same from memory: copies at most size() bytes of `data`.
  size_t assign(const void* data, size_t n);

  size_t size() const { return bytes_.size(); }
  size_t filled() const { return filled_; }
  bool whole() const { return filled_ == bytes_.size(); }
  bool text_cut() const { return text_cut_; }

  uint8_t u8(size_t off) const { return off < filled_ ? bytes_[off] : 0; }
  uint16_t u16(size_t off) const { return static_cast<uint16_t>(le(off, 2)); }
  int16_t i16(size_t off) const { return static_cast<int16_t>(le(off, 2)); }
  uint32_t u32(size_t off) const { return static_cast<uint32_t>(le(off, 4)); }
  // An address stored as zone, net, node and point, 16 bits each.
  ftn_addr addr(size_t off) const;

  // The length-prefixed text of the `width`-byte field at `off` (length byte
  // included): at most width - 1 characters.
  std::string counted(size_t off, size_t width) const;
  // The zero-terminated text of the `width`-byte field at `off`: up to the
  // first zero byte, at most width characters.
  std::string terminated(size_t off, size_t width) const;
  // The same text as a view into the record, valid until the next read.
  std::string_view terminated_view(size_t off, size_t width) const;
  // The texts, or nullopt (and the mark) when the text had to be cut.
  std::optional<std::string> counted_whole(size_t off, size_t width) const;
  std::optional<std::string> terminated_whole(size_t off, size_t width) const;

  // Bits [lo, lo + count) of a value: bits(v, 4, 4) is the high nibble of a
  // byte.
  static uint32_t bits(uint32_t value, unsigned lo, unsigned count) {
    return count >= 32 ? value >> lo : (value >> lo) & ((1u << count) - 1);
  }

 private:
  uint64_t le(size_t off, size_t n) const;
  // A counted or terminated text, as a view into the record; `cut` tells
  // whether it had to be cut.
  std::string_view text(size_t off, size_t width, bool counted, bool& cut) const;

  std::vector<uint8_t> bytes_;
  size_t filled_ = 0;
  mutable bool text_cut_ = false;
};
