/*
 * Builds trees of menus and runs them from the keyboard. menu_begin, menu_item and menu_end link
 * records under kwin.root_menu while two level counters in kwin check that the calls nest
 * properly. menu_run then opens the window, draws the items and loops: each key goes through
 * on_key, which moves the highlight, chooses an item or ends the run by way of an Outcome.
 * Choosing an item with a sub-menu calls menu_run again for it, and the result code tells the
 * parent whether to stay, move sideways or close as well. A top-level tree is freed when its run
 * ends, so it runs once.
 */
#include "foundation/ui/menu_engine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "foundation/ui/help_categories.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kmou.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/win_frame.h"
#include "foundation/ui/win_text.h"

// Set when an item ends a menu. It is kept apart from menu_run's return value, which may be a
// MENU_RESULT_ code instead of a tag.
int32_t menu_last_tag = -1;
// Above 0 while choose runs a sub-menu, so that menu_run does not reset menu_last_tag there.
int32_t menu_run_depth = 0;
// 0 only while run_menu draws all items for the first time, which holds back their descriptions.
int32_t menu_drawn_once = 1;
int32_t help_link_mode = 0;

namespace {

// The high byte is the scan code and the low byte the character, which is 0 for keys such as the
// arrows; on_key relies on this split.
constexpr kkey kEsc = 0x011B, kEnter = 0x1C0D, kHome = 0x4700, kEnd = 0x4F00, kUp = 0x4800,
               kDown = 0x5000, kLeft = 0x4B00, kRight = 0x4D00, kPgUp = 0x4900, kPgDn = 0x5100;

int32_t text_len(const char* s) { return s ? static_cast<int32_t>(std::strlen(s)) : 0; }

int32_t border_of(const menu_rec* m) { return m->border_type == 5 ? 0 : 1; }

// Columns 10 to 29 with a border leave 18. The result is negative for a menu begun with size 0,
// and menu_item adds the difference.
int32_t interior_width(const menu_rec* m) { return m->col2 - m->col1 + 1 - 2 * border_of(m); }
int32_t interior_height(const menu_rec* m) { return m->row2 - m->row1 + 1 - 2 * border_of(m); }

bool selectable(const menu_item_rec* it) { return !(it->flags & ITEM_DISABLED); }

bool any_selectable(const menu_rec* m) {
  for (const menu_item_rec* it = m->last_item; it; it = it->next)
    if (selectable(it)) return true;
  return false;
}

// The item added first: the end of the list that starts at the newest.
menu_item_rec* first_added(menu_rec* m) {
  // next leads to older items and prev to newer ones, so walking prev from here visits the items
  // in the order of adding.
  menu_item_rec* it = m->last_item;
  while (it && it->next) it = it->next;
  return it;
}

bool belongs_to(const menu_rec* m, const menu_item_rec* item) {
  for (const menu_item_rec* it = m->last_item; it; it = it->next)
    if (it == item) return true;
  return false;
}

// Frees sub-menus before the items that own them. Texts, titles and descriptions are the caller's
// pointers and are left alone.
void free_menu(menu_rec* m) {
  if (!m) return;
  menu_item_rec* it = m->last_item;
  while (it) {
    menu_item_rec* next = it->next;
    free_menu(it->sub_menu);
    delete it;
    it = next;
  }
  delete m;
}

// Takes a top-level tree off the root stack and frees it; the next older
// tree becomes root and current again.
void free_tree(menu_rec* top) {
  // On the stack prev is the older tree and next the newer one.
  if (top->next) top->next->prev = top->prev;
  if (top->prev) top->prev->next = top->next;
  if (kwin.root_menu == top) kwin.root_menu = top->prev;
  if (kwin.current_menu == top || !kwin.current_menu) kwin.current_menu = kwin.root_menu;
  free_menu(top);
}

// Searches depth first from the newest item, each item before its sub-menu. If a tag occurs twice,
// the first match in that order is returned.
menu_item_rec* find_in(menu_rec* m, int32_t tag) {
  for (menu_item_rec* it = m->last_item; it; it = it->next) {
    if (it->tag == tag) return it;
    if (it->sub_menu) {
      if (menu_item_rec* found = find_in(it->sub_menu, tag)) return found;
    }
  }
  return nullptr;
}

menu_item_rec* find_tag_in_menu(menu_rec* m, int32_t tag) {
  for (menu_item_rec* it = m->last_item; it; it = it->next)
    if (it->tag == tag) return it;
  return nullptr;
}

// Runs a handler so that it may open windows and run menus of its own: the
// current menu, the active window and the help category come back after it.
void call_handler(win_handler h) {
  if (!h) return;
  // A menu run by the handler leaves the root as current when it is freed, while the menu
  // interrupted here may be a sub-menu, so the pointer is saved. For the window the handle is
  // saved, since the handler may close windows and change which one is active.
  menu_rec* menu = kwin.current_menu;
  int32_t active = kwin.active ? kwin.active->handle : 0;
  // The pop is tied to this push: if the push failed, popping would remove an entry that belongs
  // to someone else.
  bool pushed = help_push_current() == WERR_NONE;
  kmou.hide();
  h();
  if (active && (!kwin.active || kwin.active->handle != active)) win_activate(active);
  if (pushed) help_pop();
  kwin.current_menu = menu;
  kmou.show();
}

// One menu being run: its window and the window that was active before.
struct Run {
  menu_rec* m;
  int32_t handle = 0;       // the menu's own window; 0 for an inline menu
  int32_t prev_handle = 0;  // active before the menu window opened
  bool closed = false;
  bool pulldown_mode = false;
};

void draw_item(Run& run, menu_item_rec* it, bool highlighted) {
  menu_rec* m = run.m;
  // Once the window is closed, drawing would land in whichever window is active now.
  if (run.closed) return;
  // win_goto and win_put_cells take no handle, so the menu's window has to be the active one. An
  // inline menu has handle 0 and draws into the window that is active already.
  if (run.handle && (!kwin.active || kwin.active->handle != run.handle)) win_activate(run.handle);
  int32_t len = text_len(it->text);
  // With bar_width 20 and text_position 1, "Save" takes cells 1 to 4 and the rest are blanks. With
  // bar_width 0 just the text is drawn. The clamp keeps the loop within cells.
  int32_t w = m->bar_width ? m->bar_width : len;
  w = std::clamp(w, 0, 128);
  uint16_t cells[128];
  bool quick_done = false;
  for (int32_t i = 0; i < w; ++i) {
    int32_t t = i - m->text_position;
    uint8_t ch = (t >= 0 && t < len) ? static_cast<uint8_t>(it->text[t]) : ' ';
    int32_t attr;
    if (highlighted) {
      attr = m->bar_attr;
    } else if (!selectable(it)) {
      // Only the first character equal to quick_char gets the quick colour, and here the case must
      // match, unlike in quick_select. Disabled and highlighted items don't show it.
      attr = m->disabled_attr;
    } else if (!quick_done && it->quick_char && ch == static_cast<uint8_t>(it->quick_char)) {
      attr = m->quick_attr;
      quick_done = true;
    } else {
      attr = m->text_attr;
    }
    cells[i] = vid_make_cell(attr, ch);
  }
  kmou.hide();
  if (win_goto(it->row, it->col) == WERR_NONE && w > 0) win_put_cells(it->row, it->col, cells, w);
  if (menu_drawn_once && it->description && it->desc_window != -1) {
    if (win_rec* dw = win_find(it->desc_window)) {
      int32_t width = dw->col2 - dw->col1 + 1 - (dw->border_type == 5 ? 0 : 2);
      std::string text(it->description);
      // Cuts the text to the window's interior or pads it with blanks, which wipe out the tail of
      // a longer description shown before.
      text.resize(static_cast<size_t>(std::max(width, 0)), ' ');
      win_print_into(it->desc_window, it->desc_row, it->desc_col, it->desc_attr, text.c_str());
    }
  }
  kmou.show();
}

void enter_item(Run& run, menu_item_rec* it) {
  // The current item and help category are set before the hook runs, because call_handler saves
  // the category and the hook may ask for the current item.
  run.m->current_item = it;
  kwin.help_category = it->help_category;
  draw_item(run, it, true);
  call_handler(it->before_handler);
}

void leave_item(Run& run, menu_item_rec* it) {
  draw_item(run, it, false);
  call_handler(it->after_handler);
}

void close_window(Run& run) {
  // An inline menu has no window of its own, so it is only marked closed. A second call does
  // nothing, which lets finish follow an earlier close.
  if (run.m->inline_menu || run.closed) {
    run.closed = true;
    return;
  }
  run.closed = true;
  // A handler may have closed the window already, hence the lookup. win_close takes no handle, so
  // the menu's window is made active first.
  if (win_find(run.handle)) {
    if (!kwin.active || kwin.active->handle != run.handle) win_activate(run.handle);
    win_close();
  }
  if (run.prev_handle && win_find(run.prev_handle) &&
      (!kwin.active || kwin.active->handle != run.prev_handle))
    win_activate(run.prev_handle);
}

// ---- movement ------------------------------------------------------------------

enum class Move { kFirst, kLast, kNext, kPrev, kDown, kUp };

// Numbers positions row by row: in a window 20 columns wide, row 1 column 3 gives 23. menu_item
// widens the record to fit each item, which keeps the rows from overlapping for items with text.
int32_t reading_pos(const menu_rec* m, const menu_item_rec* it) {
  return it->row * (m->col2 - m->col1 + 1) + it->col;
}

// Up and Down compare middles, not left edges: column 10 with 7 characters gives 13.
int32_t centre(const menu_item_rec* it) { return it->col + text_len(it->text) / 2; }

// Goes by position on the screen, not by the order of adding. Returns null only for a menu without
// items.
menu_item_rec* target_first(menu_rec* m) {
  menu_item_rec* best = nullptr;
  for (menu_item_rec* it = m->last_item; it; it = it->next)
    if (!best || it->row < best->row || (it->row == best->row && it->col < best->col)) best = it;
  return best;
}

menu_item_rec* target_last(menu_rec* m) {
  menu_item_rec* best = nullptr;
  for (menu_item_rec* it = m->last_item; it; it = it->next)
    if (!best || it->row > best->row || (it->row == best->row && it->col > best->col)) best = it;
  return best;
}

// Picks the smallest position beyond the current one and wraps to the first item when there is
// none, so a single item is its own successor.
menu_item_rec* target_next(menu_rec* m, const menu_item_rec* from) {
  menu_item_rec* best = nullptr;
  int32_t p = reading_pos(m, from);
  for (menu_item_rec* it = m->last_item; it; it = it->next) {
    int32_t q = reading_pos(m, it);
    if (q > p && (!best || q < reading_pos(m, best))) best = it;
  }
  return best ? best : target_first(m);
}

menu_item_rec* target_prev(menu_rec* m, const menu_item_rec* from) {
  menu_item_rec* best = nullptr;
  int32_t p = reading_pos(m, from);
  for (menu_item_rec* it = m->last_item; it; it = it->next) {
    int32_t q = reading_pos(m, it);
    if (q < p && (!best || q > reading_pos(m, best))) best = it;
  }
  return best ? best : target_last(m);
}

// The nearest row below (down) or above (up) `row`, and on it the item whose
// centre is nearest `c`; ties go to the item added last.
menu_item_rec* vertical_search(menu_rec* m, int32_t row, int32_t c, bool down) {
  menu_item_rec* best = nullptr;
  for (menu_item_rec* it = m->last_item; it; it = it->next) {
    if (down ? it->row <= row : it->row >= row) continue;
    if (!best) {
      best = it;
      continue;
    }
    bool nearer_row = down ? it->row < best->row : it->row > best->row;
    if (nearer_row || (it->row == best->row && std::abs(centre(it) - c) < std::abs(centre(best) - c)))
      best = it;
  }
  return best;
}

menu_item_rec* target_vertical(menu_rec* m, const menu_item_rec* from, bool down) {
  menu_item_rec* t = vertical_search(m, from->row, centre(from), down);
  // Nothing lies that way, so the search wraps by starting outside the menu: with rows 0 to 2,
  // Down from row 2 searches again from -1 and finds row 0. Going up, 255 stands below the last
  // row.
  if (!t) t = vertical_search(m, down ? -1 : 255, centre(from), down);
  return t;
}

// Finds the target of a movement. A target that is not selectable is moved
// from by the same rule, but never more often than the menu has items: with
// every item disabled the highlight simply stays.
menu_item_rec* find_target(menu_rec* m, menu_item_rec* cur, Move how) {
  if (!m->last_item) return cur;
  menu_item_rec* t = nullptr;
  // Skipping disabled items after Home must go forward and after End backward, so these two
  // replace the rule used for the further steps.
  Move again = how;
  switch (how) {
    case Move::kFirst:
      t = target_first(m);
      again = Move::kNext;
      break;
    case Move::kLast:
      t = target_last(m);
      again = Move::kPrev;
      break;
    case Move::kNext:
      t = target_next(m, cur);
      break;
    case Move::kPrev:
      t = target_prev(m, cur);
      break;
    case Move::kDown:
      t = target_vertical(m, cur, true);
      break;
    case Move::kUp:
      t = target_vertical(m, cur, false);
      break;
  }
  for (int32_t tries = 0; t && !selectable(t) && tries <= m->item_count; ++tries) {
    switch (again) {
      case Move::kNext:
        t = target_next(m, t);
        break;
      case Move::kPrev:
        t = target_prev(m, t);
        break;
      case Move::kDown:
        t = target_vertical(m, t, true);
        break;
      case Move::kUp:
        t = target_vertical(m, t, false);
        break;
      default:
        break;
    }
  }
  if (!t || !selectable(t)) return cur;
  return t;
}

void move(Run& run, Move how) {
  menu_item_rec* cur = run.m->current_item;
  menu_item_rec* t = find_target(run.m, cur, how);
  // No hook runs when the highlight stays where it is.
  if (!t || t == cur) return;
  // The old item is drawn and its hook run first, so the new item's description is the one left on
  // the screen.
  if (cur) leave_item(run, cur);
  enter_item(run, t);
}

// menu_disable and menu_enable only set the flag; the change shows when choose calls this after
// the select handler. Flags in other menus stay set until those menus check them.
void redraw_flagged(Run& run, menu_item_rec* highlighted) {
  for (menu_item_rec* it = run.m->last_item; it; it = it->next) {
    if (!it->redraw) continue;
    it->redraw = 0;
    draw_item(run, it, it == highlighted);
  }
}

// What a key or a choice did to the run.
struct Outcome {
  bool done = false;
  int32_t result = 0;
};

Outcome finish(Run& run, int32_t error, int32_t result) {
  // The window is closed first, so that window calls made on the way cannot replace the error
  // reported to the caller.
  close_window(run);
  win_set_error(error);
  return {true, result};
}

Outcome choose(Run& run, menu_item_rec* s);

// After a handler has returned: a menu whose items were all disabled cannot
// be left any other way than by Esc, which may be forbidden, so it ends as a
// menu without selectable items does.
Outcome keep_looping(Run& run) {
  if (!any_selectable(run.m)) {
    if (run.m->current_item) leave_item(run, run.m->current_item);
    return finish(run, WERR_NO_SELECTABLE, -1);
  }
  return {};
}

Outcome choose(Run& run, menu_item_rec* s) {
  menu_rec* m = run.m;
  // Goes round again only when Left or Right in a pull-down leads to a neighbour that has one too.
  for (;;) {
    // Remembers that a pull-down was open. If Right then lands on a bar item without one, the next
    // Right opens the following item's sub-menu directly, through on_key.
    if (s->flags & ITEM_OPENS_PULLDOWN) run.pulldown_mode = true;
    draw_item(run, s, true);
    bool has_sub = s->sub_menu != nullptr;
    int32_t sub_result = 0;
    if (has_sub) {
      // menu_run takes the menu to run from kwin.current_menu, which is set back to this menu
      // afterwards so that handlers and menu_set_current see the right one.
      kwin.current_menu = s->sub_menu;
      kmou.hide();
      bool pushed = help_push_current() == WERR_NONE;
      ++menu_run_depth;
      sub_result = menu_run();
      --menu_run_depth;
      kmou.show();
      // Read at once, because the help and window calls below may change it.
      int32_t sub_error = kwin.error;
      if (pushed) help_pop();
      kwin.current_menu = m;
      if (run.handle && !run.closed && (!kwin.active || kwin.active->handle != run.handle))
        win_activate(run.handle);
      // Esc in the sub-menu merely returns here, and the item's own select handler still runs
      // below. Any other failure ends this menu too and passes the error upward.
      if (sub_result == -1 && sub_error != WERR_ESC) {
        call_handler(s->after_handler);
        return finish(run, sub_error, -1);
      }
    }
    if (s->flags & ITEM_CLOSE_FIRST) close_window(run);
    // Empties the field so that a change made by the handler can be recognised: menu_set_current
    // writes the requested tag here, and -1 afterwards means no request.
    m->initial_tag = -1;
    call_handler(s->select_handler);
    if (s->flags & ITEM_CLOSE_FIRST) {
      call_handler(s->after_handler);
      // Stored after the handlers, since a menu run by one of them sets menu_last_tag as well.
      menu_last_tag = s->tag;
      win_set_error(WERR_NONE);
      return {true, s->tag};
    }
    redraw_flagged(run, s);
    if (m->initial_tag != -1) {
      menu_item_rec* t = find_tag_in_menu(m, m->initial_tag);
      // An honoured request keeps the menu open, even for an item that would otherwise end it. A
      // tag that is disabled or not in this menu is passed over and the normal rules below apply.
      if (t && selectable(t)) {
        if (t != s) {
          leave_item(run, s);
          enter_item(run, t);
        }
        return keep_looping(run);
      }
    }
    // sub_result carries tags as well as codes, so tags must differ from -1 and from the
    // MENU_RESULT_ values.
    if ((s->flags & ITEM_OPENS_PULLDOWN) &&
        (sub_result == MENU_RESULT_LEFT || sub_result == MENU_RESULT_RIGHT)) {
      move(run, sub_result == MENU_RESULT_LEFT ? Move::kPrev : Move::kNext);
      menu_item_rec* t = m->current_item;
      if (t && t != s && (t->flags & ITEM_OPENS_PULLDOWN)) {
        s = t;
        continue;
      }
      return keep_looping(run);
    }
    run.pulldown_mode = false;
    if (sub_result == MENU_RESULT_CLOSE_TREE || (s->flags & ITEM_CLOSES_TREE)) {
      draw_item(run, s, true);
      call_handler(s->after_handler);
      // The tag chosen in a deeper menu wins; this item's tag is stored only when none has been
      // recorded.
      if ((s->flags & ITEM_CLOSES_TREE) && menu_last_tag == -1) menu_last_tag = s->tag;
      return finish(run, WERR_NONE, MENU_RESULT_CLOSE_TREE);
    }
    // A plain item without sub-menu and handler ends the menu with its tag. An item with a handler
    // leaves it open unless ITEM_ENDS_RUN is set, and so does a sub-menu that returned an ordinary
    // tag.
    if ((!has_sub && !s->select_handler) || sub_result == MENU_RESULT_PARENT_TAG ||
        (s->flags & ITEM_ENDS_RUN)) {
      call_handler(s->after_handler);
      menu_last_tag = s->tag;
      return finish(run, WERR_NONE, s->tag);
    }
    return keep_looping(run);
  }
}

Outcome quick_select(Run& run, uint8_t ch) {
  menu_rec* m = run.m;
  menu_item_rec* cur = m->current_item;
  if (ch == 0 || !cur) return {};
  // Folds ASCII letters only, so 'p' finds 'P'; other characters must match exactly.
  auto up = [](uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<uint8_t>(c - 32) : c; };
  uint8_t key = up(ch);
  // Items in the order of adding, starting after the current one and
  // wrapping round to it.
  menu_item_rec* it = cur;
  menu_item_rec* found = nullptr;
  // The current item is tried last. With 'S' on the first and third items, pressing S repeatedly
  // goes from one to the other.
  for (int32_t i = 0; i < m->item_count; ++i) {
    it = it->prev ? it->prev : first_added(m);
    if (selectable(it) && up(static_cast<uint8_t>(it->quick_char)) == key) {
      found = it;
      break;
    }
  }
  if (!found) return {};
  if (found != cur) {
    leave_item(run, cur);
    enter_item(run, found);
  }
  // With this flag a quick key only moves the highlight, and Enter still has to choose.
  if (m->flags & MENU_QUICK_MOVES) return {};
  return choose(run, found);
}

Outcome on_key(Run& run, kkey key) {
  menu_rec* m = run.m;
  menu_item_rec* cur = m->current_item;
  bool vertical = (m->flags & (MENU_VERTICAL | MENU_PULLDOWN)) != 0;
  bool pulldown = (m->flags & MENU_PULLDOWN) != 0;
  bool bar = (m->flags & MENU_BAR) != 0;
  switch (key) {
    case kEsc:
      // Esc can be forbidden for the top menu only; a sub-menu can be left by it regardless.
      if (!m->parent && !kwin.esc_allowed) return {};
      leave_item(run, cur);
      return finish(run, WERR_ESC, -1);
    case kEnter:
      // A hook or hot-key handler may have disabled the item while it was highlighted.
      if (!selectable(cur)) return {};
      return choose(run, cur);
    case kHome:
      move(run, Move::kFirst);
      return {};
    case kEnd:
      move(run, Move::kLast);
      return {};
    case kUp:
      if (vertical) move(run, Move::kUp);
      return {};
    case kDown:
      // On an item with a pull-down Down opens it, whatever the direction of the menu.
      if (cur->flags & ITEM_OPENS_PULLDOWN) {
        if (!selectable(cur)) return {};
        return choose(run, cur);
      }
      if (vertical) move(run, Move::kDown);
      return {};
    case kLeft:
    case kRight:
      // A pull-down does not move sideways itself: it ends with a code, and the parent's choose
      // moves along the bar and opens the neighbour.
      if (pulldown) {
        leave_item(run, cur);
        return finish(run, WERR_NONE, key == kLeft ? MENU_RESULT_LEFT : MENU_RESULT_RIGHT);
      }
      if (bar) {
        move(run, key == kLeft ? Move::kPrev : Move::kNext);
        menu_item_rec* t = m->current_item;
        if (run.pulldown_mode && t != cur && t->sub_menu) return choose(run, t);
      }
      return {};
    default:
      break;
  }
  // In this mode keys without a character that were not handled above end the menu as Esc does,
  // without asking esc_allowed. The key is put back for the next reader, except PgUp and PgDn,
  // which are dropped.
  if (help_link_mode == 1 && (key & 0xFF) == 0) {
    if (key != kPgUp && key != kPgDn) kbd_stuff(key);
    leave_item(run, cur);
    return finish(run, WERR_ESC, -1);
  }
  return quick_select(run, static_cast<uint8_t>(key & 0xFF));
}

int32_t run_menu(menu_rec* m) {
  Run run{m};
  if (!m->inline_menu) {
    // Taken before win_open, which changes the active window; close_window returns to this one.
    run.prev_handle = kwin.active ? kwin.active->handle : 0;
    run.handle = win_open(m->row1, m->col1, m->row2, m->col2, m->border_type, m->border_attr,
                          m->window_attr, m->scroll_bar_attr, m->border_attr2);
    if (!run.handle) return -1;
    if (m->shadow_attr != -1) win_shadow(m->shadow_attr);
    if (m->title && *m->title) win_title(m->title, m->title_position, m->title_attr);
    call_handler(m->open_callback);
  }
  menu_drawn_once = 0;
  for (menu_item_rec* it = first_added(m); it; it = it->prev) draw_item(run, it, false);
  menu_drawn_once = 1;
  // Checked after drawing, so the items are shown even though the menu ends at once.
  if (!any_selectable(m)) {
    finish(run, WERR_NO_SELECTABLE, -1);
    return -1;
  }
  menu_item_rec* start = nullptr;
  // The start is sought in three steps: the item remembered from an earlier run, the initial tag,
  // then the first selectable item in reading order. A disabled candidate is passed over each
  // time.
  if ((m->flags & MENU_REMEMBER) && m->current_item && belongs_to(m, m->current_item) &&
      selectable(m->current_item))
    start = m->current_item;
  if (!start) {
    menu_item_rec* t = find_tag_in_menu(m, m->initial_tag);
    if (t && selectable(t)) start = t;
  }
  if (!start) start = find_target(m, first_added(m), Move::kFirst);
  enter_item(run, start);
  for (;;) {
    // A hook, or a hot-key handler run from inside the key reader, may have
    // disabled every item.
    Outcome o = keep_looping(run);
    if (o.done) return o.result;
    // Read anew in each round, because a move or a handler may have changed it. The help category
    // follows it before the key reader can call for help.
    menu_item_rec* cur = m->current_item;
    kwin.help_category = cur->help_category;
    kkbd.modal_read = 1;
    kkey key = kbd_read(0);
    kkbd.modal_read = 0;
    // Checked before the key is used, as on_key might otherwise act on a menu with nothing left to
    // choose.
    o = keep_looping(run);
    if (o.done) return o.result;
    o = on_key(run, key);
    if (o.done) return o.result;
  }
}

}  // namespace

