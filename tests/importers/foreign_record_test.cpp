// The field reader every binary importer reads through, and the whole-line
// reader of the text importers: records cut short read as zeros, fields past
// the record read as nothing, texts never run past their field, and lines of
// any length stay one line.
#include <gtest/gtest.h>

#include <string>

#include "foundation/util/kfile.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "platform/file.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(ForeignRecord, ReadsLittleEndianFieldsWithinTheRecordOnly) {
  ForeignRecord rec(16);
  const unsigned char bytes[] = {0x34, 0x12, 0xFE, 0xFF, 0x78, 0x56, 0x34, 0x12, 2, 0, 0xFF, 0xFF, 3, 0, 4, 0};
  ASSERT_EQ(rec.assign(bytes, sizeof bytes), 16u);
  EXPECT_EQ(rec.u16(0), 0x1234);
  EXPECT_EQ(rec.i16(2), -2);
  EXPECT_EQ(rec.u32(4), 0x12345678u);
  const ftn_addr a = rec.addr(8);
  EXPECT_EQ(a.zone, 2);
  EXPECT_EQ(a.net, -1);
  EXPECT_EQ(a.point, 4);
  // A field that lies partly or wholly past the record reads as 0.
  EXPECT_EQ(rec.u16(15), 0);
  EXPECT_EQ(rec.u32(14), 0u);
  EXPECT_EQ(rec.u8(16), 0);
  EXPECT_EQ(rec.u32(SIZE_MAX - 1), 0u);
  EXPECT_EQ(ForeignRecord::bits(0xA5, 4, 4), 0xAu);
  EXPECT_EQ(ForeignRecord::bits(0x12345678, 8, 8), 0x56u);

  // Fewer bytes than the record: a field the file gave only part of reads
  // as 0 (half a number is another number), one it gave whole as it is,
  // and a second assign clears what the first left.
  ASSERT_EQ(rec.assign(bytes, 3), 3u);
  EXPECT_FALSE(rec.whole());
  EXPECT_EQ(rec.u16(0), 0x1234);
  EXPECT_EQ(rec.u8(2), 0xFE);
  EXPECT_EQ(rec.u16(2), 0);
  EXPECT_EQ(rec.u32(4), 0u);
}

TEST(ForeignRecord, ATextWhoseEndTheFileDidNotGiveIsEmpty) {
  const struct {
    std::string bytes;  // what the file gave of a 16-byte record
    bool counted;
    std::string text;
    bool whole;  // the *_whole form gives a text
  } cases[] = {
      {std::string("C:\\PO", 5), false, "", true},             // the path's end is past the cut
      {std::string("C:\\P\0rest", 10), false, "C:\\P", true},  // its zero came before it
      {std::string("\x09" "C:\\PORT", 8), true, "", true},        // nine characters, seven given
      {std::string("\x03" "ABC", 4), true, "ABC", true},
      {std::string("\xFF" "ABCDEFGHIJKLMNO", 16), true, "ABCDEFGHIJKLMNO", false},
      {std::string("ABCDEFGHIJKLMNOP", 16), false, "ABCDEFGHIJKLMNOP", false},
  };
  for (const auto& c : cases) {
    ForeignRecord rec(16);
    rec.assign(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(c.counted ? rec.counted(0, 16) : rec.terminated(0, 16), c.text) << c.text;
    const auto whole = c.counted ? rec.counted_whole(0, 16) : rec.terminated_whole(0, 16);
    EXPECT_EQ(whole.has_value(), c.whole) << c.text;
    if (whole) {
      EXPECT_EQ(*whole, c.text);
    }
  }
}

TEST(ForeignRecord, CutsTextsToTheirFieldAndSaysSo) {
  const struct {
    std::string bytes;
    bool counted;
    size_t width;
    std::string text;
    bool cut;
  } cases[] = {
      {std::string("\x05Hello\0\0\0", 9), true, 9, "Hello", false},
      {std::string("\xFFHello!!!xyz", 12), true, 9, "Hello!!!", true},  // length past the field
      {std::string("\x05He\0lo", 6), true, 6, "He", false},             // a zero ends it
      {std::string("\x03", 1), true, 9, "", false},                     // record ends first
      {std::string("Name\0rest", 9), false, 9, "Name", false},
      {std::string("NoZeroHere", 10), false, 6, "NoZero", true},       // no terminator in the field
      {std::string("", 0), false, 6, "", false},
  };
  for (const auto& c : cases) {
    ForeignRecord rec(c.bytes.size() + 3);
    rec.assign(c.bytes.data(), c.bytes.size());
    const std::string got = c.counted ? rec.counted(0, c.width) : rec.terminated(0, c.width);
    EXPECT_EQ(got, c.text) << c.text;
    EXPECT_EQ(rec.text_cut(), c.cut) << c.text;
  }
}

TEST(ForeignRecord, ReadsWholeRecordsFromAStreamOrAHandle) {
  ktr_test::TempDir dir;
  dir.write("file", std::string(10, 'a') + std::string(4, 'b'));
  for (const char* mode : {"rb", static_cast<const char*>(nullptr)}) {
    kfile f;
    if (mode)
      ASSERT_NE(f.fopen(dir.file("file").c_str(), mode, platform::share_deny_none), nullptr);
    else
      ASSERT_NE(f.open(dir.file("file").c_str(), platform::open_rdonly, platform::share_deny_none), -1);
    ForeignRecord rec(10);
    EXPECT_EQ(rec.read(f), 10u);
    EXPECT_TRUE(rec.whole());
    EXPECT_EQ(rec.read(f), 4u);
    EXPECT_EQ(rec.u8(3), 'b');
    EXPECT_EQ(rec.u8(4), 0);
    EXPECT_EQ(rec.read(f), 0u);
  }
}

TEST(TextLines, LinesOfAnyLengthStayOneLine) {
  ktr_test::TempDir dir;
  const std::string long_line(3000, 'x');
  const char tail[] = "\r\nwith\0nul\r\nnext\nlast\r\n\x1a";
  dir.write("text", "first\r\n" + long_line + std::string(tail, sizeof tail - 1));
  const struct {
    const char* mode;
    std::vector<std::string> lines;
  } cases[] = {
      {"rt", {"first", long_line, "with", "next", "last"}},
      {"rb", {"first", long_line, "with", "next", "last", "\x1a"}},
  };
  for (const auto& c : cases) {
    kfile f;
    ASSERT_NE(f.fopen(dir.file("text").c_str(), c.mode, platform::share_deny_none), nullptr);
    std::vector<std::string> got;
    TextLines text(f, c.mode[1] == 't');
    std::string line;
    while (text.next(line)) got.push_back(line);
    ASSERT_EQ(got.size(), c.lines.size()) << c.mode;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_TRUE(got[i] == c.lines[i]) << c.mode << " line " << i;
  }
  EXPECT_EQ(trim_controls(" \t\x1a text \r\n"), "text");
}

}  // namespace
