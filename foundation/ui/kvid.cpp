/*
 * Turns characters and attributes into 16-bit cells and passes them to the platform console, which
 * holds the screen, the cursor and the display settings. The free drawing functions keep no
 * picture of their own: reads, box saves and scrolls go to the console too. The global kvid adds
 * what the console is not asked for again: the state at start-up, a current state, the last cursor
 * position and the screen size. Those copies change only when the functions here update them, so
 * the size in kvid can lag behind the console until refresh_state runs.
 */
#include "foundation/ui/kvid.h"

#include <cstring>

#include "foundation/util/app_hooks.h"

KVid kvid;

const uint8_t vid_border_sets[8][13] = {
    {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9, 0xC5, 0xC3, 0xB4, 0xC2, 0xC1},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xBA, 0xC8, 0xCD, 0xBC, 0xCE, 0xCC, 0xB9, 0xCB, 0xCA},
    {0xD6, 0xC4, 0xB7, 0xBA, 0xBA, 0xD3, 0xC4, 0xBD, 0xD7, 0xC7, 0xB6, 0xD2, 0xD0},
    {0xD5, 0xCD, 0xB8, 0xB3, 0xB3, 0xD4, 0xCD, 0xBE, 0xD8, 0xC6, 0xB5, 0xD1, 0xCF},
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
    {0xDA, 0xC4, 0xBF, 0xB3, 0xB3, 0xC0, 0xC4, 0xD9, 0xC5, 0xC3, 0xB4, 0xC2, 0xC1},
    {0xDC, 0xDC, 0xDC, 0xDD, 0xDE, 0xDF, 0xDF, 0xDF, 0xDD, 0xDD, 0xDD, 0xDD, 0xDD},
    {0x2B, 0x2D, 0x2B, 0x7C, 0x7C, 0x2B, 0x2D, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B, 0x2B},
};

namespace {

platform::Console& con() { return platform::console(); }

void give_back_terminal() { platform::console().close(); }

}  // namespace

// The states are still zero here, so resize_buffers keeps the default 25 rows and 80 columns and
// only sizes the line buffers. Drawing code can thus use kvid before start().
KVid::KVid() {
  resize_buffers();
}

bool KVid::start(platform::ConsoleKind kind) {
  bool ok = con().open(kind);
  // The hook is registered whether or not the open worked, and the steps after it run in both
  // cases, so the states are filled from whatever console resulted.
  AddExitHook(give_back_terminal);
  detect_adapter();
  get_state(startup);
  current = startup;
  access_mode = 4;
  resize_buffers();
  return ok;
}

void KVid::stop() { con().close(); }

void KVid::register_exit_order() {
  AddExitHook(give_back_terminal);
  con().install_guards();
}

void KVid::flush() { con().flush(); }

void KVid::suspend(bool keep_screen) {
  // Noted before the console is handed over or closed, because resume() relies on it to tell
  // whether there was a terminal to take again.
  suspended_terminal_ = con().is_terminal();
  if (keep_screen)
    con().hand_over();
  else
    con().close();
}

bool KVid::resume() {
  if (!suspended_terminal_) return true;
  // Cleared before the reopening, so a second resume() without a new suspend() returns true and
  // opens nothing.
  suspended_terminal_ = false;
  return con().open(platform::ConsoleKind::kTerminal);
}

int32_t KVid::detect_adapter() {
  // A terminal is a colour display: the code of a VGA.
  adapter = 0x800;
  return adapter;
}

