/*
 * Checks a substring search that is prepared once from a pattern and then run over a text given as
 * pointer and length. Two small helpers do both steps and turn the returned pointer into an
 * offset, with -1 for no match. Fixed rows cover the edges, a mebibyte of text covers distant
 * matches, and random short texts are compared with std::search.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "foundation/util/text_search.h"

namespace {

// The result points into text, so the string passed in has to outlive it.
const char* find(const std::string& pattern, const std::string& text, bool ignore_case) {
  bm_search rec;
  bm_search_init(rec, pattern, ignore_case);
  return bm_search_find(rec, text.data(), text.size());
}

long offset(const std::string& pattern, const std::string& text, bool ignore_case = false) {
  const char* p = find(pattern, text, ignore_case);
  return p ? static_cast<long>(p - text.data()) : -1;
}

TEST(BmSearch, FindsTheLeftmostOccurrence) {
  struct Row { const char* pattern; const char* text; bool ignore_case; long at; };
  const Row rows[] = {
      {"needle", "haystack with a needle", false, 16},  // at the very end
      {"needle", "needle", false, 0},
      {"needle", "short", false, -1},                   // text shorter than the pattern
      {"ab", "xxabab", false, 2},
      {"aab", "aaaab", false, 2},
      {"ABC", "xx abc", true, 3},
      {"ABC", "xx aBc", true, 3},
      {"abc", "xx ABC", true, 3},
      {"ABC", "xx abc aBc", false, -1},
      {"ABC", "xx abc ABC", false, 7},
      {"\xe4\x81", "ab\xe4\x81", false, 2},              // bytes above 127
      {"x", "", false, -1},
  };
  for (const Row& r : rows) EXPECT_EQ(offset(r.pattern, r.text, r.ignore_case), r.at) << r.pattern << " in " << r.text;
}

TEST(BmSearch, EmptyPatternIsFoundAtTheStart) {
  const std::string text(1 << 20, 'x');
  EXPECT_EQ(find("", text, false), text.data());
  EXPECT_EQ(find("", text, true), text.data());
  const std::string none;
  EXPECT_EQ(find("", none, false), none.data());
}

TEST(BmSearch, LongPatternIsCutTo64) {
  // The text below holds no TAIL, so a match shows that characters after the 64th are ignored.
  const std::string pattern = std::string(64, 'p') + "TAIL";
  bm_search rec;
  bm_search_init(rec, pattern, false);
  EXPECT_EQ(rec.length, 64);
  const std::string text = "xx" + std::string(64, 'p') + "yy";
  EXPECT_EQ(bm_search_find(rec, text.data(), text.size()), text.data() + 2);
}

// Texts far beyond 32 KB: a fixed small sentinel would end the fast loop
// early and report "not found" here.
TEST(BmSearch, FindsMatchesAnywhereInAMebibyte) {
  std::string text;
  const std::string line = "Hello All, this is a line of message text about FidoNet tossers.\r";
  while (text.size() < (1u << 20)) text += line;
  text.resize(1u << 20);
  const std::string pattern = "Kestro-Needle";
  for (size_t at : {size_t{3}, text.size() / 2, text.size() - pattern.size()}) {
    // A fresh copy for each position: a needle left at 3 would be found before the later ones.
    std::string t = text;
    t.replace(at, pattern.size(), pattern);
    EXPECT_EQ(offset(pattern, t), static_cast<long>(at)) << at;
    EXPECT_EQ(offset("kestro-NEEDLE", t, true), static_cast<long>(at)) << at;
  }
  EXPECT_EQ(offset(pattern, text), -1);
  // The line repeats through the text; the first hit follows the 21 characters of "Hello All, this
  // is a ".
  EXPECT_EQ(offset("line", text), 21);
}

TEST(BmSearch, AgreesWithStdSearchOnRandomTexts) {
  std::mt19937 rng(42);
  // Few different characters make matches and near misses frequent in short texts.
  const char alphabet[] = "abAB \x81\x9a";
  auto pick = [&] { return alphabet[rng() % (sizeof alphabet - 1)]; };
  for (int round = 0; round < 3000; ++round) {
    // Texts have 0 to 199 characters and patterns 1 to 5, so a text can be shorter than its
    // pattern.
    std::string text(rng() % 200, ' '), pattern(1 + rng() % 5, ' ');
    for (char& c : text) c = pick();
    for (char& c : pattern) c = pick();
    const bool ignore_case = round % 2;
    auto eq = [&](char a, char b) {
      // Folding covers a to z alone; the two bytes above 127 match just themselves.
      auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
      return ignore_case ? up(a) == up(b) : a == b;
    };
    const auto it = std::search(text.begin(), text.end(), pattern.begin(), pattern.end(), eq);
    const long want = it == text.end() ? -1 : static_cast<long>(it - text.begin());
    ASSERT_EQ(offset(pattern, text, ignore_case), want) << "'" << pattern << "' in '" << text << "'";
  }
}

}  // namespace
