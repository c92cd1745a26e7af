// The handlers of the keywords that begin with A: own addresses and address
// rules, area definitions and the rules that shape the area list, scan
// patterns, per-area defaults and default attributes.
#include <cstring>
#include <string>

#include "config/area_defs.h"
#include "config/area_list.h"
#include "config/cfg_reader.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/keyword_handlers.h"
#include "foundation/util/crc.h"
#include "foundation/util/func_track.h"
#include "foundation/util/grp.h"
#include "foundation/util/strings.h"
#include "foundation/util/tokens.h"

namespace {

// Parses an address over the main address, so that parts it leaves out come
// from there; the domain likewise.
void parse_with_main(ftn_addr& addr, std::string* domain, const char* text) {
  // Stays an empty string when there is no main address yet, as for the first address of a
  // configuration; the parse then has no defaults to draw on.
  char dom[FTN_DOMAIN_SIZE] = "";
  if (const AkaEntry* main = MainAka()) {
    addr = main->addr;
    strxcpy(dom, main->domain.c_str(), sizeof dom);
  }
  // The main address and its domain must be in place before this call, because the parse
  // overwrites only what the text supplies.
  addr.parse(text, dom, sizeof dom);
  // Callers that have no use for the domain, such as the macro and match handlers, pass null.
  if (domain) *domain = dom;
}

// The 51-byte stored form of an own address: address, domain (41), number.
void encode_aka(const AkaEntry& e, uint8_t out[51]) {
  // Clearing the whole record first keeps the bytes after a short domain at zero, so equal entries
  // give equal records.
  std::memset(out, 0, 51);
  e.addr.encode(out);
  // The address takes bytes 0 to 7 and the domain 8 to 48, which leaves 49 and 50 for the number.
  strxcpy(reinterpret_cast<char*>(out + 8), e.domain.c_str(), FTN_DOMAIN_SIZE);
  // Low byte first: 300 is 0x012C and is stored as 0x2C, then 0x01.
  out[49] = static_cast<uint8_t>(e.number);
  out[50] = static_cast<uint8_t>(e.number >> 8);
}

}  // namespace

// ---- addresses ----------------------------------------------------------------

void CfgAddress() {
  // The text is cut in place at the comma, so KeywordArg must point to writable memory and no
  // longer holds the full line afterwards.
  char* arg = KeywordArg;
  if (strisblank(arg)) return;
  if (func_track_trace()) CfgPrintf("\n  CfgAddress(%s)", arg);
  AkaEntry e;
  if (char* comma = std::strchr(arg, ',')) {
    // The number is read before the comma is overwritten, and it is optional: without a comma the
    // entry keeps its default.
    e.number = static_cast<uint16_t>(CfgNumber(comma + 1));
    *comma = '\0';
    strtrim(arg);
  }
  arg = strskipws(arg);
  // Must precede the parse, which would otherwise fill the missing parts from the main address and
  // turn a text without digits into a copy of it.
  if (!std::strpbrk(arg, "0123456789")) {
    CfgTraceLine("Address dropped: no address");
    return;
  }
  if (!CfgCheckAddress(arg)) return;
  parse_with_main(e.addr, &e.domain, arg);
  if (e.addr.net == 0) {
    CfgTraceLine("Address dropped: no address");
    return;
  }
  // Done before the duplicate test on purpose of order: an address already known globally must
  // still become an item of the current group.
  if (CfgInGroup() && GRP) {
    uint8_t rec[51];
    encode_aka(e, rec);
    GRP->add_item(GRP_ADDRESS, rec, sizeof rec);
  }
  // Only the address is compared. A repeated address with another domain or number is dropped and
  // the first entry stays.
  for (const AkaEntry& a : CFG->aka)
    if (a.addr == e.addr) return;
  CFG->aka.push_back(std::move(e));
}

