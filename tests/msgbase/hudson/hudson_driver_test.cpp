// The Hudson and Kestbase driver on both layouts: reading bases the fixture
// script wrote, writing bases it checks, scans, start-up and the dump.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/util/dates.h"
#include "foundation/util/paths.h"
#include "tests/msgbase/hudson/hudson_fixture.h"

namespace hudtest {
namespace {

namespace fs = std::filesystem;
using V = std::vector<uint32_t>;

uint32_t stamp(int y, int mo, int d, int h, int mi) {
  return uint32_t(fields_to_unix(y, mo - 1, d - 1, h, mi, 0));  // month and day 0-based
}

TEST_P(HudsonTest, ReadsBoardsTheFixtureWrote) {
  build("boards");
  start(0);
  const uint32_t f = first();
  HArea& b1 = area(1);
  b1->open();
  EXPECT_EQ(b1.numbers(), (V{f, f + 2, f + 6}));
  EXPECT_EQ(b1->lastread_index, 2u);  // the pointer names the second message
  {
    Loaded m(f);
    ASSERT_EQ(b1->load_msg(m.get()), 1);
    EXPECT_STREQ(m->from_name, "Alice");
    EXPECT_STREQ(m->to_name, "Sysop One");
    EXPECT_STREQ(m->subject, "Hello board one");
    EXPECT_STREQ(m->text, "Line one\rLine two\r");
    EXPECT_EQ(m->written, stamp(1999, 12, 31, 23, 59));
    EXPECT_EQ(m->attr.word[0], ATTR_PVT | ATTR_LOC);
    EXPECT_EQ(m->board, 1u);
  }
  {
    Loaded m(f + 6);  // unmoved, but already sent: no UNS
    ASSERT_EQ(b1->load_hdr(m.get()), 1);
    EXPECT_EQ(m->attr.word[0], ATTR_SNT);
    EXPECT_EQ(m->text, nullptr);
  }
  HArea& b2 = area(2);
  b2->open();
  EXPECT_EQ(b2.numbers(), (V{f + 5}));  // the deleted record is no message
  b2->close();
  HArea& b5 = area(5, AREA_NET);
  b5->open();
  {
    Loaded m(f + 3);
    ASSERT_EQ(b5->load_msg(m.get()), 1);
    EXPECT_EQ(m->orig, (ftn_addr{2, 250, 1, 0}));
    EXPECT_EQ(m->dest, (ftn_addr{1, 1, 2, 0}));
    EXPECT_EQ(m->attr.word[0], ATTR_LOC | ATTR_KS | ATTR_CRA | ATTR_UNS);
  }
  b5->close();
  HArea& b200 = area(200);
  b200->open();  // the third area of the base opens once another has closed
  {
    Loaded m(f + 4);
    ASSERT_EQ(b200->load_msg(m.get()), 1);
    EXPECT_EQ(std::strlen(m->text), 600u);
    EXPECT_EQ(m->written, stamp(2005, 1, 1, 7, 5));
    EXPECT_EQ(m->attr.word[0], ATTR_LOC | ATTR_UNS);
  }
  b200->close();
  HArea& high = area(kest() ? 350 : 201);
  high->open();
  if (kest()) {
    EXPECT_EQ(high.numbers(), (V{f + 8}));
    Loaded m(f + 8);
    ASSERT_EQ(high->load_hdr(m.get()), 1);
    EXPECT_EQ(m->msgno, 70009u);
    // Only the low byte of each attribute word counts.
    EXPECT_EQ(m->attr.word[0], ATTR_PVT | ATTR_LOC | ATTR_SNT);
    // Written back, the high bytes are 0: the checker finds nothing amiss.
    ASSERT_EQ(high->save_hdr(KMSG_KEEP, m.get()), 1);
    EXPECT_EQ(check(), "ok\n");
  } else {
    EXPECT_TRUE(high.numbers().empty());  // no board 201 in a Hudson base
  }
  high->close();
  b1->close();
  EXPECT_EQ(g_exit_calls, 0) << log_text();
}

TEST_P(HudsonTest, NewBaseWrittenAndCheckedByTheFixture) {
  kmb_settings.scan_log = 1;
  start(-1);
  ASSERT_EQ(g_exit_calls, 0) << log_text();
  std::string log = log_text();
  EXPECT_NE(log.find("Creating new msgbase at " + base + "/"), std::string::npos);
  EXPECT_NE(log.find("Now added with user number 0."), std::string::npos);
  // Made in lower case, MSGINFO and one LASTREAD record zeroed.
  EXPECT_EQ(fs::file_size(file("MSGINFO")), layout().info_size);
  EXPECT_EQ(fs::file_size(file("LASTREAD")), layout().lr_size);
  EXPECT_EQ(read_file(file("MSGINFO")), std::string(layout().info_size, '\0'));
  for (const char* stem : {"MSGHDR", "MSGTXT", "MSGIDX", "MSGTOIDX"}) EXPECT_TRUE(fs::exists(file(stem)));

  HArea& echo = area(kest() ? 450 : 3);
  HArea& net = area(7, AREA_NET);
  echo->open();
  net->open();
  EXPECT_EQ(post(echo, "All", std::string(254, 'a'), ATTR_UNS), 1u);  // record 0, block 0
  {
    std::string info = read_file(file("MSGINFO"));
    EXPECT_EQ(huds_get(reinterpret_cast<const uint8_t*>(info.data()), layout().word), 0u);  // lowest stays 0
    EXPECT_EQ(huds_get(reinterpret_cast<const uint8_t*>(info.data()) + layout().word, layout().word), 1u);
  }
  EXPECT_EQ(post(echo, "All", std::string(255, 'b'), ATTR_UNS), 2u);  // two blocks, the second the NUL
  EXPECT_EQ(post(net, "Far Away", "Netmail\r", ATTR_UNS | ATTR_CRA), 3u);
  EXPECT_EQ(post(net, "Sysop One", "Read already\r", ATTR_RCV), 4u);
  EXPECT_EQ(post(echo, "All", "Short\r"), 5u);
  EXPECT_EQ(echo.numbers(), (V{1, 2, 5}));
  EXPECT_EQ(check(), "ok\n");
  std::string d = dump();
  EXPECT_NE(d.find("rec=1 num=2 board=" + std::to_string(echo->board) + " attr=20/0 idx=2/"),
            std::string::npos) << d;
  EXPECT_NE(d.find("rec=1 num=2 board=" + std::to_string(echo->board) + " attr=20/0 idx=2/" +
                   std::to_string(echo->board) + " start=1 blocks=2"),
            std::string::npos) << d;
  EXPECT_NE(d.find("toidx=* Received *"), std::string::npos);
  EXPECT_NE(d.find("netmail 2\n"), std::string::npos) << d;
  EXPECT_NE(d.find("echomail 0,1\n"), std::string::npos) << d;

  // A rewrite that fits stays in place; a longer one moves to the end.
  {
    Loaded m(5);
    ASSERT_EQ(echo->load_msg(m.get()), 1);
    ktr_test::set_text(m.m, "Tiny\r");
    ASSERT_EQ(echo->save_msg(KMSG_KEEP, m.get()), 1);
    EXPECT_NE(dump().find("num=5 board=" + std::to_string(echo->board) + " attr=0/0 idx=5/" +
                          std::to_string(echo->board) + " start=5 "),
              std::string::npos);
    ktr_test::set_text(m.m, std::string(600, 'x'));
    ASSERT_EQ(echo->save_msg(KMSG_KEEP, m.get()), 1);
    EXPECT_NE(dump().find("start=6 blocks=3"), std::string::npos) << dump();
    // Saving an unmoved message again never lists it twice.
    Loaded n(1);
    ASSERT_EQ(echo->load_msg(n.get()), 1);
    ASSERT_EQ(echo->save_msg(KMSG_KEEP, n.get()), 1);
  }
  EXPECT_EQ(check(), "ok\n");
  EXPECT_NE(dump().find("echomail 0,1\n"), std::string::npos);

  // Deleting: "* Deleted *", counts down, lowest/highest move on, lists shrink and go.
  for (uint32_t n : {1u, 2u}) {
    Loaded m(n);
    ASSERT_EQ(echo->load_hdr(m.get()), 1);
    m->attr.word[1] |= ATTR1_DEL;
    ASSERT_EQ(echo->del_msg(m.get()), 1);
  }
  {
    Loaded m(3);
    ASSERT_EQ(net->load_hdr(m.get()), 1);
    ASSERT_EQ(net->del_msg(m.get()), 1);
  }
  EXPECT_EQ(check(), "ok\n");
  d = dump();
  EXPECT_NE(d.find("toidx=* Deleted *"), std::string::npos);
  // The lowest number was never raised from 0, so it stays.
  EXPECT_NE(d.find("info low=0 high=5 total=2"), std::string::npos) << d;
  EXPECT_NE(d.find("netmail -\nechomail -\n"), std::string::npos) << d;
  EXPECT_FALSE(fs::exists(file("NETMAIL")));
  echo->close();
  net->close();

  // Read back after a fresh start.
  HudsExit();
  KestExit();
  start(0);
  HArea& again = area(echo->board);
  again->open();
  EXPECT_EQ(again.numbers(), (V{5}));
  Loaded m(5);
  ASSERT_EQ(again->load_msg(m.get()), 1);
  EXPECT_EQ(std::string(m->text), std::string(600, 'x'));
  again->close();
  EXPECT_EQ(g_exit_calls, 0) << log_text();
}

TEST_P(HudsonTest, KestbaseNumbersAboveSixteenBits) {
  build("boards");
  start(0);
  HArea& a = area(kest() ? 500 : 200);
  a->open();
  uint32_t n = post(a, "All", "Next\r");
  EXPECT_EQ(n, kest() ? 70011u : 8u);
  EXPECT_NE(dump().find("info low=" + std::to_string(first()) + " high=" + std::to_string(n)),
            std::string::npos);
  Loaded m(n);
  ASSERT_EQ(a->load_msg(m.get()), 1);
  EXPECT_EQ(m->msgno, n);
  // Deleting the lowest message moves the lowest to the next one not
  // deleted, in any board.
  HArea& b1 = area(1);
  b1->open();
  Loaded low(first());
  ASSERT_EQ(b1->load_hdr(low.get()), 1);
  ASSERT_EQ(b1->del_msg(low.get()), 1);
  EXPECT_NE(dump().find("info low=" + std::to_string(first() + 2) + " "), std::string::npos);
  b1->close();
  a->close();
  EXPECT_EQ(check(), kest() ? "record 8: attribute high byte set (ff48 7f02)\n" : "ok\n");
}

// The last-read rule on a board of 10, 20, 30 (board 3: 15, 25), for users
// whose pointers are 20, 25, 40, 5 and 0; the same inside and outside the
// area-list scan, and personal mail counted after the last-read position.
TEST_P(HudsonTest, LastReadTableAndPersonalMail) {
  build("lastread");
  struct Case {
    int user;
    uint32_t pos, num;
    V pm1, pm3;
  };
  const Case cases[] = {
      {0, 2, 20, {}, {}},         // Reader Twenty: 20 is read
      {1, 2, 30, {}, {}},
      {2, 3, 0, {}, {}},
      {3, 0, 10, {10, 30}, {15, 25}},  // Reader Five: the first message counts too
      {4, 0, 10, {}, {}},
  };
  const char* names[] = {"Reader Twenty", "Reader TwentyFive", "Reader Forty", "Reader Five",
                         "Reader None"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.user);
    kmb_settings.user_names = {names[c.user]};
    HudsExit();
    KestExit();
    start(c.user);
    HArea& b1 = area(1);
    HArea& b2 = area(2);
    HArea& b3 = area(3);
    b1->scan_area();
    EXPECT_EQ(b1.list.second_count(), 3u);
    EXPECT_EQ(b1->lastread_index, c.pos);
    EXPECT_EQ(b1->lastread_msgno, c.num);
    b2->scan_area();
    EXPECT_EQ(b2->lastread_index, 0u);
    EXPECT_EQ(b2->lastread_msgno, 0u);
    wide_open();
    b1->scan_area_pm();
    b3->scan_area_pm();
    wide_close();
    EXPECT_EQ(b1->lastread_index, c.pos);
    EXPECT_EQ(b1->lastread_msgno, c.num);
    EXPECT_EQ(b1.personal(), c.pm1);
    EXPECT_EQ(b3.personal(), c.pm3);
    EXPECT_EQ(b3.list.second_count(), 2u);
  }
  EXPECT_EQ(g_exit_calls, 0) << log_text();
}

// The area-list scan of a base far larger than one read of its addressee
// index: every board's count, last-read point and personal mail, the same
// again with the addressee index cut short inside a later read.
TEST_P(HudsonTest, AreaListScanOfALargeBase) {
  build("many");
  kmb_settings.user_names = {"sysop one"};  // addressees match without regard to case
  start(0);
  constexpr uint32_t kMessages = 20000, kBoards = 7;
  std::vector<HArea*> boards;
  for (uint32_t b = 1; b <= kBoards; ++b) boards.push_back(&area(b));
  for (uint32_t covered : {kMessages, 10001u}) {
    SCOPED_TRACE(covered);
    if (covered < kMessages)
      fs::resize_file(upper("MSGTOIDX"), uint64_t(covered) * HUDS_TOIDX_SIZE + 20);
    wide_open();
    for (HArea* a : boards) (*a)->scan_area_pm();
    wide_close();
    for (uint32_t b = 1; b <= kBoards; ++b) {
      SCOPED_TRACE(b);
      // What the scenario says board b holds, and what of it is new mail.
      const uint32_t pointer = first() + 10000 + 3 * b;
      uint32_t count = 0, pos = 0, num = 0;
      V pm;
      for (uint32_t i = b - 1; i < kMessages; i += kBoards) {
        ++count;
        uint32_t n = first() + i;
        if (!num && n >= pointer) {
          num = n;
          pos = n == pointer ? count : count - 1;
        }
        if (n > pointer && i % 13 == 0 && i < covered) pm.push_back(n);
      }
      HArea& a = *boards[b - 1];
      EXPECT_EQ(a.list.second_count(), count);
      EXPECT_EQ(a->lastread_index, pos);
      EXPECT_EQ(a->lastread_msgno, num);
      EXPECT_EQ(a.personal(), pm);
    }
  }
  EXPECT_NE(log_text().find(" ends at record 10001 of 20000; the personal-mail scan stops there."),
            std::string::npos)
      << log_text();
  EXPECT_EQ(g_exit_calls, 0);
}

TEST_P(HudsonTest, IndexAndInfoMismatchReports) {
  build("mismatch");
  start(0);
  HArea& b1 = area(1);
  // Outside the area-list scan the whole index is walked: six, not five.
  b1->open();
  EXPECT_EQ(b1.numbers(), (V{1, 2, 3, 4, 5, 6}));
  b1->close();
  std::string fmt = kest() ? "Kestbase" : "Hudson";
  std::string ext = kest() ? "DAT" : "BBS";
  std::string log = log_text();
  EXPECT_NE(log.find("Counted 6 active msgs in " + fmt + " board 1 (B1)."), std::string::npos);
  EXPECT_NE(log.find("According to MSGINFO." + ext + " there should be 5 active msgs."),
            std::string::npos);
  wide_open();
  b1->scan_area_pm();
  wide_close();
  EXPECT_EQ(b1.list.second_count(), 6u);
  log = log_text();
  EXPECT_NE(log.find("Found 2 msgs with an invalid board number (0 or >" +
                     std::string(kest() ? "500" : "200") + ")."),
            std::string::npos) << log;
  EXPECT_NE(log.find("Counted 6 active msgs in " + fmt + " board 1.\n"), std::string::npos);
  EXPECT_EQ(g_exit_calls, 0);
}

TEST_P(HudsonTest, StartRefusesUnequalRecordCounts) {
  build("boards");
  std::string hdr = read_file(upper("MSGHDR"));
  write_file(upper("MSGHDR"), hdr + std::string(layout().hdr_size, '\0'));
  start(0);
  EXPECT_EQ(g_exit_kind, 5);
  EXPECT_EQ(g_mismatch_help, 1);
  std::string log = log_text();
  EXPECT_NE(log.find(" msgbase files do not have the same number of records."), std::string::npos);
  EXPECT_NE(log.find("Advice: You need to run a msgbase index rebuild utility."), std::string::npos);
  EXPECT_EQ(wide(), nullptr);
}

TEST_P(HudsonTest, UserFileKindAndSizeWarning) {
  if (kest()) {
    // Kestbase: always its own user file, and no text-size warning.
    build("boards");
    start(-1, 0);
    EXPECT_EQ(g_size_help, 0);
    EXPECT_EQ(wide()->user_number, 0u);
    return;
  }
  kmb_settings.scan_log = 1;
  struct Case {
    uint64_t size;
    int messages_ra;  // version word in MESSAGES.RA; -1 none
    bool dos;         // RA as the BBS sets it, "C:\RA", drive C mapped to the test's directory
    const char* want;
  };
  const Case cases[] = {
      {158 * 3, -1, false, "Using a Hudson format userbase."},
      {1016 * 2, -1, false, "Using a RA2 format userbase."},
      {80264, -1, false, "Using a RA2 format userbase."},
      {80264, 300, false, "Using a Hudson format userbase."},
      {80264, 600, false, "Using a RA2 format userbase."},
      {80264, 300, true, "Using a Hudson format userbase."},
  };
  set_drive_map('C', dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << " " << c.messages_ra << (c.dos ? " dos" : ""));
    fs::remove_all(base);
    build("boards");
    fs::resize_file(upper("USERS"), c.size);
    std::string ra = dir + "/ra";  // "RA" in the DOS form: found whatever its case
    fs::remove_all(ra);
    if (c.messages_ra >= 0) {
      fs::create_directory(ra);
      write_file(ra + "/MESSAGES.RA", std::string{char(c.messages_ra & 0xFF), char(c.messages_ra >> 8)});
      setenv("RA", c.dos ? "C:\\RA" : ra.c_str(), 1);
    } else {
      unsetenv("RA");
    }
    std::filesystem::resize_file(log_path, 0);
    HudsExit();
    start(0, 100);
    EXPECT_NE(log_text().find(c.want), std::string::npos) << log_text();
  }
  unsetenv("RA");
  clear_drive_map();
  EXPECT_EQ(g_size_help, 6);  // MSGTXT is longer than 100 bytes each time
  // A size of neither layout stops the start.
  HudsExit();
  fs::resize_file(upper("USERS"), 1000);
  start(0);
  EXPECT_EQ(g_exit_kind, 5);
  EXPECT_NE(log_text().find("The USERS.BBS file has an incorrect size."), std::string::npos);
  EXPECT_NE(log_text().find("Should be 948 bytes if it's in Hudson format."), std::string::npos);
}

