/*
 * Runs the prompts with a short list of choices, all in the same steps: MenuSetup on the caller's
 * KMnu, the items between begin and end, then start, whose tag is turned into the result the
 * caller expects. Tags count from 100 and mostly differ from the results. Four globals carry a
 * choice over to the next run of their menu, and a value outside the menu's range falls back to a
 * default item. AskNextArea also works through the keyboard queue, because its arrow keys are
 * answered by queueing a character.
 */
#include "services/choice_menus.h"

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/menu_records.h"
#include "foundation/util/app_hooks.h"
#include "message/current_area.h"
#include "msgbase/kmsg.h"
#include "services/event_sounds.h"
#include "services/prompts.h"

int32_t ActionChoice = 102;
// Holds a result, not an item tag like the other three: 1 stands for item 100 and 0 for item 101.
int32_t MarkedOrCurrentChoice = 0;
int32_t WriteToChoice = 100;
int32_t MarkWhatChoice = 100;

namespace {

constexpr kkey kKeyRight = 0x4D00;
constexpr kkey kKeyLeft = 0x4B00;

const char* text(LangId id) { return LangText(id); }

// The key the next-area handlers queue, and whether one was queued.
kkey g_queued = 0;

// Answers an arrow key by queueing the first character of the item it stands for. If a key is
// already queued, nothing is added and g_queued keeps its value, so AskNextArea does not take that
// key for its own.
void queue_first_char(const char* item_text) {
  if (kkbd.queue_head) return;
  // Translated texts may start with a byte above 127; without the cast its sign bits would spill
  // into the scan code.
  const auto c = static_cast<uint8_t>(item_text[0]);
  // Scan code in the high byte, character in the low one: 0x15 and 'Y' (0x59) make 0x1559.
  g_queued = static_cast<kkey>((kbd_scancode(c) << 8) | c);
  kbd_stuff(g_queued);
}
void choose_yes() { queue_first_char(text(LANG_ASK_NEXT_AREA_YES)); }
void choose_no() { queue_first_char(text(LANG_ASK_NEXT_AREA_NO)); }

}  // namespace

int32_t FileExistsMenu(KMnu& menu) {
  PlayEventSound(kEventMenuShown);
  MenuSetup(menu, 6, 0, text(LANG_FILE_EXISTS_TITLE), 1003);
  menu.begin(MENU_VERTICAL);
  menu.item(100, text(LANG_FILE_EXISTS_APPEND));
  menu.item(101, text(LANG_FILE_EXISTS_OVERWRITE));
  menu.item(102, text(LANG_FILE_EXISTS_REENTER));
  menu.end();
  switch (menu.start()) {
    case 100: return 0;
    case 101: return 1;
    // The re-enter item and Esc both end here, and ask_file then prompts again.
    default: return -1;
  }
}

int32_t AskDeleteMsg(KMnu& menu, bool allow_dont_ask, const KMsg& msg) {
  PlayEventSound(kEventMenuShown);
  // Warns only while ATTR_UNS is set and ATTR_RCV is not. The window stays up beside the menu and
  // is taken down after any choice.
  const bool warn = (msg.attr.word[0] & ATTR_UNS) && !(msg.attr.word[0] & ATTR_RCV);
  if (warn) ShowInfoWindow(text(LANG_NOT_SENT_WARNING));
  MenuSetup(menu, 6, 0, text(LANG_ASK_DELETE_MSG), 3002);
  menu.begin(MENU_VERTICAL);
  menu.item(100, text(LANG_ASK_DELETE_MSG_YES));
  menu.item(101, text(LANG_ASK_DELETE_MSG_NO));
  // Without this item tag 102 cannot come back, so 2 is returned only to callers that allowed it.
  if (allow_dont_ask) menu.item(102, text(LANG_ASK_DELETE_MSG_DONT_ASK));
  menu.end();
  const int tag = menu.start();
  if (warn) ShowInfoWindow(nullptr);
  return tag == 100 ? 1 : tag == 102 ? 2 : 0;
}

int32_t AskNextArea(KMnu& menu) {
  PlayEventSound(kEventEndOfMsgs);
  MenuSetup(menu, 6, 0, text(LANG_ASK_NEXT_AREA), 3004);
  menu.begin(MENU_VERTICAL);
  menu.item_full(100, text(LANG_ASK_NEXT_AREA_YES), ITEM_ENDS_RUN, choose_yes, kKeyRight);
  menu.item_full(101, text(LANG_ASK_NEXT_AREA_NO), ITEM_ENDS_RUN, choose_no, kKeyLeft);
  menu.end();
  // Cleared right before the run, so that a key from an earlier prompt cannot match in the test
  // after it.
  g_queued = 0;
  const int tag = menu.start();
  // Choosing an item runs its handler, which leaves its character queued:
  // it is taken away here, and nothing else is (a key the user typed stays).
  if (tag != -1 && g_queued && kkbd.queue_head && kkbd.queue_head->key == g_queued) kbd_read(0);
  g_queued = 0;
  return tag == 100 ? 1 : 0;
}

