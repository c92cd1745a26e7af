// The text configurations of Squish and timEd beyond what the fixture sites
// show: the timEd list that crashexport writes from a crashmail
// configuration, whose JAM area then loads what crashmail tossed; the Squish
// user number that timEd sets reaching the Squish driver; the chain of
// included files (a file that includes itself, also through SQUISHCFG, and
// files that are not plain); the last-read file name; an XMail
// configuration named by timEd. Then, for the binary importers too: every
// DOS path through the letter map, and Maximus's area file named from the
// root.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <vector>

#include "msgbase/squish/squish_area.h"
#include "tests/importers/importer_site.h"
#include "tests/support/crashmail.h"

namespace {

using ktr_test::compile_site;
using ktr_test::DirForm;
using ktr_test::FixtureSites;
using ktr_test::ImportEnv;

const kmb_area* area_of(const char* echoid) {
  Area* a = AREAS.area_by_echoid(echoid);
  return a ? a->driver : nullptr;
}

// Opens the area and gives the position of its last message read (0: none).
uint32_t lastread_of(Area* area) {
  area->driver->open();
  const uint32_t n = area->driver->lastread_index;
  area->driver->close();
  return n;
}

TEST(TimEdPeer, CrashexportsListImportsAndItsJamAreaLoadsTossedMail) {
  if (!ktr_test::have_crashmail() || !ktr_test::have_program("crashexport")) GTEST_SKIP() << "no crashmail";
  ktr_test::TempDir dir;
  const std::string list = dir.file("timed.cfg");
  const std::string failed = ktr_test::crashexport_tossed_site(dir.path(), list, "TIMED");
  ASSERT_EQ(failed, "");
  // What the list holds: the empty description of the first lines must not
  // end them.
  ASSERT_NE(ktr_test::read_file(list).find("EchoArea \"\" FIDO.MSG"), std::string::npos) << ktr_test::read_file(list);

  ImportEnv env;
  env.compile("ADDRESS 9:999/999\nAREAFILE timEd -c" + list + "\n");
  EXPECT_EQ(CfgErrorCount, 0) << ImportEnv::output();
  EXPECT_EQ(ImportEnv::echo_ids(), "NETMAIL LINUX.ECHO FIDO.MSG BAD") << ktr_test::read_file(list);
  const kmb_area* net = area_of("NETMAIL");
  ASSERT_NE(net, nullptr);
  EXPECT_EQ(net->area_kind, uint32_t{AREA_NET});
  EXPECT_EQ(net->base_path(), dir.path() + "/Netmail/");
  const kmb_area* jam = area_of("LINUX.ECHO");
  ASSERT_NE(jam, nullptr);
  EXPECT_EQ(jam->msgbase_type, uint32_t{MT_JAM});
  EXPECT_EQ(jam->description(), "Linux; and more");
  EXPECT_EQ(jam->base_path(), dir.path() + "/Jam/Linux");
  EXPECT_EQ(jam->aka.make_string(), "2:250/1");
  EXPECT_EQ(area_of("FIDO.MSG")->msgbase_type, uint32_t{MT_OPUS});
  EXPECT_EQ(area_of("FIDO.MSG")->base_path(), dir.path() + "/Fido/Msg/");

  ktr_test::expect_jam_area_holds("LINUX.ECHO", "Sysop Name", "Tossed by crashmail", "Hello from the peer.");
}

// timEd's SQUISHOFFSET is the user number the configuration hands to the
// Squish driver: the areas of the Squish configuration it names open with
// that user's last-read mark.
TEST(TimEdSettings, TheSquishUserNumberReachesTheSquishDriver) {
  FixtureSites sites("timed");
  ASSERT_TRUE(sites.ok()) << sites.output();
  const std::string root = sites.copy("tossers", "lastread");
  // User 5 has read message 1 of SQ.SQUISH; the users before have not.
  ASSERT_TRUE(ktr_test::write_file(root + "/squish/bases/sqsq.sql", std::string(5 * 4, '\0') + std::string("\1\0\0\0", 4)));
  ImportEnv env;
  compile_site(env, sites.manifest("tossers"), root, DirForm::dos);
  ASSERT_EQ(env.cfg.squish_user, 5);
  Area* sq = AREAS.area_by_echoid("SQ.SQUISH");
  ASSERT_NE(sq, nullptr);
  kmb_settings = kmb_settings_t{};
  kmb_settings.user_names = {"Test User"};
  SquishInit(env.cfg.squish_path.c_str(), env.cfg.squish_user, 0, 1);
  EXPECT_EQ(lastread_of(sq), 1u);
  SquishExit();
  // The same base read as user 0 has nothing read.
  SquishInit(env.cfg.squish_path.c_str(), 0, 0, 1);
  EXPECT_EQ(lastread_of(sq), 0u);
  SquishExit();
  kmb_settings = kmb_settings_t{};
}

// Maximus puts the Squish path at its own directory: there the Squish
// driver finds its user in USER.BBS (the record's last-read number is the
// user's place in each .sql), reading the file and writing nothing.
TEST(MaximusSettings, TheSquishUserFileIsWhereMaximusPutTheSquishPath) {
  FixtureSites sites("maximus");
  ASSERT_TRUE(sites.ok()) << sites.output();
  for (const char* site : {"v2", "v3"}) {
    const std::string root = sites.root(site);
    ImportEnv env;
    compile_site(env, sites.manifest(site), root, DirForm::dos);
    const auto before = ktr_test::tree_bytes(root);
    kmb_settings = kmb_settings_t{};
    kmb_settings.user_names = {"Test User"};
    SquishInit(env.cfg.squish_path.c_str(), -1, 0, 1);
    ASSERT_NE(SquishWideState(), nullptr);
    EXPECT_EQ(SquishWideState()->user_number, 7u) << site;
    SquishExit();
    kmb_settings = kmb_settings_t{};
    EXPECT_EQ(ktr_test::tree_bytes(root), before) << site;
  }
}

// With NOCHK on the AREAFILE line, the files read become no dependencies
// of the compiled configuration; the importers that timEd runs get only
// their own text, so their files are dependencies all the same.
TEST(TextConfigs, NochkKeepsTheLinesFilesOutOfTheDependencies) {
  const struct {
    const char* program;
    const char* site;
    const char* extra;
    std::vector<std::string> wanted, unwanted;
  } cases[] = {
      {"squish", "plain", "", {"squish.cfg", "areas2.cfg", "areas.bbs"}, {}},
      {"squish", "plain", " -NOCHK", {}, {"squish.cfg", "areas2.cfg", "areas.bbs"}},
      {"timed", "tossers", "", {"timed.cfg", "more.cfg", "squish.cfg", "fmail.cfg", "setup.ge", "imail.cf"}, {}},
      {"timed", "tossers", " /NOCHK", {"squish.cfg", "areas.bbs", "fmail.cfg", "setup.ge", "imail.cf"},
       {"timed.cfg", "more.cfg"}},
  };
  for (const auto& c : cases) {
    FixtureSites sites(c.program);
    ASSERT_TRUE(sites.ok()) << sites.output();
    ktr_test::Manifest m = sites.manifest(c.site);
    m.args += c.extra;
    ImportEnv env;
    compile_site(env, m, sites.root(c.site), DirForm::dos);
    std::string deps;
    for (const FileDependency& d : CfgDependencies()) deps += d.path + "\n";
    for (char& ch : deps) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    SCOPED_TRACE(std::string(c.program) + c.extra);
    for (const std::string& w : c.wanted) EXPECT_NE(deps.find("/" + w + "\n"), std::string::npos) << w << "\n" << deps;
    for (const std::string& u : c.unwanted) EXPECT_EQ(deps.find("/" + u + "\n"), std::string::npos) << u << "\n" << deps;
  }
}

// A file that includes itself, directly or through another, or that timEd
// names as the Squish configuration while it is being read, is read once
// and reported on one line; a name that is no plain file (a device, a
// directory) is reported and never read.
TEST(TextConfigs, IncludeChainsAreReadOnceAndOnlyPlainFiles) {
  const struct {
    const char* program;
    const char* main;
    const char* other;
    const char* report;  // the file the one line names
    const char* areas;
  } cases[] = {
      {"Squish", "EchoArea A1 /srv/a1\nInclude other.cfg\nEchoArea A2 /srv/a2\n",
       "EchoArea B1 /srv/b1\nInclude squish.cfg\n", "squish.cfg", "A1 B1 A2"},
      {"Squish", "EchoArea A1 /srv/a1\nInclude squish.cfg\nEchoArea A2 /srv/a2\n", "", "squish.cfg", "A1 A2"},
      {"Squish", "EchoArea A1 /srv/a1\nInclude /dev/zero\nInclude /dev\nEchoArea A2 /srv/a2\n", "", "/dev/zero",
       "A1 A2"},
      {"timEd", "EchoArea a A1 /srv/a1\nSquishCfg {dir}/other.cfg\nEchoArea a A2 /srv/a2\n",
       "EchoArea B1 /srv/b1\nInclude timed.cfg\n", "timed.cfg", "A1 B1 A2"},
      {"timEd", "EchoArea a A1 /srv/a1\nSquishCfg {dir}/timed.cfg\nInclude timed.cfg\nEchoArea a A2 /srv/a2\n", "",
       "timed.cfg", "A1 A2"},
      {"timEd", "EchoArea a A1 /srv/a1\nSquishCfg /dev/zero\nEchoArea a A2 /srv/a2\n", "", "/dev/zero", "A1 A2"},
  };
  for (const auto& c : cases) {
    ImportEnv env;
    const std::string dir = env.dir.string();
    const std::string main = std::string(c.program) == "Squish" ? "squish.cfg" : "timed.cfg";
    env.write(main, ktr_test::replace_all(c.main, "{dir}", dir));
    env.write("other.cfg", c.other);
    env.compile("AREAFILE " + std::string(c.program) + " " + dir + "\n");
    SCOPED_TRACE(std::string(c.program) + ": " + c.main);
    EXPECT_EQ(ImportEnv::echo_ids(), c.areas);
    const std::string out = ImportEnv::output();
    EXPECT_NE(out.find(c.report), std::string::npos) << out;
    EXPECT_GE(CfgErrorCount, 1) << out;
  }
}

// The last-read file is made in every *.MSG area's directory, so LASTREAD
// takes a plain file name only; a path is reported and the name stays.
TEST(TimEdSettings, LastReadTakesAPlainFileNameOnly) {
  const struct {
    const char* value;
    bool taken;
  } cases[] = {{"TIMED.LR", true},     {"lastread", true},       {"../../etc/passwd", false},
               {"C:\\LR\\LAST", false}, {"sub/lastread", false}, {"..", false},
               {"D:LASTREAD", false}};
  for (const auto& c : cases) {
    ImportEnv env;
    env.write("timed.cfg", std::string("LastRead ") + c.value + "\r\nEchoArea a A1 /srv/a1\r\n");
    env.compile("AREAFILE timEd " + env.dir.string() + "\n");
    EXPECT_EQ(env.cfg.lastread_name, c.taken ? c.value : "LASTREAD") << c.value;
    EXPECT_EQ(CfgErrorCount, c.taken ? 0 : 1) << c.value << ImportEnv::output();
    EXPECT_EQ(ImportEnv::echo_ids(), "A1") << c.value;
  }
}

// An XMailCfg line runs the XMail importer over the directory of the file
// it names: XMail's own site (of the BBS fixture script) gives through
// timEd the areas, addresses, origins and Hudson path it gives by itself.
TEST(TimEdSettings, XMailCfgReadsTheXMailSite) {
  FixtureSites sites("", "tests/fixtures/importers/make_importers.py");
  ASSERT_TRUE(sites.ok()) << sites.output();
  const ktr_test::Manifest m = sites.manifest("xmail-plain");
  const std::string root = sites.root("xmail-plain");
  std::filesystem::create_directories(root + "/timed");
  ASSERT_TRUE(ktr_test::write_file(root + "/timed/timed.cfg", "XMailCfg " + m.dir_dos + "\\XMAIL.CFG\r\n"));
  const auto before = ktr_test::tree_bytes(root);
  ImportEnv env;
  std::string config;
  for (const std::string& line : m.config) config += line + "\n";
  env.compile("ADDRESS 9:999/999\nMAPDRIVELETTER C " + root + "\n" + config + "AREAFILE timEd " + root + "/timed\n");
  EXPECT_EQ(CfgErrorCount, 0) << ImportEnv::output();
  expect_areas(m, env.cfg, "timEd over XMail");
  expect_settings(m, env.cfg, "timEd over XMail");
  EXPECT_EQ(ktr_test::tree_bytes(root), before);
}

// With drive C mapped to the letter D, every DOS path that the records
// give (area paths, and the Hudson and JAM paths an importer fills) comes
// out with D: in front: nothing bypasses the map.
TEST(LetterMap, EveryRecordPathGoesThroughTheMap) {
  const struct {
    const char* program;
    const char* site;
    DirForm form;
  } cases[] = {{"fmail", "v116", DirForm::linux},   {"gecho", "v120", DirForm::linux},
               {"gecho", "v101", DirForm::linux},   {"imail", "rev5", DirForm::linux},
               {"maximus", "v2", DirForm::linux},   {"maximus", "v3_relative_name", DirForm::linux},
               {"squish", "plain", DirForm::linux}, {"timed", "env", DirForm::env_linux}};
  for (const auto& c : cases) {
    FixtureSites sites(c.program);
    ASSERT_TRUE(sites.ok()) << sites.output();
    const ktr_test::Manifest m = sites.manifest(c.site);
    const std::string root = sites.root(c.site);
    ImportEnv env;
    compile_site(env, m, root, c.form, "MAPDRIVELETTER C D\n");
    SCOPED_TRACE(std::string(c.program) + " " + c.site);
    ASSERT_GT(AREAS.count(), 0u) << ImportEnv::output();
    size_t mapped = 0;
    for (uint32_t i = 0; i < AREAS.count(); ++i) {
      const kmb_area& d = *AREAS.area_at(i)->driver;
      if (d.msgbase_type & (MT_HUDSON | MT_PCBOARD)) continue;
      const std::string& p = d.base_path();
      // A path relative to the program's directory lies below the site.
      if (p.compare(0, root.size(), root) == 0 || p[0] == '1') continue;
      EXPECT_EQ(p.substr(0, 2), "D:") << d.echo_id() << " " << p;
      ++mapped;
    }
    EXPECT_GT(mapped, 0u);
    for (const auto& [name, field] :
         {std::pair{"hudsonpath", &env.cfg.hudsonpath}, std::pair{"jampath", &env.cfg.jampath}}) {
      if (m.paths.count(name)) {
        EXPECT_EQ(field->substr(0, 2), "D:") << name << " " << *field;
      }
    }
  }
}

// MAX.PRM of version 3 may name its area file from the root: that name
// stands as it is, and is not put inside the Maximus directory.
TEST(Maximus, AnAreaFileNamedFromTheRootStands) {
  FixtureSites sites("maximus");
  ASSERT_TRUE(sites.ok()) << sites.output();
  const std::string root = sites.copy("v3", "rooted");
  const std::string elsewhere = root + "/elsewhere";
  std::filesystem::create_directories(elsewhere);
  std::filesystem::rename(root + "/max/marea.dat", elsewhere + "/marea.dat");
  // Both MAREA.DAT in the Maximus directory (which chooses version 3) and
  // the one MAX.PRM names must exist; the one in the directory is empty.
  ASSERT_TRUE(ktr_test::write_file(root + "/max/marea.dat", ""));
  std::string prm = ktr_test::read_file(root + "/max/max.prm");
  const std::string old_name = "C:\\MAX\\MAREA";
  const size_t at = prm.find(old_name);
  ASSERT_NE(at, std::string::npos);
  prm.replace(at, old_name.size(), elsewhere + "/MAREA");
  ASSERT_TRUE(ktr_test::write_file(root + "/max/max.prm", prm));
  const ktr_test::Manifest m = sites.manifest("v3");
  ImportEnv env;
  compile_site(env, m, root, DirForm::dos);
  ktr_test::expect_areas(m, env.cfg, "MAREA.DAT named from the root");
  EXPECT_EQ(CfgErrorCount, 0) << ImportEnv::output();
}

}  // namespace
