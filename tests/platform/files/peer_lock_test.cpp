// A real tosser beside us: crashmail locks byte 0 of a JAM ".jhr" with a
// classic record lock before it writes. While we hold that byte, it must not
// write; once we let go, it must.
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/file.h"
#include "tests/support/crashmail.h"
#include "tests/support/temp_dir.h"

namespace {

int64_t size_of(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_size : -1;
}

class CrashmailBeside : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ktr_test::have_crashmail()) GTEST_SKIP() << "crashmail not installed";
    ASSERT_FALSE(tmp_.path().empty());
    root_ = tmp_.path();
    std::filesystem::create_directories(root_ + "/pk");
    ktr_test::CrashmailConfig c;
    c.log_level = 3;
    c.lines = "DOMAIN \"FidoNet\"\n";
    c.areas = {{"NETMAIL", "JAM", root_ + "/msg/netmail", ""},
               {"BAD", "JAM", root_ + "/msg/bad", ""},
               {"TEST", "JAM", root_ + "/msg/test", ""}};
    site_ = std::make_unique<ktr_test::CrashmailSite>(root_, c);
  }
  void write_packet(const char* subject) {
    ASSERT_EQ(site_->crashwrite(root_ + "/pk",
                                {"FROMNAME", "Peer", "TONAME", "All", "SUBJECT", subject, "AREA",
                                 "TEST", "FROMADDR", "2:200/2", "TOADDR", "2:200/1", "PKTFROMADDR",
                                 "2:200/2", "PKTTOADDR", "2:200/1"},
                                "Hello from a tosser\n"),
              0)
        << site_->output();
    ::sleep(1);  // packet names come from the clock
  }
  void toss() {
    ASSERT_EQ(site_->crashmail({"TOSSDIR", root_ + "/pk", "NOSECURITY"}), 0) << site_->output();
  }
  ktr_test::TempDir tmp_;
  std::string root_;
  std::unique_ptr<ktr_test::CrashmailSite> site_;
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
