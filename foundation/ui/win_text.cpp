/*
 * Writes text and cells into windows of the stack by two routes. The teletype calls put each byte
 * through tty_char and then tty_wrap, which share the cursor kept in the window record in absolute
 * screen coordinates; the screen cursor follows at the end of a call. The positioned calls check
 * an interior position, add the interior's origin and hand the cut text to the win_draw functions,
 * leaving the window cursor alone. Nearly everything works on kwin.active; the two calls that take
 * a handle also reach covered and hidden windows.
 */
#include "foundation/ui/win_text.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/ui/kwin.h"
#include "foundation/util/convert.h"
#include "foundation/util/sysversion.h"

namespace {

// These four turn the frame's corners into absolute, inclusive interior bounds. With row1 5, row2
// 10 and border_width 1 the interior is rows 6 to 9, so a count of rows or columns needs last -
// first + 1.
int32_t first_row(const win_rec* w) { return w->row1 + w->border_width; }
int32_t first_col(const win_rec* w) { return w->col1 + w->border_width; }
int32_t last_row(const win_rec* w) { return w->row2 - w->border_width; }
int32_t last_col(const win_rec* w) { return w->col2 - w->border_width; }

win_rec* find_any(int32_t handle) { return win_find(handle); }

bool is_hidden(const win_rec* w) {
  for (const win_rec* h = kwin.hidden; h; h = h->below)
    if (h == w) return true;
  return false;
}

// Fills an absolute box of the window row by row.
void draw_box(win_rec* w, int32_t row1, int32_t col1, int32_t row2, int32_t col2, uint8_t ch, int32_t attr) {
  for (int32_t r = row1; r <= row2; ++r) win_draw_run(w, r, col1, vid_make_cell(attr, ch), col2 - col1 + 1);
}

// One character at the window cursor without moving the screen cursor.
void tty_char(win_rec* w, uint8_t ch, bool obey_controls) {
  int32_t L = first_col(w);
  // References, so each step below moves the window's stored cursor. It may end one past the last
  // column or row, and tty_wrap must run before the next character is drawn.
  int32_t& R = w->cursor_row;
  int32_t& C = w->cursor_col;
  if (!obey_controls) {
    win_draw_char(w, R, C, w->text_attr, ch);
    ++C;
    return;
  }
  switch (ch) {
    case 7:
      signal_beep();
      break;
    case 8:
      // Backspace only moves and erases nothing. From the first column it goes to the end of the
      // row above, or to the end of the same row when that is already the first.
      if (C == L) {
        C = last_col(w);
        if (R > first_row(w)) --R;
      } else {
        --C;
      }
      break;
    case 9: {
      int32_t tab = kwin.tab_width > 0 ? kwin.tab_width : 8;
      // Tab stops count from the interior's left edge, not the screen's. A stop past the last
      // column is left for tty_wrap to turn into a new row.
      C = L + next_multiple(C - L, tab);
      break;
    }
    case 10:
      ++R;
      C = L;
      break;
    case 13:
      C = L;
      break;
    default:
      win_draw_char(w, R, C, w->text_attr, ch);
      ++C;
      break;
  }
}

// Wraps past the last column and scrolls past the last row.
void tty_wrap(win_rec* w) {
  // The column is tested first because wrapping it can push the row past the end, which the second
  // test then handles. Filling the last cell of the last row therefore scrolls at once.
  if (w->cursor_col > last_col(w)) {
    w->cursor_col = first_col(w);
    ++w->cursor_row;
  }
  if (w->cursor_row > last_row(w)) {
    // win_scroll acts on kwin.active, so w must be the active window. One line is enough because a
    // single character moves the cursor down by at most one row.
    win_scroll(1, 1);
    --w->cursor_row;
  }
}

// Writes text from the absolute position, cut at the window's last
// interior column.
void print_cut(win_rec* w, int32_t R, int32_t C, int32_t attr, const char* text, bool onto_screen = false) {
  if (!text) return;
  // Cells left up to and including the last column: with last_col 39 and C 35 there is room for 5.
  // strnlen then looks no further into the text than that.
  int32_t room = last_col(w) - C + 1;
  if (room <= 0) return;
  size_t n = strnlen(text, static_cast<size_t>(room));
  if (onto_screen)
    vid_print(R, C, attr, std::string(text, n).c_str());
  else
    win_draw_text(w, R, C, attr, text, n);
}

}  // namespace

