// The small files start-up reads: the tosser's import and export lists and
// the nickname file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/startup_files.h"
#include "config/area_defs.h"
#include "config/area_list.h"
#include "tests/services/program_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using ktr_test::ReaderTest;
using ktr_test::TempDir;

// Gives each test two areas, FIDO.ONE at index 0 and FIDO.TWO at index 1, with the list files
// looked up in a fresh temporary folder.
class StartupFiles : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    AREAS.reset();
    ResetAreaDefState();
    for (const char* line : {"FIDO.ONE \"first\" J /tmp/nowhere/one", "FIDO.TWO \"second\" J /tmp/nowhere/two"}) {
      // CfgArea takes a writable buffer, so each literal is copied first.
      std::string text = line;
      CfgArea(AREAS, text.data());
    }
    ASSERT_EQ(AREAS.count(), 2u);
    cfg_.area_path = dir.path() + "/";
  }
  void TearDown() override {
    AREAS.reset();
    ReaderTest::TearDown();
  }
  TempDir dir;
};

TEST_F(StartupFiles, TheImportListFlagsItsAreasInAnyCase) {
  cfg_.semaphores[SEM_IMPORTLIST] = "echotoss.in";
  cfg_.semaphores[SEM_EXPORTLIST] = "echotoss.log";
  // Blank lines are dropped and line ends stripped; UNKNOWN.AREA stays in the list though no area
  // matches it.
  dir.write("echotoss.in", "fido.two\r\n\r\n   \r\nUNKNOWN.AREA\r\n");
  dir.write("echotoss.log", "FIDO.ONE   \n" + std::string(300, 'L') + "\nFIDO.TWO\n");
  ReadEcholistFiles();
  EXPECT_EQ(ImportList, (std::vector<std::string>{"fido.two", "UNKNOWN.AREA"}));
  // A long line is one entry, cut to 80 characters, not several.
  EXPECT_EQ(EchoTossList, (std::vector<std::string>{"FIDO.ONE", std::string(80, 'L'), "FIDO.TWO"}));
  // FIDO.ONE is named only in the export list, so bit 0x08 stays clear; the import list's
  // lower-case fido.two sets it on FIDO.TWO.
  EXPECT_FALSE(AREAS.area_at(0)->flags & 0x08);
  EXPECT_TRUE(AREAS.area_at(1)->flags & 0x08);
}

TEST_F(StartupFiles, MissingListsAreEmpty) {
  cfg_.semaphores[SEM_IMPORTLIST] = "missing.in";
  ReadEcholistFiles();
  EXPECT_TRUE(ImportList.empty());
  EXPECT_TRUE(EchoTossList.empty());
}

}  // namespace

namespace {

TEST_F(StartupFiles, TheNicknameFileGivesAddressMacros) {
  cfg_.home_dir = dir.path() + "/";
  ::unsetenv("FD");
  // Only bob's line counts: lines starting with a semicolon, carl's included, and the empty one
  // are skipped, and outer blanks are trimmed.
  dir.write("NAMES.FD", "; friends\n\n  bob, Bob Smith, 2:250/1  \n;carl, Carl, 2:250/2\n");
  ReadNicknameFile();
  EXPECT_EQ(cfg_.nickname_file, dir.file("NAMES.FD"));
  ASSERT_EQ(cfg_.address_macros.size(), 1u);
  EXPECT_EQ(cfg_.address_macros[0].short_name, "bob");
  EXPECT_EQ(cfg_.address_macros[0].full_name, "Bob Smith");
  // FD names the folder instead.
  TempDir fd;
  fd.write("NAMES.FD", "ann, Ann, 2:250/3\n");
  ::setenv("FD", fd.path().c_str(), 1);
  // The first read left a full path here, so the bare name is put back before FD is tried.
  cfg_.nickname_file = "NAMES.FD";
  ReadNicknameFile();
  ::unsetenv("FD");
  EXPECT_EQ(cfg_.nickname_file, fd.file("NAMES.FD"));
  // Reading again adds to the macros: bob remains and ann joins him.
  EXPECT_EQ(cfg_.address_macros.size(), 2u);
}

}  // namespace
