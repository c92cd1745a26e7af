#include "foundation/util/ktag.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

std::vector<uint32_t> Items(const KTag& t) {
  return std::vector<uint32_t>(t.entries(), t.entries() + t.count());
}

KTag Sorted(std::initializer_list<uint32_t> v) {
  KTag t;
  for (uint32_t x : v) t.append(x);
  return t;
}

TEST(KTag, AddKeepsOrderWithoutDuplicates) {
  KTag t;
  for (uint32_t v : {5u, 3u, 9u, 3u, 7u}) t.add(v);
  EXPECT_EQ((std::vector<uint32_t>{3, 5, 7, 9}), Items(t));
  EXPECT_EQ(3u, t.index_of(7));
  EXPECT_EQ(0u, t.index_of(4));
  EXPECT_EQ(2u, t.search(4, true));
  t.add(4);
  EXPECT_EQ((std::vector<uint32_t>{3, 4, 5, 7, 9}), Items(t));
  t.add(1);   // in front
  t.add(10);  // behind the last
  EXPECT_EQ((std::vector<uint32_t>{1, 3, 4, 5, 7, 9, 10}), Items(t));
  t.add(0);  // 0 is never found, so it always goes in front
  t.add(0);
  EXPECT_EQ((std::vector<uint32_t>{0, 0, 1, 3, 4, 5, 7, 9, 10}), Items(t));
}

TEST(KTag, SearchAtTheLowEnd) {
  // Numbers below the first entry drive the search down to position 0, where
  // an unsigned upper bound would wrap round.
  KTag t = Sorted({10, 20, 30, 40, 50, 60, 70, 80});
  for (uint32_t v : {1u, 5u, 9u}) {
    SCOPED_TRACE(v);
    EXPECT_EQ(0u, t.index_of(v));
    EXPECT_EQ(1u, t.search(v, true));
  }
  EXPECT_EQ(1u, t.index_of(10));
  KTag one = Sorted({7});
  EXPECT_EQ(0u, one.index_of(3));
  EXPECT_EQ(1u, one.search(3, true));
  EXPECT_EQ(1u, one.index_of(7));
  EXPECT_EQ(1u, one.search(8, true));
  EXPECT_EQ(0u, one.index_of(8));
  KTag empty;
  EXPECT_EQ(0u, empty.search(5, true));
  EXPECT_EQ(0u, t.search(0, true));
}

TEST(KTag, SearchAgreesWithBruteForce) {
  // Every size up to 40 and every probe between, below and above the entries:
  // found numbers give their position; a hint names a neighbour of the place
  // where the number belongs, and add() puts it there.
  for (uint32_t n = 1; n <= 40; ++n) {
    KTag t;
    for (uint32_t i = 1; i <= n; ++i) t.append(i * 2);
    for (uint32_t v = 1; v <= 2 * n + 2; ++v) {
      SCOPED_TRACE(testing::Message() << "n=" << n << " v=" << v);
      const uint32_t pos = t.index_of(v);
      if (v % 2 == 0 && v <= 2 * n) {
        ASSERT_EQ(v / 2, pos);
        continue;
      }
      ASSERT_EQ(0u, pos);
      const uint32_t h = t.search(v, true);
      ASSERT_GE(h, 1u);
      ASSERT_LE(h, n);
      const uint32_t e = t.at(h);
      if (e > v)
        ASSERT_TRUE(h == 1 || t.at(h - 1) < v);
      else
        ASSERT_TRUE(h == n || t.at(h + 1) > v);
    }
  }
  std::mt19937 rng(7);
  KTag t;
  std::vector<uint32_t> ref;
  for (int i = 0; i < 2000; ++i) {
    const uint32_t v = rng() % 5000 + 1;
    t.add(v);
    ref.push_back(v);
  }
  std::sort(ref.begin(), ref.end());
  ref.erase(std::unique(ref.begin(), ref.end()), ref.end());
  EXPECT_EQ(ref, Items(t));
}