int32_t win_goto(int32_t row, int32_t col) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  // A refused position leaves both the window cursor and the screen cursor where they were.
  if (win_bad_row(w, row) || win_bad_col(w, col)) return win_set_error(WERR_COORDS);
  w->cursor_row = first_row(w) + row;
  w->cursor_col = first_col(w) + col;
  vid_goto(w->cursor_row, w->cursor_col);
  return win_set_error(WERR_NONE);
}

int32_t win_get_cursor(int32_t& row, int32_t& col) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  int32_t r, c;
  // Reads the screen cursor, not the one stored in the window, so the result can be negative or
  // beyond the interior if the screen cursor was moved elsewhere.
  vid_get_cursor(r, c);
  row = r - first_row(w);
  col = c - first_col(w);
  return win_set_error(WERR_NONE);
}

int32_t win_putc(uint8_t ch) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  tty_char(w, ch, true);
  tty_wrap(w);
  vid_goto(w->cursor_row, w->cursor_col);
  return win_set_error(WERR_NONE);
}

int32_t win_putc_n(uint8_t ch, int32_t n) {
  // Checked before the loop so that a missing window is reported even when n is 0.
  int32_t rc = kwin.active ? WERR_NONE : win_set_error(WERR_NO_ACTIVE);
  for (int32_t i = 0; i < n && rc == WERR_NONE; ++i) rc = win_putc(ch);
  return rc;
}

int32_t win_puts(const char* text) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  if (!text) return win_set_error(WERR_NONE);
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  while (*p) {
    if (*p != 27) {
      tty_char(w, *p++, true);
      tty_wrap(w);
      continue;
    }
    // An in-text code; a code cut off by the end of the text ends the output.
    uint8_t code = p[1];
    if (!code) break;
    // A reference to the window's own attribute: changes made by the codes stay in force after the
    // call, for later teletype output too.
    int32_t& a = w->text_attr;
    switch (code) {
      case '+': a = (a + 1) & 0xFF; p += 2; break;
      case '-': a = (a - 1) & 0xFF; p += 2; break;
      case 'I': a ^= 0x08; p += 2; break;
      case 'L': a ^= 0x80; p += 2; break;
      case 'X': a = vid_reverse_attr(a); p += 2; break;
      case 'A': case 'B': case 'F': case 'C': case 'R': case 'E': {
        uint8_t arg = p[2];
        // The arguments are raw bytes and a zero ends the text, so p[2] is tested before anything
        // uses it or p moves past it. Column or row 0 can't be given this way.
        if (!arg) goto done;
        if (code == 'A') a = arg;
        // B replaces bits 4-6 and F bits 0-2, keeping the rest. From 0x1E, B with 0x47 gives 0x40
        // | 0x0E = 0x4E, and F with 0x04 gives 0x04 | 0x18 = 0x1C.
        if (code == 'B') a = (arg & 0x70) | (a & 0x8F);
        if (code == 'F') a = (arg & 0x07) | (a & 0xF8);
        // The window cursor is absolute while win_goto takes interior positions, hence the
        // subtraction. A target outside the interior is refused and the text goes on from the old
        // cursor.
        if (code == 'C') win_goto(w->cursor_row - first_row(w), arg);
        if (code == 'R') win_goto(arg, w->cursor_col - first_col(w));
        if (code == 'E') {
          if (arg == 'L') win_clear_eol();
          if (arg == 'S') win_clear_eow();
          if (arg == 'W') win_clear(w->window_attr);
        }
        p += 3;
        break;
      }
      case 'D': {
        if (!p[2] || !p[3]) goto done;
        uint8_t ch = p[2];
        int32_t n = p[3];
        // Repeats the byte p[2] as often as the value of p[3] says, 1 to 255 times. Control
        // characters act here as well, so a repeated 10 gives that many line feeds.
        for (int32_t i = 0; i < n; ++i) {
          tty_char(w, ch, true);
          tty_wrap(w);
        }
        p += 4;
        break;
      }
      default:
        // An ESC before anything else is dropped; the byte is text.
        ++p;
        // Written without obeying it, so ESC followed by a control byte shows that byte's glyph,
        // and ESC ESC shows one ESC glyph.
        tty_char(w, *p++, false);
        break;
    }
    tty_wrap(w);
  }
