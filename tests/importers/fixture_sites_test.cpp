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

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/app_hooks.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/fido/fido_area.h"
#include "msgbase/hudson/hudson_area.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/kmsg.h"
#include "msgbase/squish/squish_area.h"
#include "tests/importers/importer_site.h"

namespace {

using ktr_test::compile_site;
using ktr_test::DirForm;
using ktr_test::FixtureSites;
using ktr_test::ImportEnv;
using ktr_test::Manifest;

int g_exits = 0;

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// The settings the manifest says the import fills.
void expect_settings(const Manifest& m, const KestroCfg& cfg, const std::string& what) {
  SCOPED_TRACE(what);
  const std::pair<const char*, const std::string*> slots[] = {
      {"hudsonpath", &cfg.hudsonpath},         {"pcboardpath", &cfg.pcboardpath},
      {"ezycom_msgpath", &cfg.ezycom_msgpath}, {"ezycom_userpath", &cfg.ezycom_userpath},
      {"jampath", &cfg.jampath},               {"squish_path", &cfg.squish_path}};
  for (const auto& [name, field] : slots) {
    auto it = m.paths.find(name);
    if (it == m.paths.end()) {
      EXPECT_TRUE(field->empty()) << name << " = " << *field;
    } else {
      EXPECT_EQ(ktr_test::path_key(*field), ktr_test::path_key(it->second)) << name;
      EXPECT_EQ(field->back(), '/') << name;
    }
  }
  auto lastread = m.paths.find("lastread_name");
  EXPECT_EQ(cfg.lastread_name, lastread == m.paths.end() ? std::string("LASTREAD") : lastread->second);
  auto user = m.settings.find("squish_user");
  EXPECT_EQ(cfg.squish_user, user == m.settings.end() ? 0 : std::stoi(user->second));
  for (const std::string& a : m.addresses) {
    bool found = false;
    for (const AkaEntry& e : cfg.aka) found = found || e.addr.make_string() == a;
    EXPECT_TRUE(found) << "address " << a;
  }
  for (const std::string& o : m.origins)
    EXPECT_NE(std::find(cfg.origins.begin(), cfg.origins.end(), o), cfg.origins.end()) << "origin " << o;
  for (const std::string& n : m.names) {
    bool found = false;
    for (const UserNameEntry& e : cfg.usernames) found = found || n == e.name;
    EXPECT_TRUE(found) << "name " << n;
  }
}

// Opens every area that has a base on disk and loads its one message: the
// JAM, *.MSG, Squish and Hudson bases at the paths the import gave, Squish's
// user file where the import put the Squish path, the Hudson base at the
// Hudson path it filled.
void expect_bases_open(const Manifest& m, const KestroCfg& cfg, const std::string& what) {
  const AppHooks saved = app_hooks();
  app_hooks().error_exit = [](int) { ++g_exits; };
  g_exits = 0;
  kmb_settings = kmb_settings_t{};
  kmb_settings.user_names = {"Test User"};
  JamInit("", 0);
  FidoInit("LASTREAD", 0, 0, 0, "");
  SquishInit(cfg.squish_path.c_str(), cfg.squish_user, 0, 1);
  HudsWideInit(cfg.hudsonpath.c_str(), cfg.hudsonpath.c_str(), 0, 0, cfg.hudson_userkind);
  const std::vector<ktr_test::SiteArea> want = ktr_test::kept_areas(m);
  for (size_t i = 0; i < want.size() && i < AREAS.count(); ++i) {
    if (want[i].base.empty()) continue;
    SCOPED_TRACE(what + ": base of " + want[i].echoid);
    Area* a = AREAS.area_at(static_cast<uint32_t>(i));
    // The imported path is the DOS one of the records; the base is opened
    // by its Linux form, which the drive map and the case rule give.
    std::string& path = a->driver->strings[kmb_area::STR_PATH];
    path = native_path(path);
    a->driver->open();
    ASSERT_EQ(a->msgnos.count(), 1u);
    KMsg msg{};
    msg.msgno = a->msgnos.at(1);
    EXPECT_EQ(a->driver->load_hdr(&msg), 1);
    EXPECT_STREQ(msg.subject, ("In " + want[i].echoid).c_str());
    kmsg_reset(msg);
    a->driver->close();
  }
  EXPECT_EQ(g_exits, 0);
  JamExit();
  FidoExit();
  SquishExit();
  HudsExit();
  kmb_settings = kmb_settings_t{};
  app_hooks() = saved;
}

// One case folder, imported with its directory named in `form`.
void check_case(const FixtureSites& sites, const std::string& name, DirForm form, bool open_bases) {
  const Manifest m = sites.manifest(name);
  const std::string root = sites.root(name);
  const std::string what = m.program + " " + name + " form " + std::to_string(static_cast<int>(form));
  const auto before = ktr_test::tree_bytes(root);
  {
    ImportEnv env;
    // A line that names no directory, and no variable that names one, has
    // the program's files found in the current directory.
    const std::filesystem::path cwd = std::filesystem::current_path();
    const bool here = m.args.empty() && m.env.empty();
    if (here) std::filesystem::current_path(root + "/" + m.dir);
    compile_site(env, m, root, form);
    if (here) std::filesystem::current_path(cwd);
    expect_areas(m, env.cfg, what);
    expect_settings(m, env.cfg, what);
    if (m.message.empty())
      EXPECT_EQ(CfgErrorCount, 0) << what << ":" << ImportEnv::output();
    else
      EXPECT_NE(upper(ImportEnv::output()).find(upper(m.message)), std::string::npos)
          << what << ":" << ImportEnv::output();
    // The import only reads.
    EXPECT_EQ(ktr_test::tree_bytes(root), before) << what;
    if (open_bases) expect_bases_open(m, env.cfg, what);
  }
}

// Every case of a script with the directory in DOS form (or from the
// environment in both forms), its first case also in Linux form and with
// its bases opened.
void check_program(const char* program) {
  FixtureSites sites(program);
  ASSERT_TRUE(sites.ok()) << sites.output();
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(sites.root("")))
    if (e.is_directory()) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  ASSERT_FALSE(names.empty());
  for (const std::string& name : names) {
    const Manifest m = sites.manifest(name);
    if (!m.env.empty() && m.args.empty()) {
      check_case(sites, name, DirForm::env_dos, false);
      check_case(sites, name, DirForm::env_linux, false);
    } else {
      check_case(sites, name, DirForm::dos, true);
    }
  }
  check_case(sites, names.front(), DirForm::linux, true);
}

