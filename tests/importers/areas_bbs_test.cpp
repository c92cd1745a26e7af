// AREAS.BBS-format files: the entries of one file as a table of lines and
// the areas they give, origins across two files, the echo list's look-up by
// path, the dependency of the compiled configuration, quick install's direct
// call, and the file that crashexport writes from a crashmail configuration
// of ours, whose JAM area then loads what crashmail tossed into it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <string>
#include <vector>

#include "config/areafile_settings.h"
#include "tests/importers/importer_site.h"
#include "tests/support/crashmail.h"

namespace {

using ktr_test::ImportEnv;

const kmb_area* area_of(const char* echoid) {
  Area* a = AREAS.area_by_echoid(echoid);
  return a ? a->driver : nullptr;
}

TEST(AreasBbs, EachKindOfLineGivesItsArea) {
  ImportEnv env;
  const std::string long_line = "/srv/fido/long LONG.LIST" + [] {
    std::string nodes;
    for (int i = 1; i <= 60; ++i) nodes += " 2:345/" + std::to_string(i);
    return nodes;
  }();
  ASSERT_GT(long_line.size(), 300u);
  const std::string file = env.write("areas.bbs",
                                     "; AREAS.BBS of a test site\r\n"
                                     "The site's origin ! 2:280/1\r\n"
                                     "123 MYECHO 2:280/1 2:280/2\r\n"
                                     "0 ZERO\r\n"
                                     "200 B200\r\n201 B201\r\n500 B500\r\n501 B501\r\n"
                                     "c:/msg/echo myecho2 2:280/1 ; My description\r\n"
                                     "$/srv/Squish/Linux/ SQ.ECHO\r\n"
                                     "!/srv/Jam/Linux JAM.ECHO\r\n"
                                     "!/srv/Jam/Bang bang!tag\r\n"
                                     "/srv/Fido/Mixed mixed.case ;" + std::string(50, 'd') + "   \r\n"
                                     "% percent\r\n- dash\r\n# hash\r\nP /srv/pass PASS1\r\n"
                                     "PASSTHRU PASS2\r\npassthru PASS3\r\n"
                                     "/srv/no/tag\r\n" +
                                         long_line + "\r\n\x1a");
  env.compile("AREAFILE AreasBBS " + file + "\n");
  ASSERT_EQ(CfgErrorCount, 0) << ImportEnv::output();

  const struct {
    const char* echoid;
    uint32_t type;
    uint32_t board;
    const char* path;  // the base path the area list holds (null: a board)
    const char* desc;
  } cases[] = {
      {"MYECHO", MT_HUDSON, 123, nullptr, "MYECHO"},
      {"ZERO", MT_OPUS, 0, "0/", "ZERO"},
      {"B200", MT_HUDSON, 200, nullptr, "B200"},
      {"B201", MT_KESTBASE, 201, nullptr, "B201"},
      {"B500", MT_KESTBASE, 500, nullptr, "B500"},
      {"B501", MT_OPUS, 501, "501/", "B501"},
      // The tag is upper-cased, the path keeps its case.
      {"MYECHO2", MT_OPUS, 0, "C:/msg/echo/", "My description"},
      {"SQ.ECHO", MT_SQUISH, 0, "/srv/Squish/Linux", "SQ.ECHO"},
      {"JAM.ECHO", MT_JAM, 0, "/srv/Jam/Linux", "JAM.ECHO"},
      // A JAM line is never an origin line, whatever its tag holds.
      {"BANG!TAG", MT_JAM, 0, "/srv/Jam/Bang", "BANG!TAG"},
      {"MIXED.CASE", MT_OPUS, 0, "/srv/Fido/Mixed/", "dddddddddddddddddddddddddddddddddddddddddddd"},
      {"LONG.LIST", MT_OPUS, 0, "/srv/fido/long/", "LONG.LIST"},
  };
  EXPECT_EQ(AREAS.count(), std::size(cases)) << ImportEnv::echo_ids();
  ASSERT_EQ(env.cfg.origins.size(), 1u);
  EXPECT_EQ(env.cfg.origins[0], "The site's origin ");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.echoid);
    const kmb_area* a = area_of(c.echoid);
    ASSERT_NE(a, nullptr) << ImportEnv::echo_ids();
    EXPECT_EQ(a->msgbase_type, c.type);
    EXPECT_EQ(a->board, c.board);
    if (c.path) {
      EXPECT_EQ(a->base_path(), c.path);
    }
    EXPECT_EQ(a->description(), c.desc);
    EXPECT_EQ(a->area_kind, uint32_t{AREA_ECHO});
    EXPECT_EQ(a->origin_index, 0u);
    EXPECT_EQ(a->default_attr.word[0], env.cfg.attr_echo.word[0]);
  }
  // The tail of the long line is no line of its own.
  for (const char* not_there : {"2:345/7", "PASS1", "PASS2", "PASS3", "PERCENT", "DASH"})
    EXPECT_EQ(area_of(not_there), nullptr) << not_there;
}

