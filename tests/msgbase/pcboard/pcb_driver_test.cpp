// The PCBoard driver against installations the fixture script writes, and
// against its check of what the driver writes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "foundation/util/dates.h"
#include "foundation/util/ktag.h"
#include "tests/msgbase/pcboard/pcb_fixture.h"

namespace pcbtest {
namespace {

TEST_F(PcbTest, ReadsWhatTheFixtureWrote) {
  write("basic");
  start();
  ASSERT_EQ(g_exit_calls, 0) << log_text();
  PcbWide& w = *PcbWideState();
  EXPECT_EQ(w.conferences, 3u);
  EXPECT_EQ(w.bits, 5u);
  EXPECT_EQ(w.extra, 0u);
  EXPECT_EQ(w.line_end_cr, 0);
  EXPECT_TRUE(w.user_known);
  EXPECT_EQ(w.user_number, 0u);
  ASSERT_EQ(g_synced.size(), 3u);
  EXPECT_EQ(g_synced[1], (std::pair<uint32_t, std::string>{1, "C:\\PCB\\MSGS\\CONF01"}));

  TestArea& echo = conference(0);
  echo->open();
  EXPECT_EQ(echo.numbers(), (std::vector<uint32_t>{1, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(echo->lastread_index, 4u);  // last read 5
  EXPECT_EQ(echo->lastread_msgno, 5u);
  {
    Loaded m(1);
    ASSERT_EQ(echo->load_msg(m.get()), 1);
    EXPECT_STREQ(m->from_name, "ANN OTHER");
    EXPECT_STREQ(m->to_name, "ALL");
    EXPECT_STREQ(m->subject, "Welcome");
    // 0xE3 line ends survive the trim of the padding and come back as CR.
    EXPECT_STREQ(m->text, "Hello all\rSecond line\r");
    EXPECT_EQ(unix_to_iso(m->written), "2005-03-01 12:00:00");
    EXPECT_EQ(m->attr.word[0], 0u);  // sent: no UNS
    EXPECT_EQ(m->pcb_word, 2u);
    EXPECT_EQ(m->txt_length, 128u);
  }
  {
    Loaded m(3);
    ASSERT_EQ(echo->load_hdr(m.get()), 1);
    EXPECT_EQ(m->attr.word[0], ATTR_RCV);
    EXPECT_EQ(m->reply_to, 1u);
    EXPECT_EQ(m->text, nullptr);
  }
  {
    Loaded m(4);
    ASSERT_EQ(echo->load_msg(m.get()), 1);
    EXPECT_STREQ(m->to_name, "A VERY LONG ADDRESSEE NAME THAT NEEDS BOTH THE TO AND THE TO2 HEADERS X");
    EXPECT_STREQ(m->from_name, "SENDER WITH A THIRTY CHAR NAME");
    EXPECT_STREQ(m->subject, "A subject of forty characters, all told");
    EXPECT_EQ(m->scratch[KMSG_SCRATCH_PCB_EXT_FLAGS], 7);
    EXPECT_EQ(std::string(m->text).find('\xFF'), std::string::npos);
  }
  for (uint32_t n : {5u, 6u, 7u}) {
    Loaded m(n);
    ASSERT_EQ(echo->load_msg(m.get()), 1);
    EXPECT_EQ(m->pcb_word, n == 5 ? 3u : n == 6 ? 4u : 25u) << n;
  }
  {
    Loaded m(8);
    ASSERT_EQ(echo->load_hdr(m.get()), 1);
    EXPECT_EQ(m->attr.word[0], ATTR_UNS);  // '-' at 15 in an echo area
  }
  {
    Loaded m(9);
    ASSERT_EQ(echo->load_hdr(m.get()), 1);
    EXPECT_EQ(m->attr.word[0], ATTR_PVT);
    EXPECT_STREQ(reinterpret_cast<const char*>(m->scratch + KMSG_SCRATCH_PCB_PASSWORD), "SECRET");
    // The dump says that a password is there, not what it is.
    std::vector<std::string> lines = echo->dump_lines(m.get());
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    EXPECT_NE(all.find("Password  : (set)\n"), std::string::npos) << all;
    EXPECT_EQ(all.find("SECRET"), std::string::npos);
    EXPECT_EQ(all.find("53 45 43 52"), std::string::npos);  // nor in the hex lines
    EXPECT_NE(all.find("HighMsgno : 9\n"), std::string::npos);
    EXPECT_NE(all.find("Board    0 :          5 / 00000005h / 83200000h\n"), std::string::npos) << all;
  }
  // Personal mail: unread messages to one of our names after the mark.
  TestArea& pm0 = conference(0);
  pm0->scan_area_pm();
  EXPECT_EQ(std::vector<uint32_t>(pm0.pm.entries(), pm0.pm.entries() + pm0.pm.count()),
            (std::vector<uint32_t>{9}));
  EXPECT_EQ(pm0.list.count(), 0u);
  TestArea& pm2 = conference(2, AREA_LOCAL);
  pm2->scan_area_pm();
  EXPECT_EQ(pm2.pm.count(), 1u);
  EXPECT_EQ(pm2.pm.at(1), 102u);
  Loaded gone(2);
  ASSERT_EQ(echo->load_hdr(gone.get()), 1);  // the deleted copy is still readable
  EXPECT_TRUE(gone->attr.word[1] & ATTR1_DEL);
  EXPECT_LT(int32_t(gone->txt_start), 0);
  Loaded none(10);
  EXPECT_EQ(echo->load_hdr(none.get()), 0);

  TestArea& net = conference(1, AREA_NET);
  net->open();
  {
    Loaded m(1);
    ASSERT_EQ(net->load_msg(m.get()), 1);
    EXPECT_STREQ(m->to_name, "USER ONE");
    EXPECT_EQ(m->dest, (ftn_addr{2, 345, 6, 0}));
    EXPECT_EQ(m->orig, (ftn_addr{2, 345, 7, 0}));
    EXPECT_EQ(m->attr.word[0], ATTR_UNS | ATTR_CRA);
    EXPECT_STREQ(m->text, "Net text\r");
  }
  {
    Loaded m(2);
    ASSERT_EQ(net->load_hdr(m.get()), 1);
    EXPECT_STREQ(m->to_name, "SYSOP ONE");
    EXPECT_STREQ(m->from_name, "FAR AWAY");
    EXPECT_EQ(m->orig, (ftn_addr{1, 1, 2, 0}));
    EXPECT_EQ(m->dest, (ftn_addr{2, 345, 7, 0}));
    EXPECT_EQ(m->attr.word[0], ATTR_PVT | ATTR_RCV);
  }
  KMsg probe{};
  net->new_msgno(&probe);
  EXPECT_EQ(probe.msgno, 3u);
}

// Every name is found whatever its case; the stored DOS paths go through
// the drive map.
TEST_F(PcbTest, FilesAreFoundInAnyCase) {
  write("basic", {"--case", "native"});
  ASSERT_TRUE(fs::exists(pcb + "/MSGS/CONF00.IDX"));
  start();
  EXPECT_TRUE(PcbWideState()->user_known);
  TestArea& a = conference(0);
  a->open();
  EXPECT_EQ(a.list.count(), 8u);
  EXPECT_EQ(post(a, "Kim Tester", "Found\r"), 10u);
  a->lastread_index = 9;
  a->close();
  EXPECT_FALSE(fs::exists(pcb + "/msgs"));
  EXPECT_EQ(check({"--lastread", "0:0=10", "--mail", "2:0=1"}), "ok\n");
}

// The scan places the stored last-read number among the active records of
// conference 2 (100 active, 101 deleted, 102 active).
TEST_F(PcbTest, TheScanPlacesTheLastReadNumber) {
  struct Case {
    const char* mark;
    uint32_t index, msgno;
  };
  for (const Case& c : {Case{"101", 1, 102}, Case{"100", 1, 100}, Case{"99", 0, 100},
                        Case{"103", 2, 0}}) {
    SCOPED_TRACE(c.mark);
    write("basic", {"--set-lastread", std::string("0:2=") + c.mark});
    start(-1);
    TestArea& a = conference(2, AREA_LOCAL);
    a->scan_area();
    EXPECT_EQ(a.list.second_count(), 2u);
    EXPECT_EQ(a.list.count(), 0u);
    EXPECT_EQ(a->lastread_index, c.index);
    EXPECT_EQ(a->lastread_msgno, c.msgno);
    areas.clear();
    PcbExit();
  }
}

TEST_F(PcbTest, SixtyConferencesKeepTheHighOnesInUsersInf) {
  write("conf60");
  start();
  PcbWide& w = *PcbWideState();
  EXPECT_EQ(w.conferences, 60u);
  EXPECT_EQ(w.bits, 8u);
  EXPECT_EQ(w.extra, 3u);
  TestArea& c45 = conference(45);
  c45->open();
  EXPECT_EQ(c45.numbers(), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ(c45->lastread_index, 2u);  // 45 = 2, from USERS.INF
  // A message to ANN OTHER sets her mark in conference 45's bit.
  EXPECT_EQ(post(c45, "Ann Other", "For you\r"), 4u);
  c45->lastread_index = 3;
  c45->close();
  TestArea& c12 = conference(12);
  c12->open();
  EXPECT_EQ(c12->lastread_index, 1u);  // 12 = 101 (deleted): the message before 102
  EXPECT_EQ(c12->lastread_msgno, 102u);
  c12->lastread_index = 2;
  c12->close();
  EXPECT_EQ(check({"--lastread", "0:45=3", "--lastread", "0:12=102", "--lastread", "1:45=3",
                   "--mail", "1:45=1", "--mail", "0:45=1"}),
            "ok\n")
      << list();
}

class PcbLineEnds : public PcbTest, public ::testing::WithParamInterface<bool> {};

TEST_P(PcbLineEnds, WritesWhatTheFixtureChecks) {
  const bool e3 = GetParam();
  write("empty", {"--line-end", e3 ? "e3" : "cr"});
  start();
  TestArea& echo = conference(0);
  echo->open();
  EXPECT_EQ(echo.list.count(), 0u);
  // 256 bytes fill two blocks exactly; 257 need a third with 127 blanks.
  std::string t256;
  while (t256.size() < 256) t256 += "Line of text for the blocks\r";
  t256.resize(255);
  t256 += '\r';
  std::string t257 = t256.substr(0, 255) + "x\r";
  EXPECT_EQ(post(echo, "All", t256, "Exactly 256"), 1u);
  EXPECT_EQ(post(echo, "All", t257, "Exactly 257"), 2u);
  // A 70-character name needs TO and TO2; the caller's text keeps its CRs.
  KMsg m = message("A very long addressee name that needs both the TO and the TO2 headers x",
                   "A subject that is longer than twenty-five", ATTR_UNS);
  ktr_test::set_text(m, "Hello\rWorld\r");
  ASSERT_EQ(echo->save_msg(KMSG_NEW, &m), 1);
  EXPECT_EQ(m.msgno, 3u);
  EXPECT_STREQ(m.text, "Hello\rWorld\r");
  kmsg_reset(m);
  {
    Loaded back(3);
    ASSERT_EQ(echo->load_msg(back.get()), 1);
    EXPECT_STREQ(back->to_name, "A very long addressee name that needs both the TO and the TO2 headers x");
    EXPECT_STREQ(back->subject, "A subject that is longer than twenty-five");
    EXPECT_STREQ(back->text, e3 ? "Hello\rWorld\r" : "Hello\rWorld");
    EXPECT_EQ(back->attr.word[0], ATTR_UNS);
  }
  {
    Loaded one(1);
    ASSERT_EQ(echo->load_msg(one.get()), 1);
    EXPECT_EQ(one->pcb_word, 3u);
    Loaded two(2);
    ASSERT_EQ(echo->load_msg(two.get()), 1);
    EXPECT_EQ(two->pcb_word, 4u);
  }
  echo->lastread_index = 2;
  echo->close();

  TestArea& net = conference(1, AREA_NET);
  net->open();
  m = message("User One", "Netmail", ATTR_CRA | ATTR_UNS);
  m.dest = m.dest_stored = {2, 345, 6, 0};
  m.orig = m.orig_stored = {2, 345, 7, 0};
  ASSERT_EQ(ktr_test::save_with_text(net, m, "Net text\r"), 1u);
  {
    Loaded back(1);
    ASSERT_EQ(net->load_hdr(back.get()), 1);
    EXPECT_STREQ(back->to_name, "User One");
    EXPECT_EQ(back->dest, (ftn_addr{2, 345, 6, 0}));
    EXPECT_EQ(back->orig, (ftn_addr{2, 345, 7, 0}));
    EXPECT_TRUE(back->attr.word[0] & ATTR_CRA);
  }
  net->close();

  TestArea& local = conference(2, AREA_LOCAL);
  local->open();
  EXPECT_EQ(post(local, "Kim Tester", "Unread\r"), 1u);
  local->close();

  EXPECT_EQ(check({"--lastread", "0:0=2", "--mail", "2:2=1"}), "ok\n") << list();
  std::string l = list();
  EXPECT_NE(l.find("fullto=User One@2:345/6 +C [2:345/7]"), std::string::npos) << l;
  EXPECT_NE(l.find("fullto=A very long addressee name that needs both the TO and the TO2 headers x"),
            std::string::npos);
  EXPECT_NE(l.find(e3 ? "text=Hello\\xe3World\\xe3" : "text=Hello\\rWorld\\r"), std::string::npos) << l;
  EXPECT_NE(l.find("date=11-14-23"), std::string::npos) << l;  // unsent: '-' at 15
}

INSTANTIATE_TEST_SUITE_P(Settings, PcbLineEnds, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "E3" : "CR"; });

TEST_F(PcbTest, MailWaitingFollowsTheReceivedMark) {
  write("basic");
  start();
  TestArea& echo = conference(0);
  echo->open();
  {
    // An unreceived message sets the recipient's mark ...
    Loaded m(1);
    ASSERT_EQ(echo->load_hdr(m.get()), 1);
    EXPECT_EQ(echo->save_hdr(0, m.get()), 1);
  }
  EXPECT_EQ(check({"--mail", "1:0=0"}), "ok\n");  // to ALL: no such user
  {
    Loaded m(8);  // to KIM TESTER, not received
    ASSERT_EQ(echo->load_hdr(m.get()), 1);
    EXPECT_EQ(echo->save_hdr(KMSG_KEEP, m.get()), 1);
    EXPECT_EQ(check({"--mail", "2:0=1"}), "ok\n");
    // ... and a header save with KMSG_KEEP of a received one clears it.
    m->attr.word[0] |= ATTR_RCV;
    EXPECT_EQ(echo->save_hdr(KMSG_KEEP, m.get()), 1);
  }
  EXPECT_EQ(check({"--mail", "2:0=0"}), "ok\n") << list();
  Loaded m(3);  // stored '-' kept as read; received again: '-'
  ASSERT_EQ(echo->load_hdr(m.get()), 1);
  m->attr.word[0] |= ATTR_PVT;
  m->scratch[KMSG_SCRATCH_PCB_STATUS] = '%';
  EXPECT_EQ(echo->save_hdr(KMSG_KEEP, m.get()), 1);
  EXPECT_NE(list().find("msg conf=0 num=3 offset=640 status=^"), std::string::npos) << list();
  echo->close();
}

// The rewrite of a stored message with its text: a new copy under a new
// number at the end, the old one deleted, the active count as it was.
TEST_F(PcbTest, KeepRewriteOf120Becomes151) {
  write("many");
  start();
  TestArea& a = conference(0);
  a->open();
  EXPECT_EQ(a.list.count(), 150u);
  const uint64_t size = fs::file_size(pcb + "/msgs/conf00");
  Loaded m(120);
  ASSERT_EQ(a->load_msg(m.get()), 1);
  ktr_test::set_text(m.m, "Rewritten\r");
  ASSERT_EQ(a->save_msg(KMSG_KEEP, m.get()), 1);
  EXPECT_EQ(m->msgno, 120u);  // the record names the old, deleted copy
  EXPECT_EQ(a.list.at(151), 151u);
  KMsg probe{};
  a->new_msgno(&probe);
  EXPECT_EQ(probe.msgno, 152u);
  {
    Loaded n(151);
    ASSERT_EQ(a->load_msg(n.get()), 1);
    EXPECT_STREQ(n->text, "Rewritten\r");
    EXPECT_EQ(uint64_t(n->txt_start), size);
    Loaded old(120);
    ASSERT_EQ(a->load_hdr(old.get()), 1);
    EXPECT_TRUE(old->attr.word[1] & ATTR1_DEL);
    EXPECT_LT(int32_t(old->txt_start), 0);
    // Deleting the deleted copy again keeps it deleted.
    EXPECT_EQ(a->del_msg(old.get()), 1);
  }
  a->close();
  EXPECT_EQ(check({"--strict-active"}), "ok\n") << list().substr(0, 2000);
  std::string l = list();
  EXPECT_NE(l.find("high=151 low=1 active=150"), std::string::npos) << l.substr(0, 300);
  EXPECT_NE(l.find("msg conf=0 num=120 offset=-"), std::string::npos);
  EXPECT_NE(l.find("active=E2"), std::string::npos);
}

// A deleted copy stays deleted whatever is done to it next: its index
// record keeps the negated offset (never negated back into a live one) and
// its header the deleted mark, whether the record in hand was loaded before
// or after the delete.
TEST_F(PcbTest, ADeletedCopyStaysDeleted) {
  write("basic");
  start();
  TestArea& a = conference(0);
  a->open();
  // A field of message n in the fixture's listing `l`.
  auto field = [](const std::string& l, uint32_t n, const std::string& name) {
    size_t at = l.find("msg conf=0 num=" + std::to_string(n) + " ");
    if (at == std::string::npos) return std::string("<none>");
    std::string line = l.substr(at, l.find('\n', at) - at);
    size_t f = line.find(" " + name + "=");
    if (f == std::string::npos) return std::string("<none>");
    f += name.size() + 2;
    return line.substr(f, line.find(' ', f) - f);
  };
  const std::string before = list();
  struct Case {
    const char* what;
    uint32_t n;
    std::function<void(TestArea&, KMsg*)> act;  // given the record loaded first
  };
  const Case cases[] = {
      {"stored deleted, deleted again", 2, [](TestArea& t, KMsg* m) { EXPECT_EQ(t->del_msg(m), 1); }},
      {"deleted twice through one record", 1,
       [](TestArea& t, KMsg* m) {
         EXPECT_EQ(t->del_msg(m), 1);
         EXPECT_EQ(t->del_msg(m), 1);
       }},
      {"deleted meanwhile, then through the older record", 4,
       [](TestArea& t, KMsg* m) {
         Loaded other(m->msgno);
         ASSERT_EQ(t->load_hdr(other.get()), 1);
         EXPECT_EQ(t->del_msg(other.get()), 1);
         EXPECT_GT(int32_t(m->txt_start), 0);
         EXPECT_EQ(t->del_msg(m), 1);
       }},
      {"deleted, then its header saved", 5,
       [](TestArea& t, KMsg* m) {
         EXPECT_EQ(t->del_msg(m), 1);
         std::strcpy(m->subject, "After the delete");
         EXPECT_EQ(t->save_hdr(KMSG_KEEP, m), 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string offset = field(before, c.n, "offset");
    if (offset[0] == '-') offset.erase(0, 1);
    Loaded m(c.n);
    ASSERT_EQ(a->load_hdr(m.get()), 1);
    c.act(a, m.get());
    const std::string after = list();
    EXPECT_EQ(field(after, c.n, "offset"), "-" + offset);
    EXPECT_EQ(field(after, c.n, "active"), "E2");
    Loaded back(c.n);
    ASSERT_EQ(a->load_hdr(back.get()), 1);
    EXPECT_TRUE(back->attr.word[1] & ATTR1_DEL);
  }
  Loaded renamed(5);
  ASSERT_EQ(a->load_hdr(renamed.get()), 1);
  EXPECT_STREQ(renamed->subject, "After the delete");
  a->close();
  // The base header's counts are as they were.
  const std::string after = list();
  EXPECT_EQ(after.substr(0, after.find("msg conf=0")), before.substr(0, before.find("msg conf=0")));
  EXPECT_EQ(check(), "ok\n");
}

TEST_F(PcbTest, SavesTheFormatCannotHoldAreRefused) {
  write("basic");
  start();
  TestArea& a = conference(0);
  a->open();
  auto before = snapshot(pcb);
  // The header counts blocks in one byte: 255 at most.
  std::string big(255 * 128, 'x');
  EXPECT_EQ(post(a, "All", big), 0u);
  EXPECT_NE(log_text().find("blocks, and a message holds at most 255."), std::string::npos);
  Loaded none(12);
  EXPECT_EQ(a->save_hdr(KMSG_KEEP, none.get()), 0);
  EXPECT_NE(log_text().find("not saved: number 12 is not in"), std::string::npos);
  // An unlock without a lock writes nothing.
  a->unlock();
  EXPECT_EQ(snapshot(pcb), before);
  EXPECT_EQ(post(a, "All", std::string(254 * 128 - 1, 'y')), 10u);  // the most that fits
  a->close();
  EXPECT_EQ(check(), "ok\n");
}

TEST_F(PcbTest, AnUnknownUserWritesNoUserFile) {
  write("basic");
  kmb_settings.user_names = {"Not There"};
  start(-1);
  EXPECT_FALSE(PcbWideState()->user_known);
  EXPECT_NE(log_text().find("User \"Not There\" not found in "), std::string::npos);
  const std::string users = read_file(pcb + "/main/users");
  const std::string inf = read_file(pcb + "/main/users.inf");
  TestArea& a = conference(0);
  a->open();
  EXPECT_EQ(a->lastread_index, 0u);  // nothing of user 0's
  a->lastread_index = 3;
  a->close();
  EXPECT_EQ(read_file(pcb + "/main/users"), users);
  EXPECT_EQ(read_file(pcb + "/main/users.inf"), inf);
}

TEST_F(PcbTest, UserFilesAreNeverCreated) {
  write("basic");
  fs::remove(pcb + "/main/users");
  start(0);
  TestArea& a = conference(0);
  a->open();
  a->lastread_index = 2;
  EXPECT_EQ(post(a, "Kim Tester", "Hello\r"), 10u);
  a->close();
  EXPECT_FALSE(fs::exists(pcb + "/main/users"));
  EXPECT_NE(log_text().find("is missing; no last-read numbers or mail-waiting marks are written."),
            std::string::npos);
  EXPECT_EQ(g_exit_calls, 0);
}

// The user files stay open while any area needs them; each area its own slot.
TEST_F(PcbTest, UserFilesAndSlotsBelongToTheAreasThatUseThem) {
  write("basic", {"--long-line"});  // line 7 of 400 characters moves no line number
  start();
  EXPECT_EQ(PcbWideState()->conferences, 3u);
  TestArea& zero = conference(0);
  TestArea& two = conference(2, AREA_LOCAL);
  zero->open();
  two->open();
  zero->lastread_index = 8;  // 9
  zero->close();             // the first close: the files stay for the other area
  EXPECT_EQ(post(two, "Kim Tester", "Still open\r"), 103u);
  two->lastread_index = 3;
  two->close();
  EXPECT_EQ(check({"--lastread", "0:0=9", "--lastread", "0:2=103", "--mail", "2:2=1"}), "ok\n");
  EXPECT_EQ(PcbWideState()->user_file_opens, 0);

  PcbWideOpen();
  TestArea& one = conference(1, AREA_NET);
  one->scan_area();
  EXPECT_EQ(one.list.second_count(), 2u);
  EXPECT_EQ(PcbWideState()->user_file_opens, 1);
  PcbWideClose();
  ktr_test::open_and_close_past_the_depth(one);
  EXPECT_NE(log_text().find("Trying to open a PCBoard msgbase more than twice."), std::string::npos);
  EXPECT_EQ(PcbWideState()->user_file_opens, 0);

  // An area open across the end of its kind keeps what it uses.
  g_exit_kind = 0;
  zero->open();
  PcbExit();
  Loaded m(1);
  EXPECT_EQ(zero->load_hdr(m.get()), 1);
  zero->close();
}

TEST_F(PcbTest, PcboardNamesTheDirectoryAndAMissingPcboardDatIsFatal) {
  start();
  EXPECT_EQ(g_exit_kind, 1);
  EXPECT_NE(log_text().find("Configured for PCBoard, but can't find it."), std::string::npos);
  EXPECT_NE(log_text().find("Add or correct the PCBOARDPATH keyword."), std::string::npos);
  // PCBOARD in the environment, a DOS path, takes the place of the setting.
  write("basic", {"--relative-users"});
  g_exit_kind = 0;
  setenv("PCBOARD", "C:\\PCB", 1);
  PcbInit("/nowhere", -1);
  unsetenv("PCBOARD");
  ASSERT_NE(PcbWideState(), nullptr);
  EXPECT_EQ(g_exit_kind, 0);
  EXPECT_EQ(PcbWideState()->conferences, 3u);
  EXPECT_TRUE(PcbWideState()->user_known);  // USERS joined with the directory
  EXPECT_EQ(PcbWideState()->users_path, "C:/PCB/USERS");
  // The areas' use of the user files goes by the joined paths too.
  TestArea& a = conference(0);
  a->open();
  EXPECT_EQ(a->lastread_index, 4u);
  a->lastread_index = 2;
  a->close();
  EXPECT_EQ(check({"--lastread", "0:0=3"}), "ok\n");
}

// A conference the installation does not list has no bits in USERS.INF:
// the recipient's flag is set, nothing lands in the record's other fields.
TEST_F(PcbTest, AConferencePastTheListTouchesNoCompanionRecord) {
  write("basic");
  start();
  const std::string inf = read_file(pcb + "/main/users.inf");
  TestArea& a = add_area("C7", AREA_ECHO, MT_PCBOARD, "C:\\PCB\\MSGS\\CONF07");
  a->board = 7;
  a->open();
  EXPECT_EQ(post(a, "Kim Tester", "Where?\r"), 1u);
  a->close();
  EXPECT_EQ(read_file(pcb + "/main/users.inf"), inf);
  EXPECT_NE(list().find("user num=2 name=KIM TESTER inuse=N mailflag=1"), std::string::npos);
  // A conference that nothing gave a message file stays empty.
  TestArea& nowhere = add_area("C9", AREA_ECHO, MT_PCBOARD, "");
  nowhere->board = 9;
  nowhere->open();
  EXPECT_EQ(nowhere.list.count(), 0u);
  EXPECT_EQ(post(nowhere, "All", "Lost?\r"), 0u);
  nowhere->close();
  EXPECT_NE(log_text().find("PCBoard conference 9 (C9) has no message file"), std::string::npos);
  EXPECT_EQ(g_exit_calls, 0);
}

}  // namespace
}  // namespace pcbtest
