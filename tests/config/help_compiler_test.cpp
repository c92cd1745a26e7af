// The help compiler: the help file's layout read back, when it compiles,
// and the help it defines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "config/help_compiler.h"
#include "foundation/ui/help_window.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kwin.h"
#include "tests/config/cfg_test_env.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_size_limit.h"

namespace {

struct Record {
  uint16_t number;
  std::string name;
  int32_t offset;
};

// The index as a reader walks it: 36-byte records from offset 4 up to the
// one with offset -1.
std::vector<Record> index_of(const std::string& file) {
  std::vector<Record> out;
  for (size_t at = 4; at + 36 <= file.size(); at += 36) {
    const unsigned char* r = reinterpret_cast<const unsigned char*>(file.data() + at);
    int32_t offset = static_cast<int32_t>(r[32] | r[33] << 8 | r[34] << 16 | static_cast<uint32_t>(r[35]) << 24);
    if (offset == -1) return out;
    out.push_back(Record{static_cast<uint16_t>(r[0] | r[1] << 8),
                         std::string(reinterpret_cast<const char*>(r + 2), strnlen(reinterpret_cast<const char*>(r + 2), 30)),
                         offset});
  }
  ADD_FAILURE() << "no closing record";
  return out;
}

class HelpCompile : public ::testing::Test {
 protected:
  void TearDown() override {
    help_define(nullptr, 0, 0, 0, 0, 0, nullptr);
    kbd_free_hotkeys();
  }
  static std::string read(const std::filesystem::path& p) { return ktr_test::read_file(p.string()); }
  static void set_mtime(const std::filesystem::path& p, time_t t) {
    utimbuf b{t, t};
    ASSERT_EQ(::utime(p.c_str(), &b), 0);
  }
};

TEST_F(HelpCompile, LayoutOfTheHelpFile) {
  struct Case {
    const char* what;
    std::string source;
    std::vector<Record> index;  // offsets relative to the end of the *B line, checked below
    std::vector<std::string> texts;
  };
  const std::string long_name = "A name of more than twenty-nine characters";
  const Case cases[] = {
      {"no category", "Only a comment\r\nand another\r\n", {}, {}},
      {"comments between categories stay out",
       "intro\r\n*B 1000,  Contents  \r\nline one\r\n*P\r\nline two\r\n*E\r\nnot help\r\n*b 7,Editor\n"
       "edit\n*e\n",
       {{1000, "Contents", 0}, {7, "Editor", 0}},
       {"line one\r\n*P\r\nline two\r\n*E\r\n", "edit\n*e\n"}},
      {"no comma, empty name", "*B 5\r\ntext\r\n*E\r\n", {{5, "", 0}}, {"text\r\n*E\r\n"}},
      {"a name cut to 29", "*B 6," + long_name + "\r\nx\r\n*E\r\n", {{6, long_name.substr(0, 29), 0}},
       {"x\r\n*E\r\n"}},
      {"a long line never opens a category",
       "*B 2,Two\r\n" + std::string(1030, '-') + "*B 3,Three\r\n*E\r\n",
       {{2, "Two", 0}},
       {std::string(1030, '-') + "*B 3,Three\r\n*E\r\n"}},
  };
  for (const Case& c : cases) {
    CfgEnv env;
    env.write("KESTHELP.CFG", c.source);
    EXPECT_EQ(CompileHelp(0), 0) << c.what;
    const std::string file = read(env.dir / "KESTHELP.KSO");
    ASSERT_GE(file.size(), 8u) << c.what;
    EXPECT_EQ(file.substr(0, 4), "*I\r\n") << c.what;
    const std::vector<Record> idx = index_of(file);
    ASSERT_EQ(idx.size(), c.index.size()) << c.what;
    const size_t head = 4 + 36 * (idx.size() + 1);
    EXPECT_EQ(file.substr(head, 4), "\r\n\r\n") << c.what;
    for (size_t i = 0; i < idx.size(); ++i) {
      EXPECT_EQ(idx[i].number, c.index[i].number) << c.what;
      EXPECT_EQ(idx[i].name, c.index[i].name) << c.what;
      // The offset is the line after the *B line, and the text runs to *E.
      ASSERT_GT(idx[i].offset, 0);
      EXPECT_EQ(file.substr(static_cast<size_t>(idx[i].offset), c.texts[i].size()), c.texts[i]) << c.what;
      const size_t b_line = file.rfind('\n', static_cast<size_t>(idx[i].offset) - 2) + 1;
      EXPECT_EQ(file.substr(b_line, 3) == "*B " || file.substr(b_line, 3) == "*b ", true) << c.what;
    }
    if (c.index.empty()) {
      EXPECT_EQ(file.size(), 44u) << c.what;  // the closing record alone
    }
  }
}

TEST_F(HelpCompile, NumbersOver65535AreReportedAndLeftOut) {
  CfgEnv env;
  env.write("KESTHELP.CFG", "*B 70000,Big\r\nbig\r\n*E\r\n*B 8,Small\r\nsmall\r\n*E\r\n");
  CompileHelp(0);
  const std::vector<Record> idx = index_of(read(env.dir / "KESTHELP.KSO"));
  ASSERT_EQ(idx.size(), 1u);
  EXPECT_EQ(idx[0].number, 8);
  EXPECT_NE(CfgEnv::output().find("KESTHELP.CFG: Help category number in line 1 is over 65535"), std::string::npos);
  EXPECT_EQ(CfgErrorCount, 1);
  EXPECT_EQ(read(env.dir / "KESTHELP.KSO").find("big"), std::string::npos);
}

TEST_F(HelpCompile, CompilesWhenTheSourceIsNewerOrItsStampChanged) {
  CfgEnv env;
  const auto src = env.dir / "KESTHELP.CFG", kso = env.dir / "KESTHELP.KSO";
  env.write("KESTHELP.CFG", "*B 1,One\r\nfirst\r\n*E\r\n");
  set_mtime(src, 1600000000);
  CompileHelp(0);
  ASSERT_NE(read(kso).find("first"), std::string::npos);
  set_mtime(kso, 1650000000);

  // Unchanged and older than the help file: left alone.
  env.write("KESTHELP.CFG", "*B 1,One\r\nsecond\r\n*E\r\n");
  set_mtime(src, 1600000000);
  CompileHelp(0);
  EXPECT_NE(read(kso).find("first"), std::string::npos);
  // An older copy put back (another stamp, still older than the help file).
  set_mtime(src, 1500000000);
  CompileHelp(0);
  EXPECT_NE(read(kso).find("second"), std::string::npos);
  // Forced.
  env.write("KESTHELP.CFG", "*B 1,One\r\nthird\r\n*E\r\n");
  set_mtime(src, 1500000000);
  CompileHelp(1);
  EXPECT_NE(read(kso).find("second"), std::string::npos);
  CompileHelp(2);
  EXPECT_NE(read(kso).find("third"), std::string::npos);
  size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(env.dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 2u);  // no scratch file left behind

  // A compile whose write stops anywhere, as on a full disk, keeps the old
  // file whole and leaves no scratch file.
  const std::string old = read(kso);
  env.write("KESTHELP.CFG", "*B 1,One\r\nfourth\r\n*E\r\n");
  // "fourth" is one byte longer than "third": the last limit stops the
  // write at the new file's last byte.
  for (rlim_t limit : {rlim_t{0}, rlim_t{40}, rlim_t{old.size()}}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(ktr_test::exit_status_under_file_size_limit(limit, [] { return CompileHelp(2); }), 0);
    EXPECT_EQ(read(kso), old);
    files = 0;
    for (auto& e : std::filesystem::directory_iterator(env.dir)) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);
  }
  CompileHelp(2);
  EXPECT_NE(read(kso).find("fourth"), std::string::npos);

