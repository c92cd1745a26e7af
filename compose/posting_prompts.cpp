// Thin stand-ins of the reader's prompts, menus and message views for
// posting (see posting_prompts.h); they go when the reader's own land.
#include "compose/posting_prompts.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "compose/file_list.h"
#include "compose/header_editor.h"
#include "compose/internal_editor.h"
#include "compose/text_services.h"
#include "config/area_list.h"
#include "config/colours.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/menu_records.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/app_hooks.h"
#include "msgbase/kmb_area.h"
#include "reader/prompts.h"
#include "reader/current_area.h"
#include "reader/lang_text.h"
#include "reader/line_list.h"
#include "reader/reader_msg.h"

namespace {

constexpr int32_t kHelpQuit = 1002;
constexpr int32_t kHelpDrop = 1001;
constexpr int32_t kHelpDeleteOriginal = 4001;
constexpr int32_t kHelpReadOnly = 4002;
constexpr int32_t kHelpZoneGate = 4003;
constexpr int32_t kHelpChange = 3001;
constexpr int32_t kHelpEditingMenu = 4006;
constexpr int32_t kHelpSaveMenu = 4008;

// `group` is the position of a colour group's first entry and `slot` the offset within it. Without
// a configuration the colour is 7, so the views can paint before one is loaded.
int32_t colour(int group, int slot) { return CFG ? CFG->colours[static_cast<size_t>(group + slot)] : 7; }

// The one header window, shared by the functions here that paint it or hand it out; 0 until it is
// first opened.
int32_t g_header_window = 0;

void header_window() {
  // An open window is used again. The lookup catches a handle whose window has been closed in the
  // meantime, and then a new one is opened.
  if (g_header_window && win_find(g_header_window)) return;
  g_header_window = win_open(0, 0, 5, kvid.screen_cols - 1, 5, colour(COLOUR_HEADER, SLOT_BORDER),
                             colour(COLOUR_HEADER, SLOT_WINDOW), -1, -1);
}

// Makes the text exactly `width` characters long, so that printing it also wipes what a longer
// text left behind: cut("Bob", 5) gives "Bob  " and cut("Robert", 3) gives "Rob". Null counts as
// empty text and a negative width as 0.
std::string cut(const char* text, int32_t width) {
  std::string s = text ? text : "";
  if (width < 0) width = 0;
  s.resize(static_cast<size_t>(width), ' ');
  return s;
}

}  // namespace

// Yes becomes 2048, the number EditHeaderMenu also returns for leaving; the other questions hand
// back the result of YesNoMenu as it is.
int32_t AskQuit(KMnu& menu) {
  return YesNoMenu(menu, 1, 2, LangText(LANG_ASK_QUIT), LangText(LANG_ASK_QUIT_YES), LangText(LANG_ASK_QUIT_NO),
                   kHelpQuit, true)
             ? 2048
             : 0;
}

// The configuration decides the last argument, which is fixed to true in the other questions;
// without a configuration it is false.
int32_t AskDropMsg(KMnu& menu) {
  return YesNoMenu(menu, 6, 0, LangText(LANG_ASK_DROP_MSG), LangText(LANG_ASK_DROP_MSG_YES),
                   LangText(LANG_ASK_DROP_MSG_NO), kHelpDrop, CFG && CFG->drop_default != 0);
}

int32_t AskZoneGate(KMnu& menu) {
  return YesNoMenu(menu, 6, 0, LangText(LANG_ASK_ZONEGATE), LangText(LANG_ASK_ZONEGATE_YES),
                   LangText(LANG_ASK_ZONEGATE_NO), kHelpZoneGate, true);
}

int32_t AskDeleteOriginal(KMnu& menu) {
  return YesNoMenu(menu, 6, 0, LangText(LANG_ASK_DELETE_ORIGINAL), LangText(LANG_ASK_DELETE_ORIGINAL_YES),
                   LangText(LANG_ASK_DELETE_ORIGINAL_NO), kHelpDeleteOriginal, true);
}

// The notice stays up while the question is asked. The answer waits in a local because the null
// call that takes the notice down has to come before the return.
int32_t AskReadOnly(KMnu& menu) {
  ShowInfoWindow(LangText(LANG_READ_ONLY_NOTICE));
  const int32_t yes = YesNoMenu(menu, 6, 0, LangText(LANG_ASK_WRITE_ANYWAY), LangText(LANG_ASK_WRITE_ANYWAY_YES),
                                LangText(LANG_ASK_WRITE_ANYWAY_NO), kHelpReadOnly, true);
  ShowInfoWindow(nullptr);
  return yes;
}

