// Saves new messages into one board of a Hudson or Kestbase base as fast as
// it can, for the test that races two writers into one base. Usage:
//   hudson_race_writer <0 Hudson | 1 Kestbase> <base directory> <board> <count> <tag>
// Each message is echomail marked unsent (so it goes into the export list)
// with the subject "<tag> <i>". Exits 0 when every save reported success.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "foundation/util/app_hooks.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/hudson/hudson_area.h"

namespace {

// The other writer holds the lock only for one save: wait a little, again.
int retry_soon(uint32_t attempt, int, const char*) {
  if (attempt) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  return attempt < 20000 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: hudson_race_writer <layout> <base> <board> <count> <tag>\n");
    return 2;
  }
  bool kest = std::atoi(argv[1]) == 1;
  std::string base = argv[2];
  int count = std::atoi(argv[4]);
  std::string tag = argv[5];
  app_hooks().retry_locked_file = retry_soon;
  kmb_settings.user_names = {"Sysop One"};
  if (kest)
    KestWideInit(base.c_str(), base.c_str(), 0, 0, 0);
  else
    HudsWideInit(base.c_str(), base.c_str(), 0, 16000000, 0);
  std::unique_ptr<HudsonArea> area;
  if (kest)
    area = std::make_unique<KestArea>();
  else
    area = std::make_unique<HudsArea>();
  KTag list, pm;
  area->strings = {"RACE", "race", base};
  area->area_kind = AREA_ECHO;
  area->msgbase_type = kest ? MT_KESTBASE : MT_HUDSON;
  area->board = uint32_t(std::atoi(argv[3]));
  area->msgno_list = &list;
  area->pm_list = &pm;
  area->open();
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
    if (area->save_msg(KMSG_NEW, &m) != 1) ++failures;
    kmsg_reset(m);
  }
  area->close();
  kest ? KestExit() : HudsExit();
  return failures ? 1 : 0;
}
