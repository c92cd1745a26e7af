// The help compiler: turns the help source "KESTHELP.CFG" into the help
// file "KESTHELP.KSO" that the help window reads (foundation/ui/
// help_window.h), and defines help for the whole program.
//
// Source: a line beginning "*B " (any case) opens a category, its number
// after the marker, its name the text after the first comma, trimmed (cut
// to 29 characters); a line beginning "*E" closes it. The lines between,
// page breaks and cross-references included, are the category's text;
// lines outside a category are comments. Markers count only at the start
// of a line, however long the line.
//
// Help file: "*I" CR LF; one 36-byte index record per category in source
// order {uint16 number, 30-byte name with NUL, int32 offset of the line
// after its "*B" line} and a closing record with offset -1 (number and
// name 0); CR LF CR LF; then each category from its "*B" line to its "*E"
// line, lines as the source has them.
#pragma once

#include <cstdint>

// How the help window looks: the attributes of its border and interior,
// its text, its cross-references and the selected cross-reference, and its
// border type.
struct HelpLook {
  int32_t window_attr = 0x1F;
  int32_t text_attr = 0x1F;
  int32_t xref_attr = 0x1E;
  int32_t selected_attr = 0x71;
  int32_t border_type = 0;
};

// Compiles CFG->help_source into CFG->help_image (both resolved against the
// home directory) when `force` is 2 or more, when the source is newer than
// the help file, or when its stamp differs from CFG->help_source_stamp (an
// older copy put back). The source is a dependency of the compiled
// configuration (AddFileDependency), so an edit within the two seconds of a
// stamp compiles the configuration, and with it the help, at the next start. The new file is written beside the old one and
// renamed over it, so a compile that cannot be finished leaves the old
// file in use; a source or help file that cannot be opened skips the
// compile without a message. A category number over 65535 is reported and
// that category left out. Then defines help on the help file with the hot
// key F1, the window over the whole screen but its last row and category
// 1000. Returns 0 (a help compile is no reason to write the compiled
// configuration again).
int CompileHelp(int force, const HelpLook& look = HelpLook{});
