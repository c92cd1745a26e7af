/*
 * Shows an array of strings in a window and moves a highlight over them until Enter yields its
 * index or Esc yields -1. pick_string measures the strings, opens the window, fills a Pick and
 * hands it each key it does not deal with itself. Pick holds the highlight (cur) and the top of
 * the page (first_vis) as list indexes. Cell positions are worked out from first_vis, so both must
 * be up to date before a redraw.
 */
#include "foundation/ui/pick_list.h"

#include <algorithm>
#include <cstring>

#include "foundation/ui/kkbd.h"
#include "foundation/ui/kmou.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/win_text.h"

int32_t pick_marking = 0;

namespace {

constexpr kkey kEsc = 0x011B, kEnter = 0x1C0D, kLeft = 0x4B00, kRight = 0x4D00, kUp = 0x4800,
               kDown = 0x5000, kPgUp = 0x4900, kPgDn = 0x5100, kHome = 0x4700, kEnd = 0x4F00;

bool is_mark_key(kkey k) { return k == 0x5200 || k == 0x0D2B || k == 0x4E2B; }
bool is_unmark_key(kkey k) { return k == 0x5300 || k == 0x0C2D || k == 0x4A2D; }
bool is_toggle_key(kkey k) { return k == 0x3920; }
bool is_mark_all_key(kkey k) { return k == 0x092A || k == 0x372A; }
bool is_unmark_all_key(kkey k) { return k == 0x352F; }

uint8_t upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; }

// One run of the pick list.
struct Pick {
  char** list;
  int32_t n = 0;           // entry count
  int32_t last = -1;       // n - 1
  int32_t cur = 0;         // current index
  int32_t first_vis = 0;   // first visible index (always the start of a row)
  int32_t cols = 1;        // entries per row
  int32_t rows = 0;        // interior rows
  int32_t page = 0;        // cols * rows
  int32_t cell = 0;        // longest string
  int32_t width = 0;       // interior width
  int32_t gap = 0, margin = 0;
  int32_t normal_attr = 0, bar_attr = 0;
  bool mark_column = false;  // the first string began with a blank: search by the second byte

  int32_t last_vis() const { return std::min(first_vis + page, n) - 1; }
  int32_t row_of(int32_t i) const { return i / cols; }
  int32_t last_row() const { return n ? row_of(last) : 0; }

  // Entries off the page are skipped, so the scrolling code may repaint the old highlight without
  // checking whether it is still visible.
  void draw_cell(int32_t i, bool highlighted) {
    if (i < first_vis || i > last_vis()) return;
    int32_t r = (i - first_vis) / cols, k = (i - first_vis) % cols;
    kmou.hide();
    win_print_width(r, margin + k * cell + (k + 1) * gap, highlighted ? bar_attr : normal_attr,
                    list[i], cell, ' ');
    kmou.show();
  }

  void draw_row(int32_t r) {
    // The row is blanked first because the cells do not cover the margin and gaps, and because a
    // short last row has no entry to overwrite what stood in its remaining places.
    win_hrun(r, 0, normal_attr, ' ', width);
    for (int32_t k = 0; k < cols; ++k) {
      int32_t i = first_vis + r * cols + k;
      if (i < n) draw_cell(i, i == cur);
    }
  }

  void draw_page() {
    kmou.hide();
    for (int32_t r = 0; r < rows; ++r) draw_row(r);
    kmou.show();
  }

  void move_highlight(int32_t i) {
    if (i == cur) return;
    int32_t old = cur;
    cur = i;
    draw_cell(old, false);
    draw_cell(cur, true);
  }

  // The page whose top row is `top` (rows), redrawn.
  void place_page(int32_t top) {
    // The last page is kept full where the list allows it. With 10 entries in 3 columns and 2
    // rows, the last entry is in row 3, so the top row is at most 2 and the page starts at entry
    // 6.
    top = std::clamp(top, 0, std::max(last_row() - rows + 1, 0));
    first_vis = top * cols;
    draw_page();
  }

  void go_to(int32_t i) {
    if (i >= first_vis && i <= last_vis()) {
      move_highlight(i);
      return;
    }
    // cur must change before the page is drawn, since draw_row highlights the entry equal to it.
    cur = i;
    place_page(row_of(i));
  }

  // The content moves down one row (a new top row comes in).
  void scroll_down() {
    // Only the incoming row is drawn here; the shifted rows still show the old highlight. The
    // cases in key therefore set cur first and afterwards repaint the old and the new entry.
    first_vis -= cols;
    if (rows > 1) {
      win_scroll_box(0, 0, rows - 1, width - 1, 1, 0);
      draw_row(0);
    } else {
      draw_page();
    }
  }

