// The list browser: a scrolling line list that owns only the cursor
// movement. What a line looks like, how the page is drawn and what the
// other keys do are the caller's eight callbacks; the area list, the message
// lister and the file-request list are built on it.
//
// The caller fills a list_browser (it may derive from it, or use `user`, to
// keep what its callbacks need), opens the window before browse_list and
// closes it afterwards. The record keeps the position on return, so the
// caller can run it again where it stopped.
#pragma once

#include <cstdint>

#include "foundation/ui/kkey.h"

// One browse state.
struct list_browser {
  void* user = nullptr;  // the caller's
  int32_t help_category = 0;   // 0 = none; pushed for the time of the run
  uint32_t last_index = 0;     // index of the last line
  uint32_t first_index = 0;    // index of the first line
  uint32_t last_row = 0;       // bottom row of the window (rows - 1)
  uint32_t current_index = 0;  // line under the highlight
  uint32_t current_row = 0;    // window row of the highlight
  int32_t caller_word1 = 0;    // not used by the browser
  int32_t drawing_current = 0;  // 1 while draw_line is to draw the highlighted line
  int32_t result = 0;           // returned by browse_list; set by the callbacks
  int32_t caller_word2 = 0;     // not used by the browser
  int32_t wrap_around = 0;      // 1: Up on the first line goes to the last, and back
};

// The caller's callbacks; those marked optional may be null.
struct list_browser_ops {
  void (*open)(list_browser*) = nullptr;              // optional: once at the start
  void (*close)(list_browser*) = nullptr;             // optional: once at the end
  void (*before_move)(list_browser*) = nullptr;       // optional: before Home, Up, PgUp, End, Down, PgDn
  void (*after_current_drawn)(list_browser*) = nullptr;  // optional
  // Draws the line current_index in current_row: highlighted when
  // drawing_current is 1, else normal.
  void (*draw_line)(list_browser*) = nullptr;
  // Draws the whole window, its top row showing current_index - current_row.
  void (*draw_page)(list_browser*) = nullptr;
  // Direction 0: the content moves down one row and a new top line is
  // drawn; 1: it moves up one row and a new bottom line is drawn.
  void (*scroll)(list_browser*, int32_t direction) = nullptr;
  // Every other key and the idle tick: sets *key to 0 when it used it, or to
  // another key for the browser to carry out; returns 0 to end the run.
  // A key handed back unchanged counts as not used: the next key is read.
  int32_t (*key)(list_browser*, kkey* key) = nullptr;
};

// Runs the browser until the key handler returns 0; returns the record's
// result field. Reads keys with idle ticks (kbd_read mode 1). The record
// and ops must stay alive for the run.
int32_t browse_list(list_browser* lb, const list_browser_ops* ops);
