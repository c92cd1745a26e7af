// Saves new messages into a Squish area as fast as it can, for the test that
// races two writers into one base. Usage:
//   squish_race_writer <base path> <count> <tag> <start-signal-file>
// Waits until the signal file exists, then saves <count> messages whose
// subject is "<tag> <i>" and whose text repeats it. Exits 0 when every save
// reported success.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/util/klog.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/squish/squish_area.h"
#include "platform/file.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: squish_race_writer <base> <count> <tag> <signal>\n");
    return 2;
  }
  int count = std::atoi(argv[2]);
  std::string tag = argv[3];
  while (!platform::path_exists(argv[4])) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  // What goes wrong goes to "<base>.<tag>.log" for the test to show.
  KLog log;
  std::string log_name = std::string(argv[1]) + "." + tag + ".log";
  log.open(log_name.c_str(), "KTR2", "KTR2", LOG_STYLE_FD, 0, platform::share_deny_none);
  kmb_settings.log = &log;
  kmb_settings.user_names = {"Race Writer"};
  SquishInit("", 0, 0, 1);
  SquishArea area;
  KTag list, pm;
  area.strings = {"RACE", "race", argv[1]};
  area.area_kind = AREA_ECHO;
  area.msgbase_type = MT_SQUISH;
  area.msgno_list = &list;
  area.pm_list = &pm;
  area.open();
  int failures = 0;
  for (int i = 0; i < count; ++i) {
    KMsg m{};
    std::snprintf(m.subject, sizeof m.subject, "%s %d", tag.c_str(), i);
    std::strcpy(m.from_name, "Race Writer");
    std::strcpy(m.to_name, "All");
    m.written = 1767225600;
    m.attr.word[0] = ATTR_LOC;
    std::string text;
    for (int k = 0; k < 1 + i % 7; ++k) text += std::string(m.subject) + " line\r";
    m.text = kmsg_alloc_text(text.size() + 1);
    std::memcpy(m.text, text.data(), text.size());
    if (area.save_msg(KMSG_NEW, &m) != 1) ++failures;
    kmsg_reset(m);
    // Every few saves one of our own goes again, longer: it moves.
    if (i % 5 == 4 && list.count()) {
      KMsg r{};
      r.msgno = list.at(list.count());
      if (area.load_msg(&r) == 1) {
        std::string longer = std::string(r.text) + std::string(r.text);
        kmsg_free_text(r.text);
        r.text = kmsg_alloc_text(longer.size() + 1);
        std::memcpy(r.text, longer.data(), longer.size());
        if (area.save_msg(KMSG_KEEP, &r) != 1) ++failures;
      }
      kmsg_reset(r);
    }
  }
  area.close();
  SquishExit();
  log.close();
  return failures ? 1 : 0;
}