// Reads short name, full name, address, subject and attributes in that order, cutting KeywordArg
// at each comma. Subject and attributes may be left out.
void CfgAddressMacro() {
  CFG->address_macros.emplace_back();
  AddressMacroEntry& m = CFG->address_macros.back();
  char* p = KeywordArg;
  char* comma = std::strchr(p, ',');
  if (!comma) return;
  *comma = '\0';
  m.short_name = CfgText(p, 19, false);
  p = strskipws(comma + 1);
  comma = std::strchr(p, ',');
  if (!comma) return;
  *comma = '\0';
  m.full_name = CfgText(p, 127, false);
  p = strskipws(comma + 1);
  comma = std::strchr(p, ',');
  // No comma here means that the address is the last field; the null pointer is tested again
  // below, after the address has been parsed.
  if (comma) *comma = '\0';
  if (!CfgCheckAddress(p)) {
    CFG->address_macros.pop_back();
    return;
  }
  parse_with_main(m.addr, nullptr, p);
  if (!comma) return;
  p = strskipws(comma + 1);
  const char q = *p;
  // Quotes let a subject contain commas, as in ed,Editor,1:2/3,"Hi, all",PVT. Without a closing
  // quote the rest of the line becomes the subject, commas included, so attributes can follow only
  // a quoted subject.
  char* close = (q == '"' || q == '\'') ? std::strchr(p + 1, q) : nullptr;
  if (!close) {
    m.subject = CfgText(p, 127, false);
    return;
  }
  *close = '\0';
  m.subject = CfgText(p + 1, 127, false);
  char* after = strskipws(close + 1);
  if (*after == ',') attr_parse(m.attr, after + 1);
}

void CfgAddressMatch() {
  char* token;
  char* rest = KeywordArg;
  get_token(token, rest);
  if (!CfgCheckAddress(token) || !CfgCheckAddress(strskipws(rest))) return;
  AddressMatchEntry e;
  // Starts from wildcards, so parts missing from the pattern match anything, whereas parts missing
  // from the address to use come from the main address.
  e.pattern.set_all(FTN_ANY);
  e.pattern.parse(token);
  parse_with_main(e.use, nullptr, rest);
  CFG->address_matches.push_back(e);
}

// ---- area definitions -----------------------------------------------------------

void CfgAreaLine() { CfgArea(AREAS, KeywordArg); }
void CfgAreadefLine() { CfgAreadef(AREAS, KeywordArg); }
void CfgAreasepLine() { CfgAreasep(AREAS, KeywordArg); }
void CfgAreadescLine() { CfgAreadesc(AREAS, KeywordArg); }

void CfgAreaPath() { CFG->area_path = CfgDirectory(KeywordArg); }
void CfgAdeptPath() { CFG->adept_path = CfgDirectory(KeywordArg); }
void CfgAdeptUser() { CFG->adept_user = CfgNumber(KeywordArg); }

void CfgAreaSort() { CFG->area_sort = CfgUpperText(KeywordArg, 19); }
void CfgAreaStart() { CFG->start_area = CfgUpperText(KeywordArg, kEchoIdLen); }
void CfgAreaScanLetters() { CFG->area_scan_letters = CfgUpperText(KeywordArg, 19); }
void CfgAreaLayout() { CFG->area_layout = CfgText(KeywordArg, 79, true); }
void CfgEchoIdWidth() { CFG->echoid_width = CfgNumber(KeywordArg); }

// The three tests are independent and look for the word anywhere in the argument. If several occur
// the last test wins, so SHORT and LONG together give 2; if none does, the style is unchanged.
void CfgAutoEchoIds() {
  if (CfgContainsNoCase(KeywordArg, "VERBOSE")) CFG->auto_echoid_style = 0;
  if (CfgContainsNoCase(KeywordArg, "SHORT")) CFG->auto_echoid_style = 1;
  if (CfgContainsNoCase(KeywordArg, "LONG")) CFG->auto_echoid_style = 2;
}

