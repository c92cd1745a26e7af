// The attribute keys: what each key switches and clears, the attach
// attributes of Alt-A, the unsent mail of Alt-S and Alt-4 for the exit
// code, the keys acting inside a key read while installed, the attribute
// window, and the hot keys set aside and given back.
#include <gtest/gtest.h>

#include "config/edit_settings.h"
#include "foundation/ui/kkbd.h"
#include "message/side_files.h"
#include "reader/attribute_keys.h"
#include "reader/message_commands.h"
#include "tests/reader/commands/command_site.h"

namespace {

using ktr_test::CommandSite;
using ktr_test::SiteMessage;

// Calls ToggleAttrKey directly on a message, or stuffs keys into the keyboard queue for
// ChangeAttrsCmd and kbd_read to take while the attribute keys are installed. Each test starts
// with netmail(), which saves one message and enters its area, so that msg and the current area
// are set. Nobody types during a run, so each stuffed sequence has to end in a key that the read
// hands back.
constexpr kkey kAltA = 0x1E00, kAltB = 0x3000, kAltC = 0x2E00, kAltD = 0x2000, kAltE = 0x1200, kAltF = 0x2100,
               kAltG = 0x2200, kAltH = 0x2300, kAltK = 0x2500, kAltP = 0x1900, kAltS = 0x1F00, kAltT = 0x1400,
               kAltU = 0x1600, kAltV = 0x2F00, kAltW = 0x1100, kAltZ = 0x2C00, kAlt4 = 0x7B00, kAltF1 = 0x6800,
               kEsc = 0x011B;

class AttributeKeys : public CommandSite {
 protected:
  // Saves one message with `attr` as its first attribute word into a *.MSG netmail area; enter()
  // then loads it into msg.
  void netmail(uint32_t attr) {
    const std::string dir = site.path("net/");
    std::filesystem::create_directories(dir);
    start("AREADEF NET \"Netmail\" 0 Net Fts1 " + dir + " .\nAREA ECHO \"Echo\" J " + base("echo") + "\n");
    SiteMessage m;
    m.to = "Someone";
    m.dest = {2, 250, 3, 0};
    m.attr = attr;
    save("NET", {m});
    enter("NET");
  }
};

TEST_F(AttributeKeys, EachKeySwitchesItsBitAndClearsWhatItContradicts) {
  netmail(0);
  // The numbers 0 and 1 stand for attr.word[0] and attr.word[1]. Both words are compared whole, so
  // bits a key must leave alone are checked too: private and crash, then Alt-H, has to give
  // private and hold.
  struct Case {
    const char* what;
    uint32_t before0, before1;
    kkey key;
    uint32_t after0, after1;
  };
  const Case cases[] = {
      {"crash clears hold", ATTR_HLD, 0, kAltC, ATTR_CRA, 0},
      {"crash again: neither", ATTR_CRA, 0, kAltC, 0, 0},
      {"hold clears crash", ATTR_CRA | ATTR_PVT, 0, kAltH, ATTR_HLD | ATTR_PVT, 0},
      {"a request turns an attach into one", ATTR_ATT, 0, kAltF, ATTR_FRQ, 0},
      {"an update request clears attach and request", ATTR_ATT | ATTR_FRQ, 0, kAltU, ATTR_URQ, 0},
      {"an attach clears both requests, merges the attach attributes", ATTR_FRQ | ATTR_URQ, 0, kAltA,
       ATTR_ATT | ATTR_LOC | ATTR_KS, 0},
      {"switching attach off merges nothing", ATTR_ATT, 0, kAltA, 0, 0},
      {"kill/sent clears archive/sent", ATTR_AS, 0, kAltK, ATTR_KS, 0},
      {"archive/sent clears kill/sent", ATTR_KS, 0, kAltB, ATTR_AS, 0},
      {"local clears transit", ATTR_TRS, 0, kAltW, ATTR_LOC, 0},
      {"direct clears zone gate and hub", ATTR_ZON | ATTR_HUB, 0, kAltD, ATTR_DIR, 0},
      {"zone gate clears direct and hub", ATTR_DIR | ATTR_HUB, 0, kAltG, ATTR_ZON, 0},
      {"hub clears direct and zone gate", ATTR_DIR | ATTR_ZON, 0, kAltV, ATTR_HUB, 0},
      {"truncate clears erase", ATTR_KFS, 0, kAltT, ATTR_TFS, 0},
      {"erase clears truncate", ATTR_TFS, 0, kAltE, ATTR_KFS, 0},
      {"switching off clears only that bit", ATTR_PVT | ATTR_HLD, 0, kAltP, ATTR_HLD, 0},
      {"sent off: unsent, local, not scanned", ATTR_SNT, ATTR1_SCN, kAltS, ATTR_UNS | ATTR_LOC, 0},
      {"sent on: scanned, no longer unsent", ATTR_UNS | ATTR_LOC, 0, kAltS, ATTR_SNT | ATTR_LOC, ATTR1_SCN},
      {"scanned off: unsent and local", ATTR_SNT, ATTR1_SCN, kAlt4, ATTR_UNS | ATTR_LOC, 0},
      {"scanned on: sent", ATTR_UNS, 0, kAlt4, ATTR_SNT, ATTR1_SCN},
      {"zap clears both words", ATTR_PVT | ATTR_CRA | ATTR_UNS, ATTR1_SCN | ATTR1_FMU, kAltZ, 0, 0},
  };
  // The attach rows rest on this setting: Alt-A adds ATTR_LOC and ATTR_KS when it switches attach
  // on, and nothing when it switches it off.
  CFG->attr_attach = Attr{{ATTR_LOC | ATTR_KS, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    msg.attr = Attr{{c.before0, c.before1}};
    EXPECT_TRUE(ToggleAttrKey(msg, c.key));
    EXPECT_EQ(msg.attr.word[0], c.after0);
    EXPECT_EQ(msg.attr.word[1], c.after1);
  }
  msg.attr = Attr{{ATTR_PVT, 0}};
  EXPECT_FALSE(ToggleAttrKey(msg, kAltF1)) << "the window key is no attribute";
  EXPECT_FALSE(ToggleAttrKey(msg, 'p'));
  EXPECT_EQ(msg.attr.word[0], ATTR_PVT);
}

// errorlevel is a global, so it is saved first and put back at the end. It is zeroed before each
// toggle whose effect is checked. The message goes from sent to unsent, sent, unsent and sent
// again, and only the two steps to unsent give 2.
TEST_F(AttributeKeys, MakingASentMessageUnsentCountsAsNewMailOfItsArea) {
  netmail(ATTR_SNT);
  const int32_t saved = errorlevel;
  errorlevel = 0;
  msg.attr = Attr{{ATTR_SNT, 0}};
  ToggleAttrKey(msg, kAltS);
  EXPECT_EQ(errorlevel, 2) << "netmail";
  errorlevel = 0;
  ToggleAttrKey(msg, kAltS);
  EXPECT_EQ(errorlevel, 0) << "making it sent again counts nothing";
  ASSERT_TRUE(msg.attr.word[1] & ATTR1_SCN);
  ToggleAttrKey(msg, kAlt4);
  EXPECT_EQ(errorlevel, 2) << "the scanned flag switched off";
  errorlevel = 0;
  ToggleAttrKey(msg, kAlt4);
  EXPECT_EQ(errorlevel, 0) << "and on again";
  errorlevel = saved;
}

TEST_F(AttributeKeys, TheKeysActInsideAKeyReadAndRepaintTheAttributeLine) {
  netmail(ATTR_PVT);
  // Static so that the captureless lambda below can count in it, and reset because a static
  // outlives one run of the test.
  static int calls;
  calls = 0;
  // A hot key of the screen below: set aside while the keys are installed,
  // so it ends the editor as any other key does.
  constexpr kkey kAltF2 = 0x6900;
  kbd_set_hotkey(kAltF2, [] { ++calls; }, 0);
  // Alt-C adds crash to private, then Alt-H trades crash for hold. Alt-F2 ends the command.
  keys({kAltC, kAltH, kAltF2});
  ChangeAttrsCmd(msg);
  EXPECT_EQ(msg.attr.word[0], ATTR_PVT | ATTR_HLD);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(AttrKeysDepth(), 0);
  EXPECT_FALSE(AttrWindowOpen());
  EXPECT_NE(row_text(1).find("Pvt Hld"), std::string::npos) << row_text(1);
  EXPECT_EQ(kbd_peek(), 0) << "the key that ended the editor is used up";
  // The screen's hot key is back.
  keys({kAltF2, 'y'});
  // The hot key runs inside the read and is not returned, so the read goes on to 'y'.
  EXPECT_EQ(kbd_read(0), 'y');
  EXPECT_EQ(calls, 1);
  kbd_set_hotkey(kAltF2, nullptr, 0);
}

TEST_F(AttributeKeys, InstallsNestAndTheWindowListsTheKeys) {
  netmail(0);
  ReaderMsg other;
  EDIT->flags = static_cast<uint16_t>(EDIT->flags & ~EDIT_ATTR_WINDOW);
  InstallAttrKeys(1, &msg);
  EXPECT_FALSE(AttrWindowOpen()) << "mode 1 opens the window only with the editor setting";
  InstallAttrKeys(2, &other);
  EXPECT_TRUE(AttrWindowOpen());
  EXPECT_NE(row_text(6).find("Attributes"), std::string::npos) << row_text(6);
  EXPECT_NE(row_text(7).find("<Alt-P>"), std::string::npos) << row_text(7);
  // Alt-P is acted on within the read; Esc is no attribute key and makes kbd_read return.
  keys({kAltP, kEsc});
  kbd_read(0);
  EXPECT_TRUE(other.attr.word[0] & ATTR_PVT) << "the newest install's message";
  EXPECT_FALSE(msg.attr.word[0] & ATTR_PVT);
  // CommandSite puts its snapshot hot key on this same code, 0x6800. While the attribute keys are
  // installed, the key closes the window instead.
  keys({kAltF1, kEsc});
  kbd_read(0);
  EXPECT_FALSE(AttrWindowOpen()) << "Alt-F1 closes it";
  // Mode 0 removes the newest install only, so the depth goes from 2 to 1.
  InstallAttrKeys(0, nullptr);
  EXPECT_EQ(AttrKeysDepth(), 1);
  keys({kAltC, kEsc});
  kbd_read(0);
  EXPECT_TRUE(msg.attr.word[0] & ATTR_CRA) << "the outer install is back";
  InstallAttrKeys(0, nullptr);
  EXPECT_EQ(AttrKeysDepth(), 0);
  keys({kAltC});
  EXPECT_EQ(kbd_read(0), kAltC) << "no attribute key is left";
  InstallAttrKeys(0, nullptr);
  EXPECT_EQ(AttrKeysDepth(), 0) << "a removal without install does nothing";
}

}  // namespace
