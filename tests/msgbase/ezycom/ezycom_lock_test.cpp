// Sharing an Ezycom base: another instance of ours holding a board's files
// deny-write, EZYMSG.NOW while a board file does not open, and a BBS's
// lock on the board's bytes of MSGCOUNT.BBS each send the save through the
// retry window and, given up, write nothing; two instances saving into one
// board lose nothing.
#include <chrono>
#include <set>
#include <thread>

#include "foundation/util/ktag.h"
#include "tests/msgbase/ezycom/ezycom_fixture.h"

namespace ezytest {
namespace {

ktr_test::Child* g_holder = nullptr;

class EzycomLock : public EzycomTest {
 protected:
  void hold(ktr_test::Child& c, const std::string& file, const char* access, const char* share) {
    std::string out = dir + "/holder.out";
    ASSERT_TRUE(c.start({std::string(KTR_BINARY_DIR) + "/file_holder", file, access, share}, out, true));
    ASSERT_TRUE(ktr_test::wait_for_text(out, "ready")) << read_file(out);
  }
};

TEST_F(EzycomLock, AnotherInstanceHoldingTheBoardIsWaitedFor) {
  write("basic");
  start(0);
  TestArea& a = board(1);
  a->open();
  ktr_test::Child holder;
  hold(holder, msgbase + "/area1/mh00001.bbs", "rw", "write");
  auto before = snapshot(ezy);
  g_retry_give_up_after = 2;
  EXPECT_EQ(post(a, "All", "Blocked\r"), 0u);
  EXPECT_EQ(g_exit_kind, 1);  // the lock is an open: given up, kind Open
  EXPECT_EQ(g_retry_kinds, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(snapshot(ezy), before);
  EXPECT_NE(log_text().find("A Ezycom msgbase file could not be opened."), std::string::npos);

  // The other instance lets go while we wait: the save goes through.
  g_exit_kind = 0;
  g_retry_kinds.clear();
  g_retry_give_up_after = 100;
  g_holder = &holder;
  g_on_retry = [](uint32_t attempt) {
    if (attempt == 2) {
      g_holder->close_stdin();
      g_holder->wait(10);
    }
  };
  EXPECT_EQ(post(a, "All", "Waited\r"), 7u);
  EXPECT_EQ(g_exit_kind, 0);
  EXPECT_GE(g_retry_kinds.size(), 2u);
  a->close();
  EXPECT_EQ(check(), "ok\n");
}

TEST_F(EzycomLock, EzymsgNowMakesTheBaseBusy) {
  write("basic");
  start(0);
  // A text file that does not open: with EZYMSG.NOW the BBS is at work,
  // without it the base is broken.
  fs::remove(msgbase + "/area1/mt00017.bbs");
  TestArea& a = board(17);
  a->open();
  EXPECT_EQ(g_exit_kind, 1);
  EXPECT_TRUE(g_retry_kinds.empty());
  g_exit_kind = 0;
  write_file(msgbase + "/ezymsg.now", "");
  TestArea& b = board(17);
  g_retry_give_up_after = 3;
  b->open();
  EXPECT_EQ(g_retry_kinds, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(g_exit_kind, 1);
}

TEST_F(EzycomLock, AForeignMsgcountLockMeansRetryThenKind14) {
  write("basic");
  start(0);
  TestArea& a = board(2, AREA_NET);
  a->open();
  ktr_test::Child holder;
  std::string out = dir + "/holder.out";
  ASSERT_TRUE(holder.start({"python3", script_path(), "hold-lock", ezy, "0", "--board", "2"}, out, true));
  ASSERT_TRUE(ktr_test::wait_for_text(out, "locked")) << read_file(out);
  auto before = snapshot(ezy);
  g_retry_give_up_after = 2;
  EXPECT_EQ(post(a, "Far Away", "Blocked\r"), 0u);
  EXPECT_EQ(g_exit_kind, 14);
  EXPECT_EQ(g_retry_kinds, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(snapshot(ezy), before);
  EXPECT_NE(log_text().find("A Ezycom msgbase file could not be locked."), std::string::npos);
  // Other boards' bytes are free.
  TestArea& b = board(1);
  b->open();
  g_exit_kind = 0;
  EXPECT_EQ(post(b, "All", "Elsewhere\r"), 7u);
  holder.stop();
  EXPECT_EQ(post(a, "Far Away", "Now\r"), 4u);
  a->close();
  b->close();
  EXPECT_EQ(check(), "ok\n");
}

TEST_F(EzycomLock, TwoInstancesSaveIntoOneBoard) {
  write("empty");
  const int kEach = 60;
  std::string writer = std::string(KTR_BINARY_DIR) + "/ezycom_race_writer";
  std::string go = dir + "/go";
  ktr_test::Child one, two;
  ASSERT_TRUE(one.start({writer, msgbase, userbase, "5", std::to_string(kEach), "one", go},
                        dir + "/one.out"));
  ASSERT_TRUE(two.start({writer, msgbase, userbase, "5", std::to_string(kEach), "two", go},
                        dir + "/two.out"));
  write_file(go, "");
  EXPECT_EQ(one.wait(300), 0) << read_file(go + ".one.log");
  EXPECT_EQ(two.wait(300), 0) << read_file(go + ".two.log");
  EXPECT_EQ(check(), "ok\n");
  start(0);
  TestArea& a = board(5);
  a->open();
  ASSERT_EQ(a.list.count(), 2u * kEach);
  std::set<std::string> subjects;
  for (uint32_t n : a.numbers()) {
    Loaded m(n);
    ASSERT_EQ(a->load_msg(m.get()), 1);
    EXPECT_TRUE(subjects.insert(m->subject).second) << m->subject;
    std::string line = std::string(m->subject) + " line\r";
    EXPECT_EQ(std::string(m->text), [&] {
      std::string t;
      for (int k = 0; k < 20; ++k) t += line;
      return t;
    }()) << n;
  }
  EXPECT_EQ(subjects.size(), 2u * kEach);
  EXPECT_EQ(fs::file_size(msgbase + "/msgfast.bbs"), 2u * kEach * 8);
  a->close();
}

}  // namespace
}  // namespace ezytest
