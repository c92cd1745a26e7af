#include "foundation/util/msg_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace msg_lines;

namespace {

// Splits and classifies `text` (which may hold NULs) in `mode`; returns the
// classes, the visible size and the line texts.
struct Result {
  std::vector<int32_t> classes;
  std::vector<std::string> lines;
  int32_t visible;
};

Result SplitAndClassify(std::string text, char mode = '\n') {
  std::vector<char> buf(text.begin(), text.end());
  buf.push_back('X');  // the one byte beyond the text that the split may overwrite
  line_table t(mode);
  const int32_t n = line_table_split(t, buf.data(), text.size());
  EXPECT_EQ(n, t.count());
  Result r;
  r.visible = line_table_classify(t);
  for (const line_entry& e : t.entries) {
    r.classes.push_back(e.line_class);
    r.lines.emplace_back(e.text, static_cast<size_t>(e.length));
    EXPECT_EQ('\0', e.text[e.length]);
  }
  return r;
}

using V = std::vector<int32_t>;

TEST(MsgLines, EchomailMessage) {
  const std::string origin = " * Origin: Somewhere";  // 20 characters
  ASSERT_EQ(20u, origin.size());
  const Result r = SplitAndClassify("AREA:TEST\rhello\r--- \r" + origin + "\rSEEN-BY: 1/1 2/2\r\x01PATH: 1/1\r");
  EXPECT_EQ((V{LINE_AREA, LINE_TEXT, LINE_TEAR, LINE_ORIGIN, LINE_SEENBY, LINE_PATH}), r.classes);
  EXPECT_EQ(42, r.visible);
  EXPECT_EQ("hello", r.lines[1]);
}

TEST(MsgLines, StructureLinesOnlyInTheirPlace) {
  struct {
    const char* name;
    std::string text;
    V want;
  } cases[] = {
      {"two tear lines", "a\r---\rb\r--- X\r", V{LINE_TEXT, LINE_TEXT, LINE_TEXT, LINE_TEAR}},
      {"SEEN-BY above origin", "SEEN-BY: 1/1\r * Origin: x\r", V{LINE_TEXT, LINE_ORIGIN}},
      {"origin above tear", " * Origin: x\r---\r", V{LINE_TEXT, LINE_TEAR}},
      {"two origins", " * Origin: a\r * Origin: b\r", V{LINE_TEXT, LINE_ORIGIN}},
      {"AREA after text", "hi\rAREA:X\r", V{LINE_TEXT, LINE_TEXT}},
      {"AREA after kludge", "\x01MSGID: 1:2/3 1\rAREA:X\rAREA:Y\r", V{LINE_MSGID, LINE_AREA, LINE_TEXT}},
      {"dashes are no tear line", "----\r--\r", V{LINE_TEXT, LINE_TEXT}},
      {"case counts", "area:x\r * origin: y\rseen-by: 1\r", V{LINE_TEXT, LINE_TEXT, LINE_TEXT}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.want, SplitAndClassify(c.text).classes);
  }
}

TEST(MsgLines, ControlLines) {
  const Result r = SplitAndClassify(
      "\x01INTL 1:2/3 1:4/5\r\x01""FMPT 1\r\x01TOPT 2\r\x01MSGID: x\r\x01REPLY: y\r\x01PID: z\r"
      "\x01SEEN-BY: 1/1\r\x01PATH: 1/1\r\x01""CHARSET: CP437\r\x01""CHRS: CP437 2\r\x01VIA: x\r"
      "\x01""FLAGS DIR\r\x01TZUTC: 0100\r\x01INTL\r\x01\rbody\r");
  EXPECT_EQ((V{LINE_INTL, LINE_FMPT, LINE_TOPT, LINE_MSGID, LINE_REPLY, LINE_PID, LINE_KLUDGE_SEENBY,
               LINE_PATH, LINE_CHARSET, LINE_CHRS, LINE_VIA, LINE_FLAGS, LINE_KLUDGE, LINE_KLUDGE,
               LINE_KLUDGE, LINE_TEXT}),
            r.classes);
  EXPECT_EQ(5, r.visible);  // only "body"
}

TEST(MsgLines, SplittingSkipsEmptyLinesAndSoftReturns) {
  // A CR right after a CR is an empty line; line feeds and NULs at the start
  // of a line vanish; the last line runs to the end of the text without a CR.
  Result r = SplitAndClassify(std::string("one\r\r\n\ntwo\r\0\0three", 18));
  EXPECT_EQ((std::vector<std::string>{"one", "", "two", "three"}), r.lines);
  EXPECT_EQ(15, r.visible);

  // A soft return at the start of a line is dropped in line-feed mode only.
  r = SplitAndClassify("a\r\x8D" "b\r", '\n');
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), r.lines);
  r = SplitAndClassify("a\r\x8D" "b\r", '\r');
  EXPECT_EQ((std::vector<std::string>{"a", "\x8D" "b"}), r.lines);

  EXPECT_EQ(0, SplitAndClassify("").visible);
  EXPECT_TRUE(SplitAndClassify("\n\n").lines.empty());
  EXPECT_EQ((std::vector<std::string>{"", ""}), SplitAndClassify("\r\r\n").lines);
}

TEST(MsgLines, ManyLinesStayAddressable) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "line " + std::to_string(i) + "\r";
  const Result r = SplitAndClassify(text);
  ASSERT_EQ(1000u, r.lines.size());
  EXPECT_EQ("line 0", r.lines[0]);
  EXPECT_EQ("line 999", r.lines[999]);
}

}  // namespace
