/*
 * Runs the menus around a message being written as loops over item tags: a choice that only
 * changes something is carried out and the menu comes up again, one that decides the next step
 * ends the loop and becomes a result code. The save and carbon-copy menus put the message into
 * MenuMsg while they run, for their attribute item. Choices also reach beyond the message: the
 * carbon-copy formats write CFG->cc_mode, and the editing menu changes the editor preference in
 * EDIT->flags and the settings of area AA. CFG and EDIT must be loaded before a menu starts.
 */
#include "compose/posting_menus.h"

#include <cstring>
#include <string>
#include <vector>

#include "compose/post_commands.h"
#include "config/colours.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/menu_records.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/store_io.h"
#include "foundation/util/strings.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/random_line.h"
#include "message/reader_msg.h"
#include "message/rot13.h"
#include "reader/msg_body_view.h"
#include "reader/attribute_keys.h"
#include "reader/msg_header_view.h"
#include "reader/pick_lists.h"
#include "reader/reader_commands.h"
#include "services/prompts.h"

using namespace line_type;

ReaderMsg* MenuMsg = nullptr;

namespace {

constexpr int32_t kHelpSaveMenu = 4008;
constexpr int32_t kHelpCarbonCopy = 4004;
constexpr int32_t kHelpEditingMenu = 4006;

// The menu calls an item action without arguments, so the message has to come from MenuMsg;
// outside a running menu that is null and nothing happens.
void change_attrs() {
  if (MenuMsg) ChangeAttrsCmd(*MenuMsg);
}

// Modes 4 down to 0 belong to the tags 104 to 108 of the list menu (tag = 108 - mode).
// AskCarbonCopy uses the same pairing to preselect the current mode, so both must change together.
void cc_keep() { CFG->cc_mode = 4; }
void cc_names() { CFG->cc_mode = 3; }
void cc_visible() { CFG->cc_mode = 2; }
void cc_hidden() { CFG->cc_mode = 1; }
void cc_remove() { CFG->cc_mode = 0; }

// A text setting of the area that may name a file of lines with '@': the
// text, or a random line of that file (at most `size` - 1 characters).
std::string area_text_or_random_line(const std::string& setting, size_t size) {
  if (setting.empty() || setting[0] != '@') return setting;
  std::string buf(size, '\0');
  GetRandomLine(buf.data(), size, setting.c_str() + 1);
  // The buffer was made `size` bytes long; cutting it at the terminator keeps the padding zeros
  // out of the string's length.
  buf.resize(std::strlen(buf.c_str()));
  return buf;
}

// Gives the first line of `type` the text `text` without its trailing
// blanks.
void set_first_line_of_type(ReaderMsg& msg, uint32_t type, std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // Stops after the first match, so later lines of the same type keep their text; without a match
  // the list stays as it is.
  for (Line* l = msg.line_list; l; l = l->next) {
    if (l->type & type) {
      SetLineText(l, text.c_str());
      return;
    }
  }
}

void show_body(ReaderMsg& msg) {
  body_view.set_msg(AA, &msg, 0);
  body_view.paint();
}

bool external_editor_configured() {
  const char* cmd = EDIT->texts.get(EDIT->editor_cmd);
  return cmd && *cmd;
}

// Gives the bit of EDIT->message_kinds that asks for the header form first. Modes without a case
// share bit 4, so a mask of 5 brings the form for mode 256 and for the unlisted modes, but not for
// 512 or 103.
int32_t header_first_bit(int mode) {
  switch (mode) {
    case 103: return 8;
    case 256: return 1;
    case 512: return 2;
    default: return 4;
  }
}

}  // namespace

