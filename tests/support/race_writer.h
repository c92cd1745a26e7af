// The body of the helper programs that race two writers into one area of a
// format: save new messages as fast as possible and now and then one of
// their own again, twice as long (so that it moves), while another process
// does the same. The test then checks that every message is there, whole,
// once, under a number of its own.
#pragma once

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
#include "msgbase/kmb_area.h"
#include "platform/file.h"

namespace ktr_test {

// What a format's writer sets up around the shared loop.
struct RaceWriter {
  uint32_t msgbase_type;
  uint32_t board;          // the area's board (0 for most formats)
  const char* to;          // the recipient of every message
  void (*start)(char** argv);  // the kind's start entry (argv as given)
  void (*stop)();              // its done entry
};

// A busy lock is retried at once: the test measures no waiting.
inline int race_retry_soon(uint32_t, int, const char*) {
  std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return 1;
}

// argv: <base path> <count> <tag> <start-signal-file> [format arguments].
// Waits until the signal file exists, then saves <count> messages whose
// subject is "<tag> <i>" and whose text repeats it; every fifth save one of
// its own messages goes again twice as long. What goes wrong is logged in
// "<base>.<tag>.log". Returns 0 when every save reported success.
template <class Area>
int race_writer_main(int argc, char** argv, int args, const RaceWriter& w) {
  if (argc != args) {
    std::fprintf(stderr, "usage: %s <base> <count> <tag> <signal> ...\n", argv[0]);
    return 2;
  }
  const int count = std::atoi(argv[2]);
  const std::string tag = argv[3];
  while (!platform::path_exists(argv[4])) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  KLog log;
  const std::string log_name = std::string(argv[1]) + "." + tag + ".log";
  log.open(log_name.c_str(), "KTR2", "KTR2", LOG_STYLE_FD, 0, platform::share_deny_none);
  kmb_settings.log = &log;
  kmb_settings.user_names = {"Sysop One"};
  app_hooks().retry_locked_file = race_retry_soon;
  w.start(argv);
  int failures = 0;
  {
    Area area;
    KTag list, pm;
    area.strings = {"RACE", "race", argv[1]};
    area.area_kind = AREA_ECHO;
    area.msgbase_type = w.msgbase_type;
    area.board = w.board;
    area.msgno_list = &list;
    area.pm_list = &pm;
    area.open();
    uint32_t mine = 0;
    for (int i = 0; i < count; ++i) {
      KMsg m{};
      std::snprintf(m.subject, sizeof m.subject, "%s %d", tag.c_str(), i);
      std::strcpy(m.from_name, "Race Writer");
      std::strncpy(m.to_name, w.to, sizeof m.to_name - 1);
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
      if (i % 5 != 4 || !mine) continue;
      KMsg r{};
      r.msgno = mine;
      if (area.load_msg(&r) == 1) {
        const std::string longer = std::string(r.text) + std::string(r.text);
        kmsg_free_text(r.text);
        r.text = kmsg_alloc_text(longer.size() + 1);
        std::memcpy(r.text, longer.data(), longer.size());
        if (area.save_msg(KMSG_KEEP, &r) != 1) ++failures;
      } else {
        ++failures;
      }
      kmsg_reset(r);
    }
    area.close();
  }
  w.stop();
  log.close();
  return failures ? 1 : 0;
}

}  // namespace ktr_test