// Works like AskReadOnly, but the caller supplies the text of the notice.
int32_t AskChangeMsg(KMnu& menu, const char* text) {
  ShowInfoWindow(text);
  const int32_t yes = YesNoMenu(menu, 6, 0, LangText(LANG_ASK_CHANGE_MSG), LangText(LANG_ASK_CHANGE_MSG_YES),
                                LangText(LANG_ASK_CHANGE_MSG_NO), kHelpChange, true);
  ShowInfoWindow(nullptr);
  return yes;
}

// The general form, with notice and question both from the caller. It borrows the Yes and No
// labels of AskQuit and the help page of AskChangeMsg, so a change to either shows here too.
int32_t AskPostingQuestion(KMnu& menu, const char* explanation, const char* question) {
  ShowInfoWindow(explanation);
  const int32_t yes =
      YesNoMenu(menu, 6, 0, question, LangText(LANG_ASK_QUIT_YES), LangText(LANG_ASK_QUIT_NO), kHelpChange, true);
  ShowInfoWindow(nullptr);
  return yes;
}

int32_t SaveMsgMenu(KMnu& menu, ReaderMsg& msg) {
  // Without editor settings there is no menu either, and the message is saved at once.
  if (!EDIT || !(EDIT->flags & EDIT_SAVE_PROMPT)) return EDIT_QUIT_SAVE;
  // Only the returns leave this loop. Each pass builds the menu again, so the title and the quote
  // ratio follow changes to the message.
  for (;;) {
    SetStatusLinef(LangText(LANG_SAVE_QUOTE_RATIO), msg.quote_pct, msg.quote_pct > 80 ? "!!!" : "");
    char title[64];
    // The format comes from the language texts; a title longer than 63 characters is cut to fit
    // the buffer.
    std::snprintf(title, sizeof title, LangText(LANG_SAVE_MENU_TITLE), msg.line_count);
    MenuSetup(menu, 6, 0, title, kHelpSaveMenu);
    menu.begin(MENU_VERTICAL);
    menu.item(100, LangText(LANG_SAVE_YES));
    menu.item(101, LangText(LANG_SAVE_DROP));
    menu.item(102, LangText(LANG_SAVE_CONTINUE));
    menu.item(103, LangText(LANG_SAVE_ROT13));
    menu.item(104, LangText(LANG_SAVE_ATTRIBUTES));
    if (CFG && !CFG->taglines.empty()) menu.item(105, LangText(LANG_MENU_CHANGE_TAGLINE));
    menu.item(106, LangText(LANG_SAVE_ORIGIN));
    menu.item(107, LangText(LANG_SAVE_VIEW));
    menu.item(108, LangText(LANG_MENU_EDIT_HEADER));
    menu.end();
    const int tag = menu.start();
    if (tag == 100) return EDIT_QUIT_SAVE;
    if (tag == 102) return EDIT_QUIT_EDIT;
    if (tag == 107) return EDIT_QUIT_VIEW;
    if (tag == 101 || tag < 0) {
      // Esc (a negative tag) is treated like the Drop item. The question runs in a menu object of
      // its own, and No goes back to the save menu.
      KMnu drop;
      if (AskDropMsg(drop)) return EDIT_QUIT_DROP;
      continue;
    }
    if (tag == 103) {
      // ROT13 is its own inverse, so choosing the item a second time turns the letters back. The
      // body is shown again from its first line.
      Rot13Body(msg);
      ShowBodyView(msg, 0);
    } else if (tag == 108) {
      EditMsgHeader(512, msg);
    }
    // The attribute editor and the tagline and origin pick lists come with
    // their screens; their items do nothing yet.
  }
}

