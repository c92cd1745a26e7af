/*
 * Searches, edits and converts text, often in place in the caller's char buffer, with std::string
 * overloads for some operations. The case-blind searches and deletions share find_nocase, and the
 * replace family goes through the two replace helpers; the one for char buffers hands each match
 * to replace_at, which cuts the result to the buffer size. Case folding there covers ASCII only,
 * while the _nat functions look bytes up in a table built at start-up that also pairs code page
 * 437 letters.
 */
#include "foundation/util/strings.h"

#include <algorithm>
#include <cassert>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

inline unsigned char uc(char c) { return static_cast<unsigned char>(c); }

// The length of text, looking at no more than max characters.
inline size_t bounded_len(const char* text, size_t max) {
  // The search ends at max, so a field that fills its whole width without a NUL is not read beyond
  // it.
  const void* nul = std::memchr(text, '\0', max);
  return nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : max;
}
// Compared as unsigned, so bytes from 0x80 up do not pass for control characters where char is
// signed. NUL counts as blank here, which forward loops have to allow for.
inline bool blank_or_ctl(char c) { return uc(c) <= 32; }
// Narrower than blank_or_ctl: only the space and codes 9 to 13, so NUL and other control
// characters are not white.
inline bool white(char c) { return c == ' ' || (uc(c) >= 9 && uc(c) <= 13); }
inline unsigned char up(char c) {
  unsigned char u = uc(c);
  return (u >= 'a' && u <= 'z') ? static_cast<unsigned char>(u - 32) : u;
}
inline unsigned char lo(char c) {
  unsigned char u = uc(c);
  return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + 32) : u;
}

const char* find_nocase(const char* pattern, const char* text) {
  if (!*pattern) return text;
  const unsigned char first = up(*pattern);
  for (; *text; ++text) {
    if (up(*text) != first) continue;
    // The first character has matched already. The NUL at the end of text differs from any pattern
    // character still to come, so the comparison stops there.
    size_t i = 1;
    while (pattern[i] && up(text[i]) == up(pattern[i])) ++i;
    if (!pattern[i]) return text;
  }
  return nullptr;
}

size_t find_nocase(std::string_view text, std::string_view find, size_t from) {
  if (find.size() > text.size()) return std::string::npos;
  // Comparing a sum avoids size minus from, which would wrap around when from lies beyond the end.
  for (size_t i = from; i + find.size() <= text.size(); ++i) {
    size_t j = 0;
    while (j < find.size() && up(text[i + j]) == up(find[j])) ++j;
    if (j == find.size()) return i;
  }
  return std::string::npos;
}

// Replaces flen characters at off by repl in a buffer of size bytes, cutting
// what would not fit. Returns the offset just behind the inserted text.
size_t replace_at(char* text, size_t size, size_t off, size_t flen, const char* repl, size_t rlen) {
  assert(size > 0);
  const size_t cap = size - 1;
  const size_t len = std::strlen(text);
  assert(len <= cap && off + flen <= len);
  const size_t tail = len - off - flen;
  // The insertion has first claim on the room and the tail gets what is left. With size 8,
  // replacing "cd" in "abcdef" by "WXYZ" gives rcopy 4, dst 6 and tcopy 1, so the result is
  // "abWXYZe".
  const size_t rcopy = std::min(rlen, cap - off);
  const size_t dst = off + rcopy;
  const size_t tcopy = std::min(tail, cap - dst);
  // The tail moves first: a longer replacement would otherwise overwrite it.
  std::memmove(text + dst, text + off + flen, tcopy);
  // repl must lie outside text, because the move above may already have changed bytes in the
  // buffer.
  std::memcpy(text + off, repl, rcopy);
  text[dst + tcopy] = '\0';
  return dst;
}

char* replace(char* text, size_t size, const char* find, const char* repl, bool nocase, bool all) {
  const size_t flen = std::strlen(find);
  // An empty find would match at every position, and with all set the loop would never end.
  if (flen == 0) return nullptr;
  const size_t rlen = std::strlen(repl);
  bool any = false;
  size_t start = 0;
  for (;;) {
    const char* p = nocase ? find_nocase(find, text + start) : std::strstr(text + start, find);
    if (!p) break;
    any = true;
    // The search resumes behind the inserted text, so replacing "a" by "aa" turns "aba" into
    // "aabaa" and ends instead of matching its own output.
    start = replace_at(text, size, static_cast<size_t>(p - text), flen, repl, rlen);
    if (!all) break;
  }
  return any ? text : nullptr;
}

