// The console as the program finds it before the screen is taken and leaves
// it after the screen is given back: lines of text on standard output and
// one key at a time, with no screen of cells.
//
// The program's own texts are code page 437 bytes ("\376 Reading ..." is a
// square bullet), as on the screen. Here, too, they go out as the glyphs of
// those characters in the locale's character set, so a byte never reaches
// the terminal as itself: a file name holding ESC cannot send the terminal
// a control sequence.
#pragma once

#include <string>

namespace platform {

// The bytes that write_console_text sends for `text`: printable ASCII, LF,
// CR, tab and BEL as they are; every other byte as the glyph of its code
// page character in the locale's character set (UTF-8, or an 8-bit set when
// it holds the character), else '?'. The locale is taken from the
// environment (LC_ALL, LC_CTYPE, LANG) the first time it is needed.
std::string console_text_bytes(const char* text);

// Writes `text` that way to standard output and flushes it.
void write_console_text(const char* text);

// Waits for one key on the terminal of standard input, with echo and line
// editing off for the wait; the bytes of a key that sends several (an
// arrow, a function key) are taken together. Returns at once, with false,
// when standard input is not a terminal or its input has ended, so a run
// without a terminal never hangs here. True when a key was read.
bool wait_plain_key();

}  // namespace platform
