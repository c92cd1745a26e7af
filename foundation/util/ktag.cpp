#include "foundation/util/ktag.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "foundation/util/mem_alloc.h"

KTag::~KTag() { reset(); }

KTag::KTag(KTag&& other) noexcept
    : entries_(std::exchange(other.entries_, nullptr)),
      count_(std::exchange(other.count_, 0)),
      second_count_(std::exchange(other.second_count_, 0)),
      allocated_(std::exchange(other.allocated_, 0)),
      step_(other.step_) {}

KTag& KTag::operator=(KTag&& other) noexcept {
  if (this != &other) {
    reset();
    entries_ = std::exchange(other.entries_, nullptr);
    count_ = std::exchange(other.count_, 0);
    second_count_ = std::exchange(other.second_count_, 0);
    allocated_ = std::exchange(other.allocated_, 0);
    step_ = other.step_;
  }
  return *this;
}

void KTag::reset() {
  plain_free(entries_);
  entries_ = nullptr;
  count_ = 0;
  allocated_ = 0;
}

// n is never 0: resize() always keeps step() entries of room. Exhaustion ends
// the program through the allocator's fatal report.
void KTag::reallocate(uint32_t n) {
  const size_t bytes = static_cast<size_t>(n) * sizeof(uint32_t);
  entries_ = static_cast<uint32_t*>(plain_realloc(entries_, bytes, __FILE__, __LINE__));
  // Unwritten entries hold a recognisable pattern, never stale numbers.
  if (n > allocated_)
    std::memset(entries_ + allocated_, 0xEE, static_cast<size_t>(n - allocated_) * sizeof(uint32_t));
  allocated_ = n;
}

uint32_t* KTag::resize(uint32_t n) {
  if (n >= allocated_) {
    // Growing by a fixed step would copy the whole list every few appends and
    // make filling an area of a million messages quadratic; half the current
    // size again keeps it linear overall.
    uint64_t want = std::max<uint64_t>(uint64_t{n} + step_, uint64_t{allocated_} + allocated_ / 2);
    if (want > UINT32_MAX) want = UINT32_MAX;
    reallocate(static_cast<uint32_t>(want));
  } else if (allocated_ - n > step_ && allocated_ - n > allocated_ / 3) {
    reallocate(n + step_);
  }
  count_ = n;
  second_count_ = n;
  return entries_;
}

uint32_t* KTag::append(uint32_t v) {
  const uint32_t n = count_;
  resize(n + 1);
  entries_[n] = v;
  return entries_;
}

uint32_t* KTag::add(uint32_t v) {
  uint32_t p = search(v, true);
  if (p != 0 && entries_[p - 1] == v) return entries_;
  const uint32_t n = count_;
  resize(n + 1);
  uint32_t at = p;
  if (p != 0 && entries_[p - 1] > v) at = p - 1;
  std::memmove(entries_ + at + 1, entries_ + at, static_cast<size_t>(n - at) * sizeof(uint32_t));
  entries_[at] = v;
  return entries_;
}

uint32_t KTag::del(uint32_t v) { return del_at(index_of(v)); }

uint32_t KTag::del_at(uint32_t pos) {
  if (pos == 0 || pos > count_) return pos;
  std::memmove(entries_ + pos - 1, entries_ + pos, static_cast<size_t>(count_ - pos) * sizeof(uint32_t));
  --count_;
  if (second_count_ > 0) --second_count_;
  return pos;
}

uint32_t KTag::del_shrink(uint32_t v) {
  const uint32_t p = del(v);
  resize(count_);
  return p;
}

void KTag::sort() {
  if (count_ > 1) std::sort(entries_, entries_ + count_);
}

void KTag::elim_dups() {
  if (count_ < 2) return;
  const uint32_t n = static_cast<uint32_t>(std::unique(entries_, entries_ + count_) - entries_);
  if (n != count_) resize(n);
}

uint32_t KTag::at(uint32_t pos) const {
  if (entries_ == nullptr || pos == 0 || pos > count_) return 0;
  return entries_[pos - 1];
}

uint32_t KTag::search(uint32_t v, bool hint) const {
  if (count_ == 0 || v == 0) return 0;
  if (v > entries_[count_ - 1]) return hint ? count_ : 0;
  // Signed bounds: an entry greater than v at position 0 takes hi below lo
  // instead of wrapping it round to the top of the list.
  int64_t lo = 0;
  int64_t hi = count_;
  while (hi > lo) {
    const int64_t mid = (lo + hi) / 2;
    const uint32_t e = entries_[mid];
    if (e > v)
      hi = mid - 1;
    else if (e == v)
      return static_cast<uint32_t>(mid + 1);
    else
      lo = mid + 1;
  }
  if (entries_[lo] == v || hint) return static_cast<uint32_t>(lo + 1);
  return 0;
}
