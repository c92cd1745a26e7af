// The handlers of the keywords that begin with F to L: the *.MSG, Hudson,
// Kestbase and JAM driver settings, file requests and attach extensions,
// the home directory and the satellite files, the import markers, the
// internet settings, the keyboard switches, the log file and the per-area
// language. GROUP is in config/cfg_groups.cpp, INTENSEMODE in
// config/colours.cpp.
#include <cstring>
#include <string>

#include "config/area_defs.h"
#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/keyword_handlers.h"
#include "foundation/util/crc.h"
#include "foundation/util/strings.h"
#include "foundation/util/tokens.h"

namespace {

// The name with its extension replaced by ".KSO".
std::string image_name_of(const std::string& name) {
  // The last separator is needed because a dot counts as the start of an extension only when it
  // comes after it. "dir.d/help" has its dot before the slash and becomes "dir.d/help.KSO", while
  // "dir/help.txt" becomes "dir/help.KSO".
  const size_t slash = name.find_last_of("/\\:");
  const size_t dot = name.find_last_of('.');
  std::string base = (dot != std::string::npos && (slash == std::string::npos || dot > slash)) ? name.substr(0, dot) : name;
  return base + ".KSO";
}

// The 44-byte stored form of a name with an address: name (36), address.
void encode_name_address(const UserNameEntry& e, uint8_t out[44]) {
  // Clearing the record first pads a short name with NULs. At most 35 bytes of the name are
  // copied, so byte 35 stays NUL and the stored name is terminated even when it is cut. The
  // address takes the 8 bytes from offset 36.
  std::memset(out, 0, 44);
  std::memcpy(out, e.name.data(), e.name.size() < 35 ? e.name.size() : 35);
  e.addr.encode(out + 36);
}

}  // namespace

// ---- F ------------------------------------------------------------------------

void CfgFidoMsgType() { CFG->fidomsgtype = CfgContainsNoCase(KeywordArg, "FTS") ? 32 : 16; }
void CfgFidoLastread() { CFG->lastread_name = CfgFileArg(); }
void CfgFidoNulToLf() { CFG->fido_nul_to_lf = CfgYesNo(KeywordArg); }
void CfgFidoHighwater() { CFG->fido_highwater = CfgYesNo(KeywordArg); }
void CfgFidoUser() { CFG->fido_user = CfgNumber(KeywordArg); }
void CfgFileListScrollBar() { CFG->file_list_scroll_bar = CfgYesNo(KeywordArg); }
void CfgFreeText() { CFG->free_text = CfgFileArg(); }
void CfgFrontdoorNodelist() { CFG->frontdoor_nodelist = CfgFileArg(); }
void CfgSaveOption() { CFG->save_option = CfgYesNo(KeywordArg); }
void CfgAskTemplate() { CfgStoreYesNo(CFG->ask_template, GRP_ASK_TEMPLATE, KeywordArg); }

// An extension already listed is skipped; the extensions after it on the
// line are still added.
void CfgFileExt() { CfgAddNewPieces(CFG->file_exts, KeywordArg, 4); }

void CfgFileExtStr(char* text) {
  // KeywordArg is shared by the handlers and keeps pointing at this text after the call returns.
  KeywordArg = text;
  CfgFileExt();
}

// The bits add to those of earlier lines: "SORT FAST" sets 1 and 8, and a later "NOFILES" makes
// that 13. FROMTOP is the one option a line can clear again.
void CfgFreqOptions() {
  static const CfgWord kBits[] = {{"SORT", 1},  {"FROMTOP", 2},     {"NOFILES", 4},
                                  {"FAST", 8},  {"NOWAZOOMSG", 16}, {"USEFLOWFILE", 32}};
  for (const CfgWord& w : kBits)
    if (CfgContainsNoCase(KeywordArg, w.word)) CFG->freq_options |= w.value;
  // Tested after FROMTOP, which its text contains.
  if (CfgContainsNoCase(KeywordArg, "NOTFROMTOP")) CFG->freq_options &= ~2;
}

