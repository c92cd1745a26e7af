// Per-area settings from the configuration and the groups, random lines
// through their offset index, and the choice of the own address.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>
#include <set>
#include <string>

#include "config/language.h"
#include "message/aka_select.h"
#include "message/area_settings.h"
#include "message/random_line.h"
#include "tests/message/message_test_env.h"
#include "tests/support/config_site.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;
using ktr_test::ReaderEnv;

// Compiles small configuration texts and checks the settings record each resolution leaves behind,
// the random lines drawn from text files, and the own address picked for a destination. Most tests
// compile first, then create an area, because creating it already fills its record from the
// configuration in force. They then resolve it in some mode and read the result through
// SettingsOf. The environment is built anew for each test and deletes the records of its areas; an
// area made without it needs its record freed by hand.
class Settings : public ::testing::Test {
 protected:
  // The group and address are set after plain_area has filled the record, so they count only once
  // a test calls AreaDefaultSettings or AreaResolveSettings. A group is 0 for none, a letter such
  // as 'A', or 0x8000 | 7 for group #7.
  Area& area(const char* echoid, uint32_t group = 0, uint32_t kind = AREA_ECHO) {
    Area& a = env.plain_area(kind, echoid);
    a.driver->group = group;
    a.driver->aka = ftn_addr{2, 200, 1, 0};
    return a;
  }
  // The fixed lines come first, so 2:200/1 is the main address and an ADDRESS in `text` becomes a
  // further one.
  void compile(const std::string& text) {
    env.cfg.compile("ADDRESS 2:200/1\nORIGIN Global origin\n" + text);
  }
  // Resolves again on every call, so repeated calls on one area can draw different random origins
  // and notice an edited origin file.
  std::string origin_of(Area& a, int mode = RESOLVE_PLAIN) {
    AreaResolveSettings(a, mode);
    return SettingsOf(a)->origin;
  }
  void set_mtime(const std::string& path, time_t when) {
    struct utimbuf t{when, when};
    ASSERT_EQ(::utime(path.c_str(), &t), 0);
  }

  ReaderEnv env;
};

TEST_F(Settings, DefaultsComeFromTheConfiguration) {
  compile("ADDRESS 2:201/1\nXLATIMPORT LATIN-1\nVIEWALLQUOTES no\nTAGLINE One tagline\nCTLNET TEARLINE\n");
  Area& net = area("NET.AREA", 0, AREA_NET);
  net.driver->aka = ftn_addr{2, 201, 1, 0};
  // The record filled at creation knew only 2:200/1; this second fill makes it follow the address
  // just set.
  AreaDefaultSettings(net);
  const AreaSettings& s = *SettingsOf(net);
  EXPECT_EQ(s.aka.addr, (ftn_addr{2, 201, 1, 0}));
  EXPECT_EQ(s.useraddr, (ftn_addr{2, 201, 1, 0}));
  EXPECT_EQ(s.bestaka, 1);
  EXPECT_EQ(s.tearorigin, 1);
  EXPECT_EQ(s.xlatimport, "LATIN-1");
  EXPECT_EQ(s.viewquote, 0);
  EXPECT_EQ(s.origin, "Global origin");
  EXPECT_EQ(s.tagline, "One tagline");
  EXPECT_EQ(s.defaultto, "All");
  // An address that is none of ours gets the main one.
  Area& other = area("OTHER");
  // 9:9/9 equals neither configured address, so the expected result is the first ADDRESS, not
  // 2:201/1.
  other.driver->aka = ftn_addr{9, 9, 9, 0};
  AreaDefaultSettings(other);
  EXPECT_EQ(SettingsOf(other)->aka.addr, (ftn_addr{2, 200, 1, 0}));
}

TEST_F(Settings, GroupByLetterAgainstGroupByPattern) {
  compile(
      "GROUP B\nMEMBERAREAS FIDO.*\nORIGIN Origin of B\nENDOFGROUP\n"
      "GROUP A\nORIGIN Origin of A\nENDOFGROUP\n");
  // FIDO.TEST fits both groups, by pattern B and by letter A. The order in the configuration
  // decides, and B is written first; the next test swaps the two.
  EXPECT_EQ(origin_of(area("FIDO.TEST", 'A')), "Origin of B") << "the earlier group by pattern wins";
  EXPECT_EQ(origin_of(area("OTHER.TEST", 'A')), "Origin of A");
  EXPECT_EQ(origin_of(area("NOGROUP.TEST")), "Global origin");
  // With letters switched off, an area that fits group A by its letter alone falls back to the
  // global origin.
  env.cfg.cfg.group_by_letter = 0;
  EXPECT_EQ(origin_of(area("OTHER.TEST2", 'A')), "Global origin");
}

