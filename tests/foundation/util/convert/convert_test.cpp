// Value conversions and the hex dump line.
#include "foundation/util/convert.h"

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "foundation/util/hexdump.h"

namespace {

TEST(GetYesNo, SettingValues) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"Ask", 2}, {"ALWAYS", 2}, {"Yes", 1}, {"", 1},     {"12", 12}, {"0", 0},
      {"Off", 0}, {"On", 1},     {"No", 0},  {"True", 1}, {"maybe", 3}, {"Auto", 3},
      {"a", 3},   {"x", 0},      {"7up", 7},
  };
  for (const Case& c : cases) EXPECT_EQ(get_yes_no(c.text), c.value) << c.text;
  // A missing text counts like an empty one, as yes.
  EXPECT_EQ(get_yes_no(nullptr), 1);
}

TEST(HexText, DigitsAsLongAsTheyCome) {
  EXPECT_EQ(atox("  1fA0"), 0x1FA0);
  // Leading white space is skipped and the first character that is no hex digit ends the number.
  EXPECT_EQ(xtoi("\t\nFFz9"), 0xFF);
  EXPECT_EQ(atox("zz"), 0);
  // Eight digits fill all 32 bits, which read as a signed value are -1.
  EXPECT_EQ(atox("FFFFFFFF"), -1);
  EXPECT_EQ(atox(nullptr), 0);
}

TEST(Ltob, BinaryDigits) {
  EXPECT_EQ(ltob(0x41, 8), "01000001");
  EXPECT_EQ(ltob(0x141, 8), "101000001");  // higher ones are never cut
  // A width of 0 asks for all 32 digits, and a width above 32 is held to 32.
  EXPECT_EQ(ltob(0, 0), std::string(32, '0'));
  EXPECT_EQ(ltob(0x80000000u, 4), "1" + std::string(31, '0'));
  EXPECT_EQ(ltob(5, 40), std::string(29, '0') + "101");
  // Room for the longest result: 32 digits and the terminator.
  char out[33];
  EXPECT_STREQ(ltob(out, 2, 3), "010");
}

TEST(Msbin, RoundTripAndKnownValues) {
  // The top byte is the exponent, offset by 0x80, and the leading mantissa bit is implied. 3 is
  // 0.75 * 2^2: exponent 0x82, then 0x400000 for the quarter above one half.
  EXPECT_EQ(long_to_msbin(3), 0x82400000u);
  EXPECT_EQ(long_to_msbin(1), 0x81000000u);
  EXPECT_EQ(long_to_msbin(0), 0u);
  EXPECT_EQ(msbin_to_long(0), 0);
  EXPECT_EQ(msbin_to_long(0x00ABCDEFu), 0);  // exponent 0 is zero whatever follows
  EXPECT_EQ(msbin_to_long(0x82C00000u), 3);  // the sign bit is ignored
  EXPECT_EQ(msbin_to_long(0x80000000u), 0);  // one half
  // Far beyond 32 bits, so the result stops at the largest value.
  EXPECT_EQ(msbin_to_long(0xFF000000u), INT32_MAX);
  // The mantissa has 24 bits with the implied one, so whole numbers up to 16777215 come back
  // exactly.
  for (int32_t v : {1, 2, 3, 7, 100, 4095, 65535, 123456, 8388607, 8388608, 16777215}) {
    EXPECT_EQ(msbin_to_long(long_to_msbin(v)), v) << v;
  }
}

TEST(Arithmetic, PercentAndMultiples) {
  EXPECT_EQ(percent_diff(200, 150), 25);
  EXPECT_EQ(percent_diff(3, 2), 33);
  EXPECT_EQ(percent_diff(0, 5), 100);
  EXPECT_EQ(percent_diff(2, 1), 50);
  EXPECT_EQ(percent_diff(8, 7), 13);  // 12.5 goes up
  // The difference is twice INT32_MAX and does not fit 32 bits, so it has to be taken in a wider
  // type.
  EXPECT_EQ(percent_diff(INT32_MAX, -INT32_MAX), 200);
  // The result lies strictly above the input: a number that is already a multiple moves on to the
  // next.
  EXPECT_EQ(next_multiple(10, 5), 15);
  EXPECT_EQ(next_multiple(11, 5), 15);
  EXPECT_EQ(next_multiple(0, 4), 4);
  EXPECT_EQ(next_multiple(-7, 5), -5);
  EXPECT_EQ(next_multiple(9, 0), 9);  // no crash on a zero step
}

TEST(HexDump, Layouts) {
  const unsigned char three[] = {'A', 0x0D, 0xFF};
  // A line covers sixteen bytes; missing ones print as 00 and a dot.
  std::string line = hex_dump_line(three, 3, nullptr, kHexDumpBytes);
  EXPECT_EQ(line,
            "41 0D FF 00  00 00 00 00  00 00 00 00  00 00 00 00   A.\xFF.............");
  unsigned char sixteen[20];
  // Twenty bytes are offered, but only the first sixteen may appear.
  for (int i = 0; i < 20; ++i) sixteen[i] = static_cast<unsigned char>('a' + i);
  EXPECT_EQ(hex_dump_line(sixteen, 20, nullptr, kHexDumpGrouped),
            "6162 6364 6566 6768  696A 6B6C 6D6E 6F70  abcdefghijklmnop");
  // A custom format stays for later calls that give none.
  const char* custom = "%X|%X|%X|%X|%X|%X|%X|%X|%X|%X|%X|%X|%X|%X|%X|%X [%s]";
  EXPECT_EQ(hex_dump_line(three, 1, custom, kHexDumpCustom),
            "41|0|0|0|0|0|0|0|0|0|0|0|0|0|0|0 [A...............]");
  // Depends on the call before it, which left its format behind.
  EXPECT_EQ(hex_dump_line(three, 2, nullptr, kHexDumpCustom),
            "41|D|0|0|0|0|0|0|0|0|0|0|0|0|0|0 [A...............]");
  char small[6];
  // Five characters and the terminator fill the six bytes; the rest is cut.
  EXPECT_STREQ(hex_dump_line(small, sizeof small, three, 3, nullptr, kHexDumpBytes), "41 0D");
  // Column 53 is where the text part starts: 50 characters of hex and three spaces.
  EXPECT_EQ(hex_dump_line(nullptr, 5, nullptr, kHexDumpBytes).substr(53), "................");
}

}  // namespace
