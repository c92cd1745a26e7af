// The string pick list: an array of strings shown in a window of as many
// columns as fit, from which the user chooses one (and, with marking
// switched on, tags several).
//
// The strings are the caller's; only the marking keys write to them (the
// first byte becomes '+' or a blank). Every byte of a string is shown as a
// character, so strings from outside cannot act on the screen.
#pragma once

#include <cstdint>

#include "foundation/ui/menu_records.h"

// While 1, the marking keys work (Ins, '+', Del, '-', Space, '*', '/').
// The caller sets it around the call and clears it afterwards; marked
// entries carry '+' in their first byte, unmarked ones a blank.
extern int32_t pick_marking;

// Shows the null-terminated list in a window at the absolute box (border
// included; col2 -1 makes it exactly as wide as the longest string) and
// returns the index chosen with Enter. -1 with kwin.error 1 after Esc (when
// kwin.esc_allowed), 8 when the longest string does not fit the interior,
// 5 when the interior has no row, or the window layer's code when the window
// cannot be opened. An empty list (first pointer null) shows an empty
// window; Esc or Enter leaves it with -1 and error 1. An initial index
// outside the list counts as 0. The open callback, when set, runs once the
// window is open (to set its title, say). The window is closed again on
// every way out.
int32_t pick_string(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t border_type,
                    int32_t border_attr, int32_t window_attr, int32_t bar_attr, char** list,
                    int32_t initial, win_handler open_callback);

// Where pick_string places its columns in an interior `interior_width`
// wide for strings of at most `cell_width` characters: the column count,
// the gap between columns and the left margin. Column k starts at interior
// column left_margin + k * cell_width + (k + 1) * gap.
struct pick_layout {
  int32_t columns = 1;
  int32_t gap = 0;
  int32_t left_margin = 0;
};
pick_layout pick_string_layout(int32_t interior_width, int32_t cell_width);