TEST_F(Settings, AnEarlierLetterGroupWins) {
  compile(
      "GROUP A\nORIGIN Origin of A\nENDOFGROUP\n"
      "GROUP B\nMEMBERAREAS FIDO.*\nORIGIN Origin of B\nENDOFGROUP\n"
      "GROUP #7\nORIGIN Origin of seven\nENDOFGROUP\n");
  EXPECT_EQ(origin_of(area("FIDO.TEST", 'A')), "Origin of A");
  EXPECT_EQ(origin_of(area("FIDO.TEST2", 0x8000 | 7)), "Origin of B") << "#7 comes after B";
  EXPECT_EQ(origin_of(area("ELSE", 0x8000 | 7)), "Origin of seven");
}

// The program enters its areas after the configuration was loaded from its
// image, not compiled: the group items then come from the loaded image.
TEST(SettingsOfAnImage, GroupItemsComeFromTheLoadedImage) {
  ktr_test::ConfigSite site;
  site.write("kestro.cfg",
             "ADDRESS 2:200/1\nUSERNAME Jim\nORIGIN Global origin\n"
             "GROUP B\nMEMBERAREAS FIDO.*\nORIGIN Origin of B\nENDOFGROUP\n");
  ASSERT_EQ(site.run(), 1) << ktr_test::ConfigSite::output();
  ASSERT_TRUE(site.wrote && site.write_ok);
  site.start();
  ASSERT_EQ(site.read(), 0) << ktr_test::ConfigSite::output();
  // The second area in the same group shows that resolving the first did not use up the loaded
  // items.
  for (const char* id : {"FIDO.TEST", "FIDO.AGAIN"}) {
    SepArea driver;
    driver.area_kind = AREA_ECHO;
    driver.strings = {id, "", ""};
    driver.aka = ftn_addr{2, 200, 1, 0};
    Area a(&driver);
    AreaResolveSettings(a, RESOLVE_PLAIN);
    EXPECT_EQ(SettingsOf(a)->origin, "Origin of B") << id;
    // This area lives on the stack outside any ReaderEnv, so its settings record has to be deleted
    // here.
    delete SettingsOf(a);
    a.work = nullptr;
  }
}

TEST_F(Settings, UserNameWithAnAddressWhileReplying) {
  compile("GROUP U\nMEMBERAREAS REPLY.*\nUSERNAME Jim Reply, 2:345/6\nWRITETODEFAULT Sysop\nENDOFGROUP\n"
          "MAILLISTENTRY REPLY.LIST first@x.org second@x.org\nMAILLISTENTRY REPLY.ONE only@x.org\n");
  Area& a = area("REPLY.LIST");
  // In this mode the text is split at the comma: the name stays in username, and 2:345/6 becomes
  // both useraddr and aka.
  AreaResolveSettings(a, 103);
  EXPECT_EQ(SettingsOf(a)->username, "Jim Reply");
  EXPECT_EQ(SettingsOf(a)->useraddr, (ftn_addr{2, 345, 6, 0}));
  EXPECT_EQ(SettingsOf(a)->aka.addr, (ftn_addr{2, 345, 6, 0}));
  EXPECT_EQ(SettingsOf(a)->defaultto, "second@x.org") << "the mailing list's second text wins";
  // Resolving the same record again must undo the split: the whole text is the name once more and
  // useraddr returns to 2:200/1.
  AreaResolveSettings(a, RESOLVE_PLAIN);
  EXPECT_EQ(SettingsOf(a)->username, "Jim Reply, 2:345/6");
  EXPECT_EQ(SettingsOf(a)->useraddr, (ftn_addr{2, 200, 1, 0}));
  Area& one = area("REPLY.ONE");
  AreaResolveSettings(one, RESOLVE_PLAIN);
  EXPECT_EQ(SettingsOf(one)->defaultto, "only@x.org");
}

TEST_F(Settings, AGroupsLanguageFileIsLoadedWhenTheAreaIsEntered) {
  env.cfg.write("area.lng", "RENUMBER_NOT_POSSIBLE \"Hier geht das nicht\"\n");
  compile("GROUP L\nMEMBERAREAS L.*\nLOADLANGUAGE area.lng\nENDOFGROUP\n");
  InitLanguage();
  AreaResolveSettings(area("L.ONE"), RESOLVE_PLAIN);
  EXPECT_STREQ((*LANG)[LANG_RENUMBER_NOT_POSSIBLE], "Hier geht das nicht");
  // LANG is global and ReaderEnv does not restore it, so without this the German text would carry
  // over into later tests.
  LANG->reset_to_defaults();
}

