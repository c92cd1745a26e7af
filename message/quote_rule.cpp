/*
 * Decides whether a line is a quote and where its prefix ends. QuoteRule::Current gathers the
 * settings in force, and the free functions at the end build such a rule anew for every call. The
 * test passes leading white space, then searches the next few bytes through a lookup table. The
 * prefix search runs that same test on the line and again behind each level it has passed, so both
 * share one notion of a quote.
 */
#include "message/quote_rule.h"

#include <cctype>
#include <cstring>

#include "config/kestro_cfg.h"
#include "message/area_settings.h"

namespace {

constexpr unsigned char kLf = '\n';
constexpr unsigned char kSoftCr = 0x8D;

// What each byte does to the search for a '>' in the first characters.
enum : unsigned char { kPlain, kGreater, kStop, kLongerLimit, kSoftCrByte };
// Bytes not set here stay zero, which is kPlain, so kPlain must remain the first enumerator.
struct QuoteScanClasses {
  unsigned char of[256];
  constexpr QuoteScanClasses() : of() {
    for (int c = 0; c < 32; ++c) of[c] = kStop;  // NUL and the control bytes
    // Must follow the loop, which has just marked LF as a stop.
    of[kLf] = kLongerLimit;
    of['>'] = kGreater;
    of['<'] = of['"'] = of['\''] = kStop;
    of[kSoftCr] = kSoftCrByte;
  }
};
constexpr QuoteScanClasses kQuoteScan;

}  // namespace

QuoteRule QuoteRule::Current() {
  QuoteRule r;
  r.quotechars = CurrentSettings().quotechars;
  r.show_soft_cr = CFG && CFG->show_soft_cr;
  return r;
}

bool QuoteRule::is_quote_char(unsigned char c) const {
  // Loops that run over quote characters rely on this to end at the NUL.
  if (c == 0) return false;
  return c == '>' || quotechars.find(static_cast<char>(c)) != std::string::npos;
}

bool QuoteRule::is_quote(const char* text) const {
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* start = s;
  long limit = 7;
  // LFs and hidden soft CRs raise the limit, but blanks use it up: in "  AB> x" the '>' at offset
  // 4 counts, in "Hello you> x" the one at offset 9 does not.
  while (*s == kLf || *s == ' ' || (*s == kSoftCr && !show_soft_cr)) {
    if (*s != ' ') ++limit;
    ++s;
  }
  if (!*s) return false;
  if (is_quote_char(*s)) return true;
  for (; s - start < limit; ++s) {
    switch (kQuoteScan.of[*s]) {
      case kPlain: break;
      case kGreater: return true;
      case kStop: return false;  // the NUL among them
      case kLongerLimit: ++limit; break;
      case kSoftCrByte:
        if (!show_soft_cr) ++limit;
        break;
    }
  }
  return false;
}

size_t QuoteRule::prefix(const char* text, char* out, size_t* span_out) const {
  out[0] = '\0';
  if (span_out) *span_out = 0;
  if (!is_quote(text)) return 0;
  const auto is_white = [this](unsigned char c) {
    return c == ' ' || c == kLf || (c == kSoftCr && !show_soft_cr);
  };
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* end = s;
  for (;;) {
    while (is_white(*s)) ++s;
    if (!is_quote_char(*s)) {
      // Initials before the quote character ("AB>") belong to the prefix.
      while (*s && *s != '\r' && !is_quote_char(*s)) ++s;
      if (!is_quote_char(*s)) {
        end = s;
        break;
      }
      while (is_quote_char(s[1])) ++s;
    }
    const unsigned char* rest = s + 1;
    while (is_white(*rest)) ++rest;
    // Each level gets a fresh limit: "AB> CD> text" goes round twice and yields "AB> CD> ", length
    // 8.
    if (*rest && is_quote(reinterpret_cast<const char*>(rest))) {
      s = s + 1;
      continue;
    }
    end = s + 1;
    if (is_white(*end)) ++end;
    break;
  }
  const unsigned char* base = reinterpret_cast<const unsigned char*>(text);
  size_t length = static_cast<size_t>(end - base);
  size_t n = 0;
  for (const unsigned char* p = base; p < end; ++p) {
    if (*p == kLf || (*p == kSoftCr && !show_soft_cr)) {
      // Length and copy leave these bytes out, the span keeps them: an LF before "> a" gives
      // length 2 and span 3.
      --length;
      continue;
    }
    if (n < kMaxQuotePrefix) out[n++] = static_cast<char>(*p);
  }
  out[n] = '\0';
  if (span_out) *span_out = static_cast<size_t>(end - base);
  return length;
}

// Only the beginning is compared, so ">> x" also matches a current prefix of ">", and an empty one
// matches every line.
bool QuoteRule::same_prefix(const char* next, const char* current) const {
  const auto skip = [this](const unsigned char*& p) {
    while (*p && (std::isspace(*p) || (*p == kSoftCr && !show_soft_cr))) ++p;
  };
  const unsigned char* a = reinterpret_cast<const unsigned char*>(next);
  const unsigned char* b = reinterpret_cast<const unsigned char*>(current);
  for (;;) {
    skip(a);
    skip(b);
    if (!*b) return true;
    if (*a != *b) return false;
    ++a;
    ++b;
  }
}

bool IsQuoteChar(unsigned char c) { return QuoteRule::Current().is_quote_char(c); }
bool IsQuote(const char* text) { return QuoteRule::Current().is_quote(text); }
size_t GetQuotePrefix(const char* text, char* prefix) { return QuoteRule::Current().prefix(text, prefix); }
bool SameQuotePrefix(const char* next, const char* current) {
  return QuoteRule::Current().same_prefix(next, current);
}