// Only two values result, as the Total forms equal the plain ones. An unknown word leaves the
// setting alone.
void CfgAreaCount() {
  static const struct { const char* word; int value; } kWords[] = {
      {"New", 1}, {"Last", 0}, {"TotalNew", 1}, {"TotalLast", 0}};
  for (const auto& w : kWords)
    if (CfgEqualNoCase(KeywordArg, w.word)) CFG->area_count_kind = w.value;
}

void CfgAreaCmdMode() {
  if (CfgEqualNoCase(KeywordArg, "Soft")) CFG->area_cmd_mode = 1;
  if (CfgEqualNoCase(KeywordArg, "Hard")) CFG->area_cmd_mode = 2;
}

void CfgAreaKindOrder() {
  int rank = 0;
  for (const std::string& word : CfgListPieces(KeywordArg)) {
    // Counts unknown words too: ECHO, FOO, NET gives ECHO rank 1 and NET rank 3. Kinds that are
    // not named keep their earlier rank.
    ++rank;
    // The labels are hashes computed at compile time, so two words with the same hash would fail
    // to compile. The highest index used is 16, so kind_rank needs at least 17 elements.
    switch (keyword_hash(word)) {
      case keyword_hash("NET"): CFG->kind_rank[1] = rank; break;
      case keyword_hash("EMAIL"): CFG->kind_rank[3] = rank; break;
      case keyword_hash("ECHO"): CFG->kind_rank[4] = rank; break;
      case keyword_hash("NEWS"): CFG->kind_rank[12] = rank; break;
      case keyword_hash("LOCAL"): CFG->kind_rank[16] = rank; break;
      default: break;
    }
  }
}

void CfgAreaRename() {
  char* token;
  char* rest = KeywordArg;
  get_token(token, rest);
  RenameEntry e;
  e.from = CfgText(token, kEchoIdLen, false);
  // Works on a copy, so trimming the new name leaves KeywordArg untouched.
  std::string to = rest;
  strtrim(to);
  strltrim(to);
  e.to = CfgText(to.c_str(), kEchoIdLen, false);
  CFG->renames.push_back(std::move(e));
}

void CfgAreaScanRule() {
  char* token;
  char* rest = KeywordArg;
  get_token(token, rest);
  // Two adds make up one rule, first the leading word and then the remainder, so their order
  // matters.
  AREAS.scan_bag.add(token);
  AREAS.scan_bag.add(rest);
}

// ---- pattern lists ----------------------------------------------------------------

void CfgAreaScan() { CfgAddPatterns(CFG->scan_select, KeywordArg); }
void CfgAreaScanExcl() { CfgAddPatterns(CFG->scan_skip, KeywordArg); }
void CfgAreaScanIncl() { CfgAddPatterns(CFG->scan_back, KeywordArg); }
void CfgAreaPmScan() { CfgAddPatterns(CFG->pm_scan, KeywordArg); }
void CfgAreaPmScanExcl() { CfgAddPatterns(CFG->pm_scan_skip, KeywordArg); }
void CfgAreaPmScanIncl() { CfgAddPatterns(CFG->pm_scan_back, KeywordArg); }
void CfgAreaExclude() { CfgAddPatterns(CFG->exclude_patterns, KeywordArg); }
void CfgAreaInclude() { CfgAddPatterns(CFG->include_patterns, KeywordArg); }
void CfgAreaEmail() { CfgAddPatterns(CFG->email_patterns, KeywordArg); }
void CfgAreaNews() { CfgAddPatterns(CFG->news_patterns, KeywordArg); }

// ---- attributes ---------------------------------------------------------------------

