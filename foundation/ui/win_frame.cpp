/*
 * Draws what lies on a window's frame (borders, titles, scroll bars), rules lines that join the
 * frame and each other, and reads a typed line. The functions work on the active window. Frame
 * parts are placed by absolute row and column, while interior parts are placed relative to the
 * interior, which shifts when border_width changes. The title is remembered in the window record,
 * so that a change of border can draw it again. Lines choose their characters from what is already
 * on show, so the order in which they are drawn matters.
 */
#include "foundation/ui/win_frame.h"

#include <cstring>
#include <initializer_list>
#include <string>

#include "foundation/ui/kkbd.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/win_text.h"

namespace {

// The attribute vid_box gave the right and bottom edges.
int32_t second_attr(const win_rec* w) { return vid_second_attr(w->border_attr, w->border_attr2); }

// The window's frame from border set `set`, drawn as vid_box draws a box.
void draw_frame(win_rec* w, int32_t set, int32_t attr, int32_t attr2) {
  // The first attribute colours the top and left edges with the lower left corner, the second the
  // rest. draw_title relies on the same split when it repairs an edge.
  attr2 = vid_second_attr(attr, attr2);
  const uint8_t* s = vid_border_sets[set];
  int32_t inner_w = w->col2 - w->col1 - 1;
  win_draw_char(w, w->row1, w->col1, attr, s[BS_UL]);
  win_draw_run(w, w->row1, w->col1 + 1, vid_make_cell(attr, s[BS_TOP]), inner_w);
  win_draw_char(w, w->row1, w->col2, attr2, s[BS_UR]);
  for (int32_t r = w->row1 + 1; r < w->row2; ++r) {
    win_draw_char(w, r, w->col1, attr, s[BS_LEFT]);
    win_draw_char(w, r, w->col2, attr2, s[BS_RIGHT]);
  }
  win_draw_char(w, w->row2, w->col1, attr, s[BS_LL]);
  win_draw_run(w, w->row2, w->col1 + 1, vid_make_cell(attr2, s[BS_BOTTOM]), inner_w);
  win_draw_char(w, w->row2, w->col2, attr2, s[BS_LR]);
}

void draw_title(win_rec* w, const char* text, int32_t position, int32_t attr) {
  bool bottom = (position & 4) != 0;
  // Bit 4 selects the bottom edge and the rest the alignment: 1 left, 2 centred, anything else
  // right. So 6 is centred at the bottom.
  int32_t align = position & ~4;
  int32_t row = bottom ? w->row2 : w->row1;
  const uint8_t* set = vid_border_sets[w->border_type];
  int32_t n = w->col2 - w->col1 - 1;
  // The edge is repainted only when there is an old title to wipe out, which is judged by
  // w->title; it must still hold the old value here.
  if (!text || w->title) {
    if (bottom)
      win_draw_run(w, row, w->col1 + 1, vid_make_cell(second_attr(w), set[BS_BOTTOM]), n);
    else
      win_draw_run(w, row, w->col1 + 1, vid_make_cell(w->border_attr, set[BS_TOP]), n);
  }
  if (!text) return;
  int32_t L = w->col1 + 1;
  if (n <= 0) return;
  std::string t(text, strnlen(text, static_cast<size_t>(n)));
  auto len = static_cast<int32_t>(t.size());
  // For col1 10 and col2 31 the edge has 20 cells from column 11. A title of 6 is centred at 11 +
  // 10 - 3 = 18, or starts at 25 when aligned right.
  int32_t col;
  if (align == 1)
    col = L;
  else if (align == 2)
    col = len <= n - 2 ? L + n / 2 - len / 2 : L;
  else
    col = w->col2 - len;  // ends next to the right corner; len <= n keeps it inside
  win_draw_text(w, row, col, attr, t.data(), t.size());
}

bool in_set(uint8_t ch, const uint8_t* set, std::initializer_list<int> which) {
  for (int i : which)
    if (set[i] == ch) return true;
  return false;
}

// True when the character above has an arm reaching down, as a top tee has and a bottom tee has
// not. The three tests after it do the same for the other sides. Only characters found in set s
// count, so lines of differing sets join only where they share a character.
bool connects_from_above(uint8_t ch, const uint8_t* s) {
  return in_set(ch, s, {BS_LEFT, BS_RIGHT, BS_TTEE, BS_UL, BS_UR, BS_LTEE, BS_RTEE, BS_CROSS});
}
bool connects_from_below(uint8_t ch, const uint8_t* s) {
  return in_set(ch, s, {BS_LEFT, BS_RIGHT, BS_BTEE, BS_LL, BS_LR, BS_LTEE, BS_RTEE, BS_CROSS});
}
bool connects_from_left(uint8_t ch, const uint8_t* s) {
  return in_set(ch, s, {BS_TOP, BS_BOTTOM, BS_LTEE, BS_LL, BS_UL, BS_TTEE, BS_BTEE, BS_CROSS});
}
bool connects_from_right(uint8_t ch, const uint8_t* s) {
  return in_set(ch, s, {BS_TOP, BS_BOTTOM, BS_RTEE, BS_LR, BS_UR, BS_TTEE, BS_BTEE, BS_CROSS});
}

// What the window shows at (r, c), also where it lies off the screen.
uint8_t screen_char(const win_rec* w, int32_t r, int32_t c) {
  return static_cast<uint8_t>(win_cell(w, r, c) & 0xFF);
}

}  // namespace

