// The message lister: the messages of the current area one per line
// (number, bookmark and mark, from, to, subject, a date) in a scrolling
// window on the list browser, with marking and the bookmark, the header
// view optionally following the highlight, and every reader key acting on
// the highlighted message (the lister ends on it and the reader carries the
// key out).
//
// Only the rows on screen are formatted, from the headers alone unless the
// area's setting asks for whole messages; messages are read with the
// area's own loads, so listing marks nothing read. Names and subjects are
// written byte for byte: no code in them acts on the screen. The lister
// uses the pick-list colours: window and border, the bar for the
// highlighted row, the highlight slot for the marks and for names that are
// the user's.
#pragma once

#include <cstdint>
#include <string>

struct ReaderMsg;

// Column widths of a line: number, from, to (0 when hidden), subject and
// date (0 without a date column).
struct ListerWidths {
  int32_t number = 5;
  int32_t from = 0, to = 0, subject = 0, date = 0;
};

// The widths for a screen `cols` wide: with a date column from, to and
// subject 19, 19 and 20 wide, without one 22, 22 and 24; a third of the
// width beyond 80 (integer division) goes to from and to each and the rest
// to the subject, and on narrower screens as much is taken from them,
// never below 0. A hidden to column gives its width and one more to the
// subject. The number column is 5 wide, or as wide as `widest_number`
// needs, the subject giving the room.
ListerWidths ListerColumnWidths(int32_t cols, bool date, bool no_to, uint32_t widest_number);

// The text of one line (as wide as the window's interior for `w`):
// `number`, the two mark characters, from, to (with the blank behind it
// when shown), subject and `date`.
std::string ListerLineText(const ListerWidths& w, uint32_t number, const char marks[2], const char* from,
                           const char* to, const char* subject, const char* date);

// The date column's text for `seconds`: "n/a" for 0, else "dd Mon yy" with
// the language's month names, padded to 10.
std::string ListerDateText(uint32_t seconds);

// The row (0 to rows - 1) on which the list position `position` setting
// (TOP 2, NEARTOP 1, MIDDLE 0, NEARBOTTOM -1, BOTTOM -2) places the
// selection `index` of `count` lines in a window of `rows` rows; -1 for
// any other value (the placement stays).
int32_t ListerSelectionRow(int32_t position, uint32_t index, uint32_t count, uint32_t rows);

// The lister on the current area (AA), starting on `msg`'s message: the
// position (1-based) chosen, or 0 when the lister was left without a
// choice. With the area's header-view setting, `msg` receives the
// highlighted message as it moves.
uint32_t MsgBrowser(ReaderMsg& msg);

// True while the lister runs.
bool ListerRunning();
