// The prompts and menus, run on a headless screen with keys in the queue:
// where each starts, what it remembers and the result codes it gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compose/posting_menus.h"
#include "config/area_list.h"
#include "config/command_codes.h"
#include "config/edit_settings.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/menu_builder.h"
#include "message/current_area.h"
#include "message/reader_msg.h"
#include "msgbase/kmb_area.h"
#include "reader/area_menus.h"
#include "reader/main_menu.h"
#include "services/choice_menus.h"
#include "services/prompts.h"
#include "services/status_line.h"
#include "tests/services/program_fixture.h"

namespace {

// High byte scan code, low byte character: 0x1C0D is Enter with its 0x0D. The arrows carry no
// character, so their low byte is 0.
constexpr kkey kEsc = 0x011B, kEnter = 0x1C0D, kDown = 0x5000, kRight = 0x4D00, kLeft = 0x4B00;

// The menus work on globals (AA, EDIT, the remembered choices, the key queue), so the fixture
// points these at its own members and puts them in a known state before each test.
class MenusTest : public ktr_test::ReaderTest {
 protected:
  // The remembered choices outlive a test. Without the reset here, where a menu starts would
  // depend on which test ran before.
  void SetUp() override {
    ReaderTest::SetUp();
    // The save menu test looks for the quote warning in status_text, so the status line needs its
    // real setter.
    app_hooks().set_status_line = SetStatusLineText;
    EDIT = &edit_;
    area_ = std::make_unique<Area>(&driver_);
    AA = area_.get();
    ActionChoice = 102;
    WriteToChoice = 100;
    MarkWhatChoice = 100;
    MarkedOrCurrentChoice = 0;
    kkbd.quit = 0;
  }
  // AA and EDIT point into the fixture and must be cleared before its members go. The quit flag,
  // search text and scan groups would otherwise carry over into the next test.
  void TearDown() override {
    AA = nullptr;
    EDIT = nullptr;
    kkbd.quit = 0;
    AREAS.search_text.clear();
    AREAS.scan_bag.reset();
    ReaderTest::TearDown();
  }
  // Queues the keys (a character stands for its key).
  static void keys(std::initializer_list<kkey> ks) {
    for (kkey k : ks) kbd_stuff(k);
  }

