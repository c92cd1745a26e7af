#include <gtest/gtest.h>

#include <vector>

#include "foundation/ui/kkbd.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/menu_engine.h"
#include "tests/foundation/ui/ui_fixture.h"

namespace {

constexpr kkey kEsc = 0x011B, kEnter = 0x1C0D, kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00,
               kRight = 0x4D00, kEnd = 0x4F00, kF2 = 0x3C00, kF10 = 0x4400;

std::vector<uint16_t> g_snap;
int g_calls = 0;

void snapshot() {
  g_snap.clear();
  for (int r = 0; r < kvid.screen_rows; ++r)
    for (int c = 0; c < kvid.screen_cols; ++c) g_snap.push_back(vid_get_cell(r, c));
}
uint16_t snap_cell(int r, int c) { return g_snap[static_cast<size_t>(r * 80 + c)]; }

void count_call() { ++g_calls; }

class MenuEngine : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    menu_last_tag = -1;
    menu_run_depth = 0;
    help_link_mode = 0;
    g_calls = 0;
    g_snap.clear();
    kbd_set_hotkey(kF10, snapshot, 0);
  }

  static void keys(std::initializer_list<kkey> ks) {
    for (kkey k : ks) kbd_stuff(k);
  }

  struct It {
    int32_t row, col;
    const char* text;
    char quick;
    int32_t tag;
    uint32_t flags = 0;
    win_handler handler = nullptr;
    kkey hot = 0;
  };

  // A vertical menu at (5, 10) whose window grows to its items.
  static void vertical(const std::vector<It>& items, int32_t initial, uint32_t flags = MENU_VERTICAL,
                       int32_t bar_width = 255) {
    ASSERT_EQ(menu_begin(5, 10, 5, 10, 0, 0x1F, 0x1F, nullptr, flags), 0);
    for (const It& i : items)
      ASSERT_EQ(menu_item(i.row, i.col, i.text, i.quick, i.tag, i.flags, i.handler, i.hot, 0), 0);
    ASSERT_EQ(menu_end(initial, 0, bar_width, 0, 0x1F, 0x1E, 0x18, 0x70), 0);
  }

  // After every run: no window left, the tree gone, the screen as before.
  void expect_clean(const std::vector<uint16_t>& before) {
    EXPECT_EQ(kwin.active, nullptr);
    EXPECT_EQ(kwin.root_menu, nullptr);
    EXPECT_EQ(kwin.current_menu, nullptr);
    EXPECT_EQ(snap(), before);
  }
};

TEST_F(MenuEngine, DownAndUpWrapAroundAVerticalMenu) {
  struct Case {
    std::vector<kkey> keys;
    int32_t want;
  };
  const Case cases[] = {
      {{kDown, kDown, kDown, kEnter}, 1},  // from the bottom row back to the top
      {{kUp, kEnter}, 3},                  // from the top row to the bottom
      {{kDown, kEnd, kUp, kEnter}, 2},
  };
  for (const Case& c : cases) {
    paint_background();
    auto before = snap();
    vertical({{0, 0, " Alpha ", 'A', 1}, {1, 0, " Beta ", 'B', 2}, {2, 0, " Gamma ", 'G', 3}}, 1);
    for (kkey k : c.keys) kbd_stuff(k);
    EXPECT_EQ(menu_run(), c.want);
    EXPECT_EQ(kwin.error, 0);
    EXPECT_EQ(menu_last_tag, c.want);
    expect_clean(before);
  }
}

TEST_F(MenuEngine, DownWrapsToTheNearestCentreOnTheTopRow) {
  // Row 0: "Alpha" (centre 2) and "Be" (centre 11); row 1: "Gamma" (centre 11).
  vertical({{0, 0, "Alpha", 'A', 1}, {0, 10, "Be", 'B', 2}, {1, 9, "Gamma", 'G', 3}}, 3, MENU_VERTICAL, 0);
  keys({kDown, kEnter});
  EXPECT_EQ(menu_run(), 2);
  vertical({{0, 0, "Alpha", 'A', 1}, {0, 10, "Be", 'B', 2}, {1, 9, "Gamma", 'G', 3}}, 1, MENU_VERTICAL, 0);
  keys({kUp, kEnter});  // Up from the top row wraps to the bottom row
  EXPECT_EQ(menu_run(), 3);
}

