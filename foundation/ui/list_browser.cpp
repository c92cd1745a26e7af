/*
 * Runs a scrolling list in the active window: keys move a highlight and the caller's callbacks do
 * the drawing. The state is an index and a row in the list_browser, kept in step so that index
 * minus row is the entry on the top row. Each pass of the loop draws the highlighted line, waits
 * for a key, tries it as a movement and otherwise offers it to the caller's key handler. Movements
 * leave drawing the new highlight to the next pass.
 */
#include "foundation/ui/list_browser.h"

#include <algorithm>

#include "foundation/ui/help_categories.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kmou.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/win_text.h"

namespace {

constexpr kkey kUp = 0x4800, kDown = 0x5000, kPgUp = 0x4900, kPgDn = 0x5100, kHome = 0x4700,
               kEnd = 0x4F00, kCtrlUp = 0x8D00, kCtrlDown = 0x9100;

struct Browse {
  list_browser* lb;
  const list_browser_ops* ops;

  // The line under the highlight, drawn normal before the highlight leaves it.
  void old_line() {
    // Must run before index or row change, since the callback is given only the list_browser and
    // finds the line to draw there.
    lb->drawing_current = 0;
    win_goto(static_cast<int32_t>(lb->current_row), 0);
    kmou.hide();
    if (ops->draw_line) ops->draw_line(lb);
    kmou.show();
  }
  void page() {
    kmou.hide();
    if (ops->draw_page) ops->draw_page(lb);
    kmou.show();
  }
  void scroll(int32_t direction) {
    kmou.hide();
    if (ops->scroll) ops->scroll(lb, direction);
    kmou.show();
  }

  // A window of one row still moves one line per page key.
  uint32_t page_step() const { return std::max<uint32_t>(lb->last_row, 1); }
  bool fills_window() const { return lb->last_index - lb->first_index > lb->last_row; }

  void home() {
    uint32_t& c = lb->current_index;
    uint32_t& r = lb->current_row;
    if (c <= lb->first_index) return;
    old_line();
    // Taken before both values are overwritten: index 3 on row 3 with first index 0 is already on
    // the first page, which then needs no redraw.
    bool on_page = c - r == lb->first_index;
    c = lb->first_index;
    r = 0;
    if (!on_page) page();
  }

  void end() {
    uint32_t& c = lb->current_index;
    uint32_t& r = lb->current_row;
    const uint32_t L = lb->last_index, R = lb->last_row;
    if (c < L) {
      old_line();
      if (L - c <= R - r) {
        r += L - c;
        c = L;
      } else {
        // With last index 50 and bottom row 9, index 5 jumps to entry 50 on row 9. With last index
        // 8, index 5 on row 8 gives row 3, and entry 5 heads the page.
        r = std::min(L - c, R);
        c = L;
        page();
      }
    } else if (c == L && r < R && fills_window()) {
      r = R;
      page();
    }
  }

  void up() {
    uint32_t& c = lb->current_index;
    uint32_t& r = lb->current_row;
    if (r > 0) {
      old_line();
      --c;
      --r;
    } else if (c > lb->first_index) {
      old_line();
      --c;
      scroll(0);
    } else if (lb->wrap_around) {
      end();
    }
  }

  void down() {
    uint32_t& c = lb->current_index;
    uint32_t& r = lb->current_row;
    if (c < lb->last_index) {
      old_line();
      ++c;
      if (r < lb->last_row)
        ++r;
      else
        scroll(1);
    } else if (lb->wrap_around) {
      home();
    }
  }

  void page_up() {
    uint32_t& c = lb->current_index;
    uint32_t& r = lb->current_row;
    if (r > 0) {
      old_line();
      c -= r;
      r = 0;
    } else if (c > lb->first_index) {
      old_line();
      // With a page step of 9, index 20 becomes 11 and entry 20 stays visible on the bottom row.
      // The minimum keeps the unsigned index from passing the first entry.
      c -= std::min(c - lb->first_index, page_step());
      page();
    }
  }

  void page_down() {
    uint32_t& c = lb->current_index;
    uint32_t& r = lb->current_row;
    const uint32_t L = lb->last_index, R = lb->last_row;
    if (r < R) {
      if (c + (R - r) <= L && c + (R - r) >= c) {
        old_line();
        c += R - r;
        r = R;
      } else if (c < L) {
        old_line();
        r += L - c;
        c = L;
      } else if (fills_window()) {
        r = R;
        page();
      }
    } else if (c < L) {
      old_line();
      uint32_t step = page_step();
      if (L - c >= step) {
        c += step;
      } else {
        r = L - c;
        c = L;
      }
      page();
    }
  }

  void ctrl_up() {
    uint32_t& c = lb->current_index;
    // The row stays put while the entries move under it, until the first entry reaches the top
    // row.
    if (c - lb->current_row == lb->first_index) return;
    old_line();
    --c;
    page();
  }

  void ctrl_down() {
    uint32_t& c = lb->current_index;
    if (c >= lb->last_index) return;
    old_line();
    ++c;
    page();
  }

  // Carries out a key of the table; false when it is not one of them.
  bool movement(kkey k) {
    switch (k) {
      case kHome:
      case kUp:
      case kPgUp:
      case kEnd:
      case kDown:
      case kPgDn:
        if (ops->before_move) ops->before_move(lb);
        if (k == kHome) home();
        else if (k == kUp) up();
        else if (k == kPgUp) page_up();
        else if (k == kEnd) end();
        else if (k == kDown) down();
        else page_down();
        return true;
      case kCtrlUp:
        ctrl_up();
        return true;
      case kCtrlDown:
        ctrl_down();
        return true;
      default:
        return false;
    }
  }
};

}  // namespace

int32_t browse_list(list_browser* lb, const list_browser_ops* ops) {
  Browse b{lb, ops};
  if (ops->open) ops->open(lb);
  bool pushed = lb->help_category != 0 && help_push(lb->help_category) == WERR_NONE;
  bool ended = false;
  while (!ended) {
    win_goto(static_cast<int32_t>(lb->current_row), 0);
    lb->drawing_current = 1;
    kmou.hide();
    if (ops->draw_line) ops->draw_line(lb);
    kmou.show();
    lb->drawing_current = 0;
    if (ops->after_current_drawn) ops->after_current_drawn(lb);
    kkey key;
    for (;;) {
      key = kbd_read(1);
      if (key != KKEY_IDLE_TICK) break;
      kkey tick = key;
      // The handler gets a copy and its result is dropped, so an idle tick cannot end the run or
      // become another key.
      if (ops->key) ops->key(lb, &tick);
    }
    while (key) {
      if (b.movement(key)) break;
      if (ended) break;
      if (!ops->key) {  // nothing could ever end the run otherwise
        ended = true;
        break;
      }
      kkey given = key;
      // The handler may put another key in place, which goes round this loop again; 0 leaves the
      // loop. If it returns 0 with a movement key, that move is still made before the run ends.
      if (ops->key(lb, &key) == 0) ended = true;
      // A handler that hands a key it does not know back unchanged would get
      // it again for ever: the key counts as not used.
      if (key == given) break;
    }
  }
  if (pushed) help_pop();
  if (ops->close) ops->close(lb);
  // Read after the close callback, which can therefore still set the result.
  return lb->result;
}