  KMnu menu;
  KestroCfgEdit edit_;
  // Declared before area_, which is built on its address: members are destroyed in reverse order,
  // so the area goes first.
  SepArea driver_;
  std::unique_ptr<Area> area_;
  ReaderMsg msg_;
};

// Enter accepts the item the menu starts on, so the result tells where the bar stood.
TEST_F(MenusTest, DropStartsByTheDropDefault) {
  cfg_.drop_default = 0;
  keys({kEnter});
  EXPECT_EQ(AskDropMsg(menu), 0);
  cfg_.drop_default = 1;
  keys({kEnter});
  EXPECT_EQ(AskDropMsg(menu), 1);
  keys({kEnter});
  EXPECT_EQ(AskQuit(menu), 2048) << "Quit starts on Yes";
  keys({'n'});
  EXPECT_EQ(AskQuit(menu), 0);
}

TEST_F(MenusTest, TheActionMenuRemembersAMoveAndForgetsItOnEsc) {
  keys({kEnter});
  EXPECT_EQ(ActionMenu(menu), ACTION_FORWARD) << "first on Forward";
  keys({'m'});
  EXPECT_EQ(ActionMenu(menu), ACTION_MOVE);
  keys({kEnter});
  EXPECT_EQ(ActionMenu(menu), ACTION_MOVE) << "starts on the move chosen last";
  keys({kEsc});
  EXPECT_EQ(ActionMenu(menu), -1);
  keys({kEnter});
  EXPECT_EQ(ActionMenu(menu), ACTION_FORWARD) << "Esc took it back to Forward";
  keys({'c'});
  EXPECT_EQ(ActionMenu(menu), ACTION_COPY);
  keys({'q'});
  EXPECT_EQ(ActionMenu(menu), -1);
}

TEST_F(MenusTest, MarkedOrCurrentByTheMarkChoice) {
  struct Case {
    int32_t setting;
    bool marks;
    int32_t expected;
  };
  // With -1 the marks decide: none gives 0, one gives 1. A setting of 1 or 0 decides by itself,
  // even against the marks.
  const Case cases[] = {{-1, false, 0}, {-1, true, 1}, {1, false, 1}, {0, true, 0}};
  for (const Case& c : cases) {
    cfg_.mark_selection = c.setting;
    // Empties what the case before left, as the same area serves the whole table.
    AA->marks.resize(0);
    if (c.marks) AA->marks.add(7);
    keys({kEnter});
    EXPECT_EQ(MarkedOrCurrentMenu(menu, " Delete "), c.expected) << c.setting << " " << c.marks;
  }
  // Any other setting starts on the choice made last.
  cfg_.mark_selection = 2;
  keys({'m'});
  EXPECT_EQ(MarkedOrCurrentMenu(menu, " Delete "), 1);
  keys({kEnter});
  EXPECT_EQ(MarkedOrCurrentMenu(menu, " Delete "), 1);
  keys({kEsc});
  EXPECT_EQ(MarkedOrCurrentMenu(menu, " Delete "), -1);
}

TEST_F(MenusTest, WriteToGivesItsCodesAndStartsOverAfterEsc) {
  keys({'f'});
  EXPECT_EQ(WriteToMenu(menu), 5);
  keys({kEnter});
  EXPECT_EQ(WriteToMenu(menu), 5) << "remembered";
  keys({'r'});
  EXPECT_EQ(WriteToMenu(menu), 6);
  keys({'p'});
  EXPECT_EQ(WriteToMenu(menu), 2);
  keys({kEsc});
  EXPECT_EQ(WriteToMenu(menu), -1);
  keys({kEnter});
  EXPECT_EQ(WriteToMenu(menu), 1) << "Esc took it back to the disk file";
}

TEST_F(MenusTest, TheOtherChoiceMenus) {
  keys({'o'});
  EXPECT_EQ(FileExistsMenu(menu), 1);
  keys({kEsc});
  EXPECT_EQ(FileExistsMenu(menu), -1);
  keys({'d'});
  EXPECT_EQ(AskDeleteMsg(menu, true, msg_), 2);
  // With no such item 'd' picks nothing, and the Esc after it ends the menu with 0. Without that
  // Esc the menu would still be waiting for a key.
  keys({'d', kEsc});
  EXPECT_EQ(AskDeleteMsg(menu, false, msg_), 0) << "no Don't-ask item when not allowed";
  keys({'r'});
  EXPECT_EQ(MarkWhatMenu(menu), 103);
  keys({kEnter});
  EXPECT_EQ(MarkWhatMenu(menu), 103);
  keys({kEsc});
  EXPECT_EQ(MarkWhatMenu(menu), -1);
  // Esc keeps the choice here, while the action and write-to menus go back to their start.
  EXPECT_EQ(MarkWhatChoice, 103);
}

TEST_F(MenusTest, NextAreaTakesRightAndLeftAndNoKeyOfTheUser) {
  keys({kRight});
  EXPECT_EQ(AskNextArea(menu), 1);
  EXPECT_EQ(kkbd.queue_head, nullptr) << "what the hot key queued was taken away";
  keys({kLeft});
  EXPECT_EQ(AskNextArea(menu), 0);
  EXPECT_EQ(kkbd.queue_head, nullptr);
  keys({kEnter, 'x'});
  EXPECT_EQ(AskNextArea(menu), 1);
  ASSERT_NE(kkbd.queue_head, nullptr);
  EXPECT_EQ(kkbd.queue_head->key, 'x') << "the user's next key stays";
  // Takes away the 'x' left over, which the next menu would read before the Esc.
  kbd_clear_stuffed();
  keys({kEsc});
  EXPECT_EQ(AskNextArea(menu), 0);
}

TEST_F(MenusTest, TheSaveMenuAsksBeforeDropping) {
  msg_.quote_pct = 81;
  // Esc raises the drop question, the first Enter takes its No, and the second takes Save from the
  // menu that came back.
  keys({kEsc, kEnter, kEnter});
  EXPECT_EQ(SaveMsgMenu(menu, msg_), SAVE_MSG) << "No in the drop question went back to the save menu";
  EXPECT_NE(std::string(status_text).find("81% Quotes!!!"), std::string::npos) << status_text;
  keys({kEsc, 'y'});
  EXPECT_EQ(SaveMsgMenu(menu, msg_), DROP_MSG);
  keys({'c'});
  EXPECT_EQ(SaveMsgMenu(menu, msg_), EDIT_TEXT);
  keys({'v'});
  EXPECT_EQ(SaveMsgMenu(menu, msg_), VIEW_MSG);
  // Change Attributes runs the attribute editor (Alt-P, then Esc ends it)
  // and the menu stays.
  msg_.attr.word[0] &= ~ATTR_PVT;
  keys({'a', 0x1900, kEsc, 'y'});
  EXPECT_EQ(SaveMsgMenu(menu, msg_), SAVE_MSG);
  // The bit was cleared before the call, so finding it set shows that Alt-P reached the attribute
  // editor. The 'y' then chose Save.
  EXPECT_TRUE(msg_.attr.word[0] & ATTR_PVT);
  edit_.flags &= static_cast<uint16_t>(~EDIT_SAVE_PROMPT);
  keys({kEsc});
  EXPECT_EQ(SaveMsgMenu(menu, msg_), SAVE_MSG) << "the setting off: no menu";
  // The Esc still queued proves that no key was read.
  EXPECT_NE(kkbd.queue_head, nullptr);
}

TEST_F(MenusTest, TheHeaderEntryLoopEndsOnAQuitAndGoesBackOnlyAfterEsc) {
  edit_.message_kinds = 0;  // no header form first
  keys({kEsc});
  EXPECT_EQ(EditHeaderMenu(menu, 256, msg_), DROP_MSG);
  keys({kEnter});
  EXPECT_EQ(EditHeaderMenu(menu, 256, msg_), EDIT_TEXT);
  keys({'s'});
  EXPECT_EQ(EditHeaderMenu(menu, 256, msg_), 0);
  edit_.message_kinds = 15;
  // With message_kinds at 0 Esc alone dropped the message. Now it leads round the loop again, and
  // 'q' has to end it.
  keys({kEsc, 'q'});
  EXPECT_EQ(EditHeaderMenu(menu, 256, msg_), DROP_MSG) << "Esc went back to the form, then Quit";
  // A time-out sets the quit flag: the loop ends instead of running again.
  kkbd.quit = 1;
  // No key is queued, so the result has to come from the quit flag.
  EXPECT_EQ(EditHeaderMenu(menu, 256, msg_), DROP_MSG);
  EXPECT_EQ(kkbd.queue_head, nullptr);
}

TEST_F(MenusTest, TheMenuBar) {
  keys({'h', 'g'});
  EXPECT_EQ(MainMenu(menu), -1) << "General names no command";
  // The first letter opens a menu of the bar and the next picks in it; 'e', 'o', 'c' below goes
  // one level deeper.
  keys({'u', 'c'});
  EXPECT_EQ(MainMenu(menu), CMD_READER_COPY_MOVE);
  keys({'m', 'q'});
  EXPECT_EQ(MainMenu(menu), CMD_READER_LEAVE);
  keys({'e', 'o', 'c'});
  EXPECT_EQ(MainMenu(menu), CMD_READER_COMMENT_IN_AREA);
  keys({kEsc, kEsc, kEsc});
  EXPECT_EQ(MainMenu(menu), -1);
  // Removes any Esc the bar did not need.
  kbd_clear_stuffed();
}

TEST_F(MenusTest, TheScanMenu) {
  AREAS.search_text = "FIDO";
  keys({kEnter});
  EXPECT_EQ(ScanAreasMenu(menu, false), 4) << "a typed search text starts on Scan Matching";
  AREAS.search_text.clear();
  // The bag is filled in pairs, a title beginning with its letter and then the area pattern, so
  // four entries make two groups.
  AREAS.scan_bag.add("L Local areas");
  AREAS.scan_bag.add("LOCAL.*");
  AREAS.scan_bag.add("F Fido areas");
  AREAS.scan_bag.add("FIDO.*");
  // The Downs are counted from where the menu starts without a search text. An item added before
  // the groups changes their number.
  keys({kDown, kDown, kDown, kDown, kDown, kDown, kDown, kEnter});
  EXPECT_EQ(ScanAreasMenu(menu, false), 10);
  EXPECT_EQ(AREAS.scan_bag.current(), 1);
  keys({kEsc});
  EXPECT_EQ(ScanAreasMenu(menu, true), 99);
  keys({'c'});
  EXPECT_EQ(HeatAreasMenu(menu), 3);
  keys({'n'});
  EXPECT_EQ(ZapAreasMenu(menu), 99);
}

TEST_F(MenusTest, TheCarbonCopyMenuKeepsItsListFormat) {
  cfg_.cc_mode = 3;
  // Esc is passed over, 'l' opens the list formats, 'h' turns mode 3 into 1, and 'i' (Ignore) ends
  // the menu with 0.
  keys({kEsc, 'l', 'h', 'i'});
  EXPECT_EQ(AskCarbonCopy(menu, msg_), 0);
  EXPECT_EQ(cfg_.cc_mode, 1);
  keys({kEsc, 'p'});
  EXPECT_EQ(AskCarbonCopy(menu, msg_), 1) << "Esc does not leave it";
}

}  // namespace
