// Saves new messages into a WildCat! conference as fast as it can, for the
// test that races two writers into one area. Usage:
//   wildcat_race_writer <base path> <count> <tag> <go file>
// It starts when <go file> exists; each message gets the subject
// "<tag> <i>", and every fifth save one of its own goes again twice as long
// (it moves). Exits 0 when every save reported success; what the driver
// logs goes to "<go file>.<tag>.log".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "msgbase/wildcat/wildcat_area.h"
#include "tests/support/race_save_loop.h"
#include "tests/support/race_writer.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: wildcat_race_writer <base> <count> <tag> <go>\n");
    return 2;
  }
  const std::string tag = argv[3];
  KLog log;
  ktr_test::race_writer_start(argv[4], tag, log);
  WCatInit(0);
  int failures = 0;
  {
    ktr_test::RaceArea<WCatArea> race(argv[1], MT_WILDCAT);
    failures = ktr_test::race_save_loop(race.area, tag, std::atoi(argv[2]), "All");
  }
  WCatExit();
  log.close();
  return failures ? 1 : 0;
}
