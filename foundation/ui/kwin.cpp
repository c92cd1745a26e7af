#include "foundation/ui/kwin.h"

#include <algorithm>
#include <new>
#include <vector>

KWin kwin;

namespace {

bool box_holds(const win_rec* w, int32_t r, int32_t c) {
  return r >= w->row1 && r <= w->row2 && c >= w->col1 && c <= w->col2;
}

// Index of (r, c) in the window's shadow save block, -1 when the shadow
// does not lie there. The block holds the right part row by row (two cells
// each), then the bottom row.
int32_t shadow_index(const win_rec* w, int32_t r, int32_t c) {
  if (w->shadow.empty()) return -1;
  if (r >= w->row1 + 1 && r <= w->row2 && (c == w->col2 + 1 || c == w->col2 + 2))
    return (r - (w->row1 + 1)) * 2 + (c - (w->col2 + 1));
  if (r == w->row2 + 1 && c >= w->col1 + 2 && c <= w->col2 + 2)
    return 2 * (w->row2 - w->row1) + (c - (w->col1 + 2));
  return -1;
}

// Calls f(r, c, index) for each cell of the window's shadow in block order.
template <typename F>
void for_shadow_cells(const win_rec* w, F f) {
  int32_t i = 0;
  for (int32_t r = w->row1 + 1; r <= w->row2; ++r) {
    f(r, w->col2 + 1, i++);
    f(r, w->col2 + 2, i++);
  }
  for (int32_t c = w->col1 + 2; c <= w->col2 + 2; ++c) f(w->row2 + 1, c, i++);
}

void cursor_to(const win_rec* w) { vid_goto(w->cursor_row, w->cursor_col); }

bool box_on_screen(const win_rec* w) {
  return vid_on_screen(w->row1, w->col1) && vid_on_screen(w->row2, w->col2);
}

// The cell win_open draws at (r, c) of the window's box: the frame as
// vid_box draws it (later edges over earlier ones), or the interior fill.
uint16_t drawn_cell(const win_rec* w, int32_t r, int32_t c) {
  auto* cell = vid_make_cell;
  bool top = r == w->row1, bottom = r == w->row2, left = c == w->col1, right = c == w->col2;
  if (!w->border_width || !(top || bottom || left || right)) return cell(w->window_attr, kwin.fill_char);
  const uint8_t* s = vid_border_sets[w->border_type];
  int32_t a = w->border_attr, a2 = vid_second_attr(w->border_attr, w->border_attr2);
  if (bottom) return left ? cell(a, s[BS_LL]) : right ? cell(a2, s[BS_LR]) : cell(a2, s[BS_BOTTOM]);
  if (top) return left ? cell(a, s[BS_UL]) : right ? cell(a2, s[BS_UR]) : cell(a, s[BS_TOP]);
  return left ? cell(a, s[BS_LEFT]) : cell(a2, s[BS_RIGHT]);
}

// The window's own cells: the screen where it shows, what it keeps where it
// lies off the screen.
vid_save* own_cells(const win_rec* w) {
  vid_save* own = vid_save_box_exact(w->row1, w->col1, w->row2, w->col2);
  if (w->outside)
    for (int32_t r = w->row1; r <= w->row2; ++r)
      for (int32_t c = w->col1; c <= w->col2; ++c)
        if (!vid_on_screen(r, c)) vid_save_cell(own, r, c) = vid_save_cell(w->outside, r, c);
  return own;
}

// Keeps the window's cells that lie off the screen, from a picture of its
// whole box at its present place.
void keep_outside(win_rec* w, const vid_save* picture) {
  delete w->outside;
  w->outside = nullptr;
  if (box_on_screen(w)) return;
  w->outside = new vid_save(*picture);
  w->outside->row1 = w->row1;
  w->outside->col1 = w->col1;
  w->outside->row2 = w->row2;
  w->outside->col2 = w->col2;
}

void take_help_category(const win_rec* w) {
  if (w && w->help_category) kwin.help_category = w->help_category;
}

// Takes an open window out of the stack.
void unlink_open(win_rec* w) {
  if (w->below) w->below->above = w->above;
  if (w->above) w->above->below = w->below;
  if (kwin.active == w) kwin.active = w->below;
  w->below = w->above = nullptr;
}

void push_on_top(win_rec* w) {
  w->below = kwin.active;
  w->above = nullptr;
  if (kwin.active) kwin.active->above = w;
  kwin.active = w;
}

void unlink_hidden(win_rec* w) {
  if (w->below) w->below->above = w->above;
  if (w->above) w->above->below = w->below;
  if (kwin.hidden == w) kwin.hidden = w->below;
  w->below = w->above = nullptr;
}

bool is_open(const win_rec* w) {
  for (const win_rec* p = kwin.active; p; p = p->below)
    if (p == w) return true;
  return false;
}

win_rec* find_open(int32_t handle) {
  for (win_rec* p = kwin.active; p; p = p->below)
    if (p->handle == handle) return p;
  return nullptr;
}

win_rec* find_hidden(int32_t handle) {
  for (win_rec* p = kwin.hidden; p; p = p->below)
    if (p->handle == handle) return p;
  return nullptr;
}

void draw_shadow(win_rec* w, int32_t attr) {
  size_t n = static_cast<size_t>(2 * (w->row2 - w->row1) + (w->col2 - w->col1 + 1));
  w->shadow.assign(n, 0);
  for_shadow_cells(w, [&](int32_t r, int32_t c, int32_t i) {
    uint16_t cell = vid_get_cell(r, c);
    w->shadow[i] = cell;
    vid_put_cell(r, c, static_cast<uint16_t>((cell & 0xFF) | ((attr & 0xFF) << 8)));
  });
  w->shadow_attr = attr & 0xFF;
}

void remove_shadow(win_rec* w) {
  if (w->shadow.empty()) return;
  for_shadow_cells(w, [&](int32_t r, int32_t c, int32_t i) { vid_put_cell(r, c, w->shadow[i]); });
  w->shadow.clear();
  w->shadow_attr = 0xFF;
}

// Brings one cell of W (its box cell, or a cell of its shadow when
// `shadow_pass`) to the top: the screen shows what W shows there, and the
// covering windows' blocks take what lies beneath in the new order.
void exchange_cell(win_rec* W, uint16_t& wcell, int32_t r, int32_t c, bool shadow_pass) {
  uint16_t screen = vid_get_cell(r, c);
  for (win_rec* s = W->above; s; s = s->above) {
    if (box_holds(s, r, c)) {
      uint16_t& cov = vid_save_cell(s->saved, r, c);
      if (shadow_pass) {
        cov = static_cast<uint16_t>((cov & 0xFF00) | (screen & 0xFF));
        vid_put_cell(r, c, static_cast<uint16_t>(cov | (screen & 0x8000)));
      } else {
        vid_put_cell(r, c, cov);
      }
      cov = wcell;
      wcell = screen;
      return;
    }
    int32_t si = shadow_index(s, r, c);
    if (si >= 0) {
      uint16_t& cov = s->shadow[si];
      if (shadow_pass) cov = static_cast<uint16_t>((cov & 0xFF00) | (screen & 0xFF));
      vid_put_cell(r, c, static_cast<uint16_t>(cov | (screen & 0x8000)));
      uint16_t former = wcell;
      cov = former;
      auto a = static_cast<uint16_t>((former & 0xFF) | (s->shadow_attr << 8));
      for (win_rec* t = s->above; t; t = t->above) {
        if (box_holds(t, r, c)) {
          vid_save_cell(t->saved, r, c) = a;
          wcell = screen;
          return;
        }
        int32_t ti = shadow_index(t, r, c);
        if (ti >= 0) {
          t->shadow[ti] = a;
          // What lies above this shadow is the cell in its colour.
          a = static_cast<uint16_t>((a & 0xFF) | (t->shadow_attr << 8));
        }
      }
      wcell = a;
      return;
    }
  }
}

// The bottom window of the stack; null when none is open.
win_rec* bottom_window() {
  win_rec* w = kwin.active;
  while (w && w->below) w = w->below;
  return w;
}

// Window W's own cell at (r, c) of its box: kept where it lies off the
// screen, else in the block of the first window or shadow over it there,
// else on the screen.
uint16_t own_cell(const win_rec* W, int32_t r, int32_t c) {
  if (!vid_on_screen(r, c)) return W->outside ? vid_save_cell(W->outside, r, c) : platform::Console::kBlank;
  for (const win_rec* s = W->above; s; s = s->above) {
    if (box_holds(s, r, c)) return vid_save_cell(s->saved, r, c);
    int32_t si = shadow_index(s, r, c);
    if (si >= 0) return s->shadow[si];
  }
  return vid_get_cell(r, c);
}

// While the screen changes size: each open window's own cells over its
// whole box, and the size the screen had.
struct OwnCells {
  win_rec* w;
  vid_save* own;
};
std::vector<OwnCells> g_resizing;
int32_t g_old_rows = 0, g_old_cols = 0;

// Lays the stack at (r, c) again from the bottom up, each window's own
// cells being in `outside`: every block takes what lies beneath it, the
// screen what the top shows. What lay beneath the bottom window stays
// where the screen kept it; where the screen has just grown, and off the
// screen, it is blank.
void relay_cell(int32_t r, int32_t c) {
  bool on = vid_on_screen(r, c);
  bool kept = on && r < g_old_rows && c < g_old_cols;
  uint16_t v = platform::Console::kBlank;
  bool covered = false;
  for (win_rec* s = bottom_window(); s; s = s->above) {
    uint16_t* slot = nullptr;
    bool box = box_holds(s, r, c);
    if (box) {
      slot = &vid_save_cell(s->saved, r, c);
    } else if (int32_t si = shadow_index(s, r, c); si >= 0) {
      slot = &s->shadow[static_cast<size_t>(si)];
    } else {
      continue;
    }
    if (!covered && kept) v = *slot;
    covered = true;
    *slot = v;
    v = box ? vid_save_cell(s->outside, r, c) : static_cast<uint16_t>((v & 0xFF) | (s->shadow_attr << 8));
  }
  if (on && covered) vid_put_cell(r, c, v);
}

// The console's resize listener. Cells that leave the screen would be lost
// with it, and cells that come onto it would be blank: the windows keep
// theirs across the change and show them wherever the new screen has room.
void follow_screen_size(bool before) {
  if (before) {
    for (OwnCells& k : g_resizing) delete k.own;
    g_resizing.clear();
    g_old_rows = platform::console().rows();
    g_old_cols = platform::console().cols();
    for (win_rec* w = kwin.active; w; w = w->below) {
      vid_save* own = vid_save_box_exact(w->row1, w->col1, w->row2, w->col2);
      for (int32_t r = w->row1; r <= w->row2; ++r)
        for (int32_t c = w->col1; c <= w->col2; ++c) vid_save_cell(own, r, c) = own_cell(w, r, c);
      g_resizing.push_back({w, own});
    }
    return;
  }
  for (OwnCells& k : g_resizing) {
    delete k.w->outside;
    k.w->outside = k.own;
  }
  g_resizing.clear();
  for (win_rec* w = kwin.active; w; w = w->below) {
    for (int32_t r = w->row1; r <= w->row2; ++r)
      for (int32_t c = w->col1; c <= w->col2; ++c) relay_cell(r, c);
    if (!w->shadow.empty()) for_shadow_cells(w, [](int32_t r, int32_t c, int32_t) { relay_cell(r, c); });
  }
  for (win_rec* w = kwin.active; w; w = w->below) {
    if (box_on_screen(w)) {
      delete w->outside;
      w->outside = nullptr;
    }
  }
}

}  // namespace

