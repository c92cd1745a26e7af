// The terminal backend of the console: the controlling terminal driven
// through ncursesw. Only console.cpp uses it; nothing above platform/ sees a
// terminal.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace platform::terminal {

// Takes the terminal: raw keys, no echo, the alternate screen, colours.
// Returns false (and leaves the terminal as it was) when stdin or stdout is
// not a terminal or its description cannot be loaded.
bool open();

// Gives the terminal back. Safe to call when not open. With
// `keep_alternate_screen` (another program is to run on the terminal for a
// while) the modes are given back but the screen stays the alternate one,
// cleared: what that program writes never lands on the main screen, which
// the user gets back as it was when the program ends.
void close(bool keep_alternate_screen = false);

// Whether the terminal is taken; a plain read, safe in a signal handler.
bool is_open();

// The terminal's present size.
void size(int& rows, int& cols);

// True once after each resize of the terminal; the backend has then taken
// the new size and the next draw repaints everything. With `ask`, the size
// is asked of the terminal even when no resize was signalled yet.
bool take_resize(bool ask = false);

// Shows the console: the rows whose dirty flag is set (all of them when
// `all`), the cursor at (cur_row, cur_col) when visible. Cells outside the
// terminal are not shown; terminal cells outside the console stay blank.
// `intensity` 1 makes attribute bit 7 a bright background, 0 blink.
void draw(const uint16_t* cells, int rows, int cols, const uint8_t* dirty, bool all, int cur_row,
          int cur_col, bool show_cursor, bool block_shape, int intensity);

// Reads what the terminal sent, waiting up to timeout_ms (negative: no
// limit). Returns the byte count, 0 on time-out or an interrupted wait, -1
// when the terminal is gone.
int read_bytes(char* buf, int max, int timeout_ms);

// The bell: through the terminal while it is taken, else to standard
// output or error when one of them is a terminal; nothing otherwise.
void beep();

// Adds the key sequences of the terminal's description to the decoder.
void add_described_keys(KeyDecoder& decoder);

}  // namespace platform::terminal
