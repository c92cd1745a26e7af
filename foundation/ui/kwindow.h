// kwindow: the holder of one window of the window stack, with the box and
// the attributes it opens the window with. The reader's message views, the
// forms and the other screens keep their windows in one.
#pragma once

#include <cstdint>

#include "foundation/ui/kwin.h"

// Owns its window while `owns_window` is set: the destructor then closes a
// window that is still open. The fields are the caller's to set before
// open(); a box corner of -1 stands for the screen's last row or column.
// Not copyable.
class kwindow {
 public:
  kwindow() = default;
  // Holds a window another part of the program opened and closes (it is
  // not owned).
  explicit kwindow(int32_t existing) : handle(existing), owns_window(0) {}
  virtual ~kwindow();
  kwindow(const kwindow&) = delete;
  kwindow& operator=(const kwindow&) = delete;

  // Opens the window at the box with the border type and attributes held
  // (a window this holder had open is closed first). True when it opened;
  // on failure (a box that does not fit, a bad border type) the holder
  // holds no window and kwin.error tells why.
  bool open();
  // The views' one set-up: the box from its top-left corner and its size,
  // the border type, the border, window and scroll-bar attributes (-1: no
  // scroll bar; no second border attribute), then open(). An empty box
  // (height or width below 1) opens nothing and the holder holds no
  // window. True when a window opened.
  bool open_box(int32_t row, int32_t col, int32_t height, int32_t width, int32_t border, int32_t border_colour,
                int32_t colour, int32_t scroll_bar_colour);
  // Closes the window when one is open (it becomes the active window for
  // that); the holder then holds none.
  void close();
  // True while the window is open or hidden.
  bool is_open() const { return handle != 0 && win_find(handle) != nullptr; }
  // The window's record; null while none is open.
  win_rec* rec() const { return handle ? win_find(handle) : nullptr; }
  // True when the window is the active (top) window.
  bool on_top() const { return handle != 0 && kwin.active && kwin.active->handle == handle; }

  // The number of interior rows and columns of the box, the border taken
  // off (0 while the box is empty).
  int32_t interior_rows() const;
  int32_t interior_cols() const;

  // Writes `text` at (row, col) of the interior where it belongs: on the
  // screen where the window shows, into the saved cells of the windows that
  // cover it where it does not; cut at the interior's last column, never
  // past an edge. Nothing without a window, or outside the interior.
  void print(int32_t row, int32_t col, int32_t attr, const char* text) const;

  // Gives the window (and the holder) another scroll-bar attribute: -1
  // none, so that scrolling moves the last column with the rest; any other
  // value keeps that column for a frame scroll bar in that attribute.
  void set_scroll_bar_attr(int32_t attr);

  int32_t handle = 0;  // 0 while no window is held
  int32_t row1 = 0, col1 = 0, row2 = -1, col2 = -1;
  int32_t border_type = 0;
  int32_t window_attr = 0x70;
  int32_t border_attr = 0x71;
  int32_t scroll_bar_attr = -1;  // -1: no scroll bar
  int32_t border_attr2 = -1;
  int32_t owns_window = 1;
};

// Makes a window the active one for as long as the scope lives, for the
// calls that write into the active window (scrolling, scroll bars); the
// window active before becomes active again at the end. Nothing happens
// for a handle of 0 or one that is not open.
class kwindow_active_scope {
 public:
  explicit kwindow_active_scope(int32_t handle);
  ~kwindow_active_scope();
  kwindow_active_scope(const kwindow_active_scope&) = delete;
  kwindow_active_scope& operator=(const kwindow_active_scope&) = delete;

 private:
  int32_t previous_ = 0;
  bool changed_ = false;
};
