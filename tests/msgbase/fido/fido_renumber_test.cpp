// Renumbering a *.MSG area: compact numbers, links that follow, locked
// files, and a run that stops rather than rename over a file.
#include "fido_fixture.h"

namespace fidotest {
namespace {

// Runs renumber() on real message files and checks both the directory and the lists in memory.
// put() writes files whose subject records their old number, so after the renames subject_of()
// shows which message landed where. Files have to be written before open() for the area to list
// them, and a later scan() confirms that the list matches the directory. The last two tests stop a
// run partway and check that finished moves, untouched files and reply links still agree.
class FidoRenumber : public FidoTest {
 protected:
  // Writes message `n` of area `a` with its subject naming its old number.
  void put(const std::string& a, uint32_t n, uint16_t reply = 0, uint16_t next = 0) {
    std::string subj = "old " + std::to_string(n);
    write_file(path(a, std::to_string(n) + ".msg"),
               msg_bytes(header("From", "To", subj.c_str(), ATTR_LOC, reply, next), subj + "\r"));
  }
  std::string subject_of(const std::string& a, uint32_t n) {
    // The subject starts at offset 72; going through c_str() ends the copy at its NUL. A file
    // shorter than 72 bytes makes substr throw.
    return read_file(path(a, std::to_string(n) + ".msg")).substr(72).c_str();
  }
};

TEST_F(FidoRenumber, NumbersBecomeCompactByAreaKind) {
  struct Case {
    const char* area;
    uint32_t kind;
    std::vector<uint32_t> before, after;
  } cases[] = {
      {"echo_mark", AREA_ECHO, {1, 5, 9}, {1, 2, 3}},
      {"echo", AREA_ECHO, {5, 9}, {2, 3}},
      {"local", AREA_LOCAL, {5, 9}, {2, 3}},
      {"net", AREA_NET, {5, 9}, {2, 3}},
      {"net_first", AREA_NET, {1, 5, 9}, {1, 2, 3}},
  };
  // SetUp turned the marks on, so 1 is kept free unless 1.msg already exists: 5 and 9 become 2 and
  // 3, while 1, 5, 9 become 1, 2, 3.
  for (const Case& c : cases) {
    TestArea& a = make_area(c.area, c.kind);
    for (uint32_t n : c.before) put(c.area, n);
    a->open();
    EXPECT_EQ(a->renumber(), 1);
    EXPECT_EQ(a.numbers(), c.after) << c.area;
    for (size_t j = 0; j < c.after.size(); ++j)
      EXPECT_EQ(subject_of(c.area, c.after[j]), "old " + std::to_string(c.before[j]))
          << c.area;
    a->scan();
    EXPECT_EQ(a.numbers(), c.after) << "the files agree with the list: " << c.area;
    a->close();
  }
}

TEST_F(FidoRenumber, NetmailStartsAtOneWhileMarksAreOff) {
  // Restart before the area is opened, because an open area keeps the state it attached to.
  start(0, 0, 3);
  TestArea& a = make_area("net", AREA_NET);
  put("net", 5);
  put("net", 9);
  a->open();
  EXPECT_EQ(a->renumber(), 1);
  EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{1, 2}));
  KMsg m{};
  m.text = kmsg_alloc_text(8);
  std::strcpy(m.text, "x\r");
  ASSERT_EQ(a->save_msg(KMSG_NEW, &m), 1);
  // The next number follows the compacted list, whose highest is now 2; counting on from the old 9
  // would give 10.
  EXPECT_EQ(m.msgno, 3u);
  kmsg_reset(m);
  a->close();
}

TEST_F(FidoRenumber, ReplyLinksFollowTheNewNumbers) {
  TestArea& a = make_area("echo", AREA_ECHO);
  put("echo", 5, 0, 9);   // first reply: 9
  put("echo", 9, 5, 0);   // replies to 5
  put("echo", 12, 7, 0);  // replies to a message no longer there
  a->open();
  // The personal mail list holds message numbers too, so its 9 and 12 must become 3 and 4.
  a.pm.append(9);
  a.pm.append(12);
  a->renumber();
  std::string m2 = read_file(path("echo", "2.msg"));
  std::string m3 = read_file(path("echo", "3.msg"));
  std::string m4 = read_file(path("echo", "4.msg"));
  // Offset 188 is the next reply and 184 the message replied to. With 5, 9, 12 becoming 2, 3, 4,
  // the old link to 9 reads 3 and the one to 5 reads 2.
  EXPECT_EQ(u16(m2, 188), 3);
  EXPECT_EQ(u16(m3, 184), 2);
  EXPECT_EQ(u16(m4, 184), 0) << "a link to a missing message becomes 0";
  EXPECT_EQ(std::vector<uint32_t>(a.pm.entries(), a.pm.entries() + 2),
            (std::vector<uint32_t>{3, 4}));
  EXPECT_EQ(m3.substr(190), "old 9\r" + std::string(1, '\0')) << "the text is untouched";
  a->close();
}

