// Sharing a base with other programs: two processes of ours saving into one
// area at once lose nothing; another program's lock on byte 0 of ".sqd"
// sends our save through the retry window (and, given up, writes nothing);
// our lock keeps another program out.
#include <chrono>
#include <map>
#include <thread>

#include "squish_fixture.h"

#include "foundation/util/ktag.h"

namespace sqtest {
namespace {

class SquishLock : public SquishTest {
 protected:
  // Starts a Python process that holds (or only tries) the lock of byte 0
  // of `file`; it prints "locked" or "busy".
  void start_locker(ktr_test::Child& child, const std::string& file, bool hold) {
    const std::string script =
        "import fcntl,os,sys\n"
        "fd=os.open(sys.argv[1],os.O_RDWR)\n"
        "try:\n"
        "  fcntl.lockf(fd,fcntl.LOCK_EX|(0 if sys.argv[2]=='hold' else fcntl.LOCK_NB),1,0)\n"
        "except OSError:\n"
        "  print('busy',flush=True); sys.exit(0)\n"
        "print('locked',flush=True)\n"
        "if sys.argv[2]=='hold': sys.stdin.read()\n";
    write_file(dir + "/lock.py", script);
    ASSERT_TRUE(child.start({"python3", dir + "/lock.py", file, hold ? "hold" : "try"},
                            dir + "/lock.out", true));
  }
  std::string try_lock(const std::string& file) {
    ktr_test::Child c;
    start_locker(c, file, false);
    c.wait(20);
    return read_file(dir + "/lock.out");
  }
};

TEST_F(SquishLock, TwoWritersAtOnceLoseNothing) {
  TestArea& a = make_area("race");
  a->open();
  a->close();
  const int kEach = 150;
  std::string writer = std::string(KTR_BINARY_DIR) + "/squish_race_writer";
  std::string signal = dir + "/go";
  ktr_test::Child alpha, beta;
  ASSERT_TRUE(alpha.start({writer, base("race"), std::to_string(kEach), "alpha", signal},
                          dir + "/alpha.out"));
  ASSERT_TRUE(beta.start({writer, base("race"), std::to_string(kEach), "beta", signal},
                         dir + "/beta.out"));
  write_file(signal, "");
  // The limit only keeps a hung writer from hanging the test.
  EXPECT_EQ(alpha.wait(300), 0) << read_file(signal + ".alpha.log");
  EXPECT_EQ(beta.wait(300), 0) << read_file(signal + ".beta.log");

  Checked k = check("race");
  EXPECT_TRUE(k.ok) << k.text.substr(0, 4000);
  a->open();
  ktr_test::expect_race_result(a, 2u * kEach);
  a->close();
}

TEST_F(SquishLock, AForeignLockSendsTheSaveThroughTheRetryWindow) {
  TestArea& a = make_area("locked");
  a->open();
  ASSERT_EQ(post(a, "All", "before\r"), 1u);
  a->close();
  ktr_test::Child holder;
  start_locker(holder, base("locked") + ".sqd", true);
  for (int i = 0; i < 500 && read_file(dir + "/lock.out").find("locked") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(read_file(dir + "/lock.out").find("locked"), std::string::npos);

  a->open();  // a scan, no write: no lock needed
  std::string before = files("locked");
  g_retry_give_up_after = 3;  // the user waits three times, then gives up
  EXPECT_EQ(post(a, "All", "blocked\r"), 0u);
  EXPECT_EQ(g_retry_calls, 4);
  EXPECT_EQ(g_retry_kinds, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(g_exit_kind, 14);
  EXPECT_EQ(files("locked"), before);
  std::string log = log_text();
  EXPECT_NE(log.find("A Squish msgbase file could not be locked."), std::string::npos) << log;
  EXPECT_NE(log.find(base("locked") + ".sqd.\n"), std::string::npos) << log;

  // Once the other program lets go, the same save goes through.
  holder.close_stdin();
  holder.wait(10);
  a->close();
  a->open();
  g_retry_calls = 0;
  EXPECT_EQ(post(a, "All", "after\r"), 2u);
  EXPECT_EQ(g_retry_calls, 0);
  a->close();
}

TEST_F(SquishLock, OurLockKeepsOthersOut) {
  TestArea& a = make_area("ours");
  a->open();
  a->lock();
  EXPECT_EQ(try_lock(base("ours") + ".sqd"), "busy\n");
  a->unlock();
  EXPECT_EQ(try_lock(base("ours") + ".sqd"), "locked\n");
  a->close();
}

}  // namespace
}  // namespace sqtest
