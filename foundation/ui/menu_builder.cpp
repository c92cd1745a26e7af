/*
 * Turns the calls that describe a menu into calls of the menu engine and works out where each
 * level's window and items go. A build runs begin, items and end for each level, nested after the
 * item that owns a sub-menu, and start then runs the finished tree. The array levels holds the
 * layout of the open levels, with level as its index. Two counters guard the build: refused_
 * balances begins that found no free level, and failed_ blocks the rest of a build whose end was
 * refused.
 */
#include "foundation/ui/menu_builder.h"

#include <cstring>

#include "foundation/ui/kwin.h"
#include "foundation/ui/menu_engine.h"

void KMnu::init() {
  border_type = 0;
  border_attr = 0;
  text_attr = quick_attr = disabled_attr = bar_attr = 0;
  shadow_attr = -1;
  title = nullptr;
  title_position = 2;
  title_attr = 0;
  desc_window = -1;
  desc_row = desc_col = desc_attr = 0;
  help_category = -1;
  row = col = 0;
  width = height = 0;
  default_item_flags = 0;
  esc_allowed = 1;
  last_tag = -1;
  last_result = 0;
  level = -1;
  for (level_rec& l : levels) l = level_rec{};
  refused_ = 0;
  failed_ = 0;
}

void KMnu::set_border(int32_t type, int32_t attr) {
  border_type = type;
  border_attr = attr;
}

void KMnu::set_colors(int32_t text, int32_t quick, int32_t disabled, int32_t bar, int32_t shadow) {
  text_attr = text;
  quick_attr = quick;
  disabled_attr = disabled;
  bar_attr = bar;
  shadow_attr = shadow;
}

void KMnu::set_title(const char* text, int32_t attr, int32_t position) {
  title = text;
  title_attr = attr;
  title_position = position;
}

void KMnu::set_title_text(const char* text) { title = text; }

void KMnu::set_desc_window(int32_t handle, int32_t r, int32_t c, int32_t attr) {
  desc_window = handle;
  desc_row = r;
  desc_col = c;
  desc_attr = attr;
}

void KMnu::set_position(int32_t r, int32_t c, int32_t w, int32_t h) {
  row = r;
  col = c;
  width = w;
  height = h;
}

void KMnu::set_escape(int32_t flag) { esc_allowed = flag; }
void KMnu::set_help(int32_t category) { help_category = category; }
void KMnu::set_item_flags(int32_t flags) { default_item_flags = flags; }

void KMnu::set_initial(int32_t tag) {
  // Without an open level the tag is dropped. Set before the first item it keeps item_full from
  // choosing that item's tag; set later, but before end, it replaces it.
  if (level >= 0 && !refused_) levels[level].initial_tag = tag;
}

// After a given-up build every further call is refused with its code, and
// the engine is not touched again.
bool KMnu::given_up() {
  // Only init clears failed_, so an object whose build was given up needs init before it can
  // describe another menu.
  if (!failed_) return false;
  last_result = win_set_error(failed_);
  return true;
}

void KMnu::begin(int32_t flags) {
  if (given_up()) return;
  // The counter keeps nested refusals in step. With ten levels open, two further begins make
  // refused_ 2, their two ends bring it back to 0, and the tenth level then takes items again.
  if (refused_ || level + 1 >= kLevels) {
    ++refused_;
    last_result = win_set_error(WERR_NOT_BEGUN);
    return;
  }
  const level_rec* parent = level >= 0 ? &levels[level] : nullptr;
  level_rec& l = levels[level + 1];
  l = level_rec{};
  l.initial_tag = -1;
  l.flags = flags | static_cast<int32_t>(MENU_REMEMBER);
  if (row != -1) {
    l.row = row;
  } else if (parent) {
    // Under a bar the sub-menu starts one row below the bar's top. Under a vertical menu at row 2
    // that has one item so far, next_row is 1 and the sub-menu starts at row 3.
    l.row = parent->row + ((parent->flags & MENU_BAR) ? 1 : parent->next_row);
  } else {
    l.row = 0;
  }
  if (col != -1) {
    l.col = col;
  } else if (parent) {
    // A pull-down hangs under the bar item added just before it, whatever
    // items without pull-downs stand to its left.
    if (parent->flags & MENU_BAR)
      l.col = parent->col + (parent->next_col - parent->last_width);
    else
      l.col = parent->col + 1;
  } else {
    l.col = 0;
  }
  // A height of 0 puts the last row above the first, for example 5 to 4. menu_item enlarges such a
  // window as items arrive, so a bordered menu with one item ends up on rows 5 to 7.
  last_result = menu_begin(l.row, l.col, l.row + height - 1, l.col + width - 1, border_type,
                           border_attr, text_attr, nullptr, static_cast<uint32_t>(l.flags));
  if (last_result != WERR_NONE) return;
  ++level;
  // menu_begin leaves the new menu current, so the remaining fields are written straight into it.
  // The title must be there before the first item, because menu_item counts its length in the
  // width.
  menu_rec* m = kwin.current_menu;
  m->title = title ? title : "";
  m->title_position = title_position;
  m->title_attr = title_attr;
  m->shadow_attr = shadow_attr;
  width = height = 0;
  row = col = -1;
}

