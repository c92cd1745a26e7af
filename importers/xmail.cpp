// XMail: XMAIL.CFG (addresses, origin lines, the Hudson directory and the
// netmail directories, each one area) and the 400-byte area records of
// AREAS.XM: Hudson boards by position, *.MSG directories, Squish and JAM
// bases.
#include <cstring>
#include <string>

#include "config/kareafile.h"
#include "config/keyword_handlers.h"
#include "foundation/util/crc.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/tokens.h"
#include "importers/echo_area_record.h"
#include "importers/foreign_record.h"
#include "importers/import_run.h"
#include "importers/shorten_base_name.h"
#include "msgbase/kmb_area.h"

namespace {

constexpr size_t kLineLimit = 511;
constexpr size_t kAreaRecord = 400;

constexpr uint16_t kAka = 0x13A4;
constexpr uint16_t kSecondAka = 0x4B51;  // a second address keyword
constexpr uint16_t kMessageBase = 0x213E;
constexpr uint16_t kOrigin = 0x4CE5;
constexpr uint16_t kSysop = 0x967F;
constexpr uint16_t kNetmail = 0xE42E;
static_assert(keyword_hash("AKA") == kAka && keyword_hash("MESSAGEBASE") == kMessageBase &&
                  keyword_hash("ORIGIN") == kOrigin && keyword_hash("SYSOP") == kSysop &&
                  keyword_hash("NETMAIL") == kNetmail,
              "XMAIL.CFG keyword hashes");

// The base path of a record: DOS cut its last name to 8 characters, and
// XMail wrote the cut name; on Linux the base may lie under its whole name,
// which is then taken.
std::string base_path(const std::string& stored, uint32_t type) {
  const std::string whole = ImportRun::area_path(stored);
  const bool exists = type == MT_JAM      ? file_exists((whole + ".jhr").c_str())
                      : type == MT_SQUISH ? file_exists((whole + ".sqd").c_str())
                                          : is_directory(whole.c_str());
  if (exists) return whole;
  std::string cut = stored;
  shorten_base_name(cut.data());
  cut.resize(std::strlen(cut.c_str()));
  return ImportRun::area_path(cut);
}

}  // namespace

void kareafile::read_xmail(char* text) {
  ImportRun run(*this, "XMail", text);
  const std::string dir = run.directory({"XM"});
  read_xmail_cfg(ImportRun::join(dir, "XMAIL.CFG"), run.args());

  const std::string path = ImportRun::join(dir, "AREAS.XM");
  kfile f;
  if (!run.open(f, path, "rb")) return;
  EchoAreaRecord::read_all(run, f, path, kAreaRecord, [&](const EchoAreaRecord& a, size_t n) {
    AreaDef def = run.new_area(a.area_kind());
    switch (a.base) {
      case 0:
        def.msgbase_type = MT_HUDSON;
        def.board = static_cast<uint32_t>(n);
        break;
      case 1:
        def.msgbase_type = static_cast<uint32_t>(fidomsgtype);
        break;
      case 3:
        def.msgbase_type = MT_SQUISH;
        break;
      case 4:
        def.msgbase_type = MT_JAM;
        break;
      default:
        return;
    }
    if (a.base != 0) def.set_path(base_path(a.path, def.msgbase_type).c_str());
    a.fill(def);
    run.add(def);
  });
}

void kareafile::read_xmail_cfg(const std::string& file, const std::string& args) {
  ImportRun run(*this, "XMail", args.c_str());
  kfile f;
  if (!run.open(f, file, "rb")) return;
  TextLines lines(f, false);
  std::string line;
  while (next_config_line(lines, line, kLineLimit, ";")) {
    char* token;
    char* rest = line.data();
    switch (get_token_crc(token, rest)) {
      case kAka:
      case kSecondAka:
        CfgAddressStr(rest);
        break;
      case kMessageBase:
        run.fill_base_path(hudsonpath, rest);
        break;
      case kOrigin:
        CfgOriginStr(rest);
        break;
      case kNetmail: {
        AreaDef def = run.new_area(AREA_NET);
        def.msgbase_type = static_cast<uint32_t>(fidomsgtype);
        def.set_desc("xMail Netmail");
        def.set_echoid("NETMAIL");
        def.set_path(ImportRun::area_path(rest).c_str());
        run.add(def);
        break;
      }
      default:
        break;  // SYSOP, and keywords XMail has that name nothing of ours
    }
  }
}
