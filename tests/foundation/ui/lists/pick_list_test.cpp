#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ui/kkbd.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/pick_list.h"
#include "tests/foundation/ui/ui_fixture.h"

namespace {

constexpr kkey kEsc = 0x011B, kEnter = 0x1C0D, kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00,
               kRight = 0x4D00, kPgUp = 0x4900, kPgDn = 0x5100, kHome = 0x4700, kEnd = 0x4F00,
               kIns = 0x5200, kDel = 0x5300, kSpace = 0x3920, kStar = 0x092A, kSlash = 0x352F,
               kPlus = 0x0D2B, kF10 = 0x4400;

std::vector<uint16_t> g_snap;
void snapshot() {
  g_snap.clear();
  for (int r = 0; r < kvid.screen_rows; ++r)
    for (int c = 0; c < kvid.screen_cols; ++c) g_snap.push_back(vid_get_cell(r, c));
}
std::string snap_text(int row, int col, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(g_snap[static_cast<size_t>(row * 80 + col + i)] & 0xFF));
  return s;
}
int snap_attr(int row, int col) { return g_snap[static_cast<size_t>(row * 80 + col)] >> 8; }

// Strings the list may write its marks into.
struct List {
  explicit List(std::vector<std::string> s) : strings(std::move(s)) {
    for (std::string& x : strings) ptrs.push_back(x.data());
    ptrs.push_back(nullptr);
  }
  char** get() { return ptrs.data(); }
  std::vector<std::string> strings;
  std::vector<char*> ptrs;
};

class PickList : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    pick_marking = 0;
    g_snap.clear();
    kbd_set_hotkey(kF10, snapshot, 0);
  }
  void TearDown() override {
    pick_marking = 0;
    UiTest::TearDown();
  }
  static void keys(std::initializer_list<kkey> ks) {
    for (kkey k : ks) kbd_stuff(k);
  }
  // Ten entries "E0".."E9" in one column of three rows (box rows 2-6).
  static int32_t column_of_ten(std::initializer_list<kkey> ks, int32_t initial = 0) {
    List l({"E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E9"});
    for (kkey k : ks) kbd_stuff(k);
    kbd_stuff(kEnter);
    return pick_string(2, 10, 6, 15, 0, 0x1F, 0x1F, 0x70, l.get(), initial, nullptr);
  }
};

TEST_F(PickList, ColumnsAreLaidOutByTheWidestString) {
  pick_layout l = pick_string_layout(38, 8);
  EXPECT_EQ(l.columns, 3);
  EXPECT_EQ(l.gap, 3);
  EXPECT_EQ(l.left_margin, 1);

  List list({"ALPHA", "BRAVO", "CHARLIE1", "DELTA", "ECHO"});
  keys({kF10, kEnter});
  // Box columns 0-39 with a border: an interior of 38 columns from column 1.
  EXPECT_EQ(pick_string(3, 0, 8, 39, 0, 0x1F, 0x17, 0x70, list.get(), 0, nullptr), 0);
  ASSERT_FALSE(g_snap.empty());
  EXPECT_EQ(snap_text(4, 1 + 4, 8), "ALPHA   ");
  EXPECT_EQ(snap_text(4, 1 + 15, 8), "BRAVO   ");
  EXPECT_EQ(snap_text(4, 1 + 26, 8), "CHARLIE1");
  EXPECT_EQ(snap_text(5, 1 + 4, 8), "DELTA   ");
  EXPECT_EQ(snap_text(5, 1 + 15, 8), "ECHO    ");
  EXPECT_EQ(snap_attr(4, 5), 0x70);  // the current entry, over the cell width
  EXPECT_EQ(snap_attr(4, 12), 0x70);
  EXPECT_EQ(snap_attr(4, 16), 0x17);
  EXPECT_EQ(kwin.active, nullptr);
}

TEST_F(PickList, MovementKeys) {
  struct Case {
    std::vector<kkey> keys;
    int32_t initial;
    int32_t want;
  };
  const Case cases[] = {
      {{kDown, kDown, kDown, kDown}, 0, 4},  // the page scrolls under the highlight
      {{kEnd}, 0, 9},
      {{kEnd, kRight}, 0, 9},  // nothing past the last entry
      {{kLeft}, 0, 0},
      {{kPgDn}, 0, 2},               // to the last visible entry
      {{kPgDn, kPgDn}, 0, 5},        // then a page further, same place in the page
      {{kEnd, kPgUp}, 0, 7},         // to the first visible entry
      {{kEnd, kPgUp, kPgUp}, 0, 4},  // the page before, on its first entry
      {{kEnd, kHome}, 0, 0},
      {{kUp}, 5, 4},
      {{}, 99, 0},  // an initial index past the end opens on entry 0
      {{}, -3, 0},
  };
  for (const Case& c : cases) {
    List l({"E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E9"});
    for (kkey k : c.keys) kbd_stuff(k);
    kbd_stuff(kEnter);
    EXPECT_EQ(pick_string(2, 10, 6, 15, 0, 0x1F, 0x1F, 0x70, l.get(), c.initial, nullptr), c.want)
        << "case " << (&c - cases);
  }
}

