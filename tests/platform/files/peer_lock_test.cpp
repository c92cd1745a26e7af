// A real tosser beside us: crashmail locks byte 0 of a JAM ".jhr" with a
// classic record lock before it writes. While we hold that byte, it must not
// write; once we let go, it must.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/file.h"

namespace {

bool have(const char* program) {
  return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

int64_t size_of(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

class CrashmailBeside : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!have("crashmail") || !have("crashwrite")) GTEST_SKIP() << "crashmail not installed";
    char tmpl[] = "/tmp/ktr-peer-XXXXXX";
    root_ = ::mkdtemp(tmpl);
    for (const char* d : {"in", "out", "msg", "tmp", "pk"}) ::mkdir((root_ + "/" + d).c_str(), 0755);
    std::ofstream prefs(root_ + "/crashmail.prefs");
    prefs << "SYSOP \"Test Sysop\"\nLOGFILE \"" << root_ << "/crashmail.log\"\nLOGLEVEL 3\n"
          << "DUPEFILE \"" << root_ << "/dupes\" 200\nINBOUND \"" << root_ << "/in\"\n"
          << "OUTBOUND \"" << root_ << "/out\"\nTEMPDIR \"" << root_ << "/tmp\"\n"
          << "CREATEPKTDIR \"" << root_ << "/tmp\"\nPACKETDIR \"" << root_ << "/out\"\n"
          << "AKA 2:200/1.0\nDOMAIN \"FidoNet\"\n"
          << "NETMAIL \"NETMAIL\" 2:200/1.0 JAM \"" << root_ << "/msg/netmail\"\n"
          << "AREA \"BAD\" 2:200/1.0 JAM \"" << root_ << "/msg/bad\"\n"
          << "AREA \"TEST\" 2:200/1.0 JAM \"" << root_ << "/msg/test\"\n";
    std::ofstream(root_ + "/text.txt") << "Hello from a tosser\n";
  }
  void TearDown() override {
    if (!root_.empty()) std::system(("rm -rf '" + root_ + "'").c_str());
  }
  void write_packet(const char* subject) {
    std::string cmd = "cd '" + root_ + "' && crashwrite DIR '" + root_ +
                      "/pk' FROMNAME Peer TONAME All SUBJECT " + subject +
                      " AREA TEST TEXT text.txt FROMADDR 2:200/2 TOADDR 2:200/1"
                      " PKTFROMADDR 2:200/2 PKTTOADDR 2:200/1 >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    ::sleep(1);  // packet names come from the clock
  }
  void toss() {
    std::string cmd = "crashmail SETTINGS '" + root_ + "/crashmail.prefs' TOSSDIR '" + root_ +
                      "/pk' NOSECURITY >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  std::string root_;
};

TEST_F(CrashmailBeside, OurRegionLockKeepsTheTosserOut) {
  write_packet("first");
  toss();
  std::string jhr = root_ + "/msg/test.jhr";
  int64_t one_message = size_of(jhr);
  ASSERT_GT(one_message, 0);

  int fd = platform::open_file(jhr.c_str(), platform::open_rdwr, platform::share_deny_none,
                               platform::perm_rw);
  ASSERT_NE(fd, -1);
  ASSERT_EQ(platform::lock_region(fd, 0, 1), 0);
  write_packet("second");
  toss();  // gives up after its own timeout and leaves the packet
  EXPECT_EQ(size_of(jhr), one_message);

  ASSERT_EQ(platform::unlock_region(fd, 0, 1), 0);
  toss();
  EXPECT_GT(size_of(jhr), one_message);
  platform::close_file(fd);
}

}  // namespace
