#include "foundation/util/text_search.h"

#include <algorithm>
#include <cassert>

namespace {

// The skip of the pattern's last character. It must exceed the length of any
// text plus the pattern, so that the fast loop below always leaves it with a
// value no real skip sum can reach; a small fixed value would let long texts
// run the loop through the sentinel and miss matches.
constexpr int64_t sentinel = int64_t{1} << 62;

inline unsigned char upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }
inline unsigned char lower(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

}  // namespace

void bm_search_init(bm_search& rec, std::string_view pattern, bool ignore_case) {
  const size_t m = std::min(pattern.size(), bm_search::max_pattern);
  rec.length = static_cast<int32_t>(m);
  rec.ignore_case = ignore_case ? 1 : 0;
  std::fill(std::begin(rec.pattern), std::end(rec.pattern), '\0');
  for (size_t j = 0; j < m; ++j) {
    const auto c = static_cast<unsigned char>(pattern[j]);
    rec.pattern[j] = static_cast<char>(ignore_case ? upper(c) : c);
  }
  std::fill(std::begin(rec.skip), std::end(rec.skip), static_cast<int64_t>(m));
  rec.shift = static_cast<int32_t>(m);
  if (m == 0) return;
  auto set = [&](unsigned char c, int64_t v) {
    rec.skip[c] = v;
    if (ignore_case) rec.skip[lower(c)] = v;
  };
  const auto last = static_cast<unsigned char>(rec.pattern[m - 1]);
  for (size_t j = 0; j + 1 < m; ++j) {
    const auto c = static_cast<unsigned char>(rec.pattern[j]);
    set(c, static_cast<int64_t>(m - 1 - j));
    if (c == last) rec.shift = static_cast<int32_t>(m - 1 - j);
  }
  set(last, sentinel);
}

const char* bm_search_find(const bm_search& rec, const char* text, size_t n) {
  const int64_t m = rec.length;
  if (m == 0) return text;
  if (n < static_cast<size_t>(m)) return nullptr;
  assert(static_cast<uint64_t>(n) < static_cast<uint64_t>(sentinel / 2));
  const int64_t len = static_cast<int64_t>(n);
  const unsigned char* end = reinterpret_cast<const unsigned char*>(text) + n;
  int64_t k = (m - 1) - len;
  for (;;) {
    while (k < 0) k += rec.skip[end[k]];
    if (k < sentinel - len) return nullptr;  // ran off the end without meeting the last character
    k -= sentinel;
    const unsigned char* cand = end + k - (m - 1);
    int64_t j = m - 2;
    if (rec.ignore_case) {
      while (j >= 0 && static_cast<unsigned char>(rec.pattern[j]) == upper(cand[j])) --j;
    } else {
      while (j >= 0 && static_cast<unsigned char>(rec.pattern[j]) == cand[j]) --j;
    }
    if (j < 0) return reinterpret_cast<const char*>(cand);
    k += rec.shift;
    if (k >= 0) return nullptr;
  }
}
