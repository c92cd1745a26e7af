// The last-read marks file with its generations, and the area-list export
// read back as configuration.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>

#include "config/cfg_quote.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/tokens.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/jam/jam_area.h"
#include "tests/config/cfg_test_env.h"
#include "tests/support/crashmail.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

Area* area(const char* id) { return AREAS.area_by_echoid(id); }

// Gives an area counts as a scan would.
void set_counts(const char* id, uint32_t lastread, uint32_t count, uint32_t pm) {
  Area* a = area(id);
  a->driver->lastread_index = lastread;
  a->msgnos.set_second_count(count);
  a->pm.set_second_count(pm);
  a->flags |= AREA_FLAG_SCANNED;
  a->update_unread();
}

const char* kAreas =
    "ADDRESS 2:250/1\n"
    "AREA NETMAIL Netmail FN /srv/netmail\n"
    "AREADEF \"MY AREA\" \"Blank in its id\" 0 Echo Jam /srv/jam/myarea .\n"
    "AREASEP SEP \"-- separator --\" 0 Echo\n"
    "AREA FIDO.TEST Tests J /srv/jam/fidotest\n";


TEST(MarksFile, ThreeWritesLeaveThreeGenerations) {
  CfgEnv env;
  env.compile(kAreas);
  std::string written[3];
  for (uint32_t round = 0; round < 3; ++round) {
    set_counts("FIDO.TEST", round, 10 + round, 0);
    ASSERT_TRUE(AREAS.write_last_list());
    written[round] = ktr_test::read_file((env.dir / "kestlast.lst").string());
  }
  EXPECT_EQ(ktr_test::read_file((env.dir / "kestlast.lst").string()), written[2]);
  EXPECT_EQ(ktr_test::read_file((env.dir / "kestlast.bk1").string()), written[1]);
  EXPECT_EQ(ktr_test::read_file((env.dir / "kestlast.bk2").string()), written[0]);
  // One line per area that is no separator, the id with a blank quoted.
  EXPECT_EQ(written[2],
            "NETMAIL 0 0 0 -1 0 0\n"
            "\"MY AREA\" 0 0 0 -1 0 0\n"
            "FIDO.TEST 2 12 10 3 0 0\n");
  // A fourth write keeps two older generations only.
  ASSERT_TRUE(AREAS.write_last_list());
  EXPECT_EQ(ktr_test::read_file((env.dir / "kestlast.bk2").string()), written[1]);
  for (const auto& e : fs::directory_iterator(env.dir)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST(MarksFile, LinesAreReadBackByTheirFieldsAndIds) {
  CfgEnv env;
  env.compile(kAreas);
  set_counts("NETMAIL", 4, 9, 2);  // an area the file has no line for keeps its values
  env.write("kestlast.lst",
            "\"my area\" 3 10 7 5 1 4\r\n"  // quoted id in other case, CR LF
            "FIDO.TEST 2 8 5 9\n"          // five fields
            "GONE.AREA 1 2 3 4 5 6\n"      // an area that no longer exists
            "SEP 1 1 1 1 1 1\n"            // separators have no marks
            "FIDO.TEST x 1 2 3\n"          // no number: the line is passed over
            "\n");
  area("FIDO.TEST")->pm.set_second_count(11);
  ASSERT_TRUE(AREAS.read_last_list());

  Area* my = area("MY AREA");
  EXPECT_EQ(my->driver->lastread_index, 3u);
  EXPECT_EQ(my->msgnos.second_count(), 10u);
  EXPECT_EQ(my->unread, 7u);
  EXPECT_EQ(my->scan_count, 6u);  // the stored 5, brought up to date once
  EXPECT_TRUE(my->flags & AREA_FLAG_SCANNED);
  EXPECT_TRUE(my->flags & AREA_FLAG_UNREAD_CHANGED);  // the sixth field
  EXPECT_EQ(my->pm.second_count(), 4u);

  Area* fido = area("FIDO.TEST");
  EXPECT_EQ(fido->driver->lastread_index, 2u);
  EXPECT_EQ(fido->msgnos.second_count(), 8u);
  EXPECT_EQ(fido->unread, 6u);  // brought up to date from 8 - 2
  // Without a sixth field the changed flag is what bringing the count up to
  // date made of it (5 became 6), and the personal count stays as it was.
  EXPECT_TRUE(fido->flags & AREA_FLAG_UNREAD_CHANGED);
  EXPECT_EQ(fido->pm.second_count(), 11u);

  Area* net = area("NETMAIL");
  EXPECT_EQ(net->driver->lastread_index, 4u);
  EXPECT_EQ(net->msgnos.second_count(), 9u);
  EXPECT_EQ(net->pm.second_count(), 2u);

  // A fifth field of -1: the counts are not known.
  env.write("kestlast.lst", "FIDO.TEST 1 2 1 -1\n");
  ASSERT_TRUE(AREAS.read_last_list());
  EXPECT_FALSE(area("FIDO.TEST")->flags & AREA_FLAG_SCANNED);

  // What is written is what is read.
  set_counts("FIDO.TEST", 5, 50, 1);
  ASSERT_TRUE(AREAS.write_last_list());
  const std::string once = ktr_test::read_file((env.dir / "kestlast.lst").string());
  ASSERT_TRUE(AREAS.read_last_list());
  ASSERT_TRUE(AREAS.write_last_list());
  std::string twice = ktr_test::read_file((env.dir / "kestlast.lst").string());
  // Each read brings the counts up to date once more.
  EXPECT_NE(once.find("FIDO.TEST 5 50 45 "), std::string::npos) << once;
  EXPECT_NE(twice.find("FIDO.TEST 5 50 45 "), std::string::npos) << twice;
  // No marks file: nothing to read.
  fs::remove(env.dir / "kestlast.lst");
  EXPECT_FALSE(AREAS.read_last_list());
}

// The fields as the tokenizer reads them: signs, blanks, commas, quotes,
// comments and the limits of a 64-bit number decide whether a line is taken
// and how many of its fields count.
// A separator that shares its echo id with an area: the look-up of any
// entry finds the separator, the marks go to the area.
TEST(MarksFile, ASeparatorOfTheSameIdLeavesTheMarksToItsArea) {
  CfgEnv env;
  env.compile("ADDRESS 2:250/1\nAREASEP TWIN \"-- twin --\" 0 Echo\nAREA TWIN Twin J /srv/jam/twin\n");
  ASSERT_EQ(AREAS.count(), 2u);
  EXPECT_EQ(AREAS.find_echoid("twin"), 0);
  env.write("kestlast.lst", "TWIN 2 8 5 9\n");
  ASSERT_TRUE(AREAS.read_last_list());
  EXPECT_EQ(AREAS.area_at(1)->driver->lastread_index, 2u);
  EXPECT_EQ(AREAS.area_at(1)->msgnos.second_count(), 8u);
  EXPECT_EQ(AREAS.area_at(0)->driver->lastread_index, 0u);
}

TEST(MarksFile, FieldsAreNumbersOnlyWhenTheWholeTokenIsOne) {
  CfgEnv env;
  env.compile(kAreas);
  const struct {
    const char* fields;
    bool taken;
    uint32_t pm;  // the personal count after the line; 77 when not taken from it
  } cases[] = {
      {"1 2 3 4 0 5", true, 5},
      {"+1 2 3 4 0 5", true, 5},
      {"1\t2  3 4 0 5  ", true, 5},
      {"1 2 3 4 0 5 ; a comment", true, 5},
      {"1, 2, 3, 4, 0, 5", true, 5},
      {"\"1\" 2 3 4 0 \"5\"", true, 5},
      {"1 2 3 4 0 5 6 7", true, 5},
      {"1 2 3 4 0 -5", true, 0},
      {"1 2 3 4 0 x", true, 77},
      {"1 2 3 4 0 5x", true, 77},
      {"1 2 3 9223372036854775807", true, 77},
      {"1 2 3 -9223372036854775808", true, 77},
      {"1 2 3 9223372036854775808", false, 77},
      {"1 2 3 -9223372036854775809", false, 77},
      {"1 2 3 --4", false, 77},
      {"1 2 3 4-5", false, 77},
      {"1 2 3 +", false, 77},
      {"1 2 3 -", false, 77},
      {"1 2 3", false, 77},
      {"", false, 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fields);
    Area* fido = area("FIDO.TEST");
    fido->driver->lastread_index = 99;
    fido->pm.set_second_count(77);
    env.write("kestlast.lst", std::string("FIDO.TEST ") + c.fields + "\n");
    ASSERT_TRUE(AREAS.read_last_list());
    EXPECT_EQ(fido->driver->lastread_index, c.taken ? 1u : 99u);
    EXPECT_EQ(fido->pm.second_count(), c.pm);
  }
}

TEST(MarksFile, AWriteThatFailsMidwayLeavesEveryGenerationAsItWas) {
  CfgEnv env;
  std::string many = kAreas;
  for (int i = 0; i < 300; ++i) many += "AREA ECHO." + std::to_string(i) + " e J /srv/jam/e" + std::to_string(i) + "\n";
  env.compile(many);
  for (int round = 0; round < 3; ++round) {
    set_counts("FIDO.TEST", 1, 2 + round, 0);
    ASSERT_TRUE(AREAS.write_last_list());
  }
  const std::string lst = ktr_test::read_file((env.dir / "kestlast.lst").string());
  const std::string bk1 = ktr_test::read_file((env.dir / "kestlast.bk1").string());
  const std::string bk2 = ktr_test::read_file((env.dir / "kestlast.bk2").string());
  set_counts("FIDO.TEST", 1, 99, 0);
  for (rlim_t limit : {rlim_t{0}, rlim_t{10}, rlim_t{lst.size() / 2}, rlim_t{lst.size() - 1}}) {
    const pid_t pid = fork();
    if (pid == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      struct rlimit rl = {limit, limit};
      setrlimit(RLIMIT_FSIZE, &rl);
      _exit(AREAS.write_last_list() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << limit;
    EXPECT_EQ(ktr_test::read_file((env.dir / "kestlast.lst").string()), lst);
    EXPECT_EQ(ktr_test::read_file((env.dir / "kestlast.bk1").string()), bk1);
    EXPECT_EQ(ktr_test::read_file((env.dir / "kestlast.bk2").string()), bk2);
    for (const auto& e : fs::directory_iterator(env.dir)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
  }
}

TEST(MarksFile, TheMarksOfAJamAreaCountWhatCrashmailTossed) {
  if (!ktr_test::have_crashmail()) GTEST_SKIP() << "no crashmail";
  ktr_test::TempDir dir;
  ktr_test::CrashmailSite site(dir.path(), ktr_test::point_site_config(dir.path()));
  const int n = 3;
  ASSERT_TRUE(ktr_test::toss_echomail(site, dir.path(), n)) << site.output();

  CfgEnv env;
  env.compile("ADDRESS 2:250/1\nAREA LINUX.ECHO Linux J " + dir.path() + "/Jam/Linux\n");
  const AppHooks saved = app_hooks();
  app_hooks().error_exit = [](int) {};
  kmb_settings = kmb_settings_t{};
  kmb_settings.user_names = {"Sysop Name"};
  JamInit("", 0);
  Area* a = area("LINUX.ECHO");
  a->driver->msgno_list = &a->msgnos;
  a->driver->pm_list = &a->pm;
  a->driver->scan_area();
  a->flags |= AREA_FLAG_SCANNED;
  a->update_unread();
  ASSERT_TRUE(AREAS.write_last_list());
  JamExit();
  kmb_settings = kmb_settings_t{};
  app_hooks() = saved;
  EXPECT_EQ(ktr_test::read_file((env.dir / "kestlast.lst").string()),
            "LINUX.ECHO 0 " + std::to_string(n) + " " + std::to_string(n) + " 1 0 0\n");
}

// ---- the export ------------------------------------------------------------------------

// Every stored field of every area, for comparing two lists.
std::string describe_areas() {
  std::ostringstream o;
  for (uint32_t i = 0; i < AREAS.count(); ++i) {
    const kmb_area* d = AREAS.area_at(i)->driver;
    o << d->group << ' ' << d->area_kind << ' ' << d->msgbase_type << ' ' << d->board << ' ' << d->aka.zone << ':'
      << d->aka.net << '/' << d->aka.node << '.' << d->aka.point << ' ' << d->default_attr.word[0] << ' '
      << (d->origin_index < CFG->origins.size() && d->origin_index ? CFG->origins[d->origin_index] : "-") << " ["
      << d->echo_id() << "] [" << d->description() << "] [" << d->base_path() << "]\n";
  }
  return o.str();
}

TEST(AreaExport, TheExportReadBackDefinesTheSameAreas) {
  const std::string head =
      "ADDRESS 2:250/1\nAKA 21:1/151\nORIGIN \"Main origin\"\nORIGIN \"Second origin\"\n";
  CfgEnv env;
  env.compile(head +
              "AREA NETMAIL Netmail FN /srv/netmail\n"
              "AREADEF \"MY AREA\" \"Blank id and path\" A Echo Jam \"/srv/jam/my area\" . PVT \"Second origin\"\n"
              "AREASEP SEP.A \"--- letters ---\" A Echo\n"
              "AREADEF BOARD.ONE \"A Hudson board\" #12 Echo Hudson 12 21:1/151\n"
              "AREADEF KEST.ONE \"Kestbase\" #3 Local Kest 300 .\n"
              "AREADEF QUOTED 'He said \"hi\"' B News Squish /srv/sq/quoted . (PVT K/S)\n"
              "AREADEF SEMI \"a;b\" 0 EMail Fido /srv/semi/ .\n"
              "AREADEF BOTH \"it's \\\"both\\\"\" 0 Echo Jam /srv/both .\n"
              "AREADEF WILD \"WildCat\" 0 Echo WCat /srv/wc .\n");
  const std::string before = describe_areas();
  ASSERT_EQ(AREAS.count(), 9u) << CfgEnv::output();
  const std::string file = (env.dir / "KESTAREA.INC").string();
  ASSERT_TRUE(AREAS.write_areadef_file(file.c_str()));
  const std::string exported = ktr_test::read_file(file);

  CfgEnv again;
  ktr_test::write_file((again.dir / "kestarea.inc").string(), exported);
  again.compile(head + "INCLUDE kestarea.inc\n");
  EXPECT_EQ(CfgErrorCount, 0) << CfgEnv::output();
  EXPECT_EQ(describe_areas(), before) << exported;

  // The columns line up: every line's path column starts at one place.
  std::istringstream lines(exported);
  std::string line;
  size_t jam_column = std::string::npos;
  while (std::getline(lines, line)) {
    if (line.rfind("AREASEP", 0) == 0) {
      EXPECT_EQ(line.find("AREASEP SEP.A"), 0u);
      continue;
    }
    const size_t at = line.find("/srv/");
    const size_t board = line.find(" 12 ");
    const size_t col = at != std::string::npos ? at : board + 1;
    if (jam_column == std::string::npos) jam_column = col;
    if (line.find("Hudson") == std::string::npos && line.find("Kest ") == std::string::npos &&
        line.find("\"/srv/jam/my area\"") == std::string::npos) {
      EXPECT_EQ(col, jam_column) << line;
    }
  }
}

TEST(AreaExport, AJamAreaWithTheMainAddressGivesTheLineOfTheWorkedExample) {
  CfgEnv env;
  env.compile("ADDRESS 2:250/1\nAREADEF TEST \"Test area\" A Echo Jam C:\\MAIL\\TEST .\n"
              "AREADEF LONGER.ECHO \"Another\" #10 Net Hudson 7 21:1/2\n");
  const std::string file = (env.dir / "out.inc").string();
  ASSERT_TRUE(AREAS.write_areadef_file(file.c_str()));
  const std::string attrs = "(" + attr_text(CFG->attr_echo) + ")";
  const std::string attrs_net = "(" + attr_text(CFG->attr_net) + ")";
  const size_t w = std::max(attrs.size(), attrs_net.size());
  auto padded = [](std::string s, size_t n) { return s + std::string(n > s.size() ? n - s.size() : 0, ' '); };
  EXPECT_EQ(ktr_test::read_file(file),
            "AREADEF TEST        \"Test area\"   A Echo  Jam    C:/MAIL/TEST .      " + padded(attrs, w) + " \n"
            "AREADEF LONGER.ECHO \"Another\"   #10 Net   Hudson 7            21:1/2 " + padded(attrs_net, w) + " \n");
  // The export is written beside and renamed: an old one is replaced whole.
  EXPECT_TRUE(AREAS.write_areadef_file(file.c_str()));
  for (const auto& e : fs::directory_iterator(env.dir)) EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

TEST(AreaExport, WordsComeBackFromTheTokenizerAsTheyWereWritten) {
  const char* texts[] = {"plain", "with blank", "He said \"hi\"", "it's", "a;b", "ends,", "(paren",
                         "'quoted'", "x\\", "", "both \" and ' and ;"};
  for (const char* t : texts) {
    for (bool always : {false, true}) {
      std::string line = ConfigWord(t, always) + " next";
      char* rest = line.data();
      char* token;
      get_token(token, rest);
      if (std::string(t) == "both \" and ' and ;") {
        // No enclosure keeps this one whole: the backslashes stay.
        EXPECT_EQ(std::string(token), "both \\\" and ' and ;");
        continue;
      }
      EXPECT_EQ(std::string(token), t) << ConfigWord(t, always);
      EXPECT_STREQ(rest, "next") << ConfigWord(t, always);
    }
  }
}

}  // namespace