TEST_P(HudsonTest, OpenDepthAndWideOpenCounting) {
  build("boards");
  start(0);
  HArea& a = area(1);
  HArea& b = area(2);
  HArea& c = area(5);
  a->open();
  b->open();
  c->open();  // a third area of one base
  EXPECT_EQ(g_exit_kind, 12);
  EXPECT_NE(log_text().find("more than twice."), std::string::npos);
  g_exit_kind = 0;
  b->close();
  // The area-list scan while an area is open: the open area keeps its files.
  wide_open();
  c->scan_area_pm();
  wide_close();
  EXPECT_TRUE(wide()->hdr.is_open());
  EXPECT_GT(post(a, "All", "After the scan\r"), 0u);
  EXPECT_EQ(check(), kest() ? "record 8: attribute high byte set (ff48 7f02)\n" : "ok\n");
  a->close();
  EXPECT_FALSE(wide()->hdr.is_open());
  g_exit_kind = 0;
  a->close();
  EXPECT_EQ(g_exit_kind, 12);
}

// A user added to a base whose LASTREAD holds the other users' records only
// gets a whole record of its own on the first save: the file stays whole
// records, and everybody's saves go on working.
TEST_P(HudsonTest, ANewUsersFirstPointerWritesItsWholeRecord) {
  build("boards");  // three users and their three records
  const std::string others = read_file(upper("LASTREAD"));
  ASSERT_EQ(others.size(), 3 * layout().lr_size);
  kmb_settings.user_names = {"Newcomer Here"};
  start(-1);
  ASSERT_EQ(wide()->user_number, 3u);
  HArea& a = area(1);
  a->open();
  a->lastread_index = 2;
  a->close();
  ASSERT_EQ(fs::file_size(upper("LASTREAD")), 4 * layout().lr_size);
  std::string lr = read_file(upper("LASTREAD"));
  std::string ours = lr.substr(3 * layout().lr_size);
  EXPECT_EQ(huds_get(reinterpret_cast<const uint8_t*>(ours.data()), layout().word), first() + 2);
  EXPECT_EQ(ours.substr(layout().word), std::string(layout().lr_size - layout().word, '\0'));
  EXPECT_EQ(lr.substr(0, others.size()), others);
  HArea& b5 = area(5);
  b5->open();
  b5->lastread_index = 1;
  b5->close();
  EXPECT_EQ(fs::file_size(upper("LASTREAD")), 4 * layout().lr_size);

  // The first user's next save works as before.
  HudsExit();
  KestExit();
  kmb_settings.user_names = {"Sysop One"};
  start(0);
  HArea& again = area(1);
  again->open();
  again->lastread_index = 3;
  again->close();
  std::string d = dump();
  EXPECT_NE(d.find("lastread user=0 1:" + std::to_string(first() + 6) + ",5:" +
                   std::to_string(first() + 3) + "\n"),
            std::string::npos) << d;
  EXPECT_NE(d.find("lastread user=3 1:" + std::to_string(first() + 2) + ",5:" +
                   std::to_string(first() + 3) + "\n"),
            std::string::npos) << d;
  EXPECT_EQ(log_text().find("not a whole number"), std::string::npos) << log_text();
  EXPECT_EQ(check(), kest() ? "record 8: attribute high byte set (ff48 7f02)\n" : "ok\n");
}

