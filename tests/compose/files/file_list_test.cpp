// The file list: what one word of an attach subject lists, the keys that
// choose files in it, and the lines it shows.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "compose/file_list.h"
#include "config/key_names.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "tests/compose/posting/posting_fixture.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

constexpr kkey kSnapKey = 0x6800;
std::vector<std::string>& snap() {
  static std::vector<std::string> rows;
  return rows;
}
void take_snap() {
  snap().clear();
  for (int r = 0; r < kvid.screen_rows; ++r) {
    std::string s;
    for (int c = 0; c < kvid.screen_cols; ++c) s += static_cast<char>(vid_get_cell(r, c) & 0xFF);
    snap().push_back(s);
  }
}
bool snap_shows(const std::string& text) {
  for (const std::string& row : snap())
    if (row.find(text) != std::string::npos) return true;
  return false;
}

class FileList : public ktr_test::PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    files = dir + "/Files";
    fs::create_directories(files + "/sub");
    ktr_test::write_file(files + "/a.zip", "aaaa");
    ktr_test::write_file(files + "/B.txt", "bb");
    ktr_test::write_file(files + "/c", "c");
    ktr_test::write_file(files + "/d.ZIP", "dddddd");
    ktr_test::write_file(files + "/sub/hidden.zip", "x");
    mkfifo((files + "/pipe.zip").c_str(), 0600);
    kbd_set_hotkey(kSnapKey, take_snap, 0);
    snap().clear();
  }
  void TearDown() override {
    kbd_set_hotkey(kSnapKey, nullptr, 0);
    PostingTest::TearDown();
  }
  // The names PickFiles chose for `spec` after `k`.
  std::vector<std::string> pick(const std::string& spec, const std::vector<kkey>& k, bool always = false) {
    entry = FileListEntry{};
    std::strcpy(entry.name, spec.c_str());
    kbd_clear_stuffed();
    keys(k);
    PickFiles(" Attach Files ", entry, always);
    std::vector<std::string> out;
    for (const PickedFile& f : entry.files) out.push_back(f.name);
    return out;
  }

  std::string files;
  FileListEntry entry;
};

using Names = std::vector<std::string>;

// Sorted by name whatever the case; Enter with nothing chosen takes the
// file under the bar; Space and Ins choose, Del and Space again drop,
// Ctrl-Home chooses all (few terminals send Ctrl-Enter), Ctrl-End none;
// Esc and Ctrl-Q choose nothing, Ctrl-Q also ends the program. Folders,
// fifos and other entries that are no plain file are never listed.
TEST_F(FileList, TheKeysOfTheList) {
  const struct Case {
    std::vector<kkey> keys;
    Names want;
    bool quit;
  } cases[] = {
      {{KEY_ENTER}, {"a.zip"}, false},
      {{KEY_DOWN, KEY_SPACE, KEY_UP, KEY_SPACE, KEY_SPACE, KEY_ENTER}, {"c"}, false},
      {{KEY_DOWN, KEY_SPACE, KEY_DOWN, KEY_SPACE, KEY_ENTER}, {"B.txt", "d.ZIP"}, false},
      {{KEY_CTRL_HOME, KEY_ENTER}, {"a.zip", "B.txt", "c", "d.ZIP"}, false},
      {{KEY_INS, KEY_INS, KEY_UP, KEY_DEL, KEY_ENTER}, {"a.zip"}, false},
      {{KEY_CTRL_HOME, KEY_CTRL_END, KEY_END, KEY_ENTER}, {"d.ZIP"}, false},
      {{KEY_CTRL_HOME, KEY_ESC}, {}, false},
      {{KEY_SPACE, KEY_CTRL_Q}, {}, true},
  };
  for (const Case& c : cases) {
    kkbd.quit = 0;
    EXPECT_EQ(pick(files + "/", c.keys), c.want);
    EXPECT_EQ(entry.count, static_cast<int32_t>(c.want.size()));
    EXPECT_EQ(kkbd.quit != 0, c.quit);
    if (!c.want.empty()) {
      EXPECT_STREQ(entry.name, (files + "/").c_str());
    }
  }
  kkbd.quit = 0;
}