int32_t SaveMsgMenu(KMnu& menu, ReaderMsg& msg) {
  if (!(EDIT->flags & EDIT_SAVE_PROMPT)) return SAVE_MSG;
  MenuMsg = &msg;
  int32_t result = SAVE_MSG;
  for (bool again = true; again;) {
    // Cleared on each pass, so only a branch that sets it brings the menu back. The menu is built
    // anew each time because the line count, the quote ratio and the offered items may have
    // changed.
    again = false;
    SetStatusLinef(LangText(LANG_SAVE_QUOTE_RATIO), msg.quote_pct, msg.quote_pct > 80 ? "!!!" : "");
    const std::string title = strprintf(LangText(LANG_SAVE_MENU_TITLE), msg.line_count);
    MenuSetup(menu, 6, 0, title.c_str(), kHelpSaveMenu);
    menu.begin(MENU_VERTICAL);
    menu.item(100, LangText(LANG_SAVE_YES));
    menu.item(101, LangText(LANG_SAVE_DROP));
    menu.item(102, LangText(LANG_SAVE_CONTINUE));
    menu.item(103, LangText(LANG_SAVE_ROT13));
    // Works through its action alone: the switch below has no case for 104, and a returned 104
    // would land in the default branch and ask about dropping.
    menu.item_action(104, LangText(LANG_SAVE_ATTRIBUTES), 0, change_attrs);
    if (!CFG->taglines.empty()) menu.item(105, LangText(LANG_MENU_CHANGE_TAGLINE));
    menu.item(106, LangText(LANG_SAVE_ORIGIN));
    menu.item(107, LangText(LANG_SAVE_VIEW));
    menu.item(108, LangText(LANG_MENU_EDIT_HEADER));
    std::vector<int32_t> utilities;
    // The strings come in pairs, the utility's number as a stored integer and then its label: n =
    // 1 reads strings 2 and 3 and gets tag 1001. A missing number still adds an entry (0), which
    // keeps tag - 1000 equal to the index in `utilities`.
    for (int32_t n = 0; n < EDIT->save_items.count(); ++n) {
      const char* number = EDIT->save_items.get(2 * n);
      utilities.push_back(number ? store_get_i32(number) : 0);
      const char* text = EDIT->save_items.get(2 * n + 1);
      menu.item(1000 + n, text && *text ? text : " ");
    }
    menu.end();
    const int tag = menu.start();
    AreaSettings* s = AA ? SettingsOf(*AA) : nullptr;
    if (tag >= 1000 && tag < 1000 + static_cast<int>(utilities.size())) {
      RunExternUtil(msg, utilities[static_cast<size_t>(tag - 1000)]);
      show_body(msg);
      again = true;
      continue;
    }
    switch (tag) {
      case 100: result = SAVE_MSG; break;
      case 102: result = EDIT_TEXT; break;
      case 107: result = VIEW_MSG; break;
      case 103:
        Rot13Body(msg);
        show_body(msg);
        again = true;
        break;
      case 105:
        // The choice is read back from the area's settings, so without them the message stays
        // unchanged. A random line goes only into the message here; the setting keeps its '@'.
        if (PickTagline() && s) {
          const std::string line = area_text_or_random_line(s->tagline, 256);
          std::snprintf(msg.tagline, sizeof msg.tagline, "%s", line.c_str());
          const char t = s->tagchar;
          // With tagchar '.' and tagline "Hi" this builds "... Hi ", and the final blank is
          // trimmed before the line is set.
          set_first_line_of_type(msg, LINE_TAGL, strprintf("%c%c%c %s ", t, t, t, msg.tagline));
          show_body(msg);
        }
        again = true;
        break;
      case 106:
        if (PickOrigin() && s) {
          const std::string line = area_text_or_random_line(s->origin, 256);
          // Has to come before the line is set, which takes its text from msg.origin.
          BuildOriginText(msg, line.c_str(), s->originprefix.c_str());
          set_first_line_of_type(msg, LINE_ORIG, strprintf(" * Origin: %s ", msg.origin));
          show_body(msg);
        }
        again = true;
        break;
      case 108:
        EditMsgHeader(512, header_view);
        again = true;
        break;
      default:  // 101 and Esc
        // With the program quitting (or its terminal gone) nobody answers:
        // the question would come back for ever.
        if (kkbd.quit || kbd_input_gone() || AskDropMsg(menu)) {
          result = DROP_MSG;
        } else {
          again = true;
        }
        break;
    }
  }
  // The message belongs to the caller, so the pointer must not outlive the menu.
  MenuMsg = nullptr;
  return result;
}

int32_t AskCarbonCopy(KMnu& menu, ReaderMsg& msg) {
  MenuMsg = &msg;
  int32_t initial = 104;
  switch (CFG->cc_mode) {
    case 0: initial = 108; break;
    case 1: initial = 107; break;
    case 2: initial = 106; break;
    case 3: initial = 105; break;
    default: initial = 104; break;
  }
  MenuSetup(menu, 6, 0, LangText(LANG_CC_MENU_TITLE), kHelpCarbonCopy);
  menu.set_escape(0);
  menu.begin(MENU_VERTICAL);
  menu.item(100, LangText(LANG_CC_PROCESS));
  menu.item(101, LangText(LANG_CC_IGNORE));
  menu.item_action(102, LangText(LANG_CC_CHANGE_ATTRS), 0, change_attrs);
  menu.item(103, LangText(LANG_CC_LIST_FORMAT));
  menu.set_title_text(LangText(LANG_CC_LIST_TITLE));
  // This second begin nests the list-format menu under item 103. The preselection set before its
  // end() therefore applies to the formats, and two end() calls are needed to close both levels.
  menu.begin(MENU_VERTICAL);
  menu.item_action(104, LangText(LANG_CC_LIST_KEEP), ITEM_ENDS_RUN, cc_keep);
  menu.item_action(105, LangText(LANG_CC_LIST_NAMES), ITEM_ENDS_RUN, cc_names);
  menu.item_action(106, LangText(LANG_CC_LIST_VISIBLE), ITEM_ENDS_RUN, cc_visible);
  menu.item_action(107, LangText(LANG_CC_LIST_HIDDEN), ITEM_ENDS_RUN, cc_hidden);
  menu.item_action(108, LangText(LANG_CC_LIST_REMOVE), ITEM_ENDS_RUN, cc_remove);
  menu.set_initial(initial);
  menu.end();
  menu.end();
  const int tag = menu.start();
  MenuMsg = nullptr;
  return tag == 100 ? 1 : 0;
}

