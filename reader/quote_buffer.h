// The quote buffer: a text file per area into which the reader appends
// messages through the area's quote template, and which the editor reads in
// later.
#pragma once

#include <string>

struct ReaderMsg;

// The quote-buffer file of the current area (AA), for the reader's quote
// command and the editor's import of it. The area's own quote-buffer name
// (QUOTEFILE, per area or group) is taken against the home directory,
// spelled as configured. Otherwise the program makes the name up, beside
// the area's base: "kst<board:5>.qbf" in the Ezycom message path,
// "kestro.qbf" in a *.MSG folder, "kestg<board:3>.qbf" in the Kestbase
// path, "kesth<board:3>.qbf" in the Hudson path, and the base path with
// ".qbf" for the other formats; such a name is spelled in lower case unless
// a file of that name in another case is there (the path layer finds it
// when the file is opened). `made_up`, when given, tells which of the two
// it is: a made-up name must never be opened through a symbolic link.
// "" when there is no current area.
std::string GetQuoteBufName(bool* made_up = nullptr);
