// The status line on the bottom screen row: the program name with the
// own-message mark and the version, a status text that any part of the
// program may set, and the clock; repainted about once a second by the
// keyboard's idle callback. Also the help key that the message-base
// diagnostics trigger.
#pragma once

#include <cstdint>
#include <string>

#include "message/control_lines.h"  // own_msg_mark, shown between name and version

// The status text (at most 127 characters).
extern char status_text[128];

// The separator character of the status line: a blank until the status
// window opens, then the vertical line of the status line's border set.
extern char status_separator;

// The status-line window (0 while none is open). Start-up opens it.
extern int32_t status_window;

// Copies at most 127 characters of `text` into the status text and paints
// the line. Installed as the SetStatusLine service of the lower layers
// (app_hooks), which also serves SetStatusLinef.
void SetStatusLineText(const char* text);

// The line as PaintStatusLine writes it for a screen `columns` wide: one
// blank, the name text, the status text padded with blanks or cut to the
// room between name and clock, the clock text and one blank. The name text
// follows the name setting: -1 none, 0 "Kestro/2" + mark + version +
// separator + blank, other values "F1 Help" + blank + separator + blank;
// the clock text " <separator> HH:MM:SS" while the clock is on. The line
// is as wide as the screen whenever name and clock leave room for it; on a
// screen too narrow for both, the status text gets no room (never a
// negative one).
std::string StatusLineText(int32_t columns, const std::string& clock_time);

// Repaints the status line (nothing while no status window is open or no
// configuration exists; only the first paint when the update setting is
// off). Also the keyboard's idle callback.
void PaintStatusLine();

// Runs the handler of the F1 hot key once, keeping the cursor and the
// current menu as they were; nothing when F1 is not bound.
void ShowHelpKey();
