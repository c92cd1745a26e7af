#include "ui_fixture.h"

#include "foundation/ui/win_frame.h"
#include "foundation/ui/win_text.h"

namespace {

using FrameTest = UiTest;

TEST_F(FrameTest, TitlesOnTheFrame) {
  vid_clear(0x07);
  win_open(2, 10, 8, 31, 0, 0x1F, 0x17, -1, -1);  // 20 columns between the corners
  win_title(" Mid ", 6, 0x1E);
  EXPECT_EQ(row_text(8, 11 + 10 - 2, 5), " Mid ");
  EXPECT_EQ(attr_at(8, 20), 0x1E);
  win_title("Left", 1, 0x1E);
  EXPECT_EQ(row_text(2, 11, 4), "Left");
  win_title("Right", 3, 0x1E);
  EXPECT_EQ(row_text(2, 26, 5), "Right");
  EXPECT_EQ(vid_get_cell(2, 11) & 0xFF, 0xC4);  // the left title is gone
  win_title("a title much longer than the frame", 3, 0x1E);
  EXPECT_EQ(row_text(2, 11, 20), "a title much longer ");
  EXPECT_EQ(vid_get_cell(2, 31) & 0xFF, 0xBF);  // corner kept
  EXPECT_EQ(win_border_text("abc", 1, 18, 0x1E), 0);
  EXPECT_EQ(win_border_text("abcd", 1, 19, 0x1E), WERR_TOO_LONG);
  win_set_border(1);
  EXPECT_EQ(vid_get_cell(2, 10) & 0xFF, 0xC9);
  EXPECT_EQ(row_text(2, 11, 7), "a title");  // redrawn on the new frame
  win_open(10, 10, 12, 20, 5, 7, 7, -1, -1);
  EXPECT_EQ(win_border_text("x", 0, 1, 7), WERR_NO_BORDER);
}

TEST_F(FrameTest, LinesJoinBordersOfTheirOwnStyle) {
  vid_clear(0x07);
  win_open(2, 10, 10, 30, 0, 0x1F, 0x17, -1, -1);
  ASSERT_EQ(win_hline(2, 0, 19, 0, 0x1F), 0);
  EXPECT_EQ(vid_get_cell(5, 10) & 0xFF, 0xC3);  // left tee in the border
  EXPECT_EQ(vid_get_cell(5, 30) & 0xFF, 0xB4);  // right tee
  EXPECT_EQ(vid_get_cell(5, 11) & 0xFF, 0xC4);
  // A vertical line across it: a cross in its middle, tees at its ends.
  ASSERT_EQ(win_vline(0, 5, 7, 0, 0x1F), 0);
  EXPECT_EQ(vid_get_cell(5, 16) & 0xFF, 0xC5);
  EXPECT_EQ(vid_get_cell(2, 16) & 0xFF, 0xC2);  // top border tee
  EXPECT_EQ(vid_get_cell(10, 16) & 0xFF, 0xC1);
  win_vline(2, 9, 3, 0, 0x1F);  // starts on the horizontal line
  EXPECT_EQ(vid_get_cell(5, 20) & 0xFF, 0xC2);
  win_vline(0, 12, 3, 0, 0x1F);  // ends on it
  EXPECT_EQ(vid_get_cell(5, 23) & 0xFF, 0xC1);
  win_close();

  win_open(12, 10, 18, 30, 1, 0x1F, 0x17, -1, -1);
  win_hline(1, 0, 19, 0, 0x1F);
  EXPECT_EQ(vid_get_cell(14, 10) & 0xFF, 0xBA);  // double border: not joined
  EXPECT_EQ(vid_get_cell(14, 11) & 0xFF, 0xC4);
}

// A line whose row or column lies outside the interior draws nothing, not
// even the tee on the frame, where the frame of a window it lies under
// would be spoilt.
TEST_F(FrameTest, LinesOutsideTheInteriorTouchNothing) {
  vid_clear(0x07);
  win_open(2, 10, 8, 31, 0, 0x1F, 0x17, -1, -1);  // interior rows 0-4, columns 0-19
  auto before = snap();
  struct {
    bool vertical;
    int row, col, n;
  } bad[] = {{false, 5, 0, 20}, {false, -1, 0, 20}, {true, 0, 20, 5}, {true, 0, -1, 5}, {false, 2, 20, 3}};
  for (auto b : bad) {
    int32_t rc = b.vertical ? win_vline(b.row, b.col, b.n, 0, 0x1F) : win_hline(b.row, b.col, b.n, 0, 0x1F);
    EXPECT_EQ(rc, WERR_COORDS) << b.row << "," << b.col;
    EXPECT_EQ(snap(), before) << b.row << "," << b.col;
  }
}

TEST_F(FrameTest, ScrollBarsAndProgressBars) {
  vid_clear(0x07);
  win_open(0, 0, 11, 40, 0, 0x1F, 0x17, 0x30, -1);  // 12 rows
  win_scroll_bar(2, 100, 90, 0, 0);
  EXPECT_EQ(vid_get_cell(1, 40) & 0xFF, 24);
  EXPECT_EQ(vid_get_cell(2, 40) & 0xFF, 219);  // thumb right after the arrow
  EXPECT_EQ(vid_get_cell(3, 40) & 0xFF, 176);
  EXPECT_EQ(vid_get_cell(10, 40) & 0xFF, 25);
  EXPECT_EQ(attr_at(1, 40), 0x03);
  win_scroll_bar(2, 100, 90, 90, 0);
  EXPECT_EQ(vid_get_cell(9, 40) & 0xFF, 219);  // at the end
  // Nothing to scroll: no division, a full thumb.
  win_scroll_bar(2, 0, 0, 0, 0);
  for (int r = 2; r <= 9; ++r) EXPECT_EQ(vid_get_cell(r, 40) & 0xFF, 219) << r;
  win_scroll_bar(1, 0, 0, 5, 0);
  win_scroll_bar(1, 50, 10, 10, 0);  // horizontal: on the bottom row, clear of the corner
  EXPECT_EQ(vid_get_cell(11, 1) & 0xFF, 27);
  EXPECT_EQ(vid_get_cell(11, 37) & 0xFF, 26);
  EXPECT_EQ(vid_get_cell(11, 36) & 0xFF, 219);  // at the last position
  EXPECT_EQ(vid_get_cell(11, 40) & 0xFF, 0xD9);

  // Progress bar: kind 2, horizontal, thumb 1.
  scroll_bar(2, 0, 0, -20, 1, 0x1E, 50, 100);
  EXPECT_EQ(row_text(1, 1, 20), std::string(10, '\xdb') + std::string(10, '\xb0'));
  struct {
    int kind, thumb, length, position, total;
  } zero[] = {{2, 1, -20, 0, 0}, {2, 0, -20, 5, 0}, {1, 0, 8, 3, 0}, {0, 0, 8, 3, 0}, {3, 0, -5, 2, 4}};
  for (auto z : zero) scroll_bar(z.kind, 0, 2, z.length, z.thumb, 0x1E, z.position, z.total);
  EXPECT_EQ(vid_get_cell(3, 1) & 0xFF, 0xDB);  // a progress bar of nothing shows its start
  // A vertical scroll bar of kind 1 with its arrows.
  scroll_bar(1, 30, 0, 6, 0, 0x1E, 2, 20);
  EXPECT_EQ(vid_get_cell(1, 31) & 0xFF, 24);
  EXPECT_EQ(vid_get_cell(6, 31) & 0xFF, 25);
}

TEST_F(FrameTest, ReadLineKeepsToItsLength) {
  vid_clear(0x07);
  win_open(2, 2, 6, 40, 0, 0x1F, 0x17, -1, -1);
  char buf[16];
  platform::console().push_input("abcd\x7f" "e\r");
  ASSERT_EQ(win_read_line(buf, 3), 0);
  EXPECT_STREQ(buf, "abe");
  EXPECT_EQ(row_text(3, 3, 4), "abe ");
  platform::console().push_input("xy\x1b");
  EXPECT_EQ(win_read_line(buf, 10), WERR_ESC);
  EXPECT_STREQ(buf, "");
  kwin.esc_allowed = 0;
  kbd_stuff(0x011B);  // (ESC followed by q on the terminal would be Alt-Q)
  platform::console().push_input("q\r");
  EXPECT_EQ(win_read_line(buf, 10), 0);
  EXPECT_STREQ(buf, "q");
}

TEST_F(FrameTest, HelpCategoryStack) {
  EXPECT_EQ(help_push(5), WERR_HELP_UNDEFINED);
  kwin.help_def = &help_block;
  win_open(0, 0, 5, 5, 0, 7, 7, -1, -1);
  EXPECT_EQ(help_set(7), 0);
  EXPECT_EQ(kwin.active->help_category, 7);
  for (int i = 0; i < 20; ++i) ASSERT_EQ(help_push_number(i), 0);
  EXPECT_EQ(help_push(99), WERR_HELP_FULL);
  EXPECT_EQ(kwin.help_category, 7);
  EXPECT_EQ(help_pop(), 0);
  EXPECT_EQ(kwin.help_category, 19);
  EXPECT_EQ(kwin.active->help_category, 7);  // pop leaves the window's record
  EXPECT_EQ(help_drop(), 0);
  EXPECT_EQ(help_clear(), 0);
  EXPECT_EQ(help_pop(), WERR_HELP_EMPTY);
  EXPECT_EQ(kwin.help_category, 0);
}

}  // namespace
