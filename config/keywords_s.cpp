// The handlers of the keywords that begin with S: the screen blanker, size,
// palette and mode (recorded only: start-up decides what a terminal can
// take), the semaphore files, the share mode, SOUP, Squish, the status line
// and the stylecodes.
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/cfg_reader.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/keyword_handlers.h"
#include "foundation/ui/kvid.h"
#include "foundation/util/strings.h"

namespace {

// A token with its escapes processed, at most 39 characters.
std::string escaped_token() {
  // The token is taken through a local pointer, so KeywordArg itself does not move.
  char* rest = KeywordArg;
  std::string t = CfgTakeToken(rest);
  strunescape(t.data());
  // The escapes are processed in place and can shorten the text, but the string does not notice;
  // its size is set to the new terminator. The limit of 39 comes after this and so counts
  // processed characters.
  t.resize(std::strlen(t.c_str()));
  if (t.size() > 39) t.resize(39);
  return t;
}

}  // namespace

void CfgSemaphore() {
  // The position of a name is its index in CFG->semaphores, so "SCANTHIS" fills entry 5. The table
  // must keep the order of the SEM_ values and hold SEM_COUNT names, or the loop below would
  // compare with a null pointer.
  static const char* const kKinds[SEM_COUNT] = {"NETSCAN",  "ECHOSCAN",   "EXPORTLIST", "IMPORTLIST",
                                                "SCANALL",  "SCANTHIS",   "PMSCANALL",  "PMSCANTHIS",
                                                "QWKIMPORT", "QWKEXPORT", "SOUPIMPORT", "SOUPEXPORT"};
  char* rest = KeywordArg;
  const std::string kind = CfgTakeToken(rest);
  // IDLETIME is handled before the table because its argument is a number and not a file name.
  if (CfgEqualNoCase(kind.c_str(), "IDLETIME")) {
    CFG->semaphore_idle = CfgNumber(rest);
    return;
  }
  for (int i = 0; i < SEM_COUNT; ++i)
    if (CfgEqualNoCase(kind.c_str(), kKinds[i])) CFG->semaphores[static_cast<size_t>(i)] = CfgText(rest, kPathLen, false);
}

void CfgSquishScan() {
  static const CfgWord kWords[] = {{"API", 1}, {"QUICK", 2}};
  int v = 0;
  // An unknown word leaves the earlier setting alone.
  if (CfgExactWord(KeywordArg, kWords, v)) CFG->squish_scan = v;
}

void CfgShareMode() {
  const int n = CfgNumber(KeywordArg);
  CFG->share_mode = n != 0 ? n : (CfgYesNo(KeywordArg) ? 64 : 0);
}

void CfgSquishReuse() {
  static const CfgWord kWords[] = {{"MSGAPI1", 2}, {"MSGAPI2", 3}};
  int v = 0;
  // The two words give 2 and 3; an argument that is neither is read as yes or no.
  CFG->squish_reuse = CfgExactWord(KeywordArg, kWords, v) ? v : CfgYesNo(KeywordArg);
}

