#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/ui/file_picker.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kwin.h"
#include "foundation/util/paths.h"
#include "tests/foundation/ui/ui_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr kkey kEsc = 0x011B, kEnter = 0x1C0D, kDown = 0x5000, kEnd = 0x4F00, kF10 = 0x4400;

std::vector<uint16_t> g_snap;
void snapshot() {
  g_snap.clear();
  for (int r = 0; r < kvid.screen_rows; ++r)
    for (int c = 0; c < kvid.screen_cols; ++c) g_snap.push_back(vid_get_cell(r, c));
}

// The screen row as bytes, trailing blanks cut.
std::string snap_row(int row, int col = 0, int n = 80) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(g_snap[static_cast<size_t>(row * 80 + col + i)] & 0xFF));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class FilePicker : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    g_snap.clear();
    kbd_set_hotkey(kF10, snapshot, 0);
    root_ = fs::path(testing::TempDir()) / ("picker_" + std::to_string(getpid()) + "_" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    cwd_ = fs::current_path();
  }
  void TearDown() override {
    EXPECT_EQ(fs::current_path(), cwd_);  // never changed
    fs::remove_all(root_);
    clear_drive_map();
    UiTest::TearDown();
  }
  void file(const fs::path& p) { std::ofstream(root_ / p) << "x"; }
  void dir(const fs::path& p) { fs::create_directories(root_ / p); }
  std::string base() const { return root_.string(); }

  // Runs the picker in a window at rows 3-20, as wide as the longest entry.
  const char* pick(const std::string& path, std::initializer_list<kkey> ks, int32_t title_flag = 0,
                   int32_t col2 = -1) {
    for (kkey k : ks) kbd_stuff(k);
    return pick_file(3, 0, 20, col2, 0, 0x1F, 0x17, 0x70, title_flag, path.c_str(), nullptr);
  }

  // The entries of the snapshot's listing, one per row.
  static std::vector<std::string> listing() {
    std::vector<std::string> out;
    for (int r = 4; r < 20; ++r) {
      std::string s = snap_row(r, 1, 79);
      s = s.substr(0, s.find('\xB3'));  // up to the right border
      while (!s.empty() && s.back() == ' ') s.pop_back();
      if (s.empty()) break;
      out.push_back(s);
    }
    return out;
  }

  fs::path root_, cwd_;
};

TEST_F(FilePicker, DirectoriesComeFirstThenTheMatchingFiles) {
  dir("B");
  dir("A");
  dir(".hidden");
  file("Y.TXT");
  file("x.txt");
  file("notes.doc");
  const char* got = pick(base() + "/*.TXT", {kF10, kDown, kDown, kDown, kDown, kEnter});
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(kwin.error, 0);
  EXPECT_EQ(listing(), (std::vector<std::string>{"./", "../", "A/", "B/", "x.txt", "Y.TXT"}));
  EXPECT_EQ(std::string(got), base() + "/x.txt");  // the real spelling, not upper-cased
  EXPECT_EQ(kwin.active, nullptr);
}

TEST_F(FilePicker, WalksIntoADirectoryAndBackUp) {
  dir("sub");
  file("sub/inner.txt");
  file("top.txt");
  // "sub/" is the third entry; inside it "inner.txt" the third again.
  const char* got = pick(base() + "/*.txt", {kDown, kDown, kEnter, kDown, kDown, kEnter});
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string(got), base() + "/sub/inner.txt");
  got = pick(base() + "/sub/*.txt", {kDown, kEnter, kEnd, kEnter});  // "../", then the last entry
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string(got), base() + "/top.txt");
}

TEST_F(FilePicker, FailuresLeaveNothingBehind) {
  dir("only");
  paint_background();
  auto before = snap();
  EXPECT_EQ(pick(base() + "/*.txt", {}), nullptr);
  EXPECT_EQ(kwin.error, WERR_NO_FILES);  // even though there is a sub-directory
  EXPECT_EQ(pick(base() + "/missing/*.txt", {}), nullptr);
  EXPECT_EQ(kwin.error, WERR_BAD_PATH);
  file("a.txt");
  EXPECT_EQ(pick(base() + "/*.txt", {kEsc}), nullptr);
  EXPECT_EQ(kwin.error, WERR_ESC);
  EXPECT_EQ(snap(), before);
  // In a later listing a directory without matching files is shown.
  EXPECT_EQ(pick(base() + "/*.txt", {kDown, kDown, kEnter, kF10, kEsc}), nullptr);
  EXPECT_EQ(listing(), (std::vector<std::string>{"./", "../"}));
  EXPECT_EQ(kwin.error, WERR_ESC);
}

TEST_F(FilePicker, ListsAtMostTheConfiguredNumberOfEntries) {
  for (const char* n : {"d1", "d2"}) dir(n);
  for (const char* n : {"f1.txt", "f2.txt", "f3.txt"}) file(n);
  kwin.max_picker_entries = 5;
  pick(base() + "/*.txt", {kF10, kEsc});
  // ".", "..", the two directories, then the first file found.
  std::vector<std::string> l = listing();
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[3], "d2/");
  EXPECT_EQ(l[4].substr(0, 1), "f");
}

TEST_F(FilePicker, PathsLongerThanADosPath) {
  fs::path deep;
  for (int i = 0; i < 6; ++i) deep /= std::string(60, static_cast<char>('a' + i));
  dir(deep);
  file(deep / "message.msg");
  std::string want = (root_ / deep / "message.msg").string();
  ASSERT_GT(want.size(), 360u);
  const char* got = pick((root_ / deep).string() + "/*.MSG", {kDown, kDown, kEnter});
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string(got), want);
}

TEST_F(FilePicker, NamesAreShownSafelyAndReturnedAsTheyAre) {
  file("bad\xff\x01" "name.txt");
  file("caf\xc3\xa9.txt");
  file("esc\x1b[2J.txt");
  const char* got = pick(base() + "/*.txt", {kF10, kDown, kDown, kEnter});
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string(got), base() + "/bad\xff\x01" "name.txt");
  EXPECT_EQ(listing(), (std::vector<std::string>{"./", "../", "bad??name.txt", "caf\x82.txt", "esc?[2J.txt"}));
}

TEST_F(FilePicker, DosStylePathsGoThroughTheDriveMap) {
  dir("Mail");
  file("Mail/net.pkt");
  set_drive_map('X', base());
  const char* got = pick("X:\\MAIL\\*.PKT", {kF10, kEnd, kEnter}, 1, 79);  // a wide window: one row
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(std::string(got), base() + "/Mail/net.pkt");
  // The title names the directory being listed and the mask.
  EXPECT_NE(snap_row(3).find("Mail/*.PKT "), std::string::npos) << snap_row(3);
}

TEST(PickerDisplayName, OnlyWhatTheScreenCanShow) {
  struct Case {
    const char* name;
    const char* shown;
  };
  const Case cases[] = {
      {"plain.txt", "plain.txt"},
      {"\xc3\xa9t\xc3\xa9", "\x82t\x82"},         // UTF-8 letters the code page has
      {"\xe2\x82\xac", "?"},                      // the euro sign it has not
      {"\xc3", "?"},                              // cut short
      {"\xc0\xaf", "??"},                         // overlong slash
      {"\xed\xa0\x80", "???"},                    // a surrogate
      {"a\tb\x7f" "c", "a?b?c"},                  // controls
      {"\xc2\x9b" "x", "?x"},                     // C1 control (CSI)
      {"\xe2\x94\x80", "\xc4"},                   // box line
  };
  for (const Case& c : cases) EXPECT_EQ(picker_display_name(c.name), c.shown) << c.name;
}

}  // namespace
