// The D'Bridge, Dutchie, Ezycom, FrontDoor, FastEcho, FidoPCB, FMail,
// GEcho, IMAIL, Squish, Maximus, PCBoard and timEd importers over the sites that the fixture scripts (tests/fixtures/<program>/) write
// from the programs' own record layouts: every area with the kind, format,
// path or board, echo id, description, group, address, origin and
// attributes its records give, built-in areas first; base paths, addresses
// and origins filled; the directory named in DOS form, in Linux form and
// through the environment; the site byte for byte the same afterwards; the
// areas opening with our JAM, *.MSG, Squish and Hudson drivers; and every damaged copy the
// scripts list reported on a line naming the file, with the areas before the
// damage kept.
#include <gtest/gtest.h>

#include <string>

#include "tests/importers/importer_site.h"

namespace {

using ktr_test::check_damage;
using ktr_test::check_program;
using ktr_test::compile_site;
using ktr_test::DirForm;
using ktr_test::FixtureSites;
using ktr_test::ImportEnv;
using ktr_test::Manifest;

TEST(ImportedSites, DBridge) { check_program("dbridge"); }
TEST(ImportedSites, Dutchie) { check_program("dutchie"); }
TEST(ImportedSites, Ezycom) { check_program("ezycom"); }
TEST(ImportedSites, FrontDoor) { check_program("frontdoor"); }
TEST(ImportedSites, FastEcho) { check_program("fastecho"); }
TEST(ImportedSites, FidoPCB) { check_program("fidopcb"); }
TEST(ImportedSites, FMail) { check_program("fmail"); }
TEST(ImportedSites, GEcho) { check_program("gecho"); }
TEST(ImportedSites, IMAIL) { check_program("imail"); }
TEST(ImportedSites, Squish) { check_program("squish"); }
TEST(ImportedSites, Maximus) { check_program("maximus"); }
TEST(ImportedSites, PCBoard) { check_program("pcboard"); }
TEST(ImportedSites, TimEd) { check_program("timed"); }

// TIMED.CFG naming the tossers' configurations by their Linux paths, as
// files and as directories (with and without a separator at the end), gives
// the same areas as by their DOS paths.
TEST(ImportedSites, TimEdNamesTheTossersByLinuxPaths) {
  FixtureSites sites("timed");
  ASSERT_TRUE(sites.ok()) << sites.output();
  const std::string root = sites.copy("tossers", "linux");
  const Manifest m = sites.manifest("tossers");
  std::string cfg = ktr_test::read_file(root + "/timed/timed.cfg");
  const struct {
    const char* dos;
    std::string linux;
  } lines[] = {{"SquishCfg C:\\SQUISH\\SQUISH.CFG", "SquishCfg " + root + "/squish/squish.cfg"},
               {"FMailCfg C:\\FMAIL\\FMAIL.CFG", "FMailCfg " + root + "/fmail/fmail.cfg"},
               {"FastEchoCfg C:\\FE\\", "FastEchoCfg " + root + "/fe/"},
               {"GEchoCfg C:\\GECHO\\SETUP.GE", "GEchoCfg " + root + "/gecho/"},
               {"IMailCfg C:\\IMAIL\\IMAIL.CF", "IMailCfg " + root + "/imail/imail.cf"}};
  for (const auto& l : lines) {
    ASSERT_NE(cfg.find(l.dos), std::string::npos) << l.dos;
    cfg = ktr_test::replace_all(cfg, l.dos, l.linux);
  }
  ASSERT_TRUE(ktr_test::write_file(root + "/timed/timed.cfg", cfg));
  const auto before = ktr_test::tree_bytes(root);
  ImportEnv env;
  compile_site(env, m, root, DirForm::linux);
  expect_areas(m, env.cfg, "timEd by Linux paths");
  expect_settings(m, env.cfg, "timEd by Linux paths");
  EXPECT_EQ(CfgErrorCount, 0) << ImportEnv::output();
  EXPECT_EQ(ktr_test::tree_bytes(root), before);
}

TEST(DamagedSites, DBridge) { check_damage("dbridge"); }
TEST(DamagedSites, Ezycom) { check_damage("ezycom"); }
TEST(DamagedSites, FrontDoor) { check_damage("frontdoor"); }
TEST(DamagedSites, FastEcho) { check_damage("fastecho"); }
TEST(DamagedSites, FMail) { check_damage("fmail"); }
TEST(DamagedSites, GEcho) { check_damage("gecho"); }
TEST(DamagedSites, IMAIL) { check_damage("imail"); }
TEST(DamagedSites, Maximus) { check_damage("maximus"); }
TEST(DamagedSites, PCBoard) { check_damage("pcboard"); }

}  // namespace

