// The handlers of the keywords that begin with E: the editor settings
// (EDIT), the event sounds, the external programs, the empty-tearline
// setting and the Ezycom driver's settings. ENDOFGROUP is in
// config/cfg_groups.cpp.
#include <cstring>
#include <string>

#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/edit_settings.h"
#include "config/ext_options.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/keyword_handlers.h"
#include "config/sound_action.h"
#include "foundation/util/crc.h"
#include "foundation/util/store_io.h"
#include "foundation/util/strings.h"
#include "foundation/util/tokens.h"

namespace {

// An editor flag takes the lowest bit of its yes/no value, so "ALways" (2)
// clears it and "Maybe" (3) sets it.
void edit_flag(uint16_t bit) {
  if (!EDIT) return;
  if (CfgYesNo(KeywordArg) & 1)
    EDIT->flags = static_cast<uint16_t>(EDIT->flags | bit);
  else
    EDIT->flags = static_cast<uint16_t>(EDIT->flags & ~bit);
}

void edit_number(int32_t KestroCfgEdit::*field) {
  if (EDIT) EDIT->*field = CfgNumber(KeywordArg);
}

void edit_text(int32_t item, size_t max, bool unquote) {
  if (!EDIT) return;
  EDIT->texts.change(item, CfgText(KeywordArg, max, unquote).c_str());
}

// A pair: the first token unquoted, the rest unquoted.
void add_pair(KStrBag& bag) {
  char* rest = KeywordArg;
  const std::string first = CfgText(CfgTakeToken(rest).c_str(), 255, true);
  bag.add(first.c_str());
  bag.add(CfgText(rest, 255, true).c_str());
}

// The first character of the argument, or NUL for an empty one.
char first_char(bool unquote) {
  const std::string t = CfgText(KeywordArg, 255, unquote);
  return t.empty() ? '\0' : t[0];
}

// The two group-aware flags store their yes/no value as a group item.
void edit_flag_or_item(uint16_t bit, int type) {
  if (!CfgInGroup()) {
    edit_flag(bit);
    return;
  }
  int32_t unused = 0;
  CfgStoreYesNo(unused, type, KeywordArg);
}

}  // namespace

uint32_t ApplyExtOption(uint32_t options, const char* word) {
  if (*word == '-' || *word == '/') ++word;
  const uint16_t h = keyword_hash(word);
  for (const ExtOptionWord& w : kExtOptionWords)
    if (keyword_hash(w.word) == h) return w.set ? (options | w.bit) : (options & ~w.bit);
  return options;
}

// ---- editor flags -----------------------------------------------------------------

void CfgEditFirstFlag() { edit_flag(EDIT_FIRST_FLAG); }
void CfgEditRenewDate() { edit_flag(EDIT_RENEW_DATE); }
void CfgEditSaveLf() { edit_flag(EDIT_SAVE_LF); }
void CfgEditInputMode() { edit_flag(EDIT_INPUT_MODE); }
void CfgEditHardLineMarks() { edit_flag(EDIT_HARDLINE_MARKS); }
void CfgEditAttrWindow() { edit_flag(EDIT_ATTR_WINDOW); }
void CfgEditPreferInternal() { edit_flag(EDIT_PREFER_INTERNAL); }
void CfgEditChoiceMenu() { edit_flag(EDIT_CHOICE_MENU); }
void CfgEditRePrefix() { edit_flag(EDIT_RE_PREFIX); }
void CfgEditSavePrompt() { edit_flag(EDIT_SAVE_PROMPT); }
void CfgEditAddLf() { edit_flag_or_item(EDIT_ADD_LF, GRP_ADD_LF); }
void CfgEditNameCase() { edit_flag_or_item(EDIT_NAME_CASE, GRP_NAME_CASE); }

// ---- editor numbers, characters and texts --------------------------------------------

void CfgEditSaveInterval() { edit_number(&KestroCfgEdit::save_interval); }
void CfgEditTextLimit() { edit_number(&KestroCfgEdit::text_limit); }
void CfgEditMargin() { edit_number(&KestroCfgEdit::margin); }
void CfgEditQuoteMargin() { edit_number(&KestroCfgEdit::quote_margin); }
void CfgEditUndelete() { edit_number(&KestroCfgEdit::undelete_size); }
void CfgEditNameField() {
  if (EDIT) CfgTwoNumbers(KeywordArg, EDIT->name_field[0], EDIT->name_field[1]);
}
void CfgEditAddressField() {
  if (EDIT) CfgTwoNumbers(KeywordArg, EDIT->address_field[0], EDIT->address_field[1]);
}
void CfgEditLineEndChar() {
  if (EDIT) EDIT->lineend_char = first_char(true);
}
void CfgEditBlankChar() {
  if (EDIT) EDIT->blank_char = first_char(true);
}
void CfgEditSoftCrChar() {
  if (EDIT) EDIT->softcr_char = first_char(false);
}