  // A directory that cannot be written keeps the old file too (root writes
  // it all the same).
  if (::geteuid() != 0) {
    env.write("KESTHELP.CFG", "*B 1,One\r\nfifth\r\n*E\r\n");
    ::chmod(env.dir.c_str(), 0555);
    CompileHelp(2);
    ::chmod(env.dir.c_str(), 0755);
    EXPECT_NE(read(kso).find("fourth"), std::string::npos);
  }
}

TEST_F(HelpCompile, DefinesHelpOverTheWholeScreenButItsLastRow) {
  CfgEnv env;
  CompileHelp(0);  // no source: no file, help is defined all the same
  ASSERT_NE(kwin.help_def, nullptr);
  EXPECT_EQ(help_block.file_name, (env.dir / "KESTHELP.KSO").string());
  EXPECT_EQ(help_block.row1, 0);
  EXPECT_EQ(help_block.row2, kvid.screen_rows - 2);
  EXPECT_EQ(help_block.col2, kvid.screen_cols - 1);
  EXPECT_EQ(help_block.title_flag, 0);
  EXPECT_EQ(kwin.help_category, 1000);
  ASSERT_NE(kkbd.hotkeys, nullptr);
  EXPECT_EQ(kkbd.hotkeys->key, 0x3B00);
  EXPECT_FALSE(std::filesystem::exists(env.dir / "KESTHELP.KSO"));
}

}  // namespace
