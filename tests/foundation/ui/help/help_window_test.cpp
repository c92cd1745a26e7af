// The help window on a headless screen: a scripted user looks at the
// screen each time the program waits for a key and then presses the next
// key of the script.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/ui/help_window.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kmou.h"
#include "foundation/ui/kwin.h"
#include "tests/foundation/ui/ui_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr kkey kEsc = 0x011B, kEnter = 0x1C0D, kPgUp = 0x4900, kPgDn = 0x5100, kF1 = 0x3B00, kF5 = 0x3F00,
               kSpace = 0x3920, kR = 0x1372, kN = 0x314E;
constexpr int kWindowAttr = 0x1F, kTextAttr = 0x17, kXrefAttr = 0x1E, kSelectedAttr = 0x70;

// One category of a help file we write ourselves.
struct Cat {
  uint16_t number;
  std::string name;
  std::vector<std::string> lines;
};

void put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}
void put32(std::string& s, int32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
}

// The compiled layout: "*I", the 36-byte index with its closing record,
// two line ends, the texts from each "*B" line to its "*E" line.
std::string help_file(const std::vector<Cat>& cats) {
  const size_t head = 4 + 36 * (cats.size() + 1) + 4;
  std::string text;
  std::vector<int32_t> offsets;
  for (const Cat& c : cats) {
    text += "*B " + std::to_string(c.number) + "," + c.name + "\r\n";
    offsets.push_back(static_cast<int32_t>(head + text.size()));
    for (const std::string& l : c.lines) text += l + "\r\n";
    text += "*E\r\n";
  }
  std::string out = "*I\r\n";
  for (size_t i = 0; i < cats.size(); ++i) {
    put16(out, cats[i].number);
    std::string name = cats[i].name.substr(0, 29);
    name.resize(30, '\0');
    out += name;
    put32(out, offsets[i]);
  }
  out += std::string(32, '\0');
  put32(out, -1);
  return out + "\r\n\r\n" + text;
}

const std::vector<Cat> kBook = {
    {1000, "Contents", {"Start here.", "See ^Editor^ or ^Reader^, or ^Nowhere^.", "A caret: ^^ only."}},
    {5, "Five", {"Page one of five", "*P", "Page two of five", "*p", "Page three of five"}},
    {7, "Editor", {"The editor."}},
    {8, "Reader", {"The reader.", "Back to ^Contents^."}},
    {9, "Long", {std::string(79, 'x') + "*P not a page break", "second row"}},
};

// The screen as rows of text, and the attribute of single cells.
struct Screen {
  std::vector<uint16_t> cells;
  std::string row(int r) const {
    std::string s;
    for (int c = 0; c < 80; ++c) s.push_back(static_cast<char>(cells[static_cast<size_t>(r * 80 + c)] & 0xFF));
    return s;
  }
  int attr(int r, int c) const { return cells[static_cast<size_t>(r * 80 + c)] >> 8; }
  bool shows(const std::string& text) const {
    for (int r = 0; r < 25; ++r)
      if (row(r).find(text) != std::string::npos) return true;
    return false;
  }
  // The column of `text` on row r, or -1.
  int col_of(int r, const std::string& text) const {
    const size_t at = row(r).find(text);
    return at == std::string::npos ? -1 : static_cast<int>(at);
  }
};

// The user: each time the program waits, the screen is kept and the next
// key pressed (Esc once the script has ended, so that every run ends).
struct Script {
  std::vector<kkey> keys;
  size_t next = 0;
  std::vector<Screen> seen;
};
Script* g_script = nullptr;

void user_looks() {
  Screen s;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) s.cells.push_back(vid_get_cell(r, c));
  g_script->seen.push_back(s);
  if (g_script->seen.size() > 200) ADD_FAILURE() << "the help window does not end";
  kbd_stuff(g_script->next < g_script->keys.size() ? g_script->keys[g_script->next++] : kEsc);
}

int32_t fast_clock() {
  static int32_t t = 0;
  return t += 10;
}

class HelpWindow : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    kkbd.idle_on = 1;
    kkbd.idle_interval = 0;
    kkbd.idle_callback = user_looks;
    kbd_set_clock(fast_clock);
    kmou.hides = kmou.shows = 0;
  }
  void TearDown() override {
    help_define(nullptr, 0, 0, 0, 0, 0, nullptr);
    UiTest::TearDown();
  }
  void define(const std::string& bytes) {
    dir_.write("KESTHELP.KSO", bytes);
    std::string name = dir_.file("KESTHELP.KSO");
    ASSERT_EQ(help_define(name.c_str(), kF1, kWindowAttr, kTextAttr, kXrefAttr, kSelectedAttr, nullptr), 0);
    name.assign(name.size(), 'Z');  // the definition keeps its own copy
    ASSERT_EQ(help_window(0, 0, 23, 79, 0, 1), 0);
  }
  // Presses F1 on a screen below and runs the script; what the screen
  // below reads afterwards.
  kkey press_f1(std::initializer_list<kkey> keys) {
    script_ = Script{keys, 0, {}};
    g_script = &script_;
    kbd_stuff(kF1);
    kkbd.idle_on = 1;
    return kbd_read(0);
  }
  const std::vector<Screen>& seen() const { return script_.seen; }

  ktr_test::TempDir dir_;
  Script script_;
};

