// The option words of external programs (EXTOPTIONS, and the option tokens
// of EXTPROGRAM lines): each sets or clears one bit of an option set. The
// reader's run-program command reads the bits.
#pragma once

#include <cstddef>
#include <cstdint>

enum ExtOption : uint32_t {
  EXT_CLEAR_SCREEN = 0x01,    // clear the screen before the program runs
  EXT_SWAP_OUT = 0x02,        // the swap flag of the run (no effect here)
  EXT_CURSOR = 0x04,          // show the cursor while it runs
  EXT_READ_BACK = 0x08,       // read the message file back afterwards
  EXT_PAUSE = 0x10,           // wait for a key afterwards
  EXT_PAUSE_IF_FAILED = 0x20, // wait for a key when it could not be started
  EXT_WIPE_FILE = 0x40,       // wipe the message file afterwards
  EXT_RAW_TEXT = 0x80,        // write the message without, and read it back without, tearline and origin
};

// A word and the bit it sets (`set`) or clears.
struct ExtOptionWord {
  const char* word;
  uint32_t bit;
  bool set;
};
inline constexpr ExtOptionWord kExtOptionWords[] = {
    {"CLEARSCREEN", EXT_CLEAR_SCREEN, true},      {"KEEPSCREEN", EXT_CLEAR_SCREEN, false},
    {"SWAPOUT", EXT_SWAP_OUT, true},              {"NOSWAPOUT", EXT_SWAP_OUT, false},
    {"CURSOR", EXT_CURSOR, true},                 {"HIDECURSOR", EXT_CURSOR, false},
    {"READBACK", EXT_READ_BACK, true},            {"NOREADBACK", EXT_READ_BACK, false},
    {"PAUSE", EXT_PAUSE, true},                   {"DONTPAUSE", EXT_PAUSE, false},
    {"PAUSEIFFAILED", EXT_PAUSE_IF_FAILED, true}, {"NOPAUSEIFFAILED", EXT_PAUSE_IF_FAILED, false},
    {"WIPEFILE", EXT_WIPE_FILE, true},            {"KEEPFILE", EXT_WIPE_FILE, false},
    {"RAWTEXT", EXT_RAW_TEXT, true},              {"NORAWTEXT", EXT_RAW_TEXT, false},
};

// Applies one option word (a leading '-' or '/' skipped) to `options`; an
// unknown word changes nothing.
uint32_t ApplyExtOption(uint32_t options, const char* word);
