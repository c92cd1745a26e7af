#include "config/area_defs.h"

#include <cstring>

#include "config/area_list.h"
#include "config/areafile_settings.h"
#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/kareafile.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/keyword_handlers.h"
#include "foundation/util/crc.h"
#include "foundation/util/kfile.h"
#include "foundation/util/strings.h"
#include "foundation/util/tokens.h"
#include "msgbase/kmb_area.h"

namespace {

std::string cut(const char* text, size_t n) {
  std::string s = text ? text : "";
  if (s.size() > n) s.resize(n);
  return s;
}

// Takes the next blank- or tab-separated word of an AREA line; a word that
// opens with a quote runs to the same quote and loses both. Returns false
// when the line has ended (or a quote is not closed).
bool area_word(char*& p, std::string& out, bool quotes) {
  while (*p == ' ' || *p == '\t') ++p;
  if (!*p) return false;
  if (quotes && (*p == '"' || *p == '\'')) {
    const char q = *p;
    char* close = std::strchr(p + 1, q);
    if (!close) return false;
    out.assign(p + 1, close);
    p = close + 1;
    return true;
  }
  char* start = p;
  while (*p && *p != ' ' && *p != '\t') ++p;
  out.assign(start, p);
  return true;
}

// A definition that fails its tests is dropped without a message or an
// error count (start-up pauses on counted errors only); the trace says why.
void report_drop(AreaList::AddResult r) {
  switch (r) {
    case AreaList::AddResult::bad_board: CfgTraceLine("Area definition dropped: board number out of range"); break;
    case AreaList::AddResult::no_path: CfgTraceLine("Area definition dropped: no path given"); break;
    case AreaList::AddResult::bad_type: CfgTraceLine("Area definition dropped: unknown message-base type"); break;
    default: break;
  }
}

// Values that had to be cut are reported: a cut echo id or path names
// another area or another file than the one meant.
void check_lengths(const char* echoid, const char* path) {
  if (echoid && std::strlen(echoid) > kEchoIdLen) CfgReportLine("Echo id longer than 80 characters cut");
  if (path && std::strlen(path) > kPathLen) CfgReportLine("Path longer than 259 characters cut");
}

// The group token of AREADEF and AREASEP: "#n" a numbered group, an
// upper-case letter that letter, anything else none.
uint32_t group_of(const char* token) {
  if (token[0] == '#') return 0x8000u + static_cast<uint32_t>(CfgNumber(token + 1));
  if (token[0] >= 'A' && token[0] <= 'Z') return static_cast<uint32_t>(token[0]);
  return 0;
}

// Reads the head of AREADEF and AREASEP lines: echo id, description, group
// and kind word (which also gives the default attributes). False when the
// kind word is not known.
bool read_head(AreaDef& def, char*& rest) {
  char* token;
  get_token(token, rest);
  check_lengths(token, nullptr);
  def.set_echoid_always(token);
  get_token(token, rest);
  def.set_desc(token);
  get_token(token, rest);
  def.group = group_of(token);
  switch (get_token_crc(token, rest)) {
    case keyword_hash("Net"): def.area_kind = AREA_NET; def.default_attr = CFG->attr_net; break;
    case keyword_hash("EMail"): def.area_kind = AREA_NET | AREA_EMAIL; def.default_attr = CFG->attr_net; break;
    case keyword_hash("Echo"): def.area_kind = AREA_ECHO; def.default_attr = CFG->attr_echo; break;
    case keyword_hash("News"): def.area_kind = AREA_ECHO | AREA_NEWS; def.default_attr = CFG->attr_echo; break;
    case keyword_hash("Local"): def.area_kind = AREA_LOCAL; def.default_attr = CFG->attr_local; break;
    default: return false;
  }
  return true;
}

void take_main_address(AreaDef& def) {
  if (def.aka.net == 0)
    if (const AkaEntry* main = MainAka()) def.aka = main->addr;
}

// Parses an address over the main address (a single "." therefore stands
// for the main address).
void parse_over_main(ftn_addr& addr, const char* text) {
  if (const AkaEntry* main = MainAka()) addr = main->addr;
  addr.parse(text);
}

}  // namespace

// ---- AreaDef ---------------------------------------------------------------------

void AreaDef::reset() { *this = AreaDef{}; }

void AreaDef::set_desc(const char* text) { desc = cut(text, kAreaDescLen); }

void AreaDef::set_echoid(const char* text) {
  if (CFG && (CFG->auto_echoid_style == 1 || CFG->auto_echoid_style == 2)) {
    echoid.clear();
    return;
  }
  set_echoid_always(text);
}

void AreaDef::set_echoid_always(const char* text) { echoid = cut(text, kEchoIdLen); }

void AreaDef::set_path(const char* text) {
  path = cut(text, kPathLen);
  if (path.size() >= 2 && (path.front() == '"' || path.front() == '\'') &&
      (path.back() == '"' || path.back() == '\''))
    path = path.substr(1, path.size() - 2);
}