TEST_F(HelpWindow, ShowsTheCategoryOfTheStackWhenNoneIsCurrent) {
  define(help_file(kBook));
  ASSERT_EQ(help_push_number(5), 0);
  ASSERT_EQ(help_push_number(0), 0);
  kwin.help_category = 0;
  press_f1({});
  ASSERT_FALSE(seen().empty());
  const Screen& s = seen()[0];
  EXPECT_EQ(s.row(0).substr(0, 7), "\xda Five ");  // title at the top left
  EXPECT_EQ(s.row(1).substr(1, 16), "Page one of five");
  EXPECT_EQ(s.col_of(0, " Help "), 73);
  EXPECT_EQ(s.col_of(23, " PgDn "), 73);
  EXPECT_EQ(s.col_of(23, " ESC "), 1);
  EXPECT_EQ(s.attr(1, 1), kTextAttr);
  EXPECT_EQ(kwin.help_category, 0);  // put back
  EXPECT_EQ(kmou.hides, kmou.shows);
  EXPECT_GT(kmou.hides, 0);
}

TEST_F(HelpWindow, PagesAndTheirBorderTexts) {
  define(help_file(kBook));
  help_set(5);
  press_f1({kPgDn, kPgDn, kPgDn, kPgUp, kPgUp, kPgUp, kEsc});
  ASSERT_GE(seen().size(), 7u);
  const char* want[] = {" PgDn ", " PgUp/PgDn ", " PgUp ", " PgUp ", " PgUp/PgDn ", " PgDn ", " PgDn "};
  const char* page[] = {"one", "two", "three", "three", "two", "one", "one"};
  for (int i = 0; i < 7; ++i) {
    const Screen& s = seen()[static_cast<size_t>(i)];
    EXPECT_NE(s.col_of(23, want[i]), -1) << i << ": " << s.row(23);
    EXPECT_NE(s.row(1).find(std::string("Page ") + page[i] + " of five"), std::string::npos) << i;
    EXPECT_EQ(s.row(2).substr(1, 10), std::string(10, ' ')) << i;  // one page at a time
  }
  // A category of one page shows neither.
  help_set(7);
  press_f1({kEsc});
  EXPECT_EQ(seen()[0].col_of(23, "PgDn"), -1);
  EXPECT_EQ(seen()[0].col_of(23, "PgUp"), -1);
}

TEST_F(HelpWindow, CrossReferencesJumpAndAMissingOneKeepsTheCategory) {
  define(help_file(kBook));
  help_set(1000);
  // R moves to Reader, Enter jumps; on the Reader page Enter on Contents
  // comes back; N moves to Nowhere, whose category is missing.
  press_f1({kR, kEnter, kEnter, kN, kEnter, kSpace, kEsc});
  ASSERT_GE(seen().size(), 6u);
  const Screen& contents = seen()[0];
  const int editor = contents.col_of(2, "Editor"), reader = contents.col_of(2, "Reader");
  ASSERT_GT(editor, 0);
  EXPECT_EQ(contents.attr(2, editor), kSelectedAttr);  // the first item has the bar
  EXPECT_EQ(contents.attr(2, reader), kXrefAttr);
  EXPECT_EQ(contents.attr(2, 1), kTextAttr);
  EXPECT_EQ(contents.row(3).substr(1, 17), "A caret: ^ only. ");  // two carets: one caret, no item
  EXPECT_EQ(contents.attr(3, 10), kTextAttr);
  EXPECT_EQ(seen()[1].attr(2, reader), kSelectedAttr);
  EXPECT_EQ(seen()[2].row(0).substr(0, 9), "\xda Reader ");
  EXPECT_EQ(seen()[2].row(1).substr(1, 11), "The reader.");
  EXPECT_EQ(seen()[3].row(0).substr(0, 11), "\xda Contents ");
  EXPECT_TRUE(seen()[5].shows("Help category not found:  Nowhere"));
  EXPECT_TRUE(seen()[5].shows("Press a key to continue."));
  EXPECT_EQ(seen()[6].row(0).substr(0, 11), "\xda Contents ");  // the old category, page one
  EXPECT_EQ(seen()[6].row(1).substr(1, 11), "Start here.");
}