TEST_P(HudsonTest, ClosingWritesOnlyThisBoardsPointer) {
  build("boards");
  start(0);
  HArea& a = area(1);
  a->open();
  a->lastread_index = 3;
  // Meanwhile the BBS moves board 5's pointer.
  std::string lr = read_file(upper("LASTREAD"));
  size_t at5 = 4 * layout().word;
  huds_put(reinterpret_cast<uint8_t*>(&lr[at5]), layout().word, 4242);
  write_file(upper("LASTREAD"), lr);
  a->close();
  std::string d = dump();
  EXPECT_NE(d.find("lastread user=0 1:" + std::to_string(first() + 6) + ",5:4242\n"),
            std::string::npos) << d;
  // The user record keeps the highest number read anywhere.
  std::string users = read_file(upper("USERS"));
  const uint8_t* u = reinterpret_cast<const uint8_t*>(users.data());
  EXPECT_EQ(kest() ? huds_get(u + 72, 4) : huds_get(u + 130, 2), first() + 6);
}

TEST_P(HudsonTest, DumpAndUserLookup) {
  build("boards");
  start(0);
  HArea& a = area(1);
  char name[128] = "sysop*";
  EXPECT_EQ(a->user_lookup(name), nullptr);  // the base is closed
  a->open();
  EXPECT_EQ(a->user_lookup(name), name);
  EXPECT_STREQ(name, "Sysop One");
  char none[128] = "Nobody Here";
  EXPECT_EQ(a->user_lookup(none), nullptr);
  EXPECT_STREQ(none, "Nobody Here");
  Loaded m(first());
  std::vector<std::string> lines = a->dump_lines(m.get());
  ASSERT_FALSE(lines.empty());
  std::string fmt = kest() ? "Kestbase" : "Hudson";
  EXPECT_EQ(lines.front(), "Hexdump of " + fmt + " message header and text");
  EXPECT_EQ(lines.back().substr(0, 7), kest() ? "00C0   " : "00B0   ");
  std::string all;
  for (auto& l : lines) all += l + "\n";
  EXPECT_NE(all.find("Dump of MSGINFO." + std::string(kest() ? "DAT" : "BBS") + ":"), std::string::npos);
  EXPECT_NE(all.find("Board 001-010 :     3     1     0     0     1"), std::string::npos) << all;
  EXPECT_NE(all.find("DateTime  : 12-31-99 23:59"), std::string::npos);
  EXPECT_NE(all.find("MsgAttr   : 48h (01001000b)"), std::string::npos);
  EXPECT_NE(all.find("UserRecno : 0 (Sysop One)"), std::string::npos);
  size_t board_lines = 0;
  for (auto& l : lines) board_lines += l.rfind("Board ", 0) == 0 && l.size() > 9 && l[9] == '-';
  EXPECT_EQ(board_lines, kest() ? 150u : 60u);
  a->close();
}

TEST_P(HudsonTest, TextBlocksReadByTheirOwnLengths) {
  build("shortblocks");
  start(0);
  HArea& a = area(1);
  a->open();
  Loaded m(1);
  ASSERT_EQ(a->load_msg(m.get()), 1);
  EXPECT_EQ(std::string(m->text), std::string(100, 'A') + std::string(255, 'B') + std::string(10, 'C'));
  Loaded n(2);
  ASSERT_EQ(a->load_msg(n.get()), 1);
  EXPECT_STREQ(n->text, "Second message\r");
  a->close();

  fs::remove_all(base);
  HudsExit();
  KestExit();
  build("bigtext");
  start(0);
  HArea& b = area(1);
  b->open();
  Loaded big(1), whole(2);
  ASSERT_EQ(b->load_msg(big.get()), 1);
  EXPECT_EQ(std::strlen(big->text), 2000u * 255);  // 512000 / 256 blocks
  ASSERT_EQ(b->load_msg(whole.get()), 1);
  EXPECT_EQ(std::strlen(whole->text), 1999u * 255);
  b->close();
}

INSTANTIATE_TEST_SUITE_P(Layouts, HudsonTest, ::testing::Values(0, 1), layout_label);

}  // namespace
}  // namespace hudtest