int32_t win_set_border(int32_t type) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  if (type < 0 || type > 7) return win_set_error(WERR_BORDER_TYPE);
  if (type == 5)
    draw_frame(w, 5, w->window_attr, w->window_attr);
  else
    draw_frame(w, type, w->border_attr, w->border_attr2);
  // Must be set before draw_title runs, which takes the edge characters from the window's current
  // border type.
  w->border_type = type;
  w->border_width = type == 5 ? 0 : 1;
  int32_t bw = w->border_width;
  // A border appearing on a window that had none takes the outermost cells away from the interior,
  // so a cursor standing there is sent to the interior's first cell.
  if (w->cursor_row < w->row1 + bw || w->cursor_row > w->row2 - bw || w->cursor_col < w->col1 + bw ||
      w->cursor_col > w->col2 - bw)
    win_goto(0, 0);
  if (w->title && bw) {
    const char* t = w->title;
    // With the title hidden for the moment, draw_title skips repainting the edge that draw_frame
    // has just drawn.
    w->title = nullptr;
    draw_title(w, t, w->title_position, w->title_attr);
    w->title = t;
  }
  return win_set_error(WERR_NONE);
}

int32_t win_border_text(const char* text, int32_t bottom, int32_t col, int32_t attr) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  if (!w->border_width) return win_set_error(WERR_NO_BORDER);
  auto len = static_cast<int32_t>(text ? std::strlen(text) : 0);
  // col counts from the corner, so 0 overwrites the corner itself and text may run up to the
  // opposite one. With col1 10 and col2 19, 8 characters fit at col 2 and 9 do not. The text is
  // not remembered: a later change of border wipes it out.
  if (w->col1 + col + len - 1 > w->col2 || col < 0) return win_set_error(WERR_TOO_LONG);
  win_draw_text(w, bottom ? w->row2 : w->row1, w->col1 + col, attr, text, static_cast<size_t>(len));
  return win_set_error(WERR_NONE);
}

int32_t win_title(const char* text, int32_t position, int32_t attr) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  // Drawn before the record changes, since draw_title looks there for the old title. Without a
  // border the title is only stored, and appears once win_set_border gives the window one.
  if (w->border_width) draw_title(w, text, position, attr);
  w->title = text;
  w->title_position = position;
  w->title_attr = attr;
  return win_set_error(WERR_NONE);
}

void win_scroll_bar(int32_t kind, int32_t total, int32_t last, int32_t pos, int32_t start) {
  win_rec* w = kwin.active;
  if (!w) return;
  int32_t attr = w->scroll_bar_attr != -1 ? w->scroll_bar_attr : w->border_attr;
  if (last <= 0) last = 1;
  int32_t bw = w->border_width;
  bool vertical = kind == 2;
  // The length includes both arrow cells. A vertical bar runs to the last interior row, while a
  // horizontal one stops two columns short of the interior's end.
  int32_t len;
  if (vertical)
    len = bw ? w->row2 - w->row1 - start - 1 : w->row2 - w->row1 - start + 1;
  else
    len = bw ? w->col2 - w->col1 - start - 3 : w->col2 - w->col1 - start - 1;
  if (len < 2) return;
  int32_t track = len - 2;
  int32_t thumb;
  if (total <= 0)
    thumb = track;
  else
    thumb = static_cast<int32_t>(static_cast<uint32_t>(len) * static_cast<uint32_t>(track) /
                                 static_cast<uint32_t>(total));
  // The order of these limits matters: a bar of two cells has no track, and its thumb must end up
  // as 0, not 1.
  if (thumb < 1) thumb = 1;
  if (thumb > track) thumb = track;
  int32_t free_cells = track - thumb;
  if (pos < 0) pos = 0;
  int64_t prod = static_cast<int64_t>(pos) * free_cells;
  // The offset is rounded to the nearest cell. With len 12 and total 40 the thumb is 12 * 10 / 40
  // = 3, leaving 7 free cells; for last 39, position 20 gives 140 / 39 = 3 remainder 23, rounded
  // up to 4, and position 39 gives 7, the far end.
  auto offset = static_cast<int32_t>(prod / last);
  if (last > 1 && (prod % last) * 2 >= last) ++offset;
  if (offset > free_cells) offset = free_cells;
  int32_t rattr = vid_reverse_attr(attr);
  auto put = [&](int32_t i, int32_t a, uint8_t ch) {
    if (vertical)
      win_draw_char(w, w->row1 + bw + start + i, w->col2, a, ch);
    else
      win_draw_char(w, w->row2, w->col1 + bw + start + i, a, ch);
  };
  put(0, rattr, vertical ? 24 : 27);
  for (int32_t i = 1; i < len - 1; ++i) {
    int32_t t = i - 1;
    put(i, attr, (t >= offset && t < offset + thumb) ? 219 : 176);
  }
  put(len - 1, rattr, vertical ? 25 : 26);
}

