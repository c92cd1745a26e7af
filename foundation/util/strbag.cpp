#include "foundation/util/strbag.h"

#include <utility>

#include <cstring>
#include <functional>
#include <vector>

#include "foundation/util/kfile.h"
#include "foundation/util/mem_alloc.h"

namespace {

constexpr int64_t kMaxUsed = INT32_MAX;

int64_t whole_blocks(int64_t used_size) {
  return (used_size / KStrBag::kBlock + 1) * KStrBag::kBlock;
}

}  // namespace

KStrBag::~KStrBag() { reset(); }

void KStrBag::reset() {
  plain_free(buf_);
  buf_ = nullptr;
  data_ = 0;
  items_ = 0;
  capacity_ = 0;
}

void KStrBag::set_capacity(int64_t used_size) {
  const int64_t cap = whole_blocks(used_size);
  buf_ = static_cast<char*>(plain_realloc(buf_, static_cast<size_t>(cap), __FILE__, __LINE__));
  capacity_ = static_cast<int32_t>(cap);
}

int32_t KStrBag::offset(int32_t item) const {
  if (item < 0 || item >= items_) return -1;
  return store_get_i32(buf_ + data_ + 4 * item);
}

// Where item `item` ends: the next item's start, or the end of the data.
int32_t KStrBag::end_of(int32_t item) const {
  return item + 1 < items_ ? offset(item + 1) : data_;
}

int32_t KStrBag::add(const char* text) {
  if (text == nullptr) text = "";
  const size_t n = std::strlen(text) + 1;
  if (n > static_cast<size_t>(kMaxUsed)) return -1;
  return add_bytes(text, static_cast<int32_t>(n));
}

int32_t KStrBag::add_bytes(const void* bytes, int32_t length) {
  if (length < 1 || bytes == nullptr) return -1;
  const int64_t old_used = used();
  const int64_t new_used = old_used + length + 4;
  if (new_used + KStrBag::kBlock > kMaxUsed) return -1;
  // The new item may be a copy of one already in the bag, and growing the
  // buffer moves it: keep such bytes apart first.
  const char* src = static_cast<const char*>(bytes);
  std::vector<char> copy;
  if (buf_ != nullptr && std::less_equal<const char*>()(buf_, src) &&
      std::less<const char*>()(src, buf_ + capacity_)) {
    copy.assign(src, src + length);
    src = copy.data();
  }
  if (buf_ == nullptr) set_capacity(0);
  if (new_used / kBlock != old_used / kBlock) set_capacity(new_used);
  // The index moves up to make room for the item where it began.
  std::memmove(buf_ + data_ + length, buf_ + data_, static_cast<size_t>(4 * items_));
  std::memcpy(buf_ + data_, src, static_cast<size_t>(length));
  store_put_i32(buf_ + data_ + length + 4 * items_, data_);
  data_ += length;
  return items_++;
}

bool KStrBag::change(int32_t item, const char* text) {
  if (text == nullptr) text = "";
  const size_t n = std::strlen(text) + 1;
  if (n > static_cast<size_t>(kMaxUsed)) return false;
  return change_bytes(item, text, static_cast<int32_t>(n));
}

bool KStrBag::change_bytes(int32_t item, const void* bytes, int32_t length) {
  if (item < 0 || item >= items_ || length < 1 || bytes == nullptr) return false;
  // The old length comes from the index rather than from the text, so an
  // item without its NUL never makes the move run past it.
  const int32_t start = offset(item);
  const int32_t old_end = end_of(item);
  const int64_t diff = static_cast<int64_t>(length) - (old_end - start);
  const int64_t old_used = used();
  const int64_t new_used = old_used + diff;
  if (new_used + kBlock > kMaxUsed) return false;

  // The new text may lie inside the buffer (an item being copied over
  // another); keep it apart before anything moves.
  std::vector<char> copy(static_cast<const char*>(bytes), static_cast<const char*>(bytes) + length);

  const bool other_block = new_used / kBlock != old_used / kBlock;
  if (other_block && diff > 0) set_capacity(new_used);
  std::memmove(buf_ + old_end + diff, buf_ + old_end, static_cast<size_t>(old_used - old_end));
  std::memcpy(buf_ + start, copy.data(), static_cast<size_t>(length));
  data_ = static_cast<int32_t>(data_ + diff);
  for (int32_t i = item + 1; i < items_; ++i)
    store_put_i32(buf_ + data_ + 4 * i, static_cast<int32_t>(offset(i) + diff));
  if (other_block && diff < 0) set_capacity(new_used);
  return true;
}

const char* KStrBag::get(int32_t item) const {
  const int32_t off = offset(item);
  return off < 0 ? nullptr : buf_ + off;
}

bool KStrBag::save(kfile& f) const {
  if (!store_write_i32(f, data_) || !store_write_i32(f, items_)) return false;
  // The index is kept little-endian in the buffer already, so data and index
  // go out as they lie.
  return store_write_bytes(f, buf_, static_cast<size_t>(used()));
}

