// The handlers of the keywords that begin with M to P: the drive map,
// mailing lists, the message lister and mark options, the nodelist
// directories and flag names, the organization and origin lines, the
// PCBoard driver settings, the personal-mail options, the per-area sound and
// the printer. MEMBERAREAS is in config/cfg_groups.cpp.
#include <cstring>
#include <string>

#include "config/cfg_reader.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/keyword_handlers.h"
#include "config/sound_action.h"
#include "foundation/util/grp.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "msgbase/nodelist/node_flag_names.h"

namespace {

// The bit of a flag name line's second piece: "b<n>" names bit n, anything
// else is the flag's value, looked up in `values` (the value of bit i at
// index i, 0 where a bit has none). -1 when the line names no bit the table
// holds.
template <size_t N>
int named_bit(const std::string& piece, const int (&values)[N]) {
  if (piece.empty()) return -1;
  if (piece[0] == 'b' || piece[0] == 'B') {
    // A bit beyond the table would be written past it.
    const int bit = CfgNumber(piece.c_str() + 1);
    return bit >= 1 && bit < static_cast<int>(N) ? bit : -1;
  }
  const int value = CfgNumber(piece.c_str());
  for (size_t i = 1; i < N; ++i)
    if (values[i] != 0 && values[i] == value) return static_cast<int>(i);
  return -1;
}

template <size_t N, size_t M>
void name_bit(std::array<std::string, M>& table, const int (&values)[N]) {
  static_assert(N == M);
  const std::vector<std::string> pieces = CfgListPieces(KeywordArg);
  if (pieces.size() < 2) return;
  const int bit = named_bit(pieces[1], values);
  if (bit < 0) return;
  table[static_cast<size_t>(bit)] = pieces[0].substr(0, 7) + ",";
}

// A control string as bytes: the length byte of the stored form is the
// size of the string, which holds at most 79 bytes.
std::string control_string(const char* text) {
  unsigned char bytes[256];
  ctl_string_to_bytes(bytes, text);
  const size_t n = bytes[0] < 79 ? bytes[0] : 79;
  return std::string(reinterpret_cast<const char*>(bytes + 1), n);
}

}  // namespace

// ---- M ------------------------------------------------------------------------

void CfgMailingList() {
  char* rest = KeywordArg;
  MailingListEntry e;
  e.echoid = CfgText(CfgTakeToken(rest).c_str(), kEchoIdLen, false);
  e.first = CfgText(CfgTakeToken(rest).c_str(), 127, false);
  e.second = CfgText(CfgTakeToken(rest).c_str(), 127, false);
  CFG->mailing_lists.push_back(std::move(e));
}

void CfgLegacyMFlag() { CFG->legacy_m_flag = CfgYesNo(KeywordArg); }
void CfgListFirst() { CfgStoreYesNo(CFG->list_first, GRP_LIST_FIRST, KeywordArg); }
void CfgListHeader() { CfgStoreYesNo(CFG->list_header, GRP_LIST_HEADER, KeywordArg); }
void CfgListHeadersOnly() { CfgStoreYesNo(CFG->list_headers_only, GRP_LIST_HEADERS_ONLY, KeywordArg); }
void CfgListNoTo() { CfgStoreYesNo(CFG->list_no_to, GRP_LIST_NO_TO, KeywordArg); }
void CfgListerScrollBar() { CFG->lister_scroll_bar = CfgYesNo(KeywordArg); }
void CfgListerTitle() { CFG->lister_title = CfgYesNo(KeywordArg); }
void CfgDropDefault() { CFG->drop_default = CfgYesNo(KeywordArg); }

void CfgMarkSelection() {
  static const CfgWord kWords[] = {{"Marked", 1}, {"Current", 0}, {"Previous", 2}};
  int v = -1;
  CfgExactWord(KeywordArg, kWords, v);
  CFG->mark_selection = v;
}

void CfgListDate() {
  static const CfgWord kWords[] = {{"Written", 1}, {"Arrived", 2}, {"Received", 3}};
  int v = 0;
  if (!CfgExactWord(KeywordArg, kWords, v)) v = CfgYesNo(KeywordArg) ? 1 : 0;
  CfgStoreNumber(CFG->list_date, GRP_LIST_DATE, v);
}

// A drive letter of area paths maps to another letter, or (on Linux) to a
// directory that takes the place of letter and colon. Paths are never
// upper-cased, only the letters.
void CfgMapDrive() {
  char* p = strskipws(KeywordArg);
  char from = p[0];
  if (from >= 'a' && from <= 'z') from = static_cast<char>(from - 32);
  if (from < 'A' || from > 'Z') return;
  p = strskipws(strskiptows(p));
  // A later line for a letter replaces what an earlier one set, in both
  // maps: the letter map of the configuration and the one every open goes
  // through.
  // The directory targets are kept in the record too, so that a loaded
  // configuration can give the library its map again.
  auto& dirs = CFG->drive_dirs;
  auto forget_dir = [&dirs, from] {
    for (size_t i = 0; i < dirs.size(); ++i)
      if (dirs[i].letter == from) {
        dirs.erase(dirs.begin() + static_cast<std::ptrdiff_t>(i));
        return;
      }
  };
  if (*p == '/') {
    forget_dir();
    std::string target = p;
    strtrim(target);
    if (target.size() > 259) target.resize(259);
    CFG->drive_map[static_cast<unsigned char>(from)] = static_cast<uint8_t>(from);
    dirs.push_back(DriveDirEntry{from, target});
    set_drive_map(from, target);
    return;
  }
  char to = p[0];
  if (to >= 'a' && to <= 'z') to = static_cast<char>(to - 32);
  if (to < 'A' || to > 'Z') return;
  forget_dir();
  CFG->drive_map[static_cast<unsigned char>(from)] = static_cast<uint8_t>(to);
  set_drive_map(from, to != from ? std::string(1, to) : std::string());
}

