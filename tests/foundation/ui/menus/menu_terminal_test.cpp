#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/tmux_resize.h"
#include "tests/support/tmux_session.h"

namespace {

using ktr_test::check_resizes;
using ktr_test::column_of;
using ktr_test::helper_path;
using ktr_test::resize_pane;
using ktr_test::TmuxSession;
using ktr_test::wait_for_file;

class MenuTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = testing::TempDir() + "menu_demo_" + std::to_string(getpid()) + ".txt";
    sizes_ = out_ + ".sizes";
    std::remove(out_.c_str());
    std::remove(sizes_.c_str());
  }
  void TearDown() override {
    std::remove(out_.c_str());
    std::remove(sizes_.c_str());
  }
  std::string command() { return helper_path("menu_demo") + " " + TmuxSession::quote(out_); }
  std::string out_, sizes_;
};

TEST_F(MenuTerminal, PullDownsOpenUnderTheBarAndSkipDisabledItems) {
  TmuxSession t(command());
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("File  Edit  Help"));
  t.keys("Down");
  ASSERT_TRUE(t.wait_for("Open"));
  auto s = t.screen();
  EXPECT_EQ(column_of(s[0], "File"), 1);
  EXPECT_EQ(column_of(s[1], "┌"), 0);  // the pull-down's frame right under the bar
  EXPECT_EQ(column_of(s[2], "Open"), 2);
  EXPECT_EQ(column_of(s[3], "Save"), 2);
  EXPECT_EQ(column_of(s[4], "Exit"), 2);
  t.keys("Down");  // over the disabled Save onto Exit
  t.keys("Enter");
  EXPECT_EQ(wait_for_file(out_), "tag=13 calls=0\n");
}

TEST_F(MenuTerminal, RightMovesToTheNextPullDownAndHotKeysWork) {
  TmuxSession t(command());
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("File  Edit  Help"));
  t.keys("Down");
  ASSERT_TRUE(t.wait_for("Open"));
  t.keys("Right");
  ASSERT_TRUE(t.wait_for("Paste"));
  auto s = t.screen();
  EXPECT_EQ(column_of(s[1], "┌"), 6);  // under "Edit"
  EXPECT_EQ(column_of(s[2], "Copy"), 8);
  EXPECT_EQ(s[2].find("Open"), std::string::npos);  // File's pull-down has closed
  t.keys("F2");  // the Help item's hot key runs its handler from inside the menu
  t.keys("F2");
  t.keys("p");  // quick-select in the pull-down chooses Paste
  EXPECT_EQ(wait_for_file(out_), "tag=22 calls=2\n");
}

// The bar items carry the default flags too, so they close the whole tree:
// Esc in a pull-down ends the run with the bar item's tag.
TEST_F(MenuTerminal, EscInAPullDownOfAClosingBarItemEndsTheRun) {
  TmuxSession t(command());
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("File  Edit  Help"));
  t.keys("Down");
  ASSERT_TRUE(t.wait_for("Open"));
  t.keys("Escape");
  EXPECT_EQ(wait_for_file(out_), "tag=1 calls=0\n");
}

// The terminal shrinks to one cell and grows past its size while a
// pull-down is open: at each size the screen shows what fits of the same
// picture; a key read while it is one cell shows once it grows, and the
// run goes on.
TEST_F(MenuTerminal, FollowsTheTerminalSizeDownToOneCellAndBack) {
  TmuxSession t(command());
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("File  Edit  Help"));
  t.keys("Down");
  ASSERT_TRUE(t.wait_for("Open"));
  EXPECT_EQ(check_resizes(t, sizes_, 25, 80), "");
  ASSERT_TRUE(resize_pane(t, 1, 1, sizes_));
  t.keys("Right");  // Edit's pull-down opens off the screen
  ASSERT_TRUE(resize_pane(t, 25, 80, sizes_));
  ASSERT_TRUE(t.wait_for("Paste"));
  auto s = t.screen();
  EXPECT_EQ(column_of(s[0], "File  Edit  Help"), 1);
  EXPECT_EQ(column_of(s[1], "┌"), 6);
  EXPECT_EQ(column_of(s[2], "Copy"), 8);
  EXPECT_EQ(s[2].find("Open"), std::string::npos);
  t.keys("p");
  EXPECT_EQ(wait_for_file(out_), "tag=22 calls=0\n");
}

}  // namespace
