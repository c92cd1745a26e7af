// Saves new messages into an AdeptXBBS area as fast as it can, for the test
// that races two writers into one area. Usage:
//   xbbs_race_writer <base path> <count> <tag> <go file> <directory>
// <directory> is the AdeptXBBS directory. It starts when <go file> exists;
// each message gets the subject "<tag> <i>" and goes to the user "Ann
// Other", whose personal-mail file collects them all, and every fifth save
// one of its own goes again twice as long (its text moves). Exits 0 when
// every save reported success; what the driver logs goes to
// "<go file>.<tag>.log".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "msgbase/xbbs/xbbs_area.h"
#include "tests/support/race_save_loop.h"
#include "tests/support/race_writer.h"

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: xbbs_race_writer <base> <count> <tag> <go> <directory>\n");
    return 2;
  }
  const std::string tag = argv[3];
  KLog log;
  ktr_test::race_writer_start(argv[4], tag, log);
  XbbsInit(argv[5], -1);
  int failures = 0;
  {
    ktr_test::RaceArea<XbbsArea> race(argv[1], MT_XBBS, 1);
    failures = ktr_test::race_save_loop(race.area, tag, std::atoi(argv[2]), "Ann Other");
  }
  XbbsExit();
  log.close();
  return failures ? 1 : 0;
}