void KVid::get_state(vid_state& s) {
  // Must come first: the size, the cursor and the cell under it are all read below and have to
  // belong to the same screen size.
  con().adopt_terminal_size();
  s.mode_type = 1;  // colour text mode
  s.rows = con().rows();
  s.cols = con().cols();
  s.reserved1 = s.reserved2 = 0;
  s.cursor_row = con().cursor_row();
  s.cursor_col = con().cursor_col();
  // The attribute is the high byte of the cell, so a cell of 0x0720 gives 7.
  s.attr_under_cursor = con().get(s.cursor_row, s.cursor_col) >> 8;
  s.cursor_start = con().cursor_start();
  s.cursor_end = con().cursor_end();
  // 0xFFFF marks a hidden cursor (end 0); vid_set_cursor_type uses the same mark.
  s.cursor_attr = con().cursor_end() == 0 ? 0xFFFF : static_cast<uint16_t>(s.attr_under_cursor);
  s.intensity = con().intensity() ? 1 : 0;
  s.overscan = con().overscan();
  get_palette(s.palette);
}

void KVid::resize_buffers() {
  cursor_row = current.cursor_row;
  cursor_col = current.cursor_col;
  // A size of zero means that no state has been taken yet, and the former size stays. The buffers
  // below are always refilled with zeros, so their contents do not survive a call.
  if (current.rows > 0) screen_rows = current.rows;
  if (current.cols > 0) screen_cols = current.cols;
  char_line.assign(static_cast<size_t>(screen_cols), 0);
  cell_line.assign(static_cast<size_t>(screen_cols), 0);
}

void KVid::refresh_state() {
  get_state(current);
  resize_buffers();
}

void KVid::set_rows(int32_t rows) {
  con().set_requested_rows(rows);
  refresh_state();
}

void KVid::set_overscan(int32_t colour) { con().set_overscan(colour & 0xFF); }

void KVid::set_intensity(int32_t flag) { con().set_intensity(flag ? 1 : 0); }

void KVid::get_palette(int32_t values[16]) { con().get_palette(values); }

void KVid::set_palette(const int32_t values[16]) {
  int32_t regs[16];
  // The present registers are read first so that entries of -1 are written back unchanged.
  con().get_palette(regs);
  for (int i = 0; i < 16; ++i)
    if (values[i] != -1) regs[i] = values[i];
  con().set_palette(regs);
}

void KVid::restore_cursor() {
  vid_set_cursor_type(startup.cursor_start, startup.cursor_end);
  vid_show_cursor();
  vid_goto(startup.cursor_row - 1, 0);
}

int32_t vid_reverse_attr(int32_t attr) {
  // For example, 0x1F becomes 0x79: bit 3 stays (0x08), foreground 7 moves up (0x70) and
  // background 1 moves down (0x01).
  return (attr & 0x88) | ((attr & 0x07) << 4) | ((attr & 0x70) >> 4);
}

void vid_put_cell(int32_t row, int32_t col, uint16_t cell) { con().put(row, col, &cell, 1); }

void vid_put_cells(int32_t row, int32_t col, const uint16_t* cells, int32_t n) {
  if (cells) con().put(row, col, cells, n);
}

void vid_putc(int32_t row, int32_t col, int32_t attr, uint8_t ch) {
  vid_put_cell(row, col, vid_make_cell(attr, ch));
}

void vid_print(int32_t row, int32_t col, int32_t attr, const char* text) {
  if (!text) return;
  size_t n = std::strlen(text);
  // Only what can land on a screen row matters; the rest is clipped anyway.
  int32_t room = con().cols() - col;
  if (room <= 0 || row < 0 || row >= con().rows()) return;
  // At column 75 of 80 the room is 5 characters. A negative column makes the room larger than the
  // screen: at -3 it is 83, so the 3 characters clipped on the left do not shorten the text on the
  // right.
  if (n > static_cast<size_t>(room)) n = static_cast<size_t>(room);
  std::vector<uint16_t> cells(n);
  for (size_t i = 0; i < n; ++i) cells[i] = vid_make_cell(attr, static_cast<uint8_t>(text[i]));
  con().put(row, col, cells.data(), static_cast<int>(n));
}

