// The editor's commands on a headless screen: word deletes, the line
// commands, case, Tab, the reflow with everything that stops it, the
// delete and paste buffers and the block, and codes bound to no command.
#include <cstring>
#include <string>

#include "config/command_codes.h"
#include "config/edit_settings.h"
#include "config/key_bindings.h"
#include "config/key_names.h"
#include "tests/compose/editor/editor_fixture.h"

using namespace line_type;

namespace {

using ktr_test::EditorTest;
using Lines = std::vector<std::string>;

class Commands : public EditorTest {
 protected:
  void TearDown() override {
    Editfreebuffers();
    EditorTest::TearDown();
  }
  // The text after `command` on `before` with the cursor at (line, col).
  Lines after(const Lines& before, int line, int col, void (*command)(IEclass&), int* out_col = nullptr) {
    ReaderMsg m;
    lines(m, before);
    auto e = editor(m);
    place(*e, line, col);
    command(*e);
    if (out_col) *out_col = e->col;
    EXPECT_EQ(e->thisrow, e->countrow(e->currline));
    return texts(m);
  }
};

TEST_F(Commands, WordAndLineDeletes) {
  const struct Case {
    const char* what;
    Lines before;
    int line, col;
    void (*command)(IEclass&);
    Lines expect;
    int cursor;
  } cases[] = {
      {"a word left goes with the blanks before it", {"one two three\n"}, 0, 13, EditDelLtWord, {"one two\n"}, 7},
      {"blanks left go alone", {"one two   x\n"}, 0, 10, EditDelLtWord, {"one twox\n"}, 7},
      {"a sign left goes alone", {"one, two\n"}, 0, 4, EditDelLtWord, {"one two\n"}, 3},
      {"at column 0 the line joins the one above", {"one\n", "two\n"}, 1, 0, EditDelLtWord, {"onetwo\n"}, 3},
      {"the rest of a word right goes with the blanks after it", {"one two three\n"}, 0, 4, EditDelRtWord,
       {"one three\n"}, 4},
      {"the middle of a word", {"one two three\n"}, 0, 5, EditDelRtWord, {"one tthree\n"}, 5},
      {"blanks right go alone", {"one   two\n"}, 0, 3, EditDelRtWord, {"onetwo\n"}, 3},
      {"the last word never takes the newline", {"one two\n", "next\n"}, 0, 4, EditDelRtWord, {"one \n", "next\n"},
       4},
      {"on the newline the next line joins", {"one\n", "two\n"}, 0, 3, EditDelRtWord, {"onetwo\n"}, 3},
      {"to the line end keeps the newline", {"abcdef\n", "x\n"}, 0, 3, EditDeleteEOL, {"abc\n", "x\n"}, 3},
      {"to the line end of a soft line", {"abc def ", "x\n"}, 0, 4, EditDeleteEOL, {"abc ", "x\n"}, 4},
      {"the line is duplicated below", {"dup me\n", "x\n"}, 0, 2, EditDupLine, {"dup me\n", "dup me\n", "x\n"}, 2},
      {"copy-above takes the column's character", {"abcd\n", "\n"}, 1, 0, EditCopyAboveChar, {"abcd\n", "a\n"}, 1},
      {"copy-above past the line above types a blank", {"ab\n", "xyz\n"}, 1, 3, EditCopyAboveChar,
       {"ab\n", "xyz \n"}, 4},
  };
  for (const Case& c : cases) {
    int col = -1;
    EXPECT_EQ(after(c.before, c.line, c.col, c.command, &col), c.expect) << c.what;
    EXPECT_EQ(col, c.cursor) << c.what;
  }
}

TEST_F(Commands, CaseChangesKnowTheCodePagePairs) {
  const struct Case {
    std::string before;
    void (*command)(IEclass&);
    std::string expect;
  } cases[] = {
      {"\x82x\n", EditToUpper, "\x90x\n"},   // e acute
      {"\x90x\n", EditToLower, "\x82x\n"},
      {"\x90x\n", EditToggleCase, "\x82x\n"},
      {"\x82x\n", EditToggleCase, "\x90x\n"},
      {"ax\n", EditToggleCase, "Ax\n"},
      {"1x\n", EditToUpper, "1x\n"},
      {"\n", EditToUpper, "\n"},  // the newline stays one
  };
  for (const Case& c : cases) {
    int col = -1;
    EXPECT_EQ(after({c.before}, 0, 0, c.command, &col), Lines({c.expect})) << c.before;
    EXPECT_EQ(col, 0);
  }
}

TEST_F(Commands, TabStepsToTheNextStopAndEndsWhereNoStepMoves) {
  env.cfg.cfg.tab_width = 4;
  const struct Case {
    const char* what;
    Lines before;
    int line, col;
    bool insert;
    Lines expect;
    int cursor_line, cursor_col;
  } cases[] = {
      {"insert mode fills with blanks", {"ab\n"}, 0, 1, true, {"a   b\n"}, 0, 4},
      {"on a stop, one whole step", {"ab\n"}, 0, 0, true, {"    ab\n"}, 0, 4},
      {"overwrite mode moves", {"abcdefgh\n"}, 0, 1, false, {"abcdefgh\n"}, 0, 4},
      {"overwrite mode stops on the newline", {"ab\n"}, 0, 1, false, {"ab\n"}, 0, 2},
      // A soft last line: its end has nowhere to go.
      {"overwrite mode at the end of the last line", {"abcdef ", ""}, 1, 0, false, {"abcdef ", ""}, 1, 0},
      {"overwrite mode at the end of a soft last line", {"x\n", "abcdef"}, 1, 5, false, {"x\n", "abcdef"}, 1, 6},
      {"overwrite mode goes on into the next line", {"abcdef ", "next\n"}, 0, 5, false, {"abcdef ", "next\n"}, 1,
       0},
  };
  for (const Case& c : cases) {
    ReaderMsg m;
    lines(m, c.before);
    auto e = editor(m);
    e->insert_mode = c.insert ? 1 : 0;
    place(*e, c.line, c.col);
    alarm(20);  // a tab that steps for ever ends the test
    EditTab(*e);
    alarm(120);
    EXPECT_EQ(texts(m), c.expect) << c.what;
    EXPECT_EQ(e->thisrow, c.cursor_line) << c.what;
    EXPECT_EQ(e->col, c.cursor_col) << c.what;
  }
  // At the right edge of the last line in overwrite mode.
  ReaderMsg m;
  lines(m, {std::string(29, 'w') + " "});
  auto e = editor(m);
  e->insert_mode = 0;
  place(*e, 0, 29);
  alarm(20);
  EditTab(*e);
  alarm(120);
  EXPECT_EQ(e->col, 29);
}

TEST_F(Commands, ReflowJoinsAParagraphAndStopsAtWhatMustStayApart) {
  const struct Case {
    const char* what;
    Lines before;
    uint32_t type_of_third;  // a type the text model gave the third line
    Lines expect;
  } cases[] = {
      {"hard lines join with one blank", {"one two\n", "three four\n", "five\n"}, 0, {"one two three four five\n"}},
      {"an empty line ends the paragraph", {"one\n", "two\n", "\n", "three\n"}, 0, {"one two\n", "\n", "three\n"}},
      {"a tearline stays", {"one\n", "two\n", "--- Kestro\n"}, LINE_TEAR, {"one two\n", "--- Kestro\n"}},
      {"an origin stays", {"one\n", "two\n", " * Origin: here\n"}, LINE_ORIG, {"one two\n", " * Origin: here\n"}},
      {"a kludge stays", {"one\n", "two\n", "\x01PID: x\n"}, LINE_KLUD, {"one two\n", "\x01PID: x\n"}},
      {"a hidden line stays", {"one\n", "two\n", "\x01X: y\n"}, LINE_HIDD, {"one two\n", "\x01X: y\n"}},
      {"a tagline stays", {"one\n", "two\n", "... tag\n"}, LINE_TAGL, {"one two\n", "... tag\n"}},
      {"another quote prefix stays", {" AB> one\n", " AB> two\n", " CD> three\n"}, 0,
       {" AB> one two\n", " CD> three\n"}},
      {"the prefix compares without case", {" ab> one\n", " AB> two\n"}, 0, {" ab> one two\n"}},
      {"plain text does not take a quote", {"one\n", " AB> two\n"}, 0, {"one\n", " AB> two\n"}},
      {"blanks after the prefix go", {" AB>    one\n", " AB> two\n"}, 0, {" AB> one two\n"}},
      {"the paragraph wraps again",
       {"aaaa bbbb\n", "cccc dddd eeee ffff gggg hhhh iiii\n"},
       0,
       {"aaaa bbbb cccc dddd eeee ffff ", "gggg hhhh iiii\n"}},
      // A soft line ending in a cut word (a long URL) grows together again
      // and loses nothing.
      {"a word the wrap cut comes back whole",
       {"see http://example.org/abcdefgh", "ijkl/x.html now\n"},
       0,
       {"see ", "http://example.org/abcdefghij", "kl/x.html now\n"}},
      {"a soft line keeps its blank", {"one two ", "three\n"}, 0, {"one two three\n"}},
  };
  // Started on a line that must stay apart, the reflow joins nothing to it
  // and leaves its text as it is.
  for (const uint32_t type : {LINE_TEAR, LINE_ORIG, LINE_KLUD, LINE_HIDD, LINE_TAGL}) {
    ReaderMsg m;
    lines(m, {" * Origin: here\n", "one\n"});
    auto e = editor(m);
    m.line_list->type |= type;
    EditReflow(*e);
    EXPECT_EQ(texts(m), Lines({" * Origin: here\n", "one\n"})) << type;
    EXPECT_EQ(e->thisrow, 1);
  }
  for (const Case& c : cases) {
    ReaderMsg m;
    lines(m, c.before);
    auto e = editor(m);
    if (c.type_of_third) {
      Line* third = FirstLine(m.line_list)->next->next;
      third->type |= c.type_of_third;
    }
    place(*e, 0, 0);
    EditReflow(*e);
    Lines got = texts(m);
    EXPECT_EQ(got, c.expect) << c.what;
    EXPECT_EQ(e->thisrow, e->countrow(e->currline)) << c.what;
    std::string before_all, after_all;
    for (const std::string& s : c.before) before_all += s;
    for (const std::string& s : got) after_all += s;
    // Nothing but blanks and line ends may change.
    auto letters = [](const std::string& s) {
      std::string out;
      for (char ch : s)
        if (ch != ' ' && ch != '\n') out += ch;
      return out;
    };
    if (c.before[0].find('>') == std::string::npos) {
      EXPECT_EQ(letters(before_all), letters(after_all)) << c.what;
    }
  }
}

TEST_F(Commands, BlockCutOfTheWholeTextLeavesOneEmptyLineAndPastesTwice) {
  ReaderMsg m;
  lines(m, {"one\n", "two\n", "three\n"});
  auto e = editor(m);
  place(*e, 2, 0);
  EditBlockAnchor(*e);
  EditGoTopMsg(*e);  // the cursor above the anchor: the block is the same
  EditBlockCut(*e);
  EXPECT_EQ(texts(m), Lines({"\n"}));
  EXPECT_EQ(e->thisrow, 0);
  EditBlockPaste(*e);
  EditBlockPaste(*e);
  EXPECT_EQ(texts(m), Lines({"one\n", "two\n", "three\n", "one\n", "two\n", "three\n", "\n"}));
  for (const Line* l = FirstLine(e->currline); l; l = l->next) EXPECT_FALSE(l->type & LINE_BLOCK);
  EXPECT_EQ(e->thisrow, e->countrow(e->currline));
}

TEST_F(Commands, BlockCopyCutAndTheAnchor) {
  ReaderMsg m;
  lines(m, {"a\n", "b\n", "c\n", "d\n"});
  auto e = editor(m);
  place(*e, 1, 0);
  EditBlockAnchor(*e);
  EditGoDown(*e);
  EditBlockCopy(*e);
  ASSERT_NE(paste_buffer, nullptr);
  EXPECT_STREQ(paste_buffer->txt, "b\n");
  EXPECT_STREQ(paste_buffer->next->txt, "c\n");
  EXPECT_EQ(paste_buffer->next->next, nullptr);
  EXPECT_EQ(texts(m), Lines({"a\n", "b\n", "c\n", "d\n"}));
  // A second anchor on another line moves it and empties the buffer.
  EditBlockAnchor(*e);
  EXPECT_EQ(paste_buffer, nullptr);
  EXPECT_EQ(Editfindanchor(*e), e->currline);
  // On the anchor itself it goes.
  EditBlockAnchor(*e);
  EXPECT_EQ(Editfindanchor(*e), nullptr);
  // Cut of the lines below: the cursor on the line after the block.
  place(*e, 1, 0);
  EditBlockAnchor(*e);
  EditGoDown(*e);
  EditBlockCut(*e);
  EXPECT_EQ(texts(m), Lines({"a\n", "d\n"}));
  EXPECT_STREQ(e->currline->txt, "d\n");
  EXPECT_EQ(e->thisrow, 1);
  EXPECT_EQ(e->row, 1);
  // Cut up to the end: the line before becomes the cursor line.
  EditBlockAnchor(*e);
  EditBlockCut(*e);
  EXPECT_EQ(texts(m), Lines({"a\n"}));
  EXPECT_EQ(e->thisrow, 0);
  EXPECT_EQ(e->row, 0);
}

TEST_F(Commands, DeletedLinesComeBackAndTheBufferIsTrimmedAtTheNextCall) {
  EDIT->undelete_size = 2;
  ReaderMsg m;
  lines(m, {"one\n", "two\n", "three\n", "four\n"});
  // One editing deletes three lines; the buffer holds them all meanwhile.
  EXPECT_EQ(run(m, {KEY_CTRL_Y, KEY_CTRL_Y, KEY_CTRL_Y, KEY_CTRL_U, KEY_ALT_S}), EDIT_QUIT_SAVE);
  EXPECT_EQ(texts(m), Lines({"three\n", "four\n"}));
  // At its end the buffer keeps the newest two: "two" and "one".
  ReaderMsg n;
  lines(n, {"x\n"});
  EXPECT_EQ(run(n, {KEY_CTRL_U, KEY_CTRL_U, KEY_CTRL_U, KEY_ALT_S}), EDIT_QUIT_SAVE);
  EXPECT_EQ(texts(n), Lines({"one\n", "two\n", "x\n"}));
  EXPECT_EQ(delete_buffer, nullptr);
  // A count of 0 keeps nothing.
  EDIT->undelete_size = 0;
  ReaderMsg o;
  lines(o, {"gone\n", "y\n"});
  EXPECT_EQ(run(o, {KEY_CTRL_Y, KEY_ALT_S}), EDIT_QUIT_SAVE);
  EXPECT_EQ(delete_buffer, nullptr);
}

TEST_F(Commands, DeletingTheLastLineLeavesAnEmptyOne) {
  ReaderMsg m;
  lines(m, {"only\n"});
  auto e = editor(m);
  EditDelLine(*e);
  EXPECT_EQ(texts(m), Lines({""}));
  EditUnDelete(*e);
  EXPECT_EQ(texts(m), Lines({"only\n", ""}));
  EXPECT_EQ(e->thisrow, 0);
}

TEST_F(Commands, ZapDeletesTheQuotesBelowAndSplitsTheLine) {
  ReaderMsg m;
  lines(m, {"Hello\n", " AB> q1\n", "\n", " AB> q2\n", "my text\n"});
  auto e = editor(m);
  place(*e, 1, 0);
  ZapQuoteBelow(*e);
  EXPECT_EQ(texts(m), Lines({"Hello\n", "\n", "my text\n"}));
  EXPECT_EQ(e->thisrow, 1);
}

TEST_F(Commands, ClearingTheBuffers) {
  ReaderMsg m;
  lines(m, {"a\n", "b\n"});
  auto e = editor(m);
  EditDelLine(*e);
  EditBlockAnchor(*e);
  EditBlockCopy(*e);
  EXPECT_NE(delete_buffer, nullptr);
  EXPECT_NE(paste_buffer, nullptr);
  EditClearDeleteBuf(*e);
  EditClearPasteBuf(*e);
  EXPECT_EQ(delete_buffer, nullptr);
  EXPECT_EQ(paste_buffer, nullptr);
  EditUnDelete(*e);
  EditBlockPaste(*e);
  EXPECT_EQ(texts(m), Lines({"b\n"}));
}

TEST_F(Commands, CodesWithoutACommandOnlyPlayTheirMacro) {
  KeyMacro macro;
  macro.key = static_cast<kkey>(CMD_EDIT_SPARE1);
  macro.category = KC_EDITOR;
  macro.keys[0] = 'h';
  macro.keys[1] = 'i';
  env.cfg.cfg.key_macros = {macro};
  ReaderMsg m;
  lines(m, {"\n"});
  auto e = editor(m);
  EXPECT_EQ(Editdispatch(*e, CMD_EDIT_SPARE1), 1);
  EXPECT_EQ(Editdispatch(*e, CMD_EDIT_SPARE2), 0);
  EXPECT_EQ(Editdispatch(*e, 0xFF13), 0);
  EXPECT_EQ(Editdispatch(*e, CMD_EDIT_NOOP), 1);
  // The macro's keys are stuffed for the key loop to read.
  EXPECT_EQ(kbd_read(0), 'h');
  EXPECT_EQ(kbd_read(0), 'i');
}

}  // namespace
