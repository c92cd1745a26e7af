// The small file and text steps the QWK and SOUP imports and exports share.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class kfile;

// The share mode the packet files are opened with: the configuration's,
// or none before it is read.
int packet_share();

// The lines of a text, cut at LF, a CR before the LF dropped; no empty
// line behind a last LF.
std::vector<std::string> packet_lines(std::string_view text);

// A small file whole into `out`. False when it is missing, cannot be read,
// or is larger than `max` (*too_big then set).
bool read_small_file(const std::string& path, size_t max, std::string& out, bool* too_big);

// Appends the whole file `path` to `out`. False when it cannot be read or
// written.
bool copy_file_into(const std::string& path, kfile& out);
