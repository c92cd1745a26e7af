// KMnu: the object through which the application describes a menu. It keeps
// the look of the next menu (border, colours, title, shadow, position), a
// default help category and default item flags, lays out the items of each
// nesting level by itself, turns every call into calls of the menu engine
// (menu_engine.h) and hands back the tag of the item that was chosen.
//
// The application keeps a KMnu as a local object per menu: init, setters,
// begin, items (a begin ... end after an item makes its sub-menu), end,
// start, then last_tag. The engine's tree is freed when start returns; the
// object keeps only its settings and the last chosen tag. Item texts hold
// the quick-select character in their first byte and the shown text from
// the second byte on ("P Print device " shows " Print device " with 'P');
// texts and titles are kept by pointer and must outlive the run.
#pragma once

#include <cstdint>

#include "foundation/ui/kkey.h"
#include "foundation/ui/menu_records.h"

class KMnu {
 public:
  static constexpr int32_t kLevels = 10;

  // The layout state of one nesting level.
  struct level_rec {
    int32_t initial_tag = 0;  // the tag the menu opens on; -1 until the first item
    int32_t flags = 0;
    int32_t row = 0, col = 0;        // the level's window
    int32_t last_width = 0;          // shown width of the item added last
    int32_t next_row = 0, next_col = 0;  // where the next item goes (interior)
  };

  KMnu() { init(); }
  KMnu(const KMnu&) = delete;
  KMnu& operator=(const KMnu&) = delete;

  // Every field back to its initial value.
  void init();

  // Setters: each stores its arguments and nothing else.
  void set_border(int32_t type, int32_t attr);
  void set_colors(int32_t text, int32_t quick, int32_t disabled, int32_t bar, int32_t shadow);
  void set_title(const char* text, int32_t attr, int32_t position);
  void set_title_text(const char* text);
  void set_desc_window(int32_t handle, int32_t row, int32_t col, int32_t attr);
  // Position and outer size of the next menu; -1 row or column derives it
  // from the parent level, 0 width or height makes it as small as its items.
  void set_position(int32_t row, int32_t col, int32_t width, int32_t height);
  void set_escape(int32_t flag);
  void set_help(int32_t category);
  void set_item_flags(int32_t flags);
  // The tag the level being built opens on.
  void set_initial(int32_t tag);

  // Opens a (sub-)menu level with the menu flags given (every level also
  // remembers its current item). Ten levels can be open; a begin beyond
  // them is refused with 17 in last_result, and its items and its end are
  // refused the same way, so the tree below stays as it was.
  void begin(int32_t flags);
  // Add an item with the default item flags, no handler and no hot key as
  // far as not given. The result code lands in last_result.
  void item(int32_t tag, const char* text);
  void item_flags(int32_t tag, const char* text, int32_t flags);
  void item_action(int32_t tag, const char* text, int32_t flags, win_handler handler);
  void item_full(int32_t tag, const char* text, int32_t flags, win_handler handler, kkey hot_key);
  // Description and hooks of the item added last.
  void set_desc(const char* text);
  void set_item_hooks(win_handler before, win_handler after);
  // Closes the level being built. When the engine refuses (25: the level's
  // initial tag names none of its items; 14: the level has no item), the
  // whole tree is given up (menu_abandon), so the engine is as it was before
  // this menu began and later menus and questions work; the rest of this
  // build is refused with the same code, and start runs nothing.
  void end();
  // Runs the tree; returns (and keeps in last_tag) the tag of the last item
  // that ended a menu or sub-menu run during it, -1 when none did (Esc, or a
  // failed run or build: kwin.error and last_result tell which).
  int start();

  void set_current(int32_t tag);
  void disable(int32_t tag);
  void enable(int32_t tag);
  menu_item_rec* find_item(int32_t tag);

  int32_t border_type = 0;
  int32_t border_attr = 0;
  int32_t text_attr = 0;
  int32_t quick_attr = 0;
  int32_t disabled_attr = 0;
  int32_t bar_attr = 0;
  int32_t shadow_attr = -1;
  const char* title = nullptr;  // applies to the next menu begun; cleared by end
  int32_t title_position = 2;
  int32_t title_attr = 0;
  int32_t desc_window = -1, desc_row = 0, desc_col = 0, desc_attr = 0;
  int32_t help_category = -1;
  int32_t row = 0, col = 0;
  int32_t width = 0, height = 0;
  int32_t default_item_flags = 0;
  int32_t esc_allowed = 1;
  int32_t last_tag = -1;    // result of the last start; read directly
  int32_t last_result = 0;  // win_error of the last engine call
  int32_t level = -1;       // level being built; -1 = none
  level_rec levels[kLevels] = {};

 private:
  bool given_up();

  int32_t refused_ = 0;  // levels begun beyond the tenth and not yet ended
  int32_t failed_ = 0;   // the code that gave the build up; 0 while it stands
};
