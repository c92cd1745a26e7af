// The files of other programs where they are not what an importer expects:
// a FIFO or a device in place of any file an importer reads (every keyword
// of the dispatch table, over a site of the fixture scripts) is refused on
// one line, without waiting or reading, and stays a dependency; a file an
// importer refuses for its version is a dependency too, so putting a
// supported one in its place compiles again.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "config/kareafile.h"
#include "foundation/util/crc.h"
#include "platform/path_case.h"
#include "tests/importers/importer_site.h"
#include "tests/support/config_site.h"

namespace {

namespace fs = std::filesystem;

using ktr_test::compile_site;
using ktr_test::DirForm;
using ktr_test::FixtureSites;
using ktr_test::ImportEnv;
using ktr_test::Manifest;

// The fixture scripts whose sites, together, give every importer.
const char* const kScripts[] = {
    "tests/fixtures/dbridge/make_dbridge.py",     "tests/fixtures/dutchie/make_dutchie.py",
    "tests/fixtures/ezycom/make_ezycom.py",       "tests/fixtures/frontdoor/make_frontdoor.py",
    "tests/fixtures/fastecho/make_fastecho.py",   "tests/fixtures/fidopcb/make_fidopcb.py",
    "tests/fixtures/fmail/make_fmail.py",         "tests/fixtures/gecho/make_gecho.py",
    "tests/fixtures/imail/make_imail.py",         "tests/fixtures/squish/make_squish.py",
    "tests/fixtures/maximus/make_maximus.py",     "tests/fixtures/pcboard/make_pcboard.py",
    "tests/fixtures/timed/make_timed.py",         "tests/fixtures/importers/make_importers.py",
};

// One site that an importer reads.
struct Site {
  const FixtureSites* sites;
  std::string name;
  Manifest manifest;
};

using Importer = void (kareafile::*)(char*);

const AreafileImporter* row_of(const std::string& program) { return kareafile::find_importer(keyword_hash(program.c_str())); }

// The real files below `root` that the compile just recorded, by their
// Linux paths.
std::vector<std::string> files_read(const std::string& root) {
  std::vector<std::string> out;
  for (const FileDependency& d : CfgDependencies()) {
    if (d.size < 0) continue;
    const std::string path = platform::resolve_path_case(native_path(d.path));
    if (path.rfind(root + "/", 0) == 0) out.push_back(path);
  }
  return out;
}

bool recorded(const std::string& file) {
  for (const FileDependency& d : CfgDependencies())
    if (platform::resolve_path_case(native_path(d.path)) == file) return true;
  return false;
}

std::string lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

// In place of each file the site's intact import reads, a FIFO and then a
// link to /dev/zero: the compile ends, says "AREAFILE at line n ignored:
// <path> is not a plain file." naming that file, and keeps it among the
// dependencies.
void check_refused_in_place(const Site& s, const std::string& keyword) {
  Manifest m = s.manifest;
  m.program = keyword;
  const std::string root = s.sites->root(s.name);
  const std::string what = keyword + " over " + s.name;
  std::vector<std::string> files;
  {
    ImportEnv env;
    compile_site(env, m, root, DirForm::dos);
    files = files_read(root);
  }
  ASSERT_FALSE(files.empty()) << what;
  for (const std::string& file : files) {
    const std::string kept = file + ".kept";
    ASSERT_EQ(::rename(file.c_str(), kept.c_str()), 0) << file;
    for (const bool fifo : {true, false}) {
      SCOPED_TRACE(what + ": " + file + (fifo ? " as a FIFO" : " as /dev/zero"));
      ASSERT_EQ(fifo ? ::mkfifo(file.c_str(), 0600) : ::symlink("/dev/zero", file.c_str()), 0);
      {
        ImportEnv env;
        compile_site(env, m, root, DirForm::dos);
        const std::string out = lower(ImportEnv::output());
        if (!recorded(file)) {
          // Never tried: a directory search (OPUS's SYSTEM*.DAT) lists plain
          // files only.
          EXPECT_EQ(out.find("not a plain file"), std::string::npos) << ImportEnv::output();
          ASSERT_EQ(::unlink(file.c_str()), 0);
          continue;
        }
        const std::string name = lower(fs::path(file).filename().string());
        bool named = false;
        for (size_t at = out.find("is not a plain file."); at != std::string::npos;
             at = out.find("is not a plain file.", at + 1)) {
          const size_t start = out.rfind('\n', at);
          const std::string line = out.substr(start, at - start);
          named |= line.find("areafile at line ") != std::string::npos && line.find(name) != std::string::npos;
        }
        EXPECT_TRUE(named) << ImportEnv::output();
        EXPECT_GE(CfgErrorCount, 1);
      }
      ASSERT_EQ(::unlink(file.c_str()), 0);
    }
    ASSERT_EQ(::rename(kept.c_str(), file.c_str()), 0);
  }
}

class HostileFiles : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    for (const char* script : kScripts) {
      auto& sites = scripts_[script];
      sites = std::make_unique<FixtureSites>("", script);
      ASSERT_TRUE(sites->ok()) << script << sites->output();
    }
  }
  static void TearDownTestSuite() { scripts_.clear(); }

  // A site of each importer whose line names where its files are: the
  // first that the import takes without a message and whose line names the
  // directory, else the first that names it through the environment, else
  // the first with a message.
  static std::vector<std::pair<Importer, Site>> sites_by_importer() {
    std::vector<std::pair<Importer, Site>> out;
    for (const int pass : {0, 1, 2})
      for (const auto& [script, sites] : scripts_)
        for (const std::string& name : sites->cases()) {
          const Manifest m = sites->manifest(name);
          const AreafileImporter* row = row_of(m.program);
          if (!row || (m.args.empty() && m.env.empty())) continue;
          if (pass < 2 && !m.message.empty()) continue;
          if (pass == 0 && m.args.empty()) continue;
          bool known = false;
          for (const auto& [read, site] : out) known |= read == row->read;
          if (!known) out.emplace_back(row->read, Site{sites.get(), name, m});
        }
    return out;
  }

  // The sites of each script, by the script's path.
  static std::map<std::string, std::unique_ptr<FixtureSites>> scripts_;
};

