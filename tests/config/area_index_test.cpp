// The hashed look-up of the area list: keys equal ignoring ASCII case only,
// and the positions under each key after any mix of additions and removals,
// against a plain model.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "config/area_index.h"

namespace {

TEST(AreaIndex, KeysAreEqualIgnoringTheCaseOfAsciiLettersOnly) {
  const struct {
    std::string a, b;
    bool equal;
  } cases[] = {
      {"fido.test", "FIDO.TEST", true},
      {"", "", true},
      {"a", "", false},
      {"abcdefgh", "ABCDEFGH", true},            // one whole word
      {"abcdefghi", "ABCDEFGHI", true},          // a word and a byte
      {"abcdefghijklmnopq", "ABCDEFGHIJKLMNOPQ", true},
      {"abcdefgh", "abcdefgi", false},
      {"abcdefghijklmnop", "abcdefghijklmnoP", true},
      {"abcdefghijklmnopq", "abcdefghijklmnopr", false},
      {"@[`{", "`{@[", false},                   // 0x20 apart, but no letters
      {"`", "@", false},
      {"{", "[", false},
      {"\xE1", "\xC1", false},                   // Latin-1 letters keep their case
      {std::string("a\0b", 3), std::string("A\0B", 3), true},
      {std::string("a\0b", 3), std::string("a\0c", 3), false},
      {"echo", "echo ", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.a + " / " + c.b);
    EXPECT_EQ(AreaKeyEqual(c.a, c.b), c.equal);
    EXPECT_EQ(AreaKeyEqual(c.b, c.a), c.equal);
    if (c.equal) {
      EXPECT_EQ(AreaKeyHash(c.a, 7), AreaKeyHash(c.b, 7));
    }
  }
  EXPECT_NE(AreaKeyHash("/p", 1), AreaKeyHash("/p", 2));
}

// Positions filed, moved and taken out at random, with keys that share
// their hash slots, grow the table and leave tombstones; each key's chain
// must list its positions ascending, and no other.
TEST(AreaIndex, EveryKeyListsItsPositionsAscendingThroughAddsAndRemovals) {
  std::vector<std::string> pool;
  for (int i = 0; i < 300; ++i) pool.push_back("Echo." + std::to_string(i) + std::string(static_cast<size_t>(i % 11), 'x'));
  std::mt19937 rng(4711);
  constexpr uint32_t kPositions = 3000;
  std::vector<int> key_of(kPositions, -1);  // the pool index filed for each position, -1 none
  AreaIndex index;
  auto same = [&](const std::string& key) {
    return [&, key](uint32_t pos) { return key_of[pos] >= 0 && AreaKeyEqual(pool[static_cast<size_t>(key_of[pos])], key); };
  };
  auto check = [&] {
    std::map<int, std::vector<uint32_t>> want;
    for (uint32_t p = 0; p < kPositions; ++p)
      if (key_of[p] >= 0) want[key_of[p]].push_back(p);
    for (size_t k = 0; k < pool.size(); ++k) {
      // Looked up in another case than filed.
      std::string asked = pool[k];
      std::transform(asked.begin(), asked.end(), asked.begin(), [](char c) { return static_cast<char>(std::toupper(c)); });
      std::vector<uint32_t> got;
      for (uint32_t p = index.first(AreaKeyHash(asked), same(asked)); p != AreaIndex::kNone; p = index.next(p))
        got.push_back(p);
      ASSERT_EQ(got, want[static_cast<int>(k)]) << pool[k];
    }
  };
  for (int round = 0; round < 20000; ++round) {
    const uint32_t pos = rng() % kPositions;
    if (key_of[pos] < 0) {
      key_of[pos] = static_cast<int>(rng() % pool.size());
      const std::string& key = pool[static_cast<size_t>(key_of[pos])];
      index.add(AreaKeyHash(key), pos, same(key));
    } else {
      const std::string key = pool[static_cast<size_t>(key_of[pos])];
      // Removing a position under another key changes nothing.
      const std::string& other = pool[(static_cast<size_t>(key_of[pos]) + 1) % pool.size()];
      index.remove(AreaKeyHash(other), pos, same(other));
      index.remove(AreaKeyHash(key), pos, same(key));
      key_of[pos] = -1;
    }
    if (round % 2500 == 0) check();
  }
  check();
  // Emptied and filled again in list order, as a rebuild does.
  index.clear(kPositions);
  for (uint32_t p = 0; p < kPositions; ++p) {
    key_of[p] = static_cast<int>(p % 7);
    index.add(AreaKeyHash(pool[p % 7]), p, same(pool[p % 7]));
  }
  check();
  index.clear();
  std::fill(key_of.begin(), key_of.end(), -1);
  check();
}

}  // namespace
