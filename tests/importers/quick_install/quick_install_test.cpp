// Quick install: the detection over fixture directories in a clean
// environment, the backups it keeps, the real case of a crashmail site, and
// the questions asked on a real terminal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "config/config_image.h"
#include "config/quick_install.h"
#include "foundation/util/app_hooks.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/fido/fido_area.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/kmsg.h"
#include "tests/importers/importer_site.h"
#include "tests/support/crashmail.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using ktr_test::TempDir;
using ktr_test::TmuxSession;

// Runs the detecting half in a clean environment (env -i) with `vars`;
// returns what it printed. The new configuration is home/kestro.cfg.
std::string detect(const std::string& home, const std::string& dir, const std::vector<std::string>& vars) {
  std::vector<std::string> argv = {"env", "-i"};
  argv.insert(argv.end(), vars.begin(), vars.end());
  argv.insert(argv.end(), {ktr_test::helper_path("install_demo"), "detect", home});
  if (!dir.empty()) argv.push_back(dir);
  const std::string out = home + "/detect.txt";
  EXPECT_EQ(ktr_test::run_program(argv, out, 30), 0);
  return ktr_test::read_file(out);
}

void touch(const std::string& path) {
  fs::create_directories(fs::path(path).parent_path());
  ktr_test::write_file(path, "x");
}

TEST(InstallDetect, EachProgramIsFoundByItsMarkersInAnyCase) {
  const struct {
    std::vector<const char*> markers;
    const char* line;  // %s: the directory with its separator
    const char* message;
  } rows[] = {
      {{"dbridge.prm"}, "AREAFILE D'Bridge %s", "Found D'Bridge."},
      {{"Dutchie.Are"}, "AREAFILE Dutchie %s", "Found Dutchie."},
      {{"constant.ezy"}, "AREAFILE Ezycom %s", "Found Ezycom."},
      {{"fastecho.cfg"}, "AREAFILE FastEcho %s", "Found FastEcho."},
      {{"fidopcb.cfg"}, "AREAFILE FidoPCB %s", "Found FidoPCB."},
      {{"fmail.cfg"}, "AREAFILE FMail %s", "Found FMail."},
      {{"setup.fd"}, "AREAFILE FrontDoor %s", "Found FrontDoor."},
      {{"fd.sys", "fd.exe"}, "AREAFILE FrontDoor %s", "Found FrontDoor."},
      {{"areafile.fd"}, "AREAFILE TosScan %s", "Found TosScan."},
      {{"setup.ge"}, "AREAFILE GEcho %s", "Found GEcho."},
      {{"imail.cf"}, "AREAFILE IMAIL %s", "Found IMAIL."},
      {{"intrecho.exe"}, "AREAFILE InterMail %s", "Found InterMail and/or InterEcho."},
      {{"sysmsg.dat"}, "AREAFILE LoraBBS %s", "Found LoraBBS."},
      {{"max.prm"}, "AREAFILE Maximus %s", "Found Maximus."},
      {{"squish.cfg"}, "AREAFILE Squish %s", "Found Squish."},
      {{"areadesc.me2"}, "AREAFILE ME2 %sAREADESC.ME2 %sAREAS.BBS", "Found ME2."},
      {{"pcboard.dat"}, "AREAFILE PCBoard %s", "Found PCBoard."},
      {{"portal.are"}, "AREAFILE Portal %s", "Found Portal."},
      {{"config.pro"}, "AREAFILE ProBoard %s", "Found ProBoard."},
      {{"qechos.dat"}, "AREAFILE QFront %s", "Found QFront."},
      {{"config.bbs"}, "AREAFILE QuickBBS %s", "Found QuickBBS."},
      {{"areas.rae"}, "AREAFILE RA-ECHO %s", "Found RA-ECHO."},
      {{"config.ra"}, "AREAFILE RemoteAccess %s", "Found RemoteAccess."},
      {{"sconfig.bbs"}, "AREAFILE SuperBBS %s", "Found SuperBBS."},
      {{"timed.cfg"}, "AREAFILE timEd %s", "Found timEd."},
      {{"tmail.cfg"}, "AREAFILE TMAIL %s", "Found TMAIL."},
      {{"wmail.prm"}, "AREAFILE WMail %s", "Found WMail."},
      {{"xmail.cfg"}, "AREAFILE XMail %s", "Found XMail."},
      {{"areas.bbs"}, "AREAFILE AreasBBS %sAREAS.BBS", "Found AREAS.BBS."},
  };
  for (const auto& r : rows) {
    TempDir t;
    const std::string site = t.file("site");
    for (const char* m : r.markers) touch(site + "/" + m);
    const std::string said = detect(t.path(), site, {});
    SCOPED_TRACE(r.message);
    char line[600];
    std::snprintf(line, sizeof line, r.line, (site + "/").c_str(), (site + "/").c_str());
    EXPECT_EQ(ktr_test::read_file(t.file("kestro.cfg")), "AREAPATH " + site + "\n" + line + "\n");
    EXPECT_NE(said.find(std::string("\n") + r.message), std::string::npos) << said;
    EXPECT_EQ(said.find("Sorry"), std::string::npos) << said;
  }
}

