// Sharing a PCBoard conference: a BBS's lock on the bytes of "LOCKED" sends
// the save through the retry window and, given up, writes nothing; while we
// hold it, the mark is there and others are kept out; two instances saving
// into one conference lose nothing.
#include <chrono>
#include <set>
#include <thread>

#include "foundation/util/ktag.h"
#include "tests/msgbase/pcboard/pcb_fixture.h"

namespace pcbtest {
namespace {

TEST_F(PcbTest, AForeignLockOnTheMarkMeansRetryThenKind14) {
  write("basic");
  start();
  TestArea& a = conference(0);
  a->open();
  ktr_test::Child holder;
  std::string out = dir + "/holder.out";
  ASSERT_TRUE(holder.start({"python3", script_path(), "hold-lock", pcb, "0", "--conference", "0"}, out, true));
  ASSERT_TRUE(ktr_test::wait_for_text(out, "locked")) << read_file(out);
  auto before = snapshot(pcb);
  g_retry_give_up_after = 2;
  EXPECT_EQ(post(a, "All", "Blocked\r"), 0u);
  EXPECT_EQ(g_exit_kind, 14);
  EXPECT_EQ(g_retry_kinds, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(snapshot(pcb), before);
  EXPECT_NE(log_text().find("A PCBoard msgbase file could not be locked."), std::string::npos);
  holder.stop();
  a->close();
  a->open();
  g_exit_kind = 0;
  EXPECT_EQ(post(a, "All", "Now\r"), 10u);
  // Inside our own bracket the mark is on the file and the bytes are held.
  a->lock();
  EXPECT_EQ(read_file(pcb + "/msgs/conf00").substr(16, 6), "LOCKED");
  int other = platform::open_file((pcb + "/msgs/conf00").c_str(), platform::open_rdwr,
                                  platform::share_deny_none, 0);
  EXPECT_EQ(platform::region_is_locked(other, 16, 6), 1);
  platform::close_file(other);
  a->unlock();
  EXPECT_EQ(read_file(pcb + "/msgs/conf00").substr(16, 6), "      ");
  a->close();
  EXPECT_EQ(check(), "ok\n");
}

TEST_F(PcbTest, TwoInstancesSaveIntoOneConference) {
  write("empty");
  const int kEach = 60;
  std::string writer = std::string(KTR_BINARY_DIR) + "/pcb_race_writer";
  std::string go = dir + "/go";
  ktr_test::Child one, two;
  ASSERT_TRUE(one.start({writer, dir, std::to_string(kEach), "one", go}, dir + "/one.out"));
  ASSERT_TRUE(two.start({writer, dir, std::to_string(kEach), "two", go}, dir + "/two.out"));
  write_file(go, "");
  EXPECT_EQ(one.wait(300), 0) << read_file(go + ".one.log");
  EXPECT_EQ(two.wait(300), 0) << read_file(go + ".two.log");
  EXPECT_EQ(check({"--strict-active"}), "ok\n");
  start();
  TestArea& a = conference(0);
  a->open();
  ASSERT_EQ(a.list.count(), 2u * kEach);
  std::set<std::string> subjects;
  for (uint32_t n : a.numbers()) {
    Loaded m(n);
    ASSERT_EQ(a->load_msg(m.get()), 1);
    EXPECT_TRUE(subjects.insert(m->subject).second) << m->subject;
    std::string want;
    for (int k = 0; k < 20; ++k) want += std::string(m->subject) + " line\r";
    EXPECT_EQ(std::string(m->text), want) << n;
  }
  EXPECT_EQ(subjects.size(), 2u * kEach);
  a->close();
}

}  // namespace
}  // namespace pcbtest