TEST_F(Settings, ViewItemsOnlyWhenEntering) {
  compile("GROUP V\nMEMBERAREAS V.*\nVIEWALLQUOTES no\nTAGLINESON no\nENDOFGROUP\n");
  Area& a = area("V.ONE");
  // This mode takes TAGLINESON from the group but leaves VIEWALLQUOTES alone, so viewquote keeps
  // its default of 1.
  AreaResolveSettings(a, 109);
  EXPECT_EQ(SettingsOf(a)->viewquote, 1);
  EXPECT_EQ(SettingsOf(a)->tagon, 0);
  AreaResolveSettings(a, RESOLVE_PLAIN);
  EXPECT_EQ(SettingsOf(a)->viewquote, 0);
}

TEST_F(Settings, RandomOriginsAndOriginFiles) {
  env.cfg.write("origins.txt", "  \"From a file\"  \n");
  compile(
      "GROUP R\nMEMBERAREAS RANDOM.*\nORIGIN First\nORIGIN Second\nORIGIN Third\nENDOFGROUP\n"
      "GROUP F\nMEMBERAREAS FILE.*\nORIGIN @origins.txt\nENDOFGROUP\n"
      "GROUP M\nMEMBERAREAS MISSING.*\nORIGIN @nothere.txt\nENDOFGROUP\n");
  Area& r = area("RANDOM.ONE");
  std::set<std::string> seen;
  // With equal chances, 60 draws miss one of three origins less than once in a billion runs.
  for (int i = 0; i < 60; ++i) seen.insert(origin_of(r));
  EXPECT_EQ(seen, (std::set<std::string>{"First", "Second", "Third"}));

  Area& f = area("FILE.ONE");
  EXPECT_EQ(origin_of(f), "From a file");
  // The file is edited: its index is made anew.
  const std::string path = (env.cfg.dir / "origins.txt").string();
  ktr_test::write_file(path, "Edited line\n");
  // A stamp ten seconds ahead makes the text newer than an index written within the same second.
  set_mtime(path, time(nullptr) + 10);
  EXPECT_EQ(origin_of(f), "Edited line");
  EXPECT_EQ(origin_of(area("MISSING.ONE")), "@nothere.txt") << "a file that does not open leaves the text";
}

TEST_F(Settings, RandomLinesAndTheirIndex) {
  const std::string dir = env.cfg.dir.string();
  char buf[64];
  env.cfg.write("empty.txt", "");
  // The buffer is filled beforehand to show that an empty or missing file leaves it untouched.
  std::strcpy(buf, "kept");
  EXPECT_STREQ(GetRandomLine(buf, sizeof buf, "empty.txt"), "kept");
  EXPECT_STREQ(GetRandomLine(buf, sizeof buf, "missing.txt"), "kept");

  std::string many;
  for (int i = 0; i < 10; ++i) many += "line " + std::to_string(i) + "\n";
  // The 600 characters count as two entries, 511 x and 89 y, which with the ten short lines gives
  // 12. The 64-byte buffer then cuts either to 63 characters.
  many += std::string(511, 'x') + std::string(89, 'y') + "\n";  // read in pieces of 511
  env.cfg.write("many.txt", many);
  std::set<std::string> seen;
  for (int i = 0; i < 400; ++i) seen.insert(GetRandomLine(buf, sizeof buf, "many.txt"));
  EXPECT_EQ(seen.size(), 12u);
  EXPECT_TRUE(seen.count("line 3"));
  EXPECT_TRUE(seen.count(std::string(63, 'x')));
  EXPECT_TRUE(seen.count(std::string(63, 'y')));
  ASSERT_TRUE(fs::exists(dir + "/many.sdx"));
  EXPECT_EQ(fs::file_size(dir + "/many.sdx"), 4u * 13);  // 12 offsets and the size

  // The text replaced by a shorter one that carries an older stamp than the
  // index: the stale offsets are not trusted.
  ktr_test::write_file(dir + "/many.txt", "only\n");
  // By date alone the index would still look current. The size it recorded, 671 bytes against 5
  // now, gives it away.
  set_mtime(dir + "/many.txt", time(nullptr) - 1000);
  for (int i = 0; i < 20; ++i) EXPECT_STREQ(GetRandomLine(buf, sizeof buf, "many.txt"), "only");

  // An index that cannot be written still gives a line.
  env.cfg.write("two.txt", "one\ntwo\n");
  // A directory under the index's name keeps a file from being created there.
  fs::create_directory(dir + "/two.sdx");
  seen.clear();
  for (int i = 0; i < 100; ++i) seen.insert(GetRandomLine(buf, sizeof buf, "two.txt"));
  EXPECT_EQ(seen, (std::set<std::string>{"one", "two"}));
  // A damaged index is made anew.
  env.cfg.write("three.txt", "a\nb\nc\n");
  GetRandomLine(buf, sizeof buf, "three.txt");
  // The last four bytes hold 6, the true size of three.txt, so the size agrees and only the
  // offset, far past the end, shows the damage. The explicit length keeps the zero bytes in the
  // string.
  ktr_test::write_file(dir + "/three.sdx", std::string("\xff\xff\xff\x7f\x06\x00\x00\x00", 8));
  for (int i = 0; i < 20; ++i) {
    GetRandomLine(buf, sizeof buf, "three.txt");
    // The length check is needed because find also succeeds for an empty string.
    EXPECT_TRUE(std::string("abc").find(buf) != std::string::npos && std::strlen(buf) == 1) << buf;
  }
}