// ---- N ------------------------------------------------------------------------

void CfgNicknameFile() { CFG->nickname_file = CfgFileArg(); }
void CfgNodeV7Path() { CFG->node_v7_path = CfgDirectory(KeywordArg); }
// The sorted user list the nodelist lookup reads when no Version 7 or
// FrontDoor index is configured; NODEEXTRAPATH is its second spelling.
void CfgNodeLookupPath() { CFG->node_lookup_path = CfgFileArg(); }
void CfgNodeExtraPath() { CfgNodeLookupPath(); }
void CfgNodelistPath() { CFG->nodelist_path = CfgDirectory(KeywordArg); }
void CfgNodelistCheck() { CFG->nodelist_check = CfgYesNo(KeywordArg); }
void CfgLegacyNFlag() { CFG->legacy_n_flag = CfgYesNo(KeywordArg); }
void CfgOriginPrefix() { CfgStoreText(CFG->origin_prefix, GRP_ORIGIN_PREFIX, CfgText(KeywordArg, 19, true)); }

void CfgNodeFlagName() {
  // Bits 5 to 11, 13 and 14 by their values; 4096 (bit 12) has no name.
  static const int kValues[16] = {0, 0, 0, 0, 0, 32, 64, 128, 256, 512, 1024, 2048, 0, 8192, 16384, 0};
  name_bit(NODE_FLAG_NAMES.flags, kValues);
}

void CfgNodeModemName() {
  static const int kValues[8] = {0, 2, 4, 8, 16, 32, 64, 128};
  name_bit(NODE_FLAG_NAMES.modems, kValues);
}

// ---- O ------------------------------------------------------------------------

void CfgOrganization() { CfgStoreText(CFG->organization, GRP_ORGANIZATION, CfgText(KeywordArg, 127, false)); }
void CfgOutputFile() { CfgStoreText(CFG->output_file, GRP_OUTPUT_FILE, CfgFileArg()); }
void CfgOutboundPath() { CFG->outbound_path = CfgDirectory(KeywordArg); }

void CfgOverlaySwap() {
  static const CfgWord kWords[] = {{"EMS", 1}, {"EXT", 2}, {"DISK", 0}};
  int v = 0;
  if (CfgExactWord(KeywordArg, kWords, v)) CFG->overlay_swap = v;
}

void CfgOrigin() {
  if (strisblank(KeywordArg)) return;
  const std::string v = CfgText(KeywordArg, 63, true);
  if (CfgInGroup()) {
    CfgAddGroupItem(GRP_ORIGIN, v.c_str(), v.size() + 1);
    return;
  }
  CFG->origins.push_back(v);
}

void CfgOriginStr(char* text) {
  KeywordArg = text;
  CfgOrigin();
}

// Old names that only set parts of other settings.
void CfgLegacyNetTearline() {
  if (CfgYesNo(KeywordArg))
    CFG->ctl_net |= 1;
  else
    CFG->ctl_net &= ~1;
}
void CfgLegacySwapEms() { CFG->overlay_swap = CfgYesNo(KeywordArg) ? 1 : 0; }
void CfgLegacySwapExt() { CFG->overlay_swap = CfgYesNo(KeywordArg) ? 2 : 0; }

// ---- P ------------------------------------------------------------------------

void CfgPcboardPath() { CFG->pcboardpath = CfgDirectory(KeywordArg); }
void CfgPcboardUser() { CFG->pcboard_user = CfgNumber(KeywordArg); }
void CfgPcboardKind() { CFG->pcboard_kind = CfgEqualNoCase(KeywordArg, "PCBOARD") ? 0 : 1; }
void CfgPrintPageFeed() { CFG->print_page_feed = CfgYesNo(KeywordArg); }
void CfgPrintPageLength() { CFG->print_page_length = CfgNumber(KeywordArg); }
void CfgPrintLineWidth() { CFG->print_line_width = CfgNumber(KeywordArg); }
void CfgPrinter() { CFG->printer = CfgFileArg(); }
void CfgPrinterInit() { CFG->printer_init = control_string(KeywordArg); }
void CfgPrinterReset() { CFG->printer_reset = control_string(KeywordArg); }

void CfgPersonalMail() {
  static const struct {
    const char* word;
    int32_t bit;
    bool set;
  } kSteps[] = {{"STARTUP", 1, true},  {"NOTSTARTUP", 1, false}, {"ALLNAMES", 2, true},
                {"NOTALLNAMES", 2, false}, {"LISTONLY", 4, true}, {"NOTLISTONLY", 4, false}};
  // In this order, so a NOT word clears what the word inside it set.
  for (const auto& s : kSteps)
    if (CfgContainsNoCase(KeywordArg, s.word)) {
      if (s.set)
        CFG->pm_options |= s.bit;
      else
        CFG->pm_options &= ~s.bit;
    }
}

void CfgPlay() {
  const std::string text = CfgFileArg();
  if (CfgInGroup()) {
    CfgAddGroupItem(GRP_PLAY, text.c_str(), text.size() + 1);
    return;
  }
  ParseSoundAction(CFG->play_sound, text.c_str());
}
