// Damaged conferences from the fixture's table: each gives a clear report,
// loads what is sound, and has nothing written, neither by a rewrite of the
// damaged message nor, where the index itself is in doubt, by a new one.
#include <algorithm>

#include "wildcat_fixture.h"

#include "foundation/util/ktag.h"

namespace wctest {
namespace {

class WildcatDamage : public WildcatTest {};

TEST_F(WildcatDamage, DamagedConferencesReportAndWriteNothing) {
  struct Case {
    const char* scenario;
    const char* report;  // null: nothing to report
    std::vector<uint32_t> listed;
    std::vector<uint32_t> unloadable;
    uint32_t cut;         // a message whose text is cut, or 0
    bool new_refused;     // the index is in doubt: no new message either
  };
  const std::vector<uint32_t> all = {1, 2, 3, 5, 6, 7};
  const Case cases[] = {
      {"count-above", "The index header counts 9 records, the file holds 6.", all, {}, 0, true},
      {"partial-ix", "The index ends in a partial record (45 bytes).", all, {}, 0, true},
      {"offset-past", "Message 1 points to ", all, {1}, 0, false},
      {"textlen-past", "The text of message 7 runs past the end of the file; it is cut.", all, {}, 7,
       false},
      {"bad-magic", "The header of message 1 at 0 has no message magic (12345678h).", all, {1}, 0,
       false},
      {"moved-ref", "The index points at the moved copy of message 3 at ", all, {3}, 0, false},
      {"numbers-unsorted", "The message numbers are not in ascending order after record 2.", {1, 3},
       {}, 0, true},
      {"next-low", "The next message number 5 is not above the highest, 7.", all, {}, 0, true},
      {"short-lrd", nullptr, all, {}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    write_scenario(c.scenario);
    std::filesystem::resize_file(log_path, 0);
    TestArea& a = make_area("main");
    a->open();
    EXPECT_EQ(a.numbers(), c.listed);
    const std::string before = files("main");
    for (uint32_t n : a.numbers()) {
      const bool bad = std::count(c.unloadable.begin(), c.unloadable.end(), n) > 0;
      Loaded m(n);
      EXPECT_EQ(a->load_msg(m.get()), bad ? 0 : 1) << n;
      KMsg d{};
      d.msgno = n;
      a->dump_lines(&d);  // whatever the header holds, the dump stays inside it
      kmsg_reset(d);
    }
    if (c.cut) {
      Loaded m(c.cut);
      ASSERT_EQ(a->load_msg(m.get()), 1);
      EXPECT_STREQ(m->text, "Flags and fields\r");
    }
    // A rewrite of the damaged message (or of message 1) writes nothing.
    const uint32_t victim = c.cut ? c.cut : (c.unloadable.empty() ? 1 : c.unloadable[0]);
    KMsg m{};
    m.msgno = victim;
    std::strcpy(m.subject, "rewritten");
    ktr_test::set_text(m, "A longer text than any stored one, so it would move: " + std::string(400, 'x'));
    const bool sound = c.unloadable.empty() && !c.cut && !c.new_refused;
    EXPECT_EQ(a->save_msg(KMSG_KEEP, &m), sound ? 1 : 0);
    kmsg_reset(m);
    if (!sound) {
      EXPECT_EQ(files("main"), before);
    }
    EXPECT_EQ(post(a, "All", "new\r") != 0, !c.new_refused);
    if (c.new_refused) {
      EXPECT_EQ(files("main"), before);
    }
    a->close();
    if (c.report)
      EXPECT_NE(log_text().find(c.report), std::string::npos) << log_text();
    else
      EXPECT_EQ(log_text().find("damaged"), std::string::npos) << log_text();
  }
  EXPECT_EQ(g_exit_calls, 0);
}

}  // namespace
}  // namespace wctest