TEST(InstallDetect, VariablesDirectoriesAndTheRowsThatDependOnEachOther) {
  TempDir t;
  const std::string a = t.file("a") + "/", b = t.file("b") + "/";
  fs::create_directories(a);
  fs::create_directories(b);
  auto cfg_after = [&](const std::vector<std::string>& vars, const std::string& dir = "") {
    fs::remove(t.file("kestro.cfg"));
    for (const auto& e : fs::directory_iterator(t.path()))
      if (e.path().filename().string().rfind("kestro.b", 0) == 0) fs::remove(e.path());
    detect(t.path(), dir, vars);
    return ktr_test::read_file(t.file("kestro.cfg"));
  };
  touch(b + "dbridge.prm");
  // A later variable of a row wins over an earlier one.
  EXPECT_EQ(cfg_after({"DBRIDGE=" + a, "DB=" + b}), "AREAFILE D'Bridge " + b + "\n");
  EXPECT_EQ(cfg_after({"DBRIDGE=" + b, "DB=" + a}), "");
  // A DOS value.
  touch(a + "constant.ezy");
  std::string dos = "C:" + a;
  for (char& c : dos)
    if (c == '/') c = '\\';
  EXPECT_EQ(cfg_after({"EZY=" + dos}), "AREAFILE Ezycom C:" + a + "\n");
  // GE up to its first blank.
  touch(b + "setup.ge");
  EXPECT_EQ(cfg_after({"GE=" + b + " -options here"}), "AREAFILE GEcho " + b + "\n");
  // MAXIMUS names a directory, or a file whose directory counts; SQUISH.CFG
  // beside MAX.PRM is the one Squish line, and SQUISH is then passed over.
  touch(a + "max.prm");
  touch(a + "squish.cfg");
  touch(b + "squish.cfg");
  const std::string both = "AREAFILE Maximus " + a + "\nAREAFILE Squish " + a + "\n";
  EXPECT_EQ(cfg_after({"MAXIMUS=" + a, "SQUISH=" + b}), both);
  EXPECT_EQ(cfg_after({"MAXIMUS=" + a + "max.prm", "SQUISH=" + b}), both);
  EXPECT_EQ(cfg_after({"SQUISH=" + b}), "AREAFILE Squish " + b + "\n");
  // TosScan looks where FrontDoor does.
  touch(b + "areafile.fd");
  EXPECT_EQ(cfg_after({"FD=" + b}), "AREAFILE TosScan " + b + "\n");
  // FD.SYS alone is no FrontDoor.
  touch(t.file("fd/fd.sys"));
  EXPECT_EQ(cfg_after({"FD=" + t.file("fd")}), "");
  // ME2 takes AREAS.BBS with it.
  touch(t.file("me2/areadesc.me2"));
  touch(t.file("me2/areas.bbs"));
  const std::string me2 = t.file("me2") + "/";
  EXPECT_EQ(cfg_after({}, t.file("me2")),
            "AREAPATH " + t.file("me2") + "\nAREAFILE ME2 " + me2 + "AREADESC.ME2 " + me2 + "AREAS.BBS\n");
  // Nothing found: the AREAPATH line and the excuse.
  fs::create_directories(t.file("empty"));
  fs::remove(t.file("kestro.cfg"));
  const std::string said = detect(t.path(), t.file("empty"), {});
  EXPECT_EQ(ktr_test::read_file(t.file("kestro.cfg")), "AREAPATH " + t.file("empty") + "\n");
  EXPECT_NE(said.find("\nSorry, could not find any supported software. Try another path."), std::string::npos);
}

