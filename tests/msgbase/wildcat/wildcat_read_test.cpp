// Reading conferences the fixture script wrote: every header field, the
// moved copy skipped, kludge NULs shown as ^A, the message flags and the
// unsent rule, the day-number dates, the last-read entries of two users, a
// scan of a closed area beside an open one, and the dump.
#include <algorithm>
#include <filesystem>

#include "wildcat_fixture.h"

#include "foundation/util/dates.h"
#include "foundation/util/ktag.h"

namespace wctest {
namespace {

class WildcatRead : public WildcatTest {};

uint32_t at(int y, int mo, int d, int h, int mi, int s) {
  return uint32_t(fields_to_unix(y, mo - 1, d - 1, h, mi, s));
}

TEST_F(WildcatRead, WhatTheFixtureWroteLoadsFieldByField) {
  write_scenario("basic");
  TestArea& a = make_area("main", AREA_ECHO);
  a->open();
  EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{1, 2, 3, 5, 6, 7}));
  EXPECT_EQ(a->lastread_index, 3u);  // user 0's entry: 3
  EXPECT_EQ(a->lastread_msgno, 3u);

  Loaded m1(1);
  ASSERT_EQ(a->load_msg(m1.get()), 1);
  EXPECT_STREQ(m1->from_name, "ANN OTHER");
  EXPECT_STREQ(m1->to_name, "ALL");
  EXPECT_STREQ(m1->subject, "Welcome");
  EXPECT_STREQ(m1->text, "Hello all\rSecond line\r");
  EXPECT_EQ(m1->txt_length, 22u);
  EXPECT_EQ(m1->written, at(2005, 3, 1, 12, 0, 0));  // day 38410, time 43201
  EXPECT_EQ(m1->received, 0u);
  EXPECT_EQ(m1->attr.word[0], ATTR_LOC);  // not unsent: an echo area
  EXPECT_EQ(m1->attr.word[1], 0x8000000u);  // flag 0x100: replied
  EXPECT_EQ(kmsg_scratch_text(m1.m, KMSG_SCRATCH_WCAT_NETWORK, 9), "FTSC");

  Loaded m2(2);
  ASSERT_EQ(a->load_hdr(m2.get()), 1);
  EXPECT_EQ(m2->attr.word[1], ATTR1_DEL);  // flag 0x200
  EXPECT_EQ(m2->text, nullptr);

  // Message 3 was moved once: the index reaches the new copy only.
  Loaded m3(3);
  ASSERT_EQ(a->load_msg(m3.get()), 1);
  EXPECT_STREQ(m3->text, "Thanks, and a longer answer now\r");
  EXPECT_EQ(m3->reply_to, 1u);
  EXPECT_EQ(m3->attr.word[0], ATTR_LOC | ATTR_PVT | ATTR_RCV);
  EXPECT_EQ(m3->received, at(2005, 3, 2, 8, 0, 0));

  Loaded m6(6);
  ASSERT_EQ(a->load_msg(m6.get()), 1);
  std::string six = m6->text;
  EXPECT_EQ(six.rfind("\x01MSGID: 2:345/6 1a2b3c4d\r\x01PID: fixture\rLine 0000", 0), 0u) << six.substr(0, 60);
  EXPECT_EQ(six.size(), 3000u + 39u);
  EXPECT_EQ(six.find('\0'), std::string::npos);