bool win_bad_row(const win_rec* w, int32_t row) {
  return row < 0 || row > w->row2 - w->row1 - 2 * w->border_width;
}

bool win_bad_col(const win_rec* w, int32_t col) {
  return col < 0 || col > w->col2 - w->col1 - 2 * w->border_width;
}

bool win_bad_box(const win_rec* w, int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  return win_bad_row(w, row1) || win_bad_col(w, col1) || win_bad_row(w, row2) ||
         win_bad_col(w, col2) || row2 < row1 || col2 < col1;
}

int32_t win_open(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t border_type,
                 int32_t border_attr, int32_t window_attr, int32_t scroll_bar_attr,
                 int32_t border_attr2) {
  if (border_type < 0 || border_type > 7) {
    win_set_error(WERR_BORDER_TYPE);
    return 0;
  }
  int32_t w = border_type == 5 ? 0 : 1;
  if (row2 - w < row1 || col2 - w < col1) {
    win_set_error(WERR_COORDS);
    return 0;
  }
  auto* rec = new (std::nothrow) win_rec;
  if (!rec) {
    win_set_error(WERR_MEMORY);
    return 0;
  }
  platform::console().set_resize_listener(follow_screen_size);
  rec->saved = vid_save_box_exact(row1, col1, row2, col2);
  push_on_top(rec);
  if (!kwin.no_draw) {
    if (border_type != 5) vid_box(row1, col1, row2, col2, border_type, border_attr, border_attr2);
    vid_fill_box(row1 + w, col1 + w, row2 - w, col2 - w, kwin.fill_char, window_attr);
  }
  rec->handle = ++kwin.last_handle;
  rec->row1 = row1;
  rec->col1 = col1;
  rec->row2 = row2;
  rec->col2 = col2;
  rec->border_type = border_type;
  rec->border_attr = border_attr;
  rec->border_attr2 = border_attr2;
  rec->window_attr = window_attr;
  rec->scroll_bar_attr = scroll_bar_attr;
  rec->border_width = w;
  rec->cursor_row = row1 + w;
  rec->cursor_col = col1 + w;
  rec->text_attr = window_attr;
  if (!kwin.no_draw && !box_on_screen(rec)) {
    // What was drawn where the screen ends stays with the window.
    vid_save* picture = vid_save_box_exact(row1, col1, row2, col2);
    for (int32_t r = row1; r <= row2; ++r)
      for (int32_t c = col1; c <= col2; ++c)
        if (!vid_on_screen(r, c)) vid_save_cell(picture, r, c) = drawn_cell(rec, r, c);
    keep_outside(rec, picture);
    delete picture;
  }
  ++kwin.open_count;
  cursor_to(rec);
  win_set_error(WERR_NONE);
  return rec->handle;
}

