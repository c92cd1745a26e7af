// The menu engine: trees of menus drawn in windows (horizontal bars with
// pull-downs, vertical lists, cascaded sub-menus, and inline menus whose
// items lie in a window that is already open), described by calls, run once
// by menu_run and freed when that run ends.
//
// A tree is built with menu_begin, its items (menu_item, with
// menu_item_desc and menu_item_hooks for the item added last) and, after an
// item, a nested menu_begin ... menu_end for that item's sub-menu; then
// menu_end and menu_run. The engine owns every menu and item record from
// menu_begin until the run of its tree ends; texts, titles and descriptions
// are the caller's and are kept by pointer. Top-level trees form a stack
// (kwin.root_menu is the newest), so a handler may build and run a tree of
// its own while another runs.
//
// Every call sets kwin.error (win_error codes of kwin.h) and returns it,
// unless said otherwise. The application reaches the engine through the
// menu builder (menu_builder.h).
#pragma once

#include <cstdint>

#include "foundation/ui/kkey.h"
#include "foundation/ui/menu_records.h"

// Results of menu_run besides item tags.
enum : int32_t {
  MENU_RESULT_PARENT_TAG = 32764,  // a sub-menu item with this tag: the parent ends with its own item's tag
  MENU_RESULT_CLOSE_TREE = 32765,  // close the whole tree
  MENU_RESULT_LEFT = 32766,        // Left in a pull-down: move to the bar item on the left
  MENU_RESULT_RIGHT = 32767,       // Right in a pull-down: move to the bar item on the right
};

// The tag of the item that last ended a run (-1 when none did since the
// outermost run started). Survives the run; the builder hands it on.
extern int32_t menu_last_tag;
// The depth of nested sub-menu runs under way.
extern int32_t menu_run_depth;
// 0 while a menu's items are first drawn, 1 otherwise.
extern int32_t menu_drawn_once;
// 1 while the help window runs its cross-reference menu: an extended key
// other than PgUp and PgDn is handed back to the key queue and ends the run.
extern int32_t help_link_mode;

// Begins a top-level menu (nothing begun) or the sub-menu of the current
// menu's last item. The box is absolute, border included; the engine widens
// it to its items. 14 when the current menu has no item yet, 2 out of memory.
int32_t menu_begin(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t border_type,
                   int32_t border_attr, int32_t window_attr, win_handler open_callback,
                   uint32_t flags);

// Adds an item at (row, col) of the menu's interior. 17 when no menu is
// begun, 2 out of memory. The text is kept by pointer.
int32_t menu_item(int32_t row, int32_t col, const char* text, char quick_char, int32_t tag,
                  uint32_t flags, win_handler select_handler, kkey hot_key, int32_t help_category);

// Ends the menu being built. 14 when none is begun or it has no item yet,
// 25 when none of its items has the initial tag (it then stays open for
// building, so the caller may add the item, end with another tag, or give
// the build up with menu_abandon). The bar width is cut to the interior
// width.
int32_t menu_end(int32_t initial_tag, uint32_t add_flags, int32_t bar_width, int32_t text_position,
                 int32_t text_attr, int32_t quick_attr, int32_t disabled_attr, int32_t bar_attr);

// Gives up the tree being built: every menu and item of it is freed, the
// nesting and item levels are 0 again and the tree before it (if any) is
// the root and current menu, so later menus are built and run as though
// this one had never begun. 17 when no tree is being built.
int32_t menu_abandon();

// Description of the item added last to the current menu: written into
// window `handle` whenever the item is drawn after the first pass. 14.
int32_t menu_item_desc(int32_t handle, int32_t row, int32_t col, int32_t attr, const char* text);
// Before and after handlers of the item added last. 14.
int32_t menu_item_hooks(win_handler before, win_handler after);

// Begins a vertical menu over the active window: its items lie in that
// window, the menu opens and closes no window of its own. 4 without one.
int32_t menu_inline();

// Runs the defined tree. Returns the tag of the item chosen, a value of the
// results above, or -1 with kwin.error 1 (Esc) or the failure: 16 no menu,
// 15 a menu not ended, 13 no selectable item, or the window layer's code.
// Every window the run opened is closed again and the tree is freed when the
// top menu's run returns (not after 15 or 16, where nothing ran).
int32_t menu_run();

// The item with the tag in the newest tree (items added later first), or
// null with kwin.error 16 (no menu) or 3 (not found).
menu_item_rec* menu_find_item(int32_t tag);

// Make an item not selectable, or selectable again; during a run it is
// redrawn when the next select handler returns. 16, 3.
int32_t menu_disable(int32_t tag);
int32_t menu_enable(int32_t tag);
// Before a run: the item the current menu starts on. From within a select
// handler: the item the highlight moves to when the handler returns. 16, 3.
int32_t menu_set_current(int32_t tag);
