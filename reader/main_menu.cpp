/*
 * Builds the menu bar and its five pull-downs in a KMnu, runs it and turns the chosen tag into a
 * command code. The build works like a stack: each begin opens a menu for the item added just
 * before it, and a matching end must close it. The pull_down helper begins a menu and leaves it
 * open, so each call needs its own end, and a submenu can be added before that.
 */
#include "reader/main_menu.h"

#include "config/colours.h"
#include "config/command_codes.h"
#include "config/kestro_cfg.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/menu_records.h"

namespace {

constexpr int32_t kHelpMenuBar = 9999;
constexpr uint32_t kPullDown = MENU_VERTICAL | MENU_PULLDOWN;

struct Entry {
  int32_t tag;
  const char* text;
};

}  // namespace

int32_t MainMenu(KMnu& menu) {
  const int32_t* c = &CFG->colours[COLOUR_MENUS];
  // -1 stands for no shadow; the bar itself gets that value whatever the setting.
  const int32_t shadow = CFG->shadows ? CFG->colours[COLOUR_SHADOW] : -1;
  menu.init();
  menu.set_colors(c[SLOT_TEXT], c[SLOT_HIGHLIGHT], c[SLOT_DISABLED], c[SLOT_BAR], -1);
  menu.set_border(5, c[SLOT_BORDER]);
  menu.set_position(6, 0, kvid.screen_cols, 1);
  menu.set_item_flags(ITEM_CLOSES_TREE);
  menu.set_help(kHelpMenuBar);
  menu.begin(MENU_BAR);

  // Each pull-down in the menu border and colours, with the shadow setting.
  auto pull_down = [&](int32_t tag, const char* text, const Entry* entries, size_t n) {
    menu.item(tag, text);
    menu.set_colors(c[SLOT_TEXT], c[SLOT_HIGHLIGHT], c[SLOT_DISABLED], c[SLOT_BAR], shadow);
    menu.set_border(c[SLOT_BORDER_TYPE], c[SLOT_BORDER]);
    menu.set_position(-1, -1, 0, 0);
    menu.begin(kPullDown);
    for (size_t i = 0; i < n; ++i) {
      // Tag 107 is the dashed line in Help; disabled, it cannot be picked.
      if (entries[i].tag == 107)
        menu.item_flags(entries[i].tag, entries[i].text, ITEM_DISABLED);
      else
        menu.item(entries[i].tag, entries[i].text);
    }
  };

  static const Entry kMain[] = {{CMD_READER_SHELL, "S Shell to OS "}, {CMD_READER_LEAVE, "Q Quit Kestro "}};
  pull_down(100, "M Main ", kMain, 2);
  menu.end();

  static const Entry kEdit[] = {{CMD_READER_NEW_MSG, "E Enter new msg     "},
                                {CMD_READER_QUOTE_REPLY, "Q Quote-reply       "},
                                {CMD_READER_COMMENT, "C Comment-reply     "},
                                {1010, "O Other area reply >"}};
  pull_down(101, "E Edit ", kEdit, 4);
  menu.set_title_text(" Other Area ");
  // Begun while Edit is still open, right after item 1010, so it hangs on that item. Of the two
  // ends below, the first closes this menu and the second closes Edit.
  menu.begin(kPullDown & ~MENU_PULLDOWN);
  menu.item(CMD_READER_QUOTE_IN_AREA, "Q Quote-reply   ");
  menu.item(CMD_READER_COMMENT_IN_AREA, "C Comment-reply ");
  menu.end();
  menu.end();

  static const Entry kChange[] = {{CMD_READER_PICK_ORIGIN, "O Origin    "},
                                  {CMD_READER_PICK_USERNAME, "U Username  "},
                                  {CMD_READER_PICK_AKA, "A Aka       "},
                                  {CMD_READER_CHANGE_ATTRS, "M Msg attrs "},
                                  {CMD_READER_PICK_TEMPLATE, "T Template  "}};
  pull_down(102, "C Change ", kChange, 5);
  menu.end();

  static const Entry kUtil[] = {{CMD_READER_COPY_MOVE, "C Copy/Move/Forward     "},
                                {CMD_READER_LISTER, "L List messages         "},
                                {CMD_READER_WRITE_MSG, "W Write to disk/printer "},
                                {CMD_READER_FILE_REQUEST, "F File request          "}};
  pull_down(103, "U Util ", kUtil, 4);
  menu.end();

  // Help has a tag of its own: with Util's it would be the same item.
  static const Entry kHelp[] = {{105, "G General "}, {107, "----------"}, {106, "A About   "}};
  pull_down(104, "H Help ", kHelp, 3);
  menu.end();

  menu.end();
  const int tag = menu.start();
  // Tags 100 to 1079 are the menu's own, such as 105 for General or 1010 for the submenu item, and
  // yield -1 like Esc; a command code in that range would never reach the reader.
  if (tag < 0 || (tag >= 100 && tag <= 1079)) return -1;
  return tag;
}
