// AdeptXBBS: System\Message_Areas of the AdeptXBBS directory, one block of
// keyword lines (AREABEGIN ... AREAEND) per message area of the AdeptXBBS
// base format.
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/kareafile.h"
#include "foundation/util/crc.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "foundation/util/tokens.h"
#include "importers/import_run.h"
#include "msgbase/kmb_area.h"

namespace {

// Longest line taken from the file. The two limits below cut NAME and USENET values; a longer
// value is shortened, not refused.
constexpr size_t kLineLimit = 511;
constexpr size_t kNameLimit = 259;
constexpr size_t kUsenetLimit = 255;

// Keyword hashes serve as the case labels of the switch in read_adept_areas. The static_assert
// recomputes each from its spelling, so a changed hash function stops the build instead of leaving
// keywords unmatched.
constexpr uint16_t kAreaBegin = 0x44D7;
constexpr uint16_t kPath = 0x0212;
constexpr uint16_t kNumber = 0x2FBC;
constexpr uint16_t kName = 0x3B63;
constexpr uint16_t kUsenet = 0xD087;
constexpr uint16_t kDesc = 0x8A2A;
constexpr uint16_t kOrigin = 0x4CE5;
constexpr uint16_t kAddress = 0xFDD6;
constexpr uint16_t kFlags = 0xF81A;
constexpr uint16_t kAreaEnd = 0xBDEF;
static_assert(keyword_hash("AREABEGIN") == kAreaBegin && keyword_hash("PATH") == kPath &&
                  keyword_hash("NUMBER") == kNumber && keyword_hash("NAME") == kName &&
                  keyword_hash("USENET") == kUsenet && keyword_hash("DESC") == kDesc &&
                  keyword_hash("ORIGIN") == kOrigin && keyword_hash("ADDRESS") == kAddress &&
                  keyword_hash("FLAGS") == kFlags && keyword_hash("AREAEND") == kAreaEnd,
              "Message_Areas keyword hashes");

// The kind of an area's FLAGS number: e-mail, net, local, news or echo.
uint32_t kind_of(unsigned long flags) {
  // The order of the tests decides when several bits are set: 0x10020 is e-mail, not plain net,
  // and 0x2010 passes the local test and becomes news, not plain echo.
  if (flags & 0x10000) return AREA_NET | AREA_EMAIL;
  if (flags & 0x20) return AREA_NET;
  if (!(flags & 0x3010)) return AREA_LOCAL;
  if (flags & 0x2000) return AREA_ECHO | AREA_NEWS;
  return AREA_ECHO;  // 0x1000 or 0x10
}

}  // namespace

void kareafile::read_adeptxbbs(char* text) {
  ImportRun run(*this, "AdeptXBBS", text);
  std::string dir;
  // Each word overwrites the one before, so the last directory given wins; AREAPATH is used only
  // when there is none.
  for (const std::string& word : run.words()) {
    dir = word;
    add_backslash(dir);
  }
  if (run.words().empty() && areapath) dir = *areapath;
  const std::string file = ImportRun::join(dir, "System\\Message_Areas");
  // The driver takes the directory as it stands; the drive map applies when
  // it opens the base.
  if (adept_path && strisblank(adept_path->c_str())) *adept_path = dir;
  read_adept_areas(dir, file, run.args());
}

// `dir` must end in a backslash, because the default base directory is appended to it directly.
void kareafile::read_adept_areas(const std::string& dir, const std::string& file, const std::string& args) {
  ImportRun run(*this, "AdeptXBBS", args.c_str());
  kfile f;
  if (!run.open(f, file, "rb")) return;
  TextLines lines(f, false);
  std::string line, base, usenet, name;
  AreaDef def;
  def.reset();
  while (next_config_line(lines, line, kLineLimit, ";")) {
    char* token;
    char* rest = line.data();
    switch (get_token_crc(token, rest)) {
      case kAreaBegin:
        def.reset();
        // The default for an area without PATH: "C:\ADEPT\" gives "C:\ADEPT\Message_Bases\". A
        // PATH line later in the block replaces it.
        base = dir + "Message_Bases\\";
        usenet.clear();
        break;
      case kPath: {
        char buf[kPathSize];
        base = copy_dir_path(buf, rest);
        break;
      }
      case kNumber:
        def.board = static_cast<uint32_t>(std::strtoul(rest, nullptr, 10));
        break;
      case kName:
        name.assign(rest, strnlen(rest, kNameLimit));
        break;
      case kUsenet:
        usenet.assign(rest, strnlen(rest, kUsenetLimit));
        break;
      case kDesc:
        def.set_desc(rest);
        break;
      case kOrigin:
        def.set_origin(rest);
        break;
      case kAddress:
        def.aka.reset_parse(rest);
        break;
      case kFlags: {
        // FLAGS is a decimal number: 4096 is 0x1000, an echo area. Only the kind and its default
        // attributes are copied from the new area, so that fields read from earlier lines of the
        // block survive.
        const AreaDef kind = run.new_area(kind_of(std::strtoul(rest, nullptr, 10)));
        def.area_kind = kind.area_kind;
        def.default_attr = kind.default_attr;
        break;
      }
      case kAreaEnd: {
        def.msgbase_type = MT_XBBS;
        // The USENET name takes precedence as the echo tag; the base's file name below still comes
        // from NAME.
        def.set_echoid_always(usenet.empty() ? name.c_str() : usenet.c_str());
        const std::string path = base + name;
        // One character of kPathSize stays reserved for the terminating NUL.
        if (path.size() > kPathSize - 1) {
          // A cut path would name another base.
          // The area by its number: its name is the other program's text,
          // which no report echoes.
          run.damaged(file, "the path of area number %u is longer than %zu characters; the area is not added",
                      def.board, kPathSize - 1);
        } else {
          def.set_path(path.c_str());
          run.add(def);
        }
        // Nothing of this area may carry over into the next, whether it was added or refused.
        def.reset();
        break;
      }
      default:
        break;
    }
  }
}