  // The content moves up one row (a new bottom row comes in).
  void scroll_up() {
    first_vis += cols;
    if (rows > 1) {
      win_scroll_box(0, 0, rows - 1, width - 1, 1, 1);
      draw_row(rows - 1);
    } else {
      draw_page();
    }
  }

  uint8_t quick_char(int32_t i) const {
    const char* s = list[i];
    if (!s[0]) return 0;
    return static_cast<uint8_t>(mark_column ? s[1] : s[0]);
  }

  void key(kkey k) {
    if (n == 0) return;
    switch (k) {
      case kLeft:
        if (cur == 0) return;
        // first_vis starts a row, so the entry before it ends the row above, which scrolling by
        // one row brings in.
        if (cur == first_vis) {
          int32_t old = cur;
          cur = old - 1;
          scroll_down();
          draw_cell(old, false);
          draw_cell(cur, true);
          return;
        }
        move_highlight(cur - 1);
        return;
      case kRight:
        if (cur == last) return;
        if (cur == last_vis()) {
          int32_t old = cur;
          cur = old + 1;
          scroll_up();
          draw_cell(old, false);
          draw_cell(cur, true);
          return;
        }
        move_highlight(cur + 1);
        return;
      case kUp:
        if (cur - cols >= first_vis) {
          move_highlight(cur - cols);
        } else if (first_vis > 0) {
          int32_t old = cur;
          cur = old - cols;
          scroll_down();
          draw_cell(old, false);
          draw_cell(cur, true);
        }
        return;
      case kDown:
        if (cur + cols <= last_vis()) {
          move_highlight(cur + cols);
        } else if (last_vis() < last) {
          int32_t old = cur;
          // In a short last row there may be no entry below. With entries 0 to 9 in 3 columns,
          // Down from 8 finds no 11, so the highlight stays on 8 while the page scrolls.
          if (cur + cols <= last) cur += cols;
          scroll_up();
          // A page of one row leaves the highlight no place to stay: it goes
          // to the last entry, in the row that came in.
          if (cur < first_vis) cur = last;
          draw_cell(old, false);
          draw_cell(cur, true);
        }
        return;
      case kPgUp:
        // The first press goes to the top of the page; only a press made there turns the page. The
        // new page ends with the row just above the old one, or starts at row 0 when too few rows
        // are left.
        if (cur != first_vis) {
          move_highlight(first_vis);
        } else if (cur != 0) {
          int32_t end_row = row_of(first_vis) - 1;
          int32_t top = std::max(end_row - rows + 1, 0);
          first_vis = top * cols;
          cur = first_vis;
          draw_page();
        }
        return;
      case kPgDn:
        if (cur != last_vis()) {
          move_highlight(last_vis());
        } else if (cur != last) {
          // The highlight keeps its place in the page where it can. With 10 entries, 3 columns, 2
          // rows and cur 5 on the first page, the new page starts at 6; 6 + 5 = 11 is past the
          // end, so one row is taken off and cur becomes 8.
          int32_t place = cur - first_vis;
          int32_t end_row = row_of(std::min(last, last_vis() + page));
          int32_t top = std::max(end_row - rows + 1, 0);
          first_vis = top * cols;
          cur = first_vis + place;
          if (cur > last) cur -= cols;
          if (cur < first_vis || cur > last) cur = last;
          draw_page();
        }
        return;
      case kHome:
        go_to(0);
        return;
      case kEnd:
        go_to(last);
        return;
      default:
        break;
    }
    if (is_mark_key(k) || is_unmark_key(k) || is_toggle_key(k) || is_mark_all_key(k) ||
        is_unmark_all_key(k)) {
      // With marking off these keys are still swallowed here, so they never reach the character
      // search below.
      if (pick_marking != 1) return;
      if (is_mark_all_key(k) || is_unmark_all_key(k)) {
        for (int32_t i = 0; i < n; ++i)
          if (list[i][0]) list[i][0] = is_mark_all_key(k) ? '+' : ' ';
        draw_page();
        return;
      }
      // An empty string has no mark byte to set: writing one would remove
      // its terminator.
      char& mark = list[cur][0];
      // Marking and unmarking overwrite whatever the first byte holds, while toggling changes only
      // a blank or '+'. Callers therefore need to reserve that byte in each string.
      if (mark) {
        if (is_mark_key(k))
          mark = '+';
        else if (is_unmark_key(k))
          mark = ' ';
        else if (mark == ' ')
          mark = '+';
        else if (mark == '+')
          mark = ' ';
      }
      draw_cell(cur, true);
      // A Down key follows each single mark, so repeated marking walks down the list; marking or
      // unmarking all returns earlier and leaves the highlight alone.
      kbd_stuff(kDown);
      return;
    }
    uint8_t ch = upper(static_cast<uint8_t>(k & 0xFF));
    if (ch == 0) return;
    // The search starts after the highlight and wraps round to it last, so typing the same
    // character again steps through all the matches. Empty strings give 0, which ch cannot be
    // here.
    for (int32_t step = 1; step <= n; ++step) {
      int32_t i = (cur + step) % n;
      if (upper(quick_char(i)) == ch) {
        go_to(i);
        return;
      }
    }
  }
};

}  // namespace

