// Reading installations the fixture script wrote: every header field and
// the flag tables, arrival dates (2005 as the year byte 16), the unsent
// rule, numbers as record numbers, the last-read file of users found and
// not found, the user look-up, a scan of a closed area beside an open one,
// the checksums and the dump.
#include <algorithm>
#include <filesystem>

#include "xbbs_fixture.h"

#include "foundation/util/crc.h"
#include "foundation/util/dates.h"
#include "foundation/util/ktag.h"
#include "foundation/util/strings.h"

namespace xbtest {
namespace {

class XbbsRead : public XbbsTest {};

uint32_t at(int y, int mo, int d, int h, int mi, int s) {
  return uint32_t(fields_to_unix(y, mo - 1, d - 1, h, mi, s));
}

TEST_F(XbbsRead, WhatTheFixtureWroteLoadsFieldByField) {
  install("basic");
  TestArea& a = make_area("main", AREA_ECHO);
  a->open();
  EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(a->lastread_index, 3u);  // Sysop One is user 0: entry 3
  EXPECT_EQ(a->lastread_msgno, 3u);

  Loaded m1(1);
  ASSERT_EQ(a->load_msg(m1.get()), 1);
  EXPECT_STREQ(m1->from_name, "Ann Other");
  EXPECT_STREQ(m1->to_name, "All");
  EXPECT_STREQ(m1->subject, "Welcome");
  EXPECT_STREQ(m1->text, "\x01MSGID: 2:345/6 1a2b3c4d\rHello all\r");
  EXPECT_EQ(m1->txt_length, uint32_t(std::strlen(m1->text) + 1));
  EXPECT_EQ(m1->written, at(2005, 3, 1, 12, 0, 0));
  EXPECT_EQ(m1->arrived, at(2005, 3, 1, 0, 0, 0));  // year byte 16: "105" years from 1900
  EXPECT_EQ(m1->attr.word[0], ATTR_LOC | ATTR_SNT);  // sent: not unsent
  EXPECT_EQ(m1->attr.word[1], 0x4000u | 0x10000u);   // XFlags 0x4 and 0x40

  Loaded m2(2);
  ASSERT_EQ(a->load_hdr(m2.get()), 1);
  EXPECT_EQ(m2->attr.word[1] & ATTR1_DEL, ATTR1_DEL);
  EXPECT_EQ(m2->text, nullptr);

  Loaded m3(3);
  ASSERT_EQ(a->load_msg(m3.get()), 1);
  EXPECT_STREQ(m3->text,
               "\x01MSGID: 2:345/7 00000010\r\x01REPLY: 2:345/6 1a2b3c4d\rThanks, a longer answer\r");
  EXPECT_EQ(m3->times_read, 2u);
  EXPECT_EQ(m3->attr.word[0], ATTR_LOC | ATTR_SNT | ATTR_RCV);

  Loaded m4(4);
  ASSERT_EQ(a->load_hdr(m4.get()), 1);
  EXPECT_EQ(m4->attr.word[0], ATTR_LOC | ATTR_UNS);  // XFlags 0x40 clear

  Loaded m5(5);
  ASSERT_EQ(a->load_hdr(m5.get()), 1);
  EXPECT_EQ(m5->written, at(1999, 12, 31, 23, 59, 59));
  EXPECT_EQ(m5->arrived, at(1999, 12, 31, 0, 0, 0));

  EXPECT_EQ(text_of(a, 6).size(), 4000u);

  Loaded m7(7);
  ASSERT_EQ(a->load_msg(m7.get()), 1);
  EXPECT_EQ(m7->attr.word[0], ATTR_LOC | ATTR_SNT | ATTR_LOK);  // XFlags 0x80
  EXPECT_EQ(m7->attr.word[1], 0x2000u | 0x4000u | 0x10000u | 0x80000u | 0x200000u);
  EXPECT_EQ(kmsg_scratch_u32(m7.m, KMSG_SCRATCH_XBBS_IFLAGS), 0x11223344u);
  EXPECT_EQ(kmsg_scratch_u32(m7.m, KMSG_SCRATCH_XBBS_OFLAGS), 0x55667788u);
  EXPECT_EQ(m7->cost, 5u);
  EXPECT_EQ(m7->times_read, 3u);
  EXPECT_EQ(m7->received, 1109678400u);
  EXPECT_EQ(m7->arrived, 0u);  // no arrival date

  Loaded gone(8);
  EXPECT_EQ(a->load_msg(gone.get()), 0);
  a->close();

  TestArea& n = make_area("netmail", AREA_NET);
  n->open();
  Loaded out(1);
  ASSERT_EQ(n->load_msg(out.get()), 1);
  EXPECT_EQ(out->attr.word[0], ATTR_LOC | ATTR_PVT | ATTR_UNS);
  EXPECT_EQ(out->orig, (ftn_addr{2, 345, 7, 0}));
  EXPECT_EQ(out->dest, (ftn_addr{1, 1, 2, 3}));
  EXPECT_EQ(out->dest_stored, out->dest);
  n->close();
  EXPECT_EQ(g_exit_calls, 0);
}

// Numbers are 1 to n, so a mark on a record is its position; 0 is before
// the first and one above them all is the last, with no number.
TEST_F(XbbsRead, TheLastReadMarkAmongRecordNumbers) {
  struct Case {
    uint32_t mark;
    uint32_t index, msgno;
  };
  for (const Case c : {Case{3, 3, 3}, Case{0, 0, 1}, Case{9, 7, 0}, Case{7, 7, 7}}) {
    SCOPED_TRACE(c.mark);
    install("basic", -1, {"--set-lastread", "0:main=" + std::to_string(c.mark)});
    TestArea& a = make_area("main");
    a->scan_area();
    EXPECT_EQ(a.list.second_count(), 7u);
    EXPECT_EQ(a->lastread_index, c.index);
    EXPECT_EQ(a->lastread_msgno, c.msgno);
  }
  install("empty");
  TestArea& e = make_area("main");
  e->open();
  EXPECT_EQ(e.list.count(), 0u);
  EXPECT_EQ(e->lastread_index, 0u);
  EXPECT_EQ(e->lastread_msgno, 0u);
  KMsg m{};
  e->new_msgno(&m);
  EXPECT_EQ(m.msgno, 1u);
  e->close();
}

TEST_F(XbbsRead, EachUserHasTheEntryAfterItsNumber) {
  install("basic", 4);
  TestArea& a = make_area("main");
  a->open();
  EXPECT_EQ(a->lastread_index, 0u);  // no entry yet
  a->lastread_index = 5;
  a->close();
  std::string lmr = read_file(base("main") + ".lmr");
  ASSERT_GE(lmr.size(), 24u);
  EXPECT_EQ(lmr.substr(20, 4), std::string("\x05\0\0\0", 4));  // user 4 at offset 20
  EXPECT_TRUE(check({"--lastread", "4:main=5", "--lastread", "0:main=3", "--lastread", "2:main=7"}).ok);
}

// A main user that Users does not hold is not user 0: the log says so, and
// nobody's last-read entry is written.
TEST_F(XbbsRead, AUserNotFoundKeepsNoLastRead) {
  kmb_settings.user_names = {"Nobody Here"};
  install("basic");
  EXPECT_NE(log_text().find("User \"Nobody Here\" not found in " + dir + "/Users"), std::string::npos)
      << log_text();
  TestArea& a = make_area("main");
  const std::string before = read_file(base("main") + ".lmr");
  a->open();
  EXPECT_EQ(a->lastread_index, 0u);  // user 0's 3 is not ours
  EXPECT_EQ(a->lastread_msgno, 1u);
  a->lastread_index = 6;
  a->close();
  EXPECT_EQ(read_file(base("main") + ".lmr"), before);
}

TEST_F(XbbsRead, ALastReadFileThatDoesNotOpenIsLogged) {
  install("basic");
  std::filesystem::remove(base("main") + ".lmr");
  std::filesystem::create_directory(base("main") + ".lmr");
  TestArea& a = make_area("main");
  a->open();
  EXPECT_EQ(a->lastread_index, 0u);
  a->close();
  const std::string log = log_text();
  const std::string line = "The AdeptXBBS last-read file could not be opened.";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(g_exit_calls, 0);
}

TEST_F(XbbsRead, TheUserLookUpReadsUsersAndLeavesTheSharedHandle) {
  install("basic");
  TestArea& a = make_area("main");
  a->open();
  const int shared = XbbsWideState()->user.handle;
  ASSERT_GE(shared, 0);
  // Another program holds Users open denying writers: a read-only look-up
  // still gets in.
  ktr_test::Child holder;
  ASSERT_TRUE(holder.start({std::string(KTR_BINARY_DIR) + "/file_holder", dir + "/users", "r", "write"},
                           dir + "/holder.out", true));
  ASSERT_TRUE(ktr_test::wait_for_text(dir + "/holder.out", "ready")) << read_file(dir + "/holder.out");
  char name[36] = "sys*";
  EXPECT_EQ(a->user_lookup(name), name);
  EXPECT_STREQ(name, "Sysop One");
  char none[36] = "Gone*";  // deleted
  EXPECT_EQ(a->user_lookup(none), nullptr);
  EXPECT_EQ(XbbsWideState()->user.handle, shared);
  holder.close_stdin();
  a->close();
}

TEST_F(XbbsRead, ScanOfAClosedAreaLeavesTheOpenOneAlone) {
  install("basic");
  TestArea& open = make_area("main");
  TestArea& closed = make_area("netmail", AREA_NET);
  open->open();
  closed->scan_area_pm();
  EXPECT_EQ(closed.list.second_count(), 2u);
  EXPECT_EQ(closed->lastread_index, 1u);
  EXPECT_EQ(closed->data, nullptr);
  EXPECT_EQ(text_of(open, 4), "For the sysop\r");
  // lock and unlock take nothing: another program may lock any region.
  open->lock();
  ktr_test::Child other;
  ASSERT_TRUE(other.start({std::string(KTR_BINARY_DIR) + "/file_holder", base("main") + ".data", "rw",
                           "none", "0", "1"},
                          dir + "/try.out", true));
  EXPECT_TRUE(ktr_test::wait_for_text(dir + "/try.out", "\n"));
  EXPECT_EQ(read_file(dir + "/try.out"), "ready\n");
  other.close_stdin();
  EXPECT_EQ(other.wait(10), 0);
  open->unlock();
  open->close();
}

TEST_F(XbbsRead, ChecksumsAndMessageIdFields) {
  EXPECT_EQ(xbbs_checksum(""), 0u);
  EXPECT_EQ(xbbs_checksum("A"), 0xA020u);
  EXPECT_EQ(xbbs_checksum("a"), 0xA020u);
  uint32_t crc = 1, serial = 1;
  xbbs_id_fields("2:345/6 1a2b3c4d", &crc, &serial);
  EXPECT_EQ(serial, 0x1A2B3C4Du);
  EXPECT_EQ(crc, strcrc32("2:345/6", true, 0xFFFFFFFF));
  for (const char* none : {"", "2:345/6"}) {
    xbbs_id_fields(none, &crc, &serial);
    EXPECT_EQ(crc, 0u) << none;
    EXPECT_EQ(serial, 0u) << none;
  }
}

TEST_F(XbbsRead, TheDumpShowsTheStoredRecords) {
  install("basic");
  TestArea& a = make_area("main");
  a->open();
  KMsg m{};
  m.msgno = 7;
  std::vector<std::string> lines = a->dump_lines(&m);
  auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "Hexdump of AdeptXBBS message header and text");
  EXPECT_TRUE(has("UserRecno  : 0 (Sysop One)"));
  EXPECT_TRUE(has("Version    : 1.2"));
  EXPECT_TRUE(has("StructLen  : 295"));
  EXPECT_TRUE(has("Subj       : All the rest"));
  EXPECT_TRUE(has("InDate     : 1989-0-0"));
  EXPECT_TRUE(has("TimeRecv   : 2005-03-01 12:00:00 (42245940h)"));
  EXPECT_TRUE(has("Extra1,2,3 : 1, 2, 3"));
  EXPECT_TRUE(has("XFlags     : 16838 (41C6h)"));
  EXPECT_TRUE(has("IFlags     : 287454020 (11223344h)"));
  EXPECT_TRUE(has(strprintf("CheckSumSubj    : %04Xh (%u)", xbbs_checksum("All the rest"),
                            xbbs_checksum("All the rest"))));
  // 18 lines of 16 header bytes and one of 7.
  EXPECT_EQ(lines.back().substr(0, 7), "0120   ");
  EXPECT_EQ(lines[lines.size() - 19].substr(0, 7), "0000   ");
  EXPECT_STREQ(m.text, "Flags and fields\r");
  kmsg_reset(m);
  a->close();
}

}  // namespace
}  // namespace xbtest
