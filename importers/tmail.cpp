// TMAIL (Terminate): the text configuration TMAIL.CFG. Its NETMAIL line is
// one area; its AREAFILE lines hand AREAS.BBS-format files on to that
// importer; NAME, ADDRESS, DESC and ECHOFILE lines feed the program's user
// names, addresses and the descriptions of areas already defined.
#include <cstdlib>
#include <string>

#include "config/area_defs.h"
#include "config/area_list.h"
#include "config/cfg_paths.h"
#include "config/kareafile.h"
#include "config/keyword_handlers.h"
#include "foundation/util/crc.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kLineLimit = 511;
constexpr size_t kOriginLimit = 79;

constexpr uint16_t kName = 0x3B63;
constexpr uint16_t kAddress = 0xFDD6;
constexpr uint16_t kOrigin = 0x4CE5;
constexpr uint16_t kEchoFile = 0x3EAA;
constexpr uint16_t kDesc = 0x8A2A;
constexpr uint16_t kAreaFile = 0xB487;
constexpr uint16_t kNetmail = 0xE42E;
// The case labels below use these numbers; should keyword_hash ever give others, the build stops
// here instead of the lines going unrecognised.
static_assert(keyword_hash("NAME") == kName && keyword_hash("ADDRESS") == kAddress &&
                  keyword_hash("ORIGIN") == kOrigin && keyword_hash("ECHOFILE") == kEchoFile &&
                  keyword_hash("DESC") == kDesc && keyword_hash("AREAFILE") == kAreaFile &&
                  keyword_hash("NETMAIL") == kNetmail,
              "TMAIL.CFG keyword hashes");

// The first word of `text` and, in `rest`, what follows it, blanks skipped.
std::string first_word(const std::string& text, std::string& rest) {
  const char* p = text.c_str();
  const char* end = strskiptows(p);
  // rest is overwritten before the word is copied out of text, so the two must be different
  // strings. "DESC FIDO.GER Some_talk" gives "DESC" and leaves "FIDO.GER Some_talk".
  rest = strskipws(end);
  return std::string(p, static_cast<size_t>(end - p));
}

}  // namespace

void kareafile::read_tmail(char* text) {
  ImportRun run(*this, "TMAIL", text);
  std::string file = "TMAIL.CFG";
  for (const std::string& word : split_words(run.args())) {
    if (!IsOptionWord(word.c_str())) continue;
    // "-CMY.CFG" and "-C:MY.CFG" both give MY.CFG, and a later switch replaces an earlier one.
    if (word.size() >= 2 && (word[1] == 'C' || word[1] == 'c')) file = word.substr(word.size() > 2 && word[2] == ':' ? 3 : 2);
  }
  std::string dir;
  // Each word overwrites the one before, so the last directory named counts.
  for (const std::string& word : run.words()) {
    dir = word;
    add_backslash(dir);
  }
  // Without a directory anywhere the name alone is taken, not AREAPATH.
  if (dir.empty())
    if (const char* env = std::getenv("TMAIL"); env && *env) {
      dir = env;
      add_backslash(dir);
    }
  std::string origin;
  read_tmail_cfg(ImportRun::join(dir, file.c_str()), run.args(), origin);
}

// Works through the file once, top to bottom, so the order of its lines matters: an ORIGIN line
// reaches only the NETMAIL lines below it, and a DESC line can describe only areas defined by
// then. A file that does not open adds nothing.
void kareafile::read_tmail_cfg(const std::string& file, const std::string& args, std::string& origin) {
  ImportRun run(*this, "TMAIL", args.c_str());
  kfile f;
  if (!run.open(f, file, "rb")) return;
  TextLines lines(f, false);
  std::string line;
  // Here '%' begins a comment, not ';' as in read_text_config, and the line length is limited.
  while (next_config_line(lines, line, kLineLimit, "%")) {
    std::string rest;
    const std::string keyword = first_word(line, rest);
    switch (keyword_hash(keyword)) {
      case kName:
        CfgUsernameStr(rest.data());
        break;
      case kAddress:
        CfgAddressStr(rest.data());
        break;
      case kOrigin:
        // An ORIGIN line without text empties the origin again.
        origin = rest.substr(0, kOriginLimit);
        break;
      case kEchoFile:
        ReadEchoList(rest.data());
        break;
      case kDesc: {
        std::string desc;
        const std::string echoid = first_word(rest, desc);
        // Underscores stand for blanks in a description: "Some_talk" becomes "Some talk". They are
        // turned before the trim, so that one at the end can go too.
        for (char& c : desc)
          if (c == '_') c = ' ';
        strtrim(desc);
        SetAreaDesc(echoid.c_str(), desc.c_str());
        break;
      }
      case kAreaFile:
        read_areasbbs(rest.data());
        break;
      case kNetmail: {
        AreaDef def = run.new_area(AREA_NET);
        def.msgbase_type = static_cast<uint32_t>(fidomsgtype);
        def.set_desc("Terminate Netmail");
        def.set_echoid("NETMAIL");
        // The whole rest is handed over as the path, not only its first word.
        def.set_path(ImportRun::area_path(rest).c_str());
        def.set_origin(origin.c_str());
        run.add(def);
        break;
      }
      default:
        break;
    }
  }
}
