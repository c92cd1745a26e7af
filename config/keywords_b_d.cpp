// The handlers of the keywords that begin with B, C or D: beeps and sounds,
// carbon copies and cross-posts, the confirmation receipt, the tearline and
// origin lines per area kind, and the display options of the reader, the
// lists and the header view. The colour keywords are in config/colours.cpp.
#include <string>

#include "config/cfg_reader.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/keyword_handlers.h"
#include "foundation/util/strings.h"

namespace {

// Bits of the tearline-and-origin value.
constexpr int32_t kCtlTearline = 1;
constexpr int32_t kCtlOrigin = 2;

// The tearline-and-origin words: the value starts at 0; NO gives 0, YES 3,
// TEARLINE and ORIGIN add their bits, tested in that order anywhere in the
// text (so KNOWN, which holds NO, gives 0).
int32_t ctl_value(const char* text) {
  int32_t v = 0;
  if (CfgContainsNoCase(text, "NO")) v = 0;
  if (CfgContainsNoCase(text, "YES")) v = kCtlTearline | kCtlOrigin;
  if (CfgContainsNoCase(text, "TEARLINE")) v |= kCtlTearline;
  if (CfgContainsNoCase(text, "ORIGIN")) v |= kCtlOrigin;
  return v;
}

// A word of the set, or else a yes/no value that gives `yes` or 0.
template <size_t N>
int32_t word_or_yes_no(const char* text, const CfgWord (&words)[N], int32_t yes) {
  int v = 0;
  if (CfgExactWord(text, words, v)) return v;
  return CfgYesNo(text) ? yes : 0;
}

// A word of the set; another argument leaves the field as it was.
template <size_t N>
void word_field(int32_t& field, const CfgWord (&words)[N]) {
  int v = 0;
  if (CfgExactWord(KeywordArg, words, v)) field = v;
}

}  // namespace

// ---- B ------------------------------------------------------------------------

void CfgBeepToYou() { CFG->sound_to_you = CfgYesNo(KeywordArg); }
void CfgBeeps() { CFG->beeps_on = CfgYesNo(KeywordArg); }
void CfgLegacyNumber() { CFG->legacy_number = CfgNumber(KeywordArg); }
void CfgBeepLocal() { CFG->sound_local = CfgYesNo(KeywordArg); }
void CfgEditTriggersOn() { CFG->edit_triggers_on = CfgYesNo(KeywordArg); }

// ---- C ------------------------------------------------------------------------

void CfgReceiptTextFile() { CFG->receipt_text_file = CfgText(KeywordArg, kPathLen, false); }
void CfgReceiptMode() { CFG->receipt_mode = CfgYesNo(KeywordArg); }
void CfgRandomTextPath() { CFG->random_text_path = CfgDirectory(KeywordArg); }

void CfgCrosspostMode() {
  static const CfgWord kWords[] = {{"None", 0}, {"Verbose", 3}, {"Raw", 4}};
  CFG->crosspost_mode = word_or_yes_no(KeywordArg, kWords, 3);
}

void CfgCarbonCopy() {
  static const CfgWord kWords[] = {{"Remove", 0}, {"Hidden", 1}, {"Visible", 2}, {"Names", 3}, {"Keep", 4}};
  CFG->cc_mode = word_or_yes_no(KeywordArg, kWords, 4);
}

// Any of these lines replaces the whole value, so the default's third bit
// is gone after it.
void CfgCtlEcho() { CFG->ctl_echo = ctl_value(KeywordArg); }
void CfgCtlEmail() { CFG->ctl_email = ctl_value(KeywordArg); }
void CfgCtlLocal() { CFG->ctl_local = ctl_value(KeywordArg); }
void CfgCtlNet() { CFG->ctl_net = ctl_value(KeywordArg); }
void CfgCtlNews() { CFG->ctl_news = ctl_value(KeywordArg); }

void CfgCtlGroup() {
  // Exists only as a group item.
  int32_t unused = 0;
  if (CfgInGroup()) CfgStoreNumber(unused, GRP_TEAR_ORIGIN, ctl_value(KeywordArg));
}

// ---- D ------------------------------------------------------------------------

void CfgTabWidth() { CFG->tab_width = CfgNumber(KeywordArg); }
void CfgHighlightLocal() { CFG->highlight_local = CfgYesNo(KeywordArg); }
void CfgStatusUpdate() { CFG->status_update = CfgYesNo(KeywordArg); }
void CfgStartAfterLastread() { CFG->start_after_lastread = CfgYesNo(KeywordArg); }
// 0 no scroll bar, 1 one for a message longer than the window, 2 one for
// every message ("ALWAYS"). The display width is the margin less one
// column for any value but 0.
void CfgScrollBarColumn() {
  const bool always = CfgEqualNoCase(strfirstword(KeywordArg).c_str(), "ALWAYS");
  CFG->scroll_bar_column = always ? 2 : CfgYesNo(KeywordArg) ? 1 : 0;
}
void CfgHeaderDateField() { CfgTwoNumbers(KeywordArg, CFG->header_date_column, CFG->header_date_width); }
void CfgHeaderNameField() { CfgTwoNumbers(KeywordArg, CFG->header_name_column, CFG->header_name_width); }
void CfgHeaderAddressField() { CfgTwoNumbers(KeywordArg, CFG->header_addr_column, CFG->header_addr_width); }
void CfgHeaderBoardNumber() { CFG->header_board_number = CfgYesNo(KeywordArg); }
void CfgShowSoftCr() { CFG->show_soft_cr = CfgYesNo(KeywordArg); }
void CfgListWrap() { CFG->list_wrap = CfgYesNo(KeywordArg); }
void CfgShellPrompt() { CFG->shell_prompt = CfgYesNo(KeywordArg); }
void CfgRealMsgNumbers() { CFG->real_msg_numbers = CfgYesNo(KeywordArg); }

void CfgDisplayMargin() {
  CFG->display_margin = CfgNumber(KeywordArg);
  CFG->display_margin_now = CFG->display_margin;
}

void CfgHeaderFileSize() {
  static const CfgWord kWords[] = {{"NO", 0}, {"BYTES", 1}, {"KBYTES", 2}};
  word_field(CFG->header_file_size, kWords);
}

void CfgHeaderMsgSize() {
  static const CfgWord kWords[] = {{"NO", 0}, {"BYTES", 1}, {"KBYTES", 2}, {"LINES", 3}};
  word_field(CFG->header_msg_size, kWords);
}

void CfgListBar() {
  static const CfgWord kWords[] = {
      {"TOP", 2}, {"NEARTOP", 1}, {"MIDDLE", 0}, {"NEARBOTTOM", -1}, {"BOTTOM", -2}};
  word_field(CFG->list_bar_position, kWords);
}