void vid_print_width(int32_t row, int32_t col, int32_t attr, const char* text, int32_t width) {
  if (width <= 0) return;
  // The scan stops at width, so the text needs no terminator within its first width bytes. Null
  // text gives a run of blanks.
  size_t len = text ? strnlen(text, static_cast<size_t>(width)) : 0;
  std::vector<uint16_t> cells(static_cast<size_t>(width), vid_make_cell(attr, ' '));
  for (size_t i = 0; i < len; ++i) cells[i] = vid_make_cell(attr, static_cast<uint8_t>(text[i]));
  con().put(row, col, cells.data(), width);
}

void vid_hrun(int32_t row, int32_t col, int32_t attr, uint8_t ch, int32_t n) {
  con().fill(row, col, vid_make_cell(attr, ch), n);
}

void vid_vrun(int32_t row, int32_t col, int32_t attr, uint8_t ch, int32_t n) {
  for (int32_t i = 0; i < n; ++i) vid_putc(row + i, col, attr, ch);
}

uint16_t vid_get_cell(int32_t row, int32_t col) { return con().get(row, col); }

bool vid_on_screen(int32_t row, int32_t col) {
  return row >= 0 && row < con().rows() && col >= 0 && col < con().cols();
}

void vid_get_char_attr(int32_t row, int32_t col, int32_t& attr, uint8_t& ch) {
  uint16_t c = vid_get_cell(row, col);
  attr = c >> 8;
  ch = static_cast<uint8_t>(c & 0xFF);
}

void vid_scroll(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t attr, int32_t n) {
  if (n != 0) con().scroll(row1, col1, row2, col2, n, vid_make_cell(attr, ' '));
}

void vid_clear(int32_t attr) {
  // Scrolling by the full height uncovers every line, which fills the whole screen with blanks in
  // attr.
  vid_scroll(0, 0, con().rows() - 1, con().cols() - 1, attr, con().rows());
  vid_goto(0, 0);
}

void vid_clear_cursor_attr() { vid_clear(vid_get_cell(kvid.cursor_row, kvid.cursor_col) >> 8); }

void vid_fill_box(int32_t row1, int32_t col1, int32_t row2, int32_t col2, uint8_t ch, int32_t attr) {
  for (int32_t r = row1; r <= row2; ++r) vid_hrun(r, col1, attr, ch, col2 - col1 + 1);
}

int32_t vid_second_attr(int32_t attr, int32_t attr2) {
  if (attr2 == -1) return attr;
  if (attr2 == -2) return attr ^ 8;
  return attr2;
}

// Corners are inclusive and the runs fill the gap between them: columns 10 to 14 give corners at
// 10 and 14 and a run of 3. In a 2 by 2 box the runs are empty. The window code's drawn_cell
// repeats this choice of characters and attributes for cells off the screen, so the two must
// change together.
void vid_box(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t set, int32_t attr,
             int32_t attr2) {
  if (set < 0 || set > 7) return;
  attr2 = vid_second_attr(attr, attr2);
  const uint8_t* s = vid_border_sets[set];
  vid_putc(row1, col1, attr, s[0]);
  vid_hrun(row1, col1 + 1, attr, s[1], col2 - col1 - 1);
  vid_putc(row1, col2, attr2, s[2]);
  vid_vrun(row1 + 1, col1, attr, s[3], row2 - row1 - 1);
  vid_vrun(row1 + 1, col2, attr2, s[4], row2 - row1 - 1);
  vid_putc(row2, col1, attr, s[5]);
  vid_hrun(row2, col1 + 1, attr2, s[6], col2 - col1 - 1);
  vid_putc(row2, col2, attr2, s[7]);
}

// Also brings kvid's copy of the position in line with the console; vid_clear_cursor_attr reads
// that copy.
void vid_get_cursor(int32_t& row, int32_t& col) {
  row = con().cursor_row();
  col = con().cursor_col();
  kvid.cursor_row = row;
  kvid.cursor_col = col;
}

void vid_goto(int32_t row, int32_t col) {
  kvid.cursor_row = row;
  kvid.cursor_col = col;
  con().set_cursor(row, col);
}

