// Saves new messages into a *.MSG echo area as fast as it can, for the test
// that races two writers into one directory. Usage:
//   fido_race_writer <directory> <count> <tag> <start-signal-file>
// Waits until the signal file exists, then saves <count> messages whose
// subject is "<tag> <i>" and whose text repeats it. Exits 0 when every save
// reported success; what the driver logs goes to "<signal file>.<tag>.log".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "msgbase/fido/fido_area.h"
#include "tests/support/race_writer.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: fido_race_writer <directory> <count> <tag> <signal>\n");
    return 2;
  }
  const int count = std::atoi(argv[2]);
  const std::string tag = argv[3];
  KLog log;
  ktr_test::race_writer_start(argv[4], tag, log);
  FidoInit("LASTREAD", 1, 0, 0, "");
  int failures = 0;
  {
    ktr_test::RaceArea<FidoArea> race(argv[1], MT_FTS1);
    for (int i = 0; i < count; ++i) {
      KMsg m;
      ktr_test::race_message(m, tag, i);
      m.attr.word[0] = ATTR_LOC;
      if (race.area.save_msg(KMSG_NEW, &m) != 1) ++failures;
      kmsg_reset(m);
    }
  }
  FidoExit();
  log.close();
  return failures ? 1 : 0;
}
