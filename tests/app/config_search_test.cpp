// Where the main configuration file is found.
#include <gtest/gtest.h>

#include <string>

#include "app/config_search.h"
#include "tests/support/temp_dir.h"

namespace {

using ktr_test::TempDir;

TEST(ConfigSearch, TheFirstPlaceThatHoldsAFileWins) {
  // `prog` stays empty, and `other_dir` holds both names so that their precedence shows.
  TempDir env_dir, other_dir, cwd, prog;
  env_dir.write("KESTRO.CFG", "");
  other_dir.write("KTR2.CFG", "");
  other_dir.write("KESTRO.CFG", "");
  cwd.write("KESTRO.CFG", "");
  struct Case {
    const char* what;
    ConfigSearchPlaces places;
    std::string cfg;
  };
  const std::string e = env_dir.path() + "/", o = other_dir.path() + "/", c = cwd.path() + "/",
                    p = prog.path() + "/";
  // The places are, in order, the -C value, KTR2, KESTRO, KTR, the current directory and the
  // program's directory. A variable that is set but leads to no file ends the search of the
  // variables: in the third case KTR2 names the empty `prog`, so KESTRO is passed over and the
  // current directory wins. A -C name is returned although no such file exists, as with foo.CFG.
  const Case cases[] = {
      {"KTR2 empty, KESTRO names a directory with KESTRO.CFG", {"", "", e, o, c, p}, e + "KESTRO.CFG"},
      {"KTR2.CFG wins over KESTRO.CFG", {"", o, "", "", c, p}, o + "KTR2.CFG"},
      {"only the first variable set is tried", {"", p, o, "", c, p}, c + "KESTRO.CFG"},
      {"KTR is the last variable", {"", "", "", o, c, p}, o + "KTR2.CFG"},
      {"a DOS-style value", {"", "", "", "C:" + o, c, p}, o + "KTR2.CFG"},
      {"the current directory", {"", "", "", "", c, p}, c + "KESTRO.CFG"},
      {"nothing anywhere: the program's directory", {"", "", "", "", p, p}, p + "KESTRO.CFG"},
      {"-C with a bare name: current directory, .CFG added", {"foo", "", e, "", c, p}, c + "foo.CFG"},
      {"-C with a name and an extension", {"my.cfg", "", "", "", c, p}, c + "my.cfg"},
      {"-C with a directory only", {o, "", "", "", c, p}, o + "KESTRO.CFG"},
      {"-C with a relative directory", {"sub/x", "", "", "", c, p}, c + "sub/x.CFG"},
      {"-C with a DOS path", {"C:\\FIDO\\MY.CFG", "", "", "", c, p}, "/FIDO/MY.CFG"},
  };
  for (const Case& k : cases) {
    const ConfigLocation loc = FindConfigFile(k.places);
    EXPECT_EQ(loc.cfg_file, k.cfg) << k.what;
    // The home directory keeps its final slash: "/FIDO/MY.CFG" gives "/FIDO/".
    const std::string dir = k.cfg.substr(0, k.cfg.rfind('/') + 1);
    EXPECT_EQ(loc.home_dir, dir) << k.what;
  }
}

TEST(ConfigSearch, NamesAreFoundInAnyCaseAndKeepTheirSpelling) {
  TempDir dir;
  dir.write("ktr2.cfg", "");
  std::string d = dir.path() + "/";
  // On success the name is appended to `d` as it was asked for, not as the disk spells it; on
  // failure the path must stay unchanged, so that a caller can try another name with it.
  EXPECT_TRUE(TryConfigFile(d, "KTR2.CFG"));
  EXPECT_EQ(d, dir.path() + "/KTR2.CFG");
  std::string none = dir.path() + "/";
  EXPECT_FALSE(TryConfigFile(none, "KESTRO.CFG"));
  EXPECT_EQ(none, dir.path() + "/");
}

}  // namespace
