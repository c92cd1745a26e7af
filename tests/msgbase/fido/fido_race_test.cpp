// Two programs saving into one *.MSG directory at the same moment, each
// with a stale idea of the highest number: every message of both survives,
// whole, under a number of its own.
#include <map>

#include "fido_fixture.h"
#include "tests/support/process.h"

namespace fidotest {
namespace {

class FidoRace : public FidoTest {};

TEST_F(FidoRace, TwoWritersNeverOverwriteEachOther) {
  TestArea& a = make_area("race", AREA_ECHO);
  const int kEach = 150;
  std::string writer = std::string(KTR_BINARY_DIR) + "/fido_race_writer";
  std::string signal = dir + "/go";
  ktr_test::Child alpha, beta;
  ASSERT_TRUE(alpha.start({writer, path("race", ""), std::to_string(kEach), "alpha", signal},
                          dir + "/alpha.out"));
  ASSERT_TRUE(beta.start({writer, path("race", ""), std::to_string(kEach), "beta", signal},
                         dir + "/beta.out"));
  write_file(signal, "");
  // The limit only keeps a hung writer from hanging the test.
  EXPECT_EQ(alpha.wait(300), 0) << read_file(dir + "/alpha.out");
  EXPECT_EQ(beta.wait(300), 0) << read_file(dir + "/beta.out");

  a->open();
  ASSERT_EQ(a.list.count(), 2u * kEach);
  std::map<std::string, int> seen;
  for (uint32_t n : a.numbers()) {
    KMsg m{};
    m.msgno = n;
    ASSERT_EQ(a->load_msg(&m), 1) << n;
    ++seen[m.subject];
    std::string expected;
    for (int k = 0; k < 20; ++k) expected += std::string(m.subject) + " line\r";
    EXPECT_EQ(std::string(m.text), expected) << "message " << n << " is whole";
    EXPECT_NE(n, 1u) << "1.msg stays free";
    kmsg_reset(m);
  }
  EXPECT_EQ(seen.size(), 2u * kEach);
  for (const auto& [subject, times] : seen) EXPECT_EQ(times, 1) << subject;
  a->close();
}

}  // namespace
}  // namespace fidotest
