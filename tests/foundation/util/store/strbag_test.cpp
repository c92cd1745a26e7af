/*
 * Checks string containers that keep their texts in one block of memory, and the stored form of
 * each. The bag tests compare its contents with a plain vector of strings after adding, changing
 * and loading, and check that its capacity follows from the bytes in use. Several calls pass a
 * pointer into the container itself, which must work even when the buffer moves. The storage tests
 * save, alter the bytes of the file and load again; a refused load must leave the target with the
 * contents it had.
 */
#include "foundation/util/strbag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/util/kfile.h"
#include "foundation/util/store_io.h"
#include "platform/file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

void SaveBag(const KStrBag& bag, const std::string& path) {
  kfile f;
  ASSERT_NE(nullptr, f.fopen(path.c_str(), "wb", platform::share_deny_none));
  EXPECT_TRUE(bag.save(f));
  EXPECT_EQ(0, f.fclose());
}

load_result LoadBag(KStrBag& bag, const std::string& path) {
  kfile f;
  EXPECT_NE(nullptr, f.fopen(path.c_str(), "rb", platform::share_deny_none));
  return bag.load(f);
}

// Copies the texts out, so the result stays valid when the bag later moves or changes its buffer.
std::vector<std::string> Items(const KStrBag& bag) {
  std::vector<std::string> v;
  for (int32_t i = 0; i < bag.size(); ++i) v.emplace_back(bag.get(i));
  return v;
}

// The capacity expected for a bag in use: data plus a 4-byte index word per item, rounded down to
// blocks, plus one. A use of exactly one block therefore calls for two. A new bag doesn't follow
// this, as its capacity is 0 until something is added.
int32_t WholeBlocks(const KStrBag& bag) {
  return ((bag.data_bytes() + 4 * bag.size()) / KStrBag::kBlock + 1) * KStrBag::kBlock;
}

TEST(KStrBag, ManyItemsGrowInBlocks) {
  KStrBag bag;
  EXPECT_EQ(0, bag.capacity());
  int32_t grows = 0, last = 0;
  for (int i = 0; i < 1000; ++i) {
    // Starting at 1000 keeps every number at four digits, so all items have the same size.
    const std::string text = "item " + std::to_string(1000 + i);  // 9 characters + NUL
    ASSERT_EQ(i, bag.add(text.c_str()));
    // Counts the changes of capacity, including the first one from 0, so four blocks must mean
    // exactly four growth steps.
    if (bag.capacity() != last) ++grows, last = bag.capacity();
    ASSERT_EQ(WholeBlocks(bag), bag.capacity());
  }
  // 1000 items of 10 bytes and their index words: 14000 bytes, four blocks.
  EXPECT_EQ(14000, bag.data_bytes() + 4 * bag.size());
  EXPECT_EQ(4, grows);
  EXPECT_EQ(4 * KStrBag::kBlock, bag.capacity());
  for (int i = 0; i < 1000; ++i) ASSERT_EQ("item " + std::to_string(1000 + i), bag.get(i));
  // An index just past the end or below 0 gives a null pointer, not an empty string.
  EXPECT_EQ(nullptr, bag.get(1000));
  EXPECT_EQ(nullptr, bag.get(-1));
}

TEST(KStrBag, ItemLargerThanABlock) {
  KStrBag bag;
  bag.add("a");
  const std::string big(3 * KStrBag::kBlock + 5, 'x');
  EXPECT_EQ(1, bag.add(big.c_str()));
  bag.add("b");
  EXPECT_EQ((std::vector<std::string>{"a", big, "b"}), Items(bag));
  EXPECT_EQ(WholeBlocks(bag), bag.capacity());
  // A size of 0 is refused with -1 and adds nothing. An empty text can still be stored through
  // add, since its NUL counts as one byte.
  EXPECT_EQ(-1, bag.add_bytes("", 0));  // an item has at least one byte
  EXPECT_EQ(3, bag.size());
}

TEST(KStrBag, AddACopyOfAnItemWhileTheBufferGrows) {
  // The source lies in the buffer that the growth moves.
  KStrBag bag;
  // With its NUL and index word this item takes kBlock - 95 bytes, which fits one block. A second
  // copy needs more than one block and a third more than two, so both additions below force a
  // growth while their source lies in the old buffer.
  const std::string first(KStrBag::kBlock - 100, 'f');
  bag.add(first.c_str());
  const int32_t cap = bag.capacity();
  ASSERT_EQ(1, bag.add(bag.get(0)));
  EXPECT_GT(bag.capacity(), cap);
  ASSERT_EQ(2, bag.add_bytes(bag.get(1), static_cast<int32_t>(first.size() + 1)));
  EXPECT_EQ((std::vector<std::string>{first, first, first}), Items(bag));
}

