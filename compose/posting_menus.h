// The menus of writing a message: the save menu after the text was
// written, the carbon-copy menu, and the header entry loop with its
// editing menu.
#pragma once

#include <cstdint>

class KMnu;
struct ReaderMsg;

// Results of SaveMsgMenu and EditHeaderMenu.
inline constexpr int32_t SAVE_MSG = 114;
inline constexpr int32_t DROP_MSG = 2048;
inline constexpr int32_t EDIT_TEXT = 512;
inline constexpr int32_t VIEW_MSG = 116;

// The message the save and carbon-copy menus work on while they run (the
// attribute editor of their menus changes it); null otherwise.
extern ReaderMsg* MenuMsg;

// The save menu: SAVE_MSG, DROP_MSG, EDIT_TEXT (continue writing) or
// VIEW_MSG. SAVE_MSG at once when the save-menu setting is off. Esc asks
// " Drop This Msg? "; No there shows the menu again. ROT13, tagline,
// origin, header and the configured utilities change the message and show
// the menu again.
int32_t SaveMsgMenu(KMnu& menu, ReaderMsg& msg);

// " Carbon Copy ": 1 when the copies are to be made, 0 when they are
// ignored; Esc does not leave it. Its list-format items set the carbon-copy
// list mode of the configuration.
int32_t AskCarbonCopy(KMnu& menu, ReaderMsg& msg);

// The header entry of a message being written in posting mode `mode` (a
// MakeMsgMode): the header form first when the editor's kind mask asks for
// it for this mode, then the editing menu (or its default choice). Esc in
// the editing menu goes back to the header form when that came first.
// EDIT_TEXT (with the internal editor preferred for the internal and not
// for the external choice), 0 to save without editing, DROP_MSG for Quit,
// a cancelled form, Esc without the form, or when the program is quitting.
int32_t EditHeaderMenu(KMnu& menu, int mode, ReaderMsg& msg);
