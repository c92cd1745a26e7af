// Saves new messages into a WildCat! conference as fast as it can, for the
// test that races two writers into one area. Usage:
//   wildcat_race_writer <base path> <count> <tag> <start-signal-file>
// (see tests/support/race_writer.h).
#include "msgbase/wildcat/wildcat_area.h"
#include "tests/support/race_writer.h"

int main(int argc, char** argv) {
  const ktr_test::RaceWriter w{MT_WILDCAT, 0, "All", [](char**) { WCatInit(0); }, WCatExit};
  return ktr_test::race_writer_main<WCatArea>(argc, argv, 5, w);
}
