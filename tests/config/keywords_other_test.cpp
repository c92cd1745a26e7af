// The keywords beyond A that the compiler reads itself, the default lists,
// and the keywords whose arguments are only kept.
#include <gtest/gtest.h>

#include <string>

#include "config/keyword_handlers.h"
#include "foundation/util/crc.h"
#include "foundation/util/paths.h"
#include "tests/config/cfg_test_env.h"

namespace {

// CfgDefaultLists fills the lists in env.cfg, and the lines compiled after it extend them. Robot
// names grow by two and events by one, since Startup alone is new among the three events.
TEST(CfgDefaultLists, DefaultsAndLinesThatExtendThem) {
  CfgEnv env;
  CfgDefaultLists();
  EXPECT_EQ(env.cfg.robot_names.size(), 7u);
  EXPECT_EQ(env.cfg.file_exts.size(), 17u);
  ASSERT_EQ(env.cfg.events.size(), 10u);
  env.compile(
      "ROBOTNAMES areafix NewBot\n"  // a listed name is skipped, the rest still counts
      "ROBOTNAMES NewBot areafix Other\n"
      "FILEEXT .7Z .TXT .XZ\n"
      "EVENTSOUND MsgToYou PLAY chime.wav\n"
      "EVENTSOUND JobDone NOPLAY TheEnd\n"
      "EVENTSOUND Startup PLAY SOS\n");
  ASSERT_EQ(env.cfg.robot_names.size(), 9u);
  EXPECT_EQ(env.cfg.robot_names[7], "NewBot");
  EXPECT_EQ(env.cfg.robot_names[8], "Other");
  // .TXT is a default already, so only .7Z and .XZ are added behind the first 17.
  ASSERT_EQ(env.cfg.file_exts.size(), 19u);
  EXPECT_EQ(env.cfg.file_exts[17], ".7Z");
  EXPECT_EQ(env.cfg.file_exts[18], ".XZ");
  ASSERT_EQ(env.cfg.events.size(), 11u);
  for (const EventEntry& e : env.cfg.events) {
    if (e.key == keyword_hash("MsgToYou")) {
      EXPECT_EQ(e.sound.kind, 2);
      EXPECT_EQ(e.sound.name, "chime.wav");
    }
    // NOPLAY does not remove the tune: the entry still holds number 1.
    if (e.key == keyword_hash("JobDone")) {
      EXPECT_EQ(e.sound.tune, 1u);  // kept
    }
  }
  // The new event stands last, and its key matches although the line spells the name in mixed
  // case.
  EXPECT_EQ(env.cfg.events.back().key, keyword_hash("STARTUP"));
  EXPECT_EQ(env.cfg.events.back().sound.tune, 4u);
}

TEST(CfgOtherKeywords, NamesOriginsAndSettings) {
  CfgEnv env;
  env.compile(
      "ADDRESS 2:1/1\n"
      "USERNAME \"Joe Bloggs, 2:1/5\"\n"
      "USERNAME joe bloggs\n"
      "USERNAME Ann Other 3/4\n"
      "USERNAME Room 0\n"
      "ORIGIN \"My BBS, somewhere\"\n"
      "ORIGIN\n"
      "SHAREOPENMODE 18\n"
      "FIDOMSGTYPE fts-1\n"
      "RAUSERFILE no\n"
      "GLOBALHOME /srv/Fido/Home\n"
      "JAMPATH C:\\FIDO\\JAM\n"
      "MAPDRIVELETTER F /srv/fido/F drive\n"
      "TAGLINE Only kept for now\n"
      "QWKBBS MYBBS NOKLUDGES\n");
  // The second line repeats the first name in lower case and adds nothing, so four lines give
  // three entries.
  ASSERT_EQ(env.cfg.usernames.size(), 3u);
  EXPECT_EQ(env.cfg.usernames[0].name, "Joe Bloggs");
  EXPECT_EQ(env.cfg.usernames[0].addr, (ftn_addr{2, 1, 5, 0}));
  EXPECT_EQ(env.cfg.usernames[1].name, "Ann Other");
  EXPECT_EQ(env.cfg.usernames[1].addr, (ftn_addr{2, 3, 4, 0}));
  EXPECT_EQ(env.cfg.usernames[2].name, "Room 0");  // a last word with net 0 stays in the name
  EXPECT_EQ(env.cfg.usernames[2].addr.net, FTN_ANY);
  EXPECT_EQ(env.cfg.origins, (std::vector<std::string>{"My BBS, somewhere"}));
  EXPECT_EQ(env.cfg.share_mode, 18);
  EXPECT_EQ(env.cfg.fidomsgtype, 32);
  EXPECT_EQ(env.cfg.hudson_userkind, 1);
  EXPECT_EQ(env.cfg.home_dir, "/srv/Fido/Home/");
  EXPECT_EQ(env.cfg.jampath, "C:/FIDO/JAM/");
  // Only the drive prefix is replaced, by a path that contains a blank itself.
  EXPECT_EQ(native_path("F:\\MAIL\\ECHO"), "/srv/fido/F drive/MAIL/ECHO");
  // The map outlives env and is cleared so that F means nothing to later tests.
  clear_drive_map();
  // The empty ORIGIN, the repeated name and the TAGLINE line must not count as errors either.
  EXPECT_EQ(CfgErrorCount, 0) << CfgEnv::output();
}

// Numbers are stored as given, no means 0, and yes or nothing at all means 64.
TEST(CfgOtherKeywords, ShareModeWords) {
  struct Case {
    const char* arg;
    int mode;
  } cases[] = {{"0", 0}, {"no", 0}, {"18", 18}, {"yes", 64}, {"", 64}};
  for (const Case& c : cases) {
    CfgEnv env;
    env.compile(std::string("SHAREOPENMODE ") + c.arg + "\n");
    EXPECT_EQ(env.cfg.share_mode, c.mode) << c.arg;
  }
}

}  // namespace
