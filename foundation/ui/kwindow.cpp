/*
 * Keeps a window's handle beside the box and attributes it is opened with. No record pointer is
 * stored: the handle is looked up in the window stack when the record is needed, so a window
 * closed elsewhere is simply not found. A second class makes a window active for the length of a
 * scope.
 */
#include "foundation/ui/kwindow.h"

#include "foundation/ui/kvid.h"
#include "foundation/ui/win_text.h"

kwindow::~kwindow() {
  if (owns_window) close();
}

bool kwindow::open() {
  // The handle is overwritten below, so without this an earlier window would stay on the stack
  // with no holder.
  close();
  const int32_t r2 = row2 < 0 ? kvid.screen_rows - 1 : row2;
  const int32_t c2 = col2 < 0 ? kvid.screen_cols - 1 : col2;
  handle = win_open(row1, col1, r2, c2, border_type, border_attr, window_attr, scroll_bar_attr, border_attr2);
  return handle != 0;
}

bool kwindow::open_box(int32_t row, int32_t col, int32_t height, int32_t width, int32_t border, int32_t border_colour,
                       int32_t colour, int32_t scroll_bar_colour) {
  row1 = row;
  col1 = col;
  row2 = row + height - 1;
  col2 = col + width - 1;
  border_type = border;
  border_attr = border_colour;
  window_attr = colour;
  scroll_bar_attr = scroll_bar_colour;
  border_attr2 = -1;
  // The size is tested before open() runs: height 0 at row 0 gives row2 = -1, which open() would
  // take as the screen's last row.
  if (height < 1 || width < 1 || !open()) handle = 0;
  return handle != 0;
}

void kwindow::close() {
  if (is_open()) {
    // A hidden window is no part of the stack: it goes without restoring.
    if (win_set_active(handle) == WERR_NONE)
      win_close();
    else
      win_unlink(handle);
  }
  handle = 0;
}

int32_t kwindow::interior_rows() const {
  const int32_t r2 = row2 < 0 ? kvid.screen_rows - 1 : row2;
  const int32_t n = r2 - row1 + 1 - (border_type == 5 ? 0 : 2);
  return n > 0 ? n : 0;
}

int32_t kwindow::interior_cols() const {
  const int32_t c2 = col2 < 0 ? kvid.screen_cols - 1 : col2;
  const int32_t n = c2 - col1 + 1 - (border_type == 5 ? 0 : 2);
  return n > 0 ? n : 0;
}

void kwindow::print(int32_t row, int32_t col, int32_t attr, const char* text) const {
  if (!is_open()) return;
  win_print_into(handle, row, col, attr, text);
}

void kwindow::set_scroll_bar_attr(int32_t attr) {
  scroll_bar_attr = attr;
  if (win_rec* w = rec()) w->scroll_bar_attr = attr;
}

kwindow_active_scope::kwindow_active_scope(int32_t handle) {
  if (!handle || !kwin.active || kwin.active->handle == handle || !win_find(handle)) return;
  previous_ = kwin.active->handle;
  changed_ = win_set_active(handle) == WERR_NONE;
}

kwindow_active_scope::~kwindow_active_scope() {
  // The earlier window may have been closed within the scope, so its handle is looked up again
  // first.
  if (changed_ && win_find(previous_)) win_set_active(previous_);
}
