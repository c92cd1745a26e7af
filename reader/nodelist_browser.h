// The nodelist browser: a two-window list over the index reader of the
// running look-up (current_nodelist), in name or address order, searched by
// typing, from a given screen row down to the status line. The upper window
// shows the details of the node under the bar.
#pragma once

#include <cstdint>
#include <string>

#include "msgbase/nodelist/knlst.h"

struct ReaderMsg;

// Runs the browser on current_nodelist (which must be open) with
// `search` as the first search text, the list from screen row `row` down
// (row 0: over the header editor, whose attribute hot keys are taken off
// meanwhile). 1 when a node was chosen (copied into node_result), 0 when
// the user left without one (Esc, the quit keys, the inactivity time-out,
// which also sets the keyboard's quit flag). Enter on an empty row chooses
// nothing. Its windows are closed on every way out.
int32_t NodelistBrowse(ReaderMsg& msg, const std::string& search, int32_t row);

// The list row of `e` for a screen `columns` wide: the address, the sysop
// and the system name in columns whose widths grow with the screen (21, 24
// and 29 at 80 columns), the sysop first in name order; never wider than
// the screen less two columns, no width below 0.
std::string NodeLineText(const KNLstEntry& e, bool name_order, int32_t columns);
// The two rows of the detail window for `e`, each `columns` wide: sysop,
// system and status with the phone (or "-Unpublished-") at the right;
// location and address with speed and flags at the right.
void NodeInfoRows(const KNLstEntry& e, int32_t columns, std::string& row0, std::string& row1);
