// The holder of one window: it gives the screen back when it goes, writes
// into its window where the window lies under others, never past an edge,
// and a holder of someone else's window leaves that window alone.
#include <gtest/gtest.h>

#include "foundation/ui/kwindow.h"
#include "foundation/ui/win_text.h"
#include "tests/foundation/ui/ui_fixture.h"

namespace {

class KWindowTest : public UiTest {};

TEST_F(KWindowTest, AnOwningHolderGivesTheScreenBackAndAGuestLeavesTheWindow) {
  paint_background();
  const std::vector<uint16_t> before = snap();
  {
    kwindow w;
    w.row1 = 2;
    w.col1 = 3;
    w.row2 = 6;
    w.col2 = 30;
    ASSERT_TRUE(w.open());
    EXPECT_TRUE(w.is_open());
    EXPECT_TRUE(w.on_top());
    EXPECT_EQ(w.interior_rows(), 3);
    EXPECT_EQ(w.interior_cols(), 26);
    EXPECT_NE(snap(), before);
  }
  EXPECT_EQ(snap(), before) << "the holder closed its window when it went";

  const int32_t handle = win_open(1, 1, 5, 20, 0, 0x1F, 0x1F, -1, -1);
  { kwindow guest(handle); }
  EXPECT_NE(win_find(handle), nullptr) << "a guest closes nothing";
  win_close();
  EXPECT_EQ(snap(), before);

  // A box that does not fit: no window, nothing drawn.
  kwindow big;
  big.row1 = 10;
  big.row2 = 9;
  EXPECT_FALSE(big.open());
  EXPECT_FALSE(big.is_open());
  big.print(0, 0, 0x1F, "nothing");
  EXPECT_EQ(snap(), before);
}

TEST_F(KWindowTest, WritesGoUnderTheWindowsThatCoverItAndStopAtItsEdge) {
  kwindow view;
  view.row1 = 0;
  view.col1 = 0;
  view.row2 = 9;
  view.col2 = 39;
  view.border_type = 5;
  view.window_attr = 0x07;
  ASSERT_TRUE(view.open());
  const int32_t menu = win_open(2, 5, 6, 25, 0, 0x70, 0x70, -1, -1);
  ASSERT_NE(menu, 0);
  const std::vector<uint16_t> covered = snap();
  view.print(3, 0, 0x1E, "0123456789012345678901234567890123456789TAIL");
  // On the screen: only the uncovered part changed; the menu is whole.
  EXPECT_EQ(row_text(3, 0, 5), "01234");
  EXPECT_EQ(snap()[3 * 80 + 10], covered[3 * 80 + 10]);
  EXPECT_EQ(row_text(3, 26, 14), "67890123456789");
  for (int c = 40; c < 44; ++c) EXPECT_EQ(snap()[3 * 80 + c], covered[3 * 80 + c]) << "nothing past the view's edge";
  EXPECT_TRUE(kwin.active && kwin.active->handle == menu) << "the menu stays on top";
  // Closing the menu shows what was written under it.
  win_close();
  EXPECT_EQ(row_text(3, 0, 40), "0123456789012345678901234567890123456789");
}

TEST_F(KWindowTest, TheActiveScopePutsTheActiveWindowBack) {
  kwindow below;
  below.row1 = 0;
  below.row2 = 5;
  below.col2 = 20;
  ASSERT_TRUE(below.open());
  const int32_t top = win_open(10, 10, 15, 30, 0, 0x70, 0x70, -1, -1);
  {
    kwindow_active_scope scope(below.handle);
    EXPECT_TRUE(below.on_top());
  }
  EXPECT_EQ(kwin.active->handle, top);
  below.set_scroll_bar_attr(0x4F);
  EXPECT_EQ(below.rec()->scroll_bar_attr, 0x4F);
  below.set_scroll_bar_attr(-1);
  EXPECT_EQ(below.rec()->scroll_bar_attr, -1);
}

}  // namespace
