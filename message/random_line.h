// Random lines of a text file, for settings that name a file after "@"
// (origins, taglines, user names...): one line chosen at random through an
// offset index kept beside the file.
#pragma once

#include <cstddef>

// Puts a random line of `file` (resolved against the home directory) into
// `buffer` (`size` bytes): the line, or the part of a longer line, of at
// most 511 characters, without leading and trailing characters up to the
// blank and without one pair of surrounding quotes, cut to size - 1.
// Returns `buffer`, unchanged when the file does not open or holds no line.
//
// The index has the file's name with ".SDX": the 4-byte little-endian
// offsets of the lines, then the 4-byte size of the text they were taken
// from. It is used only while the text is not newer than it and has that
// size (a file replaced by one with an older stamp is indexed anew), is
// written beside its place and renamed over it, and when it cannot be
// written the line is chosen from an index made in memory.
char* GetRandomLine(char* buffer, size_t size, const char* file);