void KMnu::item(int32_t tag, const char* text) {
  item_full(tag, text, default_item_flags, nullptr, 0);
}

void KMnu::item_flags(int32_t tag, const char* text, int32_t flags) {
  item_full(tag, text, flags, nullptr, 0);
}

void KMnu::item_action(int32_t tag, const char* text, int32_t flags, win_handler handler) {
  item_full(tag, text, flags, handler, 0);
}

void KMnu::item_full(int32_t tag, const char* text, int32_t flags, win_handler handler,
                     kkey hot_key) {
  if (given_up()) return;
  if (refused_ || level < 0) {
    last_result = win_set_error(WERR_NOT_BEGUN);
    return;
  }
  level_rec& l = levels[level];
  if (l.initial_tag == -1) l.initial_tag = tag;
  // For "FFile" the quick character is 'F' and the shown text "File", so a bar's next item starts
  // 4 columns further on. Null or empty text gives an empty item without a quick character.
  const char* shown = (text && *text) ? text + 1 : "";
  char quick = text ? text[0] : 0;
  last_result = menu_item(l.next_row, l.next_col, shown, quick, tag, static_cast<uint32_t>(flags),
                          handler, hot_key, help_category);
  if (last_result != WERR_NONE) return;
  l.last_width = static_cast<int32_t>(std::strlen(shown));
  if (l.flags & MENU_BAR)
    l.next_col += l.last_width;
  else
    l.next_row += 1;
}

void KMnu::set_desc(const char* text) {
  if (given_up()) return;
  if (refused_) {
    last_result = win_set_error(WERR_NOT_BEGUN);
    return;
  }
  // The engine applies this to the newest item of its current menu. Right after a sub-menu's end
  // that is the item owning the sub-menu.
  last_result = menu_item_desc(desc_window, desc_row, desc_col, desc_attr, text);
}

void KMnu::set_item_hooks(win_handler before, win_handler after) {
  if (given_up()) return;
  if (refused_) {
    last_result = win_set_error(WERR_NOT_BEGUN);
    return;
  }
  last_result = menu_item_hooks(before, after);
}

void KMnu::end() {
  if (given_up()) return;
  if (refused_) {
    --refused_;
    last_result = win_set_error(WERR_NOT_BEGUN);
    return;
  }
  if (level < 0) {
    last_result = win_set_error(WERR_NO_ITEM);
    return;
  }
  level_rec& l = levels[level];
  // A bar width of 255 is cut by menu_end to the interior, so vertical menus highlight the whole
  // line; with 0 the highlight is as wide as the text.
  last_result = menu_end(l.initial_tag, static_cast<uint32_t>(l.flags),
                         (l.flags & MENU_VERTICAL) ? 255 : 0, 0, text_attr, quick_attr,
                         disabled_attr, bar_attr);
  if (last_result != WERR_NONE) {
    // The builder cannot mend a level (its initial tag and items are the
    // caller's); a half-built tree left standing would make every later
    // menu fail as "not ended".
    failed_ = last_result;
    menu_abandon();
    level = -1;
    title = nullptr;
    // menu_abandon has just reported success, so the code of the refused end is set again.
    last_result = win_set_error(failed_);
    return;
  }
  --level;
  title = nullptr;
}

int KMnu::start() {
  if (given_up()) {
    last_tag = -1;
    return last_tag;
  }
  int32_t saved = kwin.esc_allowed;
  // The engine reads the Esc permission from kwin while it runs. The former value is put back, so
  // a menu started from another menu's handler leaves the outer one's setting intact.
  kwin.esc_allowed = esc_allowed;
  menu_run();
  last_tag = menu_last_tag;
  kwin.esc_allowed = saved;
  return last_tag;
}

// These four act on the engine's newest tree, not on this object, so they serve handlers during
// the run; start has freed the tree when it returns.
void KMnu::set_current(int32_t tag) { last_result = menu_set_current(tag); }
void KMnu::disable(int32_t tag) { last_result = menu_disable(tag); }
void KMnu::enable(int32_t tag) { last_result = menu_enable(tag); }
menu_item_rec* KMnu::find_item(int32_t tag) { return menu_find_item(tag); }
