// The case rule for names: existing files are found in any spelling, new
// ones keep the spelling they are given.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gtest/gtest.h>

#include "platform/dir.h"
#include "platform/file.h"
#include "platform/path_case.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace platform;

class CaseDir : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = dir_.path();
    ::mkdir((root_ + "/Fido").c_str(), 0755);
    ::mkdir((root_ + "/Fido/MSGBASE").c_str(), 0755);
    touch(root_ + "/Fido/MSGBASE/AREA.JHR");
    touch(root_ + "/Fido/MSGBASE/area.jdt");
  }
  static void touch(const std::string& p) { ::close(::open(p.c_str(), O_WRONLY | O_CREAT, 0644)); }
  ktr_test::TempDir dir_;
  std::string root_;
};

TEST_F(CaseDir, ExistingNamesAreFoundInAnySpelling) {
  struct Case {
    const char* asked;
    const char* found;
  } cases[] = {
      {"/Fido/MSGBASE/AREA.JHR", "/Fido/MSGBASE/AREA.JHR"},  // as given
      {"/fido/msgbase/area.jhr", "/Fido/MSGBASE/AREA.JHR"},
      {"/FIDO/MsgBase/Area.Jdt", "/Fido/MSGBASE/area.jdt"},
      {"/FIDO/MSGBASE/../msgbase/AREA.jdt", "/Fido/MSGBASE/../MSGBASE/area.jdt"},
      {"/fido/msgbase/", "/Fido/MSGBASE/"},
      // The first part that matches nothing keeps its spelling, and so does
      // everything after it: that is where a new file goes.
      {"/fido/msgbase/NEW.JHR", "/Fido/MSGBASE/NEW.JHR"},
      {"/fido/NewDir/sub/x.msg", "/Fido/NewDir/sub/x.msg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_path_case(root_ + c.asked), root_ + c.found) << c.asked;
  }
}

TEST_F(CaseDir, RelativePathsResolveFromTheCurrentDirectory) {
  char old[4096];
  ASSERT_NE(::getcwd(old, sizeof old), nullptr);
  ASSERT_EQ(::chdir(root_.c_str()), 0);
  EXPECT_EQ(resolve_path_case("fido/msgbase/area.jhr"), "Fido/MSGBASE/AREA.JHR");
  EXPECT_EQ(resolve_path_case("./FIDO/x"), "./Fido/x");
  ASSERT_EQ(::chdir(old), 0);
}

TEST_F(CaseDir, OpenFindsTheExistingFileAndCreatesNewOnesAsSpelled) {
  std::string asked = root_ + "/fido/msgbase/area.jhr";
  int fd = open_file(asked.c_str(), open_rdwr | open_creat, share_deny_none, perm_rw);
  ASSERT_NE(fd, -1);
  close_file(fd);
  // No second file appeared beside the existing one.
  struct stat st;
  EXPECT_NE(::stat((root_ + "/Fido/MSGBASE/area.jhr").c_str(), &st), 0);

  std::string fresh = root_ + "/fido/msgbase/" + generated_name("BASE.SQD");
  fd = open_file(fresh.c_str(), open_rdwr | open_creat, share_deny_none, perm_rw);
  ASSERT_NE(fd, -1);
  close_file(fd);
  EXPECT_EQ(::stat((root_ + "/Fido/MSGBASE/base.sqd").c_str(), &st), 0);
}

TEST(GeneratedName, FoldsAsciiLettersOnly) {
  EXPECT_EQ(generated_name("MSGINFO.BBS"), "msginfo.bbs");
  EXPECT_EQ(generated_name("12.MSG"), "12.msg");
  EXPECT_EQ(generated_name("\x8E" "X"), "\x8E" "x");  // code-page letters stay
  EXPECT_TRUE(same_name_ignoring_case("Area.JHR", "aREA.jhr"));
  EXPECT_FALSE(same_name_ignoring_case("area.jhr", "area.jh"));
  EXPECT_FALSE(same_name_ignoring_case("\x8E", "\x84"));
}

TEST_F(CaseDir, DirectoryReaderReportsDosAttributes) {
  touch(root_ + "/Fido/.hidden");
  touch(root_ + "/Fido/ro.txt");
  ::chmod((root_ + "/Fido/ro.txt").c_str(), 0444);
  ::symlink("nowhere", (root_ + "/Fido/dangling").c_str());
  dir_reader r;
  ASSERT_TRUE(r.open(root_ + "/FIDO"));
  dir_entry e;
  uint32_t seen_ro = 0, seen_hidden = 0, seen_dir = 0, seen_sys = 0;
  int count = 0;
  while (r.next(&e)) {
    ++count;
    if (e.name == "ro.txt") seen_ro = e.attributes;
    if (e.name == ".hidden") seen_hidden = e.attributes;
    if (e.name == "MSGBASE") seen_dir = e.attributes;
    if (e.name == "dangling") seen_sys = e.attributes;
  }
  EXPECT_EQ(count, 6);  // . .. MSGBASE .hidden ro.txt dangling
  EXPECT_EQ(seen_ro, attr_readonly | attr_archive);
  EXPECT_EQ(seen_hidden, attr_hidden | attr_archive);
  EXPECT_EQ(seen_dir, attr_directory);
  EXPECT_TRUE(seen_sys & attr_system);
  EXPECT_FALSE(r.open(root_ + "/missing"));
}

}  // namespace

namespace {

// A missing short name is looked for by its spellings, a long one by the
// directory: both find the other-case file, and both leave a new name alone.
TEST_F(CaseDir, ShortAndLongNamesFindTheirOtherCaseSpelling) {
  struct Case {
    const char* on_disk;
    const char* asked;
  } cases[] = {{"12.MSG", "12.msg"}, {"9.Msg", "9.mSG"}, {"AREA.JHR", "area.jhr"},
               {"Lastread", "LASTREAD"}};
  for (const Case& c : cases) {
    touch(root_ + "/" + c.on_disk);
    EXPECT_EQ(platform::resolve_path_case(root_ + "/" + c.asked), root_ + "/" + c.on_disk) << c.asked;
  }
  EXPECT_EQ(platform::resolve_path_case(root_ + "/13.msg"), root_ + "/13.msg");
  // Two spellings on disk: the smallest in byte order, either way.
  touch(root_ + "/7.mSg");
  touch(root_ + "/7.MSG");
  EXPECT_EQ(platform::resolve_path_case(root_ + "/7.msg"), root_ + "/7.MSG");
}

}  // namespace