TEST(InstallDetect, ValuesThatWouldSplitOrEndALineAreNotWritten) {
  TempDir t;
  const std::string tab = t.file("with\ttab"), blank = t.file("with blank"), nl = t.file("with\nline");
  touch(tab + "/constant.ezy");
  touch(blank + "/fmail.cfg");
  touch(nl + "/areas.bbs");
  const std::string said = detect(t.path(), "", {"EZY=" + tab, "FMAIL=" + blank});
  EXPECT_EQ(ktr_test::read_file(t.file("kestro.cfg")), "");
  EXPECT_NE(said.find("cannot be written into an AREAFILE line"), std::string::npos) << said;
  fs::remove(t.file("kestro.cfg"));
  detect(t.path(), nl, {});
  EXPECT_EQ(ktr_test::read_file(t.file("kestro.cfg")), "");
}

TEST(InstallDetect, AnExistingConfigurationIsKeptUnderTheNextFreeBackupName) {
  TempDir t;
  touch(t.file("site/areas.bbs"));
  ktr_test::write_file(t.file("kestro.cfg"), "USERNAME The original\n");
  std::string said = detect(t.path(), t.file("site"), {});
  EXPECT_NE(said.find("WARNING: Existing kestro.cfg renamed to kestro.bak!!!"), std::string::npos) << said;
  EXPECT_EQ(ktr_test::read_file(t.file("kestro.bak")), "USERNAME The original\n");
  // A second -INSTALL keeps the first backup too.
  said = detect(t.path(), t.file("site"), {});
  EXPECT_NE(said.find("renamed to kestro.b01!!!"), std::string::npos) << said;
  EXPECT_EQ(ktr_test::read_file(t.file("kestro.bak")), "USERNAME The original\n");
  EXPECT_NE(ktr_test::read_file(t.file("kestro.b01")).find("AREAFILE AreasBBS"), std::string::npos);
  // A backup of another case counts as taken.
  ktr_test::write_file(t.file("KESTRO.B02"), "other\n");
  said = detect(t.path(), t.file("site"), {});
  EXPECT_NE(said.find("renamed to kestro.b03!!!"), std::string::npos) << said;
  EXPECT_EQ(ktr_test::read_file(t.file("KESTRO.B02")), "other\n");
}

TEST(InstallDetect, TheNewFileIsNeverWrittenThroughALink) {
  TempDir t;
  touch(t.file("site/areas.bbs"));
  fs::create_symlink(t.file("target.cfg"), t.file("kestro.cfg"));
  detect(t.path(), t.file("site"), {});
  EXPECT_FALSE(fs::exists(t.file("target.cfg")));
}

