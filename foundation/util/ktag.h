// KTag: a growable list of 32-bit numbers, above all message numbers.
#ifndef KTR_FOUNDATION_UTIL_KTAG_H
#define KTR_FOUNDATION_UTIL_KTAG_H

#include <cstdint>

// A list of unsigned 32-bit numbers addressed by 1-based positions (position
// 0 means none), usually kept sorted ascending so that positions are found by
// binary search: the numbers of an area's messages in base order, the marked
// messages, the personal messages. The number 0 stands for no message and is
// never found by a search.
//
// Besides the count of entries the list keeps a second count: resize() makes
// it equal to the count and del_at() lowers it with the count, but reset()
// leaves it, so a scan can report a message count without keeping numbers.
//
// The list owns its entries. Pointers returned by the growing operations and
// by entries() stay valid until the next call that changes the size.
class KTag {
 public:
  KTag() = default;
  ~KTag();
  KTag(const KTag&) = delete;
  KTag& operator=(const KTag&) = delete;
  KTag(KTag&& other) noexcept;
  KTag& operator=(KTag&& other) noexcept;

  // Releases the entries: count and allocation become 0. The second count
  // stays as it was.
  void reset();

  // Sets the count and the second count to `n`. Entries beyond the old count
  // are unset (they hold 0xEE bytes) until the caller writes them. Returns the
  // entries, never null (even n = 0 keeps an allocation). Growth is geometric,
  // so filling a list by repeated appends costs amortised constant time per
  // number; the allocation shrinks to n + step() once more than step() and a
  // third of the allocation lies unused.
  uint32_t* resize(uint32_t n);

  // Appends `v` as the last entry without regard to order. Returns the entries.
  uint32_t* append(uint32_t v);

  // Inserts `v` at its place in ascending order unless it is present; a sorted
  // list without duplicates stays so. Adding 0 always inserts a 0 in front.
  // Returns the entries.
  uint32_t* add(uint32_t v);

  // Removes `v` when present. Returns its former position, or 0.
  uint32_t del(uint32_t v);

  // Removes the entry at `pos` (1-based; 0 and positions beyond the count do
  // nothing); the count and the second count drop by one, the allocation
  // stays. Returns `pos`.
  uint32_t del_at(uint32_t pos);

  // del(), then resize() to the new count. Returns the former position or 0.
  uint32_t del_shrink(uint32_t v);

  // Sorts ascending by unsigned value.
  void sort();

  // Removes every entry equal to its predecessor (so a sorted list loses its
  // duplicates); resizes when the count changed.
  void elim_dups();

  // The number at 1-based `pos`; 0 when the list is empty or `pos` is 0 or
  // beyond the count.
  uint32_t at(uint32_t pos) const;

  // The 1-based position of `v` in a sorted list, or 0 when absent.
  uint32_t index_of(uint32_t v) const { return search(v, false); }

  // Binary search of a sorted list. Returns the 1-based position of `v`. When
  // `v` is absent: 0 without `hint`; with `hint`, a position p next to which
  // `v` belongs: directly before entry p when that entry is greater than `v`,
  // directly after it otherwise (the count when `v` is above the last entry).
  // An empty list and v = 0 always give 0.
  uint32_t search(uint32_t v, bool hint) const;

  uint32_t count() const { return count_; }
  uint32_t second_count() const { return second_count_; }
  // For scans that report a message count without filling the numbers.
  void set_second_count(uint32_t n) { second_count_ = n; }
  uint32_t allocated() const { return allocated_; }
  uint32_t step() const { return step_; }

  // The entries, count() of them; null when nothing is allocated.
  uint32_t* entries() { return entries_; }
  const uint32_t* entries() const { return entries_; }

 private:
  void reallocate(uint32_t n);

  uint32_t* entries_ = nullptr;
  uint32_t count_ = 0;
  uint32_t second_count_ = 0;
  uint32_t allocated_ = 0;
  uint32_t step_ = 10;
};

#endif  // KTR_FOUNDATION_UTIL_KTAG_H
