// The editor's line primitives and wrap engine: typing keeps every line
// within its margin, carries quote prefixes, and never pulls words up.
#include <cstring>

#include "tests/compose/editor/editor_fixture.h"

namespace {

using ktr_test::EditorTest;
using Lines = std::vector<std::string>;

class Wrap : public EditorTest {};

TEST_F(Wrap, TypingAtTheEndKeepsOneTrailingBlank) {
  ReaderMsg m;
  lines(m, {""});
  auto e = editor(m);
  type(*e, "ab");
  EXPECT_EQ(texts(m), Lines({"ab "}));
  EXPECT_EQ(e->col, 2);
}

TEST_F(Wrap, ParagraphsWrapAtTheirMargin) {
  const struct Case {
    Lines before;
    int line, col;
    std::string typed;
    Lines after;
    int cursor_line, cursor_col;
  } cases[] = {
      // A paragraph typed into an empty text wraps at the last blank.
      {{""}, 0, 0, "the quick brown fox jumps over the lazy dog", {"the quick brown fox jumps ", "over the lazy dog "}, 1, 17},
      // A word longer than the margin is cut at margin - 1 characters.
      {{""}, 0, 0, std::string(35, 'w'), {std::string(29, 'w'), std::string(6, 'w') + " "}, 1, 6},
      // A blank at position margin - 1 keeps the line at exactly the margin.
      {{""}, 0, 0, std::string(29, 'a') + " b", {std::string(29, 'a') + " ", "b "}, 1, 1},
      // Overflowing text goes in front of the next soft line.
      {{"aaaa bbbb cccc dddd eeee ffff ", "gggg\n"}, 0, 0, "x", {"xaaaa bbbb cccc dddd eeee ", "ffff gggg\n"}, 0, 1},
      // A hard line's tail becomes a line of its own.
      {{"aaaa bbbb cccc dddd eeee ffff\n", "next\n"}, 0, 29, "g", {"aaaa bbbb cccc dddd eeee ", "ffffg\n", "next\n"}, 1, 5},
  };
  for (const auto& c : cases) {
    ReaderMsg m;
    lines(m, c.before);
    auto e = editor(m);
    place(*e, c.line, c.col);
    type(*e, c.typed);
    EXPECT_EQ(texts(m), c.after) << c.typed;
    EXPECT_EQ(e->thisrow, c.cursor_line) << c.typed;
    EXPECT_EQ(e->col, c.cursor_col) << c.typed;
    EXPECT_EQ(e->thisrow, e->countrow(e->currline)) << c.typed;
  }
}

TEST_F(Wrap, QuoteLinesCarryTheirPrefixAndEndHard) {
  ReaderMsg m;
  lines(m, {" AB> one two three four five\n", "plain\n"});
  auto e = editor(m);
  place(*e, 0, 28);
  type(*e, " six");
  EXPECT_EQ(texts(m), Lines({" AB> one two three four five\n", " AB> six\n", "plain\n"}));
}

TEST_F(Wrap, APrefixThatLeavesNoRoomIsNotCarried) {
  // A prefix of margin - 1 characters or more would be carried onto every
  // new line for ever; the line wraps without it.
  ReaderMsg m;
  const std::string prefix = " " + std::string(25, '>') + " ";
  lines(m, {prefix + "word\n"});
  auto e = editor(m);
  e->quote_margin = 20;
  place(*e, 0, static_cast<int>(prefix.size()) + 4);
  type(*e, "x");
  const Lines got = texts(m);
  ASSERT_LE(got.size(), 3u);
  std::string joined;
  for (const std::string& s : got) joined += s;
  EXPECT_EQ(joined, prefix + "wordx\n");
}

TEST_F(Wrap, DeletingNeverPullsWordsUp) {
  ReaderMsg m;
  lines(m, {"aaaa bbbb cccc dddd eeee ", "ffff\n"});
  auto e = editor(m);
  place(*e, 0, 0);
  EditDelChar(*e);
  EXPECT_EQ(texts(m), Lines({"aaa bbbb cccc dddd eeee ", "ffff\n"}));
}

class Joins : public EditorTest {};

TEST_F(Joins, BackspaceAndDelAtTheLineEnds) {
  const struct Case {
    Lines before;
    int line, col;
    void (*command)(IEclass&);
    Lines after;
  } cases[] = {
      {{"one\n", "two\n"}, 0, 0, EditDelLeft, {"one\n", "two\n"}},       // first line, column 0: nothing
      {{"one\n", "two\n"}, 1, 0, EditDelLeft, {"onetwo\n"}},             // joins the line above
      {{"one\n", "  two\n"}, 0, 3, EditDelChar, {"onetwo\n"}},           // blanks of the joined line go
      {{"one\n", " AB> two\n"}, 0, 3, EditDelChar, {"onetwo\n"}},        // a quote's prefix goes
      {{"\n", " AB> two\n"}, 0, 0, EditDelChar, {" AB> two\n"}},         // at column 0 the quote stays whole
      {{"one\n", "two\n"}, 0, 1, EditDelChar, {"oe\n", "two\n"}},
  };
  for (const auto& c : cases) {
    ReaderMsg m;
    lines(m, c.before);
    auto e = editor(m);
    place(*e, c.line, c.col);
    c.command(*e);
    EXPECT_EQ(texts(m), c.after) << c.before[0] << "|" << c.line << "," << c.col;
    EXPECT_EQ(e->thisrow, e->countrow(e->currline));
  }
}

TEST_F(Joins, EnterSplitsAndCarriesAQuotePrefix) {
  ReaderMsg m;
  lines(m, {" AB> one two\n"});
  auto e = editor(m);
  place(*e, 0, 9);
  EditNewline(*e);
  EXPECT_EQ(texts(m), Lines({" AB> one \n", " AB> two\n"}));
  EXPECT_EQ(e->thisrow, 1);
  EXPECT_EQ(e->col, 0);
  // On the prefix itself the new line starts without one.
  ReaderMsg n;
  lines(n, {" AB> one\n"});
  auto f = editor(n);
  place(*f, 0, 2);
  EditNewline(*f);
  EXPECT_EQ(texts(n), Lines({" A\n", "B> one\n"}));
}

class Motion : public EditorTest {};

TEST_F(Motion, WordsAndLineEnds) {
  ReaderMsg m;
  lines(m, {" word two\n", "next\n"});
  auto e = editor(m);
  place(*e, 0, 3);
  EditGoWordLeft(*e);
  EXPECT_EQ(e->col, 1);  // stops at the word start after the blank in column 0
  e->col = 6;
  EditGoWordRight(*e);
  EXPECT_EQ(e->col, 9);  // the last word of a hard line stops on the newline
  EditGoWordRight(*e);
  EXPECT_EQ(e->thisrow, 1);
  EXPECT_EQ(e->col, 0);
  EditGoUp(*e);
  EditGoEOL(*e);
  EXPECT_EQ(e->col, 9);
  EditGoRight(*e);
  EXPECT_EQ(e->thisrow, 1);
  EditGoLeft(*e);
  EXPECT_EQ(e->thisrow, 0);
  EXPECT_EQ(e->col, 9);
}

// Every motion and edit keeps the cursor's line number itself, so none
// needs a walk from the first line: checked against such a walk after each
// step of a long mixed sequence over a text that scrolls.
TEST_F(Motion, TheLineNumberIsKeptThroughEveryCommand) {
  ReaderMsg m;
  Lines text;
  for (int i = 0; i < 60; ++i) text.push_back("line " + std::to_string(i) + " words\n");
  lines(m, text);
  auto e = editor(m);
  void (*const commands[])(IEclass&) = {EditGoDown,  EditGoPgDn,   EditGoUp,        EditGoRight, EditGoLeft,
                                        EditNewline, EditDelLeft,  EditGoWordRight, EditGoPgUp,  EditDelChar,
                                        EditGoBotLine, EditGoTopLine, EditGoWordLeft, EditGoEOL,  EditGoBotMsg,
                                        EditGoTopMsg};
  uint32_t seed = 12345;
  for (int step = 0; step < 3000; ++step) {
    seed = seed * 1103515245u + 12345u;
    const size_t pick = (seed >> 16) % (sizeof commands / sizeof commands[0] + 3);
    if (pick >= sizeof commands / sizeof commands[0])
      type(*e, pick % 2 ? "xyz " : "q");
    else
      commands[pick](*e);
    ASSERT_EQ(e->thisrow, e->countrow(e->currline)) << "step " << step;
    ASSERT_GE(e->row, e->minrow);
    ASSERT_LE(e->row, e->maxrow);
    for (const Line* l = FirstLine(e->currline); l; l = l->next)
      ASSERT_LE(std::strlen(l->txt), 30u) << "step " << step;
  }
}

}  // namespace