// The fixture sites of the importers: -INSTALL=dir finds each program and
// the compile that follows defines the areas of its manifest.
TEST(InstallDetect, TheImporterFixtureSitesAreFoundAndImported) {
  const struct {
    const char* program;  // the fixture script
    const char* keyword;  // of the AREAFILE line
    const char* marker;
  } programs[] = {{"dbridge", "D'Bridge", "DBRIDGE.PRM"},  {"dutchie", "Dutchie", "DUTCHIE.ARE"},
                  {"ezycom", "Ezycom", "CONSTANT.EZY"},    {"frontdoor", "FrontDoor", "SETUP.FD"},
                  {"fastecho", "FastEcho", "FASTECHO.CFG"}, {"fidopcb", "FidoPCB", "FIDOPCB.CFG"}};
  for (const auto& p : programs) {
    ktr_test::FixtureSites sites(p.program);
    ASSERT_TRUE(sites.ok()) << sites.output();
    int checked = 0;
    for (const auto& e : fs::directory_iterator(sites.root(""))) {
      if (!fs::exists(e.path() / "manifest.tsv")) continue;
      const ktr_test::Manifest m = ktr_test::read_manifest((e.path() / "manifest.tsv").string());
      if (m.args != "{dir}" || !m.env.empty() || !m.damage.empty()) continue;
      SCOPED_TRACE(std::string(p.program) + " " + e.path().filename().string());
      ktr_test::ImportEnv env;
      env.cfg.cfg_file = "kestro.cfg";
      const std::string root = e.path().string();
      const std::string dir = root + "/" + m.dir;
      InstallDetect(dir.c_str());
      std::string text = ktr_test::read_file((env.dir / "kestro.cfg").string());
      if (!file_exists(add_path((dir + "/").c_str(), p.marker).c_str())) {
        // A site without the program's marker file is no site of it.
        EXPECT_EQ(text.find(std::string("AREAFILE ") + p.keyword), std::string::npos) << text;
        continue;
      }
      ASSERT_NE(text.find(std::string("AREAFILE ") + p.keyword + " " + dir + "/\n"), std::string::npos) << text;
      // The site's records name drive C; the user maps it, as the importer
      // tests do. Other programs found beside it (an AREAS.BBS) are not
      // part of the manifest.
      std::string own;
      std::istringstream lines(text);
      for (std::string l; std::getline(lines, l);)
        if (l.rfind("AREAPATH ", 0) == 0 || l.rfind(std::string("AREAFILE ") + p.keyword + " ", 0) == 0) own += l + "\n";
      ktr_test::write_file((env.dir / "kestro.cfg").string(),
                           "ADDRESS 9:999/999\nMAPDRIVELETTER C " + root + "\n" + own);
      int force = 0;
      ASSERT_EQ(ReadConfig(&force), 1);
      ktr_test::expect_areas(m, env.cfg, p.program);
      ++checked;
    }
    EXPECT_GT(checked, 0) << p.program;
  }
}

// The real case on Debian: crashexport writes the AREAS.BBS of a crashmail
// site of ours, -INSTALL=dir finds it, and the compile imports its JAM and
// *.MSG areas, which our drivers open.
TEST(InstallDetect, ACrashmailSiteIsFoundThroughTheAreasBbsCrashexportWrites) {
  if (!ktr_test::have_crashmail() || !ktr_test::have_program("crashexport")) GTEST_SKIP() << "no crashmail";
  TempDir dir;
  ktr_test::CrashmailSite site(dir.path(), ktr_test::point_site_config(dir.path()));
  ASSERT_EQ(site.run({"crashexport", site.prefs_path(), dir.file("areas.bbs"), "AREASBBS"}), 0) << site.output();
  ASSERT_TRUE(ktr_test::toss_echomail(site, dir.path(), 1)) << site.output();

  ktr_test::ImportEnv env;
  env.cfg.cfg_file = "kestro.cfg";
  InstallDetect(dir.path().c_str());
  EXPECT_EQ(ktr_test::read_file((env.dir / "kestro.cfg").string()),
            "AREAPATH " + dir.path() + "\nAREAFILE AreasBBS " + dir.path() + "/AREAS.BBS\n");
  EXPECT_NE(CfgEnv::output().find("Found AREAS.BBS."), std::string::npos);
  int force = 0;
  CfgOptions.quiet = 0;
  ASSERT_EQ(ReadConfig(&force), 1);
  ASSERT_EQ(CfgEnv::echo_ids(), "LINUX.ECHO FIDO.MSG BAD") << CfgEnv::output() << ktr_test::read_file(dir.file("areas.bbs"));
  EXPECT_EQ(AREAS.area_by_echoid("LINUX.ECHO")->driver->msgbase_type, uint32_t{MT_JAM});
  EXPECT_EQ(AREAS.area_by_echoid("FIDO.MSG")->driver->msgbase_type, static_cast<uint32_t>(env.cfg.fidomsgtype));
  // The drivers open what the compile found.
  const AppHooks saved = app_hooks();
  static int exits = 0;
  app_hooks().error_exit = [](int) { ++exits; };
  kmb_settings = kmb_settings_t{};
  kmb_settings.user_names = {"Sysop Name"};
  JamInit("", 0);
  FidoInit("LASTREAD", 0, 0, 0, "");
  Area* jam = AREAS.area_by_echoid("LINUX.ECHO");
  jam->driver->open();
  ASSERT_EQ(jam->msgnos.count(), 1u);
  KMsg msg{};
  msg.msgno = jam->msgnos.at(1);
  ASSERT_EQ(jam->driver->load_msg(&msg), 1);
  EXPECT_STREQ(msg.subject, "Message 0");
  kmsg_reset(msg);
  jam->driver->close();
  Area* fido = AREAS.area_by_echoid("FIDO.MSG");
  fido->driver->open();
  EXPECT_EQ(fido->msgnos.count(), 0u);
  fido->driver->close();
  EXPECT_EQ(exits, 0);
  JamExit();
  FidoExit();
  kmb_settings = kmb_settings_t{};
  app_hooks() = saved;
}

