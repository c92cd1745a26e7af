// The window stack: rectangular text windows over the screen, each keeping
// the screen cells it covers so that closing it puts the screen back exactly.
//
// The window on top is the active window; the window text operations
// (win_text.h, win_frame.h) write into it. Windows may carry a shadow, be
// hidden and shown again, be brought to the top with the covered cells and
// shadows exchanged correctly, be slid or moved, and be removed without
// restoring anything.
//
// Coordinates given to win_open are absolute screen coordinates including
// the border; every other window operation takes coordinates relative to the
// active window's interior (row 0, column 0 is the first cell inside the
// border). Where a window lies outside the screen it keeps its own cells
// (as win_open drew them, as they were when it was slid or moved off or
// hidden, and whatever the window operations write there while it lies
// off), so a window slid off the screen and back shows them again. The
// same holds when the screen itself changes size (the terminal was resized
// and kvid.refresh_state() took the new size): the open windows keep the
// cells that leave the screen and show them again where it grows. Shadows
// and what lies beneath a window count as blanks outside the screen.
// Nothing is written outside the window's own blocks.
//
// Invariant: going up the stack, each window's saved contents hold, cell by
// cell, what the screen would show there if that window and every window
// above it were closed; a shadow's save block holds the same for the cells
// under the shadow.
//
// Errors are returned and also left in kwin.error; no call prints anything.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/ui/kvid.h"
#include "foundation/ui/menu_records.h"

struct help_definition;

// win_error codes: the result of every window, menu, help, pick-list and
// form call.
enum : int32_t {
  WERR_NONE = 0,
  WERR_ESC = 1,
  WERR_MEMORY = 2,
  WERR_NOT_FOUND = 3,  // window not found (menus: item not found)
  WERR_NO_ACTIVE = 4,
  WERR_COORDS = 5,
  WERR_TOO_LONG = 8,
  WERR_BORDER_TYPE = 9,
  WERR_NO_BORDER = 10,
  WERR_NONE_HIDDEN = 11,
  WERR_NOT_HIDDEN = 12,
  WERR_NO_SELECTABLE = 13,
  WERR_NO_ITEM = 14,
  WERR_NOT_ENDED = 15,
  WERR_NO_MENU = 16,
  WERR_NOT_BEGUN = 17,
  WERR_HELP_UNDEFINED = 20,
  WERR_HELP_FULL = 21,
  WERR_HELP_EMPTY = 22,
  WERR_BAD_PATH = 23,
  WERR_NO_FILES = 24,
  WERR_TAG_NOT_FOUND = 25,
};

// One window of the stack (or of the hidden list). Made by win_open and
// owned by the window manager until win_close or win_unlink frees it; the
// application may read every field, but only the window calls change them.
struct win_rec {
  win_rec* below = nullptr;  // next window down (hidden: next older hidden)
  win_rec* above = nullptr;  // next window up (hidden: next newer hidden)
  void* reserved = nullptr;
  vid_save* saved = nullptr;     // open: the screen it covers; hidden: its own cells
  // Open: its own cells over its whole box, of which only those off the
  // screen count; null while the whole box lies on the screen.
  vid_save* outside = nullptr;
  std::vector<uint16_t> shadow;  // cells under the shadow; empty: no shadow
  const char* title = nullptr;   // the caller's text, not copied
  int32_t handle = 0;
  int32_t help_category = 0;
  int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;  // box, border included
  int32_t border_type = 0;  // border set 0-7; 5 means no border
  int32_t window_attr = 0;
  int32_t border_attr = 0, border_attr2 = 0;
  int32_t scroll_bar_attr = -1;  // -1: none (bars then use the border attribute)
  int32_t border_width = 0;      // 0 for border type 5, else 1
  int32_t cursor_row = 0, cursor_col = 0;  // absolute screen position
  int32_t text_attr = 0;
  int32_t title_position = 0, title_attr = 0;
  int32_t shadow_attr = 0xFF;  // 0xFF: no shadow

  win_rec() = default;
  win_rec(const win_rec&) = delete;
  win_rec& operator=(const win_rec&) = delete;
  ~win_rec() {
    delete saved;
    delete outside;
  }
};

