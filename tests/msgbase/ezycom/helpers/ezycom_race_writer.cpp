// Saves new messages into one board of an Ezycom base as fast as it can,
// for the test that races two writers into one board. Usage:
//   ezycom_race_writer <message base> <user base> <board> <count> <tag> <go file>
// It starts when <go file> exists. Each message gets the subject
// "<tag> <i>". Exits 0 when every save reported success; what the driver
// logs goes to "<go file>.<tag>.log".
#include <cstdio>
#include <cstdlib>
#include <string>

#include "msgbase/ezycom/ezycom_area.h"
#include "tests/support/race_writer.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: ezycom_race_writer <msgbase> <userbase> <board> <count> <tag> <go>\n");
    return 2;
  }
  const int count = std::atoi(argv[4]);
  const std::string tag = argv[5];
  KLog log;
  ktr_test::race_writer_start(argv[6], tag, log);
  EzycomInit(argv[1], argv[2], 0);
  int failures = 0;
  {
    ktr_test::RaceArea<EzycomArea> race(argv[3], MT_EZYCOM, uint32_t(std::atoi(argv[3])));
    for (int i = 0; i < count; ++i) {
      KMsg m;
      ktr_test::race_message(m, tag, i);
      m.attr.word[0] = ATTR_LOC | ATTR_UNS;
      if (race.area.save_msg(KMSG_NEW, &m) != 1) ++failures;
      kmsg_reset(m);
    }
  }
  EzycomExit();
  log.close();
  return failures ? 1 : 0;
}
