/*
 * Drives input forms on the test screen with keys queued in advance. A test builds a winput on the
 * fixture's window, adds fields over its own char arrays, queues keys and calls run, then checks
 * the result and the arrays. What the screen shows in the middle of a run is caught by F10, a
 * hotkey bound to probe, which copies the cells chosen by watch into g_probe. The queued keys have
 * to end in one that finishes or cancels the form, since nothing adds more during the run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/ui/input_form.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kwin.h"
#include "tests/foundation/ui/ui_fixture.h"

namespace {

// The low byte holds the character and is 0 for keys without one. Enter and Ctrl-Enter share the
// high byte 0x1C and differ only in the low one, as do Tab and Shift-Tab.
constexpr kkey kEsc = 0x011B, kEnter = 0x1C0D, kCtrlEnter = 0x1C0A, kTab = 0x0F09,
               kShiftTab = 0x0F00, kUp = 0x4800, kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00,
               kHome = 0x4700, kEnd = 0x4F00, kCtrlLeft = 0x7300, kCtrlRight = 0x7400,
               kBkSp = 0x0E08, kDel = 0x5300, kIns = 0x5200, kCtrlR = 0x1312, kCtrlHome = 0x7700,
               kF10 = 0x4400;

// Window at (5, 10)-(15, 60): interior from (6, 11).
constexpr int kTop = 6, kLeftCol = 11;

struct Probe {
  std::string text;
  int attr = 0;
  int cursor_row = -1, cursor_col = -1;
};
// The hotkey handler takes no arguments, so the cells to read and the result pass through globals.
Probe g_probe;
int g_probe_row = 0, g_probe_col = 0, g_probe_n = 0;
// The low byte of a cell is its character and the high byte its attribute, which is kept for the
// first cell only. Starting from a fresh Probe stops the text of an earlier F10 from being added
// to.
void probe() {
  g_probe = Probe{};
  for (int i = 0; i < g_probe_n; ++i)
    g_probe.text.push_back(static_cast<char>(vid_get_cell(g_probe_row, g_probe_col + i) & 0xFF));
  g_probe.attr = vid_get_cell(g_probe_row, g_probe_col) >> 8;
  g_probe.cursor_row = kvid.cursor_row;
  g_probe.cursor_col = kvid.cursor_col;
}

// The keys carry a character and a zero high byte. Going through uint8_t keeps a char above 127
// from being sign-extended into that byte.
std::vector<kkey> letters(const char* s) {
  std::vector<kkey> k;
  for (; *s; ++s) k.push_back(static_cast<kkey>(static_cast<uint8_t>(*s)));
  return k;
}

class InputForm : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    handle_ = win_open(5, 10, 15, 60, 0, 0x1F, 0x1F, -1, -1);
    kbd_set_hotkey(kF10, probe, 0);
  }
  // Watches the screen cells of a field (interior row, column, width).
  static void watch(int row, int col, int n) {
    g_probe_row = kTop + row;
    g_probe_col = kLeftCol + col;
    g_probe_n = n;
  }
  static void keys(const std::vector<kkey>& ks) {
    for (kkey k : ks) kbd_stuff(k);
  }
  int32_t handle_ = 0;
};

// The size of 5 includes the terminator, so four characters fit and the rest of the ten cells
// shows the filler.
TEST_F(InputForm, AFullFieldRefusesACharacterAndEndStandsOnTheLast) {
  char text[5] = "";
  kwindow f_owner(handle_);
  winput f(&f_owner);
  f.set_colors(0x17, 0x1E, 0x70, '.');
  f.add_field(1, 0, 0, 10, text, 5, winput::CASE_NONE, winput::MODE_EMPTY);
  watch(0, 0, 10);
  keys(letters("abcde"));  // insert mode: the fifth letter is refused
  keys({kF10, kEnter});
  ASSERT_EQ(f.run(0), 1);
  EXPECT_STREQ(text, "abcd");
  EXPECT_EQ(g_probe.text, "abcd......");
  EXPECT_EQ(g_probe.attr, 0x70);

  // After the last character there is no room for another, so End stops on index 3, not 4. In a
  // field with room it goes past the text, as the editing cases show.
  keys({kEnd, kF10, kEsc});
  f.run(0);
  EXPECT_EQ(g_probe.cursor_col, kLeftCol + 3);  // on the fourth character
  EXPECT_EQ(f.first->text_pos, 3);
}

TEST_F(InputForm, EditingKeys) {
  struct Case {
    const char* start;
    std::vector<kkey> keys;
    const char* want;
  };
  // Ctrl-Left and Ctrl-Right stop at the starts of words: in "one  two" Ctrl-Left from the end
  // stops at index 5, past both spaces. In " lead" the second Ctrl-Left stays at index 1, because
  // the leading space is no word.
  const Case cases[] = {
      {"hello world", {kHome, kDel}, "ello world"},
      {"hello world", {kEnd, kBkSp, kBkSp}, "hello wor"},
      {"hello world", {kHome, kBkSp}, "hello world"},  // nothing before the start
      {"hello world", {kHome, kRight, 'X'}, "hXello world"},
      {"hello world", {kHome, kIns, 'J', 'E'}, "JEllo world"},  // overwrite
      {"hello world", {kIns, kEnd, '!', '?'}, "hello world!?"},  // overwrite appends at the end
      {"one two three", {kHome, kCtrlRight, kCtrlRight, 'X'}, "one two Xthree"},
      {"one  two", {kEnd, kCtrlLeft, 'X'}, "one  Xtwo"},
      {"one two", {kEnd, kCtrlLeft, kCtrlLeft, 'X'}, "Xone two"},
      {" lead", {kEnd, kCtrlLeft, kCtrlLeft, 'X'}, " Xlead"},
      {"abc", {kDel, kDel, 'z', kCtrlR}, "abc"},  // Ctrl-R brings the caller's text back
      {"abc", {kEnd, 0x1414, 0x1519, 'd'}, "abcd"},  // Ctrl-T and Ctrl-Y do nothing
  };
  for (const Case& c : cases) {
    char text[40];
    std::strcpy(text, c.start);
    kwindow f_owner(handle_);
    winput f(&f_owner);
    f.add_field(1, 0, 0, 30, text, 40, winput::CASE_NONE, winput::MODE_KEEP);
    keys(c.keys);
    keys({kEnter});
    EXPECT_EQ(f.run(0), 1);
    EXPECT_STREQ(text, c.want) << "case " << (&c - cases);
  }
}

// F10 is taken as a hotkey and does not count as the first key, so Z still replaces Fido. A cursor
// key ends the replacing state: Left moves to index 3, the attribute turns from 0x1E to 0x70, and
// x goes in before the o.
TEST_F(InputForm, ModeTwoReplacesTheTextOnTheFirstCharacter) {
  char text[20] = "Fido";
  kwindow f_owner(handle_);
  winput f(&f_owner);
  f.set_colors(0x17, 0x1E, 0x70, ' ');
  f.add_field(1, 0, 0, 10, text, 20, winput::CASE_NONE, winput::MODE_REPLACE);
  watch(0, 0, 10);
  keys({kF10, 'Z', kEnter});
  ASSERT_EQ(f.run(0), 1);
  EXPECT_EQ(g_probe.attr, 0x1E);  // entered: the active attribute
  EXPECT_EQ(g_probe.cursor_col, kLeftCol + 4);
  EXPECT_STREQ(text, "Z");

  std::strcpy(text, "Fido");
  kwindow g_owner(handle_);
  winput g(&g_owner);
  g.set_colors(0x17, 0x1E, 0x70, ' ');
  g.add_field(1, 0, 0, 10, text, 20, winput::CASE_NONE, winput::MODE_REPLACE);
  keys({kLeft, kF10, 'x', kEnter});  // Left first keeps the text
  ASSERT_EQ(g.run(0), 1);
  EXPECT_EQ(g_probe.attr, 0x70);
  EXPECT_STREQ(text, "Fidxo");
}

TEST_F(InputForm, AnInitialTextLongerThanTheFieldIsCut) {
  char big[32];
  // The fill makes stray writes visible: the string ends at index 10, so index 11 must still hold
  // q after the run.
  std::memset(big, 'q', sizeof big);
  std::strcpy(big, "abcdefghij");
  kwindow f_owner(handle_);
  winput f(&f_owner);
  f.add_field(1, 0, 0, 20, big, 5, winput::CASE_NONE, winput::MODE_KEEP);
  // The cut is made by add_field, before the form runs.
  EXPECT_STREQ(f.first->buffer.data(), "abcd");
  keys({kEnd, 'x', kEnter});
  ASSERT_EQ(f.run(0), 1);
  EXPECT_STREQ(big, "abcd");  // full: the x was refused
  EXPECT_EQ(big[6], 'g');     // nothing written past the field's size
  EXPECT_EQ(big[11], 'q');

  // A buffer holding no terminator within the field's size.
  char raw[4] = {'w', 'x', 'y', 'z'};
  kwindow g_owner(handle_);
  winput g(&g_owner);
  g.add_field(1, 0, 0, 20, raw, 4, winput::CASE_NONE, winput::MODE_KEEP);
  EXPECT_STREQ(g.first->buffer.data(), "wxy");
  keys({kEnter});
  g.run(0);
  // The explicit length makes the comparison include the terminator that replaced the z.
  EXPECT_EQ(std::string(raw, 4), std::string("wxy\0", 4));
}

TEST_F(InputForm, ANarrowFieldScrollsUnderTheCursor) {
  char text[20] = "abcdefgh";
  kwindow f_owner(handle_);
  winput f(&f_owner);
  f.add_field(1, 0, 0, 3, text, 20, winput::CASE_NONE, winput::MODE_KEEP);
  watch(0, 0, 3);
  // End puts the cursor behind the eight letters. With three cells it stands in column 2, so the
  // first shown index is 8 - 2 = 6 and the cells read g, h and a blank.
  keys({kEnd, kF10, kEsc});
  f.run(0);
  EXPECT_EQ(g_probe.text, "gh ");
  EXPECT_EQ(f.first->first_shown, 6);
  EXPECT_EQ(f.first->cursor_col, 2);
  // Four steps from the start reach index 4, the e. The view moves only as far as needed, so it
  // begins at 4 - 2 = 2 and shows "cde".
  keys({kHome, kRight, kRight, kRight, kRight, kF10, kEsc});
  f.run(0);
  EXPECT_EQ(g_probe.text, "cde");
  EXPECT_EQ(g_probe.cursor_col, kLeftCol + 2);
}

TEST_F(InputForm, MovingBetweenFields) {
  char a[10] = "", b[10] = "", c[10] = "", hidden[10] = "keep", d[10] = "";
  kwindow f_owner(handle_);
  winput f(&f_owner);
  f.add_field(1, 0, 0, 5, a, 10, winput::CASE_NONE, winput::MODE_EMPTY);
  f.add_field(2, 0, 10, 5, b, 10, winput::CASE_NONE, winput::MODE_EMPTY);
  f.add_field(9, 0, 20, 0, hidden, 10, winput::CASE_NONE, winput::MODE_KEEP);  // width 0
  f.add_field(3, 1, 2, 5, c, 10, winput::CASE_NONE, winput::MODE_EMPTY);
  f.add_field(4, 2, 40, 5, d, 10, winput::CASE_NONE, winput::MODE_EMPTY);
  // Tab passes over the field of width 0; a field entered again starts at
  // the start of its text.
  keys({'a', kTab, 'b', kTab, 'c', kShiftTab, 'B', kCtrlHome, 'A'});
  // Down finds no field here, so the y lands in a, turning "Aa" into "Aya" and moving the cursor
  // to column 2.
  keys({kDown, 'y'});  // the cursor's column 1 is not under c (columns 2-6)
  keys({kDown, 'C'});  // column 2 is
  // Typing C left the cursor in column 3, which lies over a (columns 0-4). Up enters a at its
  // start, so z gives "zAya".
  keys({kUp, 'z'});
  keys({kEnter, kEnter, kEnter, 'd', kEnter});  // through b and c to d, then done
  ASSERT_EQ(f.run(0), 1);
  EXPECT_STREQ(a, "zAya");
  EXPECT_STREQ(b, "Bb");
  EXPECT_STREQ(c, "Cc");
  EXPECT_STREQ(d, "d");
  EXPECT_STREQ(hidden, "keep");

  std::strcpy(a, "orig");
  kwindow g_owner(handle_);
  winput g(&g_owner);
  g.add_field(1, 0, 0, 5, a, 10, winput::CASE_NONE, winput::MODE_KEEP);
  // Del and z turn the form's buffer from "orig" into "zrig", but Esc returns 0 without copying it
  // to the caller.
  keys({kDel, 'z', kEsc});
  EXPECT_EQ(g.run(0), 0);
  EXPECT_STREQ(a, "orig");  // cancelled: untouched
  keys({kCtrlEnter});
  EXPECT_EQ(g.run(0), 1);
  EXPECT_STREQ(a, "zrig");  // the buffer kept its edits between runs
}

// Text given to add_field is converted at once, so MiXed reads MIXED before any run. Proper case
// raises the first letter of a word and lowers the others: "jOHN do" becomes "John Do".
TEST_F(InputForm, CaseConversions) {
  char up[20] = "MiXed", low[20] = "", proper[20] = "";
  kwindow f_owner(handle_);
  winput f(&f_owner);
  f.add_field(1, 0, 0, 15, up, 20, winput::CASE_UPPER, winput::MODE_KEEP);
  f.add_field(2, 1, 0, 15, low, 20, winput::CASE_LOWER, winput::MODE_EMPTY);
  f.add_field(3, 2, 0, 15, proper, 20, winput::CASE_PROPER, winput::MODE_EMPTY);
  EXPECT_STREQ(f.first->buffer.data(), "MIXED");
  watch(2, 0, 10);
  keys({kEnd, 'q', kTab});
  keys(letters("ABC"));
  keys({kTab});
  keys(letters("jOHN do"));
  keys({kF10, 'e', kEnter});
  ASSERT_EQ(f.run(0), 1);
  EXPECT_EQ(g_probe.text, "John Do   ");  // proper case applied while typing
  EXPECT_STREQ(up, "MIXEDQ");
  EXPECT_STREQ(low, "abc");
  EXPECT_STREQ(proper, "John Doe");
}

// A subclass that takes '#' itself and refuses to leave an empty field.
class Checked : public winput {
 public:
  using winput::winput;
  // Returning 1 uses the key up. Returning 0 lets the form handle whatever *key now holds, which
  // is how % is typed as 5.
  int32_t handle_key(kkey* key) override {
    if ((*key & 0xFF) == '#') {
      // Assigning the same size clears the old text and keeps the buffer's length. The update call
      // follows the direct write, and the next character then lands after the 42.
      current->buffer.assign(current->buffer.size(), '\0');
      std::strcpy(current->buffer.data(), "42");
      current->update();
      return 1;
    }
    if ((*key & 0xFF) == '%') *key = static_cast<kkey>('5');  // changed, then typed
    return 0;
  }
  // A 0 keeps the cursor in the field, so Enter on an empty one has no effect.
  int32_t validate() override { return current->length > 0 ? 1 : 0; }
};

TEST_F(InputForm, SubclassHooks) {
  char a[10] = "", b[10] = "";
  kwindow f_owner(handle_);
  Checked f(&f_owner);
  f.add_field(1, 0, 0, 5, a, 10, winput::CASE_NONE, winput::MODE_EMPTY);
  f.add_field(2, 1, 0, 5, b, 10, winput::CASE_NONE, winput::MODE_EMPTY);
  // The first Enter is refused because a is empty; # and % then make it "425". The next Enter
  // moves to b, the one after is refused there, and only the Enter after x ends the form.
  keys({kEnter, '#', '%', kEnter, kEnter, 'x', kEnter});
  ASSERT_EQ(f.run(0), 1);
  EXPECT_STREQ(a, "425");
  EXPECT_STREQ(b, "x");
}

}  // namespace