// The window manager: the stack, the hidden list, the menu and help state
// and the error of the last call. One global instance, `kwin`. Windows still
// open at exit are not freed by it.
struct KWin {
  win_rec* active = nullptr;  // top of the stack; null when none is open
  win_rec* hidden = nullptr;  // most recently hidden window
  menu_rec* root_menu = nullptr;
  menu_rec* current_menu = nullptr;
  help_definition* help_def = nullptr;  // null while help is not defined
  int32_t last_handle = 0;              // handles count up from 1, never reused
  int32_t max_picker_entries = 500;
  int32_t help_category = 0;  // current help category
  int32_t error = 0;          // win_error of the last call
  int32_t open_count = 0;     // windows in the stack (hidden ones not counted)
  int32_t menu_level = 0, menu_item_level = 0;
  int32_t esc_allowed = 1;
  int32_t tab_width = 8;
  uint8_t fill_char = ' ';
  int32_t no_draw = 0;  // while set, win_open draws neither border nor interior
};

extern KWin kwin;

// Opens a window at the absolute box (border included) and makes it active,
// its cursor at the first interior cell. Returns its handle, or 0 with
// error 9 (border type outside 0-7) or 5 (box too small: a bordered window
// needs two rows and two columns, a borderless one one of each); nothing
// changes on failure. Unless kwin.no_draw is set, draws the border (not for
// type 5) and fills the interior with kwin.fill_char in the window attribute.
int32_t win_open(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t border_type,
                 int32_t border_attr, int32_t window_attr, int32_t scroll_bar_attr,
                 int32_t border_attr2);
// Closes the active window, restoring the screen beneath; 4 when none.
int32_t win_close();
// Closes windows until none is open; 4 when none was open.
int32_t win_close_all();
// Gives the active window a shadow in attr (nothing when it has one); 4.
int32_t win_shadow(int32_t attr);
// Removes the active window's shadow (nothing when it has none); 4.
int32_t win_unshadow();
// Takes the active window off the screen, keeping its cells; 4.
int32_t win_hide();
// Shows a hidden window again on top (0: the most recently hidden);
// 11 none hidden, 12 the handle is an open window, 3 no such window.
int32_t win_unhide(int32_t handle);
// Removes a window, open or hidden (0: the active one), without restoring
// the screen under it; 3 no such window (or handle 0 with none active).
int32_t win_unlink(int32_t handle);
// The window with the handle, open (searched top down) or hidden; null.
win_rec* win_find(int32_t handle);
// Brings an open window to the top, exchanging covered cells and shadows so
// the invariant holds; 4 no window open, 3 no such open window.
int32_t win_activate(int32_t handle);
// Makes an open window the top of the stack without touching the screen or
// the saved cells; 3 no such open window.
int32_t win_set_active(int32_t handle);
// The active window's handle; 0 and error 4 when none.
int32_t win_handle();
// Moves the active window one cell: 0 down, 1 up, 2 left, 3 right; 4.
int32_t win_slide(int32_t direction);
// Slides the active window until its upper-left corner is at (row, col);
// 5 for a negative coordinate, 4.
int32_t win_move(int32_t row, int32_t col);

// Drawing into an open window at absolute screen positions; every window
// text and frame operation draws through these. A cell that lies in the
// window's box but off the screen goes to the cells the window keeps there
// (it shows when the window comes back onto the screen); every other cell
// goes to the screen layer as it stands, which drops what lies off the
// screen. `w` must be an open window.
void win_draw_cells(win_rec* w, int32_t row, int32_t col, const uint16_t* cells, int32_t n);
void win_draw_run(win_rec* w, int32_t row, int32_t col, uint16_t cell, int32_t n);
void win_draw_char(win_rec* w, int32_t row, int32_t col, int32_t attr, uint8_t ch);
// Every byte of the text a character, in one attribute.
void win_draw_text(win_rec* w, int32_t row, int32_t col, int32_t attr, const char* text, size_t n);
// The window's cell at (row, col): the kept one where its box lies off the
// screen, else the screen's.
uint16_t win_cell(const win_rec* w, int32_t row, int32_t col);
// Scrolls the box (absolute, cut to the window's box) n lines up (n > 0) or
// -n lines down, the uncovered lines in blanks of attr, kept cells included.
void win_draw_scroll(win_rec* w, int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t attr,
                     int32_t n);

// Coordinate checks against the active window's interior: true when bad.
bool win_bad_row(const win_rec* w, int32_t row);
bool win_bad_col(const win_rec* w, int32_t col);
bool win_bad_box(const win_rec* w, int32_t row1, int32_t col1, int32_t row2, int32_t col2);

// Sets kwin.error and returns the code.
inline int32_t win_set_error(int32_t code) {
  kwin.error = code;
  return code;
}
