// Writing WildCat! conferences and having the fixture's checker and lister
// read what we wrote: a text that grows moves to the end and leaves a moved
// header, one that shrinks stays in place; dates as day numbers; kludge
// lines back to NUL; the network name; deletes and header-only saves in
// place; the 16-bit limits and numbers the index does not hold; a full disk.
#include "wildcat_fixture.h"

#include "foundation/util/dates.h"
#include "foundation/util/ktag.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/read_only_mount.h"

namespace wctest {
namespace {

class WildcatWrite : public WildcatTest {
 protected:
  // The index record of message position p (0-based) of area `name`.
  uint32_t index_offset(const std::string& name, size_t p) {
    std::string ix = read_file(base(name) + ".ix");
    const unsigned char* b = reinterpret_cast<const unsigned char*>(ix.data()) + 6 + p * 6 + 2;
    return uint32_t(b[0] | b[1] << 8 | b[2] << 16 | uint32_t(b[3]) << 24);
  }
};

std::string body(size_t n) {
  std::string s;
  while (s.size() < n) s += "Text of a rewritten message, line by line.\r";
  s.resize(n);
  return s;
}

TEST_F(WildcatWrite, AGrownTextMovesAndAShorterOneStaysInPlace) {
  write_scenario("basic");
  TestArea& a = make_area("main");
  a->open();
  const size_t dat0 = read_file(base("main") + ".dat").size();
  const uint32_t old_off = index_offset("main", 3);  // message 5, 200 bytes of text
  ASSERT_EQ(rewrite(a, 5, body(300)), 1);
  std::string dat = read_file(base("main") + ".dat");
  EXPECT_EQ(dat.substr(old_off, 4), "\x1b\x1a\x1a\x01");
  EXPECT_EQ(dat.size(), dat0 + 348 + 300);
  EXPECT_EQ(index_offset("main", 3), dat0);
  EXPECT_EQ(dat.substr(dat0, 4), std::string("\x1b\x1a\x1a\x00", 4));
  EXPECT_EQ(text_of(a, 5), body(300));

  ASSERT_EQ(rewrite(a, 5, body(150)), 1);
  EXPECT_EQ(read_file(base("main") + ".dat").size(), dat0 + 348 + 300);
  EXPECT_EQ(index_offset("main", 3), dat0);
  EXPECT_EQ(text_of(a, 5), body(150));
  a->close();
  ScriptOut k = check();
  EXPECT_TRUE(k.ok) << k.text;
  EXPECT_EQ(list().field("msg area=main num=5", "length"), "150");
}

TEST_F(WildcatWrite, FieldsDatesAndKludgesAsTheListerReadsThem) {
  write_scenario("empty");
  struct Case {
    const char* area;
    uint32_t kind;
    const char* network;
  };
  for (const Case c : {Case{"echo", AREA_ECHO, "FTSC"}, Case{"net", AREA_NET, "FTSC"},
                       Case{"local", AREA_LOCAL, ""}}) {
    TestArea& a = make_area(c.area, c.kind);
    a->open();
    KMsg m{};
    std::strcpy(m.from_name, "Sysop One");
    std::strcpy(m.to_name, "Kim Tester");
    std::strcpy(m.subject, "Dates and kludges");
    m.written = uint32_t(fields_to_unix(2005, 2, 0, 12, 0, 0));   // 1 March 2005 12:00:00
    m.received = uint32_t(fields_to_unix(2005, 2, 1, 8, 30, 1));
    m.orig_stored = ftn_addr{2, 345, 7, 0};
    m.dest_stored = ftn_addr{1, 1, 2, 3};
    m.attr.word[0] = ATTR_LOC | ATTR_PVT;
    m.replies[0] = 9;
    kmsg_set_scratch_text(m, KMSG_SCRATCH_WCAT_FROM_TITLE, 11, "Sysop");
    kmsg_set_scratch_u32(m, KMSG_SCRATCH_WCAT_TO_ID, 77);
    ASSERT_EQ(ktr_test::save_with_text(a, m, "\x01MSGID: 2:345/7 12345678\rBody\r"), 1u);
    Loaded back(1);
    ASSERT_EQ(a->load_msg(back.get()), 1);
    EXPECT_STREQ(back->text, "\x01MSGID: 2:345/7 12345678\rBody\r");
    EXPECT_EQ(back->written, uint32_t(fields_to_unix(2005, 2, 0, 12, 0, 0)));
    EXPECT_EQ(back->received, uint32_t(fields_to_unix(2005, 2, 1, 8, 30, 1)));
    EXPECT_STREQ(back->to_name, "KIM TESTER");
    EXPECT_EQ(back->attr.word[0] & 0xFFFF, ATTR_LOC | ATTR_PVT);
    EXPECT_EQ(kmsg_scratch_text(back.m, KMSG_SCRATCH_WCAT_NETWORK, 9), c.network);
    a->close();
  }
  ScriptOut k = check();
  EXPECT_TRUE(k.ok) << k.text;
  ScriptOut l = list();
  const std::string line = "msg area=echo num=1";
  EXPECT_EQ(l.field(line, "written"), "2005-03-01 12:00:00 (38410,43201)") << l.text;
  EXPECT_EQ(l.field(line, "read"), "2005-03-02 08:30:01 (38411,30602)");
  EXPECT_EQ(l.field(line, "text"), "\\0MSGID: 2:345/7 12345678\\rBody\\r");
  EXPECT_EQ(l.field(line, "from"), "SYSOP ONE");
  EXPECT_EQ(l.field(line, "fromtitle"), "Sysop");
  EXPECT_EQ(l.field(line, "toid"), "77");
  EXPECT_EQ(l.field(line, "orig"), "2:345/7.0");
  EXPECT_EQ(l.field(line, "dest"), "1:1/2.3");
  EXPECT_EQ(l.field(line, "flags"), "0103");  // private, new, replied
  EXPECT_EQ(l.field(line, "fido"), "0101");
  EXPECT_EQ(l.field(line, "network"), "FTSC");
  EXPECT_EQ(l.field("msg area=net num=1", "network"), "FTSC");
  EXPECT_EQ(l.field("msg area=local num=1", "network"), "");
}

TEST_F(WildcatWrite, DeletesAndHeaderSavesRewriteTheHeaderInPlace) {
  write_scenario("basic");
  TestArea& a = make_area("main");
  a->open();
  const size_t dat0 = read_file(base("main") + ".dat").size();
  KMsg m{};
  m.msgno = 1;
  ASSERT_EQ(a->load_hdr(&m), 1);
  m.attr.word[0] |= ATTR_RCV;
  m.received = uint32_t(fields_to_unix(2006, 0, 0, 0, 0, 0));
  EXPECT_EQ(a->save_hdr(KMSG_KEEP, &m), 1);  // the text stays where it is
  m.attr.word[1] |= ATTR1_DEL;
  EXPECT_EQ(a->del_msg(&m), 1);
  kmsg_reset(m);
  EXPECT_EQ(read_file(base("main") + ".dat").size(), dat0);
  EXPECT_EQ(text_of(a, 1), "Hello all\rSecond line\r");
  Loaded back(1);
  ASSERT_EQ(a->load_hdr(back.get()), 1);
  EXPECT_EQ(back->attr.word[1] & ATTR1_DEL, ATTR1_DEL);
  EXPECT_EQ(back->attr.word[0] & ATTR_RCV, ATTR_RCV);
  a->close();
  ScriptOut k = check();
  EXPECT_TRUE(k.ok) << k.text;
  // Deleted (0x200), received (0x4), replied (0x100, kept from the load).
  EXPECT_EQ(list().field("msg area=main num=1", "flags"), "0304");
}

// Text lengths and numbers are 16-bit fields: what would not fit is refused
// with a report and nothing is written.
TEST_F(WildcatWrite, WhatTheSixteenBitFieldsCannotHoldIsRefused) {
  struct Case {
    const char* scenario;
    size_t text;
    uint32_t expect;  // the number it gets; 0 refused
    const char* report;
  };
  const Case cases[] = {
      {"basic", 65535, 8, nullptr},
      {"basic", 65536, 0, "bytes is longer than the 65535 a WildCat! message holds."},
      {"near-limit", 10, 0, "no message number is left (the next one would be 65535)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.scenario) + " " + std::to_string(c.text));
    write_scenario(c.scenario);
    TestArea& a = make_area("main");
    a->open();
    std::string before = files("main");
    EXPECT_EQ(post(a, "All", body(c.text)), c.expect);
    if (c.report) {
      EXPECT_EQ(files("main"), before);
      EXPECT_NE(log_text().find(c.report), std::string::npos) << log_text();
    } else {
      EXPECT_EQ(text_of(a, c.expect), body(c.text));
    }
    a->close();
    EXPECT_TRUE(check().ok) << check().text;
  }
  // A rewrite that grows past the limit keeps the stored text.
  TestArea& a = make_area("main");
  a->open();
  EXPECT_EQ(rewrite(a, 65534, body(70000)), 0);
  EXPECT_EQ(text_of(a, 65534), "Last\r");
  a->close();
}

// Loads and saves of a number the index does not hold touch nothing.
TEST_F(WildcatWrite, ANumberNotInTheIndexIsNeitherLoadedNorWritten) {
  write_scenario("basic");
  TestArea& a = make_area("main");
  a->open();
  std::string before = files("main");
  for (uint32_t n : {0u, 4u, 8u, 65535u}) {
    KMsg m{};
    m.msgno = n;
    std::strcpy(m.subject, "nowhere");
    EXPECT_EQ(a->load_hdr(&m), 0) << n;
    EXPECT_EQ(a->save_hdr(KMSG_KEEP, &m), 0) << n;
    ktr_test::set_text(m, "text\r");
    EXPECT_EQ(a->save_msg(KMSG_KEEP, &m), 0) << n;
    EXPECT_EQ(a->del_msg(&m), 0) << n;
    kmsg_reset(m);
  }
  EXPECT_EQ(files("main"), before);
  a->close();
  EXPECT_EQ(g_exit_calls, 0);
}

TEST_F(WildcatWrite, AFullDiskLosesNothing) {
  write_scenario("basic");
  TestArea& a = make_area("main");
  a->open();
  std::string before = files("main");
  // No byte of the message fits, or part of it: either way none of it stays.
  for (size_t room : {0, 200}) {
    SCOPED_TRACE(room);
    {
      ktr_test::FileSizeLimit limit(read_file(base("main") + ".dat").size() + room);
      EXPECT_EQ(rewrite(a, 5, body(300)), 0) << "a move to the end fails";
      EXPECT_EQ(post(a, "All", body(300)), 0u);
    }
    EXPECT_EQ(files("main"), before);
  }
  EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{1, 2, 3, 5, 6, 7}));
  EXPECT_NE(log_text().find("A WildCat! msgbase file could not be written."), std::string::npos);
  EXPECT_EQ(post(a, "All", "after\r"), 8u);
  a->close();
  EXPECT_TRUE(check().ok) << check().text;
}

// A conference on a read-only disk is read as any other; only its saves
// are refused, with the reason, and nothing ends the program.
TEST_F(WildcatWrite, AReadOnlyDiskIsReadAndOnlyItsSavesAreRefused) {
  write_scenario("basic");
  const std::string before = files("main");
  ktr_test::ReadOnlyMount ro(dir);
  if (!ro.ok()) GTEST_SKIP() << "no read-only bind mount could be made here (the test needs to run as root)";
  TestArea& a = make_area("main");
  a->open();
  EXPECT_EQ(a.numbers(), (std::vector<uint32_t>{1, 2, 3, 5, 6, 7}));
  EXPECT_FALSE(text_of(a, 5).empty());
  EXPECT_EQ(post(a, "All", "new\r"), 0u);
  EXPECT_EQ(rewrite(a, 5, body(300)), 0);
  a->close();
  EXPECT_EQ(g_exit_calls, 0);
  EXPECT_EQ(g_retry_calls, 0);
  EXPECT_NE(log_text().find("A WildCat! msgbase file could not be written."), std::string::npos) << log_text();
  EXPECT_NE(log_text().find(base("main") + ".dat.\n"), std::string::npos) << log_text();
  EXPECT_NE(log_text().find("Disk write-protected"), std::string::npos) << log_text();
  EXPECT_EQ(files("main"), before);
}

}  // namespace
}  // namespace wctest