pick_layout pick_string_layout(int32_t interior_width, int32_t cell_width) {
  pick_layout l;
  // Two columns are allowed per entry, plus two overall, and one column is the least. For an
  // interior of 40 and strings of 10, 38 / 12 gives 3 columns; the spare 10 makes gaps of 2 and a
  // margin of 1, so the columns start at 3, 15 and 27.
  l.columns = std::max((interior_width - 2) / (cell_width + 2), 1);
  int32_t spare = interior_width - cell_width * l.columns;
  if (spare < 0) spare = 0;
  l.gap = spare / (l.columns + 1);
  l.left_margin = (spare % (l.columns + 1)) / 2;
  return l;
}

int32_t pick_string(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t border_type,
                    int32_t border_attr, int32_t window_attr, int32_t bar_attr, char** list,
                    int32_t initial, win_handler open_callback) {
  Pick p;
  p.list = list;
  if (list)
    while (list[p.n]) ++p.n;
  p.last = p.n - 1;
  for (int32_t i = 0; i < p.n; ++i)
    p.cell = std::max(p.cell, static_cast<int32_t>(std::strlen(list[i])));
  int32_t b = border_type == 5 ? 0 : 1;
  // With a border, col1 10 and a longest string of 8, col2 becomes 19, leaving an interior of
  // exactly 8.
  if (col2 == -1) col2 = col1 + 2 * b + p.cell - 1;
  p.width = col2 - col1 + 1 - 2 * b;
  p.rows = row2 - row1 + 1 - 2 * b;
  if (p.width < p.cell) {
    win_set_error(WERR_TOO_LONG);
    return -1;
  }
  if (p.rows < 1) {
    win_set_error(WERR_COORDS);
    return -1;
  }
  if (!win_open(row1, col1, row2, col2, border_type, border_attr, window_attr, border_attr, -1))
    return -1;
  int32_t handle = kwin.active->handle;
  if (open_callback) open_callback();
  // The callback may have made another window active, and the drawing below goes to the active
  // one. The handle is looked up first because the callback may also have closed the window.
  if (win_find(handle) && (!kwin.active || kwin.active->handle != handle)) win_activate(handle);
  pick_layout l = pick_string_layout(p.width, p.cell);
  p.cols = l.columns;
  p.gap = l.gap;
  p.margin = l.left_margin;
  p.page = p.cols * p.rows;
  p.normal_attr = window_attr;
  p.bar_attr = bar_attr;
  p.mark_column = p.n > 0 && list[0][0] == ' ';
  p.first_vis = 0;
  p.cur = (initial >= 0 && initial < p.n) ? initial : 0;
  if (p.n) {
    p.cur = 0;
    p.go_to((initial >= 0 && initial < p.n) ? initial : 0);
    // Needed when the initial entry is on the first page: go_to then repaints at most two cells
    // and leaves the rest of the page undrawn.
    p.draw_page();
  }
  for (;;) {
    kkbd.modal_read = 1;
    kkey k = kbd_read(0);
    kkbd.modal_read = 0;
    if (k == kEsc) {
      // An empty list can be left even where Esc is not allowed, as it has nothing to choose.
      if (!kwin.esc_allowed && p.n) continue;
      win_close();
      // Set after win_close, so that this is the code the caller finds.
      win_set_error(WERR_ESC);
      return -1;
    }
    if (k == kEnter) {
      win_close();
      if (!p.n) {
        win_set_error(WERR_ESC);
        return -1;
      }
      win_set_error(WERR_NONE);
      return p.cur;
    }
    p.key(k);
  }
}