int32_t win_close() {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  remove_shadow(w);
  vid_restore_free(w->saved, -1, -1, -1, -1);
  w->saved = nullptr;
  --kwin.open_count;
  unlink_open(w);
  delete w;
  if (kwin.active) {
    cursor_to(kwin.active);
    take_help_category(kwin.active);
  }
  return win_set_error(WERR_NONE);
}

int32_t win_close_all() {
  if (!kwin.active) return win_set_error(WERR_NO_ACTIVE);
  while (kwin.active) win_close();
  return win_set_error(WERR_NONE);
}

int32_t win_shadow(int32_t attr) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  if (w->shadow.empty()) {
    draw_shadow(w, attr);
    cursor_to(w);
  }
  return win_set_error(WERR_NONE);
}

int32_t win_unshadow() {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  remove_shadow(w);
  return win_set_error(WERR_NONE);
}

int32_t win_hide() {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  vid_save* own = own_cells(w);
  delete w->outside;  // a hidden window keeps all its cells in `saved`
  w->outside = nullptr;
  int32_t sattr = w->shadow_attr;
  bool had_shadow = !w->shadow.empty();
  remove_shadow(w);
  w->shadow_attr = had_shadow ? sattr : 0xFF;
  vid_restore_free(w->saved, -1, -1, -1, -1);
  w->saved = own;
  --kwin.open_count;
  unlink_open(w);
  w->below = kwin.hidden;
  if (kwin.hidden) kwin.hidden->above = w;
  kwin.hidden = w;
  if (kwin.active) {
    cursor_to(kwin.active);
    take_help_category(kwin.active);
  }
  return win_set_error(WERR_NONE);
}

