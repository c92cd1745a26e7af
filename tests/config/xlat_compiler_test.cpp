// The translation compiler: the records of KESTXLAT.KSO read back from the
// file, a table made from iconv's conversion, the line and token rules, the
// escape tables, and the image written beside the old one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/xlat_compiler.h"
#include "foundation/util/store_io.h"
#include "tests/config/cfg_test_env.h"
#include "tests/config/xlat_table_files.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_size_limit.h"

namespace {

using ktr_test::read_file;

// One character-set record's entry: the output bytes of `code`.
std::string output_of(const std::string& image, size_t record, int code) {
  const size_t at = record * kXlatTableRecordSize + 46 + 4 * static_cast<size_t>(code);
  const size_t n = static_cast<unsigned char>(image[at]);
  return image.substr(at + 1, n);
}

std::string text_at(const std::string& image, size_t at) { return std::string(image.c_str() + at); }

int32_t number_at(const std::string& image, size_t at) { return store_get_i32(image.data() + at); }

// A table source: the five header lines, then the entry lines.
std::string table(int32_t level, const std::string& entries, const std::string& kludge = "LATIN-1") {
  return "1\n0\n" + std::to_string(level) + "\nIBMPC\n" + kludge + "\n" + entries;
}

TEST(XlatCompiler, TableFromIconvMatchesOnEveryCode) {
  CfgEnv env;
  const std::vector<std::string> iconv = ktr_test::iconv_cp437_to_latin1(env.dir.string());
  ASSERT_EQ(iconv.size(), 128u) << "iconv did not run";
  env.write("latin1.tbl", ktr_test::latin1_table_source(iconv));
  CfgOptions.quiet = 0;
  env.compile("XLATTABLE IBMPC LATIN_1 latin1.tbl\n");
  ASSERT_EQ(env.cfg.xlat_tables.size(), 1u);
  EXPECT_EQ(env.cfg.xlat_tables[0].second_set, "LATIN 1");
  ASSERT_TRUE(CompileXlat());
  EXPECT_NE(CfgEnv::output().find("Reading " + (env.dir / "latin1.tbl").string()), std::string::npos);

  const std::string image = read_file((env.dir / "kestxlat.kso").string());
  ASSERT_EQ(image.size(), kXlatTableRecordSize);
  for (int c = 0; c < 256; ++c) {
    const std::string want = c < 128 ? std::string(1, static_cast<char>(c)) : iconv[static_cast<size_t>(c - 128)];
    EXPECT_EQ(output_of(image, 0, c), want) << "code " << c;
  }
  EXPECT_EQ(number_at(image, 8), 2);
  EXPECT_EQ(text_at(image, 12), "IBMPC");
  EXPECT_EQ(text_at(image, 29), "LATIN-1 2");
  bool listed = false;
  for (const FileDependency& d : CfgDependencies()) listed = listed || d.path == (env.dir / "latin1.tbl").string();
  EXPECT_TRUE(listed);
}

TEST(XlatCompiler, EntryLinesAndTokens) {
  const std::string long_line = "\\d66" + std::string(260, ' ') + "\\d67";
  const struct Case {
    const char* what;
    std::string source;
    int code;
    std::string want;
  } cases[] = {
      {"level 2 starts at 128", table(2, "A\nB\n"), 129, "B"},
      {"codes below the first keep themselves", table(2, "A\n"), 65, "A"},
      {"level 1 starts at 0", table(1, "x\n"), 0, "x"},
      {"an id above 0xFFFF starts at 0", "70000\n0\n2\nIBMPC\nX\nq\n", 0, "q"},
      {"\\0 gives nothing", table(2, "\\0\n"), 128, ""},
      {"four tokens keep three", table(2, "a b c d\n"), 128, "abc"},
      {"decimal and hexadecimal", table(2, "\\d65 \\x42 \\\\\n"), 128, "AB\\"},
      {"above 255 gives no byte", table(2, "\\d256 \\x1FF \\d65\n"), 128, "A"},
      {"an unknown escape gives nothing", table(2, "\\q z\n"), 128, "z"},
      {"a comment from the third column", table(2, "ab ; note\n"), 128, "a"},
      {"comment and blank lines are not counted", table(2, "; note\n\n   \nC\n"), 128, "C"},
      {"END ends the table", table(2, "end\nD\n"), 128, std::string(1, '\x80')},
      {"a long line is cut, its tail is no line", table(2, long_line + "\n\\d68\n"), 129, "D"},
  };
  for (const Case& c : cases) {
    CfgEnv env;
    env.write("t.tbl", c.source);
    env.compile("XLATTABLE A B t.tbl\n");
    ASSERT_TRUE(CompileXlat()) << c.what;
    const std::string image = read_file((env.dir / "kestxlat.kso").string());
    ASSERT_EQ(image.size(), kXlatTableRecordSize) << c.what;
    EXPECT_EQ(output_of(image, 0, c.code), c.want) << c.what;
  }
}

TEST(XlatCompiler, TablesStopAtTheLastCodeAndCutTheirTexts) {
  CfgEnv env;
  std::string entries;
  for (int i = 0; i < 300; ++i) entries += "\\d" + std::to_string(i % 200 + 1) + "\n";
  // The name and kludge texts are cut to their 16 characters.
  env.write("t.tbl", "1\n0\n3\nA-SET-NAME-THAT-IS-LONG\nLONG-CHARSET-NAME\n" + entries);
  env.compile("XLATTABLE A B t.tbl\n");
  ASSERT_TRUE(CompileXlat());
  const std::string image = read_file((env.dir / "kestxlat.kso").string());
  ASSERT_EQ(image.size(), kXlatTableRecordSize);
  EXPECT_EQ(output_of(image, 0, 255), std::string(1, static_cast<char>(128)));
  EXPECT_EQ(text_at(image, 12), "A-SET-NAME-THAT-");
  EXPECT_EQ(text_at(image, 29), "LONG-CHARSET-NAM");
}

TEST(XlatCompiler, EscapeTablesComeSortedAfterEveryTable) {
  CfgEnv env;
  env.write("good.tbl", table(2, "X\n"));
  env.write("compose.esc", "  Composed accents  \ne' \\d233\na` \\d224\nA\" \\xC4\nc, \\xE7 x y z\nEND\nzz \\d1\n");
  env.compile(
      "XLATTABLE IBMPC LATIN-1 missing.tbl\n"
      "XLATTABLE IBMPC LATIN-1 good.tbl\n"
      "XLATESCAPE COMPOSED COMPOSED compose.esc\n"
      "XLATESCAPE MNEMONIC MNEMONIC missing.esc\n");
  ASSERT_EQ(env.cfg.xlat_escapes.size(), 2u);
  EXPECT_EQ(env.cfg.xlat_tables[1].record, 1u);
  EXPECT_EQ(env.cfg.xlat_escapes[1].record, 1u);
  ASSERT_TRUE(CompileXlat());
  const std::string image = read_file((env.dir / "kestxlat.kso").string());
  ASSERT_EQ(image.size(), 2 * kXlatTableRecordSize + 2 * kXlatEscapeRecordSize);
  // The missing table is the identity and keeps its place.
  EXPECT_EQ(output_of(image, 0, 128), std::string(1, static_cast<char>(128)));
  EXPECT_EQ(number_at(image, 8), 0);
  EXPECT_EQ(output_of(image, 1, 128), "X");
  const size_t esc = 2 * kXlatTableRecordSize;
  EXPECT_EQ(text_at(image, esc), "Composed accents");
  ASSERT_EQ(number_at(image, esc + kXlatEscapeCountOffset), 4);
  const std::string want[] = {std::string("A\"\xC4\0\0", 5), std::string("a`\xE0\0\0", 5), "c,\xE7xy",
                              std::string("e'\xE9\0\0", 5)};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(image.substr(esc + kXlatEscapeEntriesOffset + 5 * i, 5), want[i]) << i;
  EXPECT_EQ(image[esc + kXlatEscapeEntriesOffset + 5 * 4], '\0');
  // The missing escape table is all zero.
  const std::string second = image.substr(esc + kXlatEscapeRecordSize);
  EXPECT_EQ(second, std::string(kXlatEscapeRecordSize, '\0'));
}

TEST(XlatCompiler, NoTablesWriteNothingAndAnImageIsReplacedWhole) {
  CfgEnv env;
  env.compile("XLATTABLE only two\n");
  EXPECT_TRUE(env.cfg.xlat_tables.empty());
  EXPECT_TRUE(CompileXlat());
  EXPECT_FALSE(std::filesystem::exists(env.dir / "kestxlat.kso"));

  // An image that is there is replaced by a new file: a link to the old one
  // still reads the old bytes, and no temporary file is left.
  env.write("kestxlat.kso", "old image");
  std::filesystem::create_hard_link(env.dir / "kestxlat.kso", env.dir / "old-link");
  env.write("t.tbl", table(2, "X\n"));
  env.compile("XLATTABLE A B t.tbl\n");
  ASSERT_TRUE(CompileXlat());
  EXPECT_EQ(read_file((env.dir / "old-link").string()), "old image");
  EXPECT_EQ(std::filesystem::file_size(env.dir / "kestxlat.kso"), kXlatTableRecordSize);
  size_t files = 0;
  for (const auto& e : std::filesystem::directory_iterator(env.dir)) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 4u);  // KESTRO.CFG, t.tbl, the image and the link