namespace {

// A base path the configuration sets stays as it is; one the configuration
// leaves empty is filled, through the drive map.
TEST(ImportedSites, BasePathsAreFilledOnlyWhenEmpty) {
  const struct {
    const char* program;
    const char* site;
    const char* line;
    std::string KestroCfg::*field;
  } cases[] = {
      {"dbridge", "adf587", "HUDSONPATH /preset/hudson", &KestroCfg::hudsonpath},
      {"frontdoor", "setup_fd", "HUDSONPATH /preset/hudson", &KestroCfg::hudsonpath},
      {"fastecho", "rev4", "HUDSONPATH /preset/hudson", &KestroCfg::hudsonpath},
      {"ezycom", "v110", "EZYCOMPATH /preset/hudson", &KestroCfg::ezycom_msgpath},
      {"fidopcb", "plain", "PCBOARDPATH /preset/hudson", &KestroCfg::pcboardpath},
      {"fmail", "v116", "HUDSONPATH /preset/hudson", &KestroCfg::hudsonpath},
      {"gecho", "v120", "HUDSONPATH /preset/hudson", &KestroCfg::hudsonpath},
      {"gecho", "v120", "JAMPATH /preset/hudson", &KestroCfg::jampath},
      {"imail", "rev6", "JAMPATH /preset/hudson", &KestroCfg::jampath},
      {"squish", "plain", "SQUISHPATH /preset/hudson", &KestroCfg::squish_path},
      {"maximus", "v3", "SQUISHPATH /preset/hudson", &KestroCfg::squish_path},
      {"timed", "env", "HUDSONPATH /preset/hudson", &KestroCfg::hudsonpath},
      {"timed", "env", "JAMPATH /preset/hudson", &KestroCfg::jampath},
  };
  for (const auto& c : cases) {
    FixtureSites sites(c.program);
    ASSERT_TRUE(sites.ok()) << sites.output();
    ImportEnv env;
    compile_site(env, sites.manifest(c.site), sites.root(c.site), DirForm::dos, std::string(c.line) + "\n");
    EXPECT_EQ(env.cfg.*c.field, "/preset/hudson/") << c.program;
  }

  // PCBOARDPATH names the PCBoard directory when the line names none, before
  // the variable PCBOARD.
  {
    FixtureSites sites("pcboard");
    ASSERT_TRUE(sites.ok()) << sites.output();
    Manifest m = sites.manifest("env");
    m.env["PCBOARD"] = "/nowhere/pcb";
    ImportEnv env;
    compile_site(env, m, sites.root("env"), DirForm::env_dos, "PCBOARDPATH C:\\PCB\n");
    ktr_test::expect_areas(m, env.cfg, "PCBoard by PCBOARDPATH");
  }

  // FidoPCB's PCBoard path, too, goes through the letter map.
  ImportEnv env;
  env.write("FIDOPCB.CFG", "PCBOARD E:\\PCB\\MAIN\r\n");
  env.compile("MAPDRIVELETTER E F\nAREAFILE FidoPCB " + env.dir.string() + "\n");
  EXPECT_EQ(env.cfg.pcboardpath, "F:/PCB/MAIN/");
}

}  // namespace