// ---- the questions -------------------------------------------------------------------

TEST(InstallPrompt, WithoutATerminalTheInstallIsNotCompletedAndNothingWaits) {
  TempDir t;
  fs::create_directories(t.file("empty"));
  const std::string out = t.file("out.txt");
  // Standard input is no terminal here (the test runner closes it).
  ASSERT_EQ(ktr_test::run_program({ktr_test::helper_path("install_demo"), "full", t.path(), t.file("empty")}, out, 20),
            0);
  const std::string said = ktr_test::read_file(out);
  EXPECT_NE(said.find("Please enter your name:"), std::string::npos) << said;
  EXPECT_NE(said.find("*** INSTALL NOT COMPLETED ***"), std::string::npos) << said;
  EXPECT_FALSE(fs::exists(t.file("kestro.cfg")));
}

TEST(InstallPrompt, AConfigurationThatCannotBeOpenedIsNoFinishedInstall) {
  TempDir t;
  fs::create_directories(t.file("empty"));
  const std::string out = t.file("out.txt");
  ASSERT_EQ(
      ktr_test::run_program({ktr_test::helper_path("install_demo"), "no-open", t.path(), t.file("empty")}, out, 20), 0);
  const std::string said = ktr_test::read_file(out);
  EXPECT_NE(said.find("could not be written"), std::string::npos) << said;
  EXPECT_NE(said.find("*** INSTALL NOT COMPLETED ***"), std::string::npos) << said;
  // Nothing was asked of a user whose answers could not be kept.
  EXPECT_EQ(said.find("Please enter your name:"), std::string::npos) << said;
}

class InstallTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    fs::create_directories(t_.file("empty"));
  }
  // The full install in a pane, then the terminal's modes written to a file
  // (to see that they were given back).
  std::string command(const std::string& stty, const std::string& mode = "full") {
    return "stty " + stty + "; " + ktr_test::helper_path("install_demo") + " " + mode + " " +
           TmuxSession::quote(t_.path()) +
           " " + TmuxSession::quote(t_.file("empty")) + "; stty -a > " + TmuxSession::quote(t_.file("stty.txt")) +
           "; sleep 30";
  }
  std::string cfg() const { return ktr_test::read_file(t_.file("kestro.cfg")); }
  bool modes_given_back() {
    for (int i = 0; i < 100 && ktr_test::read_file(t_.file("stty.txt")).empty(); ++i) usleep(50000);
    const std::string s = ktr_test::read_file(t_.file("stty.txt"));
    // stty -a shows a mode that is off with a '-' in front.
    return s.find("icanon") != std::string::npos && s.find("-icanon") == std::string::npos &&
           s.find("-echo ") == std::string::npos && s.find("-isig") == std::string::npos;
  }
  TempDir t_;
};

