// Writing a message's shown lines to a text file, as the external
// utilities and the uudecoder get the message.
#pragma once

#include <cstdint>

struct ReaderMsg;

// The plain modes of WriteMsg.
enum : int32_t {
  WRITE_ALL_LINES = 114,  // every shown line as it is
  WRITE_BODY_LINES = 115, // as 114 without tearline, origin, hidden and kludge lines
};

// Writes the shown lines of `msg` (its line index) to `path`, each ended by
// a line feed, replacing the file (opened with the configured share mode).
// When the file cannot be opened the information window says " Couldn't
// open <path> " until a key or ten seconds have passed and nothing is
// written. True when the whole text was written.
bool WriteMsg(int32_t mode, const char* path, const ReaderMsg& msg);