// The commands are kept exactly as written; docs/keywords.md says how the
// program that starts them must split them.
void CfgEditor() {
  if (EDIT) edit_text(EDIT->editor_cmd, 255, false);
}
void CfgEditSpellCheck() {
  if (EDIT) edit_text(EDIT->spellcheck_cmd, 255, false);
}
void CfgEditMsgFile() {
  if (EDIT) edit_text(EDIT->msg_file, kPathLen, false);
}
void CfgEditHardLineMark() {
  if (EDIT) edit_text(EDIT->hardline_mark, 255, true);
}

void CfgEditComment() {
  if (EDIT) add_pair(EDIT->comment_triggers);
}
void CfgEditComplete() {
  if (EDIT) add_pair(EDIT->completion_triggers);
}

void CfgEditSaveItem() {
  if (!EDIT) return;
  char* rest = KeywordArg;
  const int32_t number = CfgNumber(CfgTakeToken(rest).c_str());
  char bytes[4];
  store_put_i32(bytes, number);
  EDIT->save_items.add_bytes(bytes, 4);
  EDIT->save_items.add(CfgText(rest, 255, true).c_str());
}

// "Adds" is a bit OR, so a word after a yes value keeps 15 instead of
// carrying into the next bit.
void CfgEditKinds() {
  if (!EDIT) return;
  static const CfgWord kWords[] = {{"NEW", 1}, {"CHANGES", 2}, {"REPLIES", 4}, {"FORWARDS", 8}};
  int32_t mask = 0;
  for (const std::string& word : CfgListPieces(KeywordArg)) {
    int bit = 0;
    if (CfgExactWord(word.c_str(), kWords, bit))
      mask |= bit;
    else
      mask = CfgYesNo(word.c_str()) ? 15 : 0;
  }
  EDIT->message_kinds = mask;
}

// ---- the other E keywords -----------------------------------------------------------

void CfgEmptyTearlines() { CFG->empty_tearlines = CfgYesNo(KeywordArg); }
void CfgEzycomPath() { CFG->ezycom_msgpath = CfgDirectory(KeywordArg); }
void CfgEzycomUserPath() { CFG->ezycom_userpath = CfgDirectory(KeywordArg); }
void CfgEzycomUser() { CFG->ezycom_user = CfgNumber(KeywordArg); }

void CfgEvent() {
  char* token;
  char* rest = KeywordArg;
  const uint16_t key = get_token_crc(token, rest);
  EventEntry* entry = nullptr;
  for (EventEntry& e : CFG->events)
    if (e.key == key) {
      entry = &e;
      break;
    }
  if (!entry) {
    CFG->events.push_back(EventEntry{});
    entry = &CFG->events.back();
    entry->key = key;
  }
  char* word;
  get_token(word, rest);
  if (!CfgEqualNoCase(word, "PLAY")) return;
  entry->action = 1;
  ParseSoundAction(entry->sound, CfgText(rest, kPathLen, true).c_str());
}

void CfgEventStr(char* text) {
  KeywordArg = text;
  CfgEvent();
}

void CfgExtOptions() {
  uint32_t options = CFG->ext_default_options;
  for (const std::string& word : CfgListPieces(KeywordArg)) options = ApplyExtOption(options, word.c_str());
  CFG->ext_default_options = options;
}

void CfgExtProgram() {
  ExternalProgramEntry e;
  char* p = KeywordArg;
  e.number = CfgNumber(CfgTakeToken(p).c_str());
  // Option words lead the command. A word that is a path under the option
  // rule ("/usr/bin/less") is the command's program and ends them.
  uint32_t options = CFG->ext_default_options;
  for (;;) {
    p = strskipws(p);
    char* end = strskiptows(p);
    const std::string word(p, end);
    if (word.empty() || !IsOptionWord(word.c_str())) break;
    options = ApplyExtOption(options, word.c_str());
    p = end;
  }
  e.options = options;
  e.command = CfgText(p, 255, false);
  CFG->ext_programs.push_back(std::move(e));
}