// Every damaged copy a script lists: one line names the file, the areas
// before the damage stay, and nothing is written.
void check_damage(const char* program) {
  FixtureSites sites(program);
  ASSERT_TRUE(sites.ok()) << sites.output();
  int copies = 0;
  for (const auto& e : std::filesystem::directory_iterator(sites.root(""))) {
    if (!e.is_directory()) continue;
    const std::string name = e.path().filename().string();
    const Manifest m = sites.manifest(name);
    for (const ktr_test::SiteDamage& d : m.damage) {
      const std::string root = sites.copy(name, "damaged" + std::to_string(copies++));
      const std::string file = root + "/" + d.file;
      std::string bytes = ktr_test::read_file(file);
      if (d.truncate >= 0) bytes.resize(static_cast<size_t>(d.truncate));
      for (size_t i = 0; d.offset >= 0 && i + 1 < d.bytes.size(); i += 2)
        bytes[static_cast<size_t>(d.offset) + i / 2] = static_cast<char>(std::stoi(d.bytes.substr(i, 2), nullptr, 16));
      ASSERT_TRUE(ktr_test::write_file(file, bytes));
      const auto before = ktr_test::tree_bytes(root);
      ImportEnv env;
      // The compile goes on behind the damaged line.
      compile_site(env, m, root, DirForm::dos, "", "AREA AFTER.DAMAGE \"After\" J /srv/after\n");
      const std::string what = m.program + " " + name + ": " + d.name;
      EXPECT_NE(AREAS.area_by_echoid("AFTER.DAMAGE"), nullptr) << what;
      const std::string out = ImportEnv::output();
      if (d.report) {
        const std::string file_name = upper(std::filesystem::path(d.file).filename().string());
        EXPECT_NE(upper(out).find(file_name), std::string::npos) << what << ":" << out;
        EXPECT_GE(CfgErrorCount, 1) << what << ":" << out;
      } else {
        EXPECT_EQ(CfgErrorCount, 0) << what << ":" << out;
      }
      // The leading areas, by echo id and kind, in order.
      const std::vector<ktr_test::SiteArea> want = ktr_test::kept_areas(m);
      ASSERT_GE(AREAS.count(), std::min(d.keep, want.size())) << what << ": " << ImportEnv::echo_ids();
      for (size_t i = 0; i < d.keep && i < want.size(); ++i) {
        const kmb_area& a = *AREAS.area_at(static_cast<uint32_t>(i))->driver;
        if (!want[i].echoid.empty()) {
          EXPECT_EQ(a.echo_id(), want[i].echoid) << what;
        }
        EXPECT_EQ(a.area_kind, want[i].kind) << what;
      }
      EXPECT_EQ(ktr_test::tree_bytes(root), before) << what;
    }
  }
  EXPECT_GT(copies, 0);
}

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
