/*
 * Scans a display line once, left to right, carrying the previous character in `before` to tell
 * where a word may open. Leading and trailing markers are counted per kind, and only a matching
 * word reaches the callback.
 */
#include "message/style_codes.h"

#include <cstring>

#include "config/colours.h"
#include "config/kestro_cfg.h"

namespace {

// The style bit of a marker character; 0 for any other character.
int marker_bit(char c) {
  switch (c) {
    case '*': return 1;
    case '/': return 2;
    case '_': return 4;
    case '#': return 8;
    default: return 0;
  }
}

bool in_set(const std::string& set, char c) { return c != '\0' && set.find(c) != std::string::npos; }

}  // namespace

void PaintStyleCodes(const char* text, int32_t row, int32_t col, const StyleRunFn& paint) {
  if (!text || !CFG) return;
  const std::string& separators = CFG->style_separators;
  const std::string& excluded = CFG->style_exclude;
  const size_t n = std::strlen(text);
  char before = ' ';
  size_t i = 0;
  while (i < n) {
    if (!marker_bit(text[i]) || !in_set(separators, before)) {
      before = text[i++];
      continue;
    }
    // Indexed by the style bit itself (1, 2, 4 or 8), so most slots stay unused.
    int lead[16] = {};
    int lead_bits = 0;
    bool doubled = false;
    size_t j = i;
    for (; j < n && marker_bit(text[j]); ++j) {
      const int b = marker_bit(text[j]);
      if (++lead[b] > 1) doubled = true;
      lead_bits |= b;
    }
    // A repeated leading marker, as in "**", rules out a run; scanning resumes behind the markers.
    if (doubled) {
      before = text[j - 1];
      i = j;
      continue;
    }
    size_t end = j;
    while (end < n && !in_set(separators, text[end])) ++end;
    int trail[16] = {};
    size_t k = end;
    while (k > j && marker_bit(text[k - 1])) ++trail[marker_bit(text[--k])];
    bool run = k > j;
    for (int b : {1, 2, 4, 8})
      if (lead[b] != trail[b]) run = false;
    // Only the enclosed text is tested, so an excluded marker character can still delimit.
    for (size_t w = j; run && w < k; ++w)
      if (in_set(excluded, text[w])) run = false;
    if (run)
      paint(row, col + static_cast<int32_t>(i), CFG->colours[StyleColourIndex(lead_bits)],
            std::string(text + i, end - i));
    before = end > i ? text[end - 1] : before;
    i = end;
  }
}
