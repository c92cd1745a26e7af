// Squish: SQUISH.CFG with every file it includes. Area lines (NetArea,
// EchoArea, BadArea, DupeArea, LocalArea) become areas; ORIGIN gives the
// origin of the area lines after it, ADDRESS adds an address of ours, and
// AREASBBS hands an AREAS.BBS-format file to that importer.
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/cfg_paths.h"
#include "config/kareafile.h"
#include "config/keyword_handlers.h"
#include "foundation/util/crc.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/tokens.h"
#include "importers/import_run.h"
#include "importers/text_config.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kOriginChars = 79;

// The kind an area keyword gives; 0 for any other keyword.
uint32_t area_kind(uint16_t hash) {
  switch (hash) {
    case keyword_hash("NETAREA"): return AREA_NET;
    case keyword_hash("ECHOAREA"):
    case keyword_hash("BADAREA"):
    case keyword_hash("DUPEAREA"): return AREA_ECHO;
    case keyword_hash("LOCALAREA"): return AREA_LOCAL;
    default: return 0;
  }
}

}  // namespace

void kareafile::read_squish(char* text) {
  ImportRun run(*this, "Squish", text);
  auto [dir, name] = config_location(run.args(), "SQUISH.CFG");
  if (dir.empty()) {
    if (const char* squish = std::getenv("SQUISH"); squish && *squish) {
      if (is_directory(squish)) {
        dir = squish;
        add_backslash(dir);
      } else if (name.empty()) {
        name = squish;
      }
    }
  }
  // A file name with a directory of its own (-c naming the whole path) keeps
  // its INCLUDE and AREASBBS files beside it.
  if (dir.empty()) dir = directory_part(name);
  if (dir.empty()) dir = directory_of_env_file("MAXIMUS");
  if (!ImportRun::exists(ImportRun::join(dir, name.c_str()))) dir = areapath ? *areapath : std::string();
  const std::string full = ImportRun::join(dir, name.c_str());
  run.fill_base_path(squish_path, dir);
  std::string origin;
  read_squish_cfg(dir, full, run.args(), origin);
}

void kareafile::read_squish_cfg(const std::string& dir, const std::string& full, const std::string& args,
                                std::string& origin) {
  ImportRun run(*this, "Squish", args.c_str());
  read_text_config(run, config_chain, full, [&](uint16_t hash, char* rest) {
    switch (hash) {
      case keyword_hash("ORIGIN"): origin.assign(rest, strnlen(rest, kOriginChars)); return;
      case keyword_hash("ADDRESS"): CfgAddressStr(rest); return;
      case keyword_hash("INCLUDE"): read_squish_cfg(dir, ImportRun::join(dir, rest), args, origin); return;
      case keyword_hash("AREASBBS"): {
        std::string file = ImportRun::join(dir, rest);
        if (HasOptionWord(args.c_str(), "NOCHK")) file += " /NOCHK";
        read_areasbbs(file.data());
        return;
      }
      default: break;
    }
    const uint32_t kind = area_kind(hash);
    if (!kind) return;
    // The keyword's rest is cut at its comment already.
    char* tag;
    get_token_in_cut_rest(tag, rest);
    char* path;
    get_token_in_cut_rest(path, rest);
    // The options stand anywhere behind the path, among the node list.
    const AreaOptions options(rest);
    if (options.has('0')) return;
    AreaDef def = run.new_area(kind);
    def.set_echoid_always(tag);
    def.set_path(ImportRun::area_path(path).c_str());
    def.msgbase_type = options.has('$') ? MT_SQUISH : static_cast<uint32_t>(fidomsgtype);
    def.aka = options.address(primary_aka);
    def.set_origin(origin.c_str());
    run.add(def);
  });
}
