// The handlers of the keywords that begin with T to Z: taglines and
// tearlines, templates, the inactivity time-out, the twit filter, the
// control-line switches, the user names with their addresses, the view
// defaults, the WildCat! driver option and the character-set translation
// settings.
#include <cstring>
#include <string>

#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/keyword_handlers.h"
#include "foundation/util/strings.h"
#include "foundation/util/tokens.h"

namespace {

// A character-set name: upper case, '_' stands for a blank.
std::string set_name(const char* text) {
  // Cut to 16 characters; "latin_1" becomes "LATIN 1".
  std::string s = CfgUpperText(text, 16);
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}

// Splits at blanks, tabs, carriage returns and line feeds.
std::vector<std::string> xlat_pieces(const char* text) {
  // Runs of separators give no empty pieces, and quotes have no special meaning, so a piece cannot
  // contain a blank. The text must not be null.
  std::vector<std::string> out;
  const char* p = text;
  auto sep = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (*p) {
    while (*p && sep(*p)) ++p;
    const char* start = p;
    while (*p && !sep(*p)) ++p;
    if (p > start) out.emplace_back(start, p);
  }
  return out;
}

void add_xlat_entry(std::vector<XlatEntry>& list) {
  const std::vector<std::string> pieces = xlat_pieces(KeywordArg);
  // The three words needed are the two set names and the file; further words are ignored.
  if (pieces.size() < 3) return;
  // The first entry fixes the home directory as the path if none was set. A path line therefore
  // has to come before the entries it is meant for, as the source name is built here and not
  // changed later.
  if (CFG->xlat_path.empty()) CFG->xlat_path = CFG->home_dir;
  XlatEntry e;
  e.first_set = set_name(pieces[0].c_str());
  e.second_set = set_name(pieces[1].c_str());
  // A relative translation directory lies in the home directory, as every
  // relative name of the configuration does.
  e.source = CfgFullPathIn(CfgFullPath(CFG->xlat_path.c_str()), pieces[2].c_str());
  // The record number is the position in this list, from 0. Tables and escapes are numbered
  // separately, since each has a list of its own.
  e.record = static_cast<uint32_t>(list.size());
  list.push_back(std::move(e));
}

// The address of a name line's last word, when that word is one: it must
// give a net of its own.
bool address_word(const std::string& word, ftn_addr& addr) {
  if (word.empty()) return false;
  ftn_addr a;
  a.set_all(FTN_ANY);
  // Parsing starts from the main AKA if there is one. Without it the net starts as FTN_ANY, so a
  // word that sets no net is refused by the test below.
  if (const AkaEntry* main = MainAka()) a = main->addr;
  a.parse(word.c_str());
  if (a.net == 0 || a.net == FTN_ANY) return false;
  // Written only on success, so on false the caller's address is unchanged.
  addr = a;
  return true;
}

}  // namespace

// ---- T ------------------------------------------------------------------------

void CfgTagline() {
  const std::string t = CfgText(KeywordArg, 75, false);
  if (CfgInGroup()) {
    // The length includes the terminator.
    CfgAddGroupItem(GRP_TAGLINE, t.c_str(), t.size() + 1);
    return;
  }
  CFG->taglines.push_back(t);
}

void CfgTearline() { CfgStoreText(CFG->tearline, GRP_TEARLINE, CfgText(KeywordArg, 76, true)); }
void CfgTimeout() { CFG->timeout = CfgNumber(KeywordArg); }
void CfgTwitSubject() { CFG->twit_subjects.push_back(CfgText(KeywordArg, 127, true)); }
void CfgTaglinesOn() { CfgStoreYesNo(CFG->taglines_on, GRP_TAGLINES_ON, KeywordArg); }
void CfgSpareFile() { CfgStoreText(CFG->spare_file, GRP_SPARE_FILE, CfgFileArg()); }
void CfgTimezone() { CFG->timezone = CfgNumber(KeywordArg); }
void CfgSparePath() { CFG->spare_path = CfgDirectory(KeywordArg); }
void CfgTwitTo() { CFG->twit_to = CfgYesNo(KeywordArg); }
void CfgTemplatePath() { CFG->template_path = CfgDirectory(KeywordArg); }
void CfgTemplateByDest() { CfgStoreYesNo(CFG->template_by_dest, GRP_TEMPLATE_BY_DEST, KeywordArg); }
void CfgTimeoutSave() { CFG->timeout_save = CfgYesNo(KeywordArg); }