int32_t EditHeaderMenu(KMnu& menu, int32_t mode, ReaderMsg& msg) {
  ShowHeaderView(msg);
  // The same mapping from mode to bit of EDIT->message_kinds as header_first_bit in
  // posting_menus.cpp: 103 gives 8, 256 gives 1, 512 gives 2 and other modes 4.
  const int32_t bit = mode == 103 ? 8 : mode == 256 ? 1 : mode == 512 ? 2 : 4;
  const bool header_first = EDIT && (EDIT->message_kinds & bit);
  // Read once, so that the preset and the list of items agree on whether there is an external
  // editor.
  const bool external = EDIT && *EDIT->texts.get(EDIT->editor_cmd);
  int32_t choice = 1;
  for (;;) {
    SetStatusLine(LangText(LANG_HEADER_MENU_STATUS));
    // The form runs only when its kind bit is set. A cancel (1) or a quit during it breaks out
    // past the test at the bottom, so the form does not come up again.
    if (header_first && (EditMsgHeader(mode, msg) == 1 || kkbd.quit)) {
      choice = 1;
      break;
    }
    for (;;) {
      // 101 needs both an external command and the internal preference switched off. Without the
      // choice menu this preset is taken as the choice.
      int32_t pick = (EDIT && (EDIT->flags & EDIT_PREFER_INTERNAL)) || !external ? 100 : 101;
      if (EDIT && (EDIT->flags & EDIT_CHOICE_MENU)) {
        const int32_t* c = &CFG->colours[COLOUR_EDITMENU];
        menu.init();
        menu.set_colors(c[SLOT_TEXT], c[SLOT_HIGHLIGHT], c[SLOT_DISABLED], c[SLOT_BAR],
                        CFG->shadows ? CFG->colours[COLOUR_SHADOW] : -1);
        menu.set_title(LangText(LANG_HEADER_MENU_TITLE), c[SLOT_TITLE], 2);
        menu.set_border(c[SLOT_BORDER_TYPE], c[SLOT_BORDER]);
        menu.set_position(6, 0, 0, 0);
        menu.set_item_flags(ITEM_ENDS_RUN);
        menu.set_help(kHelpEditingMenu);
        menu.begin(MENU_VERTICAL);
        menu.item(100, LangText(LANG_HEADER_INTERNAL_EDITOR));
        if (external) menu.item(101, LangText(LANG_HEADER_EXTERNAL_EDITOR));
        menu.item(102, LangText(LANG_HEADER_SAVE));
        menu.item(103, LangText(LANG_HEADER_ATTRIBUTES));
        menu.item(104, LangText(LANG_HEADER_TEMPLATES));
        if (CFG && !CFG->taglines.empty()) menu.item(105, LangText(LANG_MENU_TAGLINES));
        menu.item(106, LangText(LANG_HEADER_ORIGINS));
        menu.item(107, LangText(LANG_HEADER_QUIT));
        menu.set_initial(pick);
        menu.end();
        const int tag = menu.start();
        // Esc becomes 1, which is no item tag, and sends the loop back to the header form if that
        // came first.
        pick = tag < 0 ? 1 : tag;
      }
      SetStatusLine(LangText(LANG_HEADER_MENU_STATUS));
      if (pick == 103) {
        // Comes before the repaint, so that a changed subject shows in the header.
        SubjectToFileList(msg, msg.subject);
        ShowHeaderView(msg);
        continue;
      }
      if (pick >= 104 && pick <= 106) continue;
      choice = pick;
      break;
    }
    // Back to the header form after Esc in the editing menu, but not when
    // the program is quitting: a time-out would bring the form back for ever.
    if (choice == 1 && header_first && !kkbd.quit) continue;
    break;
  }
  ShowHeaderView(msg);
  // Quitting is tested before the choice and leaves the editor preference unchanged.
  if (kkbd.quit) return 2048;
  if (choice == 100) {
    if (EDIT) EDIT->flags |= EDIT_PREFER_INTERNAL;
    return 512;
  }
  if (choice == 101) {
    // The & works on int, so the result is cast back to the 16 bits of the flags.
    if (EDIT) EDIT->flags = static_cast<uint16_t>(EDIT->flags & ~EDIT_PREFER_INTERNAL);
    return 512;
  }
  if (choice == 102) return 0;
  // Reached by the Quit item, by Esc without a form and by a cancelled form.
  return 2048;
}

