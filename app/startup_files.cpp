/*
 * Loads the echo lists and the address macros into global state during start-up. Both readers need
 * the configuration and the language texts loaded first, and ReadEcholistFiles also needs the area
 * list filled, with a driver object in each area, because it compares their echo ids.
 */
#include "app/startup_files.h"

#include <cstdlib>
#include <cstring>

#include "config/area_list.h"
#include "config/cfg_paths.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/keyword_handlers.h"
#include "config/language.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "foundation/util/text_lines.h"
#include "message/side_files.h"

std::vector<std::string> ImportList;

namespace {

// Lines of any length are read whole; nothing longer than this is kept.
constexpr int kLineMax = 1 << 16;

// The path of a semaphore setting in the area path; "" when not set.
std::string semaphore_path(int kind) {
  const std::string& name = CFG->semaphores[static_cast<size_t>(kind)];
  if (name.empty()) return "";
  return add_path(CFG->area_path.c_str(), name.c_str());
}

void read_list(const std::string& path, std::vector<std::string>& list) {
  // Only the status text depends on the file being there; ReadEchoIdList is called either way,
  // even with an empty path.
  if (!path.empty() && file_exists(path.c_str())) SetStatusLine((*LANG)[LANG_STATUS_READING_ECHOLISTS]);
  ReadEchoIdList(path, list);
}

}  // namespace

void ReadEcholistFiles() {
  read_list(semaphore_path(SEM_IMPORTLIST), ImportList);
  read_list(EchoTossListPath(), EchoTossList);
  for (uint32_t i = 0; i < AREAS.count(); ++i) {
    Area* a = AREAS.area_at(i);
    for (const std::string& id : ImportList) {
      if (CfgEqualNoCase(id.c_str(), a->driver->echo_id().c_str())) {
        // The flag is only added: areas not listed keep what they had, and one match is enough.
        a->flags |= AREA_FLAG_HAS_UNREAD;
        break;
      }
    }
  }
}

void ReadNicknameFile() {
  const char* fd = std::getenv("FD");
  std::string base = fd ? fd : CFG->home_dir;
  // A value ending in either slash is left alone, so "/mail" becomes "/mail/" and "C:\FD\" stays
  // as it is.
  if (fd && !base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
  CFG->nickname_file = CfgFullPathIn(base, CFG->nickname_file.c_str()).substr(0, kPathLen);
  // The resolved path is already stored by now, so CFG holds it even when there is no such file.
  if (!file_exists(CFG->nickname_file.c_str())) return;
  kfile f;
  if (!f.fopen(CFG->nickname_file.c_str(), "rt", CFG->share_mode)) return;
  SetStatusLine((*LANG)[LANG_READING_ADDRESS_MACROS]);
  TextLineReader reader(f, kLineMax);
  std::string line;
  for (int got; (got = reader.read(line)) != 0;) {
    // Trimming first means that an indented ';' line is skipped too.
    strtrim(strltrim(line));
    if (line.empty() || line[0] == ';') continue;
    // The handler gets a writable, terminated copy, made afresh for each line, so changes to it
    // cannot reach `line`.
    std::vector<char> buf(line.begin(), line.end());
    buf.push_back('\0');
    CfgAddressMacroStr(buf.data());
  }
}