void CfgTwitMode() {
  static const CfgWord kWords[] = {{"Skip", 3}, {"Blank", 2}, {"Show", 1}, {"Ignore", 4}, {"Kill", 5}};
  int v = 0;
  // An argument that is none of the words is read as yes or no: yes means the same as Show, no the
  // same as Blank.
  if (!CfgExactWord(KeywordArg, kWords, v)) v = CfgYesNo(KeywordArg) ? 1 : 2;
  CfgStoreNumber(CFG->twit_mode, GRP_TWIT_MODE, v);
}

void CfgTagChar() {
  const std::string t = CfgText(KeywordArg, 255, true);
  // Only the first character counts, and an empty argument stores the terminator character. The
  // group item is that single byte, with no terminator behind it, unlike the text items.
  const char c = t.empty() ? '\0' : t[0];
  if (CfgInGroup()) {
    CfgAddGroupItem(GRP_TAG_CHAR, &c, 1);
    return;
  }
  CFG->tag_char = c;
}

void CfgTemplate() {
  if (CfgInGroup()) {
    // In a group the whole argument is the file name; a description or an address is not split
    // off.
    const std::string whole = CfgFileArg();
    CfgAddGroupItem(GRP_TEMPLATE, whole.c_str(), whole.size() + 1);
    return;
  }
  TemplateEntry e;
  char* rest = KeywordArg;
  e.file = CfgText(CfgTakeToken(rest).c_str(), kPathLen, false);
  // The description is recognized by its quote, as in: net.tpl "Net mail" 2:999/1. An unquoted
  // word behind the file is taken as the address.
  if (*rest == '"' || *rest == '\'') e.name = CfgText(CfgTakeToken(rest).c_str(), 44, false);
  // A refused address drops the whole line, as nothing has been added to the list yet.
  if (!CfgCheckAddress(strskipws(rest))) return;
  if (*strskipws(rest)) e.addr.parse(strskipws(rest));
  // Without a description the file name takes its place, cut to 44 characters.
  if (e.name.empty()) e.name = CfgText(e.file.c_str(), 44, false);
  CFG->templates.push_back(std::move(e));
}

void CfgTwitName() {
  UserNameEntry e;
  e.addr.set_all(FTN_ANY);
  std::string text = CfgText(KeywordArg, 255, false);
  const size_t blank = text.rfind(' ');
  const std::string last = blank == std::string::npos ? text : text.substr(blank + 1);
  // A last word that gives no net stays part of the name, and the name
  // matches any address.
  if (!last.empty() && last[0] >= '0' && last[0] <= '9' && address_word(last, e.addr)) {
    // When the address is the whole argument, as in "2:999/1", the name becomes empty and the
    // entry consists of the address alone.
    text.resize(blank == std::string::npos ? 0 : blank);
    strtrim(text);
    strltrim(text);
  }
  e.name = CfgText(text.c_str(), 35, false);
  CFG->twit_names.push_back(std::move(e));
}

// ---- U ------------------------------------------------------------------------

void CfgFwdKludges() { CfgStoreYesNo(CFG->fwd_kludges, GRP_FWD_KLUDGES, KeywordArg); }
void CfgUseFlags() { CFG->use_flags = CfgYesNo(KeywordArg); }
void CfgUseIntl() { CFG->use_intl = CfgYesNo(KeywordArg); }
void CfgUseMsgid() { CFG->use_msgid = CfgYesNo(KeywordArg); }
void CfgUudecodePath() { CFG->uudecode_path = CfgDirectory(KeywordArg); }
void CfgUserListFile() { CFG->user_list_file = CfgFileArg(); }