std::map<std::string, std::unique_ptr<FixtureSites>> HostileFiles::scripts_;

TEST_F(HostileFiles, EveryImporterRefusesAFifoOrADeviceInPlaceOfAnyOfItsFiles) {
  const std::vector<std::pair<Importer, Site>> sites = sites_by_importer();
  size_t count = 0;
  const AreafileImporter* rows = kareafile::importer_table(count);
  for (size_t i = 0; i < count; ++i) {
    const AreafileImporter& row = rows[i];
    if (!row.keyword || row.read == &kareafile::read_areasbbs) continue;
    const Site* site = nullptr;
    for (const auto& [read, s] : sites)
      if (read == row.read) site = &s;
    ASSERT_NE(site, nullptr) << row.keyword << ": no site of the fixture scripts";
    check_refused_in_place(*site, row.keyword);
  }
}

// AREAS.BBS-format files, by the AREAFILE line and by an ECHOLIST line.
TEST(HostileAreaFiles, AreasBbsAndEchoListsRefuseAFifoOrADevice) {
  for (const char* keyword : {"AreasBBS", "ECHOLIST"}) {
    for (const bool fifo : {true, false}) {
      ImportEnv env;
      const std::string file = (env.dir / "areas.bbs").string();
      ASSERT_EQ(fifo ? ::mkfifo(file.c_str(), 0600) : ::symlink("/dev/zero", file.c_str()), 0);
      env.compile(std::string("AREA FIRST f J /srv/first\nAREAFILE ") + keyword + " " + file +
                  "\nAREA LAST l J /srv/last\n");
      SCOPED_TRACE(std::string(keyword) + (fifo ? " FIFO" : " /dev/zero"));
      EXPECT_NE(ImportEnv::output().find("KESTRO.CFG: AREAFILE at line 2 ignored: " + file + " is not a plain file."),
                std::string::npos)
          << ImportEnv::output();
      EXPECT_EQ(CfgErrorCount, 1);
      EXPECT_EQ(ImportEnv::echo_ids(), "FIRST LAST");
      EXPECT_TRUE(recorded(file));
    }
  }
}