int32_t menu_begin(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t border_type,
                   int32_t border_attr, int32_t window_attr, win_handler open_callback,
                   uint32_t flags) {
  // The item level lags behind until the open menu gets its first item. begin gives 1 and 0, an
  // item 1 and 1, and only then may a sub-menu begin.
  if (kwin.menu_item_level < kwin.menu_level) return win_set_error(WERR_NO_ITEM);
  // A second sub-menu for the same item would orphan the first one.
  if (kwin.menu_level > 0 && (!kwin.current_menu || !kwin.current_menu->last_item ||
                              kwin.current_menu->last_item->sub_menu))
    return win_set_error(WERR_NO_ITEM);
  auto* m = new (std::nothrow) menu_rec;
  if (!m) return win_set_error(WERR_MEMORY);
  m->row1 = row1;
  m->col1 = col1;
  m->row2 = row2;
  m->col2 = col2;
  m->border_type = border_type;
  m->border_attr = m->border_attr2 = m->scroll_bar_attr = border_attr;
  m->window_attr = window_attr;
  m->open_callback = open_callback;
  m->flags = flags;
  m->initial_tag = -1;
  if (kwin.menu_level == 0) {
    // A menu built by a handler goes on top of the tree that is still running, which becomes root
    // again once the new one is freed.
    m->prev = kwin.root_menu;
    if (kwin.root_menu) kwin.root_menu->next = m;
    kwin.root_menu = m;
  } else {
    menu_rec* parent = kwin.current_menu;
    menu_item_rec* item = parent->last_item;
    m->parent = parent;
    item->sub_menu = m;
    if (flags & MENU_PULLDOWN) item->flags |= ITEM_OPENS_PULLDOWN;
    // With this flag left on, Esc in the sub-menu would end the parent as well, because choose
    // tests it after the sub-menu returns.
    item->flags &= ~ITEM_ENDS_RUN;
  }
  kwin.current_menu = m;
  ++kwin.menu_level;
  return win_set_error(WERR_NONE);
}