// Accepts "Name, address" and "Name address". In a group the text is stored whole and unsplit;
// outside one it becomes an entry whose address stays FTN_ANY if none is given.
void CfgUsername() {
  std::string text = CfgText(KeywordArg, 255, true);
  if (strisblank(text.c_str())) return;
  if (CfgInGroup()) {
    CfgAddGroupItem(GRP_USERNAME, text.c_str(), text.size() + 1);
    return;
  }
  UserNameEntry e;
  e.addr.set_all(FTN_ANY);
  const size_t comma = text.rfind(',');
  if (comma != std::string::npos) {
    const std::string addr_text = text.substr(comma + 1);
    text.resize(comma);
    // Nothing but blanks behind the comma counts as no address. An address that fails the check
    // drops the line instead of adding the name for any address.
    if (!strisblank(addr_text.c_str())) {
      if (!CfgCheckAddress(strskipws(addr_text.c_str()))) return;
      if (const AkaEntry* main = MainAka()) e.addr = main->addr;
      e.addr.parse(strskipws(addr_text.c_str()));
    }
  } else if (const size_t blank = text.rfind(' '); blank != std::string::npos) {
    // Tried on its own: only a word that gives a net of its own is an address.
    ftn_addr probe{};
    // The probe starts at zero, so a net can only come from the word itself: "Sysop 2:999/1" gives
    // net 999 and leaves the name "Sysop". The final parse then starts from the main AKA.
    probe.parse(text.c_str() + blank + 1);
    if (probe.net != 0) {
      if (!CfgCheckAddress(text.c_str() + blank + 1)) return;
      if (const AkaEntry* main = MainAka()) e.addr = main->addr;
      e.addr.parse(text.c_str() + blank + 1);
      text.resize(blank);
    }
  }
  strtrim(text);
  strltrim(text);
  e.name = CfgText(text.c_str(), 35, false);
  // The comparison ignores case and uses the name as cut to 35 characters; the entry that came
  // first stays, with its address.
  for (const UserNameEntry& u : CFG->usernames)
    if (CfgEqualNoCase(u.name.c_str(), e.name.c_str())) return;
  CFG->usernames.push_back(std::move(e));
}

void CfgUsernameStr(char* text) {
  KeywordArg = text;
  CfgUsername();
}

// ---- V, W ----------------------------------------------------------------------

void CfgViewHidden() { CfgStoreYesNo(CFG->view_hidden, GRP_VIEW_HIDDEN, KeywordArg); }
void CfgViewKludges() { CfgStoreYesNo(CFG->view_kludges, GRP_VIEW_KLUDGES, KeywordArg); }
void CfgViewQuotes() { CfgStoreYesNo(CFG->view_quotes, GRP_VIEW_QUOTES, KeywordArg); }
void CfgDefaultTo() { CfgStoreText(CFG->default_to, GRP_DEFAULT_TO, CfgText(KeywordArg, 35, false)); }
// Written straight to CFG, so the line changes the global setting even while a group is open.
void CfgWildcatOption() { CFG->wildcat_option = CfgNumber(KeywordArg); }

// ---- X, Z ----------------------------------------------------------------------

void CfgXlatExport() { CfgStoreText(CFG->xlat_export, GRP_XLAT_EXPORT, set_name(KeywordArg)); }
void CfgXlatImport() { CfgStoreText(CFG->xlat_import, GRP_XLAT_IMPORT, set_name(KeywordArg)); }
void CfgXlatLocal() { CFG->xlat_local = CfgText(KeywordArg, 16, false); }
void CfgXlatPath() { CFG->xlat_path = CfgDirectory(KeywordArg); }
void CfgXlatTable() { add_xlat_entry(CFG->xlat_tables); }
void CfgXlatEscape() { add_xlat_entry(CFG->xlat_escapes); }
void CfgZoneGate() { CFG->zone_gate = CfgYesNo(KeywordArg); }
