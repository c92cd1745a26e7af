// Keys read on the plain console, for the questions a program asks before
// its screen starts (quick install): the terminal in raw mode without the
// alternate screen, typed bytes decoded into the same PC key codes the
// keyboard layer gives, the terminal given back on every way out.
#pragma once

#include <cstdint>

#include "platform/keys.h"

namespace platform::raw_keys {

// Puts standard input, when it is a terminal, into raw mode: no echo, no
// line editing, keys that would send signals (Ctrl-C) come in as bytes.
// Output keeps its line-end processing. The modes are given back by end(),
// at exit, and on the signals that end the program. False (and nothing
// changed) when standard input is no terminal.
bool begin();

// Waits for the next key and decodes it (Esc alone after a short delay).
// False when the terminal is gone (end of input, hang-up, an error).
bool read_key(KeyEvent& key);

// Shows a typed character of code page 437 on the terminal, in the
// terminal's character set.
void echo(uint8_t cp437);
// Writes a text to the terminal at once.
void write(const char* text);

// Gives the terminal its modes back. Safe to call when begin() did not run
// or end() ran already.
void end();

}  // namespace platform::raw_keys