int32_t ActionMenu(KMnu& menu) {
  SetStatusLine(text(LANG_ACTION_STATUS));
  MenuSetup(menu, 6, 0, text(LANG_ACTION_TITLE), 3005);
  menu.begin(MENU_VERTICAL);
  menu.item(102, text(LANG_ACTION_FORWARD));
  menu.item(101, text(LANG_ACTION_MOVE));
  menu.item(100, text(LANG_ACTION_COPY));
  menu.item(103, text(LANG_ACTION_QUIT));
  // Tag 103, Quit, is left out of the range, so the menu never starts on it.
  menu.set_initial(ActionChoice >= 100 && ActionChoice <= 102 ? ActionChoice : 102);
  menu.end();
  const int tag = menu.start();
  // The results are the callers' codes, not the item tags (the Forward
  // item's tag would read as the copy code).
  switch (tag) {
    case 100: ActionChoice = 100; return ACTION_COPY;
    case 101: ActionChoice = 101; return ACTION_MOVE;
    case 102: ActionChoice = 102; return ACTION_FORWARD;
    default: ActionChoice = 102; return -1;
  }
}

int32_t MarkedOrCurrentMenu(KMnu& menu, const char* title) {
  // Without a current area the status line shows 0 marks.
  const uint32_t marks = AA ? AA->marks.count() : 0;
  SetStatusLinef("%i %s %s", static_cast<int>(marks), text(marks == 1 ? LANG_WORDS_MSG_IS : LANG_WORDS_MSGS_ARE),
                 text(LANG_WORD_MARKED));
  // The settings 1, 0 and -1 overwrite the remembered choice itself, so the last answer counts
  // only for other values.
  switch (CFG->mark_selection) {
    case 1: MarkedOrCurrentChoice = 1; break;
    case 0: MarkedOrCurrentChoice = 0; break;
    case -1: MarkedOrCurrentChoice = marks > 0 ? 1 : 0; break;
    default: break;
  }
  MenuSetup(menu, 6, 0, title, 3003);
  menu.begin(MENU_VERTICAL);
  menu.item(100, text(LANG_WHICH_MARKED));
  menu.item(101, text(LANG_WHICH_CURRENT));
  menu.item(102, text(LANG_WHICH_QUIT));
  menu.set_initial(MarkedOrCurrentChoice == 1 ? 100 : 101);
  menu.end();
  switch (menu.start()) {
    case 100: MarkedOrCurrentChoice = 1; return 1;
    case 101: MarkedOrCurrentChoice = 0; return 0;
    // Quit and Esc leave the remembered choice alone, unlike in ActionMenu and WriteToMenu.
    default: return -1;
  }
}

int32_t WriteToMenu(KMnu& menu) {
  SetStatusLine(text(LANG_WRITE_STATUS));
  MenuSetup(menu, 6, 0, text(LANG_WRITE_TO_TITLE), 3011);
  menu.begin(MENU_VERTICAL);
  menu.item(100, text(LANG_WRITE_TO_DISK));
  menu.item(101, text(LANG_WRITE_TO_PRINTER));
  menu.item(102, text(LANG_WRITE_TO_DISK_PLAIN));
  menu.item(103, text(LANG_WRITE_TO_PRINTER_PLAIN));
  menu.item(104, text(LANG_WRITE_TO_QUIT));
  menu.set_initial(WriteToChoice >= 100 && WriteToChoice <= 103 ? WriteToChoice : 100);
  menu.end();
  const int tag = menu.start();
  // The results are sums that WriteMsgs takes apart: 1 for a file or 2 for the printer, plus 4 for
  // no header block, so the plain printer item gives 2 + 4 = 6.
  switch (tag) {
    case 100: WriteToChoice = tag; return 1;
    case 101: WriteToChoice = tag; return 2;
    case 102: WriteToChoice = tag; return 5;
    case 103: WriteToChoice = tag; return 6;
    default: WriteToChoice = 100; return -1;
  }
}

int32_t MarkWhatMenu(KMnu& menu) {
  // The position in this table fixes the tag that callers receive: the first item is 100, the
  // eleventh 110. Inserting an item shifts all tags after it, and both range tests below have to
  // follow.
  static const LangId kItems[] = {LANG_MARK_PERSONAL, LANG_MARK_HEADER, LANG_MARK_TEXT, LANG_MARK_THREAD,
                                  LANG_MARK_NEWER,    LANG_MARK_OLDER,  LANG_MARK_ALL,  LANG_MARK_UNMARK_ALL,
                                  LANG_MARK_RANGE,    LANG_MARK_TOGGLE_ALL, LANG_MARK_QUIT};
  SetStatusLine(text(LANG_MARK_STATUS));
  MenuSetup(menu, 6, 0, text(LANG_MARK_TITLE), 3008);
  menu.begin(MENU_VERTICAL);
  int32_t tag = 100;
  for (LangId id : kItems) menu.item(tag++, text(id));
  menu.set_initial(MarkWhatChoice >= 100 && MarkWhatChoice <= 110 ? MarkWhatChoice : 100);
  menu.end();
  const int chosen = menu.start();
  // Tested before storing, so Esc keeps the old choice. Quit is tag 110 and inside the range: it
  // is returned and remembered like the others.
  if (chosen < 100 || chosen > 110) return -1;
  MarkWhatChoice = chosen;
  return chosen;
}