// One interior row of three columns: Down from an entry with nothing
// below it scrolls to the last row, and the highlight goes along to the
// last entry instead of staying off the page.
TEST_F(PickList, DownInAOneRowPageKeepsTheHighlightOnThePage) {
  List l({"E0", "E1", "E2", "E3", "E4"});
  keys({kRight, kRight, kDown, kF10, kEnter});
  EXPECT_EQ(pick_string(2, 10, 4, 25, 0, 0x1F, 0x1F, 0x70, l.get(), 0, nullptr), 4);
  ASSERT_FALSE(g_snap.empty());
  pick_layout lay = pick_string_layout(14, 2);
  ASSERT_EQ(lay.columns, 3);
  int32_t second = 11 + lay.left_margin + 2 + 2 * lay.gap;
  EXPECT_EQ(snap_text(3, second, 2), "E4");
  EXPECT_EQ(snap_attr(3, second), 0x70);
}

TEST_F(PickList, ScrollingRedrawsTheRowThatComesIn) {
  List l({"E0", "E1", "E2", "E3", "E4", "E5", "E6", "E7", "E8", "E9"});
  keys({kDown, kDown, kDown, kDown, kF10, kEnter});
  EXPECT_EQ(pick_string(2, 10, 6, 15, 0, 0x1F, 0x1F, 0x70, l.get(), 0, nullptr), 4);
  // An interior of 4 columns for strings of 2: one column after a gap of 1.
  EXPECT_EQ(snap_text(3, 12, 2), "E2");
  EXPECT_EQ(snap_text(4, 12, 2), "E3");
  EXPECT_EQ(snap_text(5, 12, 2), "E4");
  EXPECT_EQ(snap_attr(5, 12), 0x70);
  EXPECT_EQ(snap_attr(4, 12), 0x1F);
}

// Typed keys, so that the Down a marking key queues comes before the next.
void typed(const char* bytes) { platform::console().push_input(bytes); }

TEST_F(PickList, MarkingKeys) {
  pick_marking = 1;
  List l({" one", " two", " three"});
  typed("\x1b[2~\x1b[2~\x1b[2~\x1b[A\x1b[3~\r");
  // Ins marks and moves down; on the last entry it stays; Up, then Del
  // unmarks the second and moves down again.
  EXPECT_EQ(pick_string(2, 10, 8, -1, 0, 7, 7, 0x70, l.get(), 0, nullptr), 2);
  EXPECT_EQ(l.strings[0], "+one");
  EXPECT_EQ(l.strings[1], " two");
  EXPECT_EQ(l.strings[2], "+three");

  List all({" a", "+b", "xc"});
  typed("*  \r");  // Space toggles only blanks and pluses
  pick_string(2, 10, 8, -1, 0, 7, 7, 0x70, all.get(), 0, nullptr);
  EXPECT_EQ(all.strings[0], " a");
  EXPECT_EQ(all.strings[1], " b");
  EXPECT_EQ(all.strings[2], "+c");
  typed("/\r");
  pick_string(2, 10, 8, -1, 0, 7, 7, 0x70, all.get(), 0, nullptr);
  EXPECT_EQ(all.strings[2], " c");

  pick_marking = 0;
  List off({" a", " +b"});
  typed("\x1b[2~+\r");  // neither marks nor acts as quick-select
  EXPECT_EQ(pick_string(2, 10, 8, -1, 0, 7, 7, 0x70, off.get(), 0, nullptr), 0);
  EXPECT_EQ(off.strings[0], " a");
}

TEST_F(PickList, QuickSelect) {
  List l({"Apple", "Banana", "avocado", "Cherry"});
  struct Case {
    std::vector<kkey> keys;
    int32_t want;
  };
  const Case cases[] = {{{'a'}, 2}, {{'a', 'a'}, 0}, {{'c'}, 3}, {{'z'}, 0}, {{'B', 'b'}, 1}};
  for (const Case& c : cases) {
    for (kkey k : c.keys) kbd_stuff(k);
    kbd_stuff(kEnter);
    EXPECT_EQ(pick_string(2, 10, 8, -1, 0, 7, 7, 0x70, l.get(), 0, nullptr), c.want);
  }
  List marked({" Xylophone", " Apple", " Axe"});  // a mark column: the second byte counts
  keys({'a', 'a', kEnter});
  EXPECT_EQ(pick_string(2, 10, 8, -1, 0, 7, 7, 0x70, marked.get(), 0, nullptr), 2);
}

TEST_F(PickList, FailuresAndEmptyLists) {
  paint_background();
  auto before = snap();
  List l({"short", "a much longer entry"});
  EXPECT_EQ(pick_string(2, 10, 8, 20, 0, 7, 7, 0x70, l.get(), 0, nullptr), -1);
  EXPECT_EQ(kwin.error, WERR_TOO_LONG);
  EXPECT_EQ(kwin.active, nullptr);

  keys({kEsc});
  EXPECT_EQ(pick_string(2, 10, 8, -1, 0, 7, 7, 0x70, l.get(), 0, nullptr), -1);
  EXPECT_EQ(kwin.error, WERR_ESC);
  EXPECT_EQ(snap(), before);

  kwin.esc_allowed = 0;
  keys({kEsc, kDown, kEnter});
  EXPECT_EQ(pick_string(2, 10, 8, -1, 0, 7, 7, 0x70, l.get(), 0, nullptr), 1);
  kwin.esc_allowed = 1;

  char* empty[] = {nullptr};
  keys({kDown, kEnd, kPgDn, kIns, 'x', kF10, kEnter});
  EXPECT_EQ(pick_string(2, 10, 8, -1, 0, 0x1F, 0x1F, 0x70, empty, 0, nullptr), -1);
  EXPECT_EQ(kwin.error, WERR_ESC);
  ASSERT_FALSE(g_snap.empty());
  EXPECT_EQ(g_snap[2 * 80 + 10] & 0xFF, 0xDA);  // the empty window was shown
  EXPECT_EQ(snap(), before);
}

}  // namespace