int32_t menu_item(int32_t row, int32_t col, const char* text, char quick_char, int32_t tag,
                  uint32_t flags, win_handler select_handler, kkey hot_key, int32_t help_category) {
  menu_rec* m = kwin.current_menu;
  if (kwin.menu_level == 0 || !m) return win_set_error(WERR_NOT_BEGUN);
  auto* it = new (std::nothrow) menu_item_rec;
  if (!it) return win_set_error(WERR_MEMORY);
  it->row = row;
  it->col = col;
  it->text = text ? text : "";
  it->quick_char = quick_char;
  it->tag = tag;
  it->flags = flags;
  it->select_handler = select_handler;
  it->hot_key = hot_key;
  it->help_category = help_category;
  // New items go to the head of the list, so last_item is the newest and the one that
  // descriptions, hooks and sub-menus attach to.
  it->next = m->last_item;
  if (m->last_item) m->last_item->prev = it;
  m->last_item = it;
  ++m->item_count;
  // The window grows to hold the title and the item where it stands (an
  // item of a bar lies to the right of its neighbours, not at column 0).
  int32_t need_w = std::max(text_len(m->title), std::max(col, 0) + text_len(it->text));
  if (interior_width(m) < need_w) m->col2 += need_w - interior_width(m);
  int32_t need_h = std::max(row, 0) + 1;
  if (m->flags & MENU_VERTICAL) need_h = std::max(need_h, m->item_count);
  if (interior_height(m) < need_h) m->row2 += need_h - interior_height(m);
  // Marks the level as having an item, which menu_end and a nested menu_begin require.
  kwin.menu_item_level = kwin.menu_level;
  return win_set_error(WERR_NONE);
}

