// Area definitions from AREA, AREADEF, AREASEP, AREADESC, AREAFILE and
// ECHOLIST lines: types, paths, automatic echo ids, renames, exclusion,
// merging, and the reports of lines that define nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "config/area_factory.h"
#include "config/cfg_paths.h"
#include "config/kareafile.h"
#include "foundation/util/ktag.h"
#include "foundation/util/paths.h"
#include "msgbase/ezycom/ezycom_area.h"
#include "msgbase/fido/fido_area.h"
#include "msgbase/hudson/hudson_area.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/squish/squish_area.h"
#include "msgbase/wildcat/wildcat_area.h"
#include "msgbase/xbbs/xbbs_area.h"
#include "tests/config/cfg_test_env.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"

namespace {

const kmb_area& drv(const char* echoid) {
  Area* a = AREAS.area_by_echoid(echoid);
  EXPECT_NE(a, nullptr) << echoid;
  static SepArea none;
  return a ? *a->driver : none;
}

TEST(CfgAreaLines, TypesPathsAndKinds) {
  CfgEnv env;
  env.compile(
      "ADDRESS 2:1/1\nAKA 2:1/2\n"
      "AREA JAM.ONE \"The first one\" J C:\\MAIL/JAM\\ONE\\ PVT 1\n"
      "AREA MSG.ONE desc F C:\\MAIL\\MSG\n"
      "AREA LNX.ONE desc J /var/spool/fido/echo/\n"
      "AREA LNX.MSG desc S /var/spool/fido/Net Mail\n"
      "AREA NET.ONE desc JN /var/spool/fido/net\n"
      "AREA LOC.ONE desc JL /var/spool/fido/local\n"
      "AREA EZY.ONE desc E 7\n"
      "AREA HUD.ONE desc HN 12\n"
      "AREA SEP.ONE desc - ignored\n"
      "AREA SQ.ONE desc M /var/sq/one\n");
  EXPECT_EQ(CfgErrorCount, 0) << CfgEnv::output();
  EXPECT_EQ(drv("JAM.ONE").base_path(), "C:/MAIL/JAM/ONE");
  EXPECT_EQ(drv("JAM.ONE").description(), "The first one");
  EXPECT_EQ(drv("JAM.ONE").default_attr.word[0], ATTR_LOC | ATTR_PVT);
  EXPECT_EQ(drv("JAM.ONE").aka, (ftn_addr{2, 1, 2, 0}));
  EXPECT_EQ(drv("MSG.ONE").base_path(), "C:/MAIL/MSG/");
  EXPECT_EQ(drv("MSG.ONE").msgbase_type, MT_OPUS);
  EXPECT_EQ(drv("MSG.ONE").aka, (ftn_addr{2, 1, 1, 0}));
  // Linux paths stay Linux paths, with their case.
  EXPECT_EQ(drv("LNX.ONE").base_path(), "/var/spool/fido/echo");
  EXPECT_EQ(drv("LNX.MSG").base_path(), "/var/spool/fido/Net/");
  EXPECT_EQ(drv("LNX.MSG").msgbase_type, MT_FTS1);
  EXPECT_EQ(drv("NET.ONE").area_kind, AREA_NET);
  EXPECT_EQ(drv("LOC.ONE").area_kind, AREA_LOCAL);
  EXPECT_EQ(drv("EZY.ONE").msgbase_type, MT_EZYCOM);
  EXPECT_EQ(drv("EZY.ONE").area_kind, AREA_ECHO);  // "E" alone: an Ezycom echo area
  EXPECT_EQ(drv("EZY.ONE").base_path(), "7");
  EXPECT_EQ(drv("HUD.ONE").board, 12u);
  EXPECT_EQ(drv("HUD.ONE").area_kind, AREA_NET);
  EXPECT_EQ(drv("SEP.ONE").msgbase_type, MT_SEPARATOR);
  EXPECT_EQ(AREAS.types_in_use, MT_JAM | MT_OPUS | MT_FTS1 | MT_EZYCOM | MT_HUDSON | MT_SEPARATOR | MT_SQUISH);
  // The factory: the real drivers, a plain refusal for a format it does not know.
  EXPECT_NE(dynamic_cast<const JamArea*>(&drv("JAM.ONE")), nullptr);
  EXPECT_NE(dynamic_cast<const FidoArea*>(&drv("MSG.ONE")), nullptr);
  EXPECT_NE(dynamic_cast<const SepArea*>(&drv("SEP.ONE")), nullptr);
  EXPECT_NE(dynamic_cast<const HudsArea*>(&drv("HUD.ONE")), nullptr);
  EXPECT_NE(dynamic_cast<const SquishArea*>(&drv("SQ.ONE")), nullptr);
  EXPECT_NE(dynamic_cast<const EzycomArea*>(&drv("EZY.ONE")), nullptr);
  std::unique_ptr<kmb_area> unknown = MakeAreaDriver(0x4000);
  ASSERT_NE(dynamic_cast<UnavailableArea*>(unknown.get()), nullptr);
  KTag list;
  unknown->msgno_list = &list;
  unknown->open();
  EXPECT_EQ(dynamic_cast<UnavailableArea&>(*unknown).refused_opens, 1);
  EXPECT_EQ(list.count(), 0u);
  unknown->close();
}

TEST(CfgAreaLines, AreadefAndAreasep) {
  CfgEnv env;
  env.compile(
      "ADDRESS 2:1/1\n"
      "AREADEF NET.MAIL \"Net mail\" A Net Jam /fido/netmail . PVT \"My origin\"\n"
      "AREADEF EMAIL.ONE desc #3 EMail Fido /fido/email 2:9/9\n"
      "AREADEF NEWS.ONE desc - News Squish /fido/news\n"
      "AREADEF HUD.OK desc - Echo Hudson 200\n"
      "AREADEF HUD.BAD desc - Echo Hudson 201\n"
      "AREADEF EZY.BAD desc - Echo Ezycom 1537\n"
      "AREADEF BAD.TYPE desc - Echo Gopher /x\n"
      "AREADEF BAD.KIND desc - Weird Jam /x\n"
      "AREADEF NO.PATH desc - Echo Jam\n"
      "AREASEP SEP.A \"--- Fido ---\" A Echo\n");
  EXPECT_EQ(CfgEnv::echo_ids(), "NET.MAIL EMAIL.ONE NEWS.ONE HUD.OK SEP.A");
  EXPECT_EQ(drv("NET.MAIL").group, static_cast<uint32_t>('A'));
  EXPECT_EQ(drv("NET.MAIL").aka, (ftn_addr{2, 1, 1, 0}));
  EXPECT_EQ(drv("NET.MAIL").default_attr.word[0], ATTR_LOC | ATTR_PVT);
  ASSERT_EQ(env.cfg.origins.size(), 1u);
  EXPECT_EQ(env.cfg.origins[0], "My origin");
  EXPECT_EQ(drv("EMAIL.ONE").group, 0x8003u);
  EXPECT_EQ(drv("EMAIL.ONE").area_kind, AREA_NET | AREA_EMAIL);
  EXPECT_EQ(drv("EMAIL.ONE").aka, (ftn_addr{2, 9, 9, 0}));
  EXPECT_EQ(env.cfg.aka.size(), 2u);  // an area's own address joins the own addresses
  EXPECT_EQ(drv("NEWS.ONE").area_kind, AREA_ECHO | AREA_NEWS);
  EXPECT_EQ(drv("SEP.A").msgbase_type, MT_SEPARATOR);
  // Lines that define nothing are dropped without a message or an error
  // count (start-up pauses on counted errors); the trace tells why.
  EXPECT_EQ(CfgEnv::output().find("dropped"), std::string::npos) << CfgEnv::output();
  EXPECT_EQ(CfgErrorCount, 0);
  CfgEnv traced;
  CfgOptions.trace = 1;
  traced.compile("ADDRESS 2:1/1\nAREADEF HUD.BAD desc - Echo Hudson 201\nAREADEF BAD.KIND desc - Weird Jam /x\n"
                 "AREADEF NO.PATH desc - Echo Jam\n");
  CfgOptions.trace = 0;
  const std::string& out = CfgEnv::output();
  EXPECT_NE(out.find("KESTRO.CFG: Area definition dropped: board number out of range at line 2."), std::string::npos)
      << out;
  EXPECT_NE(out.find("unknown area kind at line 3."), std::string::npos) << out;
  EXPECT_NE(out.find("no path given at line 4."), std::string::npos) << out;
  EXPECT_EQ(CfgErrorCount, 0);
}

TEST(CfgAreaLines, MalformedLinesNeverStopTheCompile) {
  CfgEnv env;
  const std::string long_id(300, 'E');
  const std::string long_path = "/" + std::string(400, 'p');
  env.compile("AREA\nAREA ONLY.ID\nAREA ID \"unclosed quote J /x\nAREA " + long_id + " d J /x\nAREA LONG.PATH d J " +
              long_path + "\nAREADEF\nAREASEP\nAREADESC\nAREA GOOD d J /good\n");
  EXPECT_NE(AREAS.area_by_echoid("GOOD"), nullptr);
  EXPECT_EQ(AREAS.area_by_echoid(long_id.substr(0, 80).c_str())->driver->echo_id().size(), 80u);
  EXPECT_EQ(AREAS.area_by_echoid("LONG.PATH")->driver->base_path().size(), 259u);
  const std::string& out = CfgEnv::output();
  EXPECT_EQ(out.find("the line ends before the type letters"), std::string::npos) << out;
  EXPECT_NE(out.find("Echo id longer than 80 characters cut at line 4."), std::string::npos) << out;
  EXPECT_NE(out.find("Path longer than 259 characters cut at line 5."), std::string::npos) << out;
}

TEST(CfgAreaLines, AutomaticEchoIds) {
  struct Case {
    const char* style;
    const char* ids;
  } cases[] = {
      {"LONG", "NETMAIL001 NETMAIL002 ECHOMAIL001 LOCAL001"},
      {"SHORT", "NET001 NET002 ECHO001 LOCAL001"},
  };
  for (const Case& c : cases) {
    CfgEnv env;
    env.compile(std::string("ADDRESS 2:1/1\nAUTOECHOIDS ") + c.style + "\n");
    // As an importer hands them over: set_echoid leaves the id to add_area.
    const struct {
      uint32_t kind;
      const char* path;
    } defs[] = {{AREA_NET, "/n1"}, {AREA_NET, "/n2"}, {AREA_ECHO, "/e1"}, {AREA_LOCAL, "/l1"}};
    for (const auto& d : defs) {
      AreaDef def;
      def.set_echoid("IGNORED.ID");
      def.msgbase_type = MT_JAM;
      def.area_kind = d.kind;
      def.set_path(d.path);
      AddArea(def);
    }
    EXPECT_EQ(CfgEnv::echo_ids(), c.ids) << c.style;
    // The first net area's echo id fills the two per-area net texts.
    EXPECT_EQ(env.cfg.freq_area, CfgEnv::echo_ids().substr(0, CfgEnv::echo_ids().find(' ')));
  }
}

TEST(CfgAreaLines, RenamesExclusionAndMerging) {
  CfgEnv env;
  env.compile(
      "AREANEWECHOID old.name NEW.NAME\n"
      "AREAEXCLUDE BAD.* X*\nAREAINCLUDE BAD.KEEP\n"
      "AREAEMAIL *.MAIL\nAREANEWS *.NEWS *.MAIL\n"
      "AREA FIRST one J /p/first\n"
      "AREA OLD.NAME renamed J /p/renamed\n"
      "AREA BAD.DROP x J /p/drop\n"
      "AREA BAD.KEEP x J /p/keep\n"
      "AREA LIST.MAIL x J /p/mail\n"
      "AREA LIST.NEWS x J /p/news\n"
      "AREA first \"again in other case\" J /p/again\n"
      "AREA OTHER.ID \"same path\" J /P/AGAIN\n"
      "AREA SEPA x - -\nAREA SEPA y - -\n"
      "AREA TYPE.CHANGE x J /p/type\nAREA TYPE.CHANGE x M /p/type\n");
  EXPECT_EQ(CfgEnv::echo_ids(), "OTHER.ID NEW.NAME BAD.KEEP LIST.MAIL LIST.NEWS SEPA SEPA TYPE.CHANGE");
  // The later definitions took every value; the area kept its place.
  const kmb_area& first = *AREAS.area_at(0)->driver;
  EXPECT_EQ(first.description(), "same path");
  EXPECT_EQ(first.base_path(), "/P/AGAIN");
  EXPECT_EQ(first.msgbase_type, MT_JAM);
  EXPECT_EQ(first.area_id, 6u);  // the excluded definition took no id
  EXPECT_EQ(AREAS.find_echoid("first"), -1);  // its echo id changed with the last definition
  EXPECT_EQ(drv("LIST.MAIL").area_kind, AREA_ECHO | AREA_EMAIL);
  EXPECT_EQ(drv("LIST.NEWS").area_kind, AREA_ECHO | AREA_NEWS);
  // A redefinition in another format gets that format's driver object.
  EXPECT_EQ(drv("TYPE.CHANGE").msgbase_type, MT_SQUISH);
  EXPECT_NE(dynamic_cast<const SquishArea*>(&drv("TYPE.CHANGE")), nullptr);
  EXPECT_EQ(CfgErrorCount, 0) << CfgEnv::output();
}

TEST(CfgAreaLines, AreadescChangesOnlyWhatItNames) {
  CfgEnv env;
  env.compile(
      "ADDRESS 2:1/1\n"
      "AREADEF ECHO.A desc B Echo Jam /p/a 2:5/5 CRA\n"
      "AREADESC echo.a \"New description\" - - PVT\n"
      "AREADESC NOT.THERE whatever\n"
      "AREADESC ECHO.A second #4 3/3\n");
  const kmb_area& a = drv("ECHO.A");
  EXPECT_EQ(a.description(), "second");
  EXPECT_EQ(a.group, 0x8004u);
  EXPECT_EQ(a.aka, (ftn_addr{2, 3, 3, 0}));
  EXPECT_EQ(a.default_attr.word[0], ATTR_PVT);
  EXPECT_EQ(CfgErrorCount, 0);
}

TEST(CfgAreafile, UnknownImporterIsReportedAndSortOptionSortsOnlyTheNewAreas) {
  CfgEnv env;
  kareafile af;
  AFILE = &af;
  env.compile("ADDRESS 2:1/1\nAREAFILE FASTECHO /etc/fido/fastecho.cfg\nAREA -FILE GECHO x\n");
  const std::string& out = CfgEnv::output();
  EXPECT_NE(out.find("KESTRO.CFG: No area-file importer \"FASTECHO\" is available at line 2; nothing imported."),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("\"GECHO\" is available at line 3"), std::string::npos) << out;
  EXPECT_EQ(af.areapath, &env.cfg.area_path);
  EXPECT_EQ(af.primary_aka, (ftn_addr{2, 1, 1, 0}));
  AFILE = nullptr;

  // The sort option of an AREAFILE line: an echo list adds no areas, so an
  // importer is played by areas added through an ECHOLIST line's own
  // definitions: here the keys and their reach are checked on the list.
  CfgEnv sorted;
  sorted.compile("AREA Z.FIRST x J /z\nAREA B.TWO x H 5\nAREA B.TWO2 x H 2\nAREA A.ONE x J /a\n");
  AREAS.sort("EB /NOCHK", 1, -1);
  EXPECT_EQ(CfgEnv::echo_ids(), "Z.FIRST A.ONE B.TWO B.TWO2");
  EXPECT_EQ(AREAS.sort_spec(), "EB /NOCHK");
}

TEST(CfgEchoList, ReadsCrashexportForwardList) {
  if (!ktr_test::have_program("crashexport")) GTEST_SKIP() << "crashexport not installed";
  CfgEnv env;
  const std::string prefs = env.write("crashmail.prefs",
                                      "SYSOP \"Test Sysop\"\nAKA 2:200/1\n"
                                      "AREA NETMAIL 2:200/1 MSG " + (env.dir / "netmail").string() + "\n"
                                      "AREA FIDO.TEST 2:200/1 JAM " + (env.dir / "fidotest").string() + "\n"
                                      "DESCRIPTION \"Test echo of the fidonet\"\n"
                                      "AREA LINUX.GENERAL 2:200/1 JAM " + (env.dir / "linux").string() + "\n"
                                      "DESCRIPTION \"Linux talk\"\n");
  const std::string list = (env.dir / "forward.lst").string();
  const std::string out = (env.dir / "crashexport.out").string();
  ASSERT_EQ(ktr_test::run_program({"crashexport", prefs, list, "FORWARD"}, out), 0)
      << ktr_test::read_file(out);
  env.compile("AREA fido.test old J /var/fido/test\nAREA Linux.General old J /var/fido/linux\n"
              "AREA OTHER keep J /var/fido/other\n"
              "AREAFILE ECHOLIST -NOSUCHOPTION " + list + "\n");
  EXPECT_EQ(drv("FIDO.TEST").description(), "Test echo of the fidonet");
  EXPECT_EQ(drv("LINUX.GENERAL").description(), "Linux talk");
  EXPECT_EQ(drv("OTHER").description(), "keep");
  // The configuration, the list, and the random-system file that was
  // looked for and not found (so that creating it later compiles).
  ASSERT_EQ(CfgDependencies().size(), 3u);
  EXPECT_EQ(CfgDependencies()[1].path, list);
  EXPECT_EQ(CfgDependencies()[2].size, -1);

  // With /NOCHK the list is read but is no dependency; a Linux path that
  // begins with '/' is never taken for an option.
  CfgEnv nochk;
  nochk.compile("AREA FIDO.TEST old J /x\nAREAFILE ECHOLIST /NOCHK " + list + "\n");
  EXPECT_EQ(drv("FIDO.TEST").description(), "Test echo of the fidonet");
  for (const FileDependency& d : CfgDependencies()) EXPECT_NE(d.path, list);
}

TEST(CfgAreaLines, DriveMapAppliesToDriveLetters) {
  CfgEnv env;
  env.compile("MAPDRIVELETTER c d\nMAPDRIVELETTER 1 e\n");
  EXPECT_EQ(MapPathDrive("C:\\MAIL\\ECHO"), "D:\\MAIL\\ECHO");
  EXPECT_EQ(MapPathDrive("c:\\mail"), "D:\\mail");
  EXPECT_EQ(MapPathDrive("/var/mail"), "/var/mail");
  EXPECT_EQ(env.cfg.drive_map['1'], '1');

  // A later line for a letter replaces the earlier one, for the names the
  // compiler resolves and for every later open alike.
  struct Case {
    const char* lines;
    const char* full;
  } cases[] = {
      {"MAPDRIVELETTER C D\nMAPDRIVELETTER C /srv/c\n", "/srv/c/X.CFG"},
      {"MAPDRIVELETTER C /srv/c\nMAPDRIVELETTER C D\n", "/X.CFG"},
      {"MAPDRIVELETTER C /srv/c\nMAPDRIVELETTER C C\n", "/X.CFG"},
      {"", "/X.CFG"},  // a new compile starts without the mappings of the last
  };
  for (const Case& c : cases) {
    CfgEnv again;
    again.compile(c.lines);
    EXPECT_EQ(CfgFullPath("C:\\X.CFG"), c.full) << c.lines;
    EXPECT_EQ(native_path("C:\\X.CFG"), c.full) << c.lines;
  }
}

TEST(AreaFactory, WildcatAndAdeptXbbsAreasGetTheirDrivers) {
  EXPECT_NE(dynamic_cast<WCatArea*>(MakeAreaDriver(MT_WILDCAT).get()), nullptr);
  EXPECT_NE(dynamic_cast<XbbsArea*>(MakeAreaDriver(MT_XBBS).get()), nullptr);
}

}  // namespace
