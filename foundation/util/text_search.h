// A compiled Boyer-Moore search pattern (the tuned form of Hume and Sunday)
// for fast repeated searching of long message texts; the application's find
// and search-and-mark commands keep one per search term.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// One compiled pattern. Plain data the caller owns; fill it with
// bm_search_init before use.
struct bm_search {
  static constexpr size_t max_pattern = 64;
  int32_t length = 0;                    // pattern length, 0-64
  char pattern[max_pattern + 1] = {};    // upper-cased when ignoring case
  int64_t skip[256] = {};                // by byte value
  int32_t shift = 0;                     // after a mismatch behind a matched last character
  uint32_t ignore_case = 0;
};

// Compiles pattern into rec; a pattern longer than 64 characters is cut to
// 64. ignore_case folds ASCII letters.
void bm_search_init(bm_search& rec, std::string_view pattern, bool ignore_case);

// The first (leftmost) occurrence of rec's pattern in the n bytes of text, or
// null. Texts of any length are searched; an empty pattern is found at the
// start of the text.
const char* bm_search_find(const bm_search& rec, const char* text, size_t n);