int32_t menu_end(int32_t initial_tag, uint32_t add_flags, int32_t bar_width, int32_t text_position,
                 int32_t text_attr, int32_t quick_attr, int32_t disabled_attr, int32_t bar_attr) {
  menu_rec* m = kwin.current_menu;
  if (kwin.menu_level == 0 || !m || kwin.menu_item_level < kwin.menu_level || !m->last_item)
    return win_set_error(WERR_NO_ITEM);
  // The tag must belong to this level itself, not to a sub-menu. Both checks come before any
  // change, so a refused call leaves the level open.
  if (!find_tag_in_menu(m, initial_tag)) return win_set_error(WERR_TAG_NOT_FOUND);
  // Done here because the interior has its final width only when all items are in: 255 becomes 18
  // in an interior of 18.
  m->bar_width = std::min(bar_width, std::max(interior_width(m), 0));
  m->text_position = m->bar_width ? text_position : 0;
  m->current_item = nullptr;
  m->initial_tag = initial_tag;
  m->flags |= add_flags;
  m->text_attr = text_attr;
  m->quick_attr = quick_attr;
  m->disabled_attr = disabled_attr;
  m->bar_attr = bar_attr;
  // After the outermost level the finished menu stays current, ready for menu_run. Both counters
  // drop together, so a parent at 1 and 1 can take further items and a complete tree ends at 0 and
  // 0.
  kwin.current_menu = m->parent ? m->parent : kwin.root_menu;
  --kwin.menu_level;
  --kwin.menu_item_level;
  return win_set_error(WERR_NONE);
}

