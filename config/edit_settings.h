// KestroCfgEdit: the settings of the internal message editor and of the
// text-file functions (global EDIT), and the three pair-bag classes of the
// configuration: string bags whose items belong together in pairs.
#pragma once

#include <cstdint>

#include "foundation/util/store_io.h"
#include "foundation/util/strbag.h"

class kfile;

// Pairs (echo-id pattern, rest of the configuration line): the area list's
// scan list.
class KAreaListScan : public KStrBag2 {};
// Pairs (trigger text, replacement or action text): the editor's triggers.
class KEditTrigger : public KStrBag2 {};
// Pairs (a 4-byte number stored as a 4-byte item, a text): save-menu entries.
class KSaveUtil : public KStrBag2 {};

// The bits of KestroCfgEdit::flags, each set by its keyword.
enum EditFlag : uint16_t {
  EDIT_FIRST_FLAG = 0x0001,      // EDITFIRSTFLAG
  EDIT_RENEW_DATE = 0x0002,      // EDITRENEWDATE: a change of an own message gets a new date
  EDIT_SAVE_LF = 0x0004,         // EDITSAVELF: a line feed after each CR of a saved text
  EDIT_INPUT_MODE = 0x0008,      // EDITINPUTMODE: input fields in mode 2
  EDIT_HARDLINE_MARKS = 0x0010,  // EDITHARDLINEMARKS: the hard-line mark is used
  EDIT_ADD_LF = 0x0020,          // EDITADDLF (grp 11): per-area line feeds
  EDIT_ATTR_WINDOW = 0x0040,     // EDITATTRWINDOW: the header editor opens the attribute window
  EDIT_PREFER_INTERNAL = 0x0080, // EDITPREFERINTERNAL: the internal editor is the default
  EDIT_CHOICE_MENU = 0x0100,     // EDITCHOICEMENU: the editing menu is shown
  EDIT_NAME_CASE = 0x0200,       // EDITNAMECASE (grp 12): names are capitalised
  EDIT_RE_PREFIX = 0x0400,       // EDITREPREFIX: "Re: " before reply subjects in FTN areas
  EDIT_SAVE_PROMPT = 0x0800,     // EDITSAVEPROMPT: the save menu is shown
};

// The editor settings. Owns its four bags. The text settings are item
// numbers into `texts`; the numbers never change, the keywords replace the
// text of their item.
class KestroCfgEdit {
 public:
  // Every member at its default; `texts` holds "", "KESTRO.MSG", "<<", "".
  KestroCfgEdit();
  KestroCfgEdit(const KestroCfgEdit&) = delete;
  KestroCfgEdit& operator=(const KestroCfgEdit&) = delete;

  // Exchanges every setting and bag with `other`.
  void swap(KestroCfgEdit& other) noexcept;

  // Writes the 61-byte head and the four bags. True when all was written.
  bool write_cfg(kfile& f) const;
  // Reads what write_cfg wrote over the current values. Anything but ok
  // leaves the head as it was (a bag read before the failure keeps its new
  // contents).
  load_result read_cfg(kfile& f);

  // The stored head's size.
  static constexpr size_t kHeadSize = 61;

  // The editor flags (EditFlag bits), one keyword each. Default: bits 0, 1,
  // 3, 4, 6, 7, 8 and 11.
  uint16_t flags = 0x09DB;
  int32_t save_interval = 30;         // EDITSAVEINTERVAL: auto-save seconds, 30
  char lineend_char = ' ';            // EDITLINEENDCHAR: the line-end display character, blank
  char blank_char = ' ';              // EDITBLANKCHAR: the blank display character, blank
  int32_t name_field[2] = {8, 36};    // EDITNAMEFIELD: header editor name column and width
  int32_t address_field[2] = {44, 36};  // EDITADDRESSFIELD: address column and width
  int32_t message_kinds = 15;         // EDITKINDS: 1 new, 2 changed, 4 replies, 8 forwards
  int32_t margin = 80;                // EDITRIGHTMARGIN: 80 (0 or less counts from the screen width)
  int32_t text_limit = 512000;        // EDITTEXTLIMIT: 512000
  int32_t quote_margin = 75;          // EDITQUOTEWIDTH: 75 (likewise)
  char softcr_char = '\0';            // EDITSOFTCRCHAR: soft-CR replacement on import, none
  int32_t undelete_size = 50;         // EDITUNDELETE: 50
  // Item numbers of the four texts in `texts`; the keywords replace the
  // text, the numbers never change.
  int32_t editor_cmd = 0;             // EDITOR: "", kept as written
  int32_t msg_file = 1;               // EDITMSGFILE: "KESTRO.MSG"
  int32_t hardline_mark = 2;          // EDITHARDLINEMARK: "<<"
  int32_t spellcheck_cmd = 3;         // EDITSPELLCHECK: "", kept as written
  KStrBag texts;
  KEditTrigger comment_triggers;      // EDITCOMMENT: (trigger, comment) pairs
  KEditTrigger completion_triggers;   // EDITCOMPLETE: (trigger, replacement) pairs
  KSaveUtil save_items;               // EDITSAVEITEM: (number, text) pairs
};

// The editor settings of this run; null until start-up creates them.
extern KestroCfgEdit* EDIT;
