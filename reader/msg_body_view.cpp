/*
 * Shows a message's display lines in a scrolling window and keeps track of which line is in the
 * top row. The window is opened first, as set_msg takes its height and width from it; set_msg then
 * chooses the top line and whether a scroll bar takes a column, and painting relies on both. Moves
 * change top_index, bottom_index and more_below together and then repaint, all rows for a page or
 * a jump but a single one for a line step. Lines are borrowed from the message, which must outlive
 * its display here.
 */
#include "reader/msg_body_view.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "config/kestro_cfg.h"
#include "foundation/ui/kmou.h"
#include "foundation/ui/win_frame.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/strings.h"
#include "message/reader_msg.h"
#include "message/style_codes.h"

using namespace line_type;

std::vector<std::string> LastSearchTerms;
KMsgBodyView body_view;

namespace {

char g_empty_text[1] = "";
constexpr size_t kSearchTermMax = 64;

int32_t scroll_bar_setting() { return CFG ? CFG->scroll_bar_column : 0; }

bool equal_no_case(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (tolower_nat(static_cast<unsigned char>(a[i])) != tolower_nat(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

KMsgBodyView::KMsgBodyView() {
  blank_line.txt = g_empty_text;
  blank_line.type = 0;
  blank_line.color = window_colour;
}

KMsgBodyView::~KMsgBodyView() { close(); }

void KMsgBodyView::open() {
  open_flag = 1;
  window.open_box(row, col, height, width, border_type, border_colour, window_colour, scroll_bar_colour);
  // Set again at each opening, because window_colour may have changed since the constructor ran.
  blank_line.color = window_colour;
  blank_line.type = 0;
  blank_line.txt = g_empty_text;
  text_width = window.interior_cols() - (scroll_bar_setting() != 0 ? 1 : 0);
  if (text_width < 0) text_width = 0;
}

void KMsgBodyView::close() {
  if (!open_flag) return;
  open_flag = 0;
  window.close();
}

// Gives 0 without a message or without a line index, so the moves and line_at need no null test of
// their own.
int32_t KMsgBodyView::line_count() const { return msg && msg->line_index ? msg->line_count : 0; }

const Line* KMsgBodyView::line_at(int32_t index) const {
  if (index < 0 || index >= line_count()) return nullptr;
  return msg->line_index[index];
}

void KMsgBodyView::set_bar_attr() {
  window.set_scroll_bar_attr(bar_shown ? scroll_bar_colour : -1);
}

void KMsgBodyView::set_msg(Area* a, ReaderMsg* m, int32_t top) {
  area = a;
  msg = m;
  const int32_t n = line_count();
  const int32_t h = window.interior_rows();
  // Bit 8 is a hit in the body. The view opens five lines above the first one: with 100 lines, 20
  // rows and a hit at index 40, the top is 35 and the bottom 54.
  if (m && (m->hit_flags & 8) && n > h && m->hit_line > 5) top = m->hit_line - 5;
  if (top > n - 1) top = n - 1;
  // Has to follow the upper limit, which gives -1 for a message without lines.
  if (top < 0) top = 0;
  top_index = top;
  bottom_index = top + h - 1;
  more_below = bottom_index < n - 1;
  bar_shown = scroll_bar_setting() != 0 && n > h;
  // Worked out anew for each message: a short one that needs no bar gets the column back for text.
  text_width = window.interior_cols() - (bar_shown ? 1 : 0);
  if (text_width < 0) text_width = 0;
  set_bar_attr();
}

void KMsgBodyView::paint() {
  const int32_t h = window.interior_rows();
  // Rows past the last line get a null line, which paint_line draws as blanks over the old text.
  for (int32_t r = 0; r < h; ++r) paint_line(r, line_at(top_index + r));
  paint_scrollbar();
}

void KMsgBodyView::paint_line(int32_t r, const Line* line) {
  if (!is_open()) return;
  if (!line) line = &blank_line;
  const char* txt = line->txt ? line->txt : "";
  const size_t width = static_cast<size_t>(text_width);
  std::string shown(txt, strnlen(txt, width));
  // Padding to the full width wipes what the row showed before.
  shown.resize(width, ' ');
  window.print(r, 0, line->color, shown.c_str());
  // Clips at the right edge: at column 78 of 80, a piece of five characters shows two. The
  // negative test comes before the cast, which would turn -1 into a huge column.
  auto overwrite = [&](int32_t at, int32_t attr, const std::string& piece) {
    if (at < 0 || static_cast<size_t>(at) >= width) return;
    window.print(r, at, attr, piece.substr(0, width - static_cast<size_t>(at)).c_str());
  };
  if (CFG && CFG->style_codes)
    PaintStyleCodes(txt, r, 0, [&](int32_t, int32_t c, int32_t attr, const std::string& run) { overwrite(c, attr, run); });
  // Done after the style codes, so a search hit keeps its colour where both fall on the same text.
  // Case is ignored here, even for a search made with '='.
  if (line->type & LINE_HIGH) {
    const size_t len = std::strlen(txt);
    for (std::string term : LastSearchTerms) {
      if (term.size() > kSearchTermMax) term.resize(kSearchTermMax);
      const size_t n = term.size();
      if (n == 0 || n >= len) continue;
      for (size_t i = 0; i + n <= len; ++i)
        if (equal_no_case(txt + i, term.c_str(), n))
          overwrite(static_cast<int32_t>(i), highlight_colour, std::string(txt + i, n));
    }
  }
}

int KMsgBodyView::top(int force) {
  const int32_t n = line_count(), h = window.interior_rows();
  if (!force && h >= n) return 0;
  top_index = 0;
  bottom_index = h - 1;
  more_below = bottom_index < n - 1;
  paint();
  return 1;
}

int KMsgBodyView::bottom() {
  const int32_t n = line_count(), h = window.interior_rows();
  if (h >= n) return 0;
  // With 100 lines and 20 rows the top becomes 80, so the last page is full.
  top_index = n - h;
  bottom_index = n - 1;
  more_below = 0;
  paint();
  return 1;
}

int KMsgBodyView::page_up() {
  const int32_t n = line_count(), h = window.interior_rows();
  if (h >= n || top_index == 0) return 0;
  more_below = 1;
  // Moves one row less than the window holds, so the old top line stays in sight as the bottom
  // row, unless the start of the text is reached first.
  top_index = std::max(top_index - (h - 1), 0);
  bottom_index = top_index + h - 1;
  paint();
  return 1;
}

int KMsgBodyView::page_down() {
  const int32_t n = line_count(), h = window.interior_rows();
  if (h >= n || !more_below || bottom_index >= n - 1) return 0;
  bottom_index += h - 1;
  if (bottom_index >= n - 1) more_below = 0;
  top_index = bottom_index - h + 1;
  paint();
  return 1;
}

int KMsgBodyView::line_up() {
  const int32_t n = line_count(), h = window.interior_rows();
  if (h >= n || top_index == 0) return 0;
  --top_index;
  --bottom_index;
  more_below = bottom_index < n - 1;
  if (is_open()) {
    // win_scroll names no window, so this one is made the active one for the scope. The rows on
    // screen are shifted by one and only the freed row is painted.
    kwindow_active_scope active(window.handle);
    kmou.hide();
    win_scroll(1, 0);
    paint_line(0, line_at(top_index));
    kmou.show();
  }
  paint_scrollbar();
  return 1;
}

int KMsgBodyView::line_down() {
  const int32_t n = line_count(), h = window.interior_rows();
  if (h >= n || bottom_index >= n - 1) return 0;
  ++top_index;
  ++bottom_index;
  more_below = bottom_index < n - 1;
  if (is_open()) {
    kwindow_active_scope active(window.handle);
    kmou.hide();
    win_scroll(1, 1);
    // bottom_index has already moved on, so it is the new line that lands in the last row.
    paint_line(h - 1, line_at(bottom_index));
    kmou.show();
  }
  paint_scrollbar();
  return 1;
}

int KMsgBodyView::page_down_if_more() {
  if (!more_below) return 0;
  return page_down();
}

int KMsgBodyView::go_to(int32_t index) {
  const int32_t n = line_count(), h = window.interior_rows();
  if (index > n - 1) index = n - 1;
  if (index < 0) index = 0;
  top_index = index;
  bottom_index = index + h - 1;
  more_below = bottom_index < n - 1;
  paint();
  return 1;
}

void KMsgBodyView::paint_scrollbar() {
  const int32_t setting = scroll_bar_setting();
  if (setting == 0 || (!bar_shown && setting != 2)) return;
  // The bar is drawn on the screen: only while nothing covers the view.
  if (!is_open() || !window.on_top()) return;
  const int32_t n = line_count(), h = window.interior_rows();
  // n - h is the top line of the last full page, against which top_index gives the place of the
  // bar.
  win_scroll_bar(2, n, n - h, top_index, 0);
}
