// The message text services: @-tokens, ROT13, a text file read back into a
// message, and the raw text rebuilt from the lines for saving.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "compose/text_services.h"
#include "config/edit_settings.h"
#include "message/line_list.h"
#include "message/reader_msg.h"
#include "tests/compose/compose_env.h"
#include "tests/support/file_bytes.h"

namespace {

using ReaderEnv = ktr_test::ComposeEnv;

// `cur` is the message being written and `src` the one it is based on: @oname reads src, while
// @cname comes from the area's settings. The mode matters too, as it decides which of the two
// @subject reads.
std::string expand(const std::string& text, const ReaderMsg& cur, const ReaderMsg& src, int mode = 256) {
  return ExpandTokens(mode, text, cur, src, 0);
}

TEST(Tokens, ReplacedOnceWithTheirValues) {
  ReaderEnv env;
  env.plain_area(AREA_ECHO, "MY.ECHO");
  env.settings().username = "Kim Writer";
  ReaderMsg cur, src;
  std::strcpy(src.from_name, "Ann Sender");
  std::strcpy(src.subject, "Costs @cname and @@");
  src.orig = ftn_addr{2, 345, 6, 0};
  std::strcpy(src.orig_domain, "fidonet");
  std::strcpy(cur.subject, "mine");
  // The longest token name wins: "@version" gives "3.00.Alpha5", not "3.00" followed by "sion".
  // Tokens may touch, so "@longpid@os2slash" gives "Kestro/2" and "/2". Mode 111 takes the subject
  // from src, mode 256 from cur. A line feed becomes a carriage return, and an unknown word stays
  // with its '@'.
  const struct Case {
    const char* text;
    int mode;
    const char* want;
  } cases[] = {
      {"@@oname", 256, "@oname"},  // a doubled '@' is one '@', never a token
      {"@ONAME", 256, "Ann Sender"},
      {"@onamex", 256, "Ann Senderx"},  // a longer word is the token and the rest
      {"@ofname/@olname", 256, "Ann/Sender"},
      {"@oaddr", 256, "2:345/6@fidonet"},
      {"@cecho @cname", 256, "MY.ECHO Kim Writer"},
      {"@ver|@version", 256, "3.00|3.00.Alpha5"},
      {"@pid @longpid@os2slash", 256, "KTR2 Kestro/2/2"},
      {"@subject", 111, "Costs @cname and @@"},  // a value is never expanded again
      {"@subject", 256, "mine"},
      {"a\nb", 256, "a\rb"},
      {"@nothing", 256, "@nothing"},
  };
  for (const Case& c : cases) EXPECT_EQ(expand(c.text, cur, src, c.mode), c.want) << c.text;
}

TEST(Tokens, PaddedNamesAndBlankedValues) {
  ReaderEnv env;
  env.plain_area(AREA_ECHO);
  ReaderMsg cur, src;
  std::strcpy(src.from_name, "Ten Chars.");
  // The underscore form fills exactly 34 columns: 10 characters get 24 blanks, and the longer name
  // below is cut after its 34th character, the blank behind "quite".
  EXPECT_EQ(expand("[@_oname]", cur, src), "[Ten Chars." + std::string(24, ' ') + "]");
  std::strcpy(src.from_name, "A name of forty characters, quite a lot!");
  EXPECT_EQ(expand("[@_oname]", cur, src), "[A name of forty characters, quite ]");
  // What a received message carries cannot break the line it goes into.
  std::strcpy(src.subject, "one\rtwo\nthree\x8D" "four\x01PID: x");
  EXPECT_EQ(expand("--- @subject", cur, src, 111), "--- one two three four PID: x");
}

TEST(Rot13, TwiceGivesTheTextBackAndLeavesControlLinesAlone) {
  ReaderEnv env;
  env.plain_area(AREA_ECHO);
  ReaderMsg m;
  // Only letters of the body may move, each by 13 places: H becomes U. The \x84 character, the
  // quote mark, the tearline and the origin must come out unchanged.
  env.format(m, "Hello World \x84\r> quoted Text\r--- Tear line\r * Origin: Here (2:1/1)\r", 80);
  const auto before = ktr_test::line_texts(m);
  Rot13Body(m);
  const auto once = ktr_test::line_texts(m);
  EXPECT_EQ(once[0], "Uryyb Jbeyq \x84");
  EXPECT_EQ(once[1], "> dhbgrq Grkg");
  EXPECT_EQ(once[2], "--- Tear line");
  EXPECT_EQ(once[3], before[3]);
  Rot13Body(m);
  EXPECT_EQ(ktr_test::line_texts(m), before);
}

class TextFile : public ::testing::Test {
 protected:
  // Loads into a fresh message each time, so no case sees the text of another. EXPECT is used
  // because ASSERT cannot return from a function that gives back a value.
  std::string load(const std::string& content) {
    const std::string path = env.cfg.write("edit.txt", content);
    ReaderMsg m;
    EXPECT_TRUE(LoadMsgTextFile(m, path.c_str()));
    return m.text ? m.text : "";
  }
  ReaderEnv env;
};

TEST_F(TextFile, ParagraphsAndTheLinesThatStayApart) {
  env.plain_area(AREA_ECHO);
  // Lines of a paragraph join with one blank, not doubled if the line already ends in one, and an
  // empty line separates paragraphs. Quotes, tearline, origin, SEEN-BY and the "XC:" line stay
  // apart. A line of only "<<" becomes an empty line and starts or ends a stretch whose line ends
  // are kept; "<<" at the end of a text line keeps just that line end and is removed.
  const struct Case {
    const char* file;
    const char* raw;
  } cases[] = {
      {"one a\none b\n\ntwo\n\nthree a\nthree b\n", "one a one b\r\rtwo\r\rthree a three b\r"},
      {"text\n---\n * Origin: x (1:2/3)\nSEEN-BY: 1/2\n", "text\r---\r * Origin: x (1:2/3)\rSEEN-BY: 1/2\r"},
      {"a\n> quote\n  XC: ECHO\nb\n", "a\r> quote\r  XC: ECHO\rb\r"},
      {"<<\nkept\napart\n<<\njoined\nagain\n", "\rkept\rapart\r\rjoined again\r"},
      {"ends here<<\nnext\n", "ends here\rnext\r"},
      {"no line end at all", "no line end at all\r"},
      {"last\nline without end", "last line without end\r"},
      {"\ttabbed\n", "    tabbed\r"},
      {"trailing \nblank\n", "trailing blank\r"},
  };
  for (const Case& c : cases) EXPECT_EQ(load(c.file), c.raw) << c.file;
}

TEST_F(TextFile, WithoutTheMarkSettingEveryLineStaysApart) {
  env.plain_area(AREA_ECHO);
  // The cast is needed because the & is done in int, which is wider than the flags field. With the
  // bit off, "one" and "two" are no longer joined, and the last line still gets its closing
  // return.
  env.cfg.edit.flags = static_cast<uint16_t>(env.cfg.edit.flags & ~EDIT_HARDLINE_MARKS);
  EXPECT_EQ(load("one\ntwo\n\nthree"), "one\rtwo\r\rthree\r");
}

TEST_F(TextFile, LongLinesAndLongTabsAreKeptWhole) {
  env.plain_area(AREA_ECHO);
  env.cfg.cfg.tab_width = 40;  // at most 8 blanks
  const std::string word(10000, 'w');
  const std::string got = load("x\t" + word + "\nend");
  // Compared inside EXPECT_TRUE so that a failure prints the length, not ten thousand letters. The
  // right length is 10014: x, 8 blanks, the word, " end" and the return.
  EXPECT_TRUE(got == "x        " + word + " end\r") << got.size();
}

TEST_F(TextFile, AMissingFileChangesNothing) {
  ReaderMsg m;
  // The text is there before the failed load, which must return false without clearing it.
  ktr_test::set_msg_text(m, "kept\r");
  EXPECT_FALSE(LoadMsgTextFile(m, (env.cfg.dir / "none.txt").c_str()));
  EXPECT_STREQ(m.text, "kept\r");
}

// The raw text of lines as posting leaves them before saving.
std::string raw_of(ReaderEnv& env, const std::string& text, int width = 79) {
  // The width decides where the formatter wraps the text, and so which line ends BuildRawMsgText
  // has to tell apart from real ones.
  ReaderMsg m;
  env.format(m, text, width);
  BuildRawMsgText(m);
  return m.text ? m.text : "";
}

TEST(RawText, SoftLinesJoinAndWrappedKludgesBecomeOneLine) {
  ReaderEnv env;
  env.plain_area(AREA_ECHO);
  std::string path = "\x01PATH:";
  // The PATH line comes to 186 characters and the paragraph to 67, so both wrap at 40 columns.
  // Neither wrap may leave a return in the raw text.
  for (int i = 0; i < 30; ++i) path += " 2/" + std::to_string(100 + i);
  const std::string para = "a paragraph that is long enough to wrap at forty columns twice over";
  EXPECT_EQ(raw_of(env, path + "\r" + para + "\r", 40), path + "\r" + para + "\r");
}

TEST(RawText, PcboardKeepsEveryLineEndAndWritesNoLineFeed) {
  ReaderEnv env;
  env.plain_area(AREA_ECHO).driver->msgbase_type = MT_PCBOARD;
  env.cfg.edit.flags |= EDIT_SAVE_LF;
  // At 12 columns the text wraps into three lines, and each wrap becomes a real line end here
  // instead of being joined again. EDIT_SAVE_LF is on but adds nothing for this base type.
  EXPECT_EQ(raw_of(env, "one two three four five six\r", 12), "one two\rthree four\rfive six\r");
}

TEST(RawText, LineFeedsFollowLineEndsWhenAsked) {
  ReaderEnv env;
  env.plain_area(AREA_ECHO);
  env.cfg.edit.flags |= EDIT_SAVE_LF;
  // The same flag in an area not set to PCBoard puts a line feed after each return, the last one
  // included.
  EXPECT_EQ(raw_of(env, "one\rtwo\r"), "one\r\ntwo\r\n");
}

}  // namespace