void ShowHeaderView(ReaderMsg& msg) {
  header_window();
  const int32_t cols = kvid.screen_cols;
  const int32_t name_col = CFG ? CFG->header_name_column : 8;
  const int32_t addr_col = CFG && CFG->header_addr_column > 0 ? CFG->header_addr_column : 44;
  const int32_t window = colour(COLOUR_HEADER, SLOT_WINDOW);
  const uint8_t line = vid_border_sets[0][BS_TOP];
  std::string rule(static_cast<size_t>(cols), static_cast<char>(line));
  const std::string echo = AA ? " " + AA->driver->echo_id() + " " : std::string();
  // Sets the area's name into the rule with one line character left behind it: " TEST " (6
  // characters) on 80 columns starts at 80 - 6 - 1 = 73 and ends in column 78. A name that does
  // not fit is left out, which also keeps the unsigned subtraction from wrapping.
  if (echo.size() + 1 < rule.size()) rule.replace(rule.size() - echo.size() - 1, echo.size(), echo);
  win_print_in(g_header_window, 0, 0, colour(COLOUR_HEADER, SLOT_BORDER), rule.c_str());
  // Each label is padded to the full width and so clears its row; the fields have to be printed
  // after it.
  win_print_in(g_header_window, 1, 0, window, cut(" Msg  :", cols).c_str());
  win_print_in(g_header_window, 2, 0, window, cut(LangText(LANG_HEADER_FROM_LABEL), cols).c_str());
  win_print_in(g_header_window, 3, 0, window, cut(LangText(LANG_HEADER_TO_LABEL), cols).c_str());
  win_print_in(g_header_window, 4, 0, window, cut(LangText(LANG_HEADER_SUBJ_LABEL), cols).c_str());
  std::string bottom(static_cast<size_t>(cols), static_cast<char>(line));
  win_print_in(g_header_window, 5, 0, colour(COLOUR_HEADER, SLOT_BORDER), bottom.c_str());
  // The real sender name goes before from_name when it is set. With the default columns 8 and 44
  // the name gets 36 characters, so it cannot run into the address.
  win_print_in(g_header_window, 2, name_col, colour(COLOUR_HEADER, SLOT_FROM),
               cut(msg.realfrom[0] ? msg.realfrom : msg.from_name, addr_col - name_col).c_str());
  win_print_in(g_header_window, 3, name_col, colour(COLOUR_HEADER, SLOT_TO), cut(msg.to_name, addr_col - name_col).c_str());
  // An empty address prints nothing on the row cleared above. The string built for a set one is a
  // temporary that lives until the end of the statement, so its c_str() is valid for this call but
  // must not be kept.
  win_print_in(g_header_window, 2, addr_col, colour(COLOUR_HEADER, SLOT_FROM),
               msg.orig.empty() ? "" : msg.orig.make_string(static_cast<const char*>(msg.orig_domain), FTN_DOMAIN_BEHIND).c_str());
  // The destination address is shown only in areas with the AREA_NET bit.
  if (AA && (AA->driver->area_kind & AREA_NET))
    win_print_in(g_header_window, 3, addr_col, colour(COLOUR_HEADER, SLOT_TO),
                 msg.dest.empty() ? "" : msg.dest.make_string(static_cast<const char*>(msg.dest_domain), FTN_DOMAIN_BEHIND).c_str());
  win_print_in(g_header_window, 4, 8, colour(COLOUR_HEADER, SLOT_SUBJECT), cut(msg.subject, cols - 8).c_str());
}

// Opens the window if needed, so the handle is current. A later reopening can change it; ask again
// instead of keeping it.
int32_t HeaderViewWindow() {
  header_window();
  return g_header_window;
}

void ShowBodyView(ReaderMsg& msg, int32_t top) {
  // Seven rows are not for the body: the six of the header (0 to 5) and the last one of the
  // screen. With 25 rows this leaves 18 lines, on rows 6 to 23.
  const int32_t rows = kvid.screen_rows - 7;
  for (int32_t r = 0; r < rows; ++r) {
    const int32_t i = top + r;
    // Positions outside the text give an empty row in the window colour, so any `top` can be
    // passed. line_index must hold at least line_count entries.
    const Line* l = i >= 0 && i < msg.line_count ? msg.line_index[i] : nullptr;
    vid_print_width(6 + r, 0, l ? l->color : colour(COLOUR_BODY, SLOT_WINDOW), l && l->txt ? l->txt : "",
                    kvid.screen_cols);
  }
}

void ViewBody(ReaderMsg& msg) {
  int32_t top = 0;
  for (;;) {
    ShowBodyView(msg, top);
    const kkey key = kbd_read(0);
    // 0x5000 moves one line down and 0x4800 one line up, with `top` kept between 0 and line_count
    // - 1; the last line can thus reach the first row. A key that does not move the view ends it.
    if (key == 0x5000 && top + 1 < msg.line_count) {
      ++top;
    } else if (key == 0x4800 && top > 0) {
      --top;
    } else {
      return;
    }
  }
}
