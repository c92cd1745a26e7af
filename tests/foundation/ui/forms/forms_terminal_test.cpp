#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/tmux_resize.h"
#include "tests/support/tmux_session.h"

namespace {

using ktr_test::check_resizes;
using ktr_test::helper_path;
using ktr_test::resize_pane;
using ktr_test::TmuxSession;
using ktr_test::wait_for_file;

class FormsTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    out_ = testing::TempDir() + "form_demo_" + std::to_string(getpid()) + ".txt";
    sizes_ = out_ + ".sizes";
    std::remove(out_.c_str());
    std::remove(sizes_.c_str());
  }
  void TearDown() override {
    std::remove(out_.c_str());
    std::remove(sizes_.c_str());
  }
  std::string command() { return helper_path("form_demo") + " " + TmuxSession::quote(out_); }
  std::string out_, sizes_;
};

TEST_F(FormsTerminal, FieldLimitsModesAndTheCursor) {
  TmuxSession t(command());
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("2:240/1"));
  // The window's interior starts at (5, 11); the name field at column 17.
  EXPECT_EQ(t.cursor(), "5,17");
  t.type("jOE sm");
  ASSERT_TRUE(t.wait_for("Joe "));  // proper case, and only four characters fit
  EXPECT_EQ(t.screen()[5].find("Joe S"), std::string::npos);
  t.keys("End");
  EXPECT_EQ(t.cursor(), "5,20");  // on the fourth character of the full field
  t.keys("Tab");
  EXPECT_EQ(t.cursor(), "6,24");  // mode 2: after the text
  t.type("3");              // the first character replaces the whole text
  t.type(":57/0");
  ASSERT_TRUE(t.wait_for("3:57/0"));
  t.keys("Enter");
  EXPECT_EQ(wait_for_file(out_), "ok=1 name=Joe  node=3:57/0\n");
}

TEST_F(FormsTerminal, EscLeavesTheTextsAsTheyWere) {
  TmuxSession t(command());
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("2:240/1"));
  t.type("abc");
  t.keys("Tab");
  t.type("9");
  t.keys("Escape");
  EXPECT_EQ(wait_for_file(out_), "ok=0 name= node=2:240/1\n");
}

// The terminal shrinks to one cell and grows past its size: at each size
// the form shows what fits of the same picture; text typed while it is one
// cell shows once it grows, with the cursor after it.
TEST_F(FormsTerminal, FollowsTheTerminalSizeDownToOneCellAndBack) {
  TmuxSession t(command());
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("2:240/1"));
  EXPECT_EQ(check_resizes(t, sizes_, 25, 80), "");
  ASSERT_TRUE(resize_pane(t, 1, 1, sizes_));
  t.type("abc");
  ASSERT_TRUE(resize_pane(t, 25, 80, sizes_));
  ASSERT_TRUE(t.wait_for("Abc"));
  EXPECT_EQ(t.cursor(), "5,20");
  t.keys("Enter");  // to the next field, and out of the form
  t.keys("Enter");
  EXPECT_EQ(wait_for_file(out_), "ok=1 name=Abc node=2:240/1\n");
}

}  // namespace
