// The saving loop of the race writers that also rewrite: besides new
// messages (tests/support/race_writer.h gives their subject and text), every
// fifth save one of the writer's own messages goes again twice as long, so
// that formats which move a grown text move it while the other writer
// saves.
#pragma once

#include <cstring>
#include <string>

#include "msgbase/kmsg.h"
#include "tests/support/race_writer.h"

namespace ktr_test {

// Saves `count` messages of writer `tag` to `to` into `area` (open), with
// the rewrites. Returns the number of saves that did not report success.
template <class Area>
int race_save_loop(Area& area, const std::string& tag, int count, const char* to) {
  int failures = 0;
  uint32_t mine = 0;
  for (int i = 0; i < count; ++i) {
    KMsg m;
    race_message(m, tag, i);
    std::strncpy(m.to_name, to, sizeof m.to_name - 1);
    m.attr.word[0] = ATTR_LOC;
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
  return failures;
}

}  // namespace ktr_test
