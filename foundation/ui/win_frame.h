// Decoration and line input of the active window: the frame in another
// border set, titles and texts on the frame, scroll bars on the frame and
// scroll or progress bars inside, lines inside the window that join the
// border and each other, and a one-line text input.
//
// Positions are relative to the interior; errors are returned and left in
// kwin.error (codes in kwin.h). Titles and border texts are written as they
// are: no byte of them is obeyed as a code.
#pragma once

#include <cstdint>

// Redraws the frame with border set `type` (5: the single-line characters in
// the window attribute, and the window counts as borderless); the interior
// is not redrawn; a stored title is redrawn. 4, 9.
int32_t win_set_border(int32_t type);
// Text on the top (bottom 0) or bottom (bottom 1) border at column
// col1 + col. 4, 10 no border, 8 when it would reach past the right corner.
int32_t win_border_text(const char* text, int32_t bottom, int32_t col, int32_t attr);
// Sets and draws the title: position bit 4 bottom border, else top; the rest
// 1 left, 2 centred, anything else right. The text is kept by pointer. 4.
int32_t win_title(const char* text, int32_t position, int32_t attr);
// A scroll bar on the frame: kind 2 vertical (right column), else
// horizontal (bottom row), from `start` cells in. `total` lines, `last`
// the largest position, `pos` the current one. A total of 0 or less draws a
// full thumb (nothing to scroll). Needs an active window.
void win_scroll_bar(int32_t kind, int32_t total, int32_t last, int32_t pos, int32_t start);
// A bar at an interior position: vertical from (row, col) down for
// length > 0, horizontal to the right otherwise. Kind 2 is a progress bar
// (filled up to the position), kind 1 a scroll bar with arrows (vertical).
// thumb 0 computes the thumb size. A total of 0 or less draws the thumb at
// the start (a scroll bar of kind 1: over the whole bar). Needs an active
// window.
void scroll_bar(int32_t kind, int32_t col, int32_t row, int32_t length, int32_t thumb, int32_t attr,
                int32_t position, int32_t total);
// Lines of n cells with border set `set`, choosing corners, tees and
// crosses by what they meet, and joining a border of the same line style.
int32_t win_hline(int32_t row, int32_t col, int32_t n, int32_t set, int32_t attr);
int32_t win_vline(int32_t row, int32_t col, int32_t n, int32_t set, int32_t attr);
// Reads a line of at most max printable characters (32-126) at the window
// cursor into buffer (max + 1 bytes): 0 after Enter, 1 after Esc (when
// kwin.esc_allowed; the buffer is then empty), 4 without a window.
int32_t win_read_line(char* buffer, int32_t max);
