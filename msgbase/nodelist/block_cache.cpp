#include "msgbase/nodelist/block_cache.h"

namespace {

uint64_t key_of(int tag, int64_t n) { return (uint64_t(n) << 8) | uint8_t(tag); }

}  // namespace

BlockCache::BlockCache(size_t slots, size_t max_block)
    : max_block_(max_block),
      slots_(slots ? slots : 1),
      data_(new uint8_t[slots_.size() * max_block]) {
  where_.reserve(slots_.size());
  clear();
}

const uint8_t* BlockCache::get(NodelistFile& file, int tag, int64_t n, int64_t stride, size_t size) {
  return fetch(file, tag, n, stride, size, true, nullptr);
}

const uint8_t* BlockCache::get_some(NodelistFile& file, int tag, int64_t n, int64_t stride,
                                    size_t size, size_t* got) {
  return fetch(file, tag, n, stride, size, false, got);
}

// Only for a slot in the order of use (every slot is, but for the moment
// between unlink() and its linking again).
void BlockCache::unlink(uint32_t i) {
  Slot& s = slots_[i];
  if (s.newer != kNone) slots_[s.newer].older = s.older; else newest_ = s.older;
  if (s.older != kNone) slots_[s.older].newer = s.newer; else oldest_ = s.newer;
  s.newer = s.older = kNone;
}

void BlockCache::touch(uint32_t i) {
  if (newest_ == i) return;
  unlink(i);
  Slot& s = slots_[i];
  s.older = newest_;
  if (newest_ != kNone) slots_[newest_].newer = i;
  newest_ = i;
  if (oldest_ == kNone) oldest_ = i;
}

const uint8_t* BlockCache::fetch(NodelistFile& file, int tag, int64_t n, int64_t stride,
                                 size_t size, bool whole, size_t* got) {
  if (size > max_block_ || n < 0) return nullptr;
  const uint64_t key = key_of(tag, n);
  // A search reads the block it compares against again and again.
  if (newest_ != kNone) {
    const Slot& s = slots_[newest_];
    if (s.used && s.key == key && (s.length >= size || !whole)) {
      if (got) *got = s.length < size ? s.length : size;
      return &data_[size_t(newest_) * max_block_];
    }
  }
  auto found = where_.find(key);
  if (found != where_.end()) {
    const uint32_t i = found->second;
    Slot& s = slots_[i];
    // A block read short serves only who accepts a short block.
    if (s.length >= size || !whole) {
      touch(i);
      if (got) *got = s.length < size ? s.length : size;
      return &data_[size_t(i) * max_block_];
    }
  }
  // The least recently used slot is read into, and is the newest then.
  const uint32_t i = oldest_;
  Slot& s = slots_[i];
  if (s.used) where_.erase(s.key);
  s.used = false;
  uint8_t* bytes = &data_[size_t(i) * max_block_];
  touch(i);
  const size_t read = file.read_some(n * stride, bytes, size);
  if (read == 0 || (whole && read < size)) {
    // Nothing usable: the slot is the first to go again.
    unlink(i);
    s.older = kNone;
    s.newer = oldest_;
    if (oldest_ != kNone) slots_[oldest_].older = i;
    oldest_ = i;
    if (newest_ == kNone) newest_ = i;
    return nullptr;
  }
  s.key = key;
  s.used = true;
  s.length = read;
  where_[key] = i;
  if (got) *got = read;
  return bytes;
}

void BlockCache::clear() {
  where_.clear();
  // Every slot empty, slot 0 the oldest.
  const uint32_t n = uint32_t(slots_.size());
  for (uint32_t i = 0; i < n; ++i) {
    slots_[i] = Slot();
    slots_[i].older = i > 0 ? i - 1 : kNone;
    slots_[i].newer = i + 1 < n ? i + 1 : kNone;
  }
  oldest_ = 0;
  newest_ = n - 1;
}