void CfgFreqRedirect() {
  char* rest = KeywordArg;
  AddressPairEntry e;
  // Each CfgTakeToken call moves `rest` past the word it returns, so the two calls must stay in
  // this order.
  const std::string from = CfgTakeToken(rest);
  const std::string to = CfgTakeToken(rest);
  // Both addresses are checked before either is parsed, so a line with one bad address adds no
  // entry at all.
  if (!CfgCheckAddress(from.c_str()) || !CfgCheckAddress(to.c_str())) return;
  e.from.reset_parse(from.c_str());
  e.to.reset_parse(to.c_str());
  CFG->freq_redirects.push_back(e);
}

void CfgFileDependency() {
  // A blank argument must stop here, before it is expanded to a full path and recorded as a
  // dependency.
  if (strisblank(KeywordArg)) return;
  AddFileDependency(CfgFullPath(CfgFileArg().c_str()).c_str(), 0);
}

void CfgFileAlias() {
  FileAliasEntry e;
  // The first word is the alias, held to 8 characters. Everything after the blanks that follow it
  // is the path, which may therefore contain blanks itself.
  char* p = strskipws(KeywordArg);
  char* end = strskiptows(p);
  e.short_name = CfgText(std::string(p, end).c_str(), 8, false);
  e.path = CfgText(strskipws(end), kPathLen, false);
  CFG->file_aliases.push_back(std::move(e));
}

// ---- G ------------------------------------------------------------------------

void CfgGlobalHome() { CFG->home_dir = CfgDirectory(KeywordArg); }
void CfgGifPath() { CFG->gif_path = CfgDirectory(KeywordArg); }
void CfgKestbaseListPath() { CFG->kestbase_list_path = CfgDirectory(KeywordArg); }
void CfgKestbaseUser() { CFG->kestbase_user = CfgNumber(KeywordArg); }

void CfgGif() {
  std::string name = CfgText(KeywordArg, 255, false);
  // The cut is at the first dot, unlike in image_name_of, and the 8-character limit comes after
  // it: "picture01.v2.gif" becomes "picture01" and then "picture0".
  const size_t dot = name.find('.');
  if (dot != std::string::npos) name.resize(dot);
  if (name.size() > 8) name.resize(8);
  // Inside a group the name becomes an item of that group, stored with its closing NUL, and the
  // global list is left alone.
  if (CfgInGroup()) {
    CfgAddGroupItem(GRP_GIF, name.c_str(), name.size() + 1);
    return;
  }
  CFG->gif_names.push_back(name);
}

// ---- H ------------------------------------------------------------------------

void CfgHudsonPath() { CFG->hudsonpath = CfgDirectory(KeywordArg); }
void CfgHudsonListPath() { CFG->hudson_list_path = CfgDirectory(KeywordArg); }
void CfgHudsonUser() { CFG->hudson_user = CfgNumber(KeywordArg); }
void CfgHudsonWarnSize() { CFG->hudson_warn_size = CfgNumber(KeywordArg); }
void CfgHudsonFriend() {
  // No argument turns this off: anything but FRIEND leaves the value as it was.
  if (CfgEqualNoCase(KeywordArg, "FRIEND")) CFG->hudson_friend = 1;
}

// ---- I ------------------------------------------------------------------------