TEST(AreasBbs, OriginsCarryAcrossTheFilesOfOneLine) {
  ImportEnv env;
  const std::string first = env.write("first.bbs", "/srv/a FIRST.ECHO\n");
  const std::string second = env.write("second.bbs", "Second file's origin ! 1:1/1\n/srv/b SECOND.ECHO\n");
  env.compile("AREAFILE AreasBBS " + first + "\n");
  ASSERT_NE(area_of("FIRST.ECHO"), nullptr);
  EXPECT_EQ(area_of("FIRST.ECHO")->origin_index, 0u);
  EXPECT_TRUE(env.cfg.origins.empty());

  ImportEnv both;
  both.write("first.bbs", "/srv/a FIRST.ECHO\n");
  both.write("second.bbs", "Second file's origin ! 1:1/1\n/srv/b SECOND.ECHO\n");
  both.compile("ORIGIN A configured origin\nAREAFILE AreasBBS " + (both.dir / "first.bbs").string() + " -X /NOCHK " +
               (both.dir / "second.bbs").string() + "\n");
  ASSERT_EQ(AREAS.count(), 2u) << ImportEnv::echo_ids();
  ASSERT_EQ(both.cfg.origins.size(), 2u);
  EXPECT_EQ(both.cfg.origins[1], "Second file's origin ");
  // The first file's entries are handed over again after the second and
  // merged, now with the second file's origin.
  EXPECT_EQ(area_of("FIRST.ECHO")->origin_index, 1u);
  EXPECT_EQ(area_of("SECOND.ECHO")->origin_index, 1u);
}

TEST(AreasBbs, NamesThatAreNoFilesAddNothing) {
  ImportEnv env;
  env.write("areas.bbs", "/srv/a A.ECHO\n");
  for (const std::string& args : {std::string(""), std::string("-S /NOCHK"), std::string("missing.bbs"),
                                  (env.dir / "missing.bbs").string()}) {
    env.compile("AREAFILE AreasBBS " + args + "\n");
    EXPECT_EQ(AREAS.count(), 0u) << args;
  }
  // A relative name is taken inside AREAPATH.
  env.compile("AREAPATH " + env.dir.string() + "\nAREAFILE AreasBBS areas.bbs\n");
  EXPECT_NE(area_of("A.ECHO"), nullptr);
}

TEST(AreasBbs, TheFileIsADependencyUnlessNochkSaysOtherwise) {
  ImportEnv env;
  const std::string file = env.write("areas.bbs", "/srv/a A.ECHO\n");
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  utimbuf old{st.st_atime - 3600, st.st_mtime - 3600};
  ASSERT_EQ(utime(file.c_str(), &old), 0);
  env.compile("AREAFILE AreasBBS " + file + "\n");
  auto recorded = [&]() -> const FileDependency* {
    for (const FileDependency& d : CfgDependencies())
      if (d.path == file) return &d;
    return nullptr;
  };
  ASSERT_NE(recorded(), nullptr);
  const file_stamp stamp = recorded()->stamp;
  // Touching the file makes its stamp differ from the recorded one, which
  // is what makes the compiled configuration out of date.
  ASSERT_EQ(utime(file.c_str(), nullptr), 0);
  CfgDependencies().clear();
  AddFileDependency(file.c_str(), 0);
  EXPECT_NE(CfgDependencies().back().stamp, stamp);

  CfgDependencies().clear();
  env.compile("AREAFILE AreasBBS /NOCHK " + file + "\n");
  EXPECT_EQ(recorded(), nullptr);
  EXPECT_NE(area_of("A.ECHO"), nullptr);
  CfgDependencies().clear();
  env.compile("AREAFILE AreasBBS " + file + " -nochk\n");
  EXPECT_EQ(recorded(), nullptr);
}

