/*
 * Draws through the vid_ calls and reads the screen back as cells packed as attribute << 8 |
 * character, or as row text. Where a test resizes the console, kvid.refresh_state() follows, so
 * that the screen layer takes up the new size before the next drawing or cursor call.
 */
#include "ui_fixture.h"

namespace {

using VidTest = UiTest;

TEST_F(VidTest, PrintWidthPadsOrCutsExactly) {
  vid_hrun(0, 0, 0x07, '#', 20);
  vid_print_width(0, 0, 0x1F, "abcdefgh", 5);
  EXPECT_EQ(row_text(0, 0, 7), "abcde##");
  // An empty string still fills its width: four blanks replace "abcd", and the 'e' at column 4
  // survives.
  vid_print_width(0, 0, 0x2F, "", 4);
  EXPECT_EQ(row_text(0, 0, 6), "    e#");
  EXPECT_EQ(attr_at(0, 3), 0x2F);
}

TEST_F(VidTest, BoxSecondAttributeToggledIntensity) {
  struct {
    int attr, expect2;
  } cases[] = {{0x1F, 0x17}, {0x17, 0x1F}};
  for (auto c : cases) {
    // A second attribute of -2 means the first with its intensity bit 0x08 flipped: 0x1F gives
    // 0x17 and the reverse.
    vid_box(2, 2, 6, 10, 0, c.attr, -2);
    EXPECT_EQ(vid_get_cell(2, 2), (c.attr << 8) | 0xDA);
    EXPECT_EQ(vid_get_cell(4, 2), (c.attr << 8) | 0xB3);       // left side in attr
    EXPECT_EQ(vid_get_cell(6, 2), (c.attr << 8) | 0xC0);       // lower-left in attr
    EXPECT_EQ(vid_get_cell(2, 10), (c.expect2 << 8) | 0xBF);   // upper-right in attr2
    EXPECT_EQ(vid_get_cell(4, 10), (c.expect2 << 8) | 0xB3);
    EXPECT_EQ(vid_get_cell(6, 5), (c.expect2 << 8) | 0xC4);    // bottom in attr2
    EXPECT_EQ(vid_get_cell(2, 5), (c.attr << 8) | 0xC4);       // top in attr
  }
}

TEST_F(VidTest, CursorShapes) {
  vid_set_cursor_type(3, 9);
  vid_hide_cursor();
  EXPECT_EQ(vid_cursor_hidden(), 1);
  vid_show_cursor();  // the last visible shape, not the start-up one
  int32_t s, e;
  vid_get_cursor_type(s, e);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(e, 9);
  EXPECT_EQ(vid_cursor_hidden(), 0);

  vid_block_cursor();
  vid_get_cursor_type(s, e);
  EXPECT_EQ(e - s, 11);
  platform::console().resize(50, 80);
  kvid.refresh_state();
  EXPECT_EQ(kvid.screen_rows, 50);
  // The block shape follows the row count: end minus start was 11 at 25 rows, but is 6 at 50.
  vid_block_cursor();
  vid_get_cursor_type(s, e);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(e, 7);
  vid_line_cursor();
  vid_get_cursor_type(s, e);
  EXPECT_EQ(s, 6);
  EXPECT_EQ(e, 7);
}

TEST_F(VidTest, SavedScreenRestoresAfterASizeChangeAndMovesWithoutResizing) {
  paint_background();
  auto before = snap();
  vid_save* whole = vid_save_box(-1, -1, -1, -1);
  EXPECT_EQ(whole->height, 25);
  EXPECT_EQ(whole->width, 80);
  platform::console().resize(43, 100);
  kvid.refresh_state();
  vid_clear(0x07);
  vid_restore_free(whole, -1, -1, -1, -1);
  platform::console().resize(25, 80);
  kvid.refresh_state();
  EXPECT_EQ(snap(), before);

  // Another box given to the restore only moves the picture, never runs
  // past what was saved.
  vid_save* b = vid_save_box(0, 0, 1, 3);
  vid_clear(0x07);
  // The save is 2 by 4 cells, so it ends at row 10 + 2 - 1 = 11 and column 20 + 4 - 1 = 23,
  // whatever end is passed. Unlike vid_restore_free, this leaves the save to the caller to delete.
  vid_restore(b, 10, 20, 24, 79);
  EXPECT_EQ(b->row2, 11);
  EXPECT_EQ(b->col2, 23);
  EXPECT_EQ(vid_get_cell(10, 20), before[0]);
  EXPECT_EQ(vid_get_cell(11, 23), before[80 + 3]);
  EXPECT_EQ(vid_get_cell(12, 20), 0x0720);
  EXPECT_EQ(vid_get_cell(10, 24), 0x0720);
  delete b;
}

TEST_F(VidTest, OffScreenOutputIsClipped) {
  vid_clear(0x07);
  vid_print(24, 75, 0x1F, "0123456789");
  // The run covers columns -5 to 2, so just three stars land on the screen.
  vid_hrun(3, -5, 0x1F, '*', 8);
  vid_vrun(22, 79, 0x1F, '|', 10);
  vid_box(-2, -2, 30, 100, 1, 0x1F, -1);
  vid_scroll(20, 70, 40, 90, 0x1F, 3);
  EXPECT_EQ(row_text(24, 75, 5), "     ");  // scrolled away
  EXPECT_EQ(row_text(3, 0, 4), "*** ");
  EXPECT_EQ(vid_get_cell(25, 0), 0x0720);
  EXPECT_EQ(vid_get_cell(0, -1), 0x0720);
  EXPECT_EQ(vid_reverse_attr(0x9E), 0xE9);  // colours swapped, blink and intensity kept
}

}  // namespace
