// Reading the lines of a configuration-style text file: one line at a time
// into a fixed buffer, where a line too long for the buffer is refused as a
// whole, so that its tail is never taken for a line of its own.
#pragma once

class kfile;

// Reads the next line of `file` (a stream, text or binary mode) into `buf`
// of `size` bytes (at least 2), without its line end (LF or CR LF).
// Returns 1 for a line, 0 at the end of the file, and -1 for a line longer
// than size - 1 characters: `buf` then holds its first size - 1 characters
// and the rest of that line has been passed over. A NUL inside a line ends
// the text there; the rest of that line is dropped, never read as a line.
int read_text_line(kfile& file, char* buf, int size);