int32_t win_unhide(int32_t handle) {
  if (!kwin.hidden) return win_set_error(WERR_NONE_HIDDEN);
  win_rec* w = handle == 0 ? kwin.hidden : find_hidden(handle);
  if (!w) return win_set_error(find_open(handle) ? WERR_NOT_HIDDEN : WERR_NOT_FOUND);
  vid_save* beneath = vid_save_box_exact(w->row1, w->col1, w->row2, w->col2);
  keep_outside(w, w->saved);
  vid_restore_free(w->saved, -1, -1, -1, -1);
  w->saved = beneath;
  unlink_hidden(w);
  push_on_top(w);
  ++kwin.open_count;
  if (w->shadow_attr != 0xFF) {
    int32_t a = w->shadow_attr;
    w->shadow_attr = 0xFF;
    draw_shadow(w, a);
  }
  take_help_category(w);
  cursor_to(w);
  return win_set_error(WERR_NONE);
}

int32_t win_unlink(int32_t handle) {
  win_rec* w;
  if (handle == 0) {
    w = kwin.active;
  } else {
    w = find_open(handle);
    if (!w) w = find_hidden(handle);
  }
  if (!w) return win_set_error(WERR_NOT_FOUND);
  if (is_open(w)) {
    bool was_active = kwin.active == w;
    unlink_open(w);
    --kwin.open_count;
    if (was_active) take_help_category(kwin.active);
  } else {
    unlink_hidden(w);
  }
  delete w;
  return win_set_error(WERR_NONE);
}

