// String bags: many short texts in one buffer (KStrBag, KStrBag2), and the
// three texts of a message area in one block (KStrSet3).
#ifndef KTR_FOUNDATION_UTIL_STRBAG_H
#define KTR_FOUNDATION_UTIL_STRBAG_H

#include <cstdint>
#include <memory>

#include "foundation/util/store_io.h"

class kfile;

// A bag of items (NUL-terminated texts, as a rule) kept back to back in one
// buffer, followed by an index of the items' start offsets, so that a list of
// configured texts is one allocation and is stored in three pieces: int32
// data bytes, int32 item count, the data, the offsets (little-endian).
//
// The buffer grows and shrinks in whole blocks of kBlock bytes. Items are
// numbered from 0 in the order of adding and never renumbered. The bag owns
// its buffer; pointers from get() are valid until the next add, change,
// reset or load.
class KStrBag {
 public:
  static constexpr int32_t kBlock = 4096;

  KStrBag() = default;
  virtual ~KStrBag();
  KStrBag(const KStrBag&) = delete;
  KStrBag& operator=(const KStrBag&) = delete;

  // Releases the buffer; the bag is empty.
  void reset();
  // Exchanges the contents (items, buffer, iteration index) of two bags.
  void swap(KStrBag& other) noexcept;

  // Adds `text` with its NUL (null adds an empty text). Returns the new item's
  // number, or -1 when the bag would outgrow 2 GiB (nothing is added).
  int32_t add(const char* text);
  // Adds `length` bytes (at least one) as one item. Returns its number, or -1
  // for an empty item or as for add.
  int32_t add_bytes(const void* bytes, int32_t length);

  // Replaces item `item` by `text` with its NUL; later items move and keep
  // their numbers. An item number out of range, an empty item, or a bag that
  // would outgrow 2 GiB changes nothing and returns false.
  bool change(int32_t item, const char* text);
  bool change_bytes(int32_t item, const void* bytes, int32_t length);

  // The start of item `item` inside the buffer; null when out of range.
  const char* get(int32_t item) const;

  // The number of entries the bag's users count in: items here, pairs in
  // KStrBag2.
  virtual int32_t count() const { return items_; }
  // The number of stored items.
  int32_t size() const { return items_; }
  // Total bytes of item data, and of the buffer.
  int32_t data_bytes() const { return data_; }
  int32_t capacity() const { return capacity_; }
  // The offset of item `item` within the data (-1 when out of range).
  int32_t offset(int32_t item) const;

  // An iteration index kept for the bag's users.
  int32_t current() const { return current_; }
  void set_current(int32_t i) { current_ = i; }

  // Writes the stored form with kfile::fwrite. True when all of it was
  // written.
  bool save(kfile& f) const;
  // Reads the stored form. The counts and every offset are checked against
  // each other and against what the file holds; on anything but ok the bag
  // is left as it was.
  load_result load(kfile& f);

 private:
  int32_t used() const { return data_ + 4 * items_; }
  void set_capacity(int64_t used_size);
  int32_t end_of(int32_t item) const;

  char* buf_ = nullptr;
  int32_t data_ = 0;
  int32_t items_ = 0;
  int32_t current_ = 0;
  int32_t capacity_ = 0;
};

// A string bag whose items belong together in pairs (item 2k and 2k + 1);
// count() gives the number of complete pairs.
class KStrBag2 : public KStrBag {
 public:
  int32_t count() const override { return size() / 2; }
};

// Exactly three texts in one block: a message area's echo id, description
// and base path. Owns its block. Stored form: int32 block size, int32 offset
// of the second text, int32 offset of the third, then the block of the three
// NUL-terminated texts (little-endian).
class KStrSet3 {
 public:
  KStrSet3() = default;
  KStrSet3(const KStrSet3&) = delete;
  KStrSet3& operator=(const KStrSet3&) = delete;

  // Makes one block of the three texts (null counts as empty).
  void set(const char* t1, const char* t2, const char* t3);
  // As set; the texts may point into the current block.
  void change(const char* t1, const char* t2, const char* t3);

  // Text i (0, 1 or 2); "" before the first set and for other i.
  const char* get(int i) const;

  int32_t block_size() const { return size_; }
  int32_t offset2() const { return off2_; }
  int32_t offset3() const { return off3_; }

  // True when all of the stored form was written.
  bool save(kfile& f) const;
  // Reads the stored form into a new block; the sizes and offsets are checked
  // (three terminated texts inside the block). On anything but ok the set is
  // left as it was.
  load_result load(kfile& f);

 private:
  std::unique_ptr<char[]> block_;
  int32_t size_ = 0;
  int32_t off2_ = 0;
  int32_t off3_ = 0;
};

#endif  // KTR_FOUNDATION_UTIL_STRBAG_H
