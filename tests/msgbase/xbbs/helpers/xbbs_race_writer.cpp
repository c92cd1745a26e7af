// Saves new messages into an AdeptXBBS area as fast as it can, for the
// test that races two writers into one area. Usage:
//   xbbs_race_writer <base path> <count> <tag> <start-signal-file> <directory>
// Waits until the signal file exists, then saves <count> messages whose
// subject is "<tag> <i>" and whose text repeats it; every fifth save one of
// its own messages goes again twice as long (it moves). A busy lock is
// retried at once (the test measures no waiting). Exits 0 when every save
// reported success. <directory> is the AdeptXBBS directory; every message
// goes to the user "Ann Other", whose personal-mail file collects them all.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/util/app_hooks.h"
#include "foundation/util/klog.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/xbbs/xbbs_area.h"
#include "platform/file.h"

namespace {
int retry_soon(uint32_t, int, const char*) {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: xbbs_race_writer <base> <count> <tag> <signal> <dir>\n");
    return 2;
  }
  int count = std::atoi(argv[2]);
  std::string tag = argv[3];
  while (!platform::path_exists(argv[4])) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  KLog log;
  std::string log_name = std::string(argv[1]) + "." + tag + ".log";
  log.open(log_name.c_str(), "KTR2", "KTR2", LOG_STYLE_FD, 0, platform::share_deny_none);
  kmb_settings.log = &log;
  kmb_settings.user_names = {"Sysop One"};
  app_hooks().retry_locked_file = retry_soon;
  XbbsInit(argv[5], -1);
  XbbsArea area;
  KTag list, pm;
  area.strings = {"RACE", "race", argv[1]};
  area.area_kind = AREA_ECHO;
  area.board = 1;
  area.msgbase_type = MT_XBBS;
  area.msgno_list = &list;
  area.pm_list = &pm;
  area.open();
  int failures = 0;
  uint32_t mine = 0;
  for (int i = 0; i < count; ++i) {
    KMsg m{};
    std::snprintf(m.subject, sizeof m.subject, "%s %d", tag.c_str(), i);
    std::strcpy(m.from_name, "Race Writer");
    std::strcpy(m.to_name, "Ann Other");
    m.written = 1767225600;
    m.attr.word[0] = ATTR_LOC;
    std::string text;
    for (int k = 0; k < 1 + i % 7; ++k) text += std::string(m.subject) + " line\r";
    m.text = kmsg_alloc_text(text.size() + 1);
    std::memcpy(m.text, text.data(), text.size());
    if (area.save_msg(KMSG_NEW, &m) == 1)
      mine = m.msgno;
    else
      ++failures;
    kmsg_reset(m);
    if (i % 5 == 4 && mine) {
      KMsg r{};
      r.msgno = mine;
      if (area.load_msg(&r) == 1) {
        std::string longer = std::string(r.text) + std::string(r.text);
        kmsg_free_text(r.text);
        r.text = kmsg_alloc_text(longer.size() + 1);
        std::memcpy(r.text, longer.data(), longer.size());
        if (area.save_msg(KMSG_KEEP, &r) != 1) ++failures;
      } else {
        ++failures;
      }
      kmsg_reset(r);
    }
  }
  area.close();
  XbbsExit();
  log.close();
  return failures ? 1 : 0;
}
