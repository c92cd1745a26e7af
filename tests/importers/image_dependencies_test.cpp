// The files an AREAFILE line read are dependencies of the compiled image:
// touching one compiles at the next start, unless the line said NOCHK.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "config/kareafile.h"
#include "platform/path_case.h"
#include "tests/importers/importer_site.h"
#include "tests/support/config_site.h"

namespace {

namespace fs = std::filesystem;

// Compiles one configuration with three AREAFILE lines, then alters the imported files one at a
// time and starts again. A start returns 1 when it compiled and 0 when the image was still
// current, so each 1 is followed by a 0 that sets the baseline for the next file.
TEST(AreafileDependencies, TouchingAnImportedFileCompilesUnlessNochk) {
  ktr_test::FixtureSites sites("dbridge");
  ASSERT_TRUE(sites.ok()) << sites.output();
  const std::string db = sites.root("aa") + "/db";
  ktr_test::ConfigSite site;
  kareafile af;
  af.install_importers();
  AFILE = &af;
  site.write("areas.bbs", "Default!origin\n" + site.home + "echo ECHO.ONE\n");
  site.write("quiet.bbs", site.home + "quiet QUIET.ONE\n");
  site.write("kestro.cfg", "ADDRESS 2:250/1\nMAPDRIVELETTER C " + sites.root("aa") + "\n"
                           "AREAFILE AreasBBS " + site.home + "areas.bbs\n"
                           "AREAFILE AreasBBS /NOCHK " + site.home + "quiet.bbs\n"
                           "AREAFILE D'Bridge " + db + "\n");
  ASSERT_EQ(site.run(), 1);
  ASSERT_TRUE(site.write_ok) << ktr_test::ConfigSite::output();
  ASSERT_NE(AREAS.area_by_echoid("ECHO.ONE"), nullptr);
  ASSERT_NE(AREAS.area_by_echoid("QUIET.ONE"), nullptr);
  ASSERT_NE(AREAS.area_by_echoid("LINUX.GER"), nullptr);
  ASSERT_EQ(site.run(), 0);
  // Every D'Bridge file the importer read counts.
  int dbridge_files = 0;
  for (const auto& e : fs::directory_iterator(db)) {
    bool listed = false;
    // Dependencies may be stored in DOS spelling or another case, so each is resolved to its
    // on-disk name before comparing. The list is fetched anew because the loop body recompiles.
    for (const FileDependency& d : CfgDependencies())
      listed |= platform::resolve_path_case(native_path(d.path)) == e.path().string();
    if (!listed) continue;
    ++dbridge_files;
    SCOPED_TRACE(e.path().string());
    // Stepping from the file's own stamp guarantees a different time without sleeping.
    fs::last_write_time(e.path(), fs::last_write_time(e.path()) + std::chrono::seconds(10));
    EXPECT_EQ(site.run(), 1);
    EXPECT_EQ(site.run(), 0);
  }
  // Without this, a loop that matched no file would pass unnoticed.
  EXPECT_GT(dbridge_files, 0);
  site.touch("areas.bbs", 20);
  EXPECT_EQ(site.run(), 1);
  EXPECT_EQ(site.run(), 0);
  site.touch("quiet.bbs", 30);
  EXPECT_EQ(site.run(), 0);
  // The global must not outlive the local object it points to.
  AFILE = nullptr;
}

}  // namespace
