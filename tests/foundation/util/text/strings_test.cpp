/*
 * Checks string helpers that search, edit, copy and convert text, mostly in place in a caller's
 * buffer. Many tests run a table of inputs through one function and name the input when a row
 * fails. Helpers that can lengthen a text take the buffer size and must cut the result so that it
 * still ends in a NUL; guard bytes behind the buffer reveal a write too far. The std::string forms
 * grow instead. Edits made in place get a new copy of the input for each call, since the first
 * call would spoil it for the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/strings.h"

namespace {

// A text in a buffer of exactly `size` bytes followed by guard bytes, so a
// write past the buffer shows up in the guard (and under AddressSanitizer).
struct Guarded {
  static constexpr size_t guard = 16;
  std::vector<char> mem;
  size_t size;
  // The text is copied with strcpy, so it must fit into `size` bytes together with its NUL, or the
  // guard would be damaged before the test starts.
  Guarded(const char* text, size_t size) : mem(size + guard, '#'), size(size) {
    std::strcpy(mem.data(), text);
  }
  char* buf() { return mem.data(); }
  bool guard_intact() const {
    for (size_t i = size; i < mem.size(); ++i)
      if (mem[i] != '#') return false;
    return true;
  }
};

TEST(StringSearch, FindIgnoringCaseAndWildCompare) {
  const char* text = "Hello, World";
  // The text to look for comes first and the text searched second, the reverse of strstr.
  EXPECT_EQ(strfind("World", text), text + 7);
  EXPECT_EQ(strfind("world", text), nullptr);
  EXPECT_EQ(strifind("wORLD", text), text + 7);
  // An empty search text matches at the very start.
  EXPECT_EQ(strifind("", text), text);
  EXPECT_EQ(strifind("worlds", text), nullptr);
  EXPECT_EQ(strifind("\x81", "ab\x9a"), nullptr);  // national letters are not folded

  struct Row { const char* pattern; const char* text; size_t n; int result; };
  // The compare ignores case, "?" stands for one character and "*" accepts the rest. "a?" against
  // "a" gives 1 because "?" does not match the end of the text, and "abc" equals "abx" when only 2
  // characters are compared.
  const Row rows[] = {
      {"abc", "ABC", 3, 0},  {"a?c", "AXC", 3, 0}, {"ab*", "ABZZZ", 5, 0}, {"abd", "abc", 3, 1},
      {"abb", "abc", 3, -1}, {"a?", "a", 2, 1},    {"abc", "abx", 2, 0},
  };
  for (const Row& r : rows) EXPECT_EQ(strnicmpw(r.pattern, r.text, r.n), r.result) << r.pattern << " " << r.text;
  const char* t2 = "xx MAIL.ECHO";
  EXPECT_EQ(strifindw("m?il", t2), t2 + 3);
  EXPECT_EQ(strifindw("q?", t2), nullptr);
}

TEST(StringEdit, DeleteReplaceAndInsert) {
  char a[32] = "one two one";
  EXPECT_EQ(strdel("one", a), a);
  EXPECT_STREQ(a, " two one");
  // Null means nothing was found, and the text is then unchanged.
  EXPECT_EQ(strdel("ONE", a), nullptr);
  EXPECT_STREQ(a, " two one");
  EXPECT_EQ(stridel("ONE", a), a);
  EXPECT_STREQ(a, " two ");

  char b[32] = "xAbyabz";
  EXPECT_EQ(stridelall("ab", b), b);
  EXPECT_STREQ(b, "xyz");
  char c[] = "aabb";  // the search goes on at the deletion, not before it
  stridelall("ab", c);
  EXPECT_STREQ(c, "ab");
  EXPECT_EQ(stridelall("q", c), nullptr);

  char d[64] = "Dear @name, hello @NAME";
  EXPECT_EQ(strrepl(d, sizeof d, "@name", "Joe"), d);
  EXPECT_STREQ(d, "Dear Joe, hello @NAME");
  EXPECT_EQ(strirepl(d, sizeof d, "@name", "Joe"), d);
  EXPECT_STREQ(d, "Dear Joe, hello Joe");
  EXPECT_EQ(strrepl(d, sizeof d, "missing", "x"), nullptr);
  // An empty search text is refused by the replacing functions, although strifind accepts one.
  EXPECT_EQ(strrepl(d, sizeof d, "", "x"), nullptr);

  char e[32] = "aAa";  // the replacement holds the text it replaces
  // The search goes on behind each inserted text: three letters become six, and the new ones are
  // not replaced again.
  EXPECT_EQ(strireplall(e, sizeof e, "a", "aa"), e);
  EXPECT_STREQ(e, "aaaaaa");
  char f[32] = "a-b-c";
  EXPECT_EQ(strreplall(f, sizeof f, "-", ""), f);
  EXPECT_STREQ(f, "abc");

  char g[32] = "Hello World";
  EXPECT_STREQ(strins("big ", g, sizeof g, 6), "Hello big World");
  // A position beyond the end is taken as the end, so the text is appended.
  EXPECT_STREQ(strins("!", g, sizeof g, 999), "Hello big World!");
  EXPECT_EQ(strchg(g, 'o', '0'), 2u);
  EXPECT_STREQ(g, "Hell0 big W0rld!");
}

TEST(StringEdit, GrowthThatWouldOverflowIsCut) {
  {
    // In full the result would be "aXYZcaXYZc", 10 characters, but 10 bytes hold only 9 and the
    // NUL.
    Guarded t("abcabc", 10);
    EXPECT_EQ(strreplall(t.buf(), t.size, "b", "XYZ"), t.buf());
    EXPECT_STREQ(t.buf(), "aXYZcaXYZ");  // 9 characters: the last 'c' is cut
    EXPECT_TRUE(t.guard_intact());
  }
  {
    // Five characters fit, so the replacement itself is cut after "0123" and the "c" behind it is
    // lost.
    Guarded t("abc", 6);
    EXPECT_EQ(strrepl(t.buf(), t.size, "b", "0123456789"), t.buf());
    EXPECT_STREQ(t.buf(), "a0123");
    EXPECT_TRUE(t.guard_intact());
  }
  {
    Guarded t("aaaa", 8);
    EXPECT_EQ(strireplall(t.buf(), t.size, "A", "aa"), t.buf());
    EXPECT_STREQ(t.buf(), "aaaaaaa");
    EXPECT_TRUE(t.guard_intact());
  }
  {
    // The inserted text is kept and the tail pays for it: of "ello" only the "e" still fits into 7
    // characters.
    Guarded t("Hello", 8);
    strins("12345", t.buf(), t.size, 1);
    EXPECT_STREQ(t.buf(), "H12345e");
    EXPECT_TRUE(t.guard_intact());
  }
  {
    // A width of 10 is asked for, but 4 bytes allow 3 characters, so a single blank is added.
    Guarded t("ab", 4);
    strsetsz(t.buf(), t.size, 10);
    EXPECT_STREQ(t.buf(), "ab ");
    EXPECT_TRUE(t.guard_intact());
  }
}

TEST(StringEdit, StdStringReplaceGrows) {
  std::string s = "aAa";
  // This form takes no size and reports a replacement as true or false instead of returning a
  // pointer.
  EXPECT_TRUE(strireplall(s, "a", "aa"));
  EXPECT_EQ(s, "aaaaaa");
  s = "x@TOy@to";
  EXPECT_TRUE(strirepl(s, "@to", "Sysop"));
  EXPECT_EQ(s, "xSysopy@to");
  EXPECT_TRUE(strreplall(s, "@to", "[long replacement]"));
  EXPECT_EQ(s, "xSysopy[long replacement]");
  EXPECT_FALSE(strrepl(s, "none", "x"));
  EXPECT_FALSE(strreplall(s, "", "x"));
}

TEST(StringEdit, TrimSkipAndShape) {
  struct Row { const char* in; const char* trim; const char* trimws; const char* ltrim; };
  // strtrim also removes control characters such as 0x01 and 0x1F, while strtrimws takes
  // whitespace only. The 0xFF row matters where char is signed: the byte is negative there and
  // must not pass for something below a blank.
  const Row rows[] = {
      {"  ab c \t\r\n", "  ab c", "  ab c", "ab c \t\r\n"},
      {"ab\x01\x1f", "ab", "ab\x01\x1f", "ab\x01\x1f"},
      {"\xff ", "\xff", "\xff", "\xff "},
      {"", "", "", ""},
      {"   ", "", "", ""},
  };
  for (const Row& r : rows) {
    std::string a = r.in, b = r.in, c = r.in;
    EXPECT_STREQ(strtrim(a.data()), r.trim) << r.in;
    EXPECT_STREQ(strtrimws(b.data()), r.trimws) << r.in;
    EXPECT_STREQ(strltrim(c.data()), r.ltrim) << r.in;
  }
  std::string s = " \t x y \n";
  EXPECT_EQ(strltrim(strtrim(s)), "x y");

  const char* t = "  word rest";
  EXPECT_EQ(strskipws(t), t + 2);
  EXPECT_EQ(strskiptows(t + 2), t + 6);
  const char* e = "end";
  // Without any whitespace the skip ends at the terminator and does not run past it.
  EXPECT_EQ(strskiptows(e), e + 3);
  EXPECT_EQ(strskipto(t, 'r'), t + 4);
  EXPECT_EQ(*strskipto(t, 'q'), '\0');

  char line[] = "key value";
  // The blank at this position becomes a NUL, which splits the line in two, and the result points
  // to the part behind it.
  char* rest = strcutat(line + 3);
  EXPECT_STREQ(line, "key");
  EXPECT_STREQ(rest, "value");
  char* end = line + 3;  // now at a terminator
  // At a terminator there is nothing to cut, so the pointer comes back unchanged instead of
  // stepping past the end of the text.
  EXPECT_EQ(strcutat(end), end);

  char z[8] = "abc";
  EXPECT_STREQ(strsetsz(z, sizeof z, 5), "abc  ");
  EXPECT_STREQ(strsetsz(z, sizeof z, 2), "ab");

  char r[] = "abc  ";
  // The trailing blanks move to the front, so the length stays the same.
  EXPECT_STREQ(strrjust(r), "  abc");

  struct Q { const char* in; const char* out; };
  // A closing quote may differ from the opening one. A lone quote leaves an empty text, but "half
  // without a closing quote stays as it is.
  for (Q q : {Q{"\"quoted'", "quoted"}, Q{"'x'", "x"}, Q{"\"", ""}, Q{"\"\"", ""}, Q{"no", "no"},
              Q{"\"half", "\"half"}, Q{"", ""}}) {
    std::string s2 = q.in;
    EXPECT_STREQ(strunquote(s2.data()), q.out) << q.in;
  }

  // A letter after a blank or one of - . / _ , becomes a capital, but not one after an apostrophe,
  // hence O'brien. The other letters are made small.
  for (Q q : {Q{"mc-donald o'brien", "Mc-Donald O'brien"}, Q{"JOHN SMITH", "John Smith"},
              Q{"a.b/c_d,e", "A.B/C_D,E"}, Q{"", ""}}) {
    std::string s2 = q.in;
    EXPECT_STREQ(strproper(s2.data()), q.out) << q.in;
  }

  EXPECT_TRUE(strisblank(""));
  EXPECT_TRUE(strisblank(" \t\r\n"));
  EXPECT_FALSE(strisblank(" x "));
}

TEST(StringCopy, XcpyAlwaysTerminatesAndClearsTheRest) {
  char out[8];
  std::memset(out, 'Z', sizeof out);
  EXPECT_STREQ(strxcpy(out, "abcdefghij", sizeof out), "abcdefg");
  std::memset(out, 'Z', sizeof out);
  strxcpy(out, "ab", sizeof out);
  // The length is given because the expected value holds NULs, which would otherwise end it after
  // "ab".
  EXPECT_EQ(std::string(out, sizeof out), std::string("ab\0\0\0\0\0\0", 8));
  std::memset(out, 'Z', sizeof out);
  // With a size of 0 not even the terminator may be written; a size of 1 leaves room for just
  // that.
  strxcpy(out, "abc", 0);
  EXPECT_EQ(out[0], 'Z');
  strxcpy(out, "abc", 1);
  EXPECT_EQ(out[0], '\0');
}

TEST(StringWords, FirstLastConcatAndSeparators) {
  EXPECT_EQ(strfirstword("  John Q Public "), "John");
  EXPECT_EQ(strlastword("  John Q Public "), "Public");
  EXPECT_EQ(strfirstword(""), "");
  EXPECT_EQ(strlastword("   "), "");
  EXPECT_EQ(strlastword("a\tb"), "a\tb");  // only the blank separates
  EXPECT_EQ(strcat_static("KEST", "RO.CFG"), "KESTRO.CFG");
  const char* sep = nullptr;
  // A null second argument sets the pointer to the default separators; any other replaces what it
  // held, as the next call shows.
  strnotnull(sep, nullptr);
  EXPECT_STREQ(sep, ", \t");
  strnotnull(sep, ";");
  EXPECT_STREQ(sep, ";");
}

TEST(NationalCase, PairsOfCodePage437) {
  struct Pair { unsigned char lower, upper; };
  const Pair pairs[] = {{0x81, 0x9A}, {0x82, 0x90}, {0x84, 0x8E}, {0x86, 0x8F}, {0x87, 0x80},
                        {0x91, 0x92}, {0x94, 0x99}, {0x9B, 0x9D}, {0xA4, 0xA5}, {'a', 'A'}, {'z', 'Z'}};
  for (Pair p : pairs) {
    EXPECT_EQ(toupper_nat(p.lower), p.upper) << int(p.lower);
    EXPECT_EQ(tolower_nat(p.upper), p.lower) << int(p.upper);
    EXPECT_TRUE(isupper_nat(p.upper)) << int(p.upper);
    EXPECT_FALSE(isupper_nat(p.lower)) << int(p.lower);
  }
  // Bytes without a partner in the other case must come back unchanged and do not count as
  // capitals, among them "@" and "[", the neighbours of A and Z.
  for (int i : {0x83, 0xA0, 0xE1, 0xFF, int('1'), int('@'), int('['), 0x00}) {
    const auto c = static_cast<unsigned char>(i);
    EXPECT_EQ(toupper_nat(c), c) << int(c);
    EXPECT_EQ(tolower_nat(c), c) << int(c);
    EXPECT_FALSE(isupper_nat(c)) << int(c);
  }
  const char plain_char = static_cast<char>(0x81);  // callers pass plain chars
  EXPECT_EQ(toupper_nat(plain_char), 0x9A);
}

TEST(StringConvert, NamesAndNumbers) {
  // The last word moves to the front, and the blanks behind it are dropped first, or the last word
  // would be empty.
  EXPECT_EQ(name_last_first("John Q Public  "), "Public, John Q");
  EXPECT_EQ(name_last_first("Sysop"), "Sysop");
  EXPECT_EQ(name_first_last("Public, John"), "John Public");
  EXPECT_EQ(name_first_last("Public,John Q"), "John Q Public");
  EXPECT_EQ(name_first_last("Sysop"), "Sysop");

  struct Row { int64_t n; const char* text; };
  // INT64_MIN has no positive counterpart in 64 bits, so a plain sign change would overflow for
  // this row.
  for (Row r : {Row{0, "0"}, Row{999, "999"}, Row{1000, "1.000"}, Row{1234567, "1.234.567"},
                Row{-1234, "-1.234"}, Row{INT64_MIN, "-9.223.372.036.854.775.808"}})
    EXPECT_EQ(longdotstr(r.n), r.text) << r.n;
}

TEST(StringConvert, LengthPrefixedStrings) {
  // No NUL follows the text, so only the length byte tells where it ends.
  char p[8] = {3, 'a', 'b', 'c', 'X', 'X', 'X', 'X'};
  EXPECT_STREQ(strp2c(p), "abc");

  char q[8] = {5, 'a', 'b', 'c', 'd', 'e', 'X', 'X'};
  // The limit of 2 wins over the stored length of 5.
  EXPECT_STREQ(strnp2c(q, 2), "ab");

  const char src[] = {4, 'w', 'x', 'y', 'z'};
  char out[4];
  EXPECT_STREQ(strnp2cpy(out, src, 3), "wxy");

  char c[8] = "hello";
  // The length byte takes the first place and the text moves up by one, into the space of its NUL;
  // the buffer needs no extra byte.
  strc2p(c);
  EXPECT_EQ(c[0], 5);
  EXPECT_EQ(std::string(c + 1, 5), "hello");
  char pc[8];
  strc2pcpy(pc, "hi");
  EXPECT_EQ(std::string(pc, 3), std::string("\x02hi"));

  // The length byte cannot say more than 255: a longer text is cut, not wrapped.
  std::string big(300, 'x');
  big.push_back('\0');
  strc2p(big.data());
  EXPECT_EQ(static_cast<unsigned char>(big[0]), 255);
  std::string back = big;
  EXPECT_EQ(std::strlen(strp2c(back.data())), 255u);
}

TEST(StringConvert, Unescape) {
  struct Row { const char* in; std::string out; };
  // "\101" is octal 65, the letter A. An unknown escape such as "\q" vanishes entirely, a
  // backslash at the end is dropped, and "\x" without a hex digit loses only its backslash.
  const Row rows[] = {
      {"\\n", "\n"},
      {"\\101\\102", "AB"},
      {"\\q", ""},
      {"a\\", "a"},
      {"\\\"\\'\\?\\\\", "\"'?\\"},
      {"\\a\\b\\f\\r\\t\\v", "\a\b\f\r\t\v"},
      {"\\x41z", "Az"},
      {"\\x1234", "\x34"},  // higher digits shifted out
      {"\\xg", "xg"},
      {"\\777", "\xff"},
      {"plain", "plain"},
  };
  for (const Row& r : rows) {
    std::string s = r.in;
    EXPECT_EQ(std::string(strunescape(s.data())), r.out) << r.in;
  }
}

TEST(StringConvert, ControlStringToBytes) {
  struct Row { const char* in; std::vector<unsigned char> bytes; };
  // "#" starts a decimal byte and "$" a run of hex pairs, quoted text is copied, and anything else
  // is skipped. "$ABC" gives 0xAB and then 0x0C from the odd digit; "#300" keeps the low 8 bits,
  // 44.
  const Row rows[] = {
      {"#27\"[0m\"$0D0A", {27, '[', '0', 'm', 13, 10}},
      {"'a b' skipped #65", {'a', ' ', 'b', 65}},
      {"#", {0}},
      {"$", {0}},
      {"$ABC", {0xAB, 0x0C}},
      {"#300", {300 & 0xFF}},
      {"\"unterminated", {'u', 'n', 't', 'e', 'r', 'm', 'i', 'n', 'a', 't', 'e', 'd'}},
      {"", {}},
  };
  for (const Row& r : rows) {
    unsigned char out[256];
    ctl_string_to_bytes(out, r.in);
    // The first byte of the output holds the count and the converted bytes follow it.
    EXPECT_EQ(std::vector<unsigned char>(out + 1, out + 1 + out[0]), r.bytes) << r.in;
  }
  std::string many(600, '\0');
  // Builds "#1" 300 times, which asks for 300 bytes. The count must stop at 255, which together
  // with the count byte fills the 256 bytes exactly.
  for (size_t i = 0; i < many.size(); ++i) many[i] = (i % 2) ? '1' : '#';
  unsigned char out[256];
  ctl_string_to_bytes(out, many.c_str());
  EXPECT_EQ(out[0], 255);
}

}  // namespace