// Entries keep '!', '$' and a trailing separator; area paths have lost them
// and may differ in case and separators: the same base is found all the
// same, and a set description stays.
TEST(EchoList, FindsTheEntryOfABaseByItsPath) {
  ImportEnv env;
  EchoListClass& list = env.af.echo_list;
  std::string tag, desc;
  EXPECT_EQ(list.find_by_path(tag, "/srv/a", desc), 0);
  list.add_echo("JAM.ECHO", "!C:\\FD\\JAM\\FIDO\\", "Jam described");
  list.add_echo("SQ.ECHO", "$/srv/squish/linux/", nullptr);
  list.add_echo("MSG.ECHO", "C:\\FD\\MAIL\\LINUX", "Msg described");
  list.add_echo("BOARD.ECHO", "12", nullptr);
  list.add_echo("LATER.ECHO", "c:/fd/mail/linux/", nullptr);
  const struct {
    const char* path;
    const char* tag;  // null: none
  } cases[] = {
      {"C:/FD/JAM/FIDO", "JAM.ECHO"},      {"c:\\fd\\jam\\fido", "JAM.ECHO"},
      {"/srv/squish/linux", "SQ.ECHO"},    {"/SRV/SQUISH/LINUX/", "SQ.ECHO"},
      {"C:/FD/MAIL/LINUX/", "MSG.ECHO"},   {"C:/FD/MAIL/LINUX", "MSG.ECHO"},
      {"12", "BOARD.ECHO"},                {"C:/FD/MAIL/LINUX2/", nullptr},
      {"C:/FD/JAM", nullptr},              {"!C:/FD/JAM/FIDO/X", nullptr},
  };
  for (const auto& c : cases) {
    tag.clear();
    desc.clear();
    EXPECT_EQ(list.find_by_path(tag, c.path, desc), c.tag ? 1 : 0) << c.path;
    if (c.tag) {
      EXPECT_EQ(tag, c.tag) << c.path;
    }
  }
  desc = "Already set";
  ASSERT_EQ(list.find_by_path(tag, "C:/FD/JAM/FIDO", desc), 1);
  EXPECT_EQ(desc, "Already set");
  desc = "   ";
  ASSERT_EQ(list.find_by_path(tag, "C:/FD/JAM/FIDO", desc), 1);
  EXPECT_EQ(desc, "Jam described");

  // A description entry gives entries without a description theirs.
  list.add_desc("desc.echo", "From the description list");
  list.add_echo("DESC.ECHO", "/srv/d", nullptr);
  EXPECT_EQ(list.get_echo(list.echo_count() - 1)->desc, "From the description list");
  ASSERT_NE(list.find_desc("DESC.ECHO"), nullptr);
  list.free_all();
  EXPECT_EQ(list.echo_count(), 0u);
  EXPECT_EQ(list.desc_count(), 0u);
  EXPECT_EQ(list.find_by_path(tag, "12", desc), 0);
  EXPECT_EQ(list.find_desc("DESC.ECHO"), nullptr);
}

TEST(EchoList, KeepsEveryEntryAtAnyCount) {
  ImportEnv env;
  EchoListClass& list = env.af.echo_list;
  for (int i = 0; i < 160; ++i) list.add_echo(("E" + std::to_string(i)).c_str(), ("/srv/e" + std::to_string(i)).c_str(), nullptr);
  ASSERT_EQ(list.echo_count(), 160u);
  for (int i : {0, 49, 50, 51, 99, 100, 159}) {
    std::string tag, desc;
    ASSERT_EQ(list.find_by_path(tag, "/srv/e" + std::to_string(i) + "/", desc), 1);
    EXPECT_EQ(tag, "E" + std::to_string(i));
  }
  // A description of 45 characters or more keeps its first 44, without
  // trailing blanks.
  list.add_echo("LONG", "/srv/long", ("   " + std::string(43, 'x') + "  tail").c_str());
  EXPECT_EQ(list.get_echo(160)->desc, std::string(43, 'x'));
}

// Quick install reads the AREAS.BBS the user names straight away: without
// the fill the slots are null and nothing breaks; with the one fill the
// AREAFILE handler makes, the areas come with the configured settings.
TEST(AreasBbs, QuickInstallCallsTheImporterDirectly) {
  ImportEnv env;
  const std::string file = env.write("areas.bbs", "/srv/a A.ECHO\n!/srv/j J.ECHO\n");
  std::string name = file;
  kareafile fresh;
  AFILE = &fresh;
  fresh.read_areasbbs(name.data());
  EXPECT_EQ(AREAS.count(), 2u);

  AREAS.reset();
  kareafile filled;
  AFILE = &filled;
  env.cfg.fidomsgtype = MT_FTS1;
  FillAreafileSettings(filled);
  EXPECT_EQ(filled.areapath, &env.cfg.area_path);
  EXPECT_EQ(filled.hudsonpath, &env.cfg.hudsonpath);
  name = file;
  filled.read_areasbbs(name.data());
  ASSERT_NE(area_of("A.ECHO"), nullptr);
  EXPECT_EQ(area_of("A.ECHO")->msgbase_type, uint32_t{MT_FTS1});
  EXPECT_EQ(area_of("J.ECHO")->msgbase_type, uint32_t{MT_JAM});
  AFILE = &env.af;
}