TEST(KStrBag, ChangeMovesLaterItems) {
  KStrBag bag;
  std::vector<std::string> want;
  for (int i = 0; i < 300; ++i) {
    want.emplace_back("t");
    want.back() += std::to_string(i);
    bag.add(want.back().c_str());
  }
  // The 300 items take 1390 data bytes and 1200 index bytes, 2590 in all. The long text raises
  // that to 7588, and the short one brings it down to 2589, so the capacity must come back to this
  // value.
  const int32_t cap = bag.capacity();
  // Longer across a block boundary, then shorter again.
  want[0] = std::string(5000, 'L');
  ASSERT_TRUE(bag.change(0, want[0].c_str()));
  EXPECT_EQ(want, Items(bag));
  EXPECT_EQ(WholeBlocks(bag), bag.capacity());
  EXPECT_GT(bag.capacity(), cap);
  want[0] = "s";
  ASSERT_TRUE(bag.change(0, "s"));
  EXPECT_EQ(want, Items(bag));
  EXPECT_EQ(cap, bag.capacity());
  // The middle and the last item; the new text taken from the bag itself.
  want[150] = want[299];
  // The new text is passed as a pointer into the bag's own buffer, so it must survive whatever the
  // change moves.
  ASSERT_TRUE(bag.change(150, bag.get(299)));
  want[299] = "end";
  ASSERT_TRUE(bag.change(299, "end"));
  EXPECT_EQ(want, Items(bag));
  // Index 300 is one past the last item; a refused change must not touch the contents.
  EXPECT_FALSE(bag.change(300, "x"));
  EXPECT_FALSE(bag.change(-1, "x"));
  EXPECT_EQ(want, Items(bag));
}

TEST(KStrBag, SaveLoadRoundTrip) {
  KStrBag2 bag;
  for (const char* t : {"MAIL.*", "first rest", "", "empty partner", "odd"}) bag.add(t);
  // Changing an item before saving means that the offsets of the items behind it have moved, so
  // the file must hold the updated ones: 0, 7, 30, 31 and 45.
  bag.change(1, "first rest, longer now");
  const std::string path = ktr_test::process_temp_path("roundtrip");
  SaveBag(bag, path);

  // The stored form: data bytes, item count, the data, the offsets.
  const std::vector<char> raw = ktr_test::read_bytes(path);
  ASSERT_EQ(8u + bag.data_bytes() + 4u * bag.size(), raw.size());
  EXPECT_EQ(bag.data_bytes(), store_get_i32(raw.data()));
  EXPECT_EQ(5, store_get_i32(raw.data() + 4));
  EXPECT_EQ(std::string("MAIL.*"), raw.data() + 8);

  KStrBag2 back;
  // A load replaces the contents and does not append, so this item must be gone afterwards.
  back.add("replaced by the load");
  ASSERT_EQ(load_result::ok, LoadBag(back, path));
  EXPECT_EQ(Items(bag), Items(back));
  EXPECT_EQ(2, back.count());  // pairs; the odd last item is not counted
  for (int32_t i = 0; i < bag.size(); ++i) EXPECT_EQ(bag.offset(i), back.offset(i));
  EXPECT_EQ(WholeBlocks(back), back.capacity());
  // The loaded bag keeps working.
  EXPECT_EQ(5, back.add("more"));
  EXPECT_STREQ("more", back.get(5));

  KStrBag empty;
  SaveBag(empty, path);
  KStrBag e2;
  e2.add("x");
  // No items and no data is a valid stored bag, and loading it empties the target.
  ASSERT_EQ(load_result::ok, LoadBag(e2, path));
  EXPECT_EQ(0, e2.size());
}