bool replace(std::string& text, std::string_view find, std::string_view repl, bool nocase, bool all) {
  if (find.empty()) return false;
  bool any = false;
  size_t start = 0;
  for (;;) {
    const size_t p = nocase ? find_nocase(text, find, start) : text.find(find, start);
    if (p == std::string::npos) break;
    any = true;
    text.replace(p, find.size(), repl);
    // Kept as an offset, since replacing may reallocate the string and would invalidate a pointer.
    start = p + repl.size();
    if (!all) break;
  }
  return any;
}

char* delete_first(const char* pattern, char* text, bool nocase) {
  const size_t n = std::strlen(pattern);
  if (n == 0) return nullptr;
  char* p = nocase ? const_cast<char*>(find_nocase(pattern, text)) : std::strstr(text, pattern);
  if (!p) return nullptr;
  // The extra byte takes the terminating NUL along.
  std::memmove(p, p + n, std::strlen(p + n) + 1);
  return text;
}

// Code page 437 national letters: lower case and the matching capital.
const unsigned char nat_pairs[][2] = {
    {0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80},
    {0x91, 0x92}, {0x94, 0x99}, {0x9B, 0x9D}, {0xA4, 0xA5},
};

// Upper and lower start as the identity and the pairs are then laid over it, so a byte without a
// partner maps to itself. The pair {0x81, 0x9A} sets upper[0x81] to 0x9A, lower[0x9A] to 0x81 and
// marks 0x9A as a capital.
struct nat_tables {
  unsigned char upper[256];
  unsigned char lower[256];
  bool is_upper[256];
  nat_tables() {
    for (int i = 0; i < 256; ++i) {
      upper[i] = lower[i] = static_cast<unsigned char>(i);
      is_upper[i] = false;
    }
    for (int c = 'a'; c <= 'z'; ++c) {
      upper[c] = static_cast<unsigned char>(c - 32);
      lower[c - 32] = static_cast<unsigned char>(c);
      is_upper[c - 32] = true;
    }
    for (const auto& p : nat_pairs) {
      upper[p[0]] = p[1];
      lower[p[1]] = p[0];
      is_upper[p[1]] = true;
    }
  }
};
const nat_tables nat;

// Gives -1 for the terminating NUL too, so loops that collect digits stop at the end of the text.
inline int hexval(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// ---- search and compare -------------------------------------------------

const char* strfind(const char* pattern, const char* text) { return std::strstr(text, pattern); }
char* strfind(const char* pattern, char* text) { return std::strstr(text, pattern); }

const char* strifind(const char* pattern, const char* text) { return find_nocase(pattern, text); }
char* strifind(const char* pattern, char* text) { return const_cast<char*>(find_nocase(pattern, text)); }

// Compares up to n characters without regard to ASCII case. A '*' in the pattern ends the
// comparison as a match at once, so pattern characters behind it are not looked at.
int strnicmpw(const char* pattern, const char* text, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const char p = pattern[i];
    const char t = text[i];
    if (p == '*') return 0;
    // A '?' stands for exactly one character and does not match the end of the text.
    if (p == '?' && t != '\0') continue;
    const unsigned char a = up(p), b = up(t);
    if (a != b) return a < b ? -1 : 1;
    if (a == 0) return 0;
  }
  return 0;
}

const char* strifindw(const char* pattern, const char* text) {
  const size_t n = std::strlen(pattern);
  for (const char* p = text;; ++p) {
    // Limiting the comparison to the pattern's length accepts a match anywhere in the text. It is
    // tried before the check for the end, so "*" or an empty pattern is found even in an empty
    // text.
    if (strnicmpw(pattern, p, n) == 0) return p;
    if (!*p) return nullptr;
  }
}

// ---- editing in place ---------------------------------------------------

char* strdel(const char* pattern, char* text) { return delete_first(pattern, text, false); }
char* stridel(const char* pattern, char* text) { return delete_first(pattern, text, true); }

char* stridelall(const char* pattern, char* text) {
  const size_t n = std::strlen(pattern);
  if (n == 0) return nullptr;
  bool any = false;
  char* at = text;
  while (char* p = const_cast<char*>(find_nocase(pattern, at))) {
    std::memmove(p, p + n, std::strlen(p + n) + 1);
    any = true;
    // Scanning resumes where the tail closed up, not before it, so a match formed across the seam
    // stays: deleting "abc" from "aabcbc" leaves "abc".
    at = p;
  }
  return any ? text : nullptr;
}