int AreaDef::set_origin(const char* text) {
  if (!text || strisblank(text)) return static_cast<int>(origin_index);
  for (size_t i = 0; i < CFG->origins.size(); ++i)
    if (CFG->origins[i] == text) {
      origin_index = static_cast<uint32_t>(i);
      return static_cast<int>(i);
    }
  std::string copy = text;
  const size_t before = CFG->origins.size();
  CfgOriginStr(copy.data());
  // Inside a GROUP block the origin went to the group, not to the list.
  if (CFG->origins.size() > before) origin_index = static_cast<uint32_t>(CFG->origins.size() - 1);
  return static_cast<int>(origin_index);
}

// ---- area lines ----------------------------------------------------------------------

void CfgArea(AreaList& list, char* text) {
  char* p = strskipws(text);
  if (strnicmpw("-FILE ", p, 6) == 0) {
    CfgAreafile(list, p + 6);
    return;
  }
  AreaDef def;
  std::string echoid, desc, letters, target;
  // A line that ends before its type letters defines nothing.
  if (!area_word(p, echoid, false) || !area_word(p, desc, true) || !area_word(p, letters, false)) {
    CfgTraceLine("Area definition dropped: the line ends before the type letters");
    return;
  }
  area_word(p, target, false);
  check_lengths(echoid.c_str(), target.c_str());
  while (*p == ' ' || *p == '\t') ++p;
  const char* tail = p;

  def.set_echoid_always(echoid.c_str());
  def.set_desc(desc.c_str());
  char first = letters[0];
  if (first >= 'a' && first <= 'z') first = static_cast<char>(first - 32);
  switch (first) {
    case '-': def.msgbase_type = MT_SEPARATOR; break;
    case 'E': def.msgbase_type = MT_EZYCOM; break;
    case 'K': def.msgbase_type = MT_KESTBASE; break;
    case 'H': case 'Q': case 'R': def.msgbase_type = MT_HUDSON; break;
    case 'J': def.msgbase_type = MT_JAM; break;
    case 'M': def.msgbase_type = MT_SQUISH; break;
    case 'P': def.msgbase_type = MT_PCBOARD; break;
    case 'S': def.msgbase_type = MT_FTS1; break;
    case 'W': def.msgbase_type = MT_WILDCAT; break;
    case 'X': def.msgbase_type = MT_XBBS; break;
    default: def.msgbase_type = MT_OPUS; break;
  }
  if (def.msgbase_type == MT_EZYCOM || def.msgbase_type == MT_KESTBASE || def.msgbase_type == MT_HUDSON)
    def.board = static_cast<uint32_t>(CfgNumber(target.c_str()));
  else if (def.msgbase_type != MT_SEPARATOR)
    def.set_path(target.c_str());

  std::string up = CfgUpperText(letters.c_str(), letters.size());
  def.area_kind = AREA_ECHO;
  def.default_attr = CFG->attr_echo;
  if (up.find('N') != std::string::npos) {
    def.area_kind = AREA_NET;
    def.default_attr = CFG->attr_net;
  }
  if (up.find('L') != std::string::npos) {
    def.area_kind = AREA_LOCAL;
    def.default_attr = CFG->attr_local;
  }
  if (up.find('E') != std::string::npos) {
    def.area_kind = AREA_ECHO;
    def.default_attr = CFG->attr_echo;
  }
  if (*tail) {
    attr_parse(def.default_attr, tail);
    if (const char* digit = std::strpbrk(tail, "0123456789")) {
      const int n = CfgNumber(digit);
      // An own-address number beyond the list gives no address of its own.
      if (n >= 0 && static_cast<size_t>(n) < CFG->aka.size()) def.aka = CFG->aka[static_cast<size_t>(n)].addr;
    }
  }
  take_main_address(def);
  report_drop(list.add_area(def));
}