int32_t menu_abandon() {
  if (kwin.menu_level == 0 || !kwin.root_menu) return win_set_error(WERR_NOT_BEGUN);
  // While a tree is being built it is the newest one: the root.
  free_tree(kwin.root_menu);
  // The current menu may have been a nested one that was just freed, which free_tree does not
  // notice, so it is set here in every case.
  kwin.current_menu = kwin.root_menu;
  kwin.menu_level = kwin.menu_item_level = 0;
  return win_set_error(WERR_NONE);
}

int32_t menu_item_desc(int32_t handle, int32_t row, int32_t col, int32_t attr, const char* text) {
  menu_rec* m = kwin.current_menu;
  if (kwin.menu_level == 0 || !m || kwin.menu_item_level < kwin.menu_level || !m->last_item)
    return win_set_error(WERR_NO_ITEM);
  // After a nested menu_end this is the item that owns the sub-menu. The text is kept by pointer
  // and must outlive the run.
  menu_item_rec* it = m->last_item;
  it->desc_window = handle;
  it->desc_row = row;
  it->desc_col = col;
  it->desc_attr = attr;
  it->description = text;
  return win_set_error(WERR_NONE);
}

int32_t menu_item_hooks(win_handler before, win_handler after) {
  menu_rec* m = kwin.current_menu;
  if (kwin.menu_level == 0 || !m || kwin.menu_item_level < kwin.menu_level || !m->last_item)
    return win_set_error(WERR_NO_ITEM);
  // Either hook may be null; call_handler skips it.
  m->last_item->before_handler = before;
  m->last_item->after_handler = after;
  return win_set_error(WERR_NONE);
}

