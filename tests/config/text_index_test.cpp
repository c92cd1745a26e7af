// The index of blank-line separated entries: a table of texts and the
// offsets their index must hold, and entries read back through it.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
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
  // Lines about the size of a 256-byte line buffer, and lines ending where
  // a block of 64 KiB or of 1 MiB ends: a reader that takes a piece of a
  // line for the whole would see the line end left over as a blank line.
  const std::string l254(254, 'x'), l255(255, 'y');
  const std::string block(64 * 1024, 'z'), mega(1024 * 1024, 'w');
  const std::string block_less_1 = block.substr(1), block_less_3 = block.substr(3);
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
      {"a 254-character line", l254 + "\nnext\n\nlast", {0, 261}, {l254 + "\nnext", "last"}},
      {"a 255-character line", l255 + "\nnext\n\nlast", {0, 262}, {l255 + "\nnext", "last"}},
      {"a 255-character line before a blank line", l255 + "\n\nlast", {0, 257}, {l255, "last"}},
      {"a 254-character line with CR LF", l254 + "\r\nnext\r\n\r\nlast", {0, 264}, {l254 + "\nnext", "last"}},
      {"the LF first in the second 64 KiB block", block + "\nnext\n\nlast", {0, 65536 + 7}, {block + "\nnext", "last"}},
      {"the CR last in the first 64 KiB block, its LF first in the second", block_less_1 + "\r\nnext\n\nlast",
       {0, 65536 + 7}, {block_less_1 + "\nnext", "last"}},
      {"the LF first in the second 64 KiB block of the second entry", "a\n\n" + block + "\nnext\n\nlast",
       {0, 3, 3 + 65536 + 7}, {"a", block + "\nnext", "last"}},
      {"a blank line across the 64 KiB mark", block_less_3 + "\n  \nlast", {0, 65536 + 1}, {block_less_3, "last"}},
      {"blanks before the 64 KiB mark, text after it", block_less_3 + "\n  x\n\nlast", {0, 65536 + 3},
       {block_less_3 + "\n  x", "last"}},
      {"the LF first in the second 1 MiB block", mega + "\nnext\n\nlast", {0, 1048576 + 7}, {mega + "\nnext", "last"}},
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

// The offsets of `text` taken line by line, the plain way.
std::vector<uint32_t> offsets_line_by_line(std::string text) {
  if (const size_t z = text.find('\x1A'); z != std::string::npos) text.resize(z);
  std::vector<uint32_t> out;
  uint32_t entry = 0;
  bool last_blank = false;
  for (size_t pos = 0; pos < text.size();) {
    const size_t nl = text.find('\n', pos);
    const size_t end = nl == std::string::npos ? text.size() : nl + 1;
    const std::string line = text.substr(pos, (nl == std::string::npos ? text.size() : nl) - pos);
    last_blank = line.find_first_not_of(" \t\r\v\f") == std::string::npos;
    if (last_blank) {
      out.push_back(entry);
      entry = static_cast<uint32_t>(end);
    }
    pos = end;
  }
  if (text.empty() || !last_blank) out.push_back(entry);
  return out;
}

// Random texts of blanks, line ends, control characters and other bytes,
// short ones (blank lines at every place of a 64-byte step) and ones whose
// end crosses the 1 MiB block, with a line of blanks, a line end or a ^Z on
// either side of it.
TEST(TextIndex, RandomTextsGiveTheOffsetsOfReadingThemLineByLine) {
  ktr_test::TempDir dir;
  const std::string text_file = dir.file("random.txt");
  const std::string index = dir.file("random.mdx");
  std::mt19937 rng(1234);
  const char bytes[] = {'a', 'b', ' ', ' ', '\t', '\r', '\n', '\n', '\n', '\v', '\f', '\xE9', '\x89', '\x01', '\x1F', '!', '\x1A'};
  auto random_bytes = [&](size_t n, bool with_eof) {
    std::string s;
    for (size_t i = 0; i < n; ++i) {
      char c = bytes[rng() % sizeof bytes];
      if (c == '\x1A' && (!with_eof || rng() % 8)) c = 'c';
      s += c;
    }
    return s;
  };
  std::string filler;
  while (filler.size() < 1024 * 1024 - 48) filler += "filler line\n";
  filler.resize(1024 * 1024 - 48);
  filler.back() = '\n';
  for (int round = 0; round < 430; ++round) {
    std::string text = round < 400 ? random_bytes(rng() % 300, true) : filler + random_bytes(96, round % 3 == 0);
    SCOPED_TRACE(round);
    ASSERT_TRUE(ktr_test::write_file(text_file, text));
    ASSERT_TRUE(BuildTextIndex(text_file.c_str(), index.c_str()));
    ASSERT_EQ(offsets_of(ktr_test::read_file(index)), offsets_line_by_line(text));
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
