// *.MSG folders that other programs or other people made: links and devices
// named like messages, numbers at the end of the range, DOS paths through
// the drive map, and the driver's state ended while an area is still open.
#include <sys/stat.h>

#include "fido_fixture.h"
#include "foundation/util/paths.h"

namespace fidotest {
namespace {

class FidoHostile : public FidoTest {};

// A link under a message's name is no message: it is not listed, loads as
// missing, and neither marking it read nor any other save reaches its
// target; the link is left alone.
TEST_F(FidoHostile, ALinkNamedLikeAMessageIsNeitherListedLoadedNorWritten) {
  TestArea& a = make_area("echo", AREA_ECHO);
  write_file(path("echo", "2.msg"), msg_bytes(header("a", "b", "c"), "x\r"));
  const std::string victim = dir + "/victim.txt";
  const std::string precious = std::string(300, 'p');
  write_file(victim, msg_bytes(header("Victim", "Someone", "Secret"), precious));
  const std::string before = read_file(victim);
  fs::create_symlink(victim, path("echo", "3.msg"));
  ASSERT_EQ(::mkfifo(path("echo", "4.msg").c_str(), 0600), 0);
  a->open();
  EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{2}));
  for (uint32_t n : {3u, 4u}) {
    ktr_test::Loaded m(n);
    EXPECT_EQ(a->load_hdr(m.get()), 0) << n;
    EXPECT_EQ(a->load_msg(m.get()), 0) << n;
  }
  // A record saved under the link's number, header only and in full.
  KMsg m{};
  m.msgno = 3;
  std::strcpy(m.subject, "marked read");
  m.attr.word[0] = ATTR_RCV;
  EXPECT_EQ(a->save_hdr(KMSG_KEEP, &m), 0);
  ktr_test::set_text(m, "replaced\r");
  EXPECT_EQ(a->save_msg(KMSG_KEEP, &m), 0);
  kmsg_reset(m);
  EXPECT_EQ(read_file(victim), before);
  EXPECT_TRUE(fs::is_symlink(path("echo", "3.msg")));
  EXPECT_NE(log_text().find("is not a plain file"), std::string::npos) << log_text();
  EXPECT_EQ(g_exit_calls, 0);
  a->close();
}

// The highest number there is: a new message is refused with a report,
// nothing is written and nothing ends the program.
TEST_F(FidoHostile, ANewMessageAfterTheLastNumberIsRefusedAsAreaFull) {
  TestArea& a = make_area("echo", AREA_ECHO);
  write_file(path("echo", "4294967295.msg"), msg_bytes(header("a", "b", "c"), "x\r"));
  a->open();
  ASSERT_EQ(a.numbers(), (std::vector<uint32_t>{4294967295u}));
  KMsg probe{};
  a->new_msgno(&probe);
  EXPECT_EQ(probe.msgno, 0u);
  EXPECT_EQ(post(a, "one more", "text\r"), 0u);
  EXPECT_EQ(g_exit_calls, 0);
  EXPECT_NE(log_text().find("the *.MSG area is full"), std::string::npos) << log_text();
  size_t files = 0;
  for (auto& e : fs::directory_iterator(dir + "/echo")) files += e.path().filename() != "LASTREAD";
  EXPECT_EQ(files, 1u);
  EXPECT_EQ(a.list.count(), 1u);
  a->close();
}

// Stored paths in DOS form reach the files through the drive map: the
// messages, the last-read file and USER.BBS land under the mapped
// directory, nothing in the working directory.
TEST_F(FidoHostile, DosPathsGoThroughTheDriveMap) {
  fs::create_directories(dir + "/fido/MSG/ECHO1");
  fs::create_directories(dir + "/fido/SYS");
  set_drive_map('C', dir + "/fido");
  FidoExit();
  FidoInit("LASTREAD", 0, 0, -1, "C:\\SYS\\");
  TestArea& a = add_area("ECHO1", AREA_ECHO, MT_FTS1, "C:\\MSG\\ECHO1\\");
  a->open();
  EXPECT_EQ(post(a, "dos path", "text\r"), 2u);
  a->close();
  clear_drive_map();
  EXPECT_TRUE(fs::exists(dir + "/fido/MSG/ECHO1/2.msg"));
  EXPECT_TRUE(fs::exists(dir + "/fido/MSG/ECHO1/LASTREAD"));
  EXPECT_TRUE(fs::exists(dir + "/fido/SYS/user.bbs"));
  for (auto& e : fs::directory_iterator(fs::current_path()))
    EXPECT_EQ(e.path().filename().string().find("C:"), std::string::npos) << e.path();
}

// The kind's state ended or restarted under open areas: they keep the
// state they attached to (an ASan run shows any use of freed memory).
TEST_F(FidoHostile, AreasOutliveTheEndAndRestartOfTheirKind) {
  TestArea& a = make_area("echo", AREA_ECHO);
  TestArea& b = make_area("net", AREA_NET);
  a->open();
  b->open();
  EXPECT_EQ(post(a, "first", "x\r"), 2u);
  FidoExit();
  EXPECT_EQ(post(a, "after exit", "x\r"), 3u);
  start(1, 0, 3);
  EXPECT_EQ(post(b, "after restart", "x\r"), 2u);  // 1.msg stays free while marks are on
  a->scan();
  a->close();
  b->close();
  a->open();  // attaches to the new state
  EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{2, 3}));
  a->close();
}

}  // namespace
}  // namespace fidotest
