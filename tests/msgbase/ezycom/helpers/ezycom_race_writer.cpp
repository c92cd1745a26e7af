// Saves new messages into one board of an Ezycom base as fast as it can,
// for the test that races two writers into one board. Usage:
//   ezycom_race_writer <message base> <user base> <board> <count> <tag> <go file>
// It starts when <go file> exists. Each message gets the subject
// "<tag> <i>". Exits 0 when every save reported success; what the driver
// logs goes to "<go file>.<tag>.log".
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
#include "msgbase/driver_conventions.h"
#include "msgbase/ezycom/ezycom_area.h"

namespace {

// The other writer holds the board only for one save: wait a little, again.
int retry_soon(uint32_t attempt, int, const char*) {
  if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return attempt < 20000 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: ezycom_race_writer <msgbase> <userbase> <board> <count> <tag> <go>\n");
    return 2;
  }
  const int count = std::atoi(argv[4]);
  const std::string tag = argv[5];
  for (int i = 0; i < 3000 && !std::filesystem::exists(argv[6]); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  app_hooks().retry_locked_file = retry_soon;
  kmb_settings.user_names = {"Sysop One"};
  KLog log;
  std::string log_name = std::string(argv[6]) + "." + tag + ".log";
  log.open(log_name.c_str(), "KTR2", "KTR2", LOG_STYLE_FD, 0, platform::share_deny_none);
  kmb_settings.log = &log;
  EzycomInit(argv[1], argv[2], 0);
  EzycomArea area;
  KTag list, pm;
  area.strings = {"RACE", "race", argv[3]};
  area.area_kind = AREA_ECHO;
  area.msgbase_type = MT_EZYCOM;
  area.board = uint32_t(std::atoi(argv[3]));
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
    m.attr.word[0] = ATTR_LOC | ATTR_UNS;
    std::string text;
    for (int k = 0; k < 20; ++k) text += std::string(m.subject) + " line\r";
    m.text = kmsg_alloc_text(text.size() + 1);
    std::memcpy(m.text, text.data(), text.size());
    if (area.save_msg(KMSG_NEW, &m) != 1) ++failures;
    kmsg_reset(m);
  }
  area.close();
  EzycomExit();
  log.close();
  return failures ? 1 : 0;
}