char* strrepl(char* text, size_t size, const char* find, const char* repl) {
  return replace(text, size, find, repl, false, false);
}
char* strirepl(char* text, size_t size, const char* find, const char* repl) {
  return replace(text, size, find, repl, true, false);
}
char* strreplall(char* text, size_t size, const char* find, const char* repl) {
  return replace(text, size, find, repl, false, true);
}
char* strireplall(char* text, size_t size, const char* find, const char* repl) {
  return replace(text, size, find, repl, true, true);
}

bool strrepl(std::string& text, std::string_view find, std::string_view repl) {
  return replace(text, find, repl, false, false);
}
bool strirepl(std::string& text, std::string_view find, std::string_view repl) {
  return replace(text, find, repl, true, false);
}
bool strreplall(std::string& text, std::string_view find, std::string_view repl) {
  return replace(text, find, repl, false, true);
}
bool strireplall(std::string& text, std::string_view find, std::string_view repl) {
  return replace(text, find, repl, true, true);
}

char* strins(const char* insert, char* text, size_t size, size_t pos) {
  // A position beyond the end appends.
  pos = std::min(pos, std::strlen(text));
  replace_at(text, size, pos, 0, insert, std::strlen(insert));
  return text;
}

// The pointer steps on after each write, so with a NUL as the new character the scan still reaches
// the original end: "a,b,c" becomes three texts and the result is 2.
size_t strchg(char* text, char from, char to) {
  size_t n = 0;
  for (; *text; ++text)
    if (*text == from) {
      *text = to;
      ++n;
    }
  return n;
}

// Cuts trailing control characters as well as blanks; strtrimws takes only true white space.
char* strtrim(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && blank_or_ctl(text[n - 1])) --n;
  text[n] = '\0';
  return text;
}

char* strtrimws(char* text) {
  size_t n = std::strlen(text);
  while (n > 0 && white(text[n - 1])) --n;
  text[n] = '\0';
  return text;
}

char* strltrim(char* text) {
  const char* p = strskipws(static_cast<const char*>(text));
  if (p != text) std::memmove(text, p, std::strlen(p) + 1);
  return text;
}

std::string& strtrim(std::string& text) {
  size_t n = text.size();
  while (n > 0 && blank_or_ctl(text[n - 1])) --n;
  text.resize(n);
  return text;
}

std::string& strltrim(std::string& text) {
  // Unlike the char version, this stops at a NUL held inside the string, which would otherwise
  // count as blank.
  size_t i = 0;
  while (i < text.size() && text[i] != '\0' && blank_or_ctl(text[i])) ++i;
  text.erase(0, i);
  return text;
}

const char* strskipws(const char* text) {
  while (*text && blank_or_ctl(*text)) ++text;
  return text;
}
char* strskipws(char* text) { return const_cast<char*>(strskipws(static_cast<const char*>(text))); }

// Needs no separate test for the end, because NUL itself counts as blank.
const char* strskiptows(const char* text) {
  while (!blank_or_ctl(*text)) ++text;
  return text;
}
char* strskiptows(char* text) { return const_cast<char*>(strskiptows(static_cast<const char*>(text))); }

const char* strskipto(const char* text, char c) {
  while (*text && *text != c) ++text;
  return text;
}
char* strskipto(char* text, char c) { return const_cast<char*>(strskipto(static_cast<const char*>(text), c)); }

char* strcutat(char* p) {
  // At the end of the text the pointer does not advance, so splitting with strskipto and strcutat
  // in turn cannot step over the terminator.
  if (!*p) return p;
  *p = '\0';
  return p + 1;
}

char* strsetsz(char* text, size_t size, size_t n) {
  assert(size > 0);
  // One byte stays reserved for the NUL. With size 10 and n 5, "abc" is padded with two spaces and
  // "abcdefg" is cut to "abcde".
  n = std::min(n, size - 1);
  const size_t len = bounded_len(text, n);
  if (len < n) std::memset(text + len, ' ', n - len);
  text[n] = '\0';
  return text;
}

char* strrjust(char* text) {
  const size_t len = std::strlen(text);
  size_t k = len;
  while (k > 0 && white(text[k - 1])) --k;
  // Brings the trailing white space to the front at unchanged length: "ab" with two spaces behind
  // it has k = 2 and becomes two spaces and "ab".
  std::rotate(text, text + k, text + len);
  return text;
}

