// ROT13, the reader's view of a message whose text is kept from casual
// eyes: letters turned half-way round the alphabet in the body lines.
#pragma once

struct ReaderMsg;

// ROT13 of the body lines of `msg` (tearline, origin, hidden and kludge
// lines stay as they are); twice gives the text back.
void Rot13Body(ReaderMsg& msg);
