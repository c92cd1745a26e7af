// The Ezycom driver against installations of both format versions that the
// fixture script writes, and against its check of what the driver writes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/dates.h"
#include "foundation/util/ktag.h"
#include "foundation/util/paths.h"
#include "tests/msgbase/ezycom/ezycom_fixture.h"

namespace ezytest {
namespace {

class EzycomVersions : public EzycomTest, public ::testing::WithParamInterface<const char*> {
 protected:
  bool v110() const { return std::string(GetParam()) == "1.10"; }
  uint32_t high_board() const { return v110() ? 1500 : 1005; }
};

TEST_P(EzycomVersions, ReadsWhatTheFixtureWrote) {
  write("basic", {"--version", GetParam()});
  start();
  ASSERT_EQ(g_exit_calls, 0) << log_text();
  EXPECT_EQ(EzycomWideState()->version, v110() ? 110 : 102);
  EXPECT_EQ(EzycomWideState()->user_number, 0u);

  TestArea& echo = board(1);
  echo->open();
  EXPECT_EQ(echo.numbers(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));  // deleted 2 listed too
  // LASTCOMB holds 6: message 5 was the last one read.
  EXPECT_EQ(echo->lastread_index, 5u);
  EXPECT_EQ(echo->lastread_msgno, 5u);
  {
    Loaded m(1);
    ASSERT_EQ(echo->load_msg(m.get()), 1);
    EXPECT_STREQ(m->from_name, "Ann Other");
    EXPECT_STREQ(m->to_name, "All");
    EXPECT_STREQ(m->subject, "Welcome");
    EXPECT_EQ(m->replies[0], 3u);
    EXPECT_EQ(m->orig, (ftn_addr{2, 250, 1, 0}));
    EXPECT_EQ(unix_to_iso(m->written), "2005-03-01 12:00:00");
    EXPECT_EQ(m->arrived, 0u);
    EXPECT_STREQ(m->text, "Hello all\rSecond line\r");
    EXPECT_EQ(m->txt_length, 23u);
    EXPECT_EQ(m->attr.word[0], ATTR_LOC);
  }
  {
    Loaded m(2);
    ASSERT_EQ(echo->load_hdr(m.get()), 1);
    EXPECT_TRUE(m->attr.word[1] & ATTR1_DEL);
    EXPECT_EQ(m->text, nullptr);
  }
  {
    Loaded m(3);
    ASSERT_EQ(echo->load_hdr(m.get()), 1);
    EXPECT_EQ(m->attr.word[0], ATTR_PVT | ATTR_RCV);
    EXPECT_EQ(m->reply_to, 1u);
    EXPECT_EQ(unix_to_iso(m->written), "1999-12-31 23:59:58");
    EXPECT_EQ(unix_to_iso(m->arrived), "2000-01-01 00:00:02");
  }
  {
    Loaded m(4);
    ASSERT_EQ(echo->load_msg(m.get()), 1);
    EXPECT_EQ(m->attr.word[0], ATTR_LOC | ATTR_UNS);  // unmoved echomail
    EXPECT_EQ(std::strlen(m->text), 5625u);
    EXPECT_EQ(std::string(m->text, 8), "\x01MSGID: ");
  }
  {
    Loaded m(6);
    ASSERT_EQ(echo->load_hdr(m.get()), 1);
    EXPECT_EQ(m->attr.word[0], ATTR_LOK);
    EXPECT_EQ(m->cost, 7u);
  }
  {
    // The text read is capped at the maximum message size.
    kmb_settings.max_msg_size = 100;
    Loaded m(4);
    ASSERT_EQ(echo->load_msg(m.get()), 1);
    EXPECT_EQ(std::strlen(m->text), 100u);
    kmb_settings.max_msg_size = 512000;
  }
  // One past the header file: no message (not a record of zeros), and a
  // rewrite of it writes nothing.
  Loaded past(7);
  EXPECT_EQ(echo->load_hdr(past.get()), 0);
  auto before = snapshot(ezy);
  std::strcpy(past->to_name, "Nobody");
  EXPECT_EQ(echo->save_hdr(KMSG_KEEP, past.get()), 0);
  EXPECT_EQ(snapshot(ezy), before);
  EXPECT_NE(log_text().find("not saved: number 7 is not in board 1 (B1)."), std::string::npos);

  TestArea& net = board(2, AREA_NET);
  net->open();
  EXPECT_EQ(net.numbers().size(), 3u);
  struct Want {
    uint32_t n, attr;
  };
  for (Want w : {Want{1, ATTR_PVT | ATTR_LOC | ATTR_UNS | ATTR_KS | ATTR_CRA},
                 // Unmoved with NetAttr "sent" is still unsent.
                 Want{2, ATTR_UNS | ATTR_SNT},
                 Want{3, ATTR_ATT | ATTR_FRQ | ATTR_RRQ | ATTR_ARQ | ATTR_RRC}}) {
    Loaded m(w.n);
    ASSERT_EQ(net->load_hdr(m.get()), 1);
    EXPECT_EQ(m->attr.word[0], w.attr) << w.n;
  }
  Loaded n1(1);
  ASSERT_EQ(net->load_hdr(n1.get()), 1);
  EXPECT_EQ(n1->dest, (ftn_addr{1, 1, 2, 3}));
  EXPECT_EQ(n1->cost, 25u);

  for (uint32_t b : {17u, 250u, high_board()}) {
    TestArea& a = board(b);
    a->open();
    EXPECT_EQ(a.list.count(), b == 17 ? 2u : 1u) << b;
    Loaded m(1);
    ASSERT_EQ(a->load_msg(m.get()), 1) << b;
    a->close();
  }
  // Board 250's value 1 means nothing read.
  TestArea& b250 = board(250);
  b250->scan_area();
  EXPECT_EQ(b250->lastread_index, 0u);
  EXPECT_EQ(b250.list.second_count(), 1u);
  EXPECT_EQ(b250.list.count(), 0u);
}

TEST_P(EzycomVersions, WritesWhatTheFixtureChecks) {
  write("empty", {"--version", GetParam()});
  start();
  ASSERT_EQ(g_exit_calls, 0) << log_text();
  TestArea& echo = board(1);
  echo->open();
  EXPECT_EQ(echo.list.count(), 0u);
  KMsg probe{};
  echo->new_msgno(&probe);
  EXPECT_EQ(probe.msgno, 1u);
  EXPECT_EQ(post(echo, "Kim Tester", "First\rText\r", "One", ATTR_LOC | ATTR_UNS), 1u);
  EXPECT_EQ(post(echo, "All", "Second\r", "Two"), 2u);
  EXPECT_EQ(echo.numbers(), (std::vector<uint32_t>{1, 2}));
  // The board's pair appeared in lower case in a new AREA directory.
  const std::string pair = v110() ? "area1/mh00001.bbs" : "area1/msgh001.bbs";
  EXPECT_TRUE(fs::exists(msgbase + "/" + pair));
  // Each save adds one MSGFAST record and refreshes MSGEXPRT and MSGCOUNT.
  EXPECT_EQ(fs::file_size(msgbase + "/msgfast.bbs"), 2u * 8);
  std::string count = read_file(msgbase + "/msgcount.bbs");
  ASSERT_EQ(count.size(), 2u);
  EXPECT_EQ(count, std::string("\x02\x00", 2));
  EXPECT_EQ(read_file(msgbase + "/msgexprt.bbs"), "\x01");

  {
    // A header rewrite in place; a longer text goes to the end of the text
    // file, a shorter one stays where it was.
    Loaded m(1);
    ASSERT_EQ(echo->load_msg(m.get()), 1);
    EXPECT_EQ(m->txt_start, 0u);
    EXPECT_EQ(m->txt_length, 12u);  // the NUL counted
    m->attr.word[0] |= ATTR_RCV;
    m->attr.word[0] &= ~ATTR_UNS;
    EXPECT_EQ(echo->save_hdr(KMSG_KEEP, m.get()), 1);
    ktr_test::set_text(m.m, "First, now longer\r");
    EXPECT_EQ(echo->save_msg(KMSG_KEEP, m.get()), 1);
    EXPECT_GT(m->txt_start, 0u);
    uint32_t grown_at = m->txt_start;
    ktr_test::set_text(m.m, "Short\r");
    EXPECT_EQ(echo->save_msg(KMSG_KEEP, m.get()), 1);
    EXPECT_EQ(m->txt_start, grown_at);
  }
  {
    Loaded m(2);
    ASSERT_EQ(echo->load_hdr(m.get()), 1);
    m->attr.word[1] |= ATTR1_DEL;
    EXPECT_EQ(echo->del_msg(m.get()), 1);
  }
  EXPECT_EQ(fs::file_size(msgbase + "/msgfast.bbs"), 6u * 8);
  echo->lastread_index = 1;
  echo->close();

  // Netmail keeps points; unsent is unmoved netmail there.
  TestArea& net = board(2, AREA_NET);
  net->open();
  KMsg m{};
  std::strcpy(m.from_name, "Sysop One");
  std::strcpy(m.to_name, "Far Away");
  std::strcpy(m.subject, "Out");
  m.orig = {2, 250, 1, 5};
  m.dest = {1, 1, 2, 3};
  m.written = 1700000000;
  m.attr.word[0] = ATTR_LOC | ATTR_UNS | ATTR_PVT | ATTR_CRA | ATTR_KS;
  ASSERT_EQ(ktr_test::save_with_text(net, m, "\x01INTL 1:1/2 2:250/1\rHi\r"), 1u);
  std::strcpy(m.from_name, "Sysop One");
  std::strcpy(m.to_name, "Sysop One");
  std::strcpy(m.subject, "Out");
  m.reply_to = 1;
  m.attr.word[0] = ATTR_RCV;
  ASSERT_EQ(ktr_test::save_with_text(net, m, "Back\r"), 2u);
  net->close();
  TestArea& high = board(high_board());
  high->open();
  EXPECT_EQ(post(high, "All", "High\r"), 1u);
  high->close();

  EXPECT_EQ(check({"--lastread", "0:1=2"}), "ok\n") << list();
  std::string l = list();
  EXPECT_NE(l.find("msg board=1 num=1 from=Sysop One to=Kim Tester subj=One msgattr=50 netattr=00"),
            std::string::npos)
      << l;
  EXPECT_NE(l.find("length=7 text=Short\\r"), std::string::npos) << l;
  EXPECT_NE(l.find("msg board=1 num=2 from=Sysop One to=All subj=Two msgattr=41"), std::string::npos);
  EXPECT_NE(l.find("msg board=2 num=1 from=Sysop One to=Far Away subj=Out msgattr=4A netattr=09 "
                   "extattr=00 prev=0 next=0 orig=2:250/1.5 dest=1:1/2.3"),
            std::string::npos)
      << l;
  EXPECT_NE(l.find("msg board=2 num=2 from=Sysop One to=Sysop One subj=Out msgattr=10 netattr=00 "
                   "extattr=00 prev=1"),
            std::string::npos)
      << l;
  EXPECT_NE(l.find("written=2023-11-14 22:13:20"), std::string::npos) << l;
  EXPECT_NE(l.find("exported 1,2," + std::to_string(high_board())), std::string::npos) << l;
  // Five new messages: the posted count reaches USERSEXT.BBS at the close.
  EXPECT_NE(l.find("user num=0 name=Sysop One deleted=0 posted=5"), std::string::npos) << l;
}

INSTANTIATE_TEST_SUITE_P(Versions, EzycomVersions, ::testing::Values("1.02", "1.10"),
                         [](const auto& info) {
                           return std::string(info.param) == "1.10" ? "V110" : "V102";
                         });

TEST(EzycomFormat, BoardNamesAndLastReadPlaces) {
  struct Case {
    int version;
    uint32_t board;
    const char* dir;
    const char* header;
    const char* text;
  };
  for (const Case& c : {Case{102, 5, "AREA1", "MSGH005.BBS", "MSGT005.BBS"},
                        Case{102, 250, "AREA3", "MSGH250.BBS", "MSGT250.BBS"},
                        Case{102, 1000, "AREA10", "MSGH100.BBS", "MSGT100.BBS"},
                        Case{102, 1005, "AREA11", "MSGH100.BBS", "MSGT100.BBS"},
                        Case{110, 5, "AREA1", "MH00005.BBS", "MT00005.BBS"},
                        Case{110, 1536, "AREA16", "MH01536.BBS", "MT01536.BBS"}}) {
    EzyBoardFiles f = ezy_board_files(c.version, c.board);
    EXPECT_EQ(f.dir, c.dir) << c.board;
    EXPECT_EQ(f.header, c.header) << c.board;
    EXPECT_EQ(f.text, c.text) << c.board;
  }
  // Board 1000 (AREA10) and 1005 (AREA11) name MSGH100 in different places.
  EXPECT_NE(ezy_board_files(102, 1000).pair, ezy_board_files(102, 1005).pair);
  EXPECT_EQ(ezy_board_files(102, 1001).pair, ezy_board_files(102, 1009).pair);
  EXPECT_EQ(ezy_lastcomb_offset(110, 2, 17), 6564u);
  EXPECT_EQ(ezy_lastcomb_offset(102, 1, 1), 64u * 34 + 2);
}

TEST_F(EzycomTest, StartFindsTheVersionAndTheUser) {
  // CONFIG.EZY says 1.02, CONFIG.3 says 1.10; EZY holds a DOS path and an
  // option after a blank.
  write("task");
  set_drive_map('C', dir);
  setenv("EZY", "C:\\EZY /X", 1);
  start();
  EXPECT_EQ(EzycomWideState()->version, 102);
  EzycomExit();
  setenv("TASK", "3", 1);
  start();
  EXPECT_EQ(EzycomWideState()->version, 110);
  EXPECT_EQ(EzycomWideState()->boards, 1536);
  EzycomExit();

  // A user not in USERS.BBS is added, with an extension record of its own.
  // (USERSEXT.BBS has the records of version 1.10, as CONFIG.3 says.)
  kmb_settings.user_names = {"New Comer"};
  const auto ext_before = fs::file_size(userbase + "/usersext.bbs");
  start();
  EXPECT_EQ(EzycomWideState()->user_number, 4u);
  EXPECT_NE(log_text().find("User \"New Comer\" not found in "), std::string::npos);
  EXPECT_NE(log_text().find("Now added with user number 4."), std::string::npos);
  EXPECT_EQ(fs::file_size(userbase + "/usersext.bbs"), ext_before + 320);
  char pattern[128] = "new*";
  TestArea& a = board(1);
  EXPECT_EQ(a->user_lookup(pattern), pattern);
  EXPECT_STREQ(pattern, "New Comer");
  EzycomExit();
  unsetenv("TASK");
  // Without a configuration file the base is taken for version 1.02.
  fs::remove(ezy + "/config.ezy");
  start(0);
  EXPECT_EQ(EzycomWideState()->version, 102);
  clear_drive_map();
}

// Names are found whatever their case; the names the driver makes up are
// created in lower case beside them.
TEST_F(EzycomTest, BoardFilesAreFoundInAnyCase) {
  write("basic", {"--case", "native"});
  ASSERT_TRUE(fs::exists(ezy + "/MSGBASE/AREA1/MH00001.BBS"));
  msgbase = ezy + "/MSGBASE";
  userbase = ezy + "/USERBASE";
  start();
  TestArea& a = board(1);
  a->open();
  EXPECT_EQ(a.list.count(), 6u);
  EXPECT_EQ(a->lastread_index, 5u);
  EXPECT_EQ(post(a, "All", "Seven\r"), 7u);
  a->close();
  TestArea& b = board(5);
  b->open();
  EXPECT_EQ(post(b, "All", "Five\r"), 1u);
  b->close();
  EXPECT_TRUE(fs::exists(msgbase + "/AREA1/mh00005.bbs"));
  EXPECT_FALSE(fs::exists(msgbase + "/area1"));
  EXPECT_EQ(check(), "ok\n");
}

// Boards that would share files, or whose last-read value would land in the
// next user's record, are reported and left alone.
TEST_F(EzycomTest, BoardsWithoutFilesOfTheirOwnAreRefused) {
  write("basic", {"--version", "1.02"});
  start(0);
  auto before = snapshot(ezy);
  TestArea& first = board(1005);
  first->open();
  EXPECT_EQ(first.list.count(), 1u);
  first->close();
  for (uint32_t b : {1002u, 1025u, 0u}) {
    TestArea& a = board(b);
    a->open();
    EXPECT_EQ(a.list.count(), 0u) << b;
    EXPECT_EQ(post(a, "All", "Lost?\r"), 0u) << b;
    Loaded m(1);
    EXPECT_EQ(a->load_msg(m.get()), 0) << b;
    a->close();
  }
  const std::string log = log_text();
  EXPECT_NE(log.find("Ezycom board 1002 (B1002) cannot be used: its files AREA11\\MSGH100.BBS "
                     "belong to board 1005."),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Ezycom board 1025 (B1025) cannot be used: the base has boards 1 to 1024 only."),
            std::string::npos);
  EXPECT_EQ(g_exit_calls, 0);
  // Only the first board's own last-read value changed.
  auto after = snapshot(ezy);
  after.erase("userbase/lastcomb.bbs");
  before.erase("userbase/lastcomb.bbs");
  EXPECT_EQ(after, before);
}

TEST_F(EzycomTest, NumbersEndBelowSixteenBits) {
  write("near-limit");
  start(0);
  TestArea& a = board(1);
  a->open();
  EXPECT_EQ(a.list.count(), 65534u);
  EXPECT_EQ(a->lastread_index, 65533u);
  auto before = snapshot(ezy);
  EXPECT_EQ(post(a, "All", "One too many\r"), 0u);
  EXPECT_NE(log_text().find("is full: its numbers end at 65534."), std::string::npos);
  EXPECT_EQ(snapshot(ezy), before);
  EXPECT_EQ(g_exit_calls, 0);
  a->lastread_index = 65534;
  a->close();
  EXPECT_EQ(check({"--lastread", "0:1=65535"}), "ok\n");
}

// Each area holds its own slot, closed in any order, and outlives the end of
// its kind.
TEST_F(EzycomTest, SlotsAndStateBelongToTheirAreas) {
  write("basic");
  start(0);
  TestArea& one = board(1);
  TestArea& two = board(2, AREA_NET);
  TestArea& three = board(17);
  one->open();
  two->open();
  one->close();   // not the last one attached
  three->open();  // would reuse the record still in use by a depth count
  EXPECT_EQ(post(two, "Far Away", "Still mine\r"), 4u);
  EXPECT_EQ(post(three, "All", "And mine\r"), 3u);
  EXPECT_NE(two->data, three->data);
  EzycomExit();
  Loaded m(4);
  ASSERT_EQ(two->load_msg(m.get()), 1);
  EXPECT_STREQ(m->text, "Still mine\r");
  two->close();
  three->close();
  EXPECT_EQ(check(), "ok\n");
}

TEST_F(EzycomTest, OpenDepthDumpAndSuspend) {
  write("basic");
  start(0);
  TestArea& a = board(1);
  ktr_test::open_and_close_past_the_depth(a);
  EXPECT_NE(log_text().find("Trying to open a Ezycom msgbase more than twice."), std::string::npos);
  g_exit_kind = 0;
  a->open();
  Loaded m(3);
  std::vector<std::string> lines = a->dump_lines(m.get());
  ASSERT_GE(lines.size(), 30u);
  EXPECT_EQ(lines[0], "Hexdump of Ezycom-style message header and text");
  EXPECT_EQ(lines[5], "From     : Sysop One                          ");
  EXPECT_EQ(lines[10], "Reply    : 1  See : 0");
  EXPECT_EQ(lines[12], "MsgAttr  : 18h (00011000b)");
  EXPECT_EQ(lines[15].substr(0, 30), "PostDate : 1999-12-31 23:59:58");
  EXPECT_EQ(lines[19], "UserRecno: 0 (Sysop One)");
  EXPECT_EQ(lines.back().substr(0, 7), "00B0   ");  // the last 10 bytes
  EXPECT_STREQ(m->text, "Thanks\r");
  a->lastread_index = 2;
  a->suspend();
  EXPECT_EQ(check({"--lastread", "0:1=3"}), "ok\n");
  a->resume();
  EXPECT_EQ(post(a, "All", "After resume\r"), 7u);
  a->close();
}

}  // namespace
}  // namespace ezytest