win_rec* win_find(int32_t handle) {
  win_rec* w = find_open(handle);
  return w ? w : find_hidden(handle);
}

int32_t win_activate(int32_t handle) {
  if (!kwin.active) return win_set_error(WERR_NO_ACTIVE);
  win_rec* W = find_open(handle);
  if (!W) return win_set_error(WERR_NOT_FOUND);
  if (W != kwin.active) {
    for (int32_t r = W->row1; r <= W->row2; ++r)
      for (int32_t c = W->col1; c <= W->col2; ++c)
        exchange_cell(W, vid_save_cell(W->saved, r, c), r, c, false);
    if (!W->shadow.empty())
      for_shadow_cells(W, [&](int32_t r, int32_t c, int32_t i) { exchange_cell(W, W->shadow[i], r, c, true); });
    unlink_open(W);
    push_on_top(W);
  }
  take_help_category(W);
  cursor_to(W);
  return win_set_error(WERR_NONE);
}

int32_t win_set_active(int32_t handle) {
  win_rec* W = find_open(handle);
  if (!W) return win_set_error(WERR_NOT_FOUND);
  if (W != kwin.active) {
    unlink_open(W);
    push_on_top(W);
    take_help_category(W);
    cursor_to(W);
  }
  return win_set_error(WERR_NONE);
}

int32_t win_handle() {
  if (!kwin.active) {
    win_set_error(WERR_NO_ACTIVE);
    return 0;
  }
  win_set_error(WERR_NONE);
  return kwin.active->handle;
}

int32_t win_slide(int32_t direction) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  int32_t dr = 0, dc = 0;
  switch (direction) {
    case 0: dr = 1; break;
    case 1: dr = -1; break;
    case 2: dc = -1; break;
    case 3: dc = 1; break;
    default: return win_set_error(WERR_NONE);
  }
  int32_t sattr = w->shadow.empty() ? 0xFF : w->shadow_attr;
  remove_shadow(w);
  vid_save* picture = own_cells(w);
  vid_save* beneath = vid_save_box_exact(w->row1 + dr, w->col1 + dc, w->row2 + dr, w->col2 + dc);
  vid_restore_at(picture, w->row1 + dr, w->col1 + dc);
  vid_save* old = w->saved;
  // Where the moved box still lies over the old one, what lies beneath is
  // what the old saved contents hold.
  for (int32_t r = beneath->row1; r <= beneath->row2; ++r)
    for (int32_t c = beneath->col1; c <= beneath->col2; ++c)
      if (box_holds(w, r, c)) vid_save_cell(beneath, r, c) = vid_save_cell(old, r, c);
  // The strip the window left gets back what lay beneath it, cell by cell.
  if (dc != 0) {
    int32_t c = dc > 0 ? w->col1 : w->col2;
    for (int32_t r = w->row1; r <= w->row2; ++r) vid_put_cell(r, c, vid_save_cell(old, r, c));
  } else {
    int32_t r = dr > 0 ? w->row1 : w->row2;
    for (int32_t c = w->col1; c <= w->col2; ++c) vid_put_cell(r, c, vid_save_cell(old, r, c));
  }
  delete old;
  w->saved = beneath;
  w->row1 += dr;
  w->row2 += dr;
  w->col1 += dc;
  w->col2 += dc;
  w->cursor_row += dr;
  w->cursor_col += dc;
  keep_outside(w, picture);
  delete picture;
  if (sattr != 0xFF) draw_shadow(w, sattr);
  cursor_to(w);
  return win_set_error(WERR_NONE);
}

namespace {

// Where the window keeps the cells of its box that lie off the screen,
// made when first needed; null while the whole box lies on the screen.
vid_save* kept_outside(win_rec* w) {
  if (box_on_screen(w)) return nullptr;
  if (!w->outside) w->outside = vid_save_box_exact(w->row1, w->col1, w->row2, w->col2);
  return w->outside;
}

}  // namespace

