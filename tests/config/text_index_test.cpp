// The index of blank-line separated entries: a table of texts and the
// offsets their index must hold, and entries read back through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/text_index.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

std::vector<uint32_t> offsets_of(const std::string& index) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i + 4 <= index.size(); i += 4)
    out.push_back(static_cast<uint8_t>(index[i]) | static_cast<uint8_t>(index[i + 1]) << 8 |
                  static_cast<uint8_t>(index[i + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(index[i + 3])) << 24);
  return out;
}

TEST(TextIndex, EachTextGivesTheOffsetsOfItsEntries) {
  const std::string long_line(300, 'x');
  const struct {
    const char* what;
    std::string text;
    std::vector<uint32_t> offsets;
    std::vector<std::string> entries;
  } cases[] = {
      {"three entries, no blank line at the end", "one\ntwo\n\nthree\n\nfour\n", {0, 9, 16}, {"one\ntwo", "three", "four"}},
      {"two blank lines in a row", "a\n\n\nb\n", {0, 3, 4}, {"a", "", "b"}},
      {"a blank line first", "\na\n", {0, 1}, {"", "a"}},
      {"a blank line last", "a\n\n", {0}, {"a"}},
      {"an empty text", "", {0}, {""}},
      {"CR LF line ends, blanks and tabs on the blank line", "a\r\nb\r\n \t\r\nc\r\n", {0, 10}, {"a\nb", "c"}},
      // A line longer than any piece a line reader might take at once: its
      // line end is no blank line.
      {"a 300-character line", long_line + "\nnext\n\nlast", {0, 307}, {long_line + "\nnext", "last"}},
      {"a final ^Z", "a\n\nb\n\x1A", {0, 3}, {"a", "b"}},
      {"a ^Z ends the text", "a\n\nb\x1A\n\nignored\n", {0, 3}, {"a", "b"}},
      {"no line end at the end", "a\n\nb", {0, 3}, {"a", "b"}},
  };
  ktr_test::TempDir dir;
  const std::string text = dir.file("random.txt");
  const std::string index = dir.file("random.mdx");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(ktr_test::write_file(text, c.text));
    ASSERT_TRUE(BuildTextIndex(text.c_str(), index.c_str()));
    EXPECT_EQ(offsets_of(ktr_test::read_file(index)), c.offsets);
    std::vector<uint32_t> loaded;
    ASSERT_TRUE(LoadTextIndex(index.c_str(), c.text.size(), loaded));
    EXPECT_EQ(loaded, c.offsets);
    std::vector<std::string> entries;
    for (uint32_t o : loaded) {
      std::string e;
      EXPECT_TRUE(ReadTextEntry(text.c_str(), o, e));
      entries.push_back(e);
    }
    EXPECT_EQ(entries, c.entries);
  }
}

TEST(TextIndex, AnIndexThatPointsOutsideItsTextIsRefused) {
  ktr_test::TempDir dir;
  const std::string text = dir.file("random.txt");
  const std::string index = dir.file("random.mdx");
  ASSERT_TRUE(ktr_test::write_file(text, "a\n\nb\n"));
  ASSERT_TRUE(BuildTextIndex(text.c_str(), index.c_str()));
  std::vector<uint32_t> offsets;
  EXPECT_TRUE(LoadTextIndex(index.c_str(), 5, offsets));
  // The text became shorter after the index was made, an index of another
  // text, a cut index, an empty one: all are made again by the caller.
  EXPECT_FALSE(LoadTextIndex(index.c_str(), 3, offsets));
  EXPECT_TRUE(offsets.empty());
  ASSERT_TRUE(ktr_test::write_file(index, std::string("\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 8)));
  EXPECT_FALSE(LoadTextIndex(index.c_str(), 5, offsets));
  ASSERT_TRUE(ktr_test::write_file(index, std::string("\x00\x00\x00", 3)));
  EXPECT_FALSE(LoadTextIndex(index.c_str(), 5, offsets));
  ASSERT_TRUE(ktr_test::write_file(index, ""));
  EXPECT_FALSE(LoadTextIndex(index.c_str(), 5, offsets));
  std::string entry;
  EXPECT_FALSE(ReadTextEntry(text.c_str(), 99, entry));
  // A text that cannot be read leaves the old index as it was; the index is
  // written beside and renamed.
  ASSERT_TRUE(BuildTextIndex(text.c_str(), index.c_str()));
  const std::string good = ktr_test::read_file(index);
  EXPECT_FALSE(BuildTextIndex(dir.file("missing.txt").c_str(), index.c_str()));
  EXPECT_EQ(ktr_test::read_file(index), good);
  for (const auto& e : std::filesystem::directory_iterator(dir.path()))
    EXPECT_NE(e.path().extension(), ".tmp") << e.path();
}

}  // namespace
