// Message templates: the first text of a new message, reply, quote,
// comment, forward or change, and of a quote-buffer file. A template is a
// text file of lines with '@' directives (conditions on the posting mode
// and the area, and actions: set a header field, insert a file or a random
// text, quote or copy the original) and the @-tokens of ExpandTokens. When
// no template file can be found, the built-in template is used; it is
// read from memory, so a template directory that cannot be written (or does
// not exist) changes nothing.
//
// What a template inserts stays as it was inserted: the tokens of template
// lines, included files and random texts are expanded once, and the lines
// of the original (quoted or copied) are never expanded at all. Files that
// a template names for "@include" and "@random" must lie inside the
// template directory and the random-text directory; any other name inserts
// nothing and is reported in the log, as is a template line longer than
// 255 characters (its end is dropped, never read as a line of its own).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reader/pick_lists.h"

struct ReaderMsg;

// picked_template (reader/pick_lists.h): 1 while the user picked a
// template for this posting; posting clears it at its end.

// Expands the template of the area (`file`, the area's template file name)
// into `msg` for posting mode `mode` (a MakeMsgMode; 110 for a quote
// buffer), reading `original` (the message replied to, quoted, forwarded
// or changed; for a new message the reader's current one) and the area of
// `area_id` (where the reader stands: the "moved" condition and the
// "@oecho" tokens). The message's raw text is replaced by the built text.
// Returns 1 when a directive changed a header field, the attributes or the
// language, else 0. Mail to a robot (a new netmail to a configured robot
// name) gets the robot text instead of any template. An existing template
// file that cannot be opened ends the program (ErrorExit kind 1).
int32_t ExpandTemplate(int32_t mode, ReaderMsg& msg, ReaderMsg& original, const char* file, uint32_t area_id);

// The template file ExpandTemplate would read for `msg` with the area's
// template `file`: the template chosen by destination, the area's, or the
// one at the current template index; "" for the built-in template.
std::string TemplateFileFor(const ReaderMsg& msg, const char* file);

// The lines of the built-in template.
const std::vector<std::string>& BuiltInTemplate();