  Loaded m7(7);
  ASSERT_EQ(a->load_msg(m7.get()), 1);
  EXPECT_EQ(m7->attr.word[0], ATTR_LOC | ATTR_SNT | ATTR_RRC);
  EXPECT_EQ(m7->attr.word[1], 0x1000000u | 0x2000000u | 0x4000000u | 0x400000u);
  EXPECT_EQ(m7->written, at(1999, 12, 31, 23, 59, 59));
  EXPECT_EQ(m7->cost, 12u);
  EXPECT_EQ(kmsg_scratch_text(m7.m, KMSG_SCRATCH_WCAT_FROM_TITLE, 11), "Tester");
  EXPECT_EQ(kmsg_scratch_text(m7.m, KMSG_SCRATCH_WCAT_TO_TITLE, 11), "Sysop");
  EXPECT_EQ(kmsg_scratch_u32(m7.m, KMSG_SCRATCH_WCAT_FROM_ID), 42u);
  EXPECT_EQ(kmsg_scratch_u32(m7.m, KMSG_SCRATCH_WCAT_TO_ID), 1u);
  EXPECT_EQ(kmsg_scratch_text(m7.m, KMSG_SCRATCH_WCAT_INT_ATTACH, 13), "FILE.ZIP");
  EXPECT_EQ(kmsg_scratch_text(m7.m, KMSG_SCRATCH_WCAT_EXT_ATTACH, 13), "EXT.ARC");
  EXPECT_EQ(kmsg_scratch_u32(m7.m, KMSG_SCRATCH_WCAT_PREV_UNREAD), 3u);
  EXPECT_EQ(kmsg_scratch_u32(m7.m, KMSG_SCRATCH_WCAT_NEXT_UNREAD), 5u);
  for (int i = 0; i < 20; ++i)
    EXPECT_EQ(m7->scratch[KMSG_SCRATCH_WCAT_RESERVED + i], uint8_t(i * 7 + 5 * 31 + 3)) << i;

  // A number the index does not hold loads nothing.
  Loaded gone(4);
  EXPECT_EQ(a->load_msg(gone.get()), 0);
  a->close();
  EXPECT_EQ(g_exit_calls, 0);
}

TEST_F(WildcatRead, NetmailAddressesAndTheUnsentRule) {
  write_scenario("basic");
  TestArea& a = make_area("netmail", AREA_NET);
  a->open();
  struct Case {
    uint32_t n;
    bool unsent;
  };
  for (const Case c : {Case{1, true}, Case{2, false}, Case{3, false}}) {
    Loaded m(c.n);
    ASSERT_EQ(a->load_hdr(m.get()), 1);
    EXPECT_EQ((m->attr.word[0] & ATTR_UNS) != 0, c.unsent) << c.n;
  }
  Loaded m(1);
  ASSERT_EQ(a->load_msg(m.get()), 1);
  EXPECT_EQ(m->orig, (ftn_addr{2, 345, 7, 0}));
  EXPECT_EQ(m->dest, (ftn_addr{1, 1, 2, 3}));
  EXPECT_EQ(m->orig_stored, m->orig);
  EXPECT_EQ(m->dest_stored, m->dest);
  EXPECT_STREQ(m->text, "\x01INTL 1:1/2 2:345/7\rNet text\r");
  Loaded in(3);
  ASSERT_EQ(a->load_hdr(in.get()), 1);
  EXPECT_EQ(in->received, at(2005, 3, 3, 10, 11, 12));
  a->close();
}

// The last-read file holds a uint32 per user at user * 4, read and written
// alike: user 3's entry is its own, not half of user 1's.
TEST_F(WildcatRead, LastReadEntriesOfUsersZeroAndThree) {
  write_scenario("basic");
  for (int user : {0, 3}) {
    SCOPED_TRACE(user);
    WCatExit();
    WCatInit(user);
    TestArea& a = make_area("main", AREA_ECHO);
    a->open();
    EXPECT_EQ(a->lastread_msgno, user == 0 ? 3u : 6u);
    EXPECT_EQ(a->lastread_index, user == 0 ? 3u : 5u);
    a->lastread_index = user == 0 ? 4u : 6u;  // messages 5 and 7
    a->close();
  }
  EXPECT_TRUE(check({"--lastread", "0:main=5", "--lastread", "3:main=7"}).ok)
      << check({"--lastread", "0:main=5", "--lastread", "3:main=7"}).text;
  WCatExit();
  WCatInit(3);
  TestArea& again = make_area("main", AREA_ECHO);
  again->scan_area();
  EXPECT_EQ(again.list.second_count(), 6u);
  EXPECT_EQ(again->lastread_index, 6u);
  EXPECT_EQ(again->lastread_msgno, 7u);
}

// A last-read file that cannot be opened for the close's write is logged,
// and nothing else is lost.
TEST_F(WildcatRead, ALastReadFileThatDoesNotOpenIsLogged) {
  write_scenario("basic");
  std::filesystem::remove(base("main") + ".lrd");
  std::filesystem::create_directory(base("main") + ".lrd");
  TestArea& a = make_area("main");
  a->open();
  EXPECT_EQ(a->lastread_index, 0u);
  a->close();
  const std::string log = log_text();
  const std::string line = "The WildCat! last-read file could not be opened.";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(g_exit_calls, 0);
}