TEST_F(MenuEngine, DisabledItemsAreSkippedAndAllDisabledGives13) {
  vertical({{0, 0, " One ", 'O', 1}, {1, 0, " Two ", 'T', 2, ITEM_DISABLED}, {2, 0, " Three ", 'R', 3}}, 1);
  keys({kDown, kEnter});
  EXPECT_EQ(menu_run(), 3);
  vertical({{0, 0, " One ", 'O', 1}, {1, 0, " Two ", 'T', 2, ITEM_DISABLED}, {2, 0, " Three ", 'R', 3}}, 1);
  keys({'t', kEnter});  // quick-select passes over the disabled item too
  EXPECT_EQ(menu_run(), 1);

  paint_background();
  auto before = snap();
  vertical({{0, 0, " One ", 'O', 1, ITEM_DISABLED}, {1, 0, " Two ", 'T', 2, ITEM_DISABLED}}, 1);
  EXPECT_EQ(menu_run(), -1);
  EXPECT_EQ(kwin.error, WERR_NO_SELECTABLE);
  expect_clean(before);
}

void disable_everything() {
  ++g_calls;
  for (int32_t t = 1; t <= 3; ++t) menu_disable(t);
}

TEST_F(MenuEngine, AHandlerThatDisablesEveryItemEndsTheMenu) {
  paint_background();
  auto before = snap();
  kwin.esc_allowed = 0;  // not even Esc could leave it
  vertical({{0, 0, " One ", 'O', 1, 0, disable_everything}, {1, 0, " Two ", 'T', 2}, {2, 0, " Three ", 'R', 3}}, 1);
  keys({kEnter, kDown, kUp, kEnter});
  EXPECT_EQ(menu_run(), -1);
  EXPECT_EQ(kwin.error, WERR_NO_SELECTABLE);
  EXPECT_EQ(g_calls, 1);
  expect_clean(before);
  kbd_clear_stuffed();

  // The same from a hot key that runs inside the key reader.
  kbd_set_hotkey(kF2, disable_everything, 0);
  vertical({{0, 0, " One ", 'O', 1}, {1, 0, " Two ", 'T', 2}, {2, 0, " Three ", 'R', 3}}, 1);
  keys({kF2, kDown, kEnter});
  EXPECT_EQ(menu_run(), -1);
  EXPECT_EQ(kwin.error, WERR_NO_SELECTABLE);
  EXPECT_EQ(g_calls, 2);
  expect_clean(before);
  kbd_clear_stuffed();
}

TEST_F(MenuEngine, EscIsIgnoredInTheTopMenuWhenNotAllowed) {
  kwin.esc_allowed = 0;
  vertical({{0, 0, " One ", 'O', 1}, {1, 0, " Two ", 'T', 2}}, 2);
  keys({kEsc, kEnter});
  EXPECT_EQ(menu_run(), 2);
  kwin.esc_allowed = 1;
  vertical({{0, 0, " One ", 'O', 1}, {1, 0, " Two ", 'T', 2}}, 2);
  keys({kEsc});
  EXPECT_EQ(menu_run(), -1);
  EXPECT_EQ(kwin.error, WERR_ESC);
  EXPECT_EQ(menu_last_tag, -1);
}

TEST_F(MenuEngine, QuickSelectReachesTheItemAfterTheCurrentOneFirst) {
  std::vector<It> items = {{0, 0, " Apple ", 'A', 1}, {1, 0, " Banana ", 'B', 2}, {2, 0, " Avocado ", 'A', 3}};
  vertical(items, 1);
  keys({'a'});  // chooses at once
  EXPECT_EQ(menu_run(), 3);
  vertical(items, 1, MENU_VERTICAL | MENU_QUICK_MOVES);
  keys({'a', 'a', kEnter});  // only moves: Avocado, then Apple again
  EXPECT_EQ(menu_run(), 1);
  vertical(items, 1, MENU_VERTICAL | MENU_QUICK_MOVES);
  keys({'b', 'x', kEnter});  // a letter no item has changes nothing
  EXPECT_EQ(menu_run(), 2);
}

TEST_F(MenuEngine, ItemHotKeysRunTheirHandlerFromTheKeyReader) {
  vertical({{0, 0, " One ", 'O', 1, 0, count_call, kF2},
            {1, 0, " Two ", 'T', 2, ITEM_DISABLED, count_call, 0x3D00}},
           1);
  keys({kF2, 0x3D00, kF2, kEsc});
  EXPECT_EQ(menu_run(), -1);
  EXPECT_EQ(g_calls, 2);  // the disabled item's hot key did nothing
}

