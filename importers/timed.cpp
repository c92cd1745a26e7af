// timEd: TIMED.CFG with every file it includes. Its own area lines become
// areas; lines that name a tosser's configuration run that tosser's
// importer; others set the program's user name, addresses, Hudson and JAM
// paths, last-read file name and Squish user number.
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

uint32_t area_kind(uint16_t hash) {
  switch (hash) {
    case keyword_hash("ECHOAREA"): return AREA_ECHO;
    case keyword_hash("NETAREA"): return AREA_NET;
    case keyword_hash("LOCALAREA"): return AREA_LOCAL;
    default: return 0;
  }
}

// The importer of a tosser whose configuration a line names, by the name its
// AREAFILE line would give; null for a keyword that names none.
const char* tosser_of(uint16_t hash) {
  switch (hash) {
    case keyword_hash("FMAILCFG"): return "FMail";
    case keyword_hash("FASTECHOCFG"): return "FastEcho";
    case keyword_hash("GECHOCFG"): return "GEcho";
    case keyword_hash("IMAILCFG"): return "IMAIL";
    case keyword_hash("XMAILCFG"): return "XMail";
    default: return nullptr;
  }
}

// The text up to its last backslash, or its last slash when it has none: the
// directory of a file name such as C:\FMAIL\FMAIL.CFG.
std::string cut_last_component(const std::string& text) {
  size_t at = text.rfind('\\');
  if (at == std::string::npos) at = text.rfind('/');
  return at == std::string::npos ? text : text.substr(0, at);
}

// A last-read file name is made in every *.MSG area directory: only a plain
// name can be, never a path that leads out of it.
bool plain_file_name(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
}

}  // namespace

void kareafile::read_timed(char* text) {
  ImportRun run(*this, "timEd", text);
  auto [dir, name] = config_location(run.args(), "TIMED.CFG");
  if (dir.empty()) {
    if (const char* timed = std::getenv("TIMED"); timed && *timed) {
      dir = timed;
      add_backslash(dir);
    }
  }
  // A file named with its directory keeps its INCLUDE files beside it;
  // otherwise, with no directory at all, the current directory is read.
  if (dir.empty()) dir = directory_part(name);
  std::string origin;
  read_timed_cfg(dir, ImportRun::join(dir, name.c_str()), run.args(), origin);
}

void kareafile::read_timed_cfg(const std::string& dir, const std::string& full, const std::string& args,
                               std::string& origin) {
  ImportRun run(*this, "timEd", args.c_str());
  read_text_config(run, config_chain, full, [&](uint16_t hash, char* rest) {
    if (const char* tosser = tosser_of(hash)) {
      // The tosser's importer gets only this text: the AREAFILE line's
      // switches do not reach it.
      std::string target = cut_last_component(rest);
      const AreafileImporter* row = find_importer(keyword_hash(tosser));
      if (row && row->read)
        (this->*(row->read))(target.data());
      else
        run.damaged(full, "a line names a %s configuration, and no %s importer is available; nothing imported", tosser,
                    tosser);
      return;
    }
    switch (hash) {
      case keyword_hash("SQUISHCFG"): {
        std::string target = std::string("-c") + rest;
        read_squish(target.data());
        return;
      }
      case keyword_hash("INCLUDE"): read_timed_cfg(dir, ImportRun::join(dir, rest), args, origin); return;
      case keyword_hash("ORIGIN"): origin.assign(rest, strnlen(rest, kOriginChars)); return;
      case keyword_hash("ADDRESS"): CfgAddressStr(rest); return;
      case keyword_hash("NAME"): CfgUsernameStr(rest); return;
      case keyword_hash("HUDSONPATH"): run.fill_base_path(hudsonpath, rest); return;
      case keyword_hash("JAMLOG"): run.fill_base_path(jampath, rest); return;
      case keyword_hash("LASTREAD"):
        if (!plain_file_name(rest))
          // The line's text stays out of the report: it is the other
          // program's, and its lines may hold what no screen should show.
          run.damaged(full, "its LASTREAD line names no plain file; the last-read file name stays as it was");
        else if (lastread_name)
          *lastread_name = std::string(rest).substr(0, 259);
        return;
      case keyword_hash("SQUISHOFFSET"): squish_user = std::atoi(rest); return;
      default: break;
    }
    const uint32_t kind = area_kind(hash);
    if (!kind) return;
    // The keyword's rest is cut at its comment already.
    char* desc;
    get_token_in_cut_rest(desc, rest);
    char* tag;
    get_token_in_cut_rest(tag, rest);
    char* where;
    get_token_in_cut_rest(where, rest);
    // The options stand behind the path: a description or a tag such as
    // "FIDO-JAPAN" holds no option.
    AreaDef def = run.new_area(kind);
    def.set_desc(desc);
    def.set_echoid_always(tag);
    def.set_path(ImportRun::area_path(where).c_str());
    def.board = static_cast<uint32_t>(std::strtoul(where, nullptr, 10));
    const AreaOptions options(rest);
    if (options.has('$'))
      def.msgbase_type = MT_SQUISH;
    else if (options.has('J'))
      def.msgbase_type = MT_JAM;
    else if (options.has('H'))
      def.msgbase_type = MT_HUDSON;
    else
      def.msgbase_type = static_cast<uint32_t>(fidomsgtype);
    def.aka = options.address(primary_aka);
    def.set_origin(origin.c_str());
    run.add(def);
  });
}
