// Writing a message's shown lines to a file or the print device: the one
// writer behind the reader's write command, the external editor's message
// file, the external utilities and the uudecoder, and the six-line header
// block of the write command.
#pragma once

#include <cstdint>
#include <string>

struct ReaderMsg;
class kfile;

// The modes of WriteMsg.
enum : int32_t {
  WRITE_ALL_LINES = 114,   // every shown line as it is
  WRITE_BODY_LINES = 115,  // as 114 without tearline, origin, hidden and kludge lines
  WRITE_COMMAND = 117,     // the write command: header block, control characters as dots
  WRITE_EDITOR = 256,      // the external editor's file: hard line ends marked
};

// The name by which the write command tells WriteMsg to write to the open
// print device of its job instead of opening a file.
inline constexpr char kPrintDeviceName[] = "\x01PRN";

// What the write command sets up for the messages of one job in mode 117.
struct WriteJob {
  kfile* device = nullptr;  // the open print device (for kPrintDeviceName)
  bool append = true;       // a file: append to it, else replace its contents
  bool header = true;       // each message gets the header block
  int32_t width = 79;       // the header block's width
  bool failed = false;      // set when a write or close of the job failed
};
extern WriteJob write_job;

// Writes the shown lines of `msg` (its line index) to `path`, each ended by
// a line feed (mode 256 adds the editor's hard-line text after the lines
// that end in a hard line end, when that editor setting is on).
// Modes 114, 115 and 256 replace the file whole: it is written beside and
// renamed over the old one, which stays when anything fails. Mode 117
// follows write_job: the header block first, control characters as dots
// (^A as '@', ESC kept in a file), an empty line after the message, and on
// the print device page breaks every page length lines (none for a page
// length of 0) and a form feed at the message's end when the form-feed
// setting is on; a file is opened with the configured share mode,
// appending or truncating. A file that cannot be opened gives " Couldn't
// open <path> ", a write or close that fails " Couldn't write <path> ",
// each until a key or ten seconds have passed. True when every byte was
// written (and the file closed); false after such a message, and then
// write_job.failed is set too.
bool WriteMsg(int32_t mode, const char* path, const ReaderMsg& msg);

// The six lines of the header block for `msg` in the current area (AA),
// `width` columns wide, each ended by a line feed and with every control
// character shown as '.': the border line with the area text from column 1
// and the echo id ending one column before its end (both cut at the width),
// the number line with the attributes, From and To with their addresses
// and dates, the subject, and the border line again. Trailing blanks are
// removed from the four text lines.
std::string HeaderBlockText(const ReaderMsg& msg, int32_t width);
// HeaderBlockText written to `out`; false when the write failed.
bool PrintHeaderBlock(const ReaderMsg& msg, kfile& out, int32_t width);

// `text` with every byte below 32 (and DEL) as '.'.
std::string CtrlCharsAsDots(std::string text);