TEST_F(MenuEngine, ItemsAreDrawnWithTheirAttributes) {
  vertical({{0, 0, " Open ", 'O', 1}, {1, 0, " Print ", 'r', 2}, {2, 0, " Gone ", 'G', 3, ITEM_DISABLED}}, 1);
  keys({kF10, kEsc});
  menu_run();
  ASSERT_FALSE(g_snap.empty());
  // Window at (5, 10), interior from (6, 11), 7 columns wide: the bar of 255
  // is cut to the interior and spans it.
  for (int c = 11; c < 18; ++c) EXPECT_EQ(snap_cell(6, c) >> 8, 0x70) << c;
  EXPECT_EQ(snap_cell(7, 11) >> 8, 0x1F);
  EXPECT_EQ(snap_cell(7, 12) & 0xFF, 'P');
  EXPECT_EQ(snap_cell(7, 12) >> 8, 0x1F);  // the quick character is 'r', compared exactly
  EXPECT_EQ(snap_cell(7, 13) >> 8, 0x1E);
  EXPECT_EQ(snap_cell(8, 12) >> 8, 0x18);
  EXPECT_EQ(snap_cell(8, 12) & 0xFF, 'G');
  EXPECT_EQ(snap_cell(5, 10) & 0xFF, 0xDA);  // single-line frame
}

TEST_F(MenuEngine, BuildErrorsChangeNothing) {
  EXPECT_EQ(menu_item(0, 0, "x", 'x', 1, 0, nullptr, 0, 0), WERR_NOT_BEGUN);
  EXPECT_EQ(menu_run(), -1);
  EXPECT_EQ(kwin.error, WERR_NO_MENU);
  ASSERT_EQ(menu_begin(0, 0, 0, 0, 0, 7, 7, nullptr, MENU_VERTICAL), 0);
  EXPECT_EQ(menu_end(1, 0, 0, 0, 7, 7, 7, 7), WERR_NO_ITEM);
  EXPECT_EQ(menu_begin(0, 0, 0, 0, 0, 7, 7, nullptr, MENU_VERTICAL), WERR_NO_ITEM);
  EXPECT_EQ(menu_item_hooks(nullptr, nullptr), WERR_NO_ITEM);
  ASSERT_EQ(menu_item(0, 0, " a ", 'a', 1, 0, nullptr, 0, 0), 0);
  EXPECT_EQ(menu_run(), -1);
  EXPECT_EQ(kwin.error, WERR_NOT_ENDED);
  EXPECT_EQ(menu_end(9, 0, 0, 0, 7, 7, 7, 7), WERR_TAG_NOT_FOUND);
  EXPECT_EQ(kwin.menu_level, 1);  // still open for building
  EXPECT_EQ(menu_find_item(5), nullptr);
  EXPECT_EQ(kwin.error, WERR_NOT_FOUND);
  ASSERT_EQ(menu_end(1, 0, 0, 0, 7, 7, 7, 7), 0);
  keys({kEnter});
  EXPECT_EQ(menu_run(), 1);
}

// A bar whose first item has a pull-down and whose second has none.
void build_bar(uint32_t pulldown_item_flags, int32_t inner_tag) {
  ASSERT_EQ(menu_begin(0, 0, 2, 40, 0, 7, 7, nullptr, MENU_BAR), 0);
  ASSERT_EQ(menu_item(0, 0, " File ", 'F', 10, 0, nullptr, 0, 0), 0);
  ASSERT_EQ(menu_begin(2, 0, 2, 0, 0, 7, 7, nullptr, MENU_VERTICAL | MENU_PULLDOWN), 0);
  ASSERT_EQ(menu_item(0, 0, " Open ", 'O', 11, pulldown_item_flags, nullptr, 0, 0), 0);
  ASSERT_EQ(menu_item(1, 0, " Back ", 'B', inner_tag, 0, nullptr, 0, 0), 0);
  ASSERT_EQ(menu_end(11, 0, 255, 0, 7, 15, 8, 0x70), 0);
  ASSERT_EQ(menu_item(0, 6, " Quit ", 'Q', 20, 0, nullptr, 0, 0), 0);
  ASSERT_EQ(menu_end(10, 0, 0, 0, 7, 15, 8, 0x70), 0);
}

