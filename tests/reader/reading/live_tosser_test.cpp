// The reader beside a live tosser: crashmail tossing into the JAM area on
// screen while a first reading of mail to the user saves its header, and
// crashmaint deleting messages the reader still lists.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include <filesystem>

#include "msgbase/jam/jam_area.h"
#include "tests/reader/reading/reading_site.h"
#include "tests/support/crashmail.h"

namespace {

using namespace ktr_test;

void put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}

// A type-2 packet from 2:200/2 to 2:200/1 with `n` echomail messages to
// All in `area`, numbered from `first`.
std::string bulk_packet(int n, const std::string& area, int first = 0) {
  std::string p;
  for (uint16_t v : {2, 1, 2026, 11, 26, 12, 0, 0, 0, 2, 200, 200}) put16(p, v);
  p += std::string(2 + 8, '\0');
  put16(p, 2);
  put16(p, 2);
  p.resize(58, '\0');
  for (int i = first; i < first + n; ++i) {
    for (uint16_t v : {2, 2, 1, 200, 200, 0, 0}) put16(p, v);
    p += std::string("26 Dec 26  12:00:00") + '\0';
    p += std::string("All") + '\0' + "Tosser " + std::to_string(i) + '\0' + "Bulk " + std::to_string(i) + '\0';
    char id[16];
    std::snprintf(id, sizeof id, "%08x", 0x10000000 + i);
    p += "AREA:" + area + "\r\x01MSGID: 2:200/2 " + id + "\rBulk message " + std::to_string(i) +
         "\r--- x\r * Origin: x (2:200/2)\rSEEN-BY: 200/1 2\r\x01PATH: 200/2\r" + '\0';
  }
  p += std::string(2, '\0');
  return p;
}

// Whether some process holds a lock on byte 0 of the file (a JAM base's
// lock byte).
bool byte_zero_locked(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR);
  if (fd < 0) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  const bool locked = ::fcntl(fd, F_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

class LiveTosserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    if (!have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
    jam = site.file("jam/test");
    site.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:200/1\nJAMPATH " + site.path() +
                                 "/\nAREA TEST.ECHO \"Test echo\" J " + jam + "\n");
  }
  TempDir site;
  std::string jam;
};

TEST_F(LiveTosserTest, AFirstReadingWaitsForTheTosserAndNewMailShowsOnReentry) {
  {
    BaseWriter w(site.path());
    TestMessage to_all, to_me;
    to_all.subject = "For everyone";
    to_me.to = "Test User";
    to_me.subject = "For me";
    to_me.text = "Read me first\r";
    ASSERT_EQ(w.save(jam, {to_all, to_me}), (std::vector<uint32_t>{1, 2}));
  }
  CrashmailConfig cc;
  cc.packet_dir = "pk";
  cc.log_level = 1;
  cc.areas = {{"TEST.ECHO", "JAM", jam, ""}};
  CrashmailSite cm(site.file("cm"), cc);
  const int bulk = 20000;
  write_file(cm.dir("pk") + "00000001.pkt", bulk_packet(bulk, "TEST.ECHO"));

  ReaderPane p(site.path(), "-ETEST.ECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Read All - Msg 1 of 2"));

  // crashmail takes the base's lock for each message it writes: it is
  // stopped while it holds it.
  Child tosser;
  ASSERT_TRUE(tosser.start({"crashmail", "SETTINGS", cm.prefs_path(), "TOSSDIR", cm.dir("pk"), "NOSECURITY"},
                           site.file("toss.out")));
  bool held = false;
  for (int i = 0; i < 20000 && !held; ++i) {
    ::kill(tosser.pid(), SIGSTOP);
    int st = 0;
    if (::waitpid(tosser.pid(), &st, WUNTRACED) != tosser.pid() || !WIFSTOPPED(st)) break;
    held = byte_zero_locked(jam + ".jhr");
    if (!held) {
      ::kill(tosser.pid(), SIGCONT);
      ::usleep(200);
    }
  }
  ASSERT_TRUE(held) << read_file(site.file("toss.out"));

  // Reading the message to the user saves its header: the retry window
  // waits for the lock.
  p.keys("Right");
  ASSERT_TRUE(p.shows("is locked")) << p.session().capture();
  ASSERT_TRUE(p.shows("Lock retry ("));
  ::kill(tosser.pid(), SIGCONT);
  EXPECT_EQ(tosser.wait(120), 0) << read_file(site.file("toss.out"));
  ASSERT_TRUE(p.shows("Read All - Msg 2 of 2 (0 left)")) << p.session().capture();
  EXPECT_EQ(p.session().capture().find("is locked"), std::string::npos);
  EXPECT_NE(p.row(1).find("Rcv"), std::string::npos) << p.row(1);
  EXPECT_NE(p.row(6).find("Read me first"), std::string::npos);

  // Entering the area again (the next area of a list of one) shows what
  // was tossed meanwhile.
  const size_t total = read_file(jam + ".jdx").size() / 8;
  EXPECT_EQ(total, static_cast<size_t>(2 + bulk)) << "every tossed message is in the base";
  p.keys("C-n");
  ASSERT_TRUE(p.shows("Msg 2 of " + std::to_string(total))) << p.session().capture();
  p.keys("C-q");
  EXPECT_EQ(p.status(), 0);

  // The stored header got the received bit.
  BaseWriter w(site.path());
  JamArea area;
  KTag list, pm;
  area.strings = {"TEST.ECHO", "", jam};
  area.msgno_list = &list;
  area.pm_list = &pm;
  area.open();
  KMsg m{};
  m.msgno = 2;
  ASSERT_EQ(area.load_hdr(&m), 1);
  EXPECT_TRUE(m.attr.word[0] & ATTR_RCV);
  kmsg_reset(m);
  area.close();
}

