/*
 * Turns the raw text of a configuration argument into numbers, strings, lists and checked
 * addresses, and puts the result where it belongs. Parsing is layered: yes/no values fall back on
 * the number reader, file names, directories and upper-cased words on the text cutter, and both
 * list appenders on one splitter. The storing functions at the end choose between a plain field
 * and the open group, so callers need not know which is active.
 */
#include "config/cfg_reader.h"
#include "config/keyword_args.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "config/keyword_handlers.h"
#include "foundation/util/grp.h"
#include "foundation/util/store_io.h"
#include "foundation/util/strings.h"
#include "foundation/util/tokens.h"

namespace {

// Changes ASCII letters only and ignores the locale, so bytes above 127 in names and paths stay as
// they are.
char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }

}  // namespace

int CfgYesNo(const char* text) {
  const char* p = strskipws(text);
  if (*p >= '0' && *p <= '9') return CfgNumber(p);
  const char c = up(*p);
  if (c == '\0' || c == 'T' || c == 'Y') return 1;
  if (c == 'O' && up(p[1]) == 'N') return 1;
  if (c == 'A') return (up(p[1]) == 'L' || up(p[1]) == 'S') ? 2 : 3;
  if (c == 'M') return 3;
  return 0;
}

int CfgNumber(const char* text) {
  errno = 0;
  // strtoll saturates at the 64-bit limits, so even a number too long for it still ends at INT_MAX
  // or INT_MIN below.
  long long v = std::strtoll(text, nullptr, 10);
  if (v > INT_MAX) return INT_MAX;
  if (v < INT_MIN) return INT_MIN;
  return static_cast<int>(v);
}

std::string CfgText(const char* text, size_t max, bool unquote) {
  std::string s = text ? text : "";
  // The length test keeps a lone quote character from being taken as both ends of a pair. The two
  // quotes need not be of the same kind.
  if (unquote && s.size() >= 2 && (s.front() == '"' || s.front() == '\'') &&
      (s.back() == '"' || s.back() == '\''))
    s = s.substr(1, s.size() - 2);
  if (s.size() > max) s.resize(max);
  return s;
}

std::string CfgFileArg() { return CfgText(KeywordArg, 259, false); }

std::string CfgUpperText(const char* text, size_t max) {
  std::string s = CfgText(text, max, false);
  for (char& c : s) c = up(c);
  return s;
}

std::string CfgDirectory(const char* text) {
  // One character less than CfgFileArg allows, so that the added '/' still gives at most 259.
  std::string s = CfgText(text, 258, false);
  // Without this an empty argument would become "/", the root directory; back() also needs a
  // non-empty string.
  if (s.empty()) return s;
  for (char& c : s)
    if (c == '\\') c = '/';
  if (s.back() != '/') s += '/';
  return s;
}

std::vector<std::string> CfgListPieces(const char* text) {
  std::vector<std::string> out;
  const char* p = text ? text : "";
  while (*p) {
    while (*p == ',' || *p == ' ' || *p == '\t') ++p;
    const char* start = p;
    while (*p && *p != ',' && *p != ' ' && *p != '\t') ++p;
    // Separators at the end of the text leave p at start, so "a, b, " gives two pieces and no
    // empty third.
    if (p > start) out.emplace_back(start, p);
  }
  return out;
}

void CfgAddPatterns(std::vector<std::string>& out, const char* text, size_t max) {
  for (std::string& piece : CfgListPieces(text)) {
    if (piece.size() > max) piece.resize(max);
    out.push_back(std::move(piece));
  }
}

void CfgAddNewPieces(std::vector<std::string>& out, const char* text, size_t max) {
  for (std::string& piece : CfgListPieces(text)) {
    // Cutting comes before the comparison, so pieces that differ only beyond `max` count as the
    // same. As `out` grows in the loop, repeats within one text are caught too.
    if (piece.size() > max) piece.resize(max);
    bool listed = false;
    for (const std::string& e : out) listed = listed || CfgEqualNoCase(e.c_str(), piece.c_str());
    if (!listed) out.push_back(std::move(piece));
  }
}

bool CfgEqualNoCase(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (up(*a) != up(*b)) return false;
  // At least one text has ended here, so this holds only when both have: "ON" does not equal
  // "ONE".
  return *a == *b;
}

bool CfgContainsNoCase(const char* text, const char* word) { return strifind(word, text) != nullptr; }

void CfgTwoNumbers(char* text, int32_t& first, int32_t& second) {
  char* rest = text;
  const std::string token = CfgTakeToken(rest);
  first = CfgNumber(token.c_str());
  second = CfgNumber(rest);
}

std::string CfgTakeToken(char*& text) {
  char* token;
  get_token(token, text);
  return token;
}

bool CfgAddressFits(const char* text) {
  if (!text) return true;
  bool part_start = true;  // a number here is a part of the address
  for (const char* p = text; static_cast<unsigned char>(*p) > 32; ++p) {
    const char c = *p;
    if (c == '@') return true;  // the domain behind it
    if (c == '{') {
      while (*p && *p != '}') ++p;
      if (!*p) return true;
      continue;
    }
    if (c >= '0' && c <= '9' && part_start) {
      // Stopping at the first value above 65535 keeps `value` far from overflow however many
      // digits follow. In "2:5020/70000" the last part fails, while "70000#2:5020/1" passes
      // because its leading digits precede '#'.
      uint32_t value = 0;
      const char* q = p;
      for (; *q >= '0' && *q <= '9'; ++q)
        if ((value = value * 10 + static_cast<uint32_t>(*q - '0')) > 65535) break;
      while (*q >= '0' && *q <= '9') ++q;
      // Digits in front of '#' name a domain, not a number.
      if (value > 65535 && *q != '#') return false;
      // Steps back to the last digit because the loop's ++p moves on to the character behind the
      // number.
      p = q - 1;
      part_start = false;
      continue;
    }
    part_start = c == ':' || c == '/' || c == '.' || c == '#';
  }
  return true;
}

bool CfgCheckAddress(const char* text) {
  if (CfgAddressFits(text)) return true;
  CfgReportLine("Address with a part above 65535 ignored");
  return false;
}

void CfgAddGroupItem(int type, const void* bytes, size_t size) {
  if (!CfgInGroup() || !GRP) return;
  GRP->add_item(static_cast<uint32_t>(type), bytes, static_cast<uint32_t>(size));
}

void CfgStoreNumber(int32_t& field, int type, int32_t value) {
  if (!CfgInGroup()) {
    field = value;
    return;
  }
  char b[4];
  store_put_i32(b, value);
  CfgAddGroupItem(type, b, sizeof b);
}

void CfgStoreText(std::string& field, int type, const std::string& value) {
  if (!CfgInGroup()) {
    field = value;
    return;
  }
  // The size includes the terminating NUL, so an empty text is still stored as an item of one
  // byte.
  CfgAddGroupItem(type, value.c_str(), value.size() + 1);
}

void CfgStoreYesNo(int32_t& field, int type, const char* text) { CfgStoreNumber(field, type, CfgYesNo(text)); }
