// Code page 437 <-> Unicode, for the terminal only.
//
// The console keeps 8-bit code page 437 bytes exactly as the screen layer
// wrote them; these two functions are the only place where those bytes meet
// Unicode: on the way out to a terminal and when typed text comes back in.
#pragma once

#include <cstdint>

namespace platform {

// The code point a screen shows for a code page 437 byte. Bytes 1-31 and 127
// give their glyphs (smileys, arrows, the house), never control characters,
// so no byte of the console can act on the terminal. 0 shows as a blank.
uint32_t cp437_to_unicode(uint8_t byte);

// The code page 437 byte of a code point, or -1 when the code page has none.
// Printable ASCII maps to itself; the glyphs of bytes 1-31 and 127 are not
// mapped back (typed text never means them).
int unicode_to_cp437(uint32_t code_point);

}  // namespace platform