void CfgSoupDefaultArea() { CFG->soup_default_area = CfgUpperText(KeywordArg, kEchoIdLen); }
void CfgSoupEmailArea() { CFG->soup_email_area = CfgUpperText(KeywordArg, kEchoIdLen); }
void CfgSoupLinker() { CFG->soup_linker = CfgFileArg(); }
void CfgSoupTosslog() { CFG->soup_tosslog = CfgFileArg(); }
void CfgSoupNewsrc() { CFG->soup_newsrc = CfgFileArg(); }
void CfgSoupImportPath() { CFG->soup_import_path = CfgDirectory(KeywordArg); }
void CfgSoupExportPath() { CFG->soup_export_path = CfgDirectory(KeywordArg); }
void CfgLegacySFlag1() { CFG->legacy_s_flag1 = CfgYesNo(KeywordArg); }
void CfgLegacySFlag2() { CFG->legacy_s_flag2 = CfgYesNo(KeywordArg); }
void CfgStyleCodes() { CFG->style_codes = CfgYesNo(KeywordArg); }
void CfgSquishUser() { CFG->squish_user = CfgNumber(KeywordArg); }
void CfgSquishPath() { CFG->squish_path = CfgDirectory(KeywordArg); }
void CfgSquishDirAsCrash() { CFG->squish_dir_as_crash = CfgYesNo(KeywordArg); }
void CfgShadows() { CFG->shadows = CfgYesNo(KeywordArg); }
void CfgSpareTwoPath() { CFG->spare_path_two = CfgDirectory(KeywordArg); }
void CfgSoundPath() { CFG->sound_path = CfgDirectory(KeywordArg); }
void CfgStatusClock() { CFG->status_clock = CfgYesNo(KeywordArg); }
void CfgStyleSeparators() { CFG->style_separators = escaped_token(); }
void CfgStyleExclude() { CFG->style_exclude = escaped_token(); }
void CfgSearchDefault() { CfgStoreText(CFG->search_default, GRP_SEARCH, CfgText(KeywordArg, 63, true)); }
void CfgScreenRows() { CFG->screen_rows = CfgNumber(KeywordArg); }
void CfgScreenCols() { CFG->screen_cols = CfgNumber(KeywordArg); }

// NOLOGO has to be tested first, as -1 is a third state beside the yes and no values.
void CfgStatusLogo() { CFG->status_logo = CfgEqualNoCase(KeywordArg, "NOLOGO") ? -1 : CfgYesNo(KeywordArg); }

// Takes a color index from 0 to 15 and then either a plain number or three parts in parentheses.
// An index outside the range changes nothing, which also protects the array access below.
void CfgPalette() {
  char* rest = KeywordArg;
  const int index = CfgNumber(CfgTakeToken(rest).c_str());
  if (index < 0 || index > 15) return;
  const char* p = strskipws(rest);
  int32_t value;
  if (*p == '(') {
    char* end = nullptr;
    // Each call goes on where the one before stopped. strtol skips white space only, so the three
    // numbers are separated by blanks.
    const long r = std::strtol(p + 1, &end, 10);
    const long g = std::strtol(end, &end, 10);
    const long b = std::strtol(end, &end, 10);
    // Only the two low bits of each part count: the bit worth 2 goes to 4, 2 or 1 and the bit
    // worth 1 to 32, 16 or 8. "(3 2 1)" gives 36 for red, 2 for green and 8 for blue, 46 in all.
    value = ((r & 2) ? 4 : 0) | ((r & 1) ? 32 : 0) | ((g & 2) ? 2 : 0) | ((g & 1) ? 16 : 0) | ((b & 2) ? 1 : 0) |
            ((b & 1) ? 8 : 0);
  } else {
    value = CfgNumber(p);
  }
  CFG->palette[static_cast<size_t>(index)] = value;
  CFG->palette_set = 1;
}

void CfgScreenSaver() {
  for (const std::string& piece : CfgListPieces(KeywordArg)) {
    // Pieces may come in any order: one that starts with a digit sets the time, one that contains
    // BLACK sets the style. If several set the time, the last one stays.
    if (piece[0] >= '0' && piece[0] <= '9') CFG->blank_time = CfgNumber(piece.c_str());
    if (CfgContainsNoCase(piece.c_str(), "BLACK")) CFG->blank_style = 0;
  }
}

void CfgScreenMode() {
  int32_t mode = CfgNumber(KeywordArg);
  // 4350 asks for as many rows as the adapter has: 43 or 50.
  if (mode == 4350) mode = (kvid.adapter & 0x200) ? 43 : 50;
  const char* p = strskipws(KeywordArg);
  // "Mode" is followed by a hexadecimal number that moves up one byte: "Mode54" gives 0x5400, or
  // 21504. This is tried only when the argument gave no number of its own.
  if (mode == 0 && strnicmpw("Mode", p, 4) == 0) mode = static_cast<int32_t>(std::strtol(p + 4, nullptr, 16) << 8);
  CFG->screen_mode = mode;
}
