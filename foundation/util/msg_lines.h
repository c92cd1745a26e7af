// Message line table: a FidoNet message text cut into classified lines.
#ifndef KTR_FOUNDATION_UTIL_MSG_LINES_H
#define KTR_FOUNDATION_UTIL_MSG_LINES_H

#include <cstddef>
#include <cstdint>
#include <vector>

// What a line of a message text is. Classes below LINE_KLUDGE_START make up
// the visible part of a message (text and the echomail structure lines).
// They live in a namespace of their own: the display lines' type bits
// (message/line_list.h) have names of the same spellings and other values.
namespace msg_lines {
enum line_class : int32_t {
  LINE_TEXT = 0,
  LINE_AREA = 1,          // "AREA:" as the first line that is not a control line
  LINE_TEAR = 2,          // the last tear line ("---" or "--- ...")
  LINE_ORIGIN = 3,        // " * Origin: " below the last tear line
  LINE_KLUDGE_START = 4,  // never given to a line
  LINE_INTL = 5,          // ^A "INTL "
  LINE_FMPT = 6,          // ^A "FMPT "
  LINE_TOPT = 7,          // ^A "TOPT "
  LINE_MSGID = 8,         // ^A "MSGID: "
  LINE_REPLY = 9,         // ^A "REPLY: "
  LINE_PID = 10,          // ^A "PID: "
  LINE_SEENBY = 11,       // "SEEN-BY: " below the origin line
  LINE_KLUDGE_SEENBY = 12,  // ^A "SEEN-BY: "
  LINE_PATH = 13,         // ^A "PATH: "
  LINE_CHARSET = 14,      // ^A "CHARSET: "
  LINE_CHRS = 15,         // ^A "CHRS: "
  LINE_VIA = 16,          // ^A "VIA: "
  LINE_FLAGS = 17,        // ^A "FLAGS "
  LINE_KLUDGE = 18,       // any other line that begins with ^A
};
}  // namespace msg_lines

// One line: its text lies inside the caller's buffer and is NUL-terminated
// where its carriage return was.
struct line_entry {
  char* text;
  int32_t length;
  int32_t line_class;
};

// The lines of one message text. The table owns only its entries; the text
// they point into belongs to the caller and must outlive the table.
struct line_table {
  // With mode '\n' (line-feed mode) a soft carriage return (0x8D) at the start
  // of a line is dropped like a line feed; with any other mode it stays.
  explicit line_table(char mode_ = '\n') : mode(mode_) {}

  int32_t count() const { return static_cast<int32_t>(entries.size()); }

  char mode;
  std::vector<line_entry> entries;
};

// Cuts `text` (`length` bytes) into lines at carriage returns, skipping NULs,
// line feeds (and, in line-feed mode, soft carriage returns) at the start of
// each line, and appends them to the table with class LINE_TEXT. Every line
// end is overwritten with a NUL in place, so `text` must have room for
// length + 1 bytes. Returns the table's line count.
int32_t line_table_split(line_table& table, char* text, size_t length);

// Sets the class of every line and returns the visible size: the sum of
// length + 1 over the lines of classes LINE_TEXT to LINE_ORIGIN (0 for an
// empty table).
int32_t line_table_classify(line_table& table);

#endif  // KTR_FOUNDATION_UTIL_MSG_LINES_H