TEST_F(MenuEngine, PullDownResults) {
  paint_background();
  auto before = snap();
  build_bar(0, 12);
  keys({kDown, kDown, kEnter, kEsc});  // open File, choose Back: the bar stays open
  EXPECT_EQ(menu_run(), -1);
  EXPECT_EQ(menu_last_tag, 12);  // what the run went back from still counts
  expect_clean(before);

  build_bar(0, 12);
  keys({kDown, kEsc, kRight, kEnter});  // Esc returns to the bar; Quit has no handler
  EXPECT_EQ(menu_run(), 20);

  build_bar(ITEM_CLOSES_TREE, 12);
  keys({kDown, kEnter});
  EXPECT_EQ(menu_run(), MENU_RESULT_CLOSE_TREE);
  EXPECT_EQ(menu_last_tag, 11);
  expect_clean(before);

  build_bar(0, MENU_RESULT_PARENT_TAG);
  keys({kDown, kDown, kEnter});
  EXPECT_EQ(menu_run(), 10);  // the parent item's tag
  EXPECT_EQ(menu_last_tag, 10);

  build_bar(0, 12);
  keys({kDown, kRight, kEnter});  // Right in the pull-down: to Quit, which has no pull-down
  EXPECT_EQ(menu_run(), 20);

  // There the bar keeps the highlight; the next Right opens File's pull-down.
  build_bar(0, 12);
  keys({kDown, kRight, kRight, kDown, kEnter, kEsc});
  EXPECT_EQ(menu_run(), -1);
  EXPECT_EQ(menu_last_tag, 12);
  expect_clean(before);
}

void choose_second() {
  ++g_calls;
  menu_set_current(2);
}

TEST_F(MenuEngine, AHandlerKeepsTheMenuOpenAndMayMoveTheHighlight) {
  vertical({{0, 0, " One ", 'O', 1, 0, choose_second}, {1, 0, " Two ", 'T', 2}, {2, 0, " Three ", 'R', 3}}, 1);
  keys({kEnter, kEnter});
  EXPECT_EQ(menu_run(), 2);
  EXPECT_EQ(g_calls, 1);

  vertical({{0, 0, " One ", 'O', 1, ITEM_ENDS_RUN, count_call}, {1, 0, " Two ", 'T', 2}}, 1);
  keys({kEnter});
  EXPECT_EQ(menu_run(), 1);  // the handler ran and the run ended with the tag
  EXPECT_EQ(g_calls, 2);
}

int32_t g_open_in_handler = -1;
void note_open_windows() {
  ++g_calls;
  g_open_in_handler = kwin.open_count;
}

TEST_F(MenuEngine, AnItemThatClosesFirstEndsTheRunAfterItsHandler) {
  paint_background();
  auto before = snap();
  vertical({{0, 0, " One ", 'O', 1, ITEM_CLOSE_FIRST, note_open_windows}, {1, 0, " Two ", 'T', 2}}, 1);
  keys({kEnter});
  EXPECT_EQ(menu_run(), 1);
  EXPECT_EQ(g_calls, 1);
  EXPECT_EQ(g_open_in_handler, 0);  // the menu's window was gone when the handler ran
  EXPECT_EQ(menu_last_tag, 1);
  expect_clean(before);
}

// A pull-down opened again in the same run starts where it was left when
// it remembers its item, else on its initial item.
TEST_F(MenuEngine, ARememberingPullDownReopensOnItsLastItem) {
  for (uint32_t remember : {static_cast<uint32_t>(MENU_REMEMBER), 0u}) {
    ASSERT_EQ(menu_begin(0, 0, 2, 40, 0, 7, 7, nullptr, MENU_BAR), 0);
    ASSERT_EQ(menu_item(0, 0, " File ", 'F', 10, 0, nullptr, 0, 0), 0);
    ASSERT_EQ(menu_begin(2, 0, 2, 0, 0, 7, 7, nullptr, MENU_VERTICAL | MENU_PULLDOWN | remember), 0);
    ASSERT_EQ(menu_item(0, 0, " Open ", 'O', 11, 0, nullptr, 0, 0), 0);
    ASSERT_EQ(menu_item(1, 0, " Back ", 'B', 12, 0, nullptr, 0, 0), 0);
    ASSERT_EQ(menu_end(11, 0, 255, 0, 7, 15, 8, 0x70), 0);
    ASSERT_EQ(menu_end(10, 0, 0, 0, 7, 15, 8, 0x70), 0);
    keys({kDown, kDown, kEsc, kDown, kEnter, kEsc});
    EXPECT_EQ(menu_run(), -1);
    EXPECT_EQ(menu_last_tag, remember ? 12 : 11) << "remember " << remember;
  }
}

