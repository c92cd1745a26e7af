// Carbon copies: the "CC:" lines at the head of a message written in a
// netmail, local or e-mail area name further recipients. Before the save,
// each new recipient gets a message record of its own (a copy of the
// message's header with its own destination, to name and attributes) and
// the "CC:" block of the text is rewritten in the form the carbon-copy list
// mode asks for (CARBONCOPY, changed in the " Carbon Copy " menu). Echo
// areas never get copies: "CC:" lines there are text.
//
// A name "@file" reads names from a list file, which must lie inside the
// home directory; another path is reported in the log and gives no names.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

struct ReaderMsg;

// Makes one record per accepted carbon-copy recipient of `msg` into
// `copies` (cleared first) and returns their number. The copies own what
// they hold (their RFC ids are copies of the message's); they carry no
// text and no lines: the save gives each a copy of the message's lines.
// The message keeps its attribute words; its line list loses the "CC:"
// lines (unless the list mode is keep) and gains the rewritten block.
// Nothing changes when the user does not choose Process in the menu.
int32_t ExpandCarbonCopies(ReaderMsg& msg, std::vector<std::unique_ptr<ReaderMsg>>& copies);

// Gives `copy` the header of `msg` (every field, the RFC ids duplicated)
// without its text and lines: what a carbon copy starts from.
void CopyMsgHeader(ReaderMsg& copy, const ReaderMsg& msg);

// Gives `copy` a line list of its own equal to that of `msg` (the old one
// of `copy` freed), with the line index rebuilt.
void CopyMsgLines(ReaderMsg& copy, const ReaderMsg& msg);
