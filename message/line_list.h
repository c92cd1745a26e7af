// The message line model: a message's text held as a doubly linked list of
// typed display lines, shared by the views, the editor, posting and the
// drivers' diagnostic dumps.
//
// Not to be confused with the drivers' line table (foundation/util/
// msg_lines.h), which cuts a stored text into classes for saving; each
// header keeps its LINE_* names in a namespace of its own (line_type here,
// msg_lines there), so the two can be included together.
#pragma once

#include <cstddef>
#include <cstdint>

struct LineBlock;

// One display line. A list owns its records and their texts: whoever
// removes a line does it through DeleteLine or FreeLines, and whoever
// gives a line another text through SetLineText (or takes the text over
// with OwnLineText first), since records and texts come from two places:
//  - A line made alone (AddLineAt and the calls built on it) is a record
//    from the untracked allocator and a text from the tracking allocator
//    with 10 bytes of room beyond the text.
//  - The lines the formatter makes for a message are carved, records and
//    texts alike, from a few large blocks (LineCarver below): a block goes
//    when the last line carved from it goes, wherever the lines have moved
//    meanwhile (another message, the editor's list). A carved text has the
//    same 10 bytes of room and may be changed in place within them; to
//    grow it, OwnLineText makes it a text of the line's own first.
struct Line {
  int32_t color = 0;    // screen attribute the views paint the line in
  uint32_t type = 0;    // LINE_* bits
  uint32_t kludge = 0;  // one KLUD_* bit naming the control line; 0 none
  uint32_t carved_text = 0;  // 1: txt lies in `block` (the line-model calls keep it)
  char* txt = nullptr;  // NUL-terminated, without line-end characters
  Line* prev = nullptr;
  Line* next = nullptr;
  LineBlock* block = nullptr;  // the block the record was carved from; null: made alone
};

// Line type bits, in a namespace of their own: the drivers' line table
// (foundation/util/msg_lines.h) has classes of the same spellings and
// other values. A source file that works with display lines takes the
// bare names with `using namespace line_type;`.
namespace line_type {
inline constexpr uint32_t LINE_TEAR = 0x01;   // the tearline
inline constexpr uint32_t LINE_ORIG = 0x02;   // the origin line (and its wrapped second line)
inline constexpr uint32_t LINE_HIDD = 0x04;   // hidden: an unknown ^A line or header
inline constexpr uint32_t LINE_KLUD = 0x08;   // recognised kludge or control line
inline constexpr uint32_t LINE_QUOT = 0x10;   // quoted line
inline constexpr uint32_t LINE_TXT = 0x20;    // ends with a hard line end
inline constexpr uint32_t LINE_WRAP = 0x40;   // wrapped: the text continues on the next line
inline constexpr uint32_t LINE_BLOCK = 0x80;  // the internal editor's block anchor
inline constexpr uint32_t LINE_POSI = 0x100;  // held the marker "@position"
inline constexpr uint32_t LINE_HIGH = 0x200;  // holds a search hit
inline constexpr uint32_t LINE_TAGL = 0x400;  // the tagline
}  // namespace line_type

// Kludge bits (Line::kludge).
inline constexpr uint32_t KLUD_INTL = 0x0001;
inline constexpr uint32_t KLUD_FMPT = 0x0002;
inline constexpr uint32_t KLUD_TOPT = 0x0004;
inline constexpr uint32_t KLUD_FLAGS = 0x0008;
inline constexpr uint32_t KLUD_EID = 0x0010;
inline constexpr uint32_t KLUD_MSGID = 0x0020;
inline constexpr uint32_t KLUD_REPLY = 0x0040;
inline constexpr uint32_t KLUD_PID = 0x0080;
inline constexpr uint32_t KLUD_FWD = 0x0100;  // the seven FWD* kludges
inline constexpr uint32_t KLUD_PATH = 0x0200;
inline constexpr uint32_t KLUD_SEENBY = 0x0400;  // ^A SEEN-BY and the plain "SEEN-BY:" line
inline constexpr uint32_t KLUD_CHARSET = 0x0800;  // CHARSET, CHRS, I51
inline constexpr uint32_t KLUD_REPLYTO = 0x1000;
inline constexpr uint32_t KLUD_REPLYADDR = 0x2000;
inline constexpr uint32_t KLUD_GIF = 0x4000;
inline constexpr uint32_t KLUD_RFC = 0x8000;  // the RFC headers the value parsers know