void CfgAreadef(AreaList& list, char* text) {
  AreaDef def;
  char* rest = text;
  if (!read_head(def, rest)) {
    CfgTraceLine("Area definition dropped: unknown area kind");
    return;
  }
  char* token;
  switch (get_token_crc(token, rest)) {
    case keyword_hash("Opus"): case keyword_hash("Fido"): case keyword_hash("*.MSG"): def.msgbase_type = MT_OPUS; break;
    case keyword_hash("Fts1"): case keyword_hash("FTSC"): def.msgbase_type = MT_FTS1; break;
    case keyword_hash("Hudson"): case keyword_hash("QBBS"): def.msgbase_type = MT_HUDSON; break;
    case keyword_hash("Kest"): case keyword_hash("Kestbase"): def.msgbase_type = MT_KESTBASE; break;
    case keyword_hash("Ezycom"): def.msgbase_type = MT_EZYCOM; break;
    case keyword_hash("Jam"): def.msgbase_type = MT_JAM; break;
    case keyword_hash("Squish"): def.msgbase_type = MT_SQUISH; break;
    case keyword_hash("Pcb"): case keyword_hash("PCBoard"): def.msgbase_type = MT_PCBOARD; break;
    case keyword_hash("WCat"): case keyword_hash("WildCat"): def.msgbase_type = MT_WILDCAT; break;
    case keyword_hash("XBBS"): def.msgbase_type = MT_XBBS; break;
    case keyword_hash("Sep"): def.msgbase_type = MT_SEPARATOR; break;
    default:
      CfgTraceLine("Area definition dropped: unknown message-base type");
      return;
  }
  get_token(token, rest);
  check_lengths(nullptr, token);
  if (def.msgbase_type == MT_HUDSON || def.msgbase_type == MT_KESTBASE || def.msgbase_type == MT_EZYCOM) {
    const int board = CfgNumber(token);
    const int top = def.msgbase_type == MT_HUDSON ? 200 : 500;
    if (def.msgbase_type != MT_EZYCOM && (board < 1 || board > top)) {
      report_drop(AreaList::AddResult::bad_board);
      return;
    }
    def.board = static_cast<uint32_t>(board < 0 ? 0 : board);
  } else if (def.msgbase_type != MT_SEPARATOR) {
    def.set_path(token);
  }
  get_token(token, rest);
  if (!CfgCheckAddress(token)) return;
  parse_over_main(def.aka, token);
  get_token(token, rest);
  attr_parse(def.default_attr, token);
  get_token(token, rest);
  def.set_origin(token);
  report_drop(list.add_area(def));
}

void CfgAreasep(AreaList& list, char* text) {
  AreaDef def;
  char* rest = text;
  if (!read_head(def, rest)) {
    CfgTraceLine("Area separator dropped: unknown area kind");
    return;
  }
  def.msgbase_type = MT_SEPARATOR;
  list.add_area(def);
}

void CfgAreadesc(AreaList& list, char* text) {
  char* rest = text;
  char* token;
  get_token(token, rest);
  Area* area = list.area_by_echoid(token);
  if (!area) return;
  kmb_area& d = *area->driver;
  get_token(token, rest);
  d.strings[kmb_area::STR_DESCRIPTION] = cut(token, kAreaDescLen);
  get_token(token, rest);
  if (!*token) return;
  if (std::strcmp(token, "-") != 0)
    d.group = token[0] == '#' ? 0x8000u + static_cast<uint32_t>(CfgNumber(token + 1))
                              : static_cast<uint32_t>(static_cast<unsigned char>(
                                    token[0] >= 'a' && token[0] <= 'z' ? token[0] - 32 : token[0]));
  get_token(token, rest);
  if (!*token) return;
  if (std::strcmp(token, "-") != 0) {
    if (!CfgCheckAddress(token)) return;
    parse_over_main(d.aka, token);
  }
  get_token(token, rest);
  if (!*token) return;
  if (std::strcmp(token, "-") != 0) {
    Attr a{};
    attr_parse(a, token);
    d.default_attr = a;
  }
  get_token(token, rest);
  if (!*token) return;
  AreaDef head;
  head.origin_index = d.origin_index;
  head.set_origin(token);
  d.origin_index = head.origin_index;
}

void CfgAreafile(AreaList& list, char* text) {
  char* token;
  char* rest = text;
  const uint16_t hash = get_token_crc(token, rest);
  const std::string name = token;
  std::string kept = rest;
  const uint32_t before = list.count();
  if (hash == keyword_hash("ECHOLIST")) {
    list.read_echolist(rest);
  } else if (AFILE) {
    kareafile& a = *AFILE;
    FillAreafileSettings(a);
    if (!a.dispatch(hash, rest))
      CfgPrintf("\n\376 %s: No area-file importer \"%s\" is available at line %u; nothing imported.",
                CfgCurrentFile(), name.c_str(), CfgCurrentLine());
    CFG->hudson_userkind = a.hudson_userkind;
    CFG->squish_user = a.squish_user;
  } else {
    CfgPrintf("\n\376 %s: No area-file importer \"%s\" is available at line %u; nothing imported.",
              CfgCurrentFile(), name.c_str(), CfgCurrentLine());
  }
  if (list.count() > before) {
    // The sort keys are the whole rest behind the option. The option is
    // found as a word of its own, so a path such as /srv/fido/areas.bbs
    // before it is neither the option nor part of the keys.
    if (const char* opt = FindOptionWord(kept.c_str(), "S")) {
      opt += 2;
      if (*opt == '=') ++opt;
      list.sort(opt, static_cast<int>(before), -1);
    }
  }
}

// ---- for the importers ------------------------------------------------------------------

void AddArea(AreaDef& def) { AREAS.add_area(def); }
void ReadEchoList(char* text) { AREAS.read_echolist(text); }
