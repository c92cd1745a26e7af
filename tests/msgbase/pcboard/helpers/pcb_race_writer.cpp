// Saves new messages into conference 0 of a PCBoard installation as fast as
// it can, for the test that races two writers into one conference. Usage:
//   pcb_race_writer <directory holding pcb/> <count> <tag> <go file>
// The installation's C:\PCB is <directory>/pcb; it starts when <go file>
// exists. Each message gets the subject "<tag> <i>". Exits 0 when every
// save reported success; the driver's log goes to "<go file>.<tag>.log".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/util/paths.h"
#include "msgbase/pcboard/pcb_area.h"
#include "tests/support/race_writer.h"

namespace {
std::string g_path;
}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: pcb_race_writer <dir> <count> <tag> <go>\n");
    return 2;
  }
  const int count = std::atoi(argv[2]);
  const std::string tag = argv[3];
  KLog log;
  ktr_test::race_writer_start(argv[4], tag, log);
  set_drive_map('C', argv[1]);
  PcbSetBoardSync([](uint32_t c, const char* path) {
    if (c == 0) g_path = path;
  });
  PcbInit("C:\\PCB", 0);
  int failures = 0;
  {
    ktr_test::RaceArea<PcbArea> race(g_path, MT_PCBOARD, 0);
    for (int i = 0; i < count; ++i) {
      KMsg m;
      ktr_test::race_message(m, tag, i);
      if (race.area.save_msg(KMSG_NEW, &m) != 1) ++failures;
      kmsg_reset(m);
    }
  }
  PcbExit();
  log.close();
  return failures ? 1 : 0;
}
