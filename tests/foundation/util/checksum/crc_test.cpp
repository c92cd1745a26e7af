/*
 * Pins the 16-bit keyword hash, the 32-bit CRC and the Squish name hash to worked values. The
 * table tests look at single entries, and the hash tests run whole texts through the functions.
 * The 16-bit hash is also compared with a slow bitwise division that shares no table with it.
 * Start values are passed explicitly, so a text hashed in pieces must give the same result as the
 * whole.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "foundation/util/crc.h"

namespace {

// The hash read as polynomial arithmetic, bit by bit, so the table and the
// byte-at-a-time step are checked against an independent form.
uint16_t remainder_of(const std::string& text) {
  // No zero bits are appended after the text, so two characters are their own remainder: "IF"
  // gives 0x4946, the bytes 0x49 and 0x46.
  uint32_t r = 0;
  for (unsigned char c : text)
    for (int i = 7; i >= 0; --i) {
      r = (r << 1) | ((c >> i) & 1);
      // The XOR clears bit 16 at once, so r is back below 0x10000 before the next shift.
      if (r & 0x10000) r ^= 0x11021;
    }
  return static_cast<uint16_t>(r);
}

TEST(Crc16Table, HoldsThePolynomialMostSignificantBitFirst) {
  struct Row { int index; uint16_t value; };
  for (Row r : {Row{0, 0x0000}, Row{1, 0x1021}, Row{2, 0x2042}, Row{0x80, 0x9188}, Row{255, 0x1EF0}})
    EXPECT_EQ(crc16_table[r.index], r.value) << r.index;
}

TEST(Crc32Table, IsTheStandardReflectedTable) {
  struct Row { int index; uint32_t value; };
  for (Row r : {Row{0, 0}, Row{1, 0x77073096}, Row{2, 0xEE0E612C}, Row{255, 0x2D02EF8D}})
    EXPECT_EQ(crc32_table[r.index], r.value) << r.index;
}

TEST(KeywordHash, WorkedValues) {
  struct Row { const char* name; uint16_t hash; };
  const Row rows[] = {
      {"", 0x0000},       {"IF", 0x4946},      {"if", 0x4946},   {"INCLUDE", 0x379B},
      {"include", 0x379B}, {"ENDIF", 0x9998},  {"ELSE", 0x2834},  {"AREA", 0x010B},
  };
  for (const Row& r : rows) EXPECT_EQ(keyword_hash(r.name), r.hash) << r.name;
  static_assert(keyword_hash("INCLUDE") == 0x379B, "usable in case labels");
}

TEST(KeywordHash, IsThePolynomialRemainderOfTheText) {
  for (std::string s : {"123456789", "AREAFILE", "A somewhat longer keyword text", "\xff\x01\x80"})
    EXPECT_EQ(strcrc16(s, false, 0), remainder_of(s)) << s;
}

TEST(KeywordHash, UpperCasingTouchesOnlyAsciiLetters) {
  // Two bytes never reach the division, so the hash shows them directly: 'a' became 0x41 and 0x80
  // was left alone.
  EXPECT_EQ(strcrc16("a\x80", true, 0), 0x4180);
  EXPECT_EQ(strcrc16("a\x81", true, 0), strcrc16("A\x81", false, 0));
  EXPECT_NE(strcrc16("a\x81", true, 0), strcrc16("A\x9A", false, 0));  // no national folding
  EXPECT_NE(strcrc16("if", false, 0), 0x4946);
}

TEST(KeywordHash, StartValueContinuesAnEarlierText) {
  EXPECT_EQ(strcrc16("CLUDE", true, strcrc16("IN", true, 0)), keyword_hash("INCLUDE"));
}

TEST(Crc32, WorkedValuesWithoutFinalInversion) {
  struct Row { const char* text; bool upper; uint32_t crc; };
  const Row rows[] = {
      {"", false, 0xFFFFFFFF},
      {"123456789", false, 0x340BC6D9},  // ~0xCBF43926, the usual check value
      {"sysop", false, 0x754FADB6},
      {"SYSOP", false, 0x821B6F06},
      {"sysop", true, 0x821B6F06},
      {"joe user", false, 0x93271851},
  };
  for (const Row& r : rows) EXPECT_EQ(strcrc32(r.text, r.upper, 0xFFFFFFFF), r.crc) << r.text;
}

TEST(Crc32, ChainsAcrossTexts) {
  EXPECT_EQ(strcrc32("6789", false, strcrc32("12345", false, 0xFFFFFFFF)), 0x340BC6D9u);
}

TEST(SquishHash, WorkedValues) {
  struct Row { const char* name; bool lower; uint32_t hash; };
  // "sysop" is the sum of shifting left four bits and adding each byte: 0x73, 0x7A9, 0x7B03,
  // 0x7B09F, 0x7B0A60.
  const Row rows[] = {
      {"", true, 0},
      {"sysop", false, 0x007B0A60},
      {"SysOp", true, 0x007B0A60},
      {"joe user", false, 0x1577CFD2},
      // long enough for the high bits to be folded back in
      {"a very long user name here", false, 0x0BFFFC85},
  };
  for (const Row& r : rows) EXPECT_EQ(squish_hash(r.name, r.lower), r.hash) << r.name;
  EXPECT_NE(squish_hash("SysOp", false), squish_hash("sysop", false));
}

}  // namespace
