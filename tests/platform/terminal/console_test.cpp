/*
 * Checks the console's cell grid, its input queue and the code page 437 tables without a real
 * terminal. The grid tests write 16-bit cells, character in the low byte, and read them back with
 * get(), mostly at the edges where clipping matters. They all work on the one object console()
 * returns, so a test that resizes it or queues input changes what later calls see. The code page
 * test needs no open console.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cwchar>

#include "platform/console.h"
#include "platform/cp437.h"

namespace {

using platform::console;

class ConsoleTest : public ::testing::Test {
 protected:
  // Opening again at 25 by 80 before each test matters because the resize test leaves the shared
  // console at 30 by 100.
  void SetUp() override { ASSERT_TRUE(console().open(platform::ConsoleKind::kHeadless, 25, 80)); }
};

TEST_F(ConsoleTest, WritesOutsideTheGridAreClippedAndReadsGiveBlanks) {
  for (int r = 0; r < 25; ++r) console().fill(r, 0, 0x1741, 80);
  uint16_t cells[10];
  for (int i = 0; i < 10; ++i) cells[i] = static_cast<uint16_t>(0x1E30 + i);
  // Columns 75 to 79 take cells 0 to 4, so column 79 ends up with 0x1E34.
  console().put(3, 75, cells, 10);   // runs past the right edge
  // The first three cells fall off the left, so column 0 gets cells[3], 0x1E33, and the last cell
  // lands in column 6.
  console().put(4, -3, cells, 10);   // starts left of the screen
  console().put(-1, 0, cells, 10);   // above
  console().put(25, 0, cells, 10);   // below
  console().fill(5, 78, 0x4F2A, 1000);
  EXPECT_EQ(console().get(3, 79), 0x1E34);
  EXPECT_EQ(console().get(4, 0), 0x1E33);
  EXPECT_EQ(console().get(4, 6), 0x1E39);
  EXPECT_EQ(console().get(4, 7), 0x1741);
  EXPECT_EQ(console().get(5, 79), 0x4F2A);
  EXPECT_EQ(console().get(6, 0), 0x1741);  // the fill did not run on
  EXPECT_EQ(console().get(-1, 0), platform::Console::kBlank);
  EXPECT_EQ(console().get(0, 80), platform::Console::kBlank);
}

TEST_F(ConsoleTest, ScrollMovesOnlyTheBox) {
  for (int r = 0; r < 25; ++r) console().fill(r, 0, static_cast<uint16_t>(0x0700 | ('A' + r)), 80);
  // Both corners are inclusive and a positive count moves text up: rows 2 to 5 hold C to F, so row
  // 2 becomes D and row 5 takes the fill cell.
  console().scroll(2, 10, 5, 19, 1, 0x1F20);
  EXPECT_EQ(console().get(2, 10) & 0xFF, 'D');
  EXPECT_EQ(console().get(4, 19) & 0xFF, 'F');
  EXPECT_EQ(console().get(5, 10), 0x1F20);
  EXPECT_EQ(console().get(2, 9) & 0xFF, 'C');
  EXPECT_EQ(console().get(2, 20) & 0xFF, 'C');
  console().scroll(2, 10, 5, 19, -10, 0x2020);  // more lines than the box: all cleared
  for (int r = 2; r <= 5; ++r) EXPECT_EQ(console().get(r, 15), 0x2020);
  console().scroll(-5, -5, 100, 100, 1, 0x0720);  // a box beyond the screen is clipped
  EXPECT_EQ(console().get(0, 0) & 0xFF, 'B');
}

TEST_F(ConsoleTest, ResizeKeepsTheTopLeft) {
  console().fill(0, 0, 0x0758, 80);
  console().resize(10, 20);
  EXPECT_EQ(console().rows(), 10);
  EXPECT_EQ(console().get(0, 19), 0x0758);
  EXPECT_EQ(console().get(0, 20), platform::Console::kBlank);
  // Column 50 held 0x0758 before the shrink; growing again must not bring it back.
  console().resize(30, 100);
  EXPECT_EQ(console().get(0, 50), platform::Console::kBlank);
  EXPECT_EQ(console().get(29, 99), platform::Console::kBlank);
}

TEST_F(ConsoleTest, PushedInputIsDecodedAndEmptyInputGivesEsc) {
  console().push_input("a\x1b[15;2~");
  ASSERT_TRUE(console().key_ready());
  EXPECT_EQ(console().read_key().raw, 0x61);
  platform::KeyEvent ev;
  // Peeking leaves the key queued, so the read below returns the same Shift-F5.
  ASSERT_TRUE(console().peek_key(ev));
  EXPECT_EQ(ev.raw, 0x5800);
  EXPECT_EQ(console().read_key().raw, 0x5800);
  EXPECT_EQ(console().shift_state(), platform::kShiftLeft);
  EXPECT_FALSE(console().key_ready());
  EXPECT_EQ(console().read_key().raw, 0x011B);  // never blocks without a terminal
}

TEST(Cp437, EveryByteHasAGlyphAndPrintableOnesComeBack) {
  EXPECT_EQ(platform::cp437_to_unicode(0xC9), 0x2554u);  // double upper-left
  EXPECT_EQ(platform::cp437_to_unicode(0xB0), 0x2591u);  // light shade
  EXPECT_EQ(platform::cp437_to_unicode(0x1B), 0x2190u);  // ESC shows as an arrow
  EXPECT_EQ(platform::cp437_to_unicode(0x84), 0x00E4u);  // a with diaeresis
  for (int b = 0; b < 256; ++b) {
    uint32_t u = platform::cp437_to_unicode(static_cast<uint8_t>(b));
    EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u < 0xA0)) << "byte " << b << " would reach the terminal as a control";
    // Control bytes and 0x7F are left out of the round trip; for them only the glyph is checked.
    if (b >= 0x20 && b != 0x7F) {
      EXPECT_EQ(platform::unicode_to_cp437(u), b) << b;
    }
  }
  EXPECT_EQ(platform::unicode_to_cp437(0x20AC), -1);
  // Each glyph takes exactly one terminal column, or rows would shift.
  if (std::setlocale(LC_CTYPE, "C.UTF-8")) {
    // wcwidth depends on LC_CTYPE, so without the C.UTF-8 locale this check is skipped.
    for (int b = 0; b < 256; ++b)
      EXPECT_EQ(wcwidth(static_cast<wchar_t>(platform::cp437_to_unicode(static_cast<uint8_t>(b)))), 1) << b;
  }
}

}  // namespace
