// The index of a text file whose entries are separated by blank lines (the
// random texts that templates insert): a file of unsigned 32-bit
// little-endian byte offsets, one per entry in file order, nothing else; so
// one entry can be picked without reading the whole text. The index lives
// beside the text with the extension ".MDX".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes the index of `text_file` to `index_file` (both used as given; the
// caller resolves them). Lines are read whole, whatever their length, with
// LF or CR LF ends; a line of blanks and tabs only is a blank line and ends
// an entry; a ^Z ends the text. Every offset points at the first byte of an
// entry; an empty text gives the single offset 0. The index is written
// beside and renamed over the old one, so a reader never sees half of it.
//
// Returns true when the new index is in place; false when the text cannot
// be read, holds 4 GiB or more, or the index cannot be written (an old index
// is then left as it was).
bool BuildTextIndex(const char* text_file, const char* index_file);

// Reads an index written for a text of `text_size` bytes. Returns false
// (and leaves `offsets` empty) when the index cannot be read, its size is no
// multiple of 4, or an offset lies beyond the text: the caller builds it
// again.
bool LoadTextIndex(const char* index_file, uint64_t text_size, std::vector<uint32_t>& offsets);

// Reads the entry that starts at `offset` of `text_file`: its lines up to
// the first blank line or the end of the text, each without its line end,
// joined with '\n'. Returns false when the file cannot be read or the
// offset lies beyond its end.
bool ReadTextEntry(const char* text_file, uint32_t offset, std::string& entry);