char* strunquote(char* text) {
  auto quote = [](char c) { return c == '"' || c == '\''; };
  const size_t len = std::strlen(text);
  // The two quotes need not be of the same kind.
  if (len == 0 || !quote(text[0]) || !quote(text[len - 1])) return text;
  // A lone quote is both first and last character; handled here because len - 2 would wrap around.
  if (len == 1) {
    text[0] = '\0';
    return text;
  }
  std::memmove(text, text + 1, len - 2);
  text[len - 2] = '\0';
  return text;
}

char* strproper(char* text) {
  // Capitalises the first letter and each one behind a listed separator, lowering the rest:
  // "JOHN-PAUL smith" becomes "John-Paul Smith".
  bool start = true;
  for (char* p = text; *p; ++p) {
    *p = static_cast<char>(start ? up(*p) : lo(*p));
    const char c = *p;
    start = c == ' ' || c == ',' || c == '-' || c == '.' || c == '/' || c == '_';
  }
  return text;
}

bool strisblank(const char* text) {
  for (; *text; ++text)
    if (!white(*text)) return false;
  return true;
}

char* strxcpy(char* out, const char* source, size_t size) {
  if (size == 0) return out;
  const size_t n = bounded_len(source, size - 1);
  std::memcpy(out, source, n);
  // Clears the whole rest of the field, at least one byte, so the copy is terminated and no old
  // contents remain behind it.
  std::memset(out + n, 0, size - n);
  return out;
}

std::string strcat_static(const char* a, const char* b) { return std::string(a) + b; }

void strnotnull(const char*& out, const char* text) { out = text ? text : ", \t"; }

// Only spaces separate words here and in strlastword; a tab belongs to the word.
std::string strfirstword(const char* text) {
  while (*text == ' ') ++text;
  const char* e = text;
  while (*e && *e != ' ') ++e;
  return std::string(text, e);
}

std::string strlastword(const char* text) {
  const char* e = text + std::strlen(text);
  while (e > text && e[-1] == ' ') --e;
  const char* b = e;
  while (b > text && b[-1] != ' ') --b;
  return std::string(b, e);
}

// ---- conversions --------------------------------------------------------

unsigned char toupper_nat(unsigned char c) { return nat.upper[c]; }
unsigned char tolower_nat(unsigned char c) { return nat.lower[c]; }
bool isupper_nat(unsigned char c) { return nat.is_upper[c]; }

std::string name_last_first(const char* name) {
  std::string s(name);
  // Trailing blanks go first, or rfind would find one of them instead of the space before the last
  // word.
  strtrim(s);
  const size_t sp = s.rfind(' ');
  if (sp == std::string::npos) return s;
  std::string first = s.substr(0, sp);
  strtrim(first);
  // "John Q Smith" splits at its last space and gives "Smith, John Q".
  return s.substr(sp + 1) + ", " + first;
}

std::string name_first_last(const char* name) {
  const char* comma = std::strchr(name, ',');
  // A name without a comma is returned unchanged; "Smith, John Q" becomes "John Q Smith".
  if (!comma) return name;
  const char* rest = comma + 1;
  while (*rest == ' ') ++rest;
  return std::string(rest) + " " + std::string(name, comma);
}

std::string longdotstr(int64_t number) {
  // Through unsigned so that the most negative number has digits too.
  uint64_t v = number < 0 ? 0 - static_cast<uint64_t>(number) : static_cast<uint64_t>(number);
  std::string digits = std::to_string(v);
  std::string out;
  if (number < 0) out += '-';
  for (size_t i = 0; i < digits.size(); ++i) {
    // A dot goes in wherever a multiple of three digits remains: 1234567 has 6 left at i = 1 and 3
    // at i = 4, giving "1.234.567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += '.';
    out += digits[i];
  }
  return out;
}

char* strp2c(char* buffer) { return strnp2c(buffer, 255); }

char* strnp2c(char* buffer, size_t n) {
  // The length byte is read as unsigned, 0 to 255, and saved before the move overwrites it.
  const size_t len = std::min<size_t>(uc(buffer[0]), n);
  std::memmove(buffer, buffer + 1, len);
  buffer[len] = '\0';
  return buffer;
}

