// What the race-writer helpers share: two of them save into one area at
// once, started together, each retrying quickly while the other holds the
// base, and each logging what its driver reports.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "foundation/util/app_hooks.h"
#include "foundation/util/klog.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/kmb_area.h"
#include "msgbase/kmsg.h"

namespace ktr_test {

// The other writer holds the base only for one save: wait a little, again.
inline int race_retry_soon(uint32_t attempt, int, const char*) {
  if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return attempt < 20000 ? 1 : 0;
}

// Waits (at most 15 s) for `go_file`, installs the quick retry and the user
// "Sysop One", and opens `log` as "<go_file>.<tag>.log" for the drivers.
inline void race_writer_start(const std::string& go_file, const std::string& tag, KLog& log) {
  for (int i = 0; i < 3000 && !std::filesystem::exists(go_file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  app_hooks().retry_locked_file = race_retry_soon;
  kmb_settings.user_names = {"Sysop One"};
  std::string name = go_file + "." + tag + ".log";
  log.open(name.c_str(), "KTR2", "KTR2", LOG_STYLE_FD, 0, platform::share_deny_none);
  kmb_settings.log = &log;
}

// Message `i` of writer `tag`: subject "<tag> <i>", twenty lines of it.
inline void race_message(KMsg& m, const std::string& tag, int i) {
  m = KMsg{};
  std::snprintf(m.subject, sizeof m.subject, "%s %d", tag.c_str(), i);
  std::strcpy(m.from_name, "Sysop One");
  std::strcpy(m.to_name, "All");
  m.written = 1767225600;
  std::string text;
  for (int k = 0; k < 20; ++k) text += std::string(m.subject) + " line\r";
  m.text = kmsg_alloc_text(text.size() + 1);
  std::memcpy(m.text, text.data(), text.size());
}

// The echo area "RACE" a writer saves into: stored at `path` as base type
// `type` (and `board` of a shared base), over lists of its own, open from
// construction to destruction. The driver must be started before and ended
// only after it.
template <class Area>
struct RaceArea {
  KTag list, pm;  // before `area`, which points at them until it is gone
  Area area;

  RaceArea(const std::string& path, uint32_t type, uint32_t board = 0) {
    area.strings = {"RACE", "race", path};
    area.area_kind = AREA_ECHO;
    area.msgbase_type = type;
    area.board = board;
    area.msgno_list = &list;
    area.pm_list = &pm;
    area.open();
  }
  ~RaceArea() { area.close(); }
  RaceArea(const RaceArea&) = delete;
  RaceArea& operator=(const RaceArea&) = delete;
};

}  // namespace ktr_test
