/*
 * Writes text into a framed window on a headless screen, then reads back the screen cells and the
 * window's cursor to check where each character landed and in which attribute. The fixture opens
 * one window before each test, and the writes go to it through kwin.active or by its handle.
 * Writes take interior coordinates while the checks use screen coordinates, so interior (0, 0) is
 * screen cell (3, 11). Expected values depend on the border and on the blank 0x0720 cells around
 * it.
 */
#include "ui_fixture.h"

#include "foundation/ui/win_text.h"

namespace {

class WinTextTest : public UiTest {
 protected:
  // The base SetUp must run first, as it opens the console that vid_clear and win_open draw on. No
  // TearDown is needed here: the base one unlinks the windows that are left.
  void SetUp() override {
    UiTest::SetUp();
    vid_clear(0x07);
    // Interior rows 3-7, columns 11-30.
    win_ = win_open(2, 10, 8, 31, 0, 0x1F, 0x17, -1, -1);
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to use a null
    // kwin.active.
    ASSERT_NE(win_, 0);
  }
  int32_t win_ = 0;
  // Screen coordinates, not interior ones: subtract 3 from the row or 11 from the column to
  // compare with win_goto arguments.
  static int crow() { return kwin.active->cursor_row; }
  static int ccol() { return kwin.active->cursor_col; }
};

TEST_F(WinTextTest, TeletypeControlCharacters) {
  win_putc(8);  // first column of the first row: to the last column, same row
  EXPECT_EQ(crow(), 3);
  EXPECT_EQ(ccol(), 30);
  // Stops lie every 8 interior columns, and a tab written on a stop moves on to the next: 8 goes
  // to 16, while 7 and 0 both go to 8.
  struct {
    int from, to;
  } tabs[] = {{8, 16}, {7, 8}, {0, 8}};
  for (auto t : tabs) {
    win_goto(1, t.from);
    win_putc(9);
    EXPECT_EQ(ccol() - 11, t.to) << t.from;
  }
  win_goto(1, 5);
  win_puts("ab\r\nc");
  EXPECT_EQ(row_text(5, 11, 1), "c");
  EXPECT_EQ(crow(), 5);
  int beeps = platform::console().beep_count();
  win_putc(7);
  EXPECT_EQ(platform::console().beep_count(), beeps + 1);
}

TEST_F(WinTextTest, LastCellOfTheWindowScrollsTheInterior) {
  win_puts("top line");
  // Interior (4, 19) is the bottom right cell, so the write moves the cursor past the last row and
  // forces the scroll.
  win_goto(4, 19);
  win_putc('Z');
  EXPECT_EQ(crow(), 7);
  EXPECT_EQ(ccol(), 11);
  EXPECT_EQ(row_text(6, 30, 1), "Z");          // moved up one line
  EXPECT_EQ(row_text(3, 11, 8), "        ");   // the top line scrolled away
  EXPECT_EQ(vid_get_cell(3, 31) & 0xFF, 0xB3);  // the border stays
}

struct CodeCase {
  const char* name;
  std::string text;
  int row, col;  // where the checked character lands (interior)
  char ch;
  int attr;
};

// Starting from 0x17, the codes change only part of the attribute: background 0x40 gives 0x47,
// foreground 0x02 gives 0x12, and plus then blink gives 0x18, then 0x98. Literals are split after
// \x1b where the next letter is a hex digit, which the escape would otherwise swallow.
TEST_F(WinTextTest, InTextCodes) {
  const CodeCase cases[] = {
      {"attribute then intensity", std::string("ab\x1b" "A\x1f\x1bIc"), 0, 2, 'c', 0x17},
      {"column code", std::string("abc\n\x1b" "C\x05x"), 1, 5, 'x', 0x17},
      {"row code", std::string("ab\x1bR\x03y"), 3, 2, 'y', 0x17},
      {"background", std::string("\x1b" "B\x40q"), 0, 0, 'q', 0x47},
      {"foreground", std::string("\x1b" "F\x02q"), 0, 0, 'q', 0x12},
      {"reverse", std::string("\x1bXq"), 0, 0, 'q', 0x71},
      {"plus and blink", std::string("\x1b+\x1bLq"), 0, 0, 'q', 0x98},
      {"unknown code writes the byte", std::string("\x1bQ"), 0, 0, 'Q', 0x17},
      {"repeat", std::string("\x1b" "D-\x03" "e"), 0, 3, 'e', 0x17},
  };
  for (const CodeCase& c : cases) {
    win_clear(0x17);
    // Codes change the current attribute, so without this reset one case would colour the next.
    kwin.active->text_attr = 0x17;
    win_puts(c.text.c_str());
    EXPECT_EQ(vid_get_cell(3 + c.row, 11 + c.col), (c.attr << 8) | static_cast<uint8_t>(c.ch)) << c.name;
  }
  // A text that ends inside a code ends there.
  win_clear(0x17);
  win_puts("ab\x1b" "A");
  EXPECT_EQ(ccol() - 11, 2);
  win_puts("\x1b" "D-");
  EXPECT_EQ(row_text(3, 11, 4), "ab  ");
  // Clear codes.
  win_clear(0x17);
  win_puts("abcdef\x1b" "C\x02\x1b" "EL");
  EXPECT_EQ(row_text(3, 11, 6), "ab    ");
}

TEST_F(WinTextTest, PlainOutputObeysNothing) {
  win_puts_plain("a\x1b" "EWb\x07\n");
  EXPECT_EQ(row_text(3, 11, 6), std::string("a\x1b" "EWb\x07"));
  EXPECT_EQ(row_text(3, 17, 1), "\n");
  EXPECT_EQ(attr_at(3, 12), 0x17);
  // If the code were obeyed, the y would take 0x4F instead of 0x1E.
  win_printf_at(1, 0, 0x1E, "%s", "x\x1b" "A\x4fy");
  EXPECT_EQ(row_text(4, 11, 5), std::string("x\x1b" "A\x4fy"));
  EXPECT_EQ(attr_at(4, 15), 0x1E);
  // Long plain text wraps at the window's edge and scrolls inside it.
  win_clear(0x17);
  // 150 characters need eight rows of 20 and the interior has five, so both wrapping and scrolling
  // happen.
  std::string lots(150, 'w');
  win_puts_plain(lots.c_str());
  EXPECT_EQ(vid_get_cell(5, 9), 0x0720);   // left of the window untouched
  EXPECT_EQ(vid_get_cell(5, 32), 0x0720);  // right of the window untouched
}

TEST_F(WinTextTest, PositionedWritesStopAtTheInteriorEdge) {
  // Five of the ten characters fit in columns 15 to 19; the cut still returns 0.
  EXPECT_EQ(win_print(0, 15, 0x1E, "0123456789"), 0);
  EXPECT_EQ(row_text(3, 26, 5), "01234");
  EXPECT_EQ(vid_get_cell(3, 31) & 0xFF, 0xB3);  // border intact
  EXPECT_EQ(vid_get_cell(3, 32), 0x0720);
  // The run spans columns -3 to 36 and is clipped at both ends to 0 to 19.
  win_hrun(1, -3, 0x1E, '*', 40);
  EXPECT_EQ(vid_get_cell(4, 10) & 0xFF, 0xB3);
  EXPECT_EQ(vid_get_cell(4, 31) & 0xFF, 0xB3);
  EXPECT_EQ(row_text(4, 11, 20), std::string(20, '*'));
  win_print_width(2, 18, 0x1E, "ab", 10, '.');
  EXPECT_EQ(row_text(5, 29, 3), "ab\xb3");
  EXPECT_EQ(win_print(5, 0, 0x1E, "x"), WERR_COORDS);
  EXPECT_EQ(win_print(0, 20, 0x1E, "x"), WERR_COORDS);
  EXPECT_EQ(win_print_centred(0, 0x1E, "123456789012345678901"), WERR_TOO_LONG);
  EXPECT_EQ(win_print_centred(0, 0x1E, "abcd"), 0);
  // Four characters in 20 columns leave 16, so the text starts at column 8.
  EXPECT_EQ(row_text(3, 11 + 8, 4), "abcd");
  EXPECT_EQ(win_goto(5, 0), WERR_COORDS);
}

TEST_F(WinTextTest, PrintIntoACoveredOrHiddenWindow) {
  auto under = snap();
  win_open(1, 20, 6, 40, 1, 0x2F, 0x27, -1, -1);
  win_shadow(0x08);
  auto covered = snap();
  // Starts visible, runs under the covering window.
  EXPECT_EQ(win_print_into(win_, 0, 5, 0x1E, "visible-hidden"), 0);
  EXPECT_EQ(row_text(3, 16, 4), "visi");
  // The rest of the text belongs under columns 20 to 29, so a write straight to the screen would
  // show up as a difference here.
  for (int r = 1; r <= 6; ++r)
    for (int c = 20; c <= 40; ++c) ASSERT_EQ(vid_get_cell(r, c), covered[r * 80 + c]);
  // Under the covering window's shadow: the text shows through in the shadow's colour.
  EXPECT_EQ(win_print_into(win_, 4, 19, 0x1E, "QR"), WERR_TOO_LONG);
  win_close();
  // Closing the cover brings up the ten characters that were held back beneath it.
  EXPECT_EQ(row_text(3, 16, 14), "visible-hidden");
  EXPECT_EQ(row_text(7, 30, 1), "Q");
  EXPECT_EQ(attr_at(3, 25), 0x1E);
  (void)under;

  win_hide();
  auto gone = snap();
  EXPECT_EQ(win_print_into(win_, 1, 0, 0x1E, "while hidden"), 0);
  EXPECT_EQ(snap(), gone);
  win_unhide(win_);
  EXPECT_EQ(row_text(4, 11, 12), "while hidden");
  EXPECT_EQ(win_print_into(win_, 5, 0, 0x1E, "x"), WERR_COORDS);
  EXPECT_EQ(win_print_into(999, 0, 0, 0x1E, "x"), WERR_NOT_FOUND);
}

TEST_F(WinTextTest, ScrollLeavesTheScrollBarColumn) {
  // Border 5 draws no frame, so the interior is the full ten columns, and the 0x70 scroll bar
  // attribute reserves the last one.
  int32_t h = win_open(10, 0, 14, 9, 5, 0x07, 0x17, 0x70, -1);
  ASSERT_NE(h, 0);
  win_print(0, 0, 0x17, "abcdefghij");
  win_scroll(1, 1);
  EXPECT_EQ(row_text(10, 0, 10), "         j");  // the last column stayed
  win_close();
  EXPECT_EQ(win_scroll_box(0, 0, 2, 5, 1, 0), 0);
}

}  // namespace