// Draws in the interior, and takes the column before the row. The sign of length sets the
// direction: positive is vertical, negative horizontal. Unlike in win_scroll_bar, kind does not
// choose the direction.
void scroll_bar(int32_t kind, int32_t col, int32_t row, int32_t length, int32_t thumb, int32_t attr,
                int32_t position, int32_t total) {
  if (!kwin.active) return;
  int32_t n = length < 0 ? -length : length;
  if (n == 0) return;
  bool vertical = length > 0;
  int32_t offset = 0;
  if (n >= total && kind == 1) {
    thumb = n;
  } else {
    int64_t d;
    // A thumb of 0 asks for one in proportion, and position then runs only to total - n. For 10
    // cells and a total of 50 the thumb is 2, and position 40 puts it at offset 8, the end. With a
    // thumb given, position runs to total instead.
    if (thumb == 0) {
      thumb = total > 0 ? static_cast<int32_t>(static_cast<int64_t>(n) * n / total) : 1;
      if (thumb < 1) thumb = 1;
      d = static_cast<int64_t>(total) - n;
    } else {
      d = total;
    }
    if (thumb > n) thumb = n;
    if (thumb < 0) thumb = 0;
    // A total that leaves nothing to divide (0, or no more than fits) has
    // the thumb at the start.
    if (d > 0 && position > 0) offset = static_cast<int32_t>(static_cast<int64_t>(position) * (n - thumb) / d);
    if (offset > n - thumb) offset = n - thumb;
  }
  auto put = [&](int32_t i, int32_t a, uint8_t ch) {
    if (vertical)
      win_putc_at(row + i, col, a, ch);
    else
      win_putc_at(row, col + i, a, ch);
  };
  int32_t first = 0, last = n - 1;
  // The end cells are taken from the bar for arrows, each shown only while something lies beyond
  // that end and blank otherwise.
  if (vertical && kind == 1) {
    int32_t rattr = vid_reverse_attr(attr);
    put(0, rattr, position > 0 ? 24 : ' ');
    if (n > 1) put(n - 1, rattr, static_cast<int64_t>(position) + n < total ? 25 : ' ');
    first = 1;
    last = n - 2;
  }
  // Kind 2 fills the cells before the thumb like the thumb itself, so the bar grows from its
  // start.
  for (int32_t i = first; i <= last; ++i) {
    uint8_t ch;
    if (i < offset)
      ch = kind == 2 ? 219 : 176;
    else if (i < offset + thumb)
      ch = 219;
    else
      ch = 176;
    put(i, attr, ch);
  }
}

