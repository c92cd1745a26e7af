// The reader: the program's main loop over areas, messages and the display
// of one message, fetching one command at a time and dispatching it.
#pragma once

#include <cstdint>

#include "config/command_codes.h"

// Runs until the user leaves (the quit and leave commands, a time-out, the
// end of the terminal's input, or a quit from the area selection); then the
// program ends. Scans the areas at its start, enters the start area (the
// "-E" echo id or the configured one) or shows the area selection.
void Reader();

// The next command or key of the reader: idle ticks (and the end of the
// terminal's input) go to the shared idle handler with the leave command
// as the time-out command; a code from 0xFEE0 up is returned as it is; a
// key is folded to lower case and looked up in the reader's keys (the whole
// key, then its character): its command, or the folded key when unbound.
// A terminal resize lays the reader's windows out again at the new size
// and gives the repaint command.
CmdCode GetKeyCmd();

// GetKeyCmd, carrying out the body view's scrolling commands on the spot
// (page down or next, end, top, line and page moves); returns any other
// command. `twit` is the twit result of the message shown: while it is 2
// or more (the text blanked), page-down-or-next returns at once and the
// line and page moves do nothing; the end and top commands show the text
// (top even when it fits the window), after which it counts as 0.
CmdCode GetCmdCode(int twit);

// Carries out one reader command on the current message.
void DispatchReaderCommand(CmdCode command);

// The reader's two views set to the screen's size and the configured
// colours, and opened (OpenReaderViews) or closed again.
void OpenReaderViews();
void CloseReaderViews();

// Shows the status line of the message displayed: its place in the area
// (or in the marks or personal mail) and the view flags.
void ShowReaderStatus();