done:
  vid_goto(w->cursor_row, w->cursor_col);
  return win_set_error(WERR_NONE);
}

int32_t win_puts_plain(const char* text) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  for (const auto* p = reinterpret_cast<const uint8_t*>(text ? text : ""); *p; ++p) {
    tty_char(w, *p, false);
    tty_wrap(w);
  }
  vid_goto(w->cursor_row, w->cursor_col);
  return win_set_error(WERR_NONE);
}

int32_t win_printf(const char* format, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  // The buffer can't be relied on after a formatting error, so it is emptied before win_puts and
  // strlen read it.
  if (n < 0) buf[0] = 0;
  win_puts(buf);
  // Counts the formatted bytes that fitted in buf, ESC codes and their arguments included, so it
  // can exceed the number of cells written.
  return static_cast<int32_t>(std::strlen(buf));
}

int32_t win_putc_at(int32_t row, int32_t col, int32_t attr, uint8_t ch) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  if (win_bad_row(w, row) || win_bad_col(w, col)) return win_set_error(WERR_COORDS);
  win_draw_char(w, first_row(w) + row, first_col(w) + col, attr, ch);
  return win_set_error(WERR_NONE);
}

int32_t win_print(int32_t row, int32_t col, int32_t attr, const char* text) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  if (win_bad_row(w, row) || win_bad_col(w, col)) return win_set_error(WERR_COORDS);
  print_cut(w, first_row(w) + row, first_col(w) + col, attr, text);
  return win_set_error(WERR_NONE);
}

int32_t win_printf_at(int32_t row, int32_t col, int32_t attr, const char* format, ...) {
  char buf[256] = {};
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n < 0) buf[0] = 0;
  // Returns win_print's error code, not a length as win_printf does.
  return win_print(row, col, attr, buf);
}

int32_t win_print_width(int32_t row, int32_t col, int32_t attr, const char* text, int32_t width,
                        uint8_t fill) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  if (win_bad_row(w, row) || win_bad_col(w, col)) return win_set_error(WERR_COORDS);
  if (width < 0) width = 0;
  // With "abc", width 5 and col 2, the text takes columns 2-4 and win_hrun fills 2 cells from
  // column 5. The bounded copy gives win_print a terminated string; if the fill starts past the
  // last column, win_hrun draws nothing.
  size_t len = text ? strnlen(text, static_cast<size_t>(width)) : 0;
  std::string copy(text ? text : "", len);
  int32_t rc = win_print(row, col, attr, copy.c_str());
  if (rc) return rc;
  if (static_cast<int32_t>(len) < width)
    win_hrun(row, col + static_cast<int32_t>(len), attr, fill, width - static_cast<int32_t>(len));
  return win_set_error(WERR_NONE);
}

