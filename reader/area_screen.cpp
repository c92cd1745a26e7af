/*
 * Shows the list of message areas in a browser window and lets the user pick one, search it by
 * typing, or run scans and mark changes over it. PickArea fills an AreaBrowser record, numbers the
 * areas and hands the record to browse_list, which calls back here to open, paint and close the
 * windows and to handle keys. The callbacks share the typed search text, the area numbers and two
 * kept window pairs. List positions change with each sort, so work that sorts first remembers the
 * bar's area id, then numbers the areas again and looks that id up.
 */
#include "reader/area_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "config/area_list.h"
#include "config/colours.h"
#include "config/command_codes.h"
#include "config/kestro_cfg.h"
#include "config/key_bindings.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/list_browser.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/win_frame.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/klog.h"
#include "foundation/util/strings.h"
#include "message/area_ops.h"
#include "message/current_area.h"
#include "msgbase/kmb_area.h"
#include "platform/console.h"
#include "reader/area_columns.h"
#include "reader/area_menus.h"
#include "reader/area_scan.h"
#include "reader/packet_entries.h"
#include "reader/semaphores.h"
#include "services/event_sounds.h"
#include "services/idle_handler.h"
#include "services/main_windows.h"
#include "services/options.h"
#include "services/prompts.h"
#include "services/screen_widths.h"
#include "services/shell_command.h"
#include "services/status_line.h"

// The record of the screen now running, or null. It points at a local of PickArea, which puts the
// earlier value back before it returns.
list_browser* area_list_browser = nullptr;

