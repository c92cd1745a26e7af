// Saves new messages into conference 0 of a PCBoard installation as fast as
// it can, for the test that races two writers into one conference. Usage:
//   pcb_race_writer <directory holding pcb/> <count> <tag> <go file>
// The installation's C:\PCB is <directory>/pcb; it starts when <go file>
// exists. Each message gets the subject "<tag> <i>". Exits 0 when every
// save reported success; the driver's log goes to "<go file>.<tag>.log".
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "foundation/util/app_hooks.h"
#include "foundation/util/klog.h"
#include "foundation/util/ktag.h"
#include "foundation/util/paths.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/pcboard/pcb_area.h"

namespace {

std::string g_path;

// The other writer holds the conference only for one save: wait a little, again.
int retry_soon(uint32_t attempt, int, const char*) {
  if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return attempt < 20000 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: pcb_race_writer <dir> <count> <tag> <go>\n");
    return 2;
  }
  const int count = std::atoi(argv[2]);
  const std::string tag = argv[3];
  for (int i = 0; i < 3000 && !std::filesystem::exists(argv[4]); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  app_hooks().retry_locked_file = retry_soon;
  kmb_settings.user_names = {"Sysop One"};
  KLog log;
  std::string log_name = std::string(argv[4]) + "." + tag + ".log";
  log.open(log_name.c_str(), "KTR2", "KTR2", LOG_STYLE_FD, 0, platform::share_deny_none);
  kmb_settings.log = &log;
  set_drive_map('C', argv[1]);
  PcbSetBoardSync([](uint32_t c, const char* path) {
    if (c == 0) g_path = path;
  });
  PcbInit("C:\\PCB", 0);
  PcbArea area;
  KTag list, pm;
  area.strings = {"RACE", "race", g_path};
  area.area_kind = AREA_ECHO;
  area.msgbase_type = MT_PCBOARD;
  area.board = 0;
  area.msgno_list = &list;
  area.pm_list = &pm;
  area.open();
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    KMsg m{};
    std::snprintf(m.subject, sizeof m.subject, "%s %d", tag.c_str(), i);
    std::strcpy(m.from_name, "Sysop One");
    std::strcpy(m.to_name, "All");
    m.written = 1767225600;
    std::string text;
    for (int k = 0; k < 20; ++k) text += std::string(m.subject) + " line\r";
    m.text = kmsg_alloc_text(text.size() + 1);
    std::memcpy(m.text, text.data(), text.size());
    if (area.save_msg(KMSG_NEW, &m) != 1) ++failures;
    kmsg_reset(m);
  }
  area.close();
  PcbExit();
  log.close();
  return failures ? 1 : 0;
}