int32_t g_inner_result = 0;
void run_inner_menu() {
  ASSERT_EQ(menu_begin(12, 40, 12, 40, 0, 7, 7, nullptr, MENU_VERTICAL), 0);
  ASSERT_EQ(menu_item(0, 0, " Inner ", 'I', 77, 0, nullptr, 0, 0), 0);
  ASSERT_EQ(menu_end(77, 0, 255, 0, 7, 15, 8, 0x70), 0);
  g_inner_result = menu_run();
}

TEST_F(MenuEngine, AHandlerMayRunATreeOfItsOwn) {
  paint_background();
  auto before = snap();
  vertical({{0, 0, " One ", 'O', 1, 0, run_inner_menu}, {1, 0, " Two ", 'T', 2}}, 1);
  keys({kEnter, kEnter, kDown, kEnter});
  EXPECT_EQ(menu_run(), 2);
  EXPECT_EQ(g_inner_result, 77);
  expect_clean(before);
}

void disable_third() { menu_disable(3); }

uint16_t g_third_cell = 0;
void look_at_third() { g_third_cell = vid_get_cell(8, 12); }

TEST_F(MenuEngine, DescriptionsHooksAndRedrawAfterAHandler) {
  int32_t desc = win_open(20, 0, 22, 29, 0, 0x07, 0x07, -1, -1);  // interior 28 wide
  ASSERT_NE(desc, 0);
  ASSERT_EQ(menu_begin(5, 10, 5, 10, 0, 0x1F, 0x1F, nullptr, MENU_VERTICAL), 0);
  const char* texts[] = {" One ", " Two ", " Three "};
  const char* descs[] = {"first item", "second", "third"};
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(menu_item(i, 0, texts[i], texts[i][1], i + 1, 0, i == 0 ? disable_third : nullptr, 0, 0), 0);
    ASSERT_EQ(menu_item_desc(desc, 0, 0, 0x4E, descs[i]), 0);
    ASSERT_EQ(menu_item_hooks(count_call, nullptr), 0);
  }
  ASSERT_EQ(menu_end(1, 0, 255, 0, 0x1F, 0x1E, 0x18, 0x70), 0);
  keys({kDown, kF10});
  // One's handler disables Three; from Two, Down then passes over it to One.
  kbd_set_hotkey(0x4300, look_at_third, 0);  // F9
  keys({kUp});
  keys({kEnter, 0x4300, kDown, kDown, kDown, kEnter});
  EXPECT_EQ(menu_run(), 2);
  EXPECT_EQ(g_calls, 6);  // the before hook on entering One, Two, One, Two, One, Two
  // The snapshot was taken on Two: its description fills the window's row.
  std::string row;
  for (int c = 1; c <= 28; ++c) row.push_back(static_cast<char>(snap_cell(21, c) & 0xFF));
  EXPECT_EQ(row, "second                      ");
  EXPECT_EQ(snap_cell(21, 1) >> 8, 0x4E);
  EXPECT_EQ(g_third_cell, 0x1800 | 'T');  // redrawn as not selectable when the handler returned
  win_close();
}

TEST_F(MenuEngine, InlineMenuInHelpLinkModeHandsBackExtendedKeys) {
  ASSERT_NE(win_open(2, 2, 10, 40, 0, 0x07, 0x07, -1, -1), 0);
  ASSERT_EQ(menu_inline(), 0);
  ASSERT_EQ(menu_item(3, 4, "Topic", 'T', 200, 0, nullptr, 0, 0), 0);
  ASSERT_EQ(menu_item(5, 4, "Other", 'O', 201, 0, nullptr, 0, 0), 0);
  ASSERT_EQ(menu_end(200, 0, 0, 0, 0x07, 0x0F, 0x08, 0x70), 0);
  help_link_mode = 1;
  keys({0x3F00});  // F5
  EXPECT_EQ(menu_run(), -1);
  EXPECT_EQ(kwin.error, WERR_ESC);
  ASSERT_NE(kkbd.queue_head, nullptr);
  EXPECT_EQ(kkbd.queue_head->key, 0x3F00);
  kbd_clear_stuffed();
  EXPECT_NE(kwin.active, nullptr);  // the window the menu lay in stays open
  EXPECT_EQ(vid_get_cell(3 + 3, 3 + 4) & 0xFF, 'T');
  help_link_mode = 0;
  win_close();
}

}  // namespace