TEST_F(HelpWindow, AnotherKeyClosesHelpAndReachesTheScreenBelow) {
  define(help_file(kBook));
  help_set(5);
  EXPECT_EQ(press_f1({kF5}), kF5);
  EXPECT_EQ(kwin.active, nullptr);  // the window is gone
  help_set(1000);  // on a page with cross-references too
  EXPECT_EQ(press_f1({kF5}), kF5);
  EXPECT_EQ(kkbd.queue_head, nullptr);
}

TEST_F(HelpWindow, OnlyThirtyCrossReferencesAPageAndLongLinesAreCut) {
  // 31 references, eight a line ("^R00^ ^R01^ ..."): the 31st stays text.
  std::vector<std::string> lines(4);
  for (int i = 0; i < 31; ++i) {
    char ref[8];
    std::snprintf(ref, sizeof ref, "^R%02d^ ", i);
    lines[static_cast<size_t>(i / 8)] += ref;
  }
  define(help_file({{3, "Many", lines}, kBook[4]}));
  help_set(3);
  press_f1({kEsc});
  const Screen& s = seen()[0];
  EXPECT_EQ(s.row(4).substr(1, 15), "R24 R25 R26 R27");
  EXPECT_EQ(s.attr(4, 1 + 4 * 5), kXrefAttr);  // R29
  EXPECT_EQ(s.attr(4, 1 + 4 * 6), kTextAttr);  // R30
  // A line of more than 79 characters is shown to its 79th, and what stands
  // after that is no page break.
  help_set(9);
  press_f1({kEsc});
  EXPECT_EQ(seen()[0].row(1).substr(1, 79), std::string(78, 'x') + "\xb3");
  EXPECT_EQ(seen()[0].row(2).substr(1, 10), "second row");
  EXPECT_EQ(seen()[0].col_of(23, "PgDn"), -1);
}

TEST_F(HelpWindow, MessagesInsteadOfAPage) {
  // Nothing to show.
  define(help_file(kBook));
  press_f1({kEsc});
  EXPECT_TRUE(seen()[0].shows("No help category defined."));
  // No file.
  ASSERT_EQ(help_define(dir_.file("MISSING.KSO").c_str(), kF1, kWindowAttr, kTextAttr, kXrefAttr, kSelectedAttr,
                        nullptr),
            0);
  help_set(5);
  press_f1({kEsc});
  EXPECT_TRUE(seen()[0].shows("Help file not found:  " + dir_.file("MISSING.KSO").substr(0, 50)));
  // Damaged files: each shows the not-found message and ends.
  std::string good = help_file(kBook);
  const size_t first_offset = 4 + 32;
  auto with_offset = [&](int32_t v) {
    std::string b = good;
    std::string o;
    put32(o, v);
    b.replace(first_offset + 36, 4, o);  // the record of category 5
    return b;
  };
  std::string no_end = good.substr(0, 4 + 36 * 2);  // cut inside the index
  std::string no_head = good;
  no_head[1] = 'X';
  const std::vector<std::pair<const char*, std::string>> damaged = {
      {"no *I", no_head},
      {"no closing record", no_end},
      {"an offset past the end", with_offset(static_cast<int32_t>(good.size()) + 10)},
      {"a negative offset", with_offset(-5)},
      {"an empty file", ""},
  };
  for (const auto& [what, bytes] : damaged) {
    define(bytes);
    help_set(5);
    press_f1({kEsc});
    ASSERT_FALSE(seen().empty()) << what;
    EXPECT_TRUE(seen()[0].shows("Help category not found:  5")) << what;
  }
}

TEST_F(HelpWindow, RemovingHelpUnbindsItsKeyAndEmptiesTheStack) {
  EXPECT_EQ(help_define(nullptr, 0, 0, 0, 0, 0, nullptr), WERR_HELP_UNDEFINED);
  EXPECT_EQ(help_window(0, 0, 10, 10, 0, 1), WERR_HELP_UNDEFINED);
  define(help_file(kBook));
  help_push(5);
  help_set(7);
  ASSERT_NE(kkbd.hotkeys, nullptr);
  EXPECT_EQ(help_define(nullptr, 0, 0, 0, 0, 0, nullptr), 0);
  EXPECT_EQ(kkbd.hotkeys, nullptr);
  EXPECT_EQ(kwin.help_def, nullptr);
  EXPECT_EQ(help_set(3), WERR_HELP_UNDEFINED);
  define(help_file(kBook));
  EXPECT_EQ(kwin.help_category, 0);
  EXPECT_EQ(help_block.stack_top, -1);
  press_f1({kEsc});
  EXPECT_TRUE(seen()[0].shows("No help category defined."));
}

}  // namespace