// Each cell is picked from its neighbours above and below: in mid-line, arms from both give a
// cross, from one a tee, from none a plain stroke. A line that leaves the interior returns an
// error, but the cells before that point stay drawn.
int32_t win_hline(int32_t row, int32_t col, int32_t n, int32_t set, int32_t attr) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  if (set < 0 || set > 7) return win_set_error(WERR_BORDER_TYPE);
  const uint8_t* s = vid_border_sets[set];
  int32_t bw = w->border_width;
  // The line crosses the side edges, so it may join the frame only if the frame's vertical stroke
  // is the one this line set has tees for.
  bool joins = bw && vid_border_sets[w->border_type][BS_LEFT] == s[BS_LEFT];
  int32_t R = w->row1 + bw + row;
  int32_t last_interior = w->col2 - w->col1 - 2 * bw;
  for (int32_t i = 0; i < n; ++i) {
    int32_t c = col + i, C = w->col1 + bw + c;
    // A cell outside the interior ends the line before it touches the
    // frame: a tee there would spoil another window's saved cells.
    if (win_bad_row(w, row) || win_bad_col(w, c)) return win_set_error(WERR_COORDS);
    bool up = connects_from_above(screen_char(w, R - 1, C), s);
    bool down = connects_from_below(screen_char(w, R + 1, C), s);
    uint8_t ch;
    if (i == 0)
      ch = up && down ? s[BS_LTEE] : up ? s[BS_LL] : down ? s[BS_UL] : s[BS_TOP];
    else if (i == n - 1)
      ch = up && down ? s[BS_RTEE] : up ? s[BS_LR] : down ? s[BS_UR] : s[BS_TOP];
    else
      ch = up && down ? s[BS_CROSS] : up ? s[BS_BTEE] : down ? s[BS_TTEE] : s[BS_TOP];
    // Next to the frame the line runs straight into a tee on the edge, whatever lies above or
    // below this cell.
    if (joins && c == 0) {
      ch = s[BS_TOP];
      win_draw_char(w, R, w->col1, attr, s[BS_LTEE]);
    }
    if (joins && c == last_interior) {
      ch = s[BS_TOP];
      win_draw_char(w, R, w->col2, attr, s[BS_RTEE]);
    }
    int32_t rc = win_putc_at(row, c, attr, ch);
    if (rc) return rc;
  }
  return win_set_error(WERR_NONE);
}

int32_t win_vline(int32_t row, int32_t col, int32_t n, int32_t set, int32_t attr) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  if (set < 0 || set > 7) return win_set_error(WERR_BORDER_TYPE);
  const uint8_t* s = vid_border_sets[set];
  int32_t bw = w->border_width;
  // The counterpart of the test in win_hline: a vertical line meets the top and bottom edges, so
  // their horizontal stroke has to match.
  bool joins = bw && vid_border_sets[w->border_type][BS_TOP] == s[BS_TOP];
  int32_t C = w->col1 + bw + col;
  int32_t last_interior = w->row2 - w->row1 - 2 * bw;
  for (int32_t i = 0; i < n; ++i) {
    int32_t r = row + i, R = w->row1 + bw + r;
    if (win_bad_row(w, r) || win_bad_col(w, col)) return win_set_error(WERR_COORDS);
    // Only lines already drawn are seen, so where two lines cross it is the later one that places
    // the cross.
    bool left = connects_from_left(screen_char(w, R, C - 1), s);
    bool right = connects_from_right(screen_char(w, R, C + 1), s);
    uint8_t ch;
    if (i == 0)
      ch = left && right ? s[BS_TTEE] : left ? s[BS_UR] : right ? s[BS_UL] : s[BS_LEFT];
    else if (i == n - 1)
      ch = left && right ? s[BS_BTEE] : left ? s[BS_LR] : right ? s[BS_LL] : s[BS_LEFT];
    else
      ch = left && right ? s[BS_CROSS] : left ? s[BS_RTEE] : right ? s[BS_LTEE] : s[BS_LEFT];
    if (joins && r == 0) {
      ch = s[BS_LEFT];
      win_draw_char(w, w->row1, C, attr, s[BS_TTEE]);
    }
    if (joins && r == last_interior) {
      ch = s[BS_LEFT];
      win_draw_char(w, w->row2, C, attr, s[BS_BTEE]);
    }
    int32_t rc = win_putc_at(r, col, attr, ch);
    if (rc) return rc;
  }
  return win_set_error(WERR_NONE);
}

// The buffer needs max + 1 bytes, as the terminator may land at index max. It is kept terminated
// after every change. Without an active window it is left untouched.
int32_t win_read_line(char* buffer, int32_t max) {
  if (!kwin.active) return win_set_error(WERR_NO_ACTIVE);
  int32_t len = 0;
  buffer[0] = 0;
  for (;;) {
    kkbd.modal_read = 1;
    kkey key = kbd_read(0);
    kkbd.modal_read = 0;
    uint8_t ch = key & 0xFF;
    // Keys that carry no character are ignored.
    if (ch == 0) continue;
    if (ch == 8) {
      if (len > 0) {
        win_putc(8);
        win_putc(' ');
        win_putc(8);
        buffer[--len] = 0;
      }
    } else if (ch == 13) {
      buffer[len] = 0;
      return win_set_error(WERR_NONE);
    } else if (ch == 27) {
      // Where Esc is not allowed it does nothing; otherwise it empties the buffer, so no
      // half-typed text is left behind.
      if (kwin.esc_allowed) {
        buffer[0] = 0;
        return win_set_error(WERR_ESC);
      }
    } else if (ch >= 32 && ch <= 126 && len < max) {
      buffer[len++] = static_cast<char>(ch);
      buffer[len] = 0;
      win_putc(ch);
    }
  }
}