TEST(KTag, SearchOfUnsortedListStaysInBounds) {
  // Appended lists are searched before they are sorted in some scans; a wrong
  // answer is acceptable there, a read outside the entries is not.
  std::mt19937 rng(99);
  for (int round = 0; round < 200; ++round) {
    KTag t;
    const uint32_t n = rng() % 17 + 1;
    for (uint32_t i = 0; i < n; ++i) t.append(rng() % 50 + 1);
    for (uint32_t v = 1; v <= 52; ++v) {
      const uint32_t h = t.search(v, true);
      ASSERT_LE(h, n);
      const uint32_t p = t.index_of(v);
      if (p != 0) {
        ASSERT_EQ(v, t.at(p));
      }
    }
  }
}

TEST(KTag, At) {
  KTag t = Sorted({4, 8});
  EXPECT_EQ(0u, t.at(0));
  EXPECT_EQ(4u, t.at(1));
  EXPECT_EQ(8u, t.at(2));
  EXPECT_EQ(0u, t.at(3));
  EXPECT_EQ(0u, KTag().at(1));
}

TEST(KTag, ResizeAllocation) {
  KTag t;
  t.resize(10);
  EXPECT_EQ(20u, t.allocated());
  t.resize(12);
  EXPECT_EQ(20u, t.allocated());
  EXPECT_EQ(12u, t.count());
  t.resize(5);
  EXPECT_EQ(15u, t.allocated());
  EXPECT_EQ(5u, t.count());
  EXPECT_EQ(5u, t.second_count());
  // New entries carry the unset pattern until written.
  t.resize(7);
  EXPECT_EQ(0xEEEEEEEEu, t.entries()[6]);
}

TEST(KTag, AppendGrowsGeometrically) {
  // Repeated appends must not reallocate every few entries.
  KTag t;
  int reallocations = 0;
  uint32_t last = 0;
  for (uint32_t i = 1; i <= 100000; ++i) {
    t.append(i);
    if (t.allocated() != last) ++reallocations, last = t.allocated();
  }
  EXPECT_LT(reallocations, 40);
  EXPECT_EQ(100000u, t.count());
  EXPECT_EQ(100000u, t.at(100000));
  EXPECT_EQ(54321u, t.index_of(54321));
}

TEST(KTag, DeleteAndCounts) {
  KTag t = Sorted({1, 2, 3, 4});
  const uint32_t alloc = t.allocated();
  EXPECT_EQ(4u, t.del_at(4));
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), Items(t));
  EXPECT_EQ(alloc, t.allocated());
  EXPECT_EQ(3u, t.second_count());
  EXPECT_EQ(0u, t.del_at(0));
  EXPECT_EQ(9u, t.del_at(9));  // beyond the count: nothing happens
  EXPECT_EQ(3u, t.count());
  EXPECT_EQ(2u, t.del(2));
  EXPECT_EQ(0u, t.del(2));
  EXPECT_EQ((std::vector<uint32_t>{1, 3}), Items(t));
  EXPECT_EQ(1u, t.del_shrink(1));
  EXPECT_EQ((std::vector<uint32_t>{3}), Items(t));

  // reset() releases the numbers but keeps the second count for the scans
  // that report a message count only.
  t.set_second_count(42);
  t.reset();
  EXPECT_EQ(0u, t.count());
  EXPECT_EQ(0u, t.allocated());
  EXPECT_EQ(nullptr, t.entries());
  EXPECT_EQ(42u, t.second_count());
}

TEST(KTag, SortAndElimDups) {
  KTag t = Sorted({3, 1, 2, 1, 2, 1, 0xFFFFFFFFu});
  t.sort();
  EXPECT_EQ((std::vector<uint32_t>{1, 1, 1, 2, 2, 3, 0xFFFFFFFFu}), Items(t));
  t.elim_dups();
  EXPECT_EQ((std::vector<uint32_t>{1, 2, 3, 0xFFFFFFFFu}), Items(t));
  EXPECT_EQ(4u, t.second_count());
  EXPECT_EQ(4u, t.index_of(0xFFFFFFFFu));  // unsigned order
}

TEST(KTag, MoveTransfersOwnership) {
  KTag a = Sorted({1, 2});
  KTag b = std::move(a);
  EXPECT_EQ(0u, a.count());
  EXPECT_EQ(nullptr, a.entries());
  EXPECT_EQ((std::vector<uint32_t>{1, 2}), Items(b));
}

}  // namespace