// crashexport writes AREAS.BBS from a crashmail configuration of JAM, *.MSG
// and pass-through areas; the import gives the tags, the Linux paths as
// spelled, crashexport's origin line and no pass-through area, and our JAM
// driver loads what crashmail tossed into the imported area.
TEST(AreasBbsPeer, CrashexportsListImportsAndItsJamAreaLoadsTossedMail) {
  if (!ktr_test::have_crashmail() || !ktr_test::have_program("crashexport")) GTEST_SKIP() << "no crashmail";
  ktr_test::TempDir dir;
  const std::string list = dir.file("areas.bbs");
  const std::string failed = ktr_test::crashexport_tossed_site(dir.path(), list, "AREASBBS");
  ASSERT_EQ(failed, "");

  ImportEnv env;
  env.compile("AREAFILE AreasBBS " + list + "\n");
  EXPECT_EQ(CfgErrorCount, 0) << ImportEnv::output();
  EXPECT_EQ(ImportEnv::echo_ids(), "LINUX.ECHO FIDO.MSG BAD") << ktr_test::read_file(list);
  ASSERT_EQ(env.cfg.origins.size(), 1u);
  EXPECT_EQ(env.cfg.origins[0], "Default origin ");
  const kmb_area* jam = area_of("LINUX.ECHO");
  ASSERT_NE(jam, nullptr);
  EXPECT_EQ(jam->msgbase_type, uint32_t{MT_JAM});
  EXPECT_EQ(jam->base_path(), dir.path() + "/Jam/Linux");
  EXPECT_EQ(jam->origin_index, 0u);
  EXPECT_EQ(area_of("FIDO.MSG")->base_path(), dir.path() + "/Fido/Msg/");
  EXPECT_EQ(area_of("FIDO.MSG")->msgbase_type, uint32_t{MT_OPUS});

  ktr_test::expect_jam_area_holds("LINUX.ECHO", "Sysop Name", "Tossed by crashmail", "Hello from the peer.");
}

// A tag that holds a '!' in the list crashexport writes: its JAM area's
// line "!<path> <tag>" gives the area, and no origin.
TEST(AreasBbsPeer, AJamAreaWhoseTagHoldsABangIsNoOriginLine) {
  if (!ktr_test::have_crashmail() || !ktr_test::have_program("crashexport")) GTEST_SKIP() << "no crashmail";
  ktr_test::TempDir dir;
  ktr_test::CrashmailConfig c;
  c.areas = {{"NETMAIL", "MSG", dir.path() + "/Netmail", ""},
             {"EXCLAIM!TAG", "JAM", dir.path() + "/Jam/Excl", ""},
             {"PLAIN.JAM", "JAM", dir.path() + "/Jam/Plain", ""}};
  ktr_test::CrashmailSite site(dir.path(), c);
  const std::string list = dir.file("areas.bbs");
  ASSERT_EQ(site.run({"crashexport", site.prefs_path(), list, "AREASBBS"}), 0) << site.output();
  const std::string text = ktr_test::read_file(list);
  ASSERT_NE(text.find("!" + dir.path() + "/Jam/Excl EXCLAIM!TAG"), std::string::npos) << text;

  ImportEnv env;
  env.compile("AREAFILE AreasBBS " + list + "\n");
  EXPECT_EQ(CfgErrorCount, 0) << ImportEnv::output();
  const kmb_area* bang = area_of("EXCLAIM!TAG");
  ASSERT_NE(bang, nullptr) << ImportEnv::echo_ids() << "\n" << text;
  EXPECT_EQ(bang->msgbase_type, uint32_t{MT_JAM});
  EXPECT_EQ(bang->base_path(), dir.path() + "/Jam/Excl");
  ASSERT_NE(area_of("PLAIN.JAM"), nullptr);
  // crashexport's own origin line is the only one.
  for (const std::string& o : env.cfg.origins) EXPECT_EQ(o.find("EXCLAIM"), std::string::npos) << o;
  for (const char* tag : {"EXCLAIM!TAG", "PLAIN.JAM"}) EXPECT_EQ(area_of(tag)->origin_index, area_of("PLAIN.JAM")->origin_index);
}

}  // namespace
