// The reader's menu bar.
#pragma once

#include <cstdint>

class KMnu;

// The bar across the screen at row 6 with its pull-downs (Main, Edit,
// Change, Util, Help): the reader command code of the item chosen, which
// the reader then carries out; -1 for Esc and for the items that name no
// command (General, About).
int32_t MainMenu(KMnu& menu);