void CfgInetAddrLookup() { CFG->inet_addr_lookup = CfgYesNo(KeywordArg); }
void CfgIncludeReplyAddr() { CFG->include_reply_addr = CfgYesNo(KeywordArg); }
void CfgImportCutLine() { CFG->import_cut_line = CfgText(KeywordArg, 79, true); }
void CfgImportEndLine() { CFG->import_end_line = CfgText(KeywordArg, 79, true); }
void CfgImportFile() { CfgStoreText(CFG->import_file, GRP_IMPORT_FILE, CfgFileArg()); }
void CfgIncomingFiles() { CFG->incoming_files = CfgDirectory(KeywordArg); }
void CfgInetAddress() { CfgStoreText(CFG->inet_address, GRP_INET_ADDRESS, CfgText(KeywordArg, 127, false)); }
void CfgInetMsgid() { CfgStoreYesNo(CFG->inet_msgid, GRP_INET_MSGID, KeywordArg); }
void CfgInetRfcPlain() { CfgStoreYesNo(CFG->inet_rfc_plain, GRP_RFC_PLAIN, KeywordArg); }

void CfgImportDisguise() {
  char* rest = KeywordArg;
  // The first word picks the pair of fields to set, the second is the text for the "from" field,
  // and the rest of the line is the text for the "to" field.
  const uint16_t h = keyword_hash(CfgTakeToken(rest));
  std::string* first = nullptr;
  std::string* second = nullptr;
  // This width serves the tearline and seen-by pairs; the origin branch raises it to 19.
  size_t width = 9;
  if (h == keyword_hash("ORIGIN")) {
    first = &CFG->disguise_origin_from;
    second = &CFG->disguise_origin_to;
    width = 19;
  } else if (h == keyword_hash("TEARLINE")) {
    first = &CFG->disguise_tearline_from;
    second = &CFG->disguise_tearline_to;
  } else if (h == keyword_hash("SEEN-BY")) {
    first = &CFG->disguise_seenby_from;
    second = &CFG->disguise_seenby_to;
  } else {
    // An unknown first word leaves all three pairs unchanged.
    return;
  }
  *first = CfgText(CfgTakeToken(rest).c_str(), width, true);
  *second = CfgText(rest, width, true);
}

// The texts are stored only. They hold a password, so nothing here prints
// them (and the reader's trace hides the argument of this keyword).
void CfgInternet() {
  char* rest = KeywordArg;
  const std::string kind = CfgTakeToken(rest);
  // The lambda holds `rest` by reference, so each call returns the next word of the line, limited
  // to 59 characters.
  auto next = [&rest] { return CfgText(CfgTakeToken(rest).c_str(), 59, false); };
  if (CfgEqualNoCase(kind.c_str(), "NNTP") || CfgEqualNoCase(kind.c_str(), "SMTP")) {
    // The loop that follows stores each remaining word over the one before, so the last server on
    // the line is kept. With no word after the kind, the field keeps its earlier value.
    std::string& field = CfgEqualNoCase(kind.c_str(), "NNTP") ? CFG->nntp_server : CFG->smtp_server;
    while (*strskipws(rest)) field = next();
  } else if (CfgEqualNoCase(kind.c_str(), "POP3")) {
    // Host, user and password are read by position. They must stay separate statements in this
    // order, since each call consumes a word.
    CFG->pop3_host = next();
    CFG->pop3_user = next();
    CFG->pop3_password = next();
  }
}

void CfgInetGate() {
  UserNameEntry e;
  // The entry starts with the main AKA's address, if there is one, and the address on the line is
  // parsed over it.
  if (const AkaEntry* main = MainAka()) e.addr = main->addr;
  std::string text = CfgText(KeywordArg, 255, false);
  // The first comma separates an optional name from the address. Without a comma the whole text is
  // the address and the name stays empty.
  const size_t comma = text.find(',');
  std::string addr_text = text;
  if (comma != std::string::npos) {
    std::string name = text.substr(0, comma);
    strtrim(name);
    strltrim(name);
    e.name = CfgText(name.c_str(), 35, false);
    addr_text = text.substr(comma + 1);
  }
  // The check comes before anything is stored, so a line with a bad address keeps the gate set
  // earlier. Blanks after the comma are skipped for both the check and the parse.
  if (!CfgCheckAddress(strskipws(addr_text.c_str()))) return;
  e.addr.parse(strskipws(addr_text.c_str()));
  // In a group the gate is stored as the fixed 44-byte record, and the global gate does not
  // change.
  if (CfgInGroup()) {
    uint8_t rec[44];
    encode_name_address(e, rec);
    CfgAddGroupItem(GRP_INET_GATE, rec, sizeof rec);
    return;
  }
  CFG->inet_gate = std::move(e);
}

