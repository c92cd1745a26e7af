// The configured pick lists: each list's text when it is empty, the "@"
// tagline file that leaves the list's index alone and whose long line is
// cut to the field, what each choice sets in the area's settings, and the
// character-set list of tables into the local set only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/key_names.h"
#include "foundation/util/app_hooks.h"
#include "message/area_settings.h"
#include "reader/pick_lists.h"
#include "services/info_windows.h"
#include "tests/reader/commands/command_site.h"

namespace {

using ktr_test::CommandSite;
using ktr_test::SiteMessage;

// Drives the pick lists with queued keys and compares their return values and the area settings
// they leave. with() writes the configuration, enters an area and hooks record_info, so that the
// text of a notice lands in this list. The list is static and outlives a test, which is why it is
// cleared before notices are counted. Keys have to be queued before a picker is called, because
// the call returns only when the choice is over. SettingsChoice and picked_template are global
// too, and the tests that move them reset them at their end.
std::vector<std::string>& shown_texts() {
  static std::vector<std::string> t;
  return t;
}
// Passes the text on after recording it, so the notice still goes to the screen; a null text is
// passed on but not recorded.
void record_info(const char* text) {
  if (text) shown_texts().push_back(text);
  InfoWindowShow(text);
}

class PickListsTest : public CommandSite {
 protected:
  // The list is cleared after the area is entered, so notices from the setup are not counted as
  // the picker's.
  void with(const std::string& lines) {
    start("AREA PICK \"Pick\" J " + base("pick") + "\n", lines);
    save("PICK", std::vector<SiteMessage>(1));
    enter("PICK");
    shown_texts().clear();
    app_hooks().show_info_window = record_info;
  }
  AreaSettings& s() { return *SettingsOf(*AA); }
};

TEST_F(PickListsTest, EmptyListsSayWhatIsMissingAndChangeNothing) {
  with("");
  const std::string tagline = s().tagline, origin = s().origin;
  // The result for an empty list differs between the pickers: 0, -1 or 1.
  struct Case {
    const char* text;
    int (*run)();
    int result;
  } cases[] = {
      {" No taglines defined. Press key ", PickTagline, 0},
      {" No origins defined. Press key ", PickOrigin, 0},
      {" No templates defined. Press key ", PickTemplate, -1},
      {" No AKA's defined. Press key ", PickAka, 1},
      {" No XLATIMPORT's defined. Press key ", PickXlatImport, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    shown_texts().clear();
    // One Esc per case: the peek below finds no key left, so the notice took exactly that one.
    keys({KEY_ESC});
    EXPECT_EQ(c.run(), c.result);
    ASSERT_EQ(shown_texts().size(), 1u);
    EXPECT_EQ(shown_texts()[0], c.text);
    EXPECT_EQ(kbd_peek(), 0) << "the key ended the notice";
  }
  EXPECT_EQ(s().tagline, tagline);
  EXPECT_EQ(s().origin, origin);
}

TEST_F(PickListsTest, AnAtFileTaglineGivesALineAndLeavesTheIndex) {
  site.write("tags.txt", "first tag\r\n" + std::string(300, 'w') + "\r\nthird\n");
  with("TAGLINE plain one\nTAGLINE @tags.txt\nTAGLINE plain three\n");
  // The list opens on this index, so the first KEY_DOWN lands on entry 1, the "@" file.
  SettingsChoice.tagline = 0;
  // The second entry, then the second line of its file.
  keys({KEY_DOWN, KEY_ENTER, KEY_DOWN, KEY_ENTER});
  EXPECT_EQ(PickTagline(), 1);
  EXPECT_EQ(s().tagline, std::string(75, 'w')) << "a long line cut to the field";
  EXPECT_EQ(SettingsChoice.tagline, 0) << "the list stays where it was";
  // KEY_END goes to the last of the three entries, a plain one, and this time the index follows to
  // 2.
  keys({KEY_END, KEY_ENTER});
  EXPECT_EQ(PickTagline(), 1);
  EXPECT_EQ(s().tagline, "plain three");
  EXPECT_EQ(SettingsChoice.tagline, 2);
  keys({KEY_ESC});
  EXPECT_EQ(PickTagline(), 0) << "Esc chooses nothing";
  // An "@" file that is not there says the list is empty.
  site.write("kestro2.cfg", "");
  std::string line;
  keys({KEY_ESC});
  EXPECT_EQ(PickFileLine("missing.txt", line, " T ", " none here "), 0);
  ASSERT_FALSE(shown_texts().empty());
  EXPECT_EQ(shown_texts().back(), " none here ");
  SettingsChoice.tagline = 0;
}

TEST_F(PickListsTest, UserNamesTemplatesAndAddressesSetTheAreasValues) {
  site.write("a.tpl", "");
  site.write("b.tpl", "");
  with("USERNAME Second Name 2:250/5\nADDRESS 2:250/5\nTEMPLATE a.tpl \"First\"\nTEMPLATE b.tpl \"Second\"\n");
  keys({KEY_DOWN, KEY_ENTER});
  EXPECT_EQ(PickUserName(), 1);
  EXPECT_EQ(s().username, "Second Name");
  EXPECT_EQ(s().useraddr.make_string(), "2:250/5");
  EXPECT_EQ(s().aka.addr.make_string(), "2:250/5") << "the own address equal to the name's";
  // The list opens on the address in use, the second one, so one step up reaches 2:250/1.
  keys({KEY_UP, KEY_ENTER});
  EXPECT_EQ(PickAka(), 1);
  EXPECT_EQ(s().aka.addr.make_string(), "2:250/1");
  picked_template = 0;
  keys({KEY_DOWN, KEY_ENTER});
  EXPECT_EQ(PickTemplate(), 1);
  // Only the name is looked for, since the stored value may carry a directory.
  EXPECT_NE(s().template_file.find("b.tpl"), std::string::npos) << s().template_file;
  EXPECT_EQ(picked_template, 1);
  picked_template = 0;
  SettingsChoice = SettingsListChoice{};
}

TEST_F(PickListsTest, TheCharsetListShowsOnlyTablesIntoTheLocalSet) {
  for (const char* f : {"a.tbl", "b.tbl", "c.tbl"}) site.write(f, "1\n0\n2\nIBMPC\nX\nEND\n");
  with("XLATTABLE LATIN-1 IBMPC a.tbl\nXLATTABLE IBMPC LATIN-1 b.tbl\nXLATTABLE CP850 IBMPC c.tbl\n");
  static std::vector<std::string> rows;
  rows.clear();
  kbd_set_hotkey(ktr_test::kSnapKey, ktr_test::take_snap, 0);
  // The snapshot key comes first, so the screen is taken with the whole list up and before the
  // choice closes it.
  keys({ktr_test::kSnapKey, KEY_DOWN, KEY_ENTER});
  EXPECT_EQ(PickXlatImport(), 1);
  // One step down from LATIN-1 gives CP850, the third table defined; had the second been listed,
  // the step would have stopped there.
  EXPECT_EQ(s().xlatimport, "CP850");
  ASSERT_EQ(ktr_test::snaps().size(), 1u);
  EXPECT_TRUE(ktr_test::snap_shows(0, "LATIN-1 -> IBMPC"));
  EXPECT_TRUE(ktr_test::snap_shows(0, "  CP850 -> IBMPC"));
  EXPECT_FALSE(ktr_test::snap_shows(0, "IBMPC -> LATIN-1")) << "a table out of the local set";
}

}  // namespace
