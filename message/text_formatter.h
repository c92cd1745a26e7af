// The message text formatter: a driver's raw text (CR line ends, LF and
// soft-CR noise, tabs, control lines, perhaps an RFC header block) becomes
// the message's display lines at a width, translated from its character
// set, wrapped at the last blank, with quote prefixes given again to
// wrapped quote lines and optionally the sender's wrapped lines joined; and
// the index of the lines that are shown.
#pragma once

#include <cstdint>

class Area;
struct ReaderMsg;

// Builds msg.line_list, the index and line_count from msg.text at `width`
// columns (a negative width: the same width with reflow), with the settings
// of `area` (null: the current area AA), and stores the width, sign
// included, in fmt_width. Frees the lines built before. Translates the
// names and, unless the message is a file attach, file request or update
// request, the subject in place. Control-line values reach the record
// unless the message has the TOU attribute. A message without text, or
// whose text is empty, gets no lines. Received text cannot make a line
// longer than the work buffer: tabs, escapes and composed pairs wrap like
// any other text.
void FormatLines(ReaderMsg& msg, int width, Area* area = nullptr);

// Rebuilds msg.line_index and line_count: hidden lines only with
// `show_hidden`, kludge lines only with `show_kludges`, and without
// `show_quotes` one line of each run of quote lines with the same prefix
// (its first line with a letter behind the prefix). -1 for a switch takes
// the text model's area setting. Removes "@position" markers first, and with
// the quote-spacing setting puts an empty line between quoted and other
// text where none stands yet, so calling it again adds nothing.
void BuildLineIndex(ReaderMsg& msg, int show_hidden, int show_kludges, int show_quotes);