int32_t win_hrun(int32_t row, int32_t col, int32_t attr, uint8_t ch, int32_t n) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  // A row outside the interior draws nothing but counts as success, unlike the other positioned
  // calls.
  if (win_bad_row(w, row)) return win_set_error(WERR_NONE);
  int32_t C = first_col(w) + col;
  // A start left of the interior is cut, not refused, and n shrinks by the same amount to keep the
  // right end in place: col -2 with n 5 draws 3 cells from column 0.
  if (C < first_col(w)) {
    n -= first_col(w) - C;
    C = first_col(w);
  }
  if (C + n - 1 > last_col(w)) n = last_col(w) - C + 1;
  if (n > 0) win_draw_run(w, first_row(w) + row, C, vid_make_cell(attr, ch), n);
  return win_set_error(WERR_NONE);
}

int32_t win_put_cells(int32_t row, int32_t col, const uint16_t* cells, int32_t n) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  if (win_bad_row(w, row) || win_bad_col(w, col)) return win_set_error(WERR_COORDS);
  int32_t C = first_col(w) + col;
  if (C + n - 1 > last_col(w)) n = last_col(w) - C + 1;
  win_draw_cells(w, first_row(w) + row, C, cells, n);
  return win_set_error(WERR_NONE);
}

int32_t win_print_centred(int32_t row, int32_t attr, const char* text) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  if (win_bad_row(w, row)) return win_set_error(WERR_COORDS);
  int32_t width = last_col(w) - first_col(w) + 1;
  auto len = static_cast<int32_t>(text ? std::strlen(text) : 0);
  if (len > width) return win_set_error(WERR_TOO_LONG);
  // Each half is rounded down on its own: width 10 and length 5 give 5 - 2 = 3, so the text takes
  // columns 3 to 7. The length check above keeps the offset from going negative.
  print_cut(w, first_row(w) + row, first_col(w) + (width / 2 - len / 2), attr, text);
  return win_set_error(WERR_NONE);
}

int32_t win_fill(int32_t row1, int32_t col1, int32_t row2, int32_t col2, uint8_t ch, int32_t attr) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  if (win_bad_box(w, row1, col1, row2, col2)) return win_set_error(WERR_COORDS);
  draw_box(w, first_row(w) + row1, first_col(w) + col1, first_row(w) + row2, first_col(w) + col2, ch, attr);
  return win_set_error(WERR_NONE);
}

int32_t win_clear(int32_t attr) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  draw_box(w, first_row(w), first_col(w), last_row(w), last_col(w), kwin.fill_char, attr);
  win_goto(0, 0);
  return win_set_error(WERR_NONE);
}

int32_t win_clear_eol() {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  int32_t n = last_col(w) - w->cursor_col + 1;
  // Clears in the text attribute, whereas scrolling fills with the window attribute.
  if (n > 0) win_draw_run(w, w->cursor_row, w->cursor_col, vid_make_cell(w->text_attr, kwin.fill_char), n);
  return win_set_error(WERR_NONE);
}

int32_t win_clear_eow() {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  // win_clear_eol starts at the window cursor, so the cursor is walked down the rows and must be
  // put back afterwards.
  int32_t r0 = w->cursor_row, c0 = w->cursor_col;
  win_clear_eol();
  for (int32_t r = r0 + 1; r <= last_row(w); ++r) {
    w->cursor_row = r;
    w->cursor_col = first_col(w);
    win_clear_eol();
  }
  w->cursor_row = r0;
  w->cursor_col = c0;
  return win_set_error(WERR_NONE);
}

int32_t win_scroll(int32_t n, int32_t direction) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  int32_t right = w->col2;
  // With a border, col2 - 1 is the last interior column. Without one, a scroll-bar attribute other
  // than -1 keeps column col2 out of the scroll.
  if (w->border_width || w->scroll_bar_attr != -1) right = w->col2 - 1;
  win_draw_scroll(w, first_row(w), first_col(w), last_row(w), right, w->window_attr, direction == 1 ? n : -n);
  return win_set_error(WERR_NONE);
}

