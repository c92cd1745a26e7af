/*
 * Builds menu trees through KMnu and runs them on keys queued beforehand. Nested begin(), item()
 * and end() calls make the tree, and kwin.current_menu is read between them to check where a level
 * was placed. start() then takes the queued keys, and the tests compare its tag, last_result and
 * the shared kwin state. The keys must be queued before start(), and have to bring the run to its
 * end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "foundation/ui/kkbd.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/menu_engine.h"
#include "tests/foundation/ui/ui_fixture.h"

namespace {

// The high byte is the scan code and the low byte the character, which is 0 for the arrow keys.
constexpr kkey kEsc = 0x011B, kEnter = 0x1C0D, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00;

class MenuBuilder : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // These two are globals outside the fixture, so a value from an earlier test would otherwise
    // carry over.
    menu_last_tag = -1;
    menu_run_depth = 0;
  }
  static void keys(std::initializer_list<kkey> ks) {
    for (kkey k : ks) kbd_stuff(k);
  }
  static void look(KMnu& m) {
    m.set_border(0, 0x1F);
    m.set_colors(0x1F, 0x1E, 0x18, 0x70, -1);
  }
  // A yes/no question (Yes 100, No 101) that opens on No.
  static void yes_no(KMnu& m) {
    look(m);
    m.set_position(10, 30, 0, 0);
    m.begin(MENU_VERTICAL);
    m.item(100, "Y Yes ");
    m.item(101, "N No ");
    m.set_initial(101);
    m.end();
  }
};

TEST_F(MenuBuilder, YesNoQuestionOpensOnTheInitialItem) {
  struct Case {
    std::vector<kkey> keys;
    int want;
  };
  // No is the bottom row, so Down wraps round to Yes (100). The letter chooses at once, without
  // Enter and in lower case.
  const Case cases[] = {{{kEnter}, 101}, {{kEsc}, -1}, {{kDown, kEnter}, 100}, {{'y'}, 100}};
  for (const Case& c : cases) {
    KMnu m;
    yes_no(m);
    for (kkey k : c.keys) kbd_stuff(k);
    EXPECT_EQ(m.start(), c.want);
    EXPECT_EQ(m.last_tag, c.want);
    EXPECT_EQ(kwin.active, nullptr);
    EXPECT_EQ(kwin.esc_allowed, 1);
  }
}

TEST_F(MenuBuilder, PullDownsHangUnderTheirBarItems) {
  KMnu m;
  look(m);
  m.set_border(5, 0x1F);
  m.set_position(0, 4, 60, 1);
  m.begin(MENU_BAR);
  std::vector<std::pair<int32_t, int32_t>> at;  // pull-down row1, col1
  const char* bar[] = {"F File ", "E Edit ", "H Help "};
  for (int i = 0; i < 3; ++i) {
    m.item(10 * (i + 1), bar[i]);
    m.begin(MENU_VERTICAL | MENU_PULLDOWN);
    // Read before end(), while the pull-down is still the level being built.
    at.emplace_back(kwin.current_menu->row1, kwin.current_menu->col1);
    m.item(10 * (i + 1) + 1, "O One ");
    m.end();
  }
  m.end();
  // The first letter of a text is its quick key and is not drawn, so "F File " takes the 6 columns
  // of " File ": from column 4 the items start at 4, 10 and 16.
  EXPECT_EQ(at[0], std::make_pair(1, 4));
  EXPECT_EQ(at[1], std::make_pair(1, 10));
  EXPECT_EQ(at[2], std::make_pair(1, 16));
  keys({kDown, kRight, kEnter, kEsc});
  EXPECT_EQ(m.start(), 21);  // chosen in the Edit pull-down; the bar then left with Esc
  EXPECT_EQ(m.last_result, 0);
}

TEST_F(MenuBuilder, APullDownAfterAnItemWithoutOneStillHangsUnderItsOwnItem) {
  KMnu m;
  look(m);
  m.set_border(5, 0x1F);
  m.set_position(0, 0, 60, 1);
  m.begin(MENU_BAR);
  m.item(1, "Q Quit ");
  m.item(2, "E Edit ");
  m.begin(MENU_VERTICAL | MENU_PULLDOWN);
  // Quit fills columns 0 to 5. Counting pull-downs instead of items would give 0 here.
  EXPECT_EQ(kwin.current_menu->col1, 6);
  m.item(21, "O One ");
  m.end();
  m.end();
  keys({kEsc});
  m.start();
}

TEST_F(MenuBuilder, SubMenuOfAVerticalMenuOpensBesideItsItem) {
  KMnu m;
  look(m);
  m.set_position(5, 20, 0, 0);
  m.begin(MENU_VERTICAL);
  m.item(1, "A Alpha ");
  m.item(2, "B Beta ");
  m.begin(MENU_VERTICAL);
  // The parent's frame is on row 5, so Alpha is on row 6 and Beta on row 7; column 21 is the first
  // one inside the frame at 20.
  EXPECT_EQ(kwin.current_menu->row1, 7);
  EXPECT_EQ(kwin.current_menu->col1, 21);
  m.item(21, "S Sub ");
  m.end();
  m.item(3, "C Gamma ");
  m.end();
  keys({kDown, kEnter, kEnter, kEsc});
  EXPECT_EQ(m.start(), 21);
}

TEST_F(MenuBuilder, DefaultFlagsThatCloseTheTreeStillGiveTheChosenTag) {
  KMnu m;
  look(m);
  m.set_border(5, 0x1F);
  m.set_position(0, 0, 40, 1);
  // Set before the first item, so that it reaches the items of the bar and of both pull-downs.
  m.set_item_flags(ITEM_CLOSES_TREE);
  m.begin(MENU_BAR);
  m.item(1, "F File ");
  m.begin(MENU_VERTICAL | MENU_PULLDOWN);
  m.item(11, "O Open ");
  m.item(12, "S Save ");
  m.end();
  m.item(2, "E Edit ");
  m.begin(MENU_VERTICAL | MENU_PULLDOWN);
  m.item(21, "C Copy ");
  m.end();
  m.end();
  keys({kDown, 's'});
  // For such an item menu_run() gives MENU_RESULT_CLOSE_TREE and leaves the tag in menu_last_tag;
  // start() has to hand back the tag itself.
  EXPECT_EQ(m.start(), 12);
  EXPECT_EQ(kwin.active, nullptr);

  m.init();
  look(m);
  m.set_border(5, 0x1F);
  m.set_position(0, 0, 40, 1);
  m.set_item_flags(ITEM_CLOSES_TREE);
  m.begin(MENU_BAR);
  m.item(1, "F File ");
  m.begin(MENU_VERTICAL | MENU_PULLDOWN);
  m.item(11, "O Open ");
  m.end();
  m.item(2, "E Edit ");
  m.begin(MENU_VERTICAL | MENU_PULLDOWN);
  m.item(21, "C Copy ");
  m.end();
  m.end();
  keys({kDown, kRight, kLeft, kEnter});  // Right opens Edit's pull-down, Left File's again
  EXPECT_EQ(m.start(), 11);
}

// An initial tag that names no item of its level gives the build up: that
// menu runs nothing and says why, and the engine is left as it was, so the
// next question still works (it used to fail as "menu not ended", read as
// Esc).
TEST_F(MenuBuilder, AFailedBuildLeavesTheEngineAsItFoundIt) {
  for (bool in_pulldown : {false, true}) {
    SCOPED_TRACE(in_pulldown ? "pull-down level" : "top level");
    KMnu bad;
    look(bad);
    bad.begin(MENU_BAR);
    bad.item(1, "F File ");
    if (in_pulldown) {
      bad.begin(MENU_VERTICAL | MENU_PULLDOWN);
      bad.item(11, "O Open ");
      bad.set_initial(99);
      bad.end();
      EXPECT_EQ(bad.last_result, WERR_TAG_NOT_FOUND);
      bad.item(2, "E Edit ");  // the rest of the build is refused
      EXPECT_EQ(bad.last_result, WERR_TAG_NOT_FOUND);
    } else {
      bad.set_initial(99);
    }
    // After a failure in the pull-down this call must keep the first error, not replace it with
    // one of its own.
    bad.end();
    EXPECT_EQ(bad.last_result, WERR_TAG_NOT_FOUND);
    // menu_end() alone leaves the level open when the tag is not found, so the builder has to take
    // the levels down itself.
    EXPECT_EQ(kwin.menu_level, 0);
    EXPECT_EQ(kwin.menu_item_level, 0);
    EXPECT_EQ(kwin.root_menu, nullptr);
    EXPECT_EQ(bad.start(), -1);
    EXPECT_EQ(kwin.error, WERR_TAG_NOT_FOUND);
    EXPECT_EQ(kwin.active, nullptr);

    KMnu question;
    yes_no(question);
    keys({kEnter});
    EXPECT_EQ(question.start(), 101);
  }
}

TEST_F(MenuBuilder, AnEleventhLevelIsRefused) {
  static const char* texts[] = {"A A ", "B B ", "C C ", "D D ", "E E ", "F F ",
                                "G G ", "H H ", "I I ", "J J ", "K K "};
  KMnu m;
  look(m);
  m.set_position(0, 0, 0, 0);
  for (int level = 0; level < 11; ++level) {
    m.begin(MENU_VERTICAL);
    if (level < 10) {
      EXPECT_EQ(m.last_result, 0) << level;
      EXPECT_EQ(m.level, level);
    } else {
      EXPECT_EQ(m.last_result, WERR_NOT_BEGUN);
      // Levels count from 0, so 9 is the tenth, and the refused begin() must not move it.
      EXPECT_EQ(m.level, 9);
    }
    m.item(level + 1, texts[level]);
  }
  EXPECT_EQ(m.last_result, WERR_NOT_BEGUN);  // the item of the refused level
  // Eleven calls for ten open levels: the end() that pairs with the refused begin() must do no
  // harm.
  for (int level = 10; level >= 0; --level) m.end();
  EXPECT_EQ(m.level, -1);
  EXPECT_EQ(kwin.menu_level, 0);
  // Enter on each level opens the next; the tenth level's item ends the run.
  for (int i = 0; i < 10; ++i) kbd_stuff(kEnter);
  // Choosing tag 10 closes only the tenth level. The nine above it take one Esc each, so one is to
  // spare.
  for (int i = 0; i < 10; ++i) kbd_stuff(kEsc);
  EXPECT_EQ(m.start(), 10);
  EXPECT_EQ(kwin.active, nullptr);
  EXPECT_EQ(kwin.root_menu, nullptr);
}

}  // namespace
