// The blocks of an index read last, so that a search that walks up and
// down a tree (to the first of equal keys, to a neighbour), or halves over
// sorted records, reads each block once, keeps the blocks every search
// passes through, and positions can be copied without their blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "msgbase/nodelist/nodelist_file.h"

class BlockCache {
 public:
  static constexpr size_t kMaxBlock = 1061;  // the largest block of the tree kinds

  // Room for `slots` blocks of at most `max_block` bytes; the least recently
  // used one makes room for the next.
  explicit BlockCache(size_t slots = 256, size_t max_block = kMaxBlock);
  BlockCache(const BlockCache&) = delete;
  BlockCache& operator=(const BlockCache&) = delete;

  // The `size` bytes of block `n` of `file`, which lie at n * stride; `tag`
  // (0 to 255) tells apart the files that share the cache. Null when they
  // cannot be read whole. The bytes stay valid until the next call of get(),
  // get_some() or clear().
  const uint8_t* get(NodelistFile& file, int tag, int64_t n, int64_t stride, size_t size);
  // The same for a block that the end of the file may cut short: `*got`
  // receives how many of its bytes the file holds. Null when it holds none.
  const uint8_t* get_some(NodelistFile& file, int tag, int64_t n, int64_t stride, size_t size,
                          size_t* got);
  // Forgets every block (the files were closed or reopened).
  void clear();

 private:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  struct Slot {
    uint64_t key = 0;
    bool used = false;
    size_t length = 0;  // bytes the file held of the block
    uint32_t newer = kNone, older = kNone;  // the order of use
  };
  const uint8_t* fetch(NodelistFile& file, int tag, int64_t n, int64_t stride, size_t size,
                       bool whole, size_t* got);
  // Makes slot i the most recently used one.
  void touch(uint32_t i);
  void unlink(uint32_t i);

  size_t max_block_;
  std::vector<Slot> slots_;
  std::unique_ptr<uint8_t[]> data_;  // slot i's bytes at i * max_block_ (read before used)
  std::unordered_map<uint64_t, uint32_t> where_;  // key -> slot
  uint32_t newest_ = kNone, oldest_ = kNone;
};