TEST_F(LiveTosserTest, MessagesTheTosserRemovedMeanwhileShowEmpty) {
  // A *.MSG echo area: crashmaint's MAINT removes message files and its
  // PACK renumbers the rest, under the reader's list of the old numbers.
  const std::string dir = site.file("echo/");
  site.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:200/1\nAREA MSG.ECHO \"Msg echo\" S " + dir + "\n");
  CrashmailConfig cc;
  cc.packet_dir = "pk";
  cc.areas = {{"MSG.ECHO", "MSG", dir, "KEEPNUM 2\n"}};
  CrashmailSite cm(site.file("cm"), cc);
  write_file(cm.dir("pk") + "00000001.pkt", bulk_packet(5, "MSG.ECHO"));
  ASSERT_EQ(cm.crashmail({"TOSSDIR", cm.dir("pk"), "NOSECURITY"}), 0) << cm.output();

  ReaderPane p(site.path(), "-EMSG.ECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Read All - Msg 1 of 5")) << p.session().capture();
  ASSERT_EQ(cm.run({"crashmaint", "SETTINGS", cm.prefs_path(), "MAINT", "PACK"}), 0) << cm.output();
  // crashmail's messages are 2.msg to 6.msg; three went, the last two
  // became 2 and 3.
  ASSERT_FALSE(std::filesystem::exists(dir + "4.msg")) << "crashmaint removed messages";
  p.keys("Right");
  p.keys("Right");
  ASSERT_TRUE(p.shows("Msg 3 of 5")) << p.session().capture();
  // Number 4 is gone: an empty message, the screen whole.
  const std::vector<std::string> rows = p.rows();
  EXPECT_EQ(rows[2], " From : " + std::string(72, ' ')) << rows[2];
  EXPECT_EQ(rows[4], " Subj : " + std::string(72, ' ')) << rows[4];
  EXPECT_EQ(rows[6].find_first_not_of(' '), std::string::npos) << rows[6];
  EXPECT_EQ(columns(rows[24]), 80u);
  p.keys("Right");
  p.keys("Right");
  ASSERT_TRUE(p.shows("Msg 5 of 5"));
  p.keys("C-q");
  EXPECT_EQ(p.status(), 0) << "no crash, nothing found by the sanitizers";
}

}  // namespace
