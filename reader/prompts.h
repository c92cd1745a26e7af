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