namespace {


constexpr int32_t kHelpAreaList = 2000;
// Longest search text: a character typed when 60 are already held is treated as an unbound key.
constexpr size_t kSearchMax = 60;
constexpr kkey kEsc = 0x011B, kBackspace = 0x0E08, kHome = 0x4700, kEnd = 0x4F00, kDown = 0x5000, kUp = 0x4800;
// The one answer of AskQuit that closes the screen.
constexpr int32_t kQuitAnswered = 2048;
constexpr int32_t kPmNoticeMs = 10000;
constexpr uint8_t kMarkM = 16, kMarkP = '+', kMarkN = '*';

// The screen's record: the browser's own fields and the window the Part
// gives the screen.
struct AreaBrowser : list_browser {
  int32_t row = 0;
  int32_t height = 0;
  int32_t width = 0;
  int32_t border_type = 0;
  int32_t border_attr = 0;
  int32_t window_attr = 0;
  int32_t heading_attr = 0;
  int32_t bar_attr = 0;
  int32_t highlight_attr = 0;
  int32_t scroll_attr = 0;
  const char* title = "";
  // The area the bar was last shown on (kept across sorts by id).
  uint32_t bar_area_id = 0;
  // False until AreaListStatus has run once; until then bar_area_id names no area and
  // RepaintAreaList leaves the bar's index alone.
  bool bar_area_known = false;
};

// An unchecked downcast: it holds because the record PickArea hands to browse_list is an
// AreaBrowser. A plain list_browser must not reach these callbacks.
AreaBrowser& rec(list_browser* lb) { return *static_cast<AreaBrowser*>(lb); }

// The two kept window pairs: the main selection (row 0) and the pickers,
// each made for the screen size it was opened at.
struct WindowPair {
  // Window handles, with 0 for a window that is not open.
  int32_t title = 0;
  int32_t list = 0;
  int32_t rows = 0, cols = 0;
};
WindowPair g_main_windows, g_picker_windows;
WindowPair& pair_for(int32_t row) { return row == 0 ? g_main_windows : g_picker_windows; }

// The number shown for each list position, 0 for a separator. It goes by position, so it is out of
// date after a sort until NumberAreas runs again.
std::vector<int32_t> g_numbers;
// The screen width the area-list columns were laid out for (0 until the
// first use of the screen, which takes start-up's layout as made for the
// screen of then).
int32_t g_columns_width = 0;
// The typed text, in upper case and with underscores for blanks. Change it through set_search,
// which keeps AREAS.search_text equal; a scan of kind SCAN_MATCHING reads that copy.
std::string g_search;
// The row of the screen opened last. When it is not 0, AreaListKey takes Esc as a cancel, whatever
// the key bindings say.
int32_t g_picker_row = 0;

// The area work's words.
int32_t g_pm_flag = 0;
// run_scan adds to these two totals and does not clear them, so the personal-mail command sets
// them to 0 before each run.
int32_t g_pm_total = 0;
int32_t g_pm_areas = 0;

Area& area_at(uint32_t i) { return *AREAS.area_at(i); }
bool is_separator(uint32_t i) { return area_at(i).driver->msgbase_type == MT_SEPARATOR; }

// An open area holds its whole message list, so the list itself is counted. The list of a closed
// area is emptied for a scan, and its count is taken from second_count.
uint32_t message_count(const Area& a) {
  return a.driver->refcount > 0 ? a.msgnos.count() : a.msgnos.second_count();
}

// A border type outside 0 to 7 takes the line character of set 0, which keeps the index inside the
// table.
uint8_t horizontal(const AreaBrowser& r) {
  const int32_t t = r.border_type >= 0 && r.border_type < 8 ? r.border_type : 0;
  return vid_border_sets[t][BS_TOP];
}

void set_search(const std::string& s) {
  g_search = s;
  AREAS.search_text = s;
}

// Writes `text` into the line at a column, cut to `width`; right-aligned
// texts end at the column's last character.
void put_column(std::string& line, const AreaListColumn* c, const std::string& text, bool right) {
  // A column that is not in the layout, has no width or has no start is left out of the line.
  if (!c || c->width <= 0 || c->start < 0) return;
  const size_t w = static_cast<size_t>(c->width);
  std::string t = text.substr(0, w);
  size_t at = static_cast<size_t>(c->start);
  // With start 10, width 5 and the text "42", the text goes to 10 + (5 - 2) = 13 and fills
  // positions 13 and 14.
  if (right) at += w - t.size();
  for (size_t k = 0; k < t.size() && at + k < line.size(); ++k) line[at + k] = t[k];
}

std::string number_text(uint32_t v) { return std::to_string(v); }

// Pads the title and search text with blanks to the screen width, so a shortened search leaves no
// old characters behind. The limit of 500 keeps the padding inside the buffer.
void print_title(const AreaBrowser& r) {
  const WindowPair& p = pair_for(r.row);
  char buf[512];
  std::snprintf(buf, sizeof buf, "%-*s", std::max<int32_t>(0, std::min<int32_t>(kvid.screen_cols, 500)),
                (std::string(r.title) + g_search).c_str());
  win_print_in(p.title, 0, 0, r.window_attr, buf);
}

// Draws the description at the D column with a line on both sides. On 80 columns the inside is 78
// wide: with D at 6 and a description of 10 characters, the line fills 0 to 5 and 16 to 77.
void paint_separator(AreaBrowser& r, int32_t row, uint32_t index, bool bar) {
  const AreaListColumn* d = AreaListColumns.find('D');
  const int32_t total = kvid.screen_cols - 2;
  const int32_t dstart = d && d->start >= 0 ? std::min(d->start, total) : 0;
  const uint8_t h = horizontal(r);
  const int32_t line_attr = bar ? r.bar_attr : r.border_attr;
  const int32_t text_attr = bar ? r.bar_attr : r.heading_attr;
  std::string desc = area_at(index).driver->description();
  // A description longer than the room left of the window's inside is cut, so the run drawn after
  // it never gets a negative length.
  if (static_cast<int32_t>(desc.size()) > total - dstart) desc.resize(static_cast<size_t>(total - dstart));
  win_hrun(row, 0, line_attr, h, dstart);
  win_print(row, dstart, text_attr, desc.c_str());
  const int32_t after = dstart + static_cast<int32_t>(desc.size());
  if (after < total) win_hrun(row, after, line_attr, h, total - after);
}

void paint_line(AreaBrowser& r, int32_t row, uint32_t index, bool bar) {
  if (is_separator(index)) {
    paint_separator(r, row, index, bar);
    return;
  }
  const std::string line = FormatAreaLine(index);
  win_print(row, 0, bar ? r.bar_attr : r.window_attr, line.c_str());
  // The line was printed in one attribute, so the unread mark is written over it in the highlight
  // colour. Under the bar it keeps the bar's colour.
  const AreaListColumn* m = AreaListColumns.find('M');
  if ((area_at(index).flags & AREA_FLAG_HAS_UNREAD) && m && m->width > 0 && m->start >= 0)
    win_putc_at(row, m->start, bar ? r.bar_attr : r.highlight_attr, kMarkM);
}

// The callbacks of the browser.

void PaintAreaBar(list_browser* lb) {
  // The bar's colours are used only while drawing_current is 1. Code here that repaints the bar
  // outside the browser's own drawing sets it to 1 for the call and back to 0 afterwards.
  AreaBrowser& r = rec(lb);
  paint_line(r, static_cast<int32_t>(lb->current_row), lb->current_index, lb->drawing_current == 1);
}

void AreaListStatus(list_browser* lb) {
  AreaBrowser& r = rec(lb);
  if (AREAS.count() == 0) return;
  const Area& a = area_at(lb->current_index);
  // The id stays valid when a sort moves the area to another position; RepaintAreaList finds the
  // bar's area by it.
  r.bar_area_id = a.driver->area_id;
  r.bar_area_known = true;
  if (a.driver->msgbase_type == MT_SEPARATOR) {
    SetStatusLinef("%s", a.driver->description().c_str());
  } else if (!a.unusable.empty()) {
    // The first line of why: the driver's own, such as "A JAM msgbase
    // file could not be opened."
    SetStatusLinef("%s: cannot be used: %s", a.driver->echo_id().c_str(),
                   a.unusable.substr(0, a.unusable.find('\n')).c_str());
  } else {
    const uint32_t n = message_count(a);
    SetStatusLinef("%s: %u %s, %u %s, %u %s", a.driver->echo_id().c_str(), n,
                   LangText(n == 1 ? LANG_WORD_MSG : LANG_WORD_MSGS), a.unread, LangText(LANG_AREAS_UNREAD),
                   a.pm.second_count(), LangText(LANG_WORD_PERSONAL));
  }
  print_title(r);
  if (CFG->area_scroll_bar) {
    // The scroll bar call names no window and works on the active one, so the list window has to
    // be made active first.
    win_set_active(pair_for(r.row).list);
    win_scroll_bar(2, static_cast<int32_t>(AREAS.count()), static_cast<int32_t>(lb->last_index),
                   static_cast<int32_t>(lb->current_index), 0);
  }
}

// Paints the visible lines, then fills the rest of the window, and ends with the status line, so
// callers need not refresh that themselves.
void PaintAreaPage(list_browser* lb) {
  AreaBrowser& r = rec(lb);
  // The top line's index: with the bar on index 25 in row 10, the page starts at 15. The
  // comparison keeps the unsigned subtraction from wrapping below 0.
  const uint32_t first = lb->current_index > lb->current_row ? lb->current_index - lb->current_row : 0;
  uint32_t row = 0;
  for (; row <= lb->last_row && first + row <= lb->last_index; ++row)
    paint_line(r, static_cast<int32_t>(row), first + row, first + row == lb->current_index);
  // The list window covers height - 1 screen rows, two of them borders, which leaves height - 3
  // inside. The first row below the last area gets a closing line and the others blanks.
  const int32_t interior_rows = r.height - 3;
  for (int32_t k = static_cast<int32_t>(row); k < interior_rows; ++k) {
    if (k == static_cast<int32_t>(row))
      win_hrun(k, 0, r.border_attr, horizontal(r), r.width - 2);
    else
      win_hrun(k, 0, r.window_attr, ' ', r.width - 2);
  }
  AreaListStatus(lb);
}

void AreaListScroll(list_browser*, int32_t direction) { win_scroll(1, direction); }

// Runs before the browser moves the bar, so a search text does not outlive a move made with the
// cursor keys.
void ClearAreaSearch(list_browser* lb) {
  if (g_search.empty()) return;
  set_search("");
  print_title(rec(lb));
}

// Picks the bar's row so that it stands mid-page except near the ends. With last_row 20 and
// last_index 99, index 5 gets row 5, index 50 gets row 10 and index 95 gets row 20 - 4 = 16, so
// the page ends on the last area. current_index must not exceed last_index, and current_row comes
// out no larger than current_index.
void CenterAreaBar(list_browser* lb) {
  const uint32_t half = lb->last_row / 2;
  const uint32_t cur = lb->current_index;
  const uint32_t rest = lb->last_index - cur;
  if (half >= cur)
    lb->current_row = cur;
  else if (half < rest)
    lb->current_row = half;
  else if (rest == 0)
    lb->current_row = lb->last_row;
  else
    lb->current_row = lb->last_row - rest;
  PaintAreaPage(lb);
}

// Moves the bar to the next area that passes: first from below the bar to the end, then from the
// top through the entry after the bar. Of ten areas with the bar on 4 and only area 2 passing, 5
// to 9 fail and the second loop finds 2. If none passes, the bar goes one down, or to the top from
// the last entry.
template <typename Test>
void next_area(list_browser* lb, Test pass) {
  const uint32_t last = lb->last_index;
  const uint32_t cur = lb->current_index;
  for (uint32_t i = cur + 1; i <= last; ++i)
    if (pass(i)) {
      lb->current_index = i;
      CenterAreaBar(lb);
      return;
    }
  const uint32_t end = std::min(cur + 1, last);
  for (uint32_t i = 0; i <= end; ++i)
    if (pass(i)) {
      lb->current_index = i;
      CenterAreaBar(lb);
      return;
    }
  lb->current_index = cur >= last ? 0 : cur + 1;
  CenterAreaBar(lb);
}

void NextUnreadArea(list_browser* lb) {
  next_area(lb, [](uint32_t i) { return (area_at(i).flags & AREA_FLAG_HAS_UNREAD) != 0; });
}

void NextMatchingArea(list_browser* lb) {
  next_area(lb, [](uint32_t i) {
    if (is_separator(i)) return false;
    return strifind(g_search.c_str(), area_at(i).driver->echo_id().c_str()) != nullptr;
  });
}

// Each handle is looked up before it is unlinked, because a window may already be gone. Clearing
// the pair makes open_windows create a new one.
void unlink_pair(WindowPair& p) {
  if (p.list && win_find(p.list)) win_unlink(p.list);
  if (p.title && win_find(p.title)) win_unlink(p.title);
  p = WindowPair{};
}

// The title and list windows of the screen, and the headings.
void open_windows(AreaBrowser& r) {
  WindowPair& p = pair_for(r.row);
  // A pair made for another screen size (the terminal was resized while
  // it was hidden) is made again.
  if (p.title && p.list && (p.rows != kvid.screen_rows || p.cols != kvid.screen_cols || !win_find(p.title) ||
                            !win_find(p.list)))
    unlink_pair(p);
  // A kept pair was only hidden by AreaListClose, so it is shown again. The title is printed anew
  // because it may differ or still hold an old search text; the headings are not drawn again here.
  if (p.title && p.list) {
    win_unhide(p.title);
    win_print_in(p.title, 0, 0, r.window_attr, r.title);
    win_unhide(p.list);
  } else {
    p.rows = kvid.screen_rows;
    p.cols = kvid.screen_cols;
    p.title = win_open(r.row, 0, r.row, r.width - 1, 5, r.border_attr, r.window_attr, r.scroll_attr, -1);
    win_print_in(p.title, 0, 0, r.window_attr, r.title);
    // On 25 screen rows with row 0, height is 24: the title takes row 0, this window rows 1 to 23,
    // and the bottom row stays free.
    p.list = win_open(r.row + 1, 0, r.row + r.height - 1, r.width - 1, r.border_type, r.border_attr, r.window_attr,
                      r.scroll_attr, -1);
    struct Heading {
      char letter;
      const char* text;
      bool end_aligned;
    };
    // Decides the U heading, and FormatAreaLine the figures below it: 0 gives the last-read
    // position and other values the unread count. Only 0 and 1 have a heading.
    const int32_t count_kind = CFG->area_count_kind;
    const Heading headings[] = {
        {'A', LangText(LANG_AREAS_COL_AREA), false},
        {'D', LangText(LANG_AREAS_COL_DESC), false},
        {'C', LangText(LANG_AREAS_COL_MSGS), true},
        {'U', count_kind == 1 ? LangText(LANG_AREAS_COL_NEW) : (count_kind == 0 ? LangText(LANG_AREAS_COL_LAST) : nullptr),
         true},
        {'E', LangText(LANG_AREAS_COL_ECHOID), false},
        {'G', LangText(LANG_AREAS_COL_GROUP), false},
    };
    for (const Heading& h : headings) {
      const AreaListColumn* c = AreaListColumns.find(h.letter);
      if (!h.text || !c || c->width <= 0 || c->start < 0) continue;
      std::string text = h.text;
      // Layout columns count from the window's inside while border text counts from the border
      // itself, hence the extra 1.
      int32_t at = c->start + 1;
      if (h.letter == 'A') {
        const AreaListColumn* m = AreaListColumns.find('M');
        if (m && m->width > 0 && m->start == c->start + c->width) at = c->start + 2;
      } else if (h.letter == 'G' && c->width <= 2) {
        text = text.substr(0, 1);
      } else if (h.end_aligned) {
        // Puts the heading's last character over the column's last digit: with start 40, width 5
        // and a four-letter text, it begins at 42 and ends at 45, which is inside column 44.
        at = c->start + c->width + 1 - static_cast<int32_t>(text.size());
      }
      // A heading text longer than its column could start at or before the corner.
      if (at < 1) at = 1;
      win_border_text(text.c_str(), 0, at, r.heading_attr);
    }
  }
}

void AreaListOpen(list_browser* lb) {
  AreaBrowser& r = rec(lb);
  open_windows(r);
  WindowPair& p = pair_for(r.row);
  win_set_active(p.list);
  // A short list ends in a line under its last area.
  if (lb->last_row == lb->last_index && static_cast<int32_t>(lb->last_index) < r.height - 4)
    win_hrun(static_cast<int32_t>(lb->last_index) + 1, 0, r.window_attr, horizontal(r), r.width - 2);
  if (r.row == 0 && CFG->next_unread) {
    // next_area starts below the bar, so from the first area it would try that area itself almost
    // last. Starting from the last entry makes the search begin at the top.
    if (lb->current_index == 0) lb->current_index = lb->last_index;
    NextUnreadArea(lb);
  } else {
    CenterAreaBar(lb);
  }
}

// The columns again for the screen's width, when it changed since they
// were laid out: the description takes what the width gives.
void fit_columns() {
  // Takes the layout present at first use as made for the present width, so the columns are laid
  // out anew only after the width changes.
  if (g_columns_width == 0) g_columns_width = kvid.screen_cols;
  if (g_columns_width == kvid.screen_cols) return;
  AreaListColumns = InitialAreaListLayout();
  LayOutAreaList();
  g_columns_width = kvid.screen_cols;
}

// The sizes of the browser for the screen as it is.
void size_browser(AreaBrowser& r) {
  r.height = kvid.screen_rows - r.row - 1;
  r.width = kvid.screen_cols;
  // With 25 screen rows and row 0, height is 24 and last_row is at most 20, which gives 21 lines.
  // The max keeps a very low screen from turning into a huge unsigned number. last_index must be
  // set before this.
  r.last_row = std::min<uint32_t>(r.last_index, static_cast<uint32_t>(std::max(0, r.height - 4)));
  if (r.current_row > r.last_row) r.current_row = r.last_row;
}

// The terminal was resized: the screen and what lies under it, the status
// line and the background, are laid out again for the new size, with the
// bar on the same area. The reader's windows below are closed with the
// rest; the reader lays them out again when it is back.
void lay_out_again(list_browser* lb) {
  AreaBrowser& r = rec(lb);
  char text[sizeof status_text];
  // The status text is copied out and put back around the rebuilding of the main windows, so the
  // message shown survives it.
  std::memcpy(text, status_text, sizeof text);
  // This zeroes the kept handles before the other windows are closed, so open_windows below
  // creates new windows instead of showing closed ones. The sizes must be worked out before that
  // call, which reads them.
  FreeAreaListWindows();
  if (kwin.active) win_close_all();
  OpenMainWindows();
  std::memcpy(status_text, text, sizeof text);
  ResolveScreenMargins();
  ResolveHeaderColumns();
  fit_columns();
  size_browser(r);
  open_windows(r);
  win_set_active(pair_for(r.row).list);
  if (lb->last_row == lb->last_index && static_cast<int32_t>(lb->last_index) < r.height - 4)
    win_hrun(static_cast<int32_t>(lb->last_index) + 1, 0, r.window_attr, horizontal(r), r.width - 2);
  CenterAreaBar(lb);
  lb->drawing_current = 1;
  PaintAreaBar(lb);
  lb->drawing_current = 0;
  PaintStatusLine();
}

// Compares the sizes stored in the record with the same sums that size_browser and PickArea use.
// If one formula changes, all three must, or each idle tick would lay the screen out again.
bool screen_resized(const AreaBrowser& r) {
  kvid.refresh_state();
  return r.height != kvid.screen_rows - r.row - 1 || r.width != kvid.screen_cols;
}

// Hides the windows and keeps their handles, so that the next PickArea can show them again.
// win_hide works on the active window, so each is made active first.
void AreaListClose(list_browser* lb) {
  AreaBrowser& r = rec(lb);
  WindowPair& p = pair_for(r.row);
  if (p.list) {
    win_set_active(p.list);
    win_hide();
  }
  if (p.title) {
    win_set_active(p.title);
    win_hide();
  }
}

// Puts the bar on `target` as a typed search or number asks.
void move_to(list_browser* lb, uint32_t target) {
  // The old line is repainted without the bar while current_index still points at it.
  if (target != lb->current_index) {
    lb->drawing_current = 0;
    PaintAreaBar(lb);
  }
  // Relies on current_row being no larger than current_index; otherwise this unsigned difference
  // wraps.
  const uint32_t first = lb->current_index - lb->current_row;
  // A target on the page moves only the bar: with first 15 and last_row 20, target 30 goes to row
  // 15 and the page stays still. A target outside it is centred.
  if (target >= first && target <= first + lb->last_row) {
    lb->current_row = target - first;
    lb->current_index = target;
    PaintAreaPage(lb);
  } else {
    lb->current_index = target;
    CenterAreaBar(lb);
  }
}

// The list was sorted: number the areas again and find the bar's area.
void resort_keeping(list_browser* lb, uint32_t area_id) {
  // Only current_index is set afterwards, to 0 if the id is no longer in the list. The caller
  // still has to bring current_row into line and repaint.
  AREAS.sort(nullptr);
  NumberAreas();
  const int i = AREAS.find_area_id(area_id);
  lb->current_index = i < 0 ? 0 : static_cast<uint32_t>(i);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Applies one key to the search text, then tries the text as an area number, as the beginning of
// an echo id and as a part of one, in that order. When nothing matches, the bar stays and the text
// is kept.
void typed_search(list_browser* lb, kkey key) {
  AreaBrowser& r = rec(lb);
  if (key == kBackspace) {
    if (!g_search.empty()) g_search.pop_back();
  } else {
    char c = static_cast<char>(key & 0xFF);
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    if (c == ' ') c = '_';
    g_search.push_back(c);
  }
  set_search(g_search);
  print_title(r);
  // Taken before the list is sorted, since the bar's position may then belong to another area.
  const uint32_t under_bar = area_at(lb->current_index).driver->area_id;
  if (g_search.empty()) {
    resort_keeping(lb, under_bar);
    CenterAreaBar(lb);
    return;
  }
  // Reads the leading digits. It stops once the value reaches 100000000, so the largest result is
  // 999999999 and 32 bits cannot overflow.
  uint32_t n = 0;
  for (size_t k = 0; k < g_search.size() && is_digit(g_search[k]) && n < 100000000; ++k)
    n = n * 10 + static_cast<uint32_t>(g_search[k] - '0');
  if (n != 0) {
    // Only the first two characters decide here: "12AB" still looks for board 12, while "1A" is
    // taken as a name. If no area has that board, the text is searched as a name.
    if (CFG->area_board_numbers && (g_search.size() < 2 || is_digit(g_search[1]))) {
      for (uint32_t i = 0; i < AREAS.count(); ++i)
        if (!is_separator(i) && area_at(i).driver->board == n) {
          move_to(lb, i);
          return;
        }
      // In the other numbering a single non-digit makes the whole text a name, so "12AB" is not
      // area 12.
      n = 0;
    } else if (std::any_of(g_search.begin(), g_search.end(), [](char c) { return !is_digit(c); })) {
      n = 0;
    }
  }
  if (n >= 1 && n <= AREAS.count()) {
    for (uint32_t i = 0; i < AREAS.count(); ++i)
      if (AreaNumber(i) == static_cast<int32_t>(n)) {
        move_to(lb, i);
        return;
      }
    // Separators take list positions but no numbers: with 10 entries of which 2 are separators, 9
    // passes the range test and belongs to no area. The bar then stays where it is.
    move_to(lb, lb->current_index);
    return;
  }
  // The first echo id beginning with the text, else the first holding it.
  int found = -1;
  for (uint32_t i = 0; i < AREAS.count() && found < 0; ++i) {
    const char* e = area_at(i).driver->echo_id().c_str();
    // A match at the pointer itself means that the echo id begins with the text.
    if (!is_separator(i) && strifind(g_search.c_str(), e) == e) found = static_cast<int>(i);
  }
  for (uint32_t i = 0; i < AREAS.count() && found < 0; ++i)
    if (!is_separator(i) && strifind(g_search.c_str(), area_at(i).driver->echo_id().c_str()))
      found = static_cast<int>(i);
  if (found < 0) return;
  resort_keeping(lb, area_at(static_cast<uint32_t>(found)).driver->area_id);
  // The bar moves from where it stood before the sort.
  const uint32_t target = lb->current_index;
  const int bar_now = AREAS.find_area_id(under_bar);
  // The bar is first put back on its old area, so that move_to can clear the right line and judge
  // the page from there.
  lb->current_index = bar_now < 0 ? 0 : static_cast<uint32_t>(bar_now);
  if (lb->current_row > lb->current_index) lb->current_row = lb->current_index;
  move_to(lb, target);
}

// The menu's answer picks the areas: 1 takes the whole list, 2 the areas flagged unread, 3 the one
// under the bar, and 99 does nothing. Heat sets each chosen area's highwater mark and zap resets
// it.
void heat_or_zap(list_browser* lb, bool heat) {
  KMnu menu;
  const int32_t what = heat ? HeatAreasMenu(menu) : ZapAreasMenu(menu);
  if (what == 99) return;
  const char* label = LangText(LANG_STATUS_SCANNING_AREA);
  // The label's first character is passed over; the test keeps the pointer from running beyond an
  // empty text.
  if (*label) ++label;
  for (uint32_t i = 0; i < AREAS.count(); ++i) {
    Area& a = area_at(i);
    // Only the areas chosen: a mark moved elsewhere would make the tosser
    // pass over mail it has not sent yet.
    const bool treat = what == 1 || (what == 2 && (a.flags & AREA_FLAG_HAS_UNREAD)) ||
                       (what == 3 && i == lb->current_index);
    if (!treat) continue;
    SetStatusLinef("%s %s", label, a.driver->echo_id().c_str());
    if (heat)
      a.driver->set_highwater();
    else
      a.driver->reset_highwater();
  }
}

// Runs what the scan menu returns: 6 to 9 are packet entries, 99 is no choice, and other values go
// to AreaListScan as its scan kind.
void area_work(list_browser* lb) {
  KMnu menu;
  const int32_t kind = ScanAreasMenu(menu, g_pm_flag != 0);
  if (kind != 99) {
    ShowInfoWindow(LangText(LANG_WAIT_BOX));
    // Both names of the bar's area are kept now, since the work below can sort the list.
    const std::string echoid = area_at(lb->current_index).driver->echo_id();
    const uint32_t bar_id = area_at(lb->current_index).driver->area_id;
    int32_t changed = 0;
    switch (kind) {
      case 6:
        changed = RunPacketEntry(packet_entries().export_qwk) > 0;
        break;
      case 7:
        changed = RunPacketEntry(packet_entries().import_qwk) > 0;
        break;
      case 8:
        changed = RunPacketEntry(packet_entries().export_soup) > 0;
        break;
      case 9:
        changed = RunPacketEntry(packet_entries().import_soup) > 0;
        break;
      default:
        if (!OPTIONS.quiet) LOG.printf("- AreaScan from arealist");
        changed = AreaListScan(AREAS, kind, static_cast<int32_t>(lb->current_index), g_pm_flag, &g_pm_total,
                               &g_pm_areas, nullptr);
        break;
    }
    ShowInfoWindow(nullptr);
    const int i = AREAS.find_area_id(bar_id);
    // A scan leaves the last area it visited as the current one, so the bar's area is made current
    // again.
    if (i >= 0) AREAS.set_current(static_cast<uint32_t>(i));
    if (changed) {
      AREAS.sort(nullptr);
      NumberAreas();
      // Looked up by echo id first; the area id serves when that finds nothing or the echo id is
      // empty.
      int at = AREAS.find_echoid(echoid.c_str());
      if (at < 0 || echoid.empty()) at = AREAS.find_area_id(bar_id);
      lb->current_index = at < 0 ? 0 : static_cast<uint32_t>(at);
      CenterAreaBar(lb);
    }
    if (g_pm_flag) {
      if (g_pm_total > 0)
        ShowInfoWindowf(LangText(LANG_PM_FOUND), static_cast<unsigned>(g_pm_total), g_pm_total == 1 ? "" : "s",
                        static_cast<unsigned>(g_pm_areas), g_pm_areas == 1 ? "" : "s");
      else
        ShowInfoWindow(LangText(LANG_PM_NONE_FOUND));
      kbd_wait_ms(kPmNoticeMs);
      ShowInfoWindow(nullptr);
    }
  }
  // Cleared even when the menu was left without a choice, so that a later plain scan does not look
  // for personal mail.
  g_pm_flag = 0;
}

// A separator cannot be picked: the key is offered to the macros, else it beeps, and leave stays
// unset. On a real area the search text is dropped, so it is not there at the next opening.
void select_or_beep(list_browser* lb, kkey key, bool& leave) {
  if (is_separator(lb->current_index)) {
    if (!RunMacro(key, KC_AREA_LIST)) ErrorBeep();
    return;
  }
  set_search("");
  leave = true;
}

void unbound(kkey key) {
  if (!RunMacro(key, KC_AREA_LIST)) ErrorBeep();
}

// Returns 0 to end the browser and 1 to go on. The key is taken away by setting *keyp to 0; a
// cursor key stored there instead goes back to the browser to carry out.
int32_t AreaListKey(list_browser* lb, kkey* keyp) {
  const kkey original = *keyp;
  kkey key = original;
  *keyp = 0;
  // A changed terminal size is noticed here, between keys, where the whole screen can be rebuilt.
  if (key == KKEY_IDLE_TICK) {
    if (screen_resized(rec(lb))) lay_out_again(lb);
    HandleKeyIdle(CMD_AREALIST_QUIT_NOW);
    return 1;
  }
  // Once the input has ended no key can arrive, so this is turned into a quit instead of waiting
  // on.
  if (key == KKEY_NONE && kbd_input_gone()) key = CMD_AREALIST_QUIT_NOW;
  CmdCode cmd = 0;
  // Values from 0xFEE0 up are already command codes and skip the lookup. Lower ones are folded to
  // lower case first; the macros still get the key as typed through original where a selection
  // fails.
  if (key < 0xFEE0) {
    key = kbd_key_tolower(key);
    if (key == kEsc && g_picker_row != 0)
      cmd = CMD_AREALIST_CANCEL;
    else
      cmd = LookupKey(AreaListKeys, key);
  } else {
    cmd = key;
  }
  // Without a terminal nobody can answer the quit question: the Esc the
  // console offers once its input is used up ends the program as the end of
  // a terminal's input does.
  if (cmd == CMD_AREALIST_ASK_QUIT && !kkbd.last_from_queue && !platform::console().is_terminal())
    cmd = CMD_AREALIST_QUIT_NOW;
  bool leave = false;
  switch (cmd) {
    case CMD_AREALIST_CANCEL:
      lb->caller_word2 = 1;
      select_or_beep(lb, original, leave);
      break;
    case CMD_AREALIST_ASK_QUIT: {
      KMnu menu;
      const int32_t answer = AskQuit(menu);
      kkbd.quit = answer;
      lb->caller_word2 = answer;
      if (answer == kQuitAnswered) {
        set_search("");
        leave = true;
      }
      break;
    }
    case CMD_AREALIST_TOGGLE_BOARDS:
      CFG->area_board_numbers = !CFG->area_board_numbers;
      PaintAreaPage(lb);
      break;
    case CMD_AREALIST_SHELL:
      RunShellCommand("", LangText(LANG_SHELL_BANNER), 7, 1, 1, 0);
      break;
    // The four go commands hand the browser the matching cursor key, so a rebound key moves the
    // bar just as the original one does.
    case CMD_AREALIST_GO_FIRST: *keyp = kHome; break;
    case CMD_AREALIST_GO_LAST: *keyp = kEnd; break;
    case CMD_AREALIST_GO_DOWN: *keyp = kDown; break;
    case CMD_AREALIST_GO_UP: *keyp = kUp; break;
    case CMD_AREALIST_HEAT: heat_or_zap(lb, true); break;
    case CMD_AREALIST_ZAP: heat_or_zap(lb, false); break;
    case CMD_AREALIST_NEXT_UNREAD:
      set_search("");
      print_title(rec(lb));
      NextUnreadArea(lb);
      break;
    case CMD_AREALIST_NEXT_MATCH: NextMatchingArea(lb); break;
    case CMD_AREALIST_QUIT_NOW:
      kkbd.quit = 1;
      // A caller_word2 other than 0 makes PickArea return -1 instead of an area.
      lb->caller_word2 = 1;
      set_search("");
      leave = true;
      break;
    case CMD_AREALIST_SCAN_PERSONAL:
      g_pm_flag = 1;
      g_pm_total = 0;
      g_pm_areas = 0;
      area_work(lb);
      break;
    case CMD_AREALIST_SCAN: area_work(lb); break;
    case CMD_AREALIST_SELECT: select_or_beep(lb, original, leave); break;
    case CMD_AREALIST_STOP_SOUND: PlayEventSound(kEventStopSound); break;
    case CMD_AREALIST_TOGGLE_UNREAD:
      area_at(lb->current_index).flags ^= AREA_FLAG_HAS_UNREAD;
      // Repaints just this line, with the bar's colours, to show the changed mark.
      lb->drawing_current = 1;
      PaintAreaBar(lb);
      lb->drawing_current = 0;
      break;
    case CMD_AREALIST_TOUCH_NETSCAN: TouchNetscan(1); break;
    case CMD_AREALIST_NOOP: break;
    case CMD_AREALIST_SAVE_MARKS:
      ShowInfoWindow(LangText(LANG_WAIT_BOX));
      AREAS.write_last_list();
      ShowInfoWindow(nullptr);
      break;
    default: {
      // Command codes not handled above must not reach the search, where their low byte could pass
      // for a typed character.
      if (key >= KKEY_COMMAND_FIRST) {
        unbound(key);
        break;
      }
      const char c = static_cast<char>(key & 0xFF);
      // Keys without a character have a low byte of 0 and fail this test. Backspace is let through
      // separately, also when the text is full.
      const bool printable = static_cast<unsigned char>(c) >= 32 && c != 0x7F;
      if (key == kBackspace || (printable && g_search.size() < kSearchMax))
        typed_search(lb, key);
      else
        unbound(key);
      break;
    }
  }
  return leave ? 0 : 1;
}

}  // namespace

// Gives 0 for a separator, for a position beyond the list and while no numbers are made.
int32_t AreaNumber(uint32_t index) { return index < g_numbers.size() ? g_numbers[index] : 0; }

// Numbers the areas in list order and passes over separators: area, separator, area gives 1, 0, 2.
// Needed again after each sort.
void NumberAreas() {
  g_numbers.assign(AREAS.count(), 0);
  int32_t n = 0;
  for (uint32_t i = 0; i < AREAS.count(); ++i)
    if (!is_separator(i)) g_numbers[i] = ++n;
}

const std::string& AreaSearchText() { return g_search; }

// Builds one line, as wide as the window's inside, from blanks and the columns of the layout. An
// area not yet scanned shows "-" for its counts, so it cannot be mistaken for an empty one.
std::string FormatAreaLine(uint32_t index) {
  const int32_t width = std::max<int32_t>(0, kvid.screen_cols - 2);
  std::string line(static_cast<size_t>(width), ' ');
  const Area& a = area_at(index);
  const kmb_area& d = *a.driver;
  const bool scanned = (a.flags & AREA_FLAG_SCANNED) != 0;
  // An area whose base could not be opened has no counts: it says so.
  const bool unusable = !a.unusable.empty();
  const AreaListLayout& cols = AreaListColumns;
  put_column(line, cols.find('A'), number_text(CFG->area_board_numbers ? d.board : static_cast<uint32_t>(AreaNumber(index))),
             true);
  put_column(line, cols.find('M'), (a.flags & AREA_FLAG_HAS_UNREAD) ? std::string(1, static_cast<char>(kMarkM)) : " ",
             false);
  put_column(line, cols.find('D'), d.description(), false);
  put_column(line, cols.find('C'), unusable ? LangText(LANG_DATE_NONE) : scanned ? number_text(message_count(a)) : "-",
             true);
  put_column(line, cols.find('P'), a.pm.second_count() ? std::string(1, static_cast<char>(kMarkP)) : " ", false);
  put_column(line, cols.find('U'),
             unusable  ? LangText(LANG_DATE_NONE)
             : scanned ? number_text(CFG->area_count_kind != 0 ? a.unread : d.lastread_index)
                       : "-",
             true);
  put_column(line, cols.find('N'), (a.flags & AREA_FLAG_UNREAD_CHANGED) ? std::string(1, static_cast<char>(kMarkN)) : " ",
             false);
  put_column(line, cols.find('E'), d.echo_id(), false);
  const AreaListColumn* g = cols.find('G');
  std::string group;
  // With the top bit set, the group is a number: 0x8005 shows as 5, but only in a column wider
  // than 2. Otherwise only the values 'A' to 'Z' show, as that letter.
  if (d.group & 0x8000) {
    if (g && g->width > 2) group = number_text(d.group & 0x7FFF);
  } else if (d.group >= 'A' && d.group <= 'Z') {
    group = std::string(1, static_cast<char>(d.group));
  }
  put_column(line, g, group, true);
  return line;
}

// Runs the screen and returns the id of the chosen area, or -1 when the list is empty or was left
// without a choice. In the latter case *area_id still receives the id of the area under the bar. A
// start id that is not in the list puts the bar at the top.
int32_t PickArea(const char* title, int32_t row, uint32_t* area_id) {
  PlayEventSound(kEventAreaList);
  if (AREAS.count() == 0) return -1;
  SetSemaphoreCheck(CheckSemaphores);
  const int32_t* c = &CFG->colours[COLOUR_AREA];
  // The screen size is read before the columns and the record are worked out from it.
  kvid.refresh_state();
  fit_columns();
  AreaBrowser r;
  r.row = row;
  r.height = kvid.screen_rows - row - 1;
  r.width = kvid.screen_cols;
  r.border_type = c[SLOT_BORDER_TYPE];
  r.border_attr = c[SLOT_BORDER];
  r.window_attr = c[SLOT_WINDOW];
  r.heading_attr = c[SLOT_TEXT];
  r.bar_attr = c[SLOT_BAR];
  r.highlight_attr = c[SLOT_HIGHLIGHT];
  r.scroll_attr = c[SLOT_SCROLL_BAR];
  r.title = title ? title : "";
  r.help_category = kHelpAreaList;
  r.last_index = AREAS.count() - 1;
  r.last_row = std::min<uint32_t>(r.last_index, static_cast<uint32_t>(std::max(0, r.height - 4)));
  const int at = area_id ? AREAS.find_area_id(*area_id) : -1;
  r.current_index = at < 0 ? 0 : static_cast<uint32_t>(at);
  r.wrap_around = CFG->list_wrap;
  r.caller_word2 = 0;
  own_msg_mark = ' ';
  g_picker_row = row;
  NumberAreas();
  list_browser_ops ops;
  ops.open = AreaListOpen;
  ops.close = AreaListClose;
  ops.before_move = ClearAreaSearch;
  ops.after_current_drawn = AreaListStatus;
  ops.draw_line = PaintAreaBar;
  ops.draw_page = PaintAreaPage;
  ops.scroll = AreaListScroll;
  ops.key = AreaListKey;
  // Kept and put back after the browser ends, so that a picker opened while another list is
  // running does not lose the outer one's state.
  const int32_t shown_before = area_list_shown;
  list_browser* browser_before = area_list_browser;
  area_list_shown = row == 0 ? 1 : 0;
  area_list_browser = &r;
  browse_list(&r, &ops);
  area_list_shown = shown_before;
  area_list_browser = browser_before;
  g_numbers.clear();
  // The list can be shorter than when the browser began, so the index is held to its last entry.
  const uint32_t id = area_at(std::min(r.current_index, AREAS.count() - 1)).driver->area_id;
  if (r.caller_word2) {
    if (area_id) *area_id = id;
    return -1;
  }
  return static_cast<int32_t>(id);
}

// Redraws the running screen after the list changed elsewhere; without one it does nothing. The
// bar follows its area by id, and if that area is gone it keeps its position.
void RepaintAreaList() {
  if (!area_list_browser) return;
  list_browser* lb = area_list_browser;
  AreaBrowser& r = rec(lb);
  NumberAreas();
  if (r.bar_area_known) {
    const int i = AREAS.find_area_id(r.bar_area_id);
    if (i >= 0) lb->current_index = static_cast<uint32_t>(i);
  }
  if (lb->current_row > lb->current_index) lb->current_row = lb->current_index;
  WindowPair& p = pair_for(r.row);
  if (p.list) win_set_active(p.list);
  CenterAreaBar(lb);
  lb->drawing_current = 1;
  PaintAreaBar(lb);
  lb->drawing_current = 0;
}

// Unlinks both pairs and zeroes the handles, which is what makes open_windows create windows
// again. The stored sizes need no reset, as they are compared only when both handles are set.
void FreeAreaListWindows() {
  for (WindowPair* p : {&g_main_windows, &g_picker_windows}) {
    if (p->list) win_unlink(p->list);
    if (p->title) win_unlink(p->title);
    p->list = p->title = 0;
  }
}
