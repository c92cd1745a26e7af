// The quote-line rule shared by the text formatter, the editor and the
// templates: which lines are quotes, and where a quote's prefix ends.
#pragma once

#include <cstddef>
#include <string>

// What the rule depends on: the area's quote characters besides '>' and
// whether soft CRs (0x8D) are displayed. Quote()'s values come from the
// text model's area and the configuration.
struct QuoteRule {
  std::string quotechars;
  bool show_soft_cr = false;

  // The rule of the text model's area (CurrentSettings) and configuration.
  static QuoteRule Current();

  bool is_quote_char(unsigned char c) const;
  bool is_quote(const char* text) const;
  // The prefix of a quote line copied into `prefix` (at most
  // kMaxQuotePrefix characters; `prefix` holds one more) and its length, 0
  // and an empty prefix for a line that is no quote. `span`, when given,
  // receives the number of input characters the prefix covers.
  size_t prefix(const char* text, char* prefix, size_t* span = nullptr) const;
  bool same_prefix(const char* next, const char* current) const;
};

inline constexpr size_t kMaxQuotePrefix = 40;

// True for '>' and each of the area's quote characters; false for NUL.
bool IsQuoteChar(unsigned char c);

// The quote test: past LF, blanks (and 0x8D while soft CRs are hidden), a
// quote character begins a quote; otherwise a '>' within the first seven
// characters does, unless a control character, '<', '"' or '\'' comes first.
bool IsQuote(const char* text);

// The quote prefix of `text` (every level, with one white-space character
// behind the last quote character) copied into `prefix` (41 bytes; LF and
// hidden soft CRs left out), and its length; an empty prefix and 0 when the
// text is no quote.
size_t GetQuotePrefix(const char* text, char* prefix);

// True when `next` begins with the quote prefix `current`, white space (and
// hidden soft CRs) not counted.
bool SameQuotePrefix(const char* next, const char* current);
