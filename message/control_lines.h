// Control lines of a message's line list: the classification of one line
// against the kludge tables, and the pass over a finished list that marks
// kludges, hidden lines, the tagline, tearline, origin and SEEN-BY lines and
// fills the message's tagline, tearline and origin.
#pragma once

#include <cstdint>

struct Line;
struct ReaderMsg;

// A blank normally; 0xFD once the message shown carries one of the program's
// own PID or tearline words (the status line shows it). Set by the scans
// that store values.
extern unsigned char own_msg_mark;
inline constexpr unsigned char OWN_MSG_MARK = 0xFD;

// The program's own PID words (case-insensitive prefixes of a PID value) and
// tearline words (searched anywhere in a tearline), null-terminated lists.
extern const char* const OwnPidList[];
extern const char* const OwnTearList[];

// True when `value` begins, ignoring case, with a word of OwnPidList.
bool IsOwnPid(const char* value);

// Results of ClassifyKludge besides a table code.
inline constexpr uint32_t KLUDGE_NONE = 0;         // no keyword, or an unknown one
inline constexpr uint32_t KLUDGE_UNKNOWN_COLON = 1;  // an unknown keyword ended by ':'
inline constexpr uint32_t KLUDGE_USER = 2;         // a configured user kludge name
inline constexpr uint32_t KLUDGE_X_HEADER = 3;     // an "X-" header (only with the RFC group)

// Classifies one control line: `text` points at its keyword (behind the ^A
// where there is one) inside line->txt, and is not changed. A leading "RFC"
// and one following non-letter are passed over; the keyword ends at a blank,
// ':' or the end. The tables whose group bit is in `mask` are tried (FTN,
// extended FTN, RFC, other); a match marks the line LINE_KLUD and hands the
// value (behind the ':' or the blank, white space skipped) to the value
// parser of its group with `store`, and its code is returned. Otherwise a
// configured user kludge name that the keyword begins with gives LINE_KLUD
// and KLUDGE_USER; with the RFC group in the mask an "X-" keyword ended by
// ':' gives LINE_KLUD and KLUDGE_X_HEADER; else KLUDGE_UNKNOWN_COLON or
// KLUDGE_NONE and the line is unchanged.
uint32_t ClassifyKludge(ReaderMsg& msg, Line* line, const char* text, int store, uint32_t mask);

// The pass over msg.line_list from its last line to its first, run by the
// formatter after the lines are built. With `store` 0 no value reaches the
// record (the AREA line's area excepted) and the addresses are left alone;
// with 1 own_msg_mark is set anew. Afterwards: tagline, tearline and origin
// hold what was found (empty when nothing); with store 1 the origin
// address as stored takes the MSGID address (in netmail only when the stored
// one has net 0), else, in echo areas or when it has net 0, the address in
// the origin line's last parentheses; a destination zone 0 takes the
// origin's zone.
// `last`, when given, is the list's last line (the formatter knows it and
// saves a walk over the whole list).
void ScanControlLines(ReaderMsg& msg, int store, Line* last = nullptr);