// ---- J, K ----------------------------------------------------------------------

void CfgJamPath() { CFG->jampath = CfgDirectory(KeywordArg); }
void CfgJamHardDelete() { CFG->jam_hard_delete = CfgYesNo(KeywordArg); }
void CfgKestbasePath() { CFG->kestbasepath = CfgDirectory(KeywordArg); }
void CfgChrsWord() { CFG->chrs_word = CfgYesNo(KeywordArg); }
void CfgDefaultKeys() { CFG->default_keys = CfgYesNo(KeywordArg); }
void CfgKeyRemap() { CFG->key_remap = CfgYesNo(KeywordArg); }
void CfgStartFlush() { CFG->start_flush = CfgYesNo(KeywordArg); }
void CfgKludgeName() { CFG->kludge_names.push_back(CfgText(KeywordArg, 39, true)); }

void CfgStartKeys() {
  // Lines accumulate, and the limit is on the total: 60 characters followed by 30 more are cut to
  // 79, which loses the last 11.
  CFG->start_keys += KeywordArg;
  if (CFG->start_keys.size() > 79) CFG->start_keys.resize(79);
}

void CfgKeyboardMode() {
  const char* p = strskipws(KeywordArg);
  // Just the leading letters are compared, so "Polling" counts as "Poll". A word that matches
  // neither test leaves the mode unchanged.
  if (strnicmpw("Poll", p, 4) == 0) CFG->keyboard_mode = 1;
  if (strnicmpw("Block", p, 5) == 0) CFG->keyboard_mode = 0;
}

// ---- L ------------------------------------------------------------------------

void CfgLanguageFile() { CfgStoreText(CFG->language_file, GRP_LANGUAGE, CfgFileArg()); }
void CfgLookupEcho() { CFG->lookup_echo = CfgYesNo(KeywordArg); }
void CfgLookupNetmail() { CFG->lookup_netmail = CfgYesNo(KeywordArg); }
void CfgLookupOthers() { CFG->lookup_others = CfgYesNo(KeywordArg); }
void CfgLookupUsers() { CFG->lookup_users = CfgYesNo(KeywordArg); }
void CfgLogFile() { CFG->log_file = CfgFileArg(); }

void CfgLogStyle() {
  static const CfgWord kStyles[] = {{"FD", 0}, {"MAX", 1}, {"BINK", 2}, {"QBBS", 3}, {"DB", 4}};
  int v = 0;
  // An unknown style name keeps the style set before.
  if (CfgExactWord(KeywordArg, kStyles, v)) CFG->log_style = v;
}

// ---- old names of the satellite files -------------------------------------------------

void CfgLegacyHelpFile() {
  CFG->help_source = CfgFileArg();
  // The image name is derived from the source just stored, so the source must be assigned first:
  // "help.txt" gives "help.KSO". The language and random-text handlers below work the same way.
  CFG->help_image = image_name_of(CFG->help_source);
}
void CfgLegacyKeyFile() { CFG->key_file = CfgFileArg(); }
void CfgLegacyLanguageFile() {
  CFG->lang_source = CfgFileArg();
  CFG->lang_image = image_name_of(CFG->lang_source);
}
void CfgLegacyRandomFile() {
  CFG->rand_source = CfgFileArg();
  CFG->rand_image = image_name_of(CFG->rand_source);
}
// Here the name on the line is used just to derive the image name and is not itself kept.
void CfgLegacyXlatFile() { CFG->xlat_image = image_name_of(CfgFileArg()); }