// The area-list scan of a closed area works in a slot of its own: the open
// area keeps its index, and the closed one is given back afterwards.
TEST_F(WildcatRead, ScanOfAClosedAreaLeavesTheOpenOneAlone) {
  write_scenario("basic");
  TestArea& open = make_area("main", AREA_ECHO);
  TestArea& closed = make_area("netmail", AREA_NET);
  open->open();
  closed->scan_area_pm();
  EXPECT_EQ(closed.list.second_count(), 3u);
  EXPECT_EQ(closed.list.count(), 0u);
  EXPECT_EQ(closed->lastread_index, 1u);
  EXPECT_EQ(closed->data, nullptr);
  EXPECT_EQ(open.numbers(), (std::vector<uint32_t>{1, 2, 3, 5, 6, 7}));
  EXPECT_EQ(text_of(open, 7), "Flags and fields\r");
  KMsg n{};
  open->new_msgno(&n);
  EXPECT_EQ(n.msgno, 8u);
  open->close();
}

TEST_F(WildcatRead, ANewConferenceAndItsFirstMessage) {
  write_scenario("empty");
  TestArea& a = make_area("fresh", AREA_ECHO);
  a->open();
  EXPECT_EQ(a.list.count(), 0u);
  EXPECT_EQ(read_file(base("fresh") + ".ix"), std::string("\x06\0\0\0\x01\0", 6));
  KMsg n{};
  a->new_msgno(&n);
  EXPECT_EQ(n.msgno, 1u);
  EXPECT_EQ(post(a, "Ann Other", "First\r"), 1u);
  EXPECT_EQ(read_file(base("fresh") + ".ix").substr(0, 6), std::string("\x06\0\x01\0\x02\0", 6));
  a->close();
  ScriptOut l = list();
  EXPECT_EQ(l.field("area=fresh", "count"), "1") << l.text;
  EXPECT_EQ(l.field("msg area=fresh num=1", "to"), "ANN OTHER");
  EXPECT_EQ(l.field("msg area=fresh num=1", "network"), "FTSC");
  EXPECT_TRUE(check().ok) << check().text;
}

TEST_F(WildcatRead, TheDumpShowsTheStoredHeader) {
  std::vector<std::string> lines;
  write_scenario("basic");
  TestArea& a = make_area("main", AREA_ECHO);
  a->open();
  KMsg m{};
  m.msgno = 7;
  lines = a->dump_lines(&m);
  ASSERT_FALSE(lines.empty());
  auto has = [&](const std::string& l) {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  };
  EXPECT_EQ(lines[0], "Hexdump of WildCat! message header and text");
  EXPECT_TRUE(has("MagicNumber: 001A1A1Bh"));
  EXPECT_TRUE(has("MsgNumber  : 7"));
  EXPECT_TRUE(has("Orig       : KIM TESTER"));
  EXPECT_TRUE(has("OrigTitle  : Tester"));
  EXPECT_TRUE(has("OrigUserID : 42"));
  EXPECT_TRUE(has("Network    : FTSC"));
  const int day = date_to_days(1999, 12, 31) - 1;
  EXPECT_TRUE(has("MsgTime    : 31 Dec 99  23:59:59 (" + std::to_string(day) + ", 86400)"));
  EXPECT_TRUE(has("mFlags     : 3192 (0C78h)"));
  EXPECT_TRUE(has("Cost       : 12"));
  EXPECT_TRUE(has("Reserved   : 9E A5 AC B3 BA C1 C8 CF D6 DD E4 EB F2 F9 00 07 0E 15 1C 23"));
  EXPECT_TRUE(has("UserRecno  : 0 (Sysop One)"));
  // 21 lines of 16 header bytes and one of 12, the counted strings shown
  // terminated: "KIM TESTER" now starts at offset 6.
  ASSERT_GE(lines.size(), 22u);
  EXPECT_EQ(lines[lines.size() - 22].substr(0, 7), "0000   ");
  EXPECT_EQ(lines.back().substr(0, 7), "0150   ");
  EXPECT_NE(lines[lines.size() - 22].find("0700 4B49"), std::string::npos) << lines[lines.size() - 22];
  EXPECT_STREQ(m.text, "Flags and fields\r");
  kmsg_reset(m);
  a->close();
}

}  // namespace
}  // namespace wctest