void vid_get_cursor_type(int32_t& start, int32_t& end) {
  start = con().cursor_start();
  end = con().cursor_end();
  kvid.current.cursor_start = start;
  kvid.current.cursor_end = end;
}

void vid_set_cursor_type(int32_t start, int32_t end) {
  // A hiding call must not overwrite the remembered shape, since vid_show_cursor passes it back in
  // here.
  if (end != 0) {
    kvid.current.cursor_start = start;
    kvid.current.cursor_end = end;
  }
  con().set_cursor_shape(start, end);
  kvid.current.cursor_attr =
      end == 0 ? 0xFFFF : static_cast<uint16_t>(kvid.current.attr_under_cursor & 0xFF);
  kvid.cursor_hidden = end == 0 ? 1 : 0;
}

void vid_hide_cursor() { vid_set_cursor_type(0, 0); }

void vid_show_cursor() { vid_set_cursor_type(kvid.current.cursor_start, kvid.current.cursor_end); }

int32_t vid_cursor_hidden() { return kvid.cursor_hidden; }

void vid_block_cursor() {
  if (kvid.screen_rows == 25)
    vid_set_cursor_type(1, 12);
  else
    vid_set_cursor_type(1, 7);
}

void vid_line_cursor() {
  if (kvid.screen_rows == 25)
    vid_set_cursor_type(11, 12);
  else
    vid_set_cursor_type(6, 7);
}

vid_save* vid_save_box(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  if (row1 == -1) row1 = 0;
  if (col1 == -1) col1 = 0;
  // The last row and column come from kvid's copy of the screen size, not from the console.
  if (row2 == -1) row2 = kvid.screen_rows - 1;
  if (col2 == -1) col2 = kvid.screen_cols - 1;
  return vid_save_box_exact(row1, col1, row2, col2);
}

vid_save* vid_save_box_exact(int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  auto* b = new vid_save;
  b->row1 = row1;
  b->col1 = col1;
  b->row2 = row2;
  b->col2 = col2;
  b->height = row2 >= row1 ? row2 - row1 + 1 : 0;
  b->width = col2 >= col1 ? col2 - col1 + 1 : 0;
  // If either side is empty both become 0, so no cells are stored and the row loops here and in
  // vid_restore_at do nothing.
  if (b->height == 0 || b->width == 0) b->height = b->width = 0;
  b->cells.resize(static_cast<size_t>(b->height) * b->width);
  // Cells lie row by row without gaps: for rows 2 to 4 and columns 10 to 19, row 3 starts at index
  // 10 of 30.
  for (int32_t r = 0; r < b->height; ++r)
    con().get(row1 + r, col1, b->cells.data() + static_cast<size_t>(r) * b->width, b->width);
  return b;
}

void vid_restore(vid_save* b, int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  if (!b) return;
  if (row1 != -1)
    b->row1 = row1;
  else if (row2 != -1)
    b->row1 = row2 - (b->height - 1);
  if (col1 != -1)
    b->col1 = col1;
  else if (col2 != -1)
    b->col1 = col2 - (b->width - 1);
  vid_restore_at(b, b->row1, b->col1);
}

void vid_restore_at(vid_save* b, int32_t row1, int32_t col1) {
  if (!b) return;
  b->row1 = row1;
  b->col1 = col1;
  // The far corners follow from the saved size, which keeps the header right for vid_save_cell
  // after a move.
  b->row2 = b->row1 + b->height - 1;
  b->col2 = b->col1 + b->width - 1;
  for (int32_t r = 0; r < b->height; ++r)
    con().put(b->row1 + r, b->col1, b->cells.data() + static_cast<size_t>(r) * b->width, b->width);
}

// The block is gone afterwards, so the caller must drop its pointer.
void vid_restore_free(vid_save* b, int32_t row1, int32_t col1, int32_t row2, int32_t col2) {
  vid_restore(b, row1, col1, row2, col2);
  delete b;
}
