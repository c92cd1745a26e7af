// The blocks of a tree index read last, so that a search that walks up and
// down a tree (to the first of equal keys, to a neighbour) reads each block
// once and positions can be copied without their blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "msgbase/nodelist/nodelist_file.h"

class BlockCache {
 public:
  static constexpr size_t kMaxBlock = 1061;  // the largest block of any kind

  // The `size` bytes of block `n` of `file`, which lie at n * stride; `tag`
  // tells apart the files that share the cache. Null when they cannot be read
  // whole. The bytes stay valid until the next call of get() or clear().
  const uint8_t* get(NodelistFile& file, int tag, int64_t n, int64_t stride, size_t size);
  // Forgets every block (the files were closed or reopened).
  void clear();

 private:
  struct Slot {
    int tag = -1;
    int64_t block = -1;
    uint64_t used = 0;
    std::array<uint8_t, kMaxBlock> data;
  };
  std::array<Slot, 12> slots_;  // a whole path down a tree and a little more
  uint64_t clock_ = 0;
};