void CfgAttrLocal() { attr_parse(CFG->attr_local, KeywordArg); }
void CfgAttrEcho() { attr_parse(CFG->attr_echo, KeywordArg); }
void CfgAttrNet() { attr_parse(CFG->attr_net, KeywordArg); }
void CfgAttrNews() { attr_parse(CFG->attr_news, KeywordArg); }
void CfgAttrEmail() { attr_parse(CFG->attr_email, KeywordArg); }
void CfgAttrReceipt() { attr_parse(CFG->attr_receipt, KeywordArg); }
void CfgAttrFileRequest() { attr_parse(CFG->attr_file_request, KeywordArg); }
void CfgAttrAttach() { attr_parse(CFG->attr_attach, KeywordArg); }
void CfgAttrCarbonCopy() { attr_parse(CFG->attr_carbon_copy, KeywordArg); }

void CfgAttributes() {
  const std::string v = CfgText(KeywordArg, 255, false);
  // The text is stored unparsed, and the extra byte keeps its terminator: "PVT" takes 4 bytes.
  CfgAddGroupItem(GRP_ATTRIBUTES, v.c_str(), v.size() + 1);
}

// ---- flags and per-area defaults -------------------------------------------------

void CfgBestAka() {
  // Exists only as a group item: outside a GROUP block the line does nothing.
  int32_t unused = 0;
  if (CfgInGroup()) CfgStoreYesNo(unused, GRP_BEST_AKA, KeywordArg);
}
// From here to CfgFwdArea each setting passes a group item id beside its global field, so a GROUP
// block can carry its own value.
void CfgAreaKludge() { CfgStoreYesNo(CFG->area_kludge, GRP_AREA_KLUDGE, KeywordArg); }
void CfgCopyDirect() { CfgStoreYesNo(CFG->copy_direct, GRP_COPY_DIRECT, KeywordArg); }
void CfgFreqDirect() { CfgStoreYesNo(CFG->freq_direct, GRP_FREQ_DIRECT, KeywordArg); }
void CfgFwdDirect() { CfgStoreYesNo(CFG->fwd_direct, GRP_FWD_DIRECT, KeywordArg); }
void CfgCopyArea() { CfgStoreText(CFG->copy_area, GRP_COPY_AREA, CfgText(KeywordArg, kEchoIdLen, false)); }
void CfgFreqArea() { CfgStoreText(CFG->freq_area, GRP_FREQ_AREA, CfgText(KeywordArg, kEchoIdLen, false)); }
void CfgFwdArea() { CfgStoreText(CFG->fwd_area, GRP_FWD_AREA, CfgText(KeywordArg, kEchoIdLen, false)); }

// These take no group id and write the global setting directly, even inside a GROUP block.
void CfgBestAkaEcho() { CFG->best_aka_echo = CfgYesNo(KeywordArg); }
void CfgBestAkaLocal() { CFG->best_aka_local = CfgYesNo(KeywordArg); }
void CfgBestAkaNet() { CFG->best_aka_net = CfgYesNo(KeywordArg); }
void CfgGroupByLetter() { CFG->group_by_letter = CfgYesNo(KeywordArg); }
void CfgAreaKeepMarks() { CFG->keep_marks = CfgYesNo(KeywordArg); }
void CfgAreaBoardNumbers() { CFG->area_board_numbers = CfgYesNo(KeywordArg); }
void CfgAreaScrollBar() { CFG->area_scroll_bar = CfgYesNo(KeywordArg); }
void CfgGroupColumn() { CFG->group_column = CfgYesNo(KeywordArg); }
void CfgNextUnread() { CFG->next_unread = CfgYesNo(KeywordArg); }
void CfgAskDeleteOriginal() { CFG->ask_delete_original = CfgYesNo(KeywordArg); }

// ---- wrappers ---------------------------------------------------------------------

void CfgAddressStr(char* text) {
  // KeywordArg is not restored afterwards, and the text must be writable because CfgAddress cuts
  // it at the comma.
  KeywordArg = text;
  CfgAddress();
}
void CfgAddressMacroStr(char* text) {
  // The same conditions hold here, with a cut at every field and at the closing quote.
  KeywordArg = text;
  CfgAddressMacro();
}
