// Two programs saving into one *.MSG directory at the same moment, each
// with a stale idea of the highest number: every message of both survives,
// whole, under a number of its own.
#include <spawn.h>
#include <sys/wait.h>

#include <map>

#include "fido_fixture.h"

extern char** environ;

namespace fidotest {
namespace {

pid_t spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class FidoRace : public FidoTest {};

TEST_F(FidoRace, TwoWritersNeverOverwriteEachOther) {
  TestArea& a = make_area("race", AREA_ECHO);
  const int kEach = 150;
  std::string writer = std::string(KTR_BINARY_DIR) + "/fido_race_writer";
  std::string signal = dir + "/go";
  pid_t p1 = spawn({writer, path("race", ""), std::to_string(kEach), "alpha", signal});
  pid_t p2 = spawn({writer, path("race", ""), std::to_string(kEach), "beta", signal});
  ASSERT_GT(p1, 0);
  ASSERT_GT(p2, 0);
  write_file(signal, "");
  EXPECT_EQ(wait_for(p1), 0);
  EXPECT_EQ(wait_for(p2), 0);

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