int32_t win_scroll_box(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t n,
                       int32_t direction) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  int32_t r1 = std::max(first_row(w) + row1, first_row(w));
  int32_t c1 = std::max(first_col(w) + col1, first_col(w));
  int32_t r2 = std::min(first_row(w) + row2, last_row(w));
  int32_t c2 = std::min(first_col(w) + col2, last_col(w));
  win_draw_scroll(w, r1, c1, r2, c2, w->window_attr, direction == 1 ? n : -n);
  return win_set_error(WERR_NONE);
}

int32_t win_print_in(int32_t handle, int32_t row, int32_t col, int32_t attr, const char* text) {
  // Tells an empty stack (no active and no hidden window) apart from a handle that isn't found.
  if (!kwin.active && !kwin.hidden) return win_set_error(WERR_NO_ACTIVE);
  win_rec* w = find_any(handle);
  if (!w) return win_set_error(WERR_NOT_FOUND);
  if (win_bad_row(w, row) || win_bad_col(w, col)) return win_set_error(WERR_COORDS);
  // A hidden window has no place on the screen to keep cells for.
  print_cut(w, first_row(w) + row, first_col(w) + col, attr, text, is_hidden(w));
  return win_set_error(WERR_NONE);
}

int32_t win_print_into(int32_t handle, int32_t row, int32_t col, int32_t attr, const char* text) {
  if (!kwin.active && !kwin.hidden) return win_set_error(WERR_NO_ACTIVE);
  win_rec* w = find_any(handle);
  if (!w) return win_set_error(WERR_NOT_FOUND);
  int32_t R = first_row(w) + row, C = first_col(w) + col;
  if (row < 0 || col < 0 || R > last_row(w) || C > last_col(w)) return win_set_error(WERR_COORDS);
  bool hidden = is_hidden(w);
  const auto* p = reinterpret_cast<const uint8_t*>(text ? text : "");
  for (; *p && C <= last_col(w); ++p, ++C) {
    auto cell = vid_make_cell(attr, *p);
    if (hidden) {
      vid_save_cell(w->saved, R, C) = cell;
      continue;
    }
    if (!vid_on_screen(R, C)) {
      // Off the screen nothing covers the window's own cells.
      win_draw_cells(w, R, C, &cell, 1);
      continue;
    }
    bool stored = false;
    // Climbs from the window just above. The first one whose box covers the cell holds in its
    // saved cells what lies beneath it, so the new cell belongs there and the search ends.
    for (win_rec* s = w->above; s && !stored; s = s->above) {
      if (R >= s->row1 && R <= s->row2 && C >= s->col1 && C <= s->col2) {
        vid_save_cell(s->saved, R, C) = cell;
        stored = true;
        break;
      }
      if (!s->shadow.empty()) {
        int32_t si = -1;
        // The shadow array holds the two-column strip right of the window first, row by row, then
        // the row below it. With row1 5, row2 8 and col2 20, the cell at row 7, column 22 has
        // index 1 * 2 + 1 = 3, and the bottom row starts at 6.
        if (R >= s->row1 + 1 && R <= s->row2 && (C == s->col2 + 1 || C == s->col2 + 2))
          si = (R - (s->row1 + 1)) * 2 + (C - (s->col2 + 1));
        else if (R == s->row2 + 1 && C >= s->col1 + 2 && C <= s->col2 + 2)
          si = 2 * (s->row2 - s->row1) + (C - (s->col1 + 2));
        if (si >= 0) {
          s->shadow[si] = cell;
          // The plain cell is kept under the shadow; what shows is the same character in the
          // shadow attribute with attr's top bit. The climb goes on with that version, since a
          // higher window or shadow may cover it too.
          cell = vid_make_cell(s->shadow_attr | (attr & 0x80), *p);
        }
      }
    }
    if (!stored) vid_put_cell(R, C, cell);
  }
  // Text left over means the last column stopped the loop; text that fits exactly returns
  // WERR_NONE.
  return win_set_error(*p ? WERR_TOO_LONG : WERR_NONE);
}