int32_t EditHeaderMenu(KMnu& menu, int mode, ReaderMsg& msg) {
  header_view.set_msg(AA, &msg);
  header_view.paint();
  const bool header_first = (EDIT->message_kinds & header_first_bit(mode)) != 0;
  int32_t choice = 0;
  for (;;) {
    SetStatusLine(LangText(LANG_HEADER_MENU_STATUS));
    bool form_cancelled = false;
    // The form reports a cancel with 1. Leaving by this break skips the test at the bottom of the
    // loop, so a cancelled form is not shown again but ends as DROP_MSG.
    if (header_first && (EditMsgHeader(mode, header_view) == 1 || kkbd.quit)) form_cancelled = true;
    if (form_cancelled) {
      choice = 1;
      break;
    }
    for (;;) {
      // The internal editor is the default when it is preferred or when no external command
      // exists. With the choice menu switched off, this value is the answer itself.
      const int32_t preset = (EDIT->flags & EDIT_PREFER_INTERNAL) || !external_editor_configured() ? 100 : 101;
      if (EDIT->flags & EDIT_CHOICE_MENU) {
        const int32_t* c = &CFG->colours[COLOUR_EDITMENU];
        menu.init();
        menu.set_colors(c[SLOT_TEXT], c[SLOT_HIGHLIGHT], c[SLOT_DISABLED], c[SLOT_BAR],
                        CFG->shadows ? CFG->colours[COLOUR_SHADOW] : -1);
        menu.set_title(LangText(LANG_HEADER_MENU_TITLE), c[SLOT_TITLE], 2);
        menu.set_border(c[SLOT_BORDER_TYPE], c[SLOT_BORDER]);
        menu.set_position(6, 0, 0, 0);
        menu.set_item_flags(0);
        menu.set_help(kHelpEditingMenu);
        menu.begin(MENU_VERTICAL);
        menu.item(100, LangText(LANG_HEADER_INTERNAL_EDITOR));
        if (external_editor_configured()) menu.item(101, LangText(LANG_HEADER_EXTERNAL_EDITOR));
        menu.item(102, LangText(LANG_HEADER_SAVE));
        menu.item(103, LangText(LANG_HEADER_ATTRIBUTES));
        menu.item(104, LangText(LANG_HEADER_TEMPLATES));
        if (!CFG->taglines.empty()) menu.item(105, LangText(LANG_MENU_TAGLINES));
        menu.item(106, LangText(LANG_HEADER_ORIGINS));
        menu.item(107, LangText(LANG_HEADER_QUIT));
        menu.set_initial(preset);
        menu.end();
        choice = menu.start();
        // 1 is no item tag; it stands for Esc and for a cancelled form alike, and ends as DROP_MSG
        // unless the form is shown again.
        if (choice == -1) choice = 1;
      } else {
        choice = preset;
      }
      AreaSettings* s = AA ? SettingsOf(*AA) : nullptr;
      if (choice == 103) {
        ChangeAttrsCmd(msg);
        SubjectToFileList(msg, msg.subject, sizeof msg.subject);
        header_view.paint();
      } else if (choice == 106) {
        if (PickOrigin() && s) {
          // Unlike in the save menu, the drawn line replaces the '@' text in the area's setting,
          // so the next use of the setting finds this line (at most 63 characters) instead of
          // drawing another.
          if (!s->origin.empty() && s->origin[0] == '@') s->origin = area_text_or_random_line(s->origin, 64);
          std::snprintf(msg.origin, sizeof msg.origin, "%s", s->origin.c_str());
        }
      } else if (choice == 105) {
        if (PickTagline() && s) {
          if (!s->tagline.empty() && s->tagline[0] == '@') s->tagline = area_text_or_random_line(s->tagline, 76);
          std::snprintf(msg.tagline, sizeof msg.tagline, "%s", s->tagline.c_str());
        }
      } else if (choice == 104) {
        const int index = PickTemplate();
        // An index that is negative or past the list leaves the area's template as it was.
        if (index >= 0 && static_cast<size_t>(index) < CFG->templates.size() && s)
          s->template_file = CFG->templates[static_cast<size_t>(index)].file;
      } else {
        break;
      }
      SetStatusLine(LangText(LANG_HEADER_MENU_STATUS));
    }
    // Only Esc in the editing menu goes back to the header form: a form the
    // user cancelled, or a time-out (the quit flag stays set), ends here.
    if (choice == 1 && header_first && !kkbd.quit) continue;
    break;
  }
  header_view.paint();
  // Tested before the choice, so that quitting wins over it and leaves the editor preference
  // alone.
  if (kkbd.quit) return DROP_MSG;
  switch (choice) {
    // The editor chosen is remembered in the flags and becomes the preset of the next editing
    // menu.
    case 100: EDIT->flags |= EDIT_PREFER_INTERNAL; return EDIT_TEXT;
    case 101: EDIT->flags &= static_cast<uint16_t>(~EDIT_PREFER_INTERNAL); return EDIT_TEXT;
    case 102: return 0;
    default: return DROP_MSG;
  }
}
