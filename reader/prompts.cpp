/*
 * Builds and runs two-item vertical menus in the configured menu colours. MenuSetup resets the
 * caller's menu and gives it its look, place and help; YesNoMenu adds the two items after that and
 * turns the chosen tag into 1 or 0. AskReallyExit runs such a menu while an information window
 * gives the explanation.
 */
#include "reader/prompts.h"

#include "config/colours.h"
#include "config/kestro_cfg.h"
#include "config/language.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/menu_records.h"
#include "foundation/util/app_hooks.h"
#include "reader/event_sounds.h"
#include "reader/info_windows.h"

namespace {

constexpr uint16_t kEventPrompt = 45676;
constexpr int32_t kHelpReallyExit = 1002;

}  // namespace

void MenuSetup(KMnu& menu, int32_t row, int32_t col, const char* title, int32_t help_category) {
  const int32_t* c = &CFG->colours[COLOUR_MENUS];
  menu.init();
  menu.set_colors(c[SLOT_TEXT], c[SLOT_HIGHLIGHT], c[SLOT_DISABLED], c[SLOT_BAR],
                  CFG->shadows ? CFG->colours[COLOUR_SHADOW] : -1);
  menu.set_title(title, c[SLOT_TITLE], 2);
  menu.set_border(c[SLOT_BORDER_TYPE], c[SLOT_BORDER]);
  menu.set_position(row, col, 0, 0);
  menu.set_item_flags(ITEM_ENDS_RUN);
  menu.set_help(help_category);
}

int32_t YesNoMenu(KMnu& menu, int32_t row, int32_t col, const char* title, const char* yes_text,
                  const char* no_text, int32_t help_category, bool yes_default) {
  PlayEventSound(kEventPrompt);
  MenuSetup(menu, row, col, title, help_category);
  menu.begin(MENU_VERTICAL);
  menu.item(100, yes_text);
  menu.item(101, no_text);
  menu.set_initial(yes_default ? 100 : 101);
  menu.end();
  // Only tag 100 counts as Yes, so leaving the menu without a choice gives 0 even when the bar
  // started on Yes.
  return menu.start() == 100 ? 1 : 0;
}

bool AskReallyExit(const char* question, const char* explanation) {
  ShowInfoWindow(explanation);
  KMnu menu;
  const int32_t yes = YesNoMenu(menu, 6, 0, question, (*LANG)[LANG_ASK_QUIT_YES], (*LANG)[LANG_ASK_QUIT_NO],
                                kHelpReallyExit, true);
  // This comes before the answer is looked at, so Yes and No leave the screen the same way.
  ShowInfoWindow(nullptr);
  return yes == 1;
}
