// Saves new messages into an AdeptXBBS area as fast as it can, for the test
// that races two writers into one area. Usage:
//   xbbs_race_writer <base path> <count> <tag> <start-signal-file> <directory>
// (see tests/support/race_writer.h). <directory> is the AdeptXBBS
// directory; every message goes to the user "Ann Other", whose
// personal-mail file collects them all.
#include "msgbase/xbbs/xbbs_area.h"
#include "tests/support/race_writer.h"

int main(int argc, char** argv) {
  const ktr_test::RaceWriter w{MT_XBBS, 1, "Ann Other", [](char** argv) { XbbsInit(argv[5], -1); },
                               XbbsExit};
  return ktr_test::race_writer_main<XbbsArea>(argc, argv, 6, w);
}
