// Saves new messages into a Squish area as fast as it can, for the test that
// races two writers into one base. Usage:
//   squish_race_writer <base path> <count> <tag> <start-signal-file>
// Waits until the signal file exists, then saves <count> messages whose
// subject is "<tag> <i>" and whose text repeats it. Exits 0 when every save
// reported success; what the driver logs goes to "<signal file>.<tag>.log".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "msgbase/squish/squish_area.h"
#include "tests/support/race_writer.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: squish_race_writer <base> <count> <tag> <signal>\n");
    return 2;
  }
  const int count = std::atoi(argv[2]);
  const std::string tag = argv[3];
  KLog log;
  ktr_test::race_writer_start(argv[4], tag, log);
  SquishInit("", 0, 0, 1);
  int failures = 0;
  {
    ktr_test::RaceArea<SquishArea> race(argv[1], MT_SQUISH);
    SquishArea& area = race.area;
    for (int i = 0; i < count; ++i) {
      // Texts of seven lengths, so that freed frames of every size are met.
      KMsg m{};
      std::snprintf(m.subject, sizeof m.subject, "%s %d", tag.c_str(), i);
      std::strcpy(m.from_name, "Race Writer");
      std::strcpy(m.to_name, "All");
      m.written = 1767225600;
      m.attr.word[0] = ATTR_LOC;
      std::string text;
      for (int k = 0; k < 1 + i % 7; ++k) text += std::string(m.subject) + " line\r";
      m.text = kmsg_alloc_text(text.size() + 1);
      std::memcpy(m.text, text.data(), text.size());
      if (area.save_msg(KMSG_NEW, &m) != 1) ++failures;
      kmsg_reset(m);
      // Every few saves the last message goes again, longer: it moves.
      if (i % 5 == 4 && race.list.count()) {
        KMsg r{};
        r.msgno = race.list.at(race.list.count());
        if (area.load_msg(&r) == 1) {
          std::string longer = std::string(r.text) + std::string(r.text);
          kmsg_free_text(r.text);
          r.text = kmsg_alloc_text(longer.size() + 1);
          std::memcpy(r.text, longer.data(), longer.size());
          if (area.save_msg(KMSG_KEEP, &r) != 1) ++failures;
        }
        kmsg_reset(r);
      }
    }
  }
  SquishExit();
  log.close();
  return failures ? 1 : 0;
}
