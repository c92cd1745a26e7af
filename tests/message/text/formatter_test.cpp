// The text formatter: wrapping, tabs, quotes, reflow, quoted-printable
// text, header blocks and the visible-line index, and received texts built
// to break it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/util/mem_alloc.h"
#include "message/quote_rule.h"
#include "tests/message/message_test_env.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"

using namespace line_type;

namespace {

using ktr_test::line_texts;
using ktr_test::ReaderEnv;
using ktr_test::shown_texts;
using Texts = std::vector<std::string>;

std::vector<uint32_t> types(const ReaderMsg& m) {
  std::vector<uint32_t> out;
  // Just the bits that tell how a line ended and whether it is a quote are kept; the expected
  // lists would otherwise depend on unrelated flags.
  for (const Line* l = m.line_list; l; l = l->next) out.push_back(l->type & (LINE_TXT | LINE_WRAP | LINE_QUOT));
  return out;
}

TEST(Formatter, WrapsAtTheLastBlankAndCutsLongWords) {
  ReaderEnv env;
  // LINE_WRAP marks a line that goes on in the next one, LINE_TXT the last piece. At width 10 "aaa
  // bbb ccc" is one column too long, so the break falls on the blank before ccc and that blank is
  // dropped; 25 x's have no blank and are cut 10, 10 and 5.
  const struct Case {
    const char* what;
    std::string text;
    int width;
    Texts lines;
    std::vector<uint32_t> types;
  } cases[] = {
      {"four words at ten", "aaa bbb ccc ddd\r", 10, {"aaa bbb", "ccc ddd"}, {LINE_WRAP, LINE_TXT}},
      {"a long word", std::string(25, 'x') + "\r", 10, {std::string(10, 'x'), std::string(10, 'x'), "xxxxx"},
       {LINE_WRAP, LINE_WRAP, LINE_TXT}},
      {"exactly the width", "0123456789\rnext\r", 10, {"0123456789", "next"}, {LINE_TXT, LINE_TXT}},
      {"line feeds and leading noise", "\n\nab\r\ncd\r", 10, {"ab", "cd"}, {LINE_TXT, LINE_TXT}},
      {"no line end at the end", "last", 10, {"last"}, {LINE_TXT}},
      {"a zero width formats one column", "ab\r", 0, {"a", "b"}, {LINE_WRAP, LINE_TXT}},
  };
  for (const Case& c : cases) {
    ReaderMsg m;
    env.format(m, c.text, c.width);
    EXPECT_EQ(line_texts(m), c.lines) << c.what;
    EXPECT_EQ(types(m), c.types) << c.what;
  }
  ReaderMsg empty;
  // Line feeds alone make no line at all, so code that walks the list must expect a null head
  // here.
  env.format(empty, "\n\n", 10);
  EXPECT_EQ(empty.line_list, nullptr);
  EXPECT_EQ(empty.line_count, 0);
}

TEST(Formatter, TabsFillToTheTabSize) {
  ReaderEnv env;
  ReaderMsg m;
  env.format(m, "a\tb\r", 40);
  // The tab runs up to the next tab stop: a fills column 0 and three blanks lead to column 4.
  EXPECT_EQ(line_texts(m), Texts{"a   b"});
  // A tab size of zero must not swallow the tab or divide by zero; it still gives one blank.
  env.cfg.cfg.tab_width = 0;
  env.format(m, "a\tb\r", 40);
  EXPECT_EQ(line_texts(m), Texts{"a b"});
}

TEST(Formatter, QuotePrefixes) {
  ReaderEnv env;
  const struct Case {
    const char* text;
    const char* prefix;
  } cases[] = {
      {"AB> text", "AB> "}, {"> > text", "> > "}, {"AB>text", "AB>"}, {">> x", ">> "},
      {" MB> quoted", " MB> "}, {"no quote", ""}, {"<a> b", ""}, {"\"x\" > y", ""},
  };
  for (const Case& c : cases) {
    // The buffer needs one byte more than the longest prefix, for the closing NUL.
    char prefix[kMaxQuotePrefix + 1];
    // Initials, a leading blank and repeated > signs belong to the prefix, and a blank after it is
    // kept if the text has one. A < or a quotation mark before the > makes the line ordinary text.
    GetQuotePrefix(c.text, prefix);
    EXPECT_STREQ(prefix, c.prefix) << c.text;
    EXPECT_EQ(IsQuote(c.text), c.prefix[0] != '\0') << c.text;
  }
  // Extra blanks after the prefix do not make it a different quote.
  EXPECT_TRUE(SameQuotePrefix("AB>  x", "AB> "));
  EXPECT_FALSE(SameQuotePrefix("CD> x", "AB> "));
  EXPECT_FALSE(IsQuote("| piped"));
  env.cfg.cfg.quote_chars = "|";
  env.plain_area(AREA_ECHO);  // an area opened now takes the setting
  EXPECT_TRUE(IsQuote("| piped"));
}

TEST(Formatter, WrappedQuotesKeepTheirPrefix) {
  ReaderEnv env;
  env.plain_area(AREA_ECHO);
  const std::string text = "AB> one two three four five\rAB> six seven\r\rafter\r";
  ReaderMsg m;
  // At width 16 "AB> one two three" is one character too long, so three moves down behind a new
  // AB> prefix. The rest, five, is joined with the second raw line, whose own prefix is dropped:
  // "AB> five six".
  env.format(m, text, 16);
  EXPECT_EQ(line_texts(m), (Texts{"AB> one two", "AB> three four", "AB> five six", "AB> seven", "", "after"}));
  EXPECT_TRUE(m.line_list->type & LINE_QUOT);
  // The line made by wrapping has to carry the quote bit too, not just the one that began with the
  // prefix.
  EXPECT_TRUE(m.line_list->next->type & LINE_QUOT);

  // With the setting off, the continuation lines get no prefix, but the two raw lines are still
  // joined. "three four five " with its blank is exactly 16 characters.
  env.settings().quotewrap = 0;
  env.format(m, text, 16);
  // The blank put in where the two raw lines meet is the last of the line.
  EXPECT_EQ(line_texts(m), (Texts{"AB> one two", "three four five ", "six seven", "", "after"}));
}

TEST(Formatter, ReflowJoinsWrappedParagraphs) {
  ReaderEnv env;
  ReaderMsg m;
  // A negative width asks for reflow at its absolute value. "one two three" wraps at 10, so the CR
  // after it is taken as a blank and "three four" fills the ten columns exactly.
  env.format(m, "one two three\rfour\rfive six\r", -10);
  EXPECT_EQ(line_texts(m), (Texts{"one two", "three four", "five six"}));
  // The width is stored with its sign, so the reflow mode can be read back from the message.
  EXPECT_EQ(m.fmt_width, -10);
  env.format(m, "one two three\rfour\rfive six\r", 10);
  EXPECT_EQ(line_texts(m), (Texts{"one two", "three", "four", "five six"}));
  // An empty line ends the paragraph.
  env.format(m, "one two three\r\rfour\r", -10);
  EXPECT_EQ(line_texts(m), (Texts{"one two", "three", "", "four"}));
  // A next line that begins like the line before is not joined (lists).
  env.format(m, "- item one is long\r- item two\r", -10);
  EXPECT_EQ(line_texts(m), (Texts{"- item one", "is long", "- item two"}));
  // Without reflow every CR ends a line; a line that did not wrap joins nothing.
  env.format(m, "aaa bbb ccc ddd\reee\r", 10);
  EXPECT_EQ(line_texts(m), (Texts{"aaa bbb", "ccc ddd", "eee"}));
  env.format(m, "short\rline\r", -10);
  EXPECT_EQ(line_texts(m), (Texts{"short", "line"}));
}

TEST(Formatter, HiddenQuoteRunsShowTheirFirstLineWithALetter) {
  ReaderEnv env;
  env.plain_area(AREA_ECHO);
  env.settings().viewquote = 0;
  ReaderMsg m;
  // A run ends where the prefix changes, so >> three opens a second run and > ... a third, while >
  // two stays hidden behind > one.
  env.format(m, "> one\r> two\r>> three\r> ...\rtext\r", 80);
  EXPECT_EQ(shown_texts(m), (Texts{"> one", ">> three", "text"}));  // "> ..." has no letter
  // Hidden quotes stay in the line list, so rebuilding the index brings them back without
  // formatting again; the last argument overrides viewquote.
  BuildLineIndex(m, -1, -1, 1);
  EXPECT_EQ(shown_texts(m), (Texts{"> one", "> two", ">> three", "> ...", "text"}));
}

TEST(Formatter, KludgeAndHiddenLinesAreIndexedOnRequest) {
  ReaderEnv env;
  ReaderMsg m;
  env.format(m, "\x01MSGID: 1:2/3 1\r\x01SECRET stuff\rbody\rSEEN-BY: 1/2\r", 80);
  EXPECT_EQ(shown_texts(m), Texts{"body"});
  // The first switch is for hidden lines and the second for kludges; swapping them would show
  // MSGID in place of SECRET.
  BuildLineIndex(m, 1, 0, 1);
  EXPECT_EQ(shown_texts(m), (Texts{"\x01SECRET stuff", "body"}));
  BuildLineIndex(m, 0, 1, 1);
  EXPECT_EQ(shown_texts(m), (Texts{"\x01MSGID: 1:2/3 1", "body", "SEEN-BY: 1/2"}));
}

// With quote spacing an empty line goes between quoted and other text; a
// second index build (the reader's toggles, posting's saves) adds none.
TEST(Formatter, QuoteSpacingIsAddedOnce) {
  ReaderEnv env;
  env.cfg.cfg.quote_blank_lines = 1;
  ReaderMsg m;
  env.format(m, "Hello\r> quoted\rreply\r\r> more\r", 80);
  // This list holds the lines themselves, not the index, so the blank lines are really inserted
  // into the message. The one already standing between reply and the second quote is not doubled.
  const Texts once = line_texts(m);
  EXPECT_EQ(once, (Texts{"Hello", "", "> quoted", "", "reply", "", "> more"}));
  BuildLineIndex(m, -1, -1, -1);
  BuildLineIndex(m, -1, -1, -1);
  EXPECT_EQ(line_texts(m), once);
}

TEST(Formatter, PositionMarkers) {
  ReaderEnv env;
  ReaderMsg m;
  m.attr.word[1] = ATTR1_POS;
  env.format(m, "a@positionb\r> q@position\rlast@position\r", 80);
  // One marker of the three is taken out and its line flagged; the one inside a quote and the one
  // on the later line stay as text.
  EXPECT_EQ(line_texts(m), (Texts{"ab", "> q@position", "last@position"}));
  EXPECT_TRUE(m.line_list->type & LINE_POSI);
}

// Quoted-printable text decodes as Python's quopri decodes it.
TEST(Formatter, QuotedPrintableAgainstQuopri) {
  ReaderEnv env;
  env.plain_area(AREA_ECHO);
  env.settings().xlatimport = "LATIN1QP";
  env.cfg.cfg.xlat_local = "LATIN1QP";  // no table: decode only
  // The literal =41 is there to catch a double decode: the encoder writes its = as =3D, and the
  // result must be =41 again and not A.
  const std::string original =
      "Caf\xe9 cr\xe8me = 100%\nA line that is long enough to be broken by the encoder into two "
      "pieces of text at its soft line break.\n=41 stays as text\nend\n";
  const std::string dir = env.cfg.dir.string();
  ktr_test::write_file(dir + "/plain.txt", original);
  ASSERT_EQ(ktr_test::run_program({"python3", "-c",
                                   "import quopri,sys;d=open(sys.argv[1],'rb').read();"
                                   "e=quopri.encodestring(d);open(sys.argv[2],'wb').write(e);"
                                   "open(sys.argv[3],'wb').write(quopri.decodestring(e))",
                                   dir + "/plain.txt", dir + "/encoded.txt", dir + "/decoded.txt"},
                                  dir + "/python.out"),
            0);
  std::string encoded = ktr_test::read_file(dir + "/encoded.txt");
  const std::string decoded = ktr_test::read_file(dir + "/decoded.txt");
  // If Python's round trip changed the text, its output could not serve as the expected value, so
  // the test stops here.
  ASSERT_EQ(decoded, original);
  ASSERT_NE(encoded.find("=\n"), std::string::npos) << "no soft line break to test";
  // Message lines end in CR while the encoder writes line feeds, which the formatter drops. This
  // also turns each soft break into = followed by CR.
  for (char& c : encoded)
    if (c == '\n') c = '\r';
  ReaderMsg m;
  // The width of 200 leaves the rejoined long line whole, so any break in the result would come
  // from the decoding.
  env.format(m, encoded, 200);
  Texts want;
  for (size_t at = 0, nl; (nl = decoded.find('\n', at)) != std::string::npos; at = nl + 1)
    want.push_back(decoded.substr(at, nl - at));
  EXPECT_EQ(line_texts(m), want);

  ReaderMsg odd;
  // =4A is a complete escape and gives J; =4G has a bad digit and the last =4 lacks one, so both
  // stay as they are.
  env.format(odd, "=4Ax =4G =4\r", 80);
  EXPECT_EQ(line_texts(odd), Texts{"Jx =4G =4"});
}

TEST(Formatter, HeaderBlockAtTheTopOfTheBody) {
  ReaderEnv env;
  env.plain_area(AREA_EMAIL);
  // With this setting header lines count as such without a leading \x01, as long as they open the
  // body.
  env.settings().rfcplain = 1;
  ReaderMsg m;
  env.format(m, "From: Jane <jane@example.org>\rSubject: Hi\rX-Thing: 1\rWeird: 2\r\rHello\r", 80);
  const std::vector<ktr_test::ShownLine> lines = ktr_test::all_lines(m);
  ASSERT_EQ(lines.size(), 6u);
  // Index 4 is the empty line that closes the block; it is a kludge too, so the shown text starts
  // directly with Hello.
  for (size_t i : {0, 1, 2, 4}) EXPECT_TRUE(lines[i].type & LINE_KLUD) << i;
  EXPECT_EQ(lines[3].type & (LINE_KLUD | LINE_HIDD), LINE_HIDD);  // an unknown header
  EXPECT_FALSE(lines[5].type & (LINE_KLUD | LINE_HIDD));
  EXPECT_STREQ(m.subject, "Hi");
  EXPECT_STREQ(m.ifrom, "jane@example.org");
  EXPECT_EQ(shown_texts(m), Texts{"Hello"});

  // Ordinary text first: no block, nothing taken from a header-like line.
  ReaderMsg text;
  ktr_test::set_msg_text(text, "Subject: not a header\rHello there\r\rbye\r");
  // Set before formatting, so a subject wrongly taken from the first line would overwrite it and
  // be noticed.
  std::strcpy(text.subject, "kept");
  FormatLines(text, 80);
  EXPECT_STREQ(text.subject, "kept");
  EXPECT_EQ(shown_texts(text).size(), 4u);
  ReaderMsg plain;
  env.format(plain, "Hello\rSubject: x\r\r", 80);
  EXPECT_EQ(shown_texts(plain).size(), 3u);
}

// Received text is hostile: none of these may run past the text, outgrow
// the line buffer or loop.
TEST(Formatter, HostileTextsEndAndStayInTheBuffer) {
  ReaderEnv env;
  env.plain_area(AREA_ECHO);
  env.settings().xlatimport = "LATIN1QP";
  env.cfg.cfg.xlat_local = "LATIN1QP";
  EscapeTable esc;
  esc.count = 1;
  // One composed pair, a and e giving 0x91, is enough: the three escape kinds share the table so
  // that each unfinished sequence below gets as far as a lookup.
  esc.entries[0] = EscapeTable::Entry{'a', 'e', {0x91, 0, 0}};
  SetEscapeTable(EscapeKind::Composed, &esc);
  SetEscapeTable(EscapeKind::I51, &esc);
  SetEscapeTable(EscapeKind::Mnemonic, &esc);
  // Each text stops in the middle of a sequence: a lead byte without its characters, a soft CR
  // without its accent, or = without both digits.
  const std::string endings[] = {"abc\x02", "abc\x02q", "abc\x1D", "abc\x8D", "abc=", "abc=4", "x\x8D"};
  for (const std::string& t : endings) {
    ReaderMsg m;
    env.format(m, t, 10);  // the allocator's guards and ASan see any read past the NUL
    EXPECT_GE(m.line_count, 1) << t;
  }
  ReaderMsg composed;
  // The soft CR between a and e acts as the joining sign here, so three bytes shrink to one.
  env.format(composed, "a\x8D" "e b\r", 10);
  EXPECT_EQ(line_texts(composed), Texts{"\x91 b"});

  // Fifty tabs of this size would ask for five million columns; each line must still stop at the
  // width, and the x behind them must not be lost.
  env.cfg.cfg.tab_width = 100000;
  ReaderMsg tabs;
  env.format(tabs, std::string(50, '\t') + "x\r", 20);
  for (const std::string& l : line_texts(tabs)) EXPECT_LE(l.size(), 20u);
  EXPECT_EQ(line_texts(tabs).back(), "x");

  // Twenty quote levels are wider than a 26-column line: requoting them
  // would make lines of nothing but the prefix for ever.
  env.cfg.cfg.tab_width = 4;
  std::string deep;
  // Twenty levels of two characters make a prefix of 40 columns against a width of 26.
  for (int i = 0; i < 20; ++i) deep += "> ";
  ReaderMsg quotes;
  env.format(quotes, deep + "words that go on and on and on\r", 26);
  ASSERT_GT(quotes.line_count, 1);
  // The upper bound catches lines made of prefix alone, and the search below shows that the words
  // themselves came through.
  EXPECT_LT(quotes.line_count, 20);
  std::string joined;
  for (const std::string& l : line_texts(quotes)) joined += l;
  EXPECT_NE(joined.find("on and on"), std::string::npos);
  // Empties the slots, so neither the tables nor the local esc they were set from outlast this
  // test.
  SetEscapeTable(EscapeKind::Composed, nullptr);
  SetEscapeTable(EscapeKind::I51, nullptr);
  SetEscapeTable(EscapeKind::Mnemonic, nullptr);
}

TEST(Formatter, LeavesNoBlockBehind) {
  ReaderEnv env;
  // Counted after env is built, so its own blocks are in both counts; the inner scope destroys the
  // message before the second one.
  const int32_t live = mem_live_count();
  {
    ReaderMsg m;
    // Width 20 wraps the kludges, so their values have to be joined. The message is then formatted
    // again, reset and formatted once more, and each step has to release what the one before
    // allocated.
    env.format(m, "\x01MSGID: 1:2/3 4\r\x01RFC-Message-ID: <a@b>\r\x01References: <c@d>\rtext\r", 20);
    env.format(m, "again\r", 20);
    ResetMsg(m);
    env.format(m, "and again\r", 20);
  }
  EXPECT_EQ(mem_live_count(), live);
}

}  // namespace