// Area paths of other programs' files through the drive map: ".." never
// climbs above the mapped drive's folder, and a path with a control
// character is reported and its area left out, the others kept. Over the
// IMAIL site of structure revision 5 (a binary area file) and an AREAS.BBS.
TEST_F(HostileFiles, ForeignPathsStayInsideTheirDriveAndHoldNoControls) {
  const FixtureSites& sites = *scripts_.at("tests/fixtures/imail/make_imail.py");
  const Manifest m = sites.manifest("rev5");
  const struct {
    const char* name;
    std::string replacement;  // of the JAM area's path, at the same length
    const char* native;       // below the site's root; null: the area is left out
  } cases[] = {
      {"climbing", "C:\\..\\..\\..\\etc\\jm", "/etc/jm"},
      {"control", std::string("C:\\IMAIL\\JAM\\IM\x07" "AM"), nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string root = sites.copy("rev5", std::string("paths-") + c.name);
    const std::string ar = root + "/imail/imail.ar";
    std::string bytes = ktr_test::read_file(ar);
    const std::string path = "C:\\IMAIL\\JAM\\IMJAM";
    ASSERT_EQ(path.size(), c.replacement.size());
    const size_t at = bytes.find(path);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, path.size(), c.replacement);
    ASSERT_TRUE(ktr_test::write_file(ar, bytes));
    ImportEnv env;
    compile_site(env, m, root, DirForm::dos);
    const Area* jam = AREAS.area_by_echoid("IM.JAM");
    if (c.native) {
      ASSERT_NE(jam, nullptr) << ImportEnv::echo_ids();
      EXPECT_EQ(native_path(jam->driver->base_path()), root + c.native);
    } else {
      EXPECT_EQ(jam, nullptr);
      EXPECT_NE(ImportEnv::output().find("IMAIL: the path of area IM.JAM holds a control character; the area is left out."),
                std::string::npos)
          << ImportEnv::output();
      EXPECT_GE(CfgErrorCount, 1);
    }
    EXPECT_EQ(AREAS.count(), ktr_test::kept_areas(m).size() - (c.native ? 0 : 1)) << ImportEnv::echo_ids();
  }
  // The same through an AREAS.BBS line.
  ImportEnv env;
  const std::string root = env.dir.string();
  const std::string list = env.write("areas.bbs", "C:\\..\\..\\..\\etc\\x ETC.ECHO\r\n");
  env.compile("MAPDRIVELETTER C " + root + "\nAREAFILE AreasBBS " + list + "\n");
  ASSERT_NE(AREAS.area_by_echoid("ETC.ECHO"), nullptr) << ImportEnv::output();
  EXPECT_EQ(native_path(AREAS.area_by_echoid("ETC.ECHO")->driver->base_path()), root + "/etc/x/");
}

// A file an importer tried and refused (a revision it does not read, an
// area file it needs that is missing) stays a dependency of the image: once
// a file it reads is in its place, the next start compiles and has the
// areas.
TEST_F(HostileFiles, AFileRefusedForItsVersionCompilesAgainOnceReplaced) {
  const struct {
    const char* script;
    const char* refused;
    const char* good;
  } cases[] = {
      {"tests/fixtures/fmail/make_fmail.py", "rev0200", "v116"},
      {"tests/fixtures/fmail/make_fmail.py", "rev00ff", "v116"},
      {"tests/fixtures/fmail/make_fmail.py", "no_areafile", "v116"},
      {"tests/fixtures/imail/make_imail.py", "rev7", "rev4"},
      {"tests/fixtures/imail/make_imail.py", "rev3", "rev4"},
      {"tests/fixtures/imail/make_imail.py", "v159", "rev4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.refused) + " replaced by " + c.good);
    const FixtureSites* sites = scripts_.at(c.script).get();
    const Manifest good = sites->manifest(c.good);
    const std::string root = sites->copy(c.refused, std::string("replaced-") + c.refused);
    ktr_test::ConfigSite site;
    kareafile af;
    af.install_importers();
    AFILE = &af;
    std::string config;
    for (const std::string& line : good.config) config += line + "\n";
    site.write("kestro.cfg", "ADDRESS 9:999/999\nMAPDRIVELETTER C " + root + "\n" + config + "AREAFILE " +
                                 good.program + " " + root + "/" + good.dir + "\n");
    ASSERT_EQ(site.run(), 1);
    ASSERT_TRUE(site.write_ok) << ktr_test::ConfigSite::output();
    EXPECT_EQ(AREAS.count(), 0u);
    ASSERT_EQ(site.run(), 0);
    // The supported files go into place, byte for byte those of the good
    // site (so sizes and times may be anything).
    for (const auto& e : fs::recursive_directory_iterator(sites->root(c.good))) {
      if (!e.is_regular_file() || e.path().filename() == "manifest.tsv") continue;
      const fs::path to = fs::path(root) / fs::relative(e.path(), sites->root(c.good));
      fs::create_directories(to.parent_path());
      fs::copy_file(e.path(), to, fs::copy_options::overwrite_existing);
    }
    EXPECT_EQ(site.run(), 1);
    EXPECT_EQ(AREAS.count(), ktr_test::kept_areas(good).size()) << ktr_test::ConfigSite::output();
    AFILE = nullptr;
  }
}

}  // namespace
