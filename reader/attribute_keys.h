// The attribute keys: one Alt key per message attribute, active while a
// message header is on screen (the reader's attribute editor, the header
// form), each switching its attribute and keeping contradicting ones
// apart, with the header's attribute line repainted after every change;
// and the attribute window, which lists the keys.
//
// The keys are hot keys of the keyboard layer: they act from inside any
// key read while installed, so a form or a prompt that reads keys meanwhile
// keeps working. Installing sets the hot keys that were registered before
// aside (the help key is bound again in the new list); removing gives them
// back. Installs nest: every install is paired with one removal.
//
// The attribute window uses the help window's colours (the configuration
// has no colour group of its own for it).
#pragma once

#include <cstdint>

#include "foundation/ui/kkey.h"

struct Attr;
struct ReaderMsg;

// Switches the attribute of `key` in `msg`: the bit is inverted, and when
// it is switched on the bits it contradicts are cleared (Alt-A also merges
// the configured attach attributes first). Switching Sent off, or the
// scanned flag off, makes the message unsent and local again and counts it
// as new mail of the current area (the exit code's bits); switching either
// on makes it sent and scanned. Alt-Z clears both attribute words. False,
// changing nothing, for a key that is no attribute key (Alt-F1 included).
bool ToggleAttrKey(ReaderMsg& msg, kkey key);

// Mode 1 or 2: installs the attribute keys for `msg` (which must outlive
// the matching removal) and Alt-F1 for the attribute window; mode 2, or
// mode 1 with the editor's attribute-window setting on, opens that window.
// Mode 0: closes the attribute window, removes the keys of the newest
// install and gives back what was installed before it. `msg` is read only
// for modes 1 and 2.
void InstallAttrKeys(int mode, ReaderMsg* msg);

// The number of installs not yet removed.
int AttrKeysDepth();

// The attribute editor on `msg`: the attribute keys and their window while
// one key is read (the attribute keys act within that read; any other key
// ends the editor and is used up), with the status text "Change Message
// Attributes" and help category 1004. Changes only msg.attr.
void ChangeAttrsCmd(ReaderMsg& msg);

// Repaints the attribute text of `msg` (with the words of a FLAGS line, as
// the header view shows them) on row 1 of the header window from the
// header's attribute column to the edge, and the subject label (" File : "
// for a file attach or request, else " Subj : ") on row 4.
void PaintAttrLine(const ReaderMsg& msg);

// The attribute window: -1 toggles, 1 opens, 0 closes it. The window that
// was active stays active.
void AttrWindow(int mode);
// True while the attribute window is open.
bool AttrWindowOpen();
