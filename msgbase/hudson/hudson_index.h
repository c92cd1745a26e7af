// The number index of a Hudson or Kestbase base in memory.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "msgbase/hudson/hudson_format.h"

// HudsIndex: the records of MSGIDX as the last refresh read them (and as our
// own saves changed them since), kept in their stored bytes. Reading the
// index is then one read with nothing to decode, and the area-list scan
// walks the records where they lie; a record is decoded when it is asked for.
class HudsIndex {
 public:
  explicit HudsIndex(const HudsLayout& layout) : L_(&layout) {}

  HudsIndex(const HudsIndex&) = delete;
  HudsIndex& operator=(const HudsIndex&) = delete;

  size_t size() const { return used_ / L_->idx_size; }

  // Record `i` (i < size()).
  HudsIndexRec operator[](size_t i) const {
    const uint8_t* p = bytes_.get() + i * L_->idx_size;
    return L_->idx_size == 3 ? HudsIndexRec{uint32_t(p[0] | p[1] << 8), p[2]}
                             : HudsIndexRec::decode(*L_, p);
  }
  // The stored records: size() records of the layout's index record size.
  const uint8_t* data() const { return bytes_.get(); }

  // Replaces record `i` (i < size()).
  void set(size_t i, const HudsIndexRec& r) { r.encode(*L_, bytes_.get() + i * L_->idx_size); }
  void push_back(const HudsIndexRec& r) {
    size_t at = used_;
    make_room(at + L_->idx_size);
    used_ = at + L_->idx_size;
    r.encode(*L_, bytes_.get() + at);
  }

  // Makes the index `n` records long and returns their bytes for the caller
  // to fill; what they hold until then is unspecified.
  uint8_t* fill(size_t n) {
    make_room(n * L_->idx_size);
    used_ = n * L_->idx_size;
    return bytes_.get();
  }
  // Keeps the first `n` records (n <= size()).
  void truncate(size_t n) { used_ = n * L_->idx_size; }
  // Empties the index, keeping its room for the next refresh.
  void clear() { used_ = 0; }
  // Empties the index and gives its room back.
  void release() {
    bytes_.reset();
    used_ = room_ = 0;
  }

  // Calls f(i, msgno, board) for every record in order, decoding them in the
  // loop itself so that whole-index walks stay cheap. The records of the two
  // layouts: a 16-bit number and an 8-bit board, or 32 and 16 bits.
  template <class F>
  void walk(F&& f) const {
    const uint8_t* p = bytes_.get();
    const size_t n = size();
    if (L_->idx_size == 3) {
      for (size_t i = 0; i < n; ++i, p += 3) f(i, uint32_t(p[0] | p[1] << 8), uint32_t(p[2]));
    } else {
      for (size_t i = 0; i < n; ++i, p += 6)
        f(i, uint32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24),
          uint32_t(p[4] | p[5] << 8));
    }
  }

 private:
  // Room for `n` bytes, keeping the records held; new room is not cleared,
  // since a refresh overwrites it at once.
  void make_room(size_t n) {
    if (n <= room_) return;
    size_t room = std::max(n, room_ + room_ / 2);
    auto bytes = std::make_unique_for_overwrite<uint8_t[]>(room);
    if (used_) std::memcpy(bytes.get(), bytes_.get(), used_);
    bytes_ = std::move(bytes);
    room_ = room;
  }

  const HudsLayout* L_;
  std::unique_ptr<uint8_t[]> bytes_;
  size_t used_ = 0, room_ = 0;  // bytes held, bytes allocated
};
