// The records of a menu tree: a menu (menu_rec) and one of its items
// (menu_item_rec), with their flag sets.
//
// The menu engine builds, runs and frees them; the key reader only walks the
// items of the root menu for item hot keys. Texts, titles and descriptions
// are kept by pointer, not copied: they must outlive the run.
#pragma once

#include <cstdint>

#include "foundation/ui/kkey.h"

// A function without arguments or result: select, before and after
// handlers, open callbacks and hot-key handlers.
using win_handler = void (*)();

struct menu_item_rec;

// Menu flags.
enum : uint32_t {
  MENU_BAR = 0x01,          // Left and Right move between items
  MENU_VERTICAL = 0x02,     // Up and Down move; the window grows with the items
  MENU_PULLDOWN = 0x08,     // hangs from a bar item; Left/Right leave with 32766/32767
  MENU_QUICK_MOVES = 0x10,  // a quick-select character only moves the highlight
  MENU_REMEMBER = 0x20,     // reopened in the same run on the item current at closing
};

// Item flags.
enum : uint32_t {
  ITEM_OPENS_PULLDOWN = 0x01,  // set on the parent item of a pull-down sub-menu
  ITEM_DISABLED = 0x02,        // not selectable
  ITEM_ENDS_RUN = 0x04,        // choosing ends the run with the tag even with a handler
  ITEM_CLOSES_TREE = 0x08,     // choosing closes the whole tree (32765)
  ITEM_CLOSE_FIRST = 0x10,     // window closed before the handler; run ends after it
};

// One menu. Owned by the menu engine from menu_begin until the run of its
// tree ends; the items belong to it.
struct menu_rec {
  menu_rec* prev = nullptr;          // next older top-level tree (root stack)
  menu_rec* next = nullptr;          // next newer top-level tree
  menu_rec* parent = nullptr;        // menu whose item opens this one; null at top level
  menu_item_rec* last_item = nullptr;     // added last; next links run to the first
  menu_item_rec* current_item = nullptr;  // highlighted; null after menu_end
  win_handler open_callback = nullptr;    // called once the window is open
  int32_t initial_tag = 0;  // item current when the menu opens; -1 while a handler runs
  int32_t inline_menu = 0;  // 1: the items lie in a window already open
  int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;  // absolute, border included
  int32_t border_type = 0;
  int32_t border_attr = 0, border_attr2 = 0, scroll_bar_attr = 0;
  int32_t window_attr = 0;
  uint32_t flags = 0;
  int32_t bar_width = 0;      // 0: each item as wide as its text
  int32_t text_position = 0;  // offset of the text in the bar
  int32_t text_attr = 0, quick_attr = 0, disabled_attr = 0, bar_attr = 0;
  const char* title = "";
  int32_t title_position = -1;
  int32_t title_attr = 0;
  int32_t shadow_attr = -1;  // -1: no shadow
  int32_t item_count = 0;
};

// One item of a menu. Packed in the original; here a plain record.
struct menu_item_rec {
  menu_item_rec* next = nullptr;  // item added before this one
  menu_item_rec* prev = nullptr;  // item added after this one
  menu_rec* sub_menu = nullptr;
  const char* text = nullptr;
  const char* description = nullptr;
  win_handler select_handler = nullptr;
  win_handler before_handler = nullptr;
  win_handler after_handler = nullptr;
  kkey hot_key = 0;  // 0: none
  int32_t tag = 0;
  int32_t help_category = 0;
  int32_t row = 0, col = 0;  // relative to the menu window's interior
  char quick_char = 0;
  uint32_t flags = 0;
  int32_t desc_window = -1;  // window handle; -1: none
  int32_t desc_row = 0, desc_col = 0, desc_attr = 0;
  int32_t redraw = 0;  // set when the flags changed; cleared on redraw
};
