// A hashed look-up from a key of the listed areas (an echo id, a base path
// and board) to the areas' positions in the list, that holds no copy of the
// keys: a slot keeps a key's hash and its lowest and highest position, and
// the positions under one key are chained, ascending, through one array
// indexed by position. The keys stay in the areas, and the caller says
// whether the area at a position has the key asked for. So a list of
// 10,000 areas is indexed without one allocation per area, and a look-up
// copies no text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// The hash of a key, with ASCII letters taken as upper case (other bytes as
// they are), mixed with `extra` (a board number, say). Texts that
// AreaKeyEqual calls equal hash alike.
uint64_t AreaKeyHash(std::string_view text, uint64_t extra = 0);

// Whether two texts are equal when ASCII letters are taken as upper case.
bool AreaKeyEqual(std::string_view a, std::string_view b);

// The order of two texts with ASCII letters taken as upper case: bytes
// compared as unsigned, a text before every longer one it begins; < 0, 0
// or > 0.
int AreaKeyCompare(std::string_view a, std::string_view b);

class AreaIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Empties the look-up, with room for `keys` keys and positions below
  // `keys` before it grows.
  void clear(size_t keys = 0);

  // The lowest position filed under the key whose hash is `hash`, where
  // `is_key(position)` tells whether the area at a position has that key;
  // kNone when the key has no position.
  template <class IsKey>
  uint32_t first(uint64_t hash, IsKey&& is_key) const {
    const size_t at = find(hash, is_key);
    return at == kNoSlot ? kNone : slots_[at].first;
  }

  // The next higher position under the key of `position` (which must be
  // filed); kNone after the last.
  uint32_t next(uint32_t position) const { return next_[position]; }

  // The lowest position of the first key whose hash looks like `hash`,
  // without asking whether it is the key (so possibly another key's);
  // kNone when none does. Only for fetching ahead what a look-up will read.
  uint32_t likely_first(uint64_t hash) const {
    if (slots_.empty()) return kNone;
    const uint32_t h = short_hash(hash);
    const size_t mask = slots_.size() - 1;
    for (size_t at = h & mask;; at = (at + 1) & mask) {
      const Slot& s = slots_[at];
      if (s.first == kNone) return kNone;
      if (s.first != kGone && s.hash == h) return s.first;
    }
  }

  // Asks the processor to fetch the slot where a look-up of `hash` starts;
  // changes nothing.
  void prefetch(uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[short_hash(hash) & (slots_.size() - 1)]);
  }

  // Files `position` under its key (hash and is_key as for first()). A
  // position is filed under one key at a time; it must not be filed yet.
  template <class IsKey>
  void add(uint64_t hash, uint32_t position, IsKey&& is_key) {
    if (position >= next_.size()) next_.resize(static_cast<size_t>(position) + 1, kNone);
    size_t at = find(hash, is_key);
    if (at == kNoSlot) {
      insert_key(hash, position);
      return;
    }
    link(slots_[at], position);
  }

  // Moves every filed position p to new_position[p] (a permutation of the
  // positions, as a sort makes it), keeping each key's positions ascending;
  // no key is hashed or compared again.
  void renumber(const std::vector<uint32_t>& new_position);

  // Takes `position` out of the positions of its key; nothing happens when
  // it is not filed there.
  template <class IsKey>
  void remove(uint64_t hash, uint32_t position, IsKey&& is_key) {
    const size_t at = find(hash, is_key);
    if (at != kNoSlot) unlink(slots_[at], position);
  }

 private:
  static constexpr size_t kNoSlot = SIZE_MAX;
  // A slot is free while `first` is kNone; a key whose last position went
  // keeps its slot as a tombstone (kGone) so that later keys stay found.
  static constexpr uint32_t kGone = UINT32_MAX - 1;
  struct Slot {
    uint32_t hash = 0;
    uint32_t first = kNone;
    uint32_t last = kNone;
  };

  static uint32_t short_hash(uint64_t hash) { return static_cast<uint32_t>(hash ^ (hash >> 32)); }

  template <class IsKey>
  size_t find(uint64_t hash, IsKey& is_key) const {
    if (slots_.empty()) return kNoSlot;
    const uint32_t h = short_hash(hash);
    const size_t mask = slots_.size() - 1;
    for (size_t at = h & mask;; at = (at + 1) & mask) {
      const Slot& s = slots_[at];
      if (s.first == kNone) return kNoSlot;
      if (s.first != kGone && s.hash == h && is_key(s.first)) return at;
    }
  }

  void insert_key(uint64_t hash, uint32_t position);
  void link(Slot& s, uint32_t position);
  void unlink(Slot& s, uint32_t position);
  void grow();

  std::vector<Slot> slots_;  // a power of two in size, at most 3/4 in use
  size_t in_use_ = 0;        // keys and tombstones
  std::vector<uint32_t> next_;
};
