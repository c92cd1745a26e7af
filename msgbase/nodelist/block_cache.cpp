#include "msgbase/nodelist/block_cache.h"

const uint8_t* BlockCache::get(NodelistFile& file, int tag, int64_t n, int64_t stride, size_t size) {
  if (size > kMaxBlock) return nullptr;
  Slot* victim = &slots_[0];
  for (Slot& s : slots_) {
    if (s.tag == tag && s.block == n) {
      s.used = ++clock_;
      return s.data.data();
    }
    if (s.used < victim->used) victim = &s;
  }
  victim->tag = -1;
  if (!file.read_at(n * stride, victim->data.data(), size)) return nullptr;
  victim->tag = tag;
  victim->block = n;
  victim->used = ++clock_;
  return victim->data.data();
}

void BlockCache::clear() {
  for (Slot& s : slots_) {
    s.tag = -1;
    s.block = -1;
    s.used = 0;
  }
}