int32_t menu_inline() {
  win_rec* w = kwin.active;
  if (!w) return win_set_error(WERR_NO_ACTIVE);
  // Takes the bounds and look of the active window, which then serves as the menu's window. The
  // mark set below keeps run_menu from opening another and close_window from closing this one.
  int32_t rc = menu_begin(w->row1, w->col1, w->row2, w->col2, w->border_type, w->border_attr,
                          w->window_attr, nullptr, MENU_VERTICAL);
  if (rc == WERR_NONE) kwin.current_menu->inline_menu = 1;
  return rc;
}

int32_t menu_run() {
  // Sub-menu runs keep the tag, so the caller can read what was chosen at any depth.
  if (menu_run_depth == 0) menu_last_tag = -1;
  menu_rec* m = kwin.current_menu;
  if (!m) {
    win_set_error(WERR_NO_MENU);
    return -1;
  }
  // A begin without its end leaves the counters above 0, and such an unfinished tree is not run.
  if (kwin.menu_level != 0 || kwin.menu_item_level != 0) {
    win_set_error(WERR_NOT_ENDED);
    return -1;
  }
  int32_t result = run_menu(m);
  // Sub-menus stay alive with their parent, so they can be opened again and remember their item.
  // After this the caller's pointers into a top-level tree are invalid.
  if (!m->parent) {
    int32_t error = kwin.error;
    free_tree(m);
    kwin.error = error;
  }
  return result;
}

