// Sharing a conference with other programs: another holder of byte 0 of
// ".ix" (a second instance of ours, or a Python lockf) sends our save
// through the retry window and, given up, ends in kind 14 with nothing
// written; our lock keeps others out; two processes of ours saving into one
// area at once keep every message under numbers of its own.

#include "wildcat_fixture.h"

#include "foundation/util/ktag.h"

namespace wctest {
namespace {

class WildcatLock : public WildcatTest {};

TEST_F(WildcatLock, AnotherHolderOfTheLockByteSendsTheSaveThroughTheRetryWindow) {
  struct Holder {
    const char* name;
    std::vector<std::string> argv;
    const char* ready;
  };
  write_scenario("basic");
  const std::string ix = base("main") + ".ix";
  const Holder holders[] = {
      {"file_holder", {std::string(KTR_BINARY_DIR) + "/file_holder", ix, "rw", "none", "0", "1"}, "ready"},
      {"python lockf", {"python3", kScript, "hold-lock", dir, "0"}, "locked"},
  };
  for (const Holder& h : holders) {
    SCOPED_TRACE(h.name);
    ktr_test::install_retry_recorder();
    g_retry_calls = 0;
    g_exit_kind = 0;
    ktr_test::Child holder;
    ASSERT_TRUE(holder.start(h.argv, dir + "/holder.out", true));
    ASSERT_TRUE(ktr_test::wait_for_text(dir + "/holder.out", h.ready)) << read_file(dir + "/holder.out");

    TestArea& a = make_area("main");
    a->open();  // a scan, no write: no lock needed
    EXPECT_EQ(a.list.count(), 6u);
    std::string before = files("main");
    g_retry_give_up_after = 3;  // the user waits three times, then gives up
    EXPECT_EQ(post(a, "All", "blocked\r"), 0u);
    EXPECT_EQ(g_retry_calls, 4);
    EXPECT_EQ(g_retry_kinds, (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(g_exit_kind, 14);
    EXPECT_EQ(files("main"), before);
    std::string log = log_text();
    EXPECT_NE(log.find("A WildCat! msgbase file could not be locked."), std::string::npos) << log;
    EXPECT_NE(log.find(ix + ".\n"), std::string::npos) << log;

    // Once the other program lets go, the same save goes through.
    holder.close_stdin();
    holder.wait(10);
    a->close();
    a->open();
    g_retry_calls = 0;
    EXPECT_EQ(post(a, "All", "after\r"), 8u);
    EXPECT_EQ(g_retry_calls, 0);
    a->close();
    write_scenario("basic");
  }
}

TEST_F(WildcatLock, OurLockKeepsOthersOut) {
  write_scenario("basic");
  TestArea& a = make_area("main");
  a->open();
  a->lock();
  const std::string holder = std::string(KTR_BINARY_DIR) + "/file_holder";
  const std::string ix = base("main") + ".ix";
  EXPECT_NE(ktr_test::run_program({holder, ix, "rw", "none", "0", "1"}, dir + "/try.out", 20), 0);
  EXPECT_EQ(read_file(dir + "/try.out").rfind("fail", 0), 0u);
  a->unlock();
  ktr_test::Child c;
  ASSERT_TRUE(c.start({holder, ix, "rw", "none", "0", "1"}, dir + "/try.out", true));
  EXPECT_TRUE(ktr_test::wait_for_text(dir + "/try.out", "ready")) << read_file(dir + "/try.out");
  c.close_stdin();
  EXPECT_EQ(c.wait(10), 0);
  a->close();
}

TEST_F(WildcatLock, TwoWritersAtOnceLoseNothing) {
  write_scenario("empty");
  TestArea& a = make_area("race");
  a->open();
  a->close();
  const int kEach = 150;
  const std::string writer = std::string(KTR_BINARY_DIR) + "/wildcat_race_writer";
  const std::string signal = dir + "/go";
  ktr_test::Child alpha, beta;
  ASSERT_TRUE(alpha.start({writer, base("race"), std::to_string(kEach), "alpha", signal},
                          dir + "/alpha.out"));
  ASSERT_TRUE(beta.start({writer, base("race"), std::to_string(kEach), "beta", signal},
                         dir + "/beta.out"));
  write_file(signal, "");
  // The limit only keeps a hung writer from hanging the test.
  EXPECT_EQ(alpha.wait(300), 0) << read_file(signal + ".alpha.log");
  EXPECT_EQ(beta.wait(300), 0) << read_file(signal + ".beta.log");

  ScriptOut k = check();
  EXPECT_TRUE(k.ok) << k.text.substr(0, 4000);
  a->open();
  ktr_test::expect_race_result(a, 2u * kEach);
  EXPECT_EQ(a.numbers().back(), 2u * kEach);  // numbers 1 to 300, none twice
  a->close();
}

}  // namespace
}  // namespace wctest