TEST_F(FidoRenumber, LockedMessageStaysLockedUnderItsNewName) {
  TestArea& a = make_area("echo", AREA_ECHO);
  put("echo", 7);
  platform::set_read_only(path("echo", "7.msg").c_str(), true);
  a->open();
  a->renumber();
  platform::path_info info;
  ASSERT_EQ(platform::stat_path(path("echo", "2.msg").c_str(), &info), 0);
  // Locked means the read-only attribute here; it has to survive the rename.
  EXPECT_TRUE(info.read_only);
  ASSERT_FALSE(g_status.empty());
  EXPECT_EQ(g_status.front(), "Renumbering: 7.MSG -> 2.MSG (locked)");
  a->close();
}

TEST_F(FidoRenumber, FileHeldByAnotherProgramStopsTheRunAndNothingIsLost) {
  TestArea& a = make_area("echo", AREA_ECHO);
  put("echo", 4, 0, 8);
  put("echo", 6);
  put("echo", 8, 4, 0);
  std::string six = read_file(path("echo", "6.msg"));
  // Another program writes 6.msg and denies others while it does.
  int held = platform::open_file(path("echo", "6.msg").c_str(), platform::open_rdwr,
                                 platform::share_deny_all, platform::perm_rw);
  ASSERT_GE(held, 0);
  a->open();
  // The result is 1 even for a stopped run, so the log and the last status line have to tell the
  // difference. The exit hook only records the call, which lets the checks below run.
  EXPECT_EQ(a->renumber(), 1);
  platform::close_file(held);
  EXPECT_GE(g_retry_calls, 1) << "the user was asked to wait";
  EXPECT_EQ(g_exit_kind, 1) << "giving up the wait ends the program";
  EXPECT_NE(log_text().find("stopped"), std::string::npos) << log_text();
  EXPECT_NE(g_status.back().find("stopped"), std::string::npos);
  EXPECT_EQ(subject_of("echo", 2), "old 4");
  EXPECT_EQ(read_file(path("echo", "6.msg")), six);
  EXPECT_EQ(subject_of("echo", 8), "old 8");
  EXPECT_EQ(u16(read_file(path("echo", "2.msg")), 188), 8) << "8 did not move";
  EXPECT_EQ(u16(read_file(path("echo", "8.msg")), 184), 2) << "8 follows 4 to 2";
  // Only 4 moved before the run met 6.msg; 8 would have become 4 but keeps its number.
  EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{2, 6, 8}));
  a->scan();
  EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{2, 6, 8}));
  a->close();
}

TEST_F(FidoRenumber, StopMidwayKeepsLinksTrue) {
  TestArea& a = make_area("echo", AREA_ECHO);
  put("echo", 3, 0, 9);
  put("echo", 5);
  put("echo", 9, 3, 0);
  a->open();
  // A tosser writes 3.msg in the moment between the run moving 3 to 2 and
  // moving 5 to 3; the status line shows each step just before it is made.
  std::string foreign = msg_bytes(header("Tosser", "All", "foreign"), "x\r");
  // Static, so that the hook below can reach them without a capture.
  static std::string s_path, s_bytes;
  s_path = path("echo", "3.msg");
  s_bytes = foreign;
  app_hooks().set_status_line = [](const char* text) {
    g_status.push_back(text);
    if (std::string(text).find("5.MSG -> 3.MSG") != std::string::npos) write_file(s_path, s_bytes);
  };
  a->renumber();
  EXPECT_EQ(read_file(path("echo", "3.msg")), foreign);
  // 3 became 2 and kept its link to 9, which stayed 9.
  EXPECT_EQ(u16(read_file(path("echo", "2.msg")), 188), 9);
  EXPECT_EQ(u16(read_file(path("echo", "9.msg")), 184), 2) << "9 replies to the old 3, now 2";
  // The foreign 3.msg is absent because the list has not been rescanned; 5 and 9 keep their
  // numbers since the run stopped at the occupied name.
  EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{2, 5, 9}));
  a->close();
}

}  // namespace
}  // namespace fidotest
