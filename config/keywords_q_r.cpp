// The handlers of the keywords that begin with Q or R: quoting, the QWK
// packet settings (kept in QWK, config/qwk.h), replies, the Hudson
// user-file kind and the robot names.
#include <string>

#include "config/cfg_reader.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/keyword_handlers.h"
#include "config/qwk.h"
#include "foundation/util/strings.h"

// ---- quoting ---------------------------------------------------------------------

void CfgQuoteMargin() {
  CFG->quote_margin = CfgNumber(KeywordArg);
  CFG->quote_margin_now = CFG->quote_margin;
}
void CfgQuoteChars() { CfgStoreText(CFG->quote_chars, GRP_QUOTE_CHARS, CfgText(KeywordArg, 10, true)); }
void CfgQuoteFile() { CfgStoreText(CFG->quote_file, GRP_QUOTE_FILE, CfgFileArg()); }
void CfgQuoteRewrap() { CfgStoreYesNo(CFG->quote_rewrap, GRP_QUOTE_REWRAP, KeywordArg); }
void CfgQuoteBlankLines() { CFG->quote_blank_lines = CfgYesNo(KeywordArg); }
void CfgLegacyQFlag() { CFG->legacy_q_flag = CfgYesNo(KeywordArg); }

void CfgQuoteFileMode() {
  static const CfgWord kWords[] = {{"ASK", 1}, {"APPEND", 2}, {"OVERWRITE", 3}};
  int v = 0;
  if (CfgExactWord(KeywordArg, kWords, v)) CFG->quote_file_mode = v;
}

// The quote string ends in a blank, and its field holds nine characters:
// a text that needs a blank appended keeps eight of its own.
void CfgQuoteString() {
  std::string q = CfgText(KeywordArg, 9, true);
  if (q.empty()) {
    q = " > ";
  } else if (q.back() != ' ') {
    if (q.size() > 8) q.resize(8);
    q += ' ';
  }
  CfgStoreText(CFG->quote_string, GRP_QUOTE_STRING, q);
}

// ---- QWK -----------------------------------------------------------------------

void CfgQwkBadEcho() {
  if (QWK) QWK->bad_echo(KeywordArg);
}
void CfgQwkLinker() {
  if (QWK) QWK->reply_linker(KeywordArg);
}
void CfgQwkTosslog() {
  if (QWK) QWK->tosslog(KeywordArg);
}
void CfgQwkReplyPath() {
  if (QWK) QWK->reply_path(CfgDirectory(KeywordArg).c_str());
}
void CfgQwkImportPath() {
  if (QWK) QWK->import_path(CfgDirectory(KeywordArg).c_str());
}

void CfgQwkBbs() {
  if (!QWK) return;
  char* rest = KeywordArg;
  QWK->find_add_bbs(CfgTakeToken(rest).c_str());
  for (const std::string& word : CfgListPieces(rest)) {
    const char* w = word.c_str();
    if (CfgEqualNoCase(w, "KLUDGES")) QWK->kludges(1);
    if (CfgEqualNoCase(w, "NOKLUDGES")) QWK->kludges(0);
    if (CfgEqualNoCase(w, "MIXCASE")) QWK->mixcase(1);
    if (CfgEqualNoCase(w, "NOMIXCASE")) QWK->mixcase(0);
    if (CfgEqualNoCase(w, "RECEIPT")) QWK->receipt(1);
    if (CfgEqualNoCase(w, "NORECEIPT")) QWK->receipt(0);
    if (strnicmpw("MAXLINES=", w, 9) == 0) QWK->maxlines(CfgNumber(w + 9));
  }
}

void CfgQwkConf() {
  if (!QWK) return;
  char* rest = KeywordArg;
  const std::string bbs = CfgTakeToken(rest);
  std::string name = CfgTakeToken(rest);
  strtrim(name);
  strltrim(name);
  const std::string echoid = CfgTakeToken(rest);
  QWK->add_conf(bbs.c_str(), echoid.c_str(), name.c_str(), -1);
}

// ---- R -------------------------------------------------------------------------

void CfgRaUserFile() { CFG->hudson_userkind = CfgYesNo(KeywordArg) ? 2 : 1; }

void CfgReplySearch() {
  static const CfgWord kWords[] = {{"Fast", 0}, {"Full", 1}};
  int v = 0;
  if (CfgExactWord(KeywordArg, kWords, v)) CFG->reply_search = v;
}

void CfgReplyLinkMode() {
  static const CfgWord kWords[] = {{"Chain", 0}, {"Direct", 1}};
  int v = 0;
  if (CfgExactWord(KeywordArg, kWords, v)) CFG->reply_link_mode = v;
}

// A name already listed is skipped; the names after it on the line are
// still added.
void CfgRobotName() { CfgAddNewPieces(CFG->robot_names, KeywordArg, 35); }

void CfgRobotNameStr(char* text) {
  KeywordArg = text;
  CfgRobotName();
}
