// The D'Bridge, Dutchie, Ezycom, FrontDoor, FastEcho and FidoPCB importers
// over the sites that the fixture scripts (tests/fixtures/<program>/) write
// from the programs' own record layouts: every area with the kind, format,
// path or board, echo id, description, group, address, origin and
// attributes its records give, built-in areas first; base paths, addresses
// and origins filled; the directory named in DOS form, in Linux form and
// through the environment; the site byte for byte the same afterwards; the
// areas opening with our JAM and *.MSG drivers; and every damaged copy the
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

TEST(ImportedSites, DBridge) { check_program("dbridge"); }
TEST(ImportedSites, Dutchie) { check_program("dutchie"); }
TEST(ImportedSites, Ezycom) { check_program("ezycom"); }
TEST(ImportedSites, FrontDoor) { check_program("frontdoor"); }
TEST(ImportedSites, FastEcho) { check_program("fastecho"); }
TEST(ImportedSites, FidoPCB) { check_program("fidopcb"); }

TEST(DamagedSites, DBridge) { check_damage("dbridge"); }
TEST(DamagedSites, Ezycom) { check_damage("ezycom"); }
TEST(DamagedSites, FrontDoor) { check_damage("frontdoor"); }
TEST(DamagedSites, FastEcho) { check_damage("fastecho"); }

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
  };
  for (const auto& c : cases) {
    FixtureSites sites(c.program);
    ASSERT_TRUE(sites.ok()) << sites.output();
    ImportEnv env;
    compile_site(env, sites.manifest(c.site), sites.root(c.site), DirForm::dos, std::string(c.line) + "\n");
    EXPECT_EQ(env.cfg.*c.field, "/preset/hudson/") << c.program;
  }

  // FidoPCB's PCBoard path, too, goes through the letter map.
  ImportEnv env;
  env.write("FIDOPCB.CFG", "PCBOARD E:\\PCB\\MAIN\r\n");
  env.compile("MAPDRIVELETTER E F\nAREAFILE FidoPCB " + env.dir.string() + "\n");
  EXPECT_EQ(env.cfg.pcboardpath, "F:/PCB/MAIN/");
}

}  // namespace