  // A write that stops anywhere, as on a full disk, says so, keeps the old
  // image whole and leaves no scratch file.
  const std::string image = read_file((env.dir / "kestxlat.kso").string());
  env.write("t.tbl", table(2, "Y\n"));
  for (rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{kXlatTableRecordSize - 1}}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(ktr_test::exit_status_under_file_size_limit(limit, [] { return CompileXlat() ? 1 : 0; }), 0);
    EXPECT_EQ(read_file((env.dir / "kestxlat.kso").string()), image);
    for (const auto& e : std::filesystem::directory_iterator(env.dir))
      EXPECT_NE(e.path().extension(), ".tmp") << "scratch file left: " << e.path();
  }
  // Without the limit the same compile goes through.
  ASSERT_TRUE(CompileXlat());
  EXPECT_NE(read_file((env.dir / "kestxlat.kso").string()), image);

  // A directory that cannot be written keeps the old image and says so
  // (root writes it all the same).
  if (geteuid() != 0) {
    chmod(env.dir.c_str(), 0555);
    EXPECT_FALSE(CompileXlat());
    chmod(env.dir.c_str(), 0755);
    EXPECT_EQ(std::filesystem::file_size(env.dir / "kestxlat.kso"), kXlatTableRecordSize);
  }
}

TEST(XlatCompiler, ConfiguredImageNameKeepsItsSpelling) {
  CfgEnv env;
  env.write("t.tbl", table(2, "X\n"));
  env.compile("XLATTABLE A B t.tbl\nKESTXLAT Tables/Charsets.dat\n");
  std::filesystem::create_directories(env.dir / "Tables");
  ASSERT_TRUE(CompileXlat());
  EXPECT_TRUE(std::filesystem::exists(env.dir / "Tables" / "Charsets.KSO"));
}

}  // namespace
