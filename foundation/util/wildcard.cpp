/*
 * Matches a text against a pattern in one forward pass, find_run jumping over what a star takes
 * and up folding case.
 */
#include "foundation/util/wildcard.h"

#include <cstring>

namespace {

inline unsigned char up(char c) {
  const auto u = static_cast<unsigned char>(c);
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 32) : u;
}

// The first occurrence of the n characters at run in text, ignoring ASCII
// case, or null.
const char* find_run(const char* text, const char* run, size_t n) {
  for (; *text; ++text) {
    size_t i = 0;
    while (i < n && text[i] && up(text[i]) == up(run[i])) ++i;
    if (i == n) return text;
  }
  return n == 0 ? text : nullptr;
}

}  // namespace

bool strwildmatch(const char* text, const char* pattern) {
  const char* t = text;
  const char* p = pattern;
  while (*t) {
    if (*p == '*') {
      if (p[1] == '\0') return true;
      const char* run = p + 1;
      const size_t n = std::strcspn(run, "*?");
      const char* found = find_run(t, run, n);
      if (!found) return false;
      // Both pointers step past the literal, so "abbcd" against "a*bc" resumes at "d" with the
      // pattern used up, and fails.
      t = found + n;
      p = run + n;
    } else if (*p != '\0' && (*p == '?' || up(*p) == up(*t))) {
      ++p;
      ++t;
    } else {
      return false;
    }
  }
  // The text is used up here; a single star may still be left, so "ab*" matches "ab".
  return *p == '\0' || (p[0] == '*' && p[1] == '\0');
}
