#include "ui_fixture.h"

#include "foundation/ui/win_frame.h"
#include "foundation/ui/win_text.h"

namespace {

using WinTest = UiTest;

TEST_F(WinTest, OpenWriteCloseRestoresEveryCellAlsoUnderAShadow) {
  paint_background();
  auto before = snap();
  int32_t a = win_open(2, 2, 10, 30, 0, 0x1F, 0x17, -1, -1);
  ASSERT_NE(a, 0);
  win_shadow(0x08);
  auto with_shadow = snap();
  // The shadow keeps the characters beneath, in its attribute.
  EXPECT_EQ(vid_get_cell(5, 31), (0x08 << 8) | (before[5 * 80 + 31] & 0xFF));
  EXPECT_EQ(vid_get_cell(11, 4), (0x08 << 8) | (before[11 * 80 + 4] & 0xFF));
  EXPECT_EQ(vid_get_cell(2, 31), before[2 * 80 + 31]);  // first row has none
  EXPECT_EQ(vid_get_cell(11, 3), before[11 * 80 + 3]);  // bottom starts two in
  int32_t b = win_open(8, 25, 14, 50, 1, 0x4E, 0x4F, -1, -1);
  ASSERT_EQ(b, a + 1);
  win_puts("over the shadow");
  win_close();
  EXPECT_EQ(snap(), with_shadow);
  win_close();
  EXPECT_EQ(snap(), before);
  EXPECT_EQ(win_handle(), 0);
  EXPECT_EQ(kwin.error, WERR_NO_ACTIVE);
  EXPECT_EQ(win_close(), WERR_NO_ACTIVE);
  EXPECT_EQ(win_open(0, 0, 5, 5, 0, 7, 7, -1, -1), a + 2);  // handles keep counting
}

TEST_F(WinTest, OpenChecksBorderTypeAndSize) {
  auto before = snap();
  EXPECT_EQ(win_open(0, 0, 5, 5, 8, 7, 7, -1, -1), 0);
  EXPECT_EQ(kwin.error, WERR_BORDER_TYPE);
  EXPECT_EQ(win_open(3, 3, 3, 10, 0, 7, 7, -1, -1), 0);
  EXPECT_EQ(kwin.error, WERR_COORDS);
  EXPECT_EQ(snap(), before);
  EXPECT_NE(win_open(3, 3, 3, 10, 5, 7, 0x70, -1, -1), 0);  // borderless: one row will do
  EXPECT_NE(win_open(3, 3, 4, 4, 0, 7, 0x70, -1, -1), 0);   // bordered, empty interior
  EXPECT_EQ(kwin.open_count, 2);
}

// Three overlapping windows, the middle one with a shadow; the bottom one is
// brought to the top. Its every cell must then show, and closing from the
// top must give back the screen as it was before the first opened.
TEST_F(WinTest, ActivatingTheBottomWindowExchangesCellsAndShadows) {
  paint_background();
  auto before = snap();
  int32_t w1 = win_open(2, 2, 12, 40, 0, 0x1F, 0x17, -1, -1);
  win_fill(0, 0, 8, 36, '1', 0x17);
  win_open(6, 20, 16, 60, 1, 0x2F, 0x27, -1, -1);
  win_fill(0, 0, 8, 38, '2', 0x27);
  win_shadow(0x08);
  win_open(9, 10, 20, 30, 0, 0x3F, 0x37, -1, -1);
  win_fill(0, 0, 9, 18, '3', 0x37);
  ASSERT_EQ(win_activate(w1), 0);
  EXPECT_EQ(win_handle(), w1);
  for (int r = 3; r <= 11; ++r)
    for (int c = 3; c <= 39; ++c) ASSERT_EQ(vid_get_cell(r, c), 0x1700 | '1') << r << "," << c;
  EXPECT_EQ(vid_get_cell(17, 45), (0x08 << 8) | (before[17 * 80 + 45] & 0xFF));  // shadow kept
  EXPECT_EQ(vid_get_cell(14, 25) & 0xFF, '3');  // the top window where window 1 is not
  win_close();
  win_close();
  win_close();
  EXPECT_EQ(snap(), before);
}

TEST_F(WinTest, ActivatingAWindowUnderAShadowOnly) {
  paint_background();
  auto before = snap();
  int32_t low = win_open(10, 30, 14, 45, 0, 0x1F, 0x17, -1, -1);
  win_open(3, 10, 10, 30, 1, 0x2F, 0x27, -1, -1);
  win_shadow(0x08);  // its shadow lies over the corner of the first window
  win_open(12, 40, 20, 60, 0, 0x4F, 0x47, -1, -1);
  win_shadow(0x08);
  ASSERT_EQ(win_activate(low), 0);
  EXPECT_EQ(vid_get_cell(10, 31) >> 8, 0x1F);  // its own border again
  EXPECT_EQ(vid_get_cell(11, 31) >> 8, 0x17);
  win_close_all();
  EXPECT_EQ(snap(), before);
}

TEST_F(WinTest, SlideWithShadowAndBackLeavesTheScreenAsBefore) {
  paint_background();
  win_open(5, 5, 12, 25, 0, 0x1F, 0x17, -1, -1);
  win_shadow(0x08);
  win_puts("sliding");
  auto opened = snap();
  for (int i = 0; i < 4; ++i) ASSERT_EQ(win_slide(3), 0);
  EXPECT_EQ(kwin.active->col1, 9);
  EXPECT_EQ(row_text(6, 10, 7), "sliding");
  for (int i = 0; i < 4; ++i) win_slide(2);
  EXPECT_EQ(snap(), opened);
  // Down and up over a background that is not uniform.
  for (int i = 0; i < 3; ++i) win_slide(0);
  for (int i = 0; i < 3; ++i) win_slide(1);
  EXPECT_EQ(snap(), opened);
  ASSERT_EQ(win_move(10, 40), 0);
  EXPECT_EQ(kwin.active->row1, 10);
  EXPECT_EQ(kwin.active->col1, 40);
  EXPECT_EQ(row_text(11, 41, 7), "sliding");
  EXPECT_EQ(win_move(-1, 3), WERR_COORDS);
  win_move(5, 5);
  EXPECT_EQ(snap(), opened);
}

TEST_F(WinTest, SlidingOffTheScreenTouchesNothingOutside) {
  paint_background();
  win_open(20, 70, 24, 79, 0, 0x1F, 0x17, -1, -1);
  win_shadow(0x08);
  for (int i = 0; i < 6; ++i) win_slide(3);
  for (int i = 0; i < 4; ++i) win_slide(0);
  EXPECT_EQ(kwin.active->col2, 85);
  win_close();  // nothing to check beyond not crashing and a clean screen edge
  EXPECT_EQ(vid_get_cell(24, 79) & 0xFF, 'A' + (24 * 3 + 79) % 26);
}

// A window keeps its own cells where it lies off the screen: slid off and
// back, hidden and shown there, or opened half off and moved on, it shows
// its frame and text again, not blanks.
TEST_F(WinTest, CellsOffTheScreenStayWithTheWindow) {
  paint_background();
  auto background = snap();
  win_open(10, 50, 16, 75, 1, 0x1F, 0x17, -1, -1);
  win_puts("text that will leave the screen for a while");
  win_shadow(0x08);
  auto opened = snap();
  win_move(10, 70);  // columns 70-95: the right part is off
  win_hide();
  EXPECT_EQ(snap(), background);
  win_unhide(0);
  for (int i = 0; i < 3; ++i) win_slide(1);
  for (int i = 0; i < 3; ++i) win_slide(0);
  win_move(10, 50);
  EXPECT_EQ(snap(), opened);
  win_close();
  EXPECT_EQ(snap(), background);

  // Opened half off the bottom right, then moved on: the frame as drawn.
  win_open(20, 70, 27, 89, 0, 0x2F, 0x27, -1, -2);
  win_move(5, 20);
  EXPECT_EQ(vid_get_cell(5, 20), 0x2FDA);
  EXPECT_EQ(vid_get_cell(5, 39), 0x27BF);    // upper right in the second attribute
  EXPECT_EQ(vid_get_cell(12, 20), 0x2FC0);
  EXPECT_EQ(vid_get_cell(12, 30), 0x27C4);   // bottom
  EXPECT_EQ(vid_get_cell(12, 39), 0x27D9);
  EXPECT_EQ(vid_get_cell(8, 39), 0x27B3);
  EXPECT_EQ(vid_get_cell(11, 38), 0x2720);   // interior fill
  win_close();
  EXPECT_EQ(snap(), background);
}

// What the window operations write into a window while part of it lies off
// the screen stays with it: moved back, it shows the same cells as a window
// that was written in place. Off the right edge, the bottom edge and both.
TEST_F(WinTest, TextWrittenOffTheScreenShowsWhenTheWindowComesBack) {
  static const char kTitle[] = " a title that ends far right ";
  auto write_everything = [] {
    win_title(kTitle, 3, 0x1E);
    win_border_text("bottom", 1, 18, 0x1C);
    win_print(0, 15, 0x1A, "printed past col 15");
    win_putc_at(1, 23, 0x4F, '#');
    win_hrun(2, 12, 0x1B, '=', 20);
    win_fill(3, 20, 4, 23, '%', 0x5E);
    win_goto(4, 10);
    win_puts("teletype text that wraps\x1b" "Fand\n\x1b" "ELscrolls\n");
    win_scroll(1, 1);
    win_hline(1, 0, 24, 0, 0x1F);  // joins both borders with tees
    win_vline(0, 21, 5, 0, 0x1F);
    win_print_into(win_handle(), 0, 20, 0x2F, "into");
    win_print_in(win_handle(), 4, 19, 0x3F, "in");
    win_goto(4, 0);
    win_clear_eol();
  };
  paint_background();
  win_open(10, 50, 16, 75, 1, 0x1F, 0x17, -1, -1);
  write_everything();
  auto written_in_place = snap();
  win_close();

  struct {
    int32_t row, col;
  } places[] = {{10, 66}, {21, 50}, {22, 70}};
  for (auto at : places) {
    SCOPED_TRACE(std::to_string(at.row) + "," + std::to_string(at.col));
    paint_background();
    win_open(10, 50, 16, 75, 1, 0x1F, 0x17, -1, -1);
    win_move(at.row, at.col);
    write_everything();
    win_move(10, 50);
    EXPECT_EQ(snap(), written_in_place);
    win_close();
  }
}

// The terminal shrinks to one cell and grows again (also past where it
// was): every window shows all its cells, those written while the screen
// was small too, and closing them leaves what lay beneath where the screen
// kept it, blanks where it did not.
TEST_F(WinTest, WindowsKeepTheirCellsWhileTheScreenShrinksAndGrows) {
  auto resize = [](int rows, int cols) {
    platform::console().resize(rows, cols);
    kvid.refresh_state();
  };
  auto draw = [] {
    vid_clear(0x07);
    vid_putc(0, 0, 0x0E, 'k');  // the one cell of the background a 1 x 1 screen keeps
    win_open(2, 30, 12, 70, 0, 0x1F, 0x17, -1, -1);
    win_puts("lower window");
    win_shadow(0x08);
    win_open(5, 10, 20, 50, 1, 0x2F, 0x27, -1, -1);
    win_title(" Upper ", 2, 0x2E);
    win_shadow(0x08);
  };
  auto write_more = [] {
    win_print(3, 2, 0x2E, "written later");
    win_activate(1);
    win_print(8, 20, 0x1E, "under the upper one");
    win_activate(2);
  };
  draw();
  write_more();
  auto in_place = snap();

  reset_ui();
  draw();
  resize(1, 1);
  write_more();
  resize(3, 200);
  resize(25, 80);
  EXPECT_EQ(snap(), in_place);

  resize(40, 120);
  EXPECT_EQ(row_text(9, 13, 13), "written later");
  win_close();
  win_close();
  EXPECT_EQ(vid_get_cell(0, 0), 0x0E6B);
  for (int r = 0; r < 40; ++r)
    for (int c = r == 0 ? 1 : 0; c < 120; ++c) ASSERT_EQ(vid_get_cell(r, c), 0x0720) << r << "," << c;
  resize(25, 80);
}

TEST_F(WinTest, HideUnhideAndUnlink) {
  paint_background();
  auto before = snap();
  int32_t a = win_open(2, 2, 8, 20, 0, 0x1F, 0x17, -1, -1);
  win_puts("kept");
  win_shadow(0x08);
  auto shown = snap();
  int32_t b = win_open(10, 10, 15, 30, 1, 0x2F, 0x27, -1, -1);
  EXPECT_EQ(win_unhide(0), WERR_NONE_HIDDEN);
  EXPECT_EQ(win_set_active(a), 0);  // no redraw, order changed
  ASSERT_EQ(win_hide(), 0);
  EXPECT_EQ(win_handle(), b);
  win_close();
  EXPECT_EQ(snap(), before);
  EXPECT_EQ(win_unhide(b), WERR_NOT_FOUND);
  int32_t c = win_open(0, 0, 1, 1, 0, 7, 7, -1, -1);
  EXPECT_EQ(win_unhide(c), WERR_NOT_HIDDEN);
  win_close();
  ASSERT_EQ(win_unhide(0), 0);
  EXPECT_EQ(snap(), shown);  // with its shadow again
  EXPECT_EQ(win_unlink(0), 0);
  EXPECT_EQ(snap(), shown);  // nothing restored
  EXPECT_EQ(kwin.active, nullptr);
  EXPECT_EQ(win_unlink(a), WERR_NOT_FOUND);
}

TEST_F(WinTest, HelpCategoryFollowsTheActiveWindow) {
  kwin.help_def = &help_block;
  int32_t a = win_open(0, 0, 5, 5, 0, 7, 7, -1, -1);
  help_set(100);
  win_open(2, 2, 8, 8, 0, 7, 7, -1, -1);
  help_set(200);
  win_close();
  EXPECT_EQ(kwin.help_category, 100);
  win_open(2, 2, 8, 8, 0, 7, 7, -1, -1);
  help_set(300);
  win_activate(a);
  EXPECT_EQ(kwin.help_category, 100);
}

}  // namespace
