#include "config/area_index.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace {

constexpr uint64_t kOnes = 0x0101010101010101ull;

// Up to eight bytes as one word; the bytes past `n` are zero.
uint64_t load(const char* p, size_t n) {
  uint64_t w = 0;
  std::memcpy(&w, p, n);
  return w;
}

// Eight bytes with their ASCII lower-case letters upper-cased, all at once:
// a byte whose low seven bits lie from 'a' to 'z' and whose top bit is
// clear loses its 0x20 bit. No sum below carries into the next byte.
uint64_t upper8(uint64_t w) {
  const uint64_t low7 = w & (kOnes * 0x7F);
  const uint64_t from_a = low7 + kOnes * (0x80 - 'a');
  const uint64_t past_z = low7 + kOnes * (0x80 - 'z' - 1);
  const uint64_t lower = from_a & ~past_z & ~w & (kOnes * 0x80);
  return w ^ (lower >> 2);
}

uint64_t mix(uint64_t h) {
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  h *= 0xc4ceb9fe1a85ec53ull;
  h ^= h >> 33;
  return h;
}

size_t power_of_two_above(size_t n) {
  size_t p = 16;
  while (p < n) p *= 2;
  return p;
}

}  // namespace

uint64_t AreaKeyHash(std::string_view text, uint64_t extra) {
  const char* p = text.data();
  size_t n = text.size();
  uint64_t h = mix(extra ^ (static_cast<uint64_t>(n) << 40));
  for (; n >= 8; p += 8, n -= 8) h = (h ^ upper8(load(p, 8))) * 0x9E3779B97F4A7C15ull;
  if (n > 0) h = (h ^ upper8(load(p, n))) * 0x9E3779B97F4A7C15ull;
  return mix(h);
}

bool AreaKeyEqual(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const char* p = a.data();
  const char* q = b.data();
  size_t n = a.size();
  for (; n >= 8; p += 8, q += 8, n -= 8)
    if (upper8(load(p, 8)) != upper8(load(q, 8))) return false;
  return n == 0 || upper8(load(p, n)) == upper8(load(q, n));
}

// The words below hold the bytes in memory order from the lowest bit up.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "byte order of the word compare");

int AreaKeyCompare(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  const char* p = a.data();
  const char* q = b.data();
  size_t i = 0;
  for (; i < n; i += 8) {
    const size_t k = std::min<size_t>(8, n - i);
    const uint64_t x = upper8(load(p + i, k)), y = upper8(load(q + i, k));
    if (x == y) continue;
    // The first byte that differs, in memory order: the lowest one.
    const int at = __builtin_ctzll(x ^ y) >> 3;
    const unsigned char cx = static_cast<unsigned char>(x >> (8 * at)), cy = static_cast<unsigned char>(y >> (8 * at));
    return cx < cy ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

void AreaIndex::clear(size_t keys) {
  next_.clear();
  in_use_ = 0;
  if (keys == 0) {
    // An empty list holds no memory.
    std::vector<Slot>().swap(slots_);
    std::vector<uint32_t>().swap(next_);
    return;
  }
  slots_.assign(power_of_two_above(keys / 3 * 4 + 4), Slot{});
  next_.reserve(keys);
}

void AreaIndex::insert_key(uint64_t hash, uint32_t position) {
  if ((in_use_ + 1) * 4 > slots_.size() * 3) grow();
  const uint32_t h = short_hash(hash);
  const size_t mask = slots_.size() - 1;
  size_t at = h & mask;
  // The key is not there (the caller looked): its slot is the first free
  // one or tombstone on its way.
  while (slots_[at].first != kNone && slots_[at].first != kGone) at = (at + 1) & mask;
  if (slots_[at].first == kNone) ++in_use_;
  slots_[at] = Slot{h, position, position};
  next_[position] = kNone;
}

void AreaIndex::grow() {
  size_t keys = 0;
  for (const Slot& s : slots_) keys += s.first != kNone && s.first != kGone;
  std::vector<Slot> old(power_of_two_above((keys + 1) * 2), Slot{});
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& s : old) {
    if (s.first == kNone || s.first == kGone) continue;
    size_t at = s.hash & mask;
    while (slots_[at].first != kNone) at = (at + 1) & mask;
    slots_[at] = s;
  }
  in_use_ = keys;
}

void AreaIndex::link(Slot& s, uint32_t position) {
  assert(position != s.first && position != s.last);
  if (position > s.last) {
    // The usual case: positions are filed in list order.
    next_[s.last] = position;
    next_[position] = kNone;
    s.last = position;
  } else if (position < s.first) {
    next_[position] = s.first;
    s.first = position;
  } else {
    uint32_t p = s.first;
    while (next_[p] < position) p = next_[p];
    next_[position] = next_[p];
    next_[p] = position;
  }
}

void AreaIndex::unlink(Slot& s, uint32_t position) {
  if (position >= next_.size()) return;
  if (s.first == position) {
    s.first = next_[position];
    if (s.first == kNone) {
      s.first = kGone;
      s.last = kNone;
    }
  } else {
    uint32_t p = s.first;
    while (next_[p] != kNone && next_[p] != position) p = next_[p];
    if (next_[p] != position) return;
    next_[p] = next_[position];
    if (s.last == position) s.last = p;
  }
  next_[position] = kNone;
}

void AreaIndex::renumber(const std::vector<uint32_t>& new_position) {
  std::vector<uint32_t> next(std::max(next_.size(), new_position.size()), kNone);
  std::vector<uint32_t> run;
  for (Slot& s : slots_) {
    if (s.first == kNone || s.first == kGone) continue;
    if (s.first == s.last) {
      s.first = s.last = new_position[s.first];
      continue;
    }
    // A key of several areas: its positions in their new order, chained.
    run.clear();
    for (uint32_t p = s.first; p != kNone; p = next_[p]) run.push_back(new_position[p]);
    std::sort(run.begin(), run.end());
    for (size_t i = 0; i + 1 < run.size(); ++i) next[run[i]] = run[i + 1];
    s.first = run.front();
    s.last = run.back();
  }
  next_.swap(next);
}