// out needs room for the copied length plus a NUL, at most n + 1 bytes.
char* strnp2cpy(char* out, const char* pstr, size_t n) {
  const size_t len = std::min<size_t>(uc(pstr[0]), n);
  std::memmove(out, pstr + 1, len);
  out[len] = '\0';
  return out;
}

char* strc2p(char* buffer) {
  const size_t len = bounded_len(buffer, 255);
  // The text moves up before the length is stored, as the length takes the place of the first
  // character. The NUL is not kept, so the result fits where the text with its NUL was.
  std::memmove(buffer + 1, buffer, len);
  buffer[0] = static_cast<char>(len);
  return buffer;
}

char* strc2pcpy(char* out, const char* text) {
  const size_t len = bounded_len(text, 255);
  std::memmove(out + 1, text, len);
  out[0] = static_cast<char>(len);
  return out;
}

char* strunescape(char* text) {
  // The write position never passes the read position, since every escape is longer than the one
  // byte it yields. That is what allows working in place.
  char* w = text;
  const char* r = text;
  while (*r) {
    if (*r != '\\') {
      *w++ = *r++;
      continue;
    }
    ++r;  // the backslash
    const char c = *r;
    // A backslash at the very end is dropped.
    if (!c) break;
    ++r;
    switch (c) {
      case '"': case '\'': case '?': case '\\': *w++ = c; break;
      case 'a': *w++ = 7; break;
      case 'b': *w++ = 8; break;
      case 'f': *w++ = 12; break;
      case 'n': *w++ = 10; break;
      case 'r': *w++ = 13; break;
      case 't': *w++ = 9; break;
      case 'v': *w++ = 11; break;
      case 'x': {
        // Without a hex digit behind it, the escape yields a plain 'x'.
        if (hexval(*r) < 0) {
          *w++ = 'x';
          break;
        }
        // Takes every hex digit that follows and keeps the low eight bits, so \x1234 yields 0x34.
        unsigned v = 0;
        while (hexval(*r) >= 0) v = ((v << 4) | static_cast<unsigned>(hexval(*r++))) & 0xFF;
        *w++ = static_cast<char>(v);
        break;
      }
      default:
        if (c >= '0' && c <= '7') {
          // Octal digits are likewise taken as long as they last: \101 goes through 1 and 8 to 65,
          // the letter A.
          unsigned v = static_cast<unsigned>(c - '0');
          while (*r >= '0' && *r <= '7') v = ((v << 3) | static_cast<unsigned>(*r++ - '0')) & 0xFF;
          *w++ = static_cast<char>(v);
        }
        // Any other escape is dropped together with its backslash.
        break;
    }
  }
  *w = '\0';
  return text;
}

// Builds a length byte and up to 255 data bytes, so out needs 256 bytes for the longest result.
// The input "AB"#13$0D0A gives the count 5 and then A, B, 13, 13, 10; characters outside quotes, #
// and $ groups are skipped.
unsigned char* ctl_string_to_bytes(unsigned char* out, const char* text) {
  size_t n = 0;
  auto add = [&](unsigned v) {
    // Checked here as well as in the main loop, because one quoted or hex group can add many
    // bytes.
    if (n < 255) out[1 + n++] = static_cast<unsigned char>(v);
  };
  const char* p = text;
  while (*p && n < 255) {
    const char c = *p;
    if (c == '"' || c == '\'') {
      ++p;
      while (*p && *p != c) add(uc(*p++));
      if (*p == c) ++p;
    } else if (c == '#') {
      ++p;
      // Kept to 16 bits while the digits are read, then cut to the low byte: #300 yields 44.
      unsigned v = 0;
      while (*p >= '0' && *p <= '9') v = (v * 10 + static_cast<unsigned>(*p++ - '0')) & 0xFFFF;
      add(v & 0xFF);
    } else if (c == '$') {
      ++p;
      if (hexval(*p) < 0) {
        add(0);  // a lone '$' stands for a zero byte
        continue;
      }
      while (hexval(*p) >= 0) {
        unsigned v = static_cast<unsigned>(hexval(*p++));
        // Digits pair up from the left and an odd last one stands alone, so $123 yields 0x12 and
        // 0x03.
        if (hexval(*p) >= 0) v = (v << 4) | static_cast<unsigned>(hexval(*p++));
        add(v);
      }
    } else {
      ++p;
    }
  }
  out[0] = static_cast<unsigned char>(n);
  return out;
}

std::string strprintf(const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  // Output beyond 511 characters is cut, as the buffer also holds the NUL.
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  return buf;
}
