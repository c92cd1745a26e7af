// Saves new messages into a *.MSG echo area as fast as it can, for the test
// that races two writers into one directory. Usage:
//   fido_race_writer <directory> <count> <tag> <start-signal-file>
// Waits until the signal file exists, then saves <count> messages whose
// subject is "<tag> <i>" and whose text repeats it. Exits 0 when every save
// reported success.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/fido/fido_area.h"
#include "platform/file.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: fido_race_writer <directory> <count> <tag> <signal>\n");
    return 2;
  }
  std::string directory = argv[1];
  int count = std::atoi(argv[2]);
  std::string tag = argv[3];
  while (!platform::path_exists(argv[4])) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  kmb_settings.user_names = {"Race Writer"};
  FidoInit("LASTREAD", 1, 0, 0, "");
  FidoArea area;
  KTag list, pm;
  area.strings = {"RACE", "race", directory};
  area.area_kind = AREA_ECHO;
  area.msgbase_type = MT_FTS1;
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
    for (int k = 0; k < 20; ++k) text += std::string(m.subject) + " line\r";
    m.text = kmsg_alloc_text(text.size() + 1);
    std::memcpy(m.text, text.data(), text.size());
    if (area.save_msg(KMSG_NEW, &m) != 1) ++failures;
    kmsg_reset(m);
  }
  area.close();
  FidoExit();
  return failures ? 1 : 0;
}