TEST(AkaSelection, MasksAndTheBestAddress) {
  ReaderEnv env;
  const struct Level {
    ftn_addr mask, addr;
    int level;
  } levels[] = {
      {{FTN_ANY, FTN_ANY, FTN_ANY, FTN_ANY}, {2, 200, 1, 5}, 4},
      {{2, 200, 1, 0}, {2, 200, 1, 0}, 4},
      {{2, 200, 1, 0}, {2, 200, 1, 3}, 3},
      {{2, 200, 1, 0}, {2, 200, 2, 0}, 2},
      {{2, 200, 1, 0}, {2, 201, 1, 0}, 1},
      {{2, 200, 1, 0}, {1, 200, 1, 0}, 0},
      {{0, 200, 1, 0}, {1, 200, 1, 0}, 4},  // a zone 0 is not compared
      {{2, 200, 1, 0}, {0, 200, 1, 0}, 4},
  };
  // The level counts the leading parts that agree: 2:200/1 against 2:200/2 shares zone and net,
  // giving 2, and a different zone gives 0.
  for (const Level& l : levels) EXPECT_EQ(MatchAddrLevel(l.mask, l.addr), l.level);

  env.cfg.compile(
      "ADDRESS 2:200/1\nADDRESS 1:100/1\nADDRESS 2:300/1\nADDRESS 3:30/3, 30\n"
      "ADDRESSMATCH 4:* 2:300/1\nADDRESSMATCH 5:* 9:9/9\n");
  ASSERT_EQ(env.cfg.cfg.aka.size(), 4u);
  const struct Best {
    const char* what;
    ftn_addr in, dest;
    int index;
    ftn_addr out;
  } best[] = {
      {"the zone of the destination", {2, 200, 1, 0}, {1, 234, 5, 0}, 1, {1, 100, 1, 0}},
      {"an address-match entry first", {2, 200, 1, 0}, {4, 1, 1, 0}, 2, {2, 300, 1, 0}},
      {"an entry naming no own address is passed over", {2, 200, 1, 0}, {5, 1, 1, 0}, 0, {2, 200, 1, 0}},
      {"the incoming address wins a tie", {2, 300, 1, 0}, {2, 400, 1, 0}, 2, {2, 300, 1, 0}},
      {"the earlier of equals", {9, 9, 9, 0}, {2, 400, 1, 0}, 0, {2, 200, 1, 0}},
      {"the same net", {2, 200, 1, 0}, {2, 300, 7, 0}, 2, {2, 300, 1, 0}},
      {"an address whose net is its number is passed over", {2, 200, 1, 0}, {3, 30, 5, 0}, 0, {2, 200, 1, 0}},
  };
  for (const Best& b : best) {
    // FindBestAka overwrites its first argument with the chosen address, so it gets a copy. For
    // 2:400/1 both zone 2 addresses reach level 1: incoming 2:300/1 keeps index 2, while incoming
    // 9:9/9 is not ours and yields index 0.
    ftn_addr addr = b.in;
    EXPECT_EQ(FindBestAka(addr, b.dest), b.index) << b.what;
    EXPECT_EQ(addr, b.out) << b.what;
  }
  ftn_addr gate;
  MakeZoneGateAddr(gate, 2, 1);
  EXPECT_EQ(gate, (ftn_addr{2, 2, 1, 0}));
  EXPECT_EQ(FindAka(ftn_addr{1, 100, 1, 0}), 1);
  // FindAka wants an exact match, so a differing point alone gives -1.
  EXPECT_EQ(FindAka(ftn_addr{1, 100, 1, 1}), -1);
  // A name not found returns the list's size, which is 0 for an empty list, so callers must
  // compare with the size before indexing.
  EXPECT_EQ(FindEchoId({}, "ANY"), 0u);
  EXPECT_EQ(FindEchoId({"ONE", "two"}, "TWO"), 1u);
  EXPECT_EQ(FindEchoId({"ONE", "two"}, "three"), 2u);
  KMsg m{};
  m.reply_to = 1;
  m.replies[29] = 2;
  m.reply_next = 3;
  ClearReplyLinks(m);
  EXPECT_EQ(m.reply_to + m.replies[29] + m.reply_next, 0u);
}

}  // namespace
