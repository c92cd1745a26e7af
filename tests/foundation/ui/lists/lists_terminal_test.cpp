#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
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

namespace fs = std::filesystem;

class ListsTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    base_ = testing::TempDir() + "lists_term_" + std::to_string(getpid());
    fs::remove_all(base_);
    fs::create_directories(base_);
    out_ = base_ + "/result.txt";
  }
  void TearDown() override { fs::remove_all(base_); }
  std::string base_, out_;
};

TEST_F(ListsTerminal, PickListColumnsAndMarking) {
  TmuxSession t(helper_path("pick_demo") + " pick " + TmuxSession::quote(out_));
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("ALPHA"));
  auto s = t.screen();
  // Interior from column 1, 38 wide, strings of 8 (with the mark column):
  // three columns at interior columns 4, 15 and 26.
  EXPECT_EQ(column_of(s[4], " ALPHA"), 1 + 4);
  EXPECT_EQ(column_of(s[4], " BRAVO"), 1 + 15);
  EXPECT_EQ(column_of(s[4], " CHARLIE"), 1 + 26);
  EXPECT_EQ(column_of(s[5], " DELTA"), 1 + 4);
  t.keys("IC");  // Ins marks ALPHA and queues Down: one row down, to DELTA
  t.keys("IC");
  ASSERT_TRUE(t.wait_for("+DELTA"));
  t.keys("f");  // quick-select by the second byte: FOXTROT
  t.keys("Enter");
  EXPECT_EQ(wait_for_file(out_), "index=5 marks=+..+...\n");
}

// The terminal shrinks to one cell and grows past its size: at each size
// the list shows what fits of the same picture; a key read while it is one
// cell shows once it grows.
TEST_F(ListsTerminal, PickListFollowsTheTerminalSizeDownToOneCellAndBack) {
  TmuxSession t(helper_path("pick_demo") + " pick " + TmuxSession::quote(out_));
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("ALPHA"));
  std::string sizes = out_ + ".sizes";
  EXPECT_EQ(check_resizes(t, sizes, 25, 80), "");
  ASSERT_TRUE(resize_pane(t, 1, 1, sizes));
  t.keys("IC");  // marks ALPHA, one row down to DELTA
  ASSERT_TRUE(resize_pane(t, 25, 80, sizes));
  ASSERT_TRUE(t.wait_for("+ALPHA"));
  EXPECT_EQ(column_of(t.screen()[4], "+ALPHA"), 1 + 4);
  t.keys("Enter");
  EXPECT_EQ(wait_for_file(out_), "index=3 marks=+......\n");
}

TEST_F(ListsTerminal, FilePickerShowsOddNamesSafelyAndReturnsTheirBytes) {
  fs::create_directories(base_ + "/tree/sub");
  std::ofstream(base_ + "/tree/caf\xc3\xa9.txt") << "x";
  std::ofstream(base_ + "/tree/raw\xff\x1b[31m.txt") << "x";
  std::ofstream(base_ + "/tree/sub/inner.txt") << "x";
  TmuxSession t(helper_path("pick_demo") + " file " + TmuxSession::quote(out_) + " " +
                TmuxSession::quote(base_ + "/tree/*.TXT"));
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("sub/"));
  auto s = t.screen();
  // The window lists ./ ../ sub/ café.txt raw??[31m.txt, one per row.
  EXPECT_NE(s[3].find("./"), std::string::npos);
  EXPECT_NE(s[4].find("../"), std::string::npos);
  EXPECT_NE(s[5].find("sub/"), std::string::npos);
  EXPECT_NE(s[6].find("caf\xc3\xa9.txt"), std::string::npos) << s[6];
  EXPECT_NE(s[7].find("raw??[31m.txt"), std::string::npos) << s[7];
  // The title names the directory listed; a window as narrow as its entries
  // shows its start.
  std::string title_start(1, ' ');
  title_start += base_.substr(0, 4);
  EXPECT_NE(s[2].find(title_start), std::string::npos) << s[2];
  t.keys("End");
  t.keys("Enter");
  EXPECT_EQ(wait_for_file(out_), "path=" + fs::canonical(base_).string() + "/tree/raw\xff\x1b[31m.txt cwd=same\n");
}

TEST_F(ListsTerminal, FilePickerWalksIntoADirectory) {
  fs::create_directories(base_ + "/tree/sub");
  std::ofstream(base_ + "/tree/top.txt") << "x";
  std::ofstream(base_ + "/tree/sub/inner.txt") << "x";
  TmuxSession t(helper_path("pick_demo") + " file " + TmuxSession::quote(out_) + " " +
                TmuxSession::quote(base_ + "/tree/*.txt"));
  ASSERT_TRUE(t.ok());
  ASSERT_TRUE(t.wait_for("top.txt"));
  t.keys("s");  // quick-select: sub/
  t.keys("Enter");
  ASSERT_TRUE(t.wait_for("inner.txt"));
  t.keys("i");
  t.keys("Enter");
  EXPECT_EQ(wait_for_file(out_), "path=" + fs::canonical(base_).string() + "/tree/sub/inner.txt cwd=same\n");
}

}  // namespace