load_result KStrBag::load(kfile& f) {
  int32_t d = 0, n = 0;
  load_result r = store_read_i32(f, d);
  if (r == load_result::ok) r = store_read_i32(f, n);
  if (r != load_result::ok) return r;
  if (d < 0 || n < 0) return load_result::damaged;
  const int64_t used_size = static_cast<int64_t>(d) + 4 * static_cast<int64_t>(n);
  if (used_size + kBlock > kMaxUsed) return load_result::damaged;
  if (n == 0 && d != 0) return load_result::damaged;

  std::vector<char> raw;
  r = store_read_bytes(f, raw, static_cast<uint64_t>(used_size));
  if (r != load_result::ok) return r;

  // Items tile the data in index order, starting at 0, and the data ends with
  // a NUL so that every item reads as a terminated text inside the bag.
  int32_t prev = 0;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t off = store_get_i32(raw.data() + d + 4 * i);
    if ((i == 0 && off != 0) || off < prev || off >= d) return load_result::damaged;
    prev = off;
  }
  if (n > 0 && raw[static_cast<size_t>(d - 1)] != '\0') return load_result::damaged;

  reset();
  if (n > 0) {
    set_capacity(used_size);
    std::memcpy(buf_, raw.data(), static_cast<size_t>(used_size));
    data_ = d;
    items_ = n;
  }
  return load_result::ok;
}

void KStrSet3::set(const char* t1, const char* t2, const char* t3) {
  if (t1 == nullptr) t1 = "";
  if (t2 == nullptr) t2 = "";
  if (t3 == nullptr) t3 = "";
  const size_t l1 = std::strlen(t1) + 1, l2 = std::strlen(t2) + 1, l3 = std::strlen(t3) + 1;
  const size_t total = l1 + l2 + l3;
  if (total > static_cast<size_t>(INT32_MAX)) return;
  std::unique_ptr<char[]> block(new char[total]);
  std::memcpy(block.get(), t1, l1);
  std::memcpy(block.get() + l1, t2, l2);
  std::memcpy(block.get() + l1 + l2, t3, l3);
  // The old block goes only now, so the texts may have pointed into it.
  block_ = std::move(block);
  size_ = static_cast<int32_t>(total);
  off2_ = static_cast<int32_t>(l1);
  off3_ = static_cast<int32_t>(l1 + l2);
}

void KStrSet3::change(const char* t1, const char* t2, const char* t3) { set(t1, t2, t3); }

const char* KStrSet3::get(int i) const {
  if (!block_) return "";
  switch (i) {
    case 0:
      return block_.get();
    case 1:
      return block_.get() + off2_;
    case 2:
      return block_.get() + off3_;
    default:
      return "";
  }
}

bool KStrSet3::save(kfile& f) const {
  if (!block_) {
    // Never set: stored as three empty texts, so a load gives back what get()
    // showed.
    const char empty[3] = {0, 0, 0};
    return store_write_i32(f, 3) && store_write_i32(f, 1) && store_write_i32(f, 2) &&
           store_write_bytes(f, empty, 3);
  }
  return store_write_i32(f, size_) && store_write_i32(f, off2_) && store_write_i32(f, off3_) &&
         store_write_bytes(f, block_.get(), static_cast<size_t>(size_));
}

load_result KStrSet3::load(kfile& f) {
  unsigned char head[12];
  load_result r = store_read_exact(f, head, sizeof head);
  if (r != load_result::ok) return r;
  const int32_t size = store_get_i32(head), o2 = store_get_i32(head + 4), o3 = store_get_i32(head + 8);
  if (size < 3 || o2 < 1 || o3 <= o2 || o3 >= size) return load_result::damaged;
  // A usual block (an area's three texts) is read straight into its place;
  // only a size larger than any such block is taken in steps, so a damaged
  // size ends as truncated before it is allocated whole.
  constexpr int32_t kDirect = 1 << 16;
  std::unique_ptr<char[]> block;
  if (size <= kDirect) {
    block.reset(new char[static_cast<size_t>(size)]);
    if ((r = store_read_exact(f, block.get(), static_cast<size_t>(size))) != load_result::ok) return r;
  } else {
    std::vector<char> raw;
    r = store_read_bytes(f, raw, static_cast<uint64_t>(size));
    if (r != load_result::ok) return r;
    block.reset(new char[static_cast<size_t>(size)]);
    std::memcpy(block.get(), raw.data(), static_cast<size_t>(size));
  }
  if (block[static_cast<size_t>(o2 - 1)] != '\0' || block[static_cast<size_t>(o3 - 1)] != '\0' ||
      block[static_cast<size_t>(size - 1)] != '\0')
    return load_result::damaged;
  block_ = std::move(block);
  size_ = size;
  off2_ = o2;
  off3_ = o3;
  return load_result::ok;
}

void KStrBag::swap(KStrBag& other) noexcept {
  std::swap(buf_, other.buf_);
  std::swap(data_, other.data_);
  std::swap(items_, other.items_);
  std::swap(current_, other.current_);
  std::swap(capacity_, other.capacity_);
}
