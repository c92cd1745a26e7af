/*
 * Asks the program's yes-or-no questions through one shared path. Each Ask function chooses texts,
 * a help number and a default, and YesNoMenu sets up the caller's menu through MenuSetup, runs it
 * and reduces the chosen item to 1 or 0. Questions that need an explanation keep the information
 * window open around that call. CFG and the language table must be loaded first, since the colours
 * and nearly all the texts come from them.
 */
#include "services/prompts.h"

#include "config/colours.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "config/language.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/menu_records.h"
#include "foundation/util/app_hooks.h"
#include "services/event_sounds.h"
#include "services/info_windows.h"

namespace {

constexpr int32_t kHelpReallyExit = 1002;

}  // namespace

void MenuSetup(KMnu& menu, int32_t row, int32_t col, const char* title, int32_t help_category) {
  const int32_t* c = &CFG->colours[COLOUR_MENUS];
  menu.init();
  // The last colour is the shadow's, and -1 stands for no shadow.
  menu.set_colors(c[SLOT_TEXT], c[SLOT_HIGHLIGHT], c[SLOT_DISABLED], c[SLOT_BAR],
                  CFG->shadows ? CFG->colours[COLOUR_SHADOW] : -1);
  menu.set_title(title, c[SLOT_TITLE], 2);
  menu.set_border(c[SLOT_BORDER_TYPE], c[SLOT_BORDER]);
  menu.set_position(row, col, 0, 0);
  // Either item ends the run when chosen, which is what lets start() in YesNoMenu return an
  // answer.
  menu.set_item_flags(ITEM_ENDS_RUN);
  menu.set_help(help_category);
}

int32_t YesNoMenu(KMnu& menu, int32_t row, int32_t col, const char* title, const char* yes_text,
                  const char* no_text, int32_t help_category, bool yes_default) {
  // The sound comes before the menu is built and run, because start() holds control until the user
  // has answered.
  PlayEventSound(kEventMenuShown);
  MenuSetup(menu, row, col, title, help_category);
  menu.begin(MENU_VERTICAL);
  menu.item(100, yes_text);
  menu.item(101, no_text);
  // The initial item is named by its number, 100 or 101, and not by its place in the menu.
  menu.set_initial(yes_default ? 100 : 101);
  menu.end();
  // Only item 100 counts as Yes; whatever else start() returns, as after Esc, becomes 0.
  return menu.start() == 100 ? 1 : 0;
}

bool AskReallyExit(const char* question, const char* explanation) {
  ShowInfoWindow(explanation);
  // The menu is local, so the retry loop can ask without having a menu object of its own.
  KMnu menu;
  const int32_t yes = YesNoMenu(menu, 6, 0, question, (*LANG)[LANG_ASK_QUIT_YES], (*LANG)[LANG_ASK_QUIT_NO],
                                kHelpReallyExit, true);
  // The explanation is closed on both answers, before the caller acts on the result.
  ShowInfoWindow(nullptr);
  return yes == 1;
}

namespace {

constexpr int32_t kHelpQuit = 1002;
constexpr int32_t kHelpReadOnly = 4002;
constexpr int32_t kHelpChangeMsg = 3001;
constexpr int32_t kHelpDeleteOriginal = 4001;
constexpr int32_t kHelpDropMsg = 1001;
constexpr int32_t kHelpZoneGate = 4003;
constexpr int32_t kHelpFwdKludges = 4009;
constexpr int32_t kHelpReceipt = 3014;

const char* text(LangId id) { return LangText(id); }

// A prompt at row 6, column 0 with the information window `notice` above
// it (closed again before the result is returned).
int32_t ask_with_notice(KMnu& menu, const char* notice, LangId title, LangId yes, LangId no, int32_t help) {
  // The notice has to be opened before the menu, which does not return until it is answered. It
  // uses the one shared information window, so a text already shown there is replaced and is not
  // brought back afterwards.
  ShowInfoWindow(notice);
  const int32_t result = YesNoMenu(menu, 6, 0, text(title), text(yes), text(no), help, true);
  ShowInfoWindow(nullptr);
  return result;
}

}  // namespace

int32_t AskQuit(KMnu& menu) {
  // Yes becomes 2048 and not 1, so callers must not compare the result with 1 as they can for the
  // other prompts.
  return YesNoMenu(menu, 1, 2, text(LANG_ASK_QUIT), text(LANG_ASK_QUIT_YES), text(LANG_ASK_QUIT_NO), kHelpQuit, true)
             ? 2048
             : 0;
}

int32_t AskReadOnly(KMnu& menu) {
  return ask_with_notice(menu, text(LANG_READ_ONLY_NOTICE), LANG_ASK_WRITE_ANYWAY, LANG_ASK_WRITE_ANYWAY_YES,
                         LANG_ASK_WRITE_ANYWAY_NO, kHelpReadOnly);
}

int32_t AskChangeMsg(KMnu& menu, const char* notice) {
  return ask_with_notice(menu, notice, LANG_ASK_CHANGE_MSG, LANG_ASK_CHANGE_MSG_YES, LANG_ASK_CHANGE_MSG_NO,
                         kHelpChangeMsg);
}

int32_t AskDeleteOriginal(KMnu& menu) {
  return YesNoMenu(menu, 6, 0, text(LANG_ASK_DELETE_ORIGINAL), text(LANG_ASK_DELETE_ORIGINAL_YES),
                   text(LANG_ASK_DELETE_ORIGINAL_NO), kHelpDeleteOriginal, true);
}

int32_t AskDropMsg(KMnu& menu) {
  // The only prompt here whose default is configurable: with drop_default at 0 the bar starts on
  // No, so pressing Enter at once keeps the message.
  return YesNoMenu(menu, 6, 0, text(LANG_ASK_DROP_MSG), text(LANG_ASK_DROP_MSG_YES), text(LANG_ASK_DROP_MSG_NO),
                   kHelpDropMsg, CFG->drop_default != 0);
}

int32_t AskZoneGate(KMnu& menu) {
  return YesNoMenu(menu, 6, 0, text(LANG_ASK_ZONEGATE), text(LANG_ASK_ZONEGATE_YES), text(LANG_ASK_ZONEGATE_NO),
                   kHelpZoneGate, true);
}

int32_t AskFwdKludges(KMnu& menu) {
  // These texts are fixed in the code and do not change with the language table.
  return YesNoMenu(menu, 6, 0, " Use FWD kludges? ", "Y       Yes Please.      ", "N           No!          ",
                   kHelpFwdKludges, true);
}

int32_t AskReceipt(KMnu& menu) {
  return ask_with_notice(menu, text(LANG_RECEIPT_REQUEST_NOTICE), LANG_ASK_RECEIPT, LANG_ASK_RECEIPT_YES,
                         LANG_ASK_RECEIPT_NO, kHelpReceipt);
}