TEST_F(InstallTerminal, AnswersAreTypedMendedAndAppended) {
  for (const char* erase : {"erase '^?'", "erase '^H'"}) {
    SCOPED_TRACE(erase);
    fs::remove(t_.file("kestro.cfg"));
    fs::remove(t_.file("stty.txt"));
    const bool delete_key = std::string(erase).find('?') != std::string::npos;
    const std::string bs = delete_key ? "7f" : "08";
    TmuxSession s(command(erase));
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.wait_for("Please enter your name:"));
    // Backspace on an empty answer does nothing: right after it the screen
    // is as it was, the prompt whole and the cursor behind it.
    std::vector<std::string> shown = s.screen();
    size_t row = 0;
    while (row < shown.size() && shown[row].find("Please enter your name:") == std::string::npos) ++row;
    ASSERT_LT(row + 1, shown.size());
    const std::string behind_prompt = std::to_string(row + 1) + ",2";
    for (int i = 0; i < 250 && s.cursor() != behind_prompt; ++i) usleep(20000);
    ASSERT_EQ(s.cursor(), behind_prompt);
    shown = s.screen();
    EXPECT_EQ(shown[row + 1], ">");
    s.keys("-H " + bs, 300);
    EXPECT_EQ(s.screen(), shown) << s.capture();
    EXPECT_EQ(s.cursor(), behind_prompt);
    // Then a typo mended.
    s.type("Ada Lovelacx");
    s.run("send-keys -t t -H " + bs);
    s.type("e");
    ASSERT_TRUE(s.wait_for("> Ada Lovelace"));
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Please enter your FidoNet address:"));
    s.type("2:250/1.7");
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Please enter the path to your *.MSG netmail area:"));
    s.type(t_.file("net mail"));
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("Please enter the path *and* filename of your AREAS.BBS file:"));
    // A path with a blank cannot stand in an AREAFILE line: asked again.
    s.type(t_.file("my areas.bbs"));
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("split their words at blanks"));
    ktr_test::write_file(t_.file("areas.bbs"), "Default origin!Our origin\n" + t_.file("echo") + " LINUX.ECHO\n");
    s.type(t_.file("areas.bbs"));
    s.keys("Enter");
    ASSERT_TRUE(s.wait_for("done"));
    EXPECT_NE(s.capture().find("areas: NETMAIL LINUX.ECHO"), std::string::npos) << s.capture();
    EXPECT_EQ(cfg(), "AREAPATH " + t_.file("empty") +
                         "\nUSERNAME Ada Lovelace\nADDRESS 2:250/1.7\n"
                         "AREADEF NETMAIL \"Netmail\" 0 Net Opus \"" + t_.file("net mail") + "\"\n"
                         "AREAFILE AreasBBS " + t_.file("areas.bbs") + "\n");
    EXPECT_TRUE(modes_given_back());
  }
}

TEST_F(InstallTerminal, EscCtrlCAndAnEmptyNameGiveUpAndGiveTheTerminalBack) {
  const struct {
    const char* what;
    const char* keys;
  } cases[] = {{"Esc", "Escape"}, {"Ctrl-C", "C-c"}, {"Enter at the name question", "Enter"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(t_.file("stty.txt"));
    TmuxSession s(command("sane"));
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.wait_for("Please enter your name:"));
    s.type("Ada");
    if (std::string(c.keys) == "Enter") s.run("send-keys -t t -H 7f 7f 7f");
    s.keys(c.keys);
    ASSERT_TRUE(s.wait_for("*** INSTALL NOT COMPLETED ***")) << s.capture();
    ASSERT_TRUE(s.wait_for("done"));
    EXPECT_FALSE(fs::exists(t_.file("kestro.cfg")));
    EXPECT_TRUE(modes_given_back());
    // Nothing of the alternate screen: the questions stay on the screen.
    EXPECT_NE(s.capture().find("Please wait while Kestro is detecting your software."), std::string::npos);
  }
}

TEST_F(InstallTerminal, AnAnswerThatCannotBeWrittenEndsAsGivingUpDoes) {
  TmuxSession s(command("sane", "full-disk"));
  ASSERT_TRUE(s.ok());
  ASSERT_TRUE(s.wait_for("Please enter your name:"));
  s.type("Ada Lovelace");
  s.keys("Enter");
  // The full disk is found at the first answer: no further question, the
  // half-written configuration gone.
  ASSERT_TRUE(s.wait_for("*** INSTALL NOT COMPLETED ***")) << s.capture();
  ASSERT_TRUE(s.wait_for("done"));
  const std::string shown = s.capture();
  EXPECT_NE(shown.find("could not be written"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("Please enter your FidoNet address:"), std::string::npos) << shown;
  EXPECT_FALSE(fs::exists(t_.file("kestro.cfg")));
  EXPECT_TRUE(modes_given_back());
}

}  // namespace
