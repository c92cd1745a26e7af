// The QuickBBS, RemoteAccess, SuperBBS, ProBoard, InterMail, LoraBBS, ME2,
// Opus, Portal, QFront, RA-ECHO, TMAIL, TosScan, WMail, AdeptXBBS and XMail
// importers over the sites of tests/fixtures/importers/make_importers.py,
// which writes them from the programs' record layouts with a filler in
// every byte no field claims. One table: each case folder is an AREAFILE
// line, its files and the areas the real compile must give (every layout
// and version read, automatic echo ids on and off, the directory in DOS and
// Linux form and through the variables, compared with case); each damaged
// copy it lists is reported on one line naming the file, keeps the areas
// before the damage, adds no area and no address of its own, and leaves
// the site as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "importers/shorten_base_name.h"
#include "tests/importers/importer_site.h"

namespace {

using ktr_test::check_damage;
using ktr_test::check_program;
using ktr_test::compile_site;
using ktr_test::DirForm;
using ktr_test::FixtureSites;
using ktr_test::ImportEnv;

const char kScript[] = "tests/fixtures/importers/make_importers.py";

TEST(BbsSites, EveryCaseGivesTheAreasOfItsFiles) { check_program("", kScript); }

TEST(BbsSites, DamagedCopiesAreReportedAndAddNothingOfTheirOwn) { check_damage("", kScript); }

}  // namespace

namespace {

// A base path the configuration sets stays as it is; one it leaves empty is
// filled (the sites' manifests show the filling).
TEST(BbsSites, BasePathsAreFilledOnlyWhenEmpty) {
  FixtureSites sites("", kScript);
  ASSERT_TRUE(sites.ok()) << sites.output();
  const struct {
    const char* site;
    const char* line;
    std::string KestroCfg::*field;
  } cases[] = {
      {"quickbbs-msgcfg200", "HUDSONPATH /preset/base", &KestroCfg::hudsonpath},
      {"remoteaccess-ra1", "HUDSONPATH /preset/base", &KestroCfg::hudsonpath},
      {"superbbs-117", "HUDSONPATH /preset/base", &KestroCfg::hudsonpath},
      {"proboard-fts1", "HUDSONPATH /preset/base", &KestroCfg::hudsonpath},
      {"intermail-imfolder", "HUDSONPATH /preset/base", &KestroCfg::hudsonpath},
      {"lorabbs-personal", "HUDSONPATH /preset/base", &KestroCfg::hudsonpath},
      {"lorabbs-personal", "KESTBASEPATH /preset/base", &KestroCfg::kestbasepath},
      {"tosscan-setup", "HUDSONPATH /preset/base", &KestroCfg::hudsonpath},
      {"xmail-plain", "HUDSONPATH /preset/base", &KestroCfg::hudsonpath},
      {"adeptxbbs-plain", "ADEPTPATH /preset/base", &KestroCfg::adept_path},
  };
  for (const auto& c : cases) {
    ImportEnv env;
    compile_site(env, sites.manifest(c.site), sites.root(c.site), DirForm::dos, std::string(c.line) + "\n");
    EXPECT_EQ(env.cfg.*c.field, "/preset/base/") << c.site << ": " << c.line;
  }
}

// RemoteAccess 2 keeps its users in 1016-byte records: a CONFIG.RA of
// version 0x200 or later says so, unless the configuration already chose.
TEST(BbsSites, RemoteAccess2ChoosesTheLargeUserRecordsOnlyWhenNothingIsChosen) {
  FixtureSites sites("", kScript);
  ASSERT_TRUE(sites.ok()) << sites.output();
  const struct {
    const char* site;
    const char* line;
    int32_t kind;
  } cases[] = {
      {"remoteaccess-ra200", "", 2},
      {"remoteaccess-ra210", "", 2},
      {"remoteaccess-ra200", "RAUSERFILE NO\n", 1},  // 158-byte records chosen
      {"remoteaccess-ra1", "", 0},
      {"remoteaccess-noconfig128", "", 0},
  };
  for (const auto& c : cases) {
    ImportEnv env;
    compile_site(env, sites.manifest(c.site), sites.root(c.site), DirForm::dos, c.line);
    EXPECT_EQ(env.cfg.hudson_userkind, c.kind) << c.site << " " << c.line;
  }
}

TEST(ShortenBaseName, CutsTheLastNameAsDosDid) {
  const struct {
    const char* path;
    const char* cut;
  } cases[] = {
      {"C:\\XMAIL\\BASES\\LONGECHONAME", "C:\\XMAIL\\BASES\\LONGECHO"},
      {"C:\\MAIL\\ECHO\\", "C:\\MAIL\\ECHO\\"},         // ends in a separator
      {"SHORTNAMETOOLONG", "SHORTNAM"},                 // no separator: the whole is the name
      {"ABCDEFGH", "ABCDEFGH"},                         // eight characters stay
      {"/srv/fido/bases/longlinuxname", "/srv/fido/bases/longlinu"},
      {"C:\\A\\SHORT", "C:\\A\\SHORT"},
  };
  for (const auto& c : cases) {
    std::string path = c.path;
    shorten_base_name(path.data());
    EXPECT_STREQ(path.c_str(), c.cut) << c.path;
  }
}

}  // namespace
