// The yes-or-no prompts the start-up and the retry window need: a vertical
// menu of two items in the configured menu colours. The other prompts and
// menus of the screens come with the screens.
#pragma once

#include <cstdint>

class KMnu;

// Prepares a prompt: the menu colours (a shadow when shadows are on), the
// title centred on the top border, position (row, col) with the size of
// its items, items that end the menu, the help category.
void MenuSetup(KMnu& menu, int32_t row, int32_t col, const char* title, int32_t help_category);

// Runs a Yes/No prompt (items 100 and 101, the current one Yes when
// `yes_default`): 1 when Yes was chosen, 0 for No and Esc.
int32_t YesNoMenu(KMnu& menu, int32_t row, int32_t col, const char* title, const char* yes_text,
                  const char* no_text, int32_t help_category, bool yes_default);

// The question of the retry window: the information window shows
// `explanation` while " Really exit? " is asked (Yes the default). True for
// Yes.
bool AskReallyExit(const char* question, const char* explanation);

// ---- The Yes/No prompts. Each plays the prompt event, asks in a vertical
// menu at row 6, column 0 (AskQuit at row 1, column 2) in the menu
// colours, with its own pair of Yes and No texts from the language table,
// and closes every window it opened before it returns.

// " Quit Kestro? ", Yes the default: 2048 for Yes, else 0.
int32_t AskQuit(KMnu& menu);
// The information " This area is READ ONLY! " and " Write msg anyway? ",
// Yes the default: 1 for Yes, 0 for No or Esc.
int32_t AskReadOnly(KMnu& menu);
// The information `notice` (" This msg is NOT from you! " or " WARNING:
// This message is already sent! ") and " Change this msg? ": 1 for Yes.
int32_t AskChangeMsg(KMnu& menu, const char* notice);
// " Delete Original? ": 1 for Yes.
int32_t AskDeleteOriginal(KMnu& menu);
// " Drop This Msg? ", starting on Yes when the drop-default setting is not
// 0, else on No: 1 for Yes.
int32_t AskDropMsg(KMnu& menu);
// " Send via ZoneGate? ": 1 for Yes.
int32_t AskZoneGate(KMnu& menu);
// " Use FWD kludges? ": 1 for Yes.
int32_t AskFwdKludges(KMnu& menu);
// The information about the sender's receipt request and " Honor receipt
// request? ": 1 for Yes.
int32_t AskReceipt(KMnu& menu);