menu_item_rec* menu_find_item(int32_t tag) {
  if (!kwin.current_menu || !kwin.root_menu) {
    win_set_error(WERR_NO_MENU);
    return nullptr;
  }
  // Starts at the root whichever menu is current, so a handler in a sub-menu can reach items of
  // its parents.
  menu_item_rec* it = find_in(kwin.root_menu, tag);
  win_set_error(it ? WERR_NONE : WERR_NOT_FOUND);
  return it;
}

int32_t menu_disable(int32_t tag) {
  menu_item_rec* it = menu_find_item(tag);
  if (!it) return kwin.error;
  it->flags |= ITEM_DISABLED;
  // Nothing is drawn here; the running menu redraws marked items after the select handler returns.
  it->redraw = 1;
  return win_set_error(WERR_NONE);
}

int32_t menu_enable(int32_t tag) {
  menu_item_rec* it = menu_find_item(tag);
  if (!it) return kwin.error;
  it->flags &= ~ITEM_DISABLED;
  it->redraw = 1;
  return win_set_error(WERR_NONE);
}

int32_t menu_set_current(int32_t tag) {
  menu_item_rec* it = menu_find_item(tag);
  if (!it) return kwin.error;
  // The tag is looked up in the whole tree but stored in the current menu, which searches only its
  // own items for it. Before the run it sets the opening item; from a select handler it moves the
  // highlight.
  kwin.current_menu->initial_tag = tag;
  return win_set_error(WERR_NONE);
}
