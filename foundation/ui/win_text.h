// Text output into windows of the window stack: a teletype writer for the
// active window, positioned writes and fills relative to the interior,
// formatted and centred text, clearing and scrolling, and writes into a
// window that is covered or hidden.
//
// Positions are relative to the window's interior. Every write stops at the
// interior's last column: text never runs over the border or into another
// window.
//
// Which calls obey codes inside the text:
//  - win_putc, win_putc_n, win_puts and win_printf act on control characters
//    (bell, backspace, tab, line feed, carriage return), and win_puts and
//    win_printf also on the in-text codes that start with ESC (attribute,
//    cursor, repeat and clear codes). win_printf obeys them in its arguments
//    too. Use them only for the program's own texts.
//  - win_puts_plain is the teletype writer for text from outside (names,
//    subjects, file names, message text): it obeys nothing; every byte,
//    ESC and control bytes included, is written as a character (control
//    bytes show as their code page glyphs), wrapping and scrolling like
//    win_puts.
//  - Every positioned call (win_print, win_print_width, win_printf_at,
//    win_print_centred, win_print_in, win_print_into, win_putc_at) writes
//    every byte as a character and obeys nothing; win_printf_at interprets
//    only its format string, as printf does.
//
// Errors are returned and also left in kwin.error (codes in kwin.h).
#pragma once

#include <cstdint>

// Window cursor = the interior position, screen cursor there; 5 outside.
int32_t win_goto(int32_t row, int32_t col);
// The screen cursor relative to the interior; 4.
int32_t win_get_cursor(int32_t& row, int32_t& col);
// One character at the window cursor (7 bell, 8 back, 9 tab, 10 line feed,
// 13 carriage return act; anything else is written), then wrap and scroll.
int32_t win_putc(uint8_t ch);
int32_t win_putc_n(uint8_t ch, int32_t n);
// The text at the window cursor with control characters and ESC codes.
int32_t win_puts(const char* text);
// Formats (at most 255 characters; longer output is cut) and writes with
// win_puts; returns the number of characters written.
int32_t win_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text at the window cursor, every byte as a character (see above).
int32_t win_puts_plain(const char* text);

int32_t win_putc_at(int32_t row, int32_t col, int32_t attr, uint8_t ch);
// The text from (row, col), cut at the interior's last column; 4, 5.
int32_t win_print(int32_t row, int32_t col, int32_t attr, const char* text);
int32_t win_printf_at(int32_t row, int32_t col, int32_t attr, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
// The first min(length, width) characters, then the fill character up to
// width (all cut at the interior's last column); 4, 5.
int32_t win_print_width(int32_t row, int32_t col, int32_t attr, const char* text, int32_t width,
                        uint8_t fill);
// n times ch along an interior row, cut at the interior's edges.
int32_t win_hrun(int32_t row, int32_t col, int32_t attr, uint8_t ch, int32_t n);
int32_t win_put_cells(int32_t row, int32_t col, const uint16_t* cells, int32_t n);
// The text centred on an interior row; 5 bad row, 8 longer than the interior.
int32_t win_print_centred(int32_t row, int32_t attr, const char* text);
int32_t win_fill(int32_t row1, int32_t col1, int32_t row2, int32_t col2, uint8_t ch, int32_t attr);
// The interior in kwin.fill_char and attr, cursor to (0, 0).
int32_t win_clear(int32_t attr);
int32_t win_clear_eol();
int32_t win_clear_eow();
// Scrolls the interior n lines up (direction 1) or down (other values) in
// the window attribute; the last column is left out when the window has a
// border or a scroll-bar attribute.
int32_t win_scroll(int32_t n, int32_t direction);
// Scrolls an interior box (cut to the interior).
int32_t win_scroll_box(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t n,
                       int32_t direction);

// The text at the interior position of any open or hidden window, straight
// onto the screen whether the window is covered or not (cut at its
// interior's last column); 4 no window, 3 not found, 5 bad position.
int32_t win_print_in(int32_t handle, int32_t row, int32_t col, int32_t attr, const char* text);
// The text where it belongs: on the screen where the window's cells show,
// in the saved contents of covering windows and shadows where they do not,
// in the window's own cells where it lies off the screen or when it is
// hidden; 4, 3, 5, and 8 when the text was cut at the interior's last
// column.
int32_t win_print_into(int32_t handle, int32_t row, int32_t col, int32_t attr, const char* text);
