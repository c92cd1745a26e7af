// Damaged bases, one small fixture each (written by the fixture script's
// table): every one is reported, nothing crashes or hangs, and no operation
// writes to the files, whatever it tries.
#include "squish_fixture.h"

#include "foundation/util/ktag.h"

namespace sqtest {
namespace {

class SquishDamage : public SquishTest {};

std::vector<std::string> damaged_names(const std::string& out_file) {
  std::vector<std::string> names;
  std::istringstream in(read_file(out_file));
  for (std::string l; std::getline(in, l);)
    if (!l.empty()) names.push_back(l);
  return names;
}

TEST_F(SquishDamage, EveryDamagedBaseIsReportedAndLeftAsItWas) {
  std::string out = dir + "/damaged.out";
  ASSERT_EQ(ktr_test::run_program({"python3", kScript, "damaged", dir}, out), 0) << read_file(out);
  std::vector<std::string> names = damaged_names(out);
  ASSERT_GE(names.size(), 15u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    std::string before = files(name);
    size_t log_before = log_text().size();
    TestArea& a = make_area(name);
    a->scan_area_pm();  // the area-list scan of the closed area
    a->open();
    for (uint32_t n : a.numbers()) {
      Loaded h(n), m(n), d(n);
      a->load_hdr(h.get());
      a->load_msg(m.get());
      a->dump_lines(d.get());
    }
    uint32_t saved = post(a, "All", "a new message\r");
    EXPECT_EQ(saved, 0u);
    for (uint32_t n : a.numbers()) {
      EXPECT_EQ(rewrite(a, n, std::string(3000, 'x') + "\r"), 0);
      EXPECT_EQ(remove(a, n), 0);
    }
    a->lock();
    a->unlock();
    EXPECT_TRUE(a->damaged());
    a->close();
    EXPECT_EQ(files(name), before) << "the files changed";
    std::string log = log_text().substr(log_before);
    EXPECT_NE(log.find("A Squish msgbase looks damaged; it is not written to while it does."), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace sqtest