// Links `line` before `position` (direction <= 0) or after it (direction >
// 0), fixing the neighbours' links. With a null position the line is only
// returned, unlinked. Returns `line`.
Line* InsertLine(Line* line, Line* position, int direction);

// A new line of type LINE_TXT in the configured body text colour holding a
// copy of `text` (null counts as empty), linked before or after `position`
// as InsertLine does. Never null (exhaustion ends the program).
Line* AddLineAt(Line* position, const char* text, int direction);

// AddLineAt(position, text, 1): the new line follows `position`.
Line* AddLine(Line* position, const char* text);

// As AddLineAt, with the type LINE_TXT | LINE_KLUD and the kludge colour.
Line* AddKludge(Line* position, const char* text, int direction);

// Formats into 256 bytes (at most 255 characters are kept), appends the
// text after *last with AddLine and makes the new line *last. Returns it.
Line* AddLinef(Line** last, const char* format, ...) __attribute__((format(printf, 2, 3)));

// One line per 16 bytes of `data` (the last one shorter): the offset from 0
// as "%04X   " and the hex-dump line of those bytes, each appended after
// *last, which follows. Returns the last line (*last unchanged for count 0).
Line* AddHexDump(Line** last, const void* data, size_t count);

// Unlinks `line`, frees its text and record, and returns its former next
// line, else its former previous line, else null. Null gives null.
Line* DeleteLine(Line* line);

// The first / last line of the list `line` belongs to; null stays null.
Line* FirstLine(Line* line);
Line* LastLine(Line* line);

// Frees every line of the list that `line` belongs to (from its first line
// on). Null is allowed.
void FreeLines(Line* line);

// The number of lines from `first` to the end of its list.
size_t CountLines(const Line* first);

// Replaces the text of `line` with a copy of `text` (10 bytes of room, as
// AddLineAt gives).
void SetLineText(Line* line, const char* text);

// Makes the text of `line` one of its own from the tracking allocator (10
// bytes of room), so that it may be reallocated; a text that is the
// line's own already stays as it is.
void OwnLineText(Line* line);

// Carves the lines of one message from blocks: one allocation serves the
// records and texts of many lines, and the lines are freed like any other
// (DeleteLine, FreeLines). The carver only hands out; it may end before or
// after the lines it made. Not copyable.
class LineCarver {
 public:
  // `expected_bytes`: about how many bytes of text the lines will hold,
  // which sizes the first block.
  explicit LineCarver(size_t expected_bytes);
  ~LineCarver();
  LineCarver(const LineCarver&) = delete;
  LineCarver& operator=(const LineCarver&) = delete;

  // A new unlinked record, all fields as Line{} has them, but carved.
  // Never null (exhaustion ends the program).
  Line* new_line();
  // Gives `line` (a record of new_line, without a text yet) a copy of the
  // `n` bytes at `text` and a NUL, with 10 bytes of room, in its block when
  // they fit there and from the tracking allocator otherwise.
  void set_text(Line* line, const char* text, size_t n);

  // new_line with `room` bytes right behind the record, whose address goes
  // to *text, for a text built in place. Until finish_text the carver makes
  // nothing else. Never null.
  Line* new_line_with_room(size_t room, char** text);
  // Makes the first `n` bytes at `text` (from new_line_with_room, NUL at
  // text[n], n + 10 at most the room) the line's text, and gives the rest
  // of the room back.
  void finish_text(Line* line, char* text, size_t n);

 private:
  void new_block(size_t at_least);

  LineBlock* block_ = nullptr;  // the block being carved, held until the next
  size_t next_size_;
};

// Installs AddLine as the line builder of the drivers' diagnostic dumps
// (kmb_set_add_line). Start-up calls it once; calling it again does no
// harm.
void InstallDumpLineBuilder();