TEST(KStrBag, DamagedStoredBagIsRefused) {
  KStrBag bag;
  for (const char* t : {"one", "two", "three"}) bag.add(t);
  const std::string path = ktr_test::process_temp_path("damaged");
  SaveBag(bag, path);
  const std::vector<char> good = ktr_test::read_bytes(path);
  // "one", "two" and "three" take 4 + 4 + 6 bytes with their NULs, so the offsets in the index are
  // 0, 4 and 8.
  const size_t index_at = 8 + 14;  // behind the 14 data bytes

  auto with_i32 = [&good](size_t at, int32_t v) {
    std::vector<char> b = good;
    store_put_i32(b.data() + at, v);
    return b;
  };
  // A count of 0x1FF00000 needs 0x7FC00000 index bytes, which still fits a signed 32-bit size, so
  // the load only finds the file too short. With 0x7FFFFFF0 the size no longer fits and the count
  // itself is damaged. Offsets must start at 0, rise, and stay below the 14 data bytes.
  struct Case {
    const char* name;
    std::vector<char> bytes;
    load_result want;
  } cases[] = {
      {"empty file", {}, load_result::truncated},
      {"half a header", std::vector<char>(good.begin(), good.begin() + 6), load_result::truncated},
      {"cut in the data", std::vector<char>(good.begin(), good.begin() + 12), load_result::truncated},
      {"cut in the index", std::vector<char>(good.begin(), good.end() - 2), load_result::truncated},
      {"huge item count", with_i32(4, 0x7FFFFFF0), load_result::damaged},
      {"huge count, fits 2 GiB", with_i32(4, 0x1FF00000), load_result::truncated},
      {"huge data size", with_i32(0, 0x7FFFFFF0), load_result::damaged},
      {"negative count", with_i32(4, -1), load_result::damaged},
      {"negative data size", with_i32(0, -5), load_result::damaged},
      {"offset beyond the data", with_i32(index_at + 4, 14), load_result::damaged},
      {"offset far beyond", with_i32(index_at + 8, 0x40000000), load_result::damaged},
      {"negative offset", with_i32(index_at + 4, -4), load_result::damaged},
      {"first offset not 0", with_i32(index_at, 1), load_result::damaged},
      {"offsets out of order", with_i32(index_at + 8, 2), load_result::damaged},
      {"data without items", with_i32(4, 0), load_result::damaged},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ktr_test::write_bytes(path, c.bytes));
    KStrBag target;
    target.add("kept");
    EXPECT_EQ(c.want, LoadBag(target, path));
    EXPECT_EQ((std::vector<std::string>{"kept"}), Items(target));  // left as it was
  }
  // Data whose last item lacks its NUL would make get() run past the bag.
  std::vector<char> unterminated = good;
  // Byte 13 of the data is the NUL of "three", the last one in the block.
  unterminated[8 + 13] = 'X';
  ASSERT_TRUE(ktr_test::write_bytes(path, unterminated));
  KStrBag target;
  EXPECT_EQ(load_result::damaged, LoadBag(target, path));
  EXPECT_EQ(0, target.size());
}

TEST(KStrSet3, SetChangeAndStore) {
  KStrSet3 s;
  EXPECT_STREQ("", s.get(0));
  // Null texts are stored as empty ones, so the block is just three NULs and the later texts start
  // at 1 and 2.
  s.set(nullptr, nullptr, nullptr);
  EXPECT_EQ(3, s.block_size());
  EXPECT_EQ(1, s.offset2());
  EXPECT_EQ(2, s.offset3());

  s.set("FIDO.TEST", "A test area", "/var/spool/fido/test");
  // "FIDO.TEST" takes 10 bytes with its NUL and "A test area" takes 12, which puts the third text
  // at 22; its 21 bytes end the block at 43.
  EXPECT_EQ(10, s.offset2());
  EXPECT_EQ(22, s.offset3());
  EXPECT_EQ(43, s.block_size());
  // The new texts may come from the old block.
  s.change(s.get(2), s.get(0), "x");
  EXPECT_STREQ("/var/spool/fido/test", s.get(0));
  EXPECT_STREQ("FIDO.TEST", s.get(1));
  EXPECT_STREQ("x", s.get(2));
  // An index past the third text yields an empty string, where the bag would give a null pointer.
  EXPECT_STREQ("", s.get(3));

  const std::string path = ktr_test::process_temp_path("set3");
  {
    kfile f;
    ASSERT_NE(nullptr, f.fopen(path.c_str(), "wb", platform::share_deny_none));
    ASSERT_TRUE(s.save(f));
    ASSERT_EQ(0, f.fclose());
  }
  KStrSet3 back;
  {
    kfile f;
    ASSERT_NE(nullptr, f.fopen(path.c_str(), "rb", platform::share_deny_none));
    ASSERT_EQ(load_result::ok, back.load(f));
  }
  for (int i = 0; i < 3; ++i) EXPECT_STREQ(s.get(i), back.get(i));
  EXPECT_EQ(s.block_size(), back.block_size());

  // Damaged: offsets outside the block, texts without their NUL, a cut block.
  const std::vector<char> good = ktr_test::read_bytes(path);
  auto with_i32 = [&good](size_t at, int32_t v) {
    std::vector<char> b = good;
    store_put_i32(b.data() + at, v);
    return b;
  };
  std::vector<char> no_nul = good;
  no_nul.back() = 'Z';
  // The good block has 33 bytes with its texts at 0, 21 and 31. An offset of 3 for the third text
  // lies before the second, and an offset of 5 for the second lies inside the first, with no NUL
  // in front of it.
  const std::vector<char> cases[] = {
      with_i32(0, 0x7FFFFFFF), with_i32(4, 0), with_i32(8, 100), with_i32(8, 3), with_i32(4, 5),
      no_nul, std::vector<char>(good.begin(), good.end() - 1),
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(ktr_test::write_bytes(path, cases[i]));
    kfile f;
    ASSERT_NE(nullptr, f.fopen(path.c_str(), "rb", platform::share_deny_none));
    EXPECT_NE(load_result::ok, back.load(f));
    // The same object goes through all the cases, so it must keep the contents of the last good
    // load each time.
    EXPECT_STREQ("/var/spool/fido/test", back.get(0));
  }
}

}  // namespace