// What a word lists: a folder with or without its '/' and "*.*" list every
// file, a wildcard those it matches (without regard to case), a plain name
// or a wildcard of one file is taken without a list (unless the words were
// not typed here), and a word that matches nothing leaves the entry as it
// was after the notice.
TEST_F(FileList, WhatAWordLists) {
  const struct Case {
    std::string spec;
    std::vector<kkey> keys;
    Names want;
    bool always;
  } cases[] = {
      {"Files", {KEY_CTRL_HOME, KEY_ENTER}, {"a.zip", "B.txt", "c", "d.ZIP"}, false},
      {"Files/*.*", {KEY_CTRL_HOME, KEY_ENTER}, {"a.zip", "B.txt", "c", "d.ZIP"}, false},
      {"Files/*.zip", {KEY_CTRL_HOME, KEY_ENTER}, {"a.zip", "d.ZIP"}, false},
      {"files/*.ZIP", {KEY_CTRL_HOME, KEY_ENTER}, {"a.zip", "d.ZIP"}, false},
      {"Files/c", {}, {"c"}, false},
      {"Files/b.*", {}, {"B.txt"}, false},
      {"Files/c", {}, {}, true},  // no key: the list is left with Esc
      {"Files/c", {KEY_ENTER}, {"c"}, true},
  };
  const std::string cwd = fs::current_path().string();
  fs::current_path(dir);
  for (const Case& c : cases) {
    EXPECT_EQ(pick(c.spec, c.keys, c.always), c.want) << c.spec;
    if (!c.want.empty()) {
      EXPECT_STREQ(entry.name, (dir + "/Files/").c_str()) << c.spec;
    }
  }
  // The current folder for no word at all.
  fs::current_path(files);
  EXPECT_EQ(pick("", {KEY_CTRL_HOME, KEY_ENTER}), (Names{"a.zip", "B.txt", "c", "d.ZIP"}));
  EXPECT_STREQ(entry.name, (files + "/").c_str());
  fs::current_path(cwd);

  // Nothing: the notice until a key, the entry as it was.
  EXPECT_EQ(pick(files + "/nothing*", {kSnapKey, KEY_ESC}), Names{});
  EXPECT_TRUE(snap_shows("* NO FILES FOUND *"));
  EXPECT_EQ(entry.count, 0);
  EXPECT_STREQ(entry.name, (files + "/nothing*").c_str());
}

// The window: the word on the top border, the title, the totals and the
// help; one line per file with its mark, size, date and time.
TEST_F(FileList, WhatTheListShows) {
  const std::string old = files + "/old.arc";
  ktr_test::write_file(old, std::string(1234567, 'o'));
  struct tm t{};
  t.tm_year = 105;
  t.tm_mon = 5;
  t.tm_mday = 7;
  t.tm_hour = 8;
  t.tm_min = 9;
  const time_t when = mktime(&t);
  struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, old.c_str(), times, 0);
  EXPECT_EQ(pick(files + "/", {KEY_END, KEY_SPACE, kSnapKey, KEY_ENTER}), Names{"old.arc"});
  ASSERT_FALSE(snap().empty());
  EXPECT_TRUE(snap_shows(" Attach Files ")) << snap()[6];
  EXPECT_TRUE(snap_shows("Selected Files" + std::string(16, ' ') + "1"));
  EXPECT_TRUE(snap_shows("         Bytes" + std::string(8, ' ') + "1.234.567"));
  EXPECT_TRUE(snap_shows("Total    Files" + std::string(16, ' ') + "5"));
  EXPECT_TRUE(snap_shows("Ctrl-Enter   Select All"));
  const std::string line = std::string(1, '\x10') + "old.arc             1234567  7-06-05  8:09 ";
  EXPECT_TRUE(snap_shows(line)) << snap()[11];

  PickedFile f;
  std::strcpy(f.name, "a-name-longer-than-the-column.zip");
  f.size = 42;
  f.year = 2005;
  f.month = 12;
  f.day = 31;
  f.hour = 23;
  f.minute = 5;
  EXPECT_EQ(FileListLine(f, 80), " a-name-longer-than       42 31-12-05 23:05 ");
  EXPECT_EQ(FileListLine(f, 80).size(), 44u);
  EXPECT_EQ(FileListLine(f, 120).size(), 84u);
}

}  // namespace