void win_draw_cells(win_rec* w, int32_t row, int32_t col, const uint16_t* cells, int32_t n) {
  if (!cells || n <= 0) return;
  if (vid_save* out = kept_outside(w); out && row >= w->row1 && row <= w->row2) {
    for (int32_t i = 0; i < n; ++i) {
      int32_t c = col + i;
      if (c >= w->col1 && c <= w->col2 && !vid_on_screen(row, c)) vid_save_cell(out, row, c) = cells[i];
    }
  }
  vid_put_cells(row, col, cells, n);
}

void win_draw_run(win_rec* w, int32_t row, int32_t col, uint16_t cell, int32_t n) {
  if (n <= 0) return;
  if (vid_save* out = kept_outside(w); out && row >= w->row1 && row <= w->row2) {
    for (int32_t c = std::max(col, w->col1); c <= std::min(col + n - 1, w->col2); ++c)
      if (!vid_on_screen(row, c)) vid_save_cell(out, row, c) = cell;
  }
  vid_hrun(row, col, cell >> 8, static_cast<uint8_t>(cell & 0xFF), n);
}

void win_draw_char(win_rec* w, int32_t row, int32_t col, int32_t attr, uint8_t ch) {
  uint16_t cell = vid_make_cell(attr, ch);
  win_draw_cells(w, row, col, &cell, 1);
}

void win_draw_text(win_rec* w, int32_t row, int32_t col, int32_t attr, const char* text, size_t n) {
  if (!text || n == 0) return;
  std::vector<uint16_t> cells(n);
  for (size_t i = 0; i < n; ++i) cells[i] = vid_make_cell(attr, static_cast<uint8_t>(text[i]));
  win_draw_cells(w, row, col, cells.data(), static_cast<int32_t>(n));
}

uint16_t win_cell(const win_rec* w, int32_t row, int32_t col) {
  if (w->outside && box_holds(w, row, col) && !vid_on_screen(row, col))
    return vid_save_cell(w->outside, row, col);
  return vid_get_cell(row, col);
}

void win_draw_scroll(win_rec* w, int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t attr,
                     int32_t n) {
  row1 = std::max(row1, w->row1);
  col1 = std::max(col1, w->col1);
  row2 = std::min(row2, w->row2);
  col2 = std::min(col2, w->col2);
  if (n == 0 || row1 > row2 || col1 > col2) return;
  if (!kept_outside(w) || (vid_on_screen(row1, col1) && vid_on_screen(row2, col2))) {
    vid_scroll(row1, col1, row2, col2, attr, n);
    return;
  }
  // Part of the box lies off the screen: the window's own cells move, the
  // kept ones with the rest.
  int32_t height = row2 - row1 + 1, width = col2 - col1 + 1;
  int32_t lines = std::min(n > 0 ? n : -n, height);
  uint16_t blank = vid_make_cell(attr, ' ');
  std::vector<uint16_t> line(static_cast<size_t>(width));
  auto copy_row = [&](int32_t from, int32_t to) {
    for (int32_t c = 0; c < width; ++c) line[c] = win_cell(w, from, col1 + c);
    win_draw_cells(w, to, col1, line.data(), width);
  };
  if (n > 0) {
    for (int32_t r = row1; r + lines <= row2; ++r) copy_row(r + lines, r);
    for (int32_t r = row2 - lines + 1; r <= row2; ++r) win_draw_run(w, r, col1, blank, width);
  } else {
    for (int32_t r = row2; r - lines >= row1; --r) copy_row(r - lines, r);
    for (int32_t r = row1; r < row1 + lines; ++r) win_draw_run(w, r, col1, blank, width);
  }
}

int32_t win_move(int32_t row, int32_t col) {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  if (row < 0 || col < 0) return win_set_error(WERR_COORDS);
  int32_t sattr = w->shadow.empty() ? 0xFF : w->shadow_attr;
  remove_shadow(w);
  while (w->col1 != col) {
    int32_t rc = win_slide(w->col1 > col ? 2 : 3);
    if (rc) return rc;
  }
  while (w->row1 != row) {
    int32_t rc = win_slide(w->row1 > row ? 1 : 0);
    if (rc) return rc;
  }
  if (sattr != 0xFF) draw_shadow(w, sattr);
  cursor_to(w);
  return win_set_error(WERR_NONE);
}
