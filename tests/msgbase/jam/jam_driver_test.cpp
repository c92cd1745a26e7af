// The JAM driver against its own files: what it creates, scans, loads and
// saves, checked in the bytes on disk.
#include <cstring>
#include <string>

#include <vector>

#include "foundation/util/attr.h"
#include "jam_fixture.h"
#include "msgbase/jam/jam_attr.h"

namespace jamtest {
namespace {

// The subfields of the header at `hdr` in a ".jhr" image, as (LoID, data).
std::vector<std::pair<uint16_t, std::string>> subfields_at(const std::string& jhr, uint32_t hdr) {
  std::vector<std::pair<uint16_t, std::string>> out;
  uint32_t len = u32(jhr, hdr + 8);
  jam_walk_subfields(reinterpret_cast<const uint8_t*>(jhr.data()) + hdr + JAM_MSG_HDR_SIZE, len,
                     [&](const JamSubfield& f) { out.emplace_back(f.lo_id, std::string(f.data)); });
  return out;
}

uint32_t header_offset(const std::string& b, uint32_t msgno) {
  return u32(read_file(b + ".jdx"), (msgno - 1) * 8 + 4);
}

// Replaces the stored subfields of `msgno` by `sf` (a header moved to the
// end of ".jhr", as another program would write it).
void restore_with_subfields(const std::string& b, uint32_t msgno, const std::string& sf) {
  std::string jhr = read_file(b + ".jhr");
  std::string jdx = read_file(b + ".jdx");
  uint32_t off = u32(jdx, (msgno - 1) * 8 + 4);
  std::string hdr = jhr.substr(off, JAM_MSG_HDR_SIZE);
  put_u32(hdr, 8, uint32_t(sf.size()));
  put_u32(jdx, (msgno - 1) * 8 + 4, uint32_t(jhr.size()));
  write_file(b + ".jhr", jhr + hdr + sf);
  write_file(b + ".jdx", jdx);
}

TEST_F(JamTest, NewAreaGetsItsFilesBaseHeaderAndLastreadRecord) {
  TestArea& a = make_area("newarea", AREA_ECHO);
  a->open();
  for (const char* ext : {".jhr", ".jdx", ".jlr", ".jdt"})
    EXPECT_TRUE(std::filesystem::exists(base("newarea") + ext)) << ext;
  EXPECT_EQ(a.list.count(), 0u);
  EXPECT_EQ(a->lastread_index, 0u);
  EXPECT_EQ(a->lastread_msgno, 0u);
  a->close();

  std::string jhr = read_file(base("newarea") + ".jhr");
  ASSERT_EQ(jhr.size(), 1024u);
  EXPECT_EQ(jhr.substr(0, 4), std::string("JAM\0", 4));
  EXPECT_NE(u32(jhr, 4), 0u);              // DateCreated
  EXPECT_EQ(u32(jhr, 8), 1u);              // ModCounter: the last-read write
  EXPECT_EQ(u32(jhr, 16), 0xFFFFFFFFu);    // PasswordCRC
  EXPECT_EQ(u32(jhr, 20), 1u);             // BaseMsgNum
  std::string jlr = read_file(base("newarea") + ".jlr");
  ASSERT_EQ(jlr.size(), 16u);
  uint32_t crc = jam_name_crc("sysop name");
  EXPECT_EQ(u32(jlr, 0), crc);
  EXPECT_EQ(u32(jlr, 4), crc);
  EXPECT_EQ(u32(jlr, 8), 0u);
  EXPECT_EQ(jam_name_crc(""), 0xFFFFFFFFu);
}

TEST_F(JamTest, ScanSkipsRemovedNumbersAndPlacesTheLastreadMark) {
  JamExit();
  JamInit(dir.c_str(), 1);  // hard delete: the number leaves the index
  TestArea& a = make_area("scan", AREA_ECHO);
  a->open();
  for (int i = 0; i < 5; ++i) ASSERT_EQ(post(a, "Ann", "All", "s", "text\r"), uint32_t(i + 1));
  Loaded three(3);
  ASSERT_EQ(a->load_hdr(three.get()), 1);
  three->attr.word[1] |= ATTR1_DEL;
  EXPECT_EQ(a->del_msg(three.get()), 1);
  a->lastread_index = 3;  // the user read up to message 3, which is gone now
  a.list.resize(0);
  for (uint32_t n : {1u, 2u, 3u, 4u, 5u}) a.list.append(n);
  a->close();
  EXPECT_EQ(u32(read_file(base("scan") + ".jlr"), 8), 3u);

  a->open();
  ASSERT_EQ(a.list.count(), 4u);
  EXPECT_EQ(a.list.at(3), 4u);
  EXPECT_EQ(a->lastread_index, 2u);
  EXPECT_EQ(a->lastread_msgno, 4u);
  a->close();

  // The area-list scan counts without keeping the numbers.
  a->scan_area();
  EXPECT_EQ(a.list.second_count(), 4u);
  EXPECT_EQ(a->lastread_index, 2u);
  EXPECT_EQ(a->refcount, 0);
}

TEST_F(JamTest, SoftDeleteKeepsTheHeaderAndHardDeleteRemovesTheNumber) {
  TestArea& a = make_area("del", AREA_LOCAL);
  a->open();
  post(a, "Ann", "Bob", "one", "one\r");
  post(a, "Ann", "Bob", "two", "two\r");
  uint32_t active = u32(read_file(base("del") + ".jhr"), 12);
  Loaded m(1);
  ASSERT_EQ(a->load_hdr(m.get()), 1);
  m->attr.word[1] |= ATTR1_DEL;
  ASSERT_EQ(a->del_msg(m.get()), 1);
  std::string jdx = read_file(base("del") + ".jdx");
  EXPECT_EQ(u32(jdx, 0), 0xFFFFFFFFu);  // UserCrc of a deleted message
  uint32_t off = u32(jdx, 4);
  std::string jhr = read_file(base("del") + ".jhr");
  EXPECT_TRUE(u32(jhr, off + 52) & JAM_DELETED);
  EXPECT_EQ(u32(jhr, 12), active - 1);
  // Deleting it again does not count it twice.
  ASSERT_EQ(a->del_msg(m.get()), 1);
  EXPECT_EQ(u32(read_file(base("del") + ".jhr"), 12), active - 1);
  a->scan();
  EXPECT_EQ(a.list.count(), 2u);  // still listed, with its deleted header
  a->close();
}

TEST_F(JamTest, MessagesComeBackAsSaved) {
  TestArea& a = make_area("round", AREA_ECHO);
  a->open();
  KMsg m{};
  std::string long_name(127, 'N');
  std::strcpy(m.from_name, long_name.c_str());
  std::strcpy(m.subject, "A subject");
  m.written = 0xF0000000u;  // after 2038: stored as the unsigned 32-bit value
  m.arrived = 1700000100;
  m.cost = 12;
  m.attr.word[0] = ATTR_PVT | ATTR_LOC | ATTR_KS | ATTR_HLD;
  m.orig_stored.set(2, 250, 1, 0);
  m.orig = m.orig_stored;
  const char text[] =
      "\x01MSGID: 2:250/1 12345678\r\x01PID: KTR2\r\x01TZUTC: 0100\rHello.\rSecond line\r"
      "--- \r * Origin: Here (2:250/1)\rSEEN-BY: 250/1 2\r\x01PATH: 250/1\r";
  m.text = kmsg_alloc_text(sizeof text);
  std::memcpy(m.text, text, sizeof text);
  ASSERT_EQ(a->save_msg(KMSG_NEW, &m), 1);
  EXPECT_EQ(m.msgno, 1u);
  EXPECT_STREQ(m.msgid, "2:250/1 12345678");
  kmsg_reset(m);

  uint32_t hdr = header_offset(base("round"), 1);
  auto sf = subfields_at(read_file(base("round") + ".jhr"), hdr);
  // An empty recipient name gets no subfield.
  for (auto& f : sf) EXPECT_NE(f.first, JAMSF_RECEIVERNAME);
  EXPECT_EQ(read_file(base("round") + ".jdt"),
            "Hello.\rSecond line\r--- \r * Origin: Here (2:250/1)\r");

  Loaded l(1);
  ASSERT_EQ(a->load_msg(l.get()), 1);
  EXPECT_EQ(std::string(l->from_name), long_name);  // JAM keeps a long name whole
  EXPECT_STREQ(l->subject, "A subject");
  EXPECT_EQ(l->written, 0xF0000000u);
  EXPECT_EQ(l->arrived, 1700000100u);
  EXPECT_EQ(l->cost, 12u);
  EXPECT_EQ(l->orig_stored, (ftn_addr{2, 250, 1, 0}));
  EXPECT_EQ(l->attr.word[0] & ~ATTR_UNS, ATTR_PVT | ATTR_LOC | ATTR_KS | ATTR_HLD);
  EXPECT_TRUE(l->attr.word[0] & ATTR_UNS);  // local and not sent, in an echo area
  EXPECT_STREQ(l->msgid, "2:250/1 12345678");
  EXPECT_STREQ(l->pid, "KTR2");
  EXPECT_STREQ(l->text,
               "\x01MSGID: 2:250/1 12345678\r\x01PID: KTR2\r\x01TZUTC: 0100\rHello.\rSecond line\r"
               "--- \r * Origin: Here (2:250/1)\rSEEN-BY: 250/1 2\r\x01PATH: 250/1\r");

  Loaded h(1);
  ASSERT_EQ(a->load_hdr(h.get()), 1);
  EXPECT_EQ(h->text, nullptr);
  Loaded none(7);
  EXPECT_EQ(a->load_msg(none.get()), 0);
  a->close();
}

TEST_F(JamTest, NetmailAddressesBecomeIntlFmptAndTopt) {
  struct Case {
    uint32_t kind;
    ftn_addr orig, dest;
    const char* head;
  };
  const Case cases[] = {
      {AREA_NET, {2, 250, 1, 5}, {1, 105, 2, 0}, "\x01INTL 1:105/2 2:250/1\r\x01" "FMPT 5\r"},
      {AREA_NET, {2, 250, 1, 0}, {1, 105, 2, 3}, "\x01INTL 1:105/2 2:250/1\r\x01TOPT 3\r"},
      {AREA_ECHO, {2, 250, 1, 5}, {1, 105, 2, 0}, ""},
  };
  int i = 0;
  for (const Case& c : cases) {
    TestArea& a = make_area("addr" + std::to_string(i++), c.kind);
    a->open();
    KMsg m{};
    std::strcpy(m.from_name, "Ann");
    std::strcpy(m.to_name, "Bob");
    m.orig = m.orig_stored = c.orig;
    m.dest = m.dest_stored = c.dest;
    m.text = kmsg_alloc_text(16);
    std::strcpy(m.text, "Body\r");
    ASSERT_EQ(a->save_msg(KMSG_NEW, &m), 1);
    kmsg_reset(m);
    Loaded l(1);
    ASSERT_EQ(a->load_msg(l.get()), 1);
    EXPECT_EQ(std::string(l->text), std::string(c.head) + "Body\r");
    EXPECT_EQ(l->orig, c.orig);
    EXPECT_EQ(l->dest_stored, c.dest);
    a->close();
  }
}

TEST_F(JamTest, IntlLineInTheTextGivesTheStoredAddresses) {
  TestArea& a = make_area("intl", AREA_NET);
  a->open();
  KMsg m{};
  std::strcpy(m.to_name, "Bob");
  m.orig_stored.set(2, 250, 1, 5);
  const char text[] = "\x01INTL 1:105/2 2:250/1\r\x01TOPT 4\rHi\r";
  m.text = kmsg_alloc_text(sizeof text);
  std::memcpy(m.text, text, sizeof text);
  ASSERT_EQ(a->save_msg(KMSG_NEW, &m), 1);
  kmsg_reset(m);
  auto sf = subfields_at(read_file(base("intl") + ".jhr"), header_offset(base("intl"), 1));
  std::vector<std::pair<uint16_t, std::string>> want = {
      {JAMSF_OADDRESS, "2:250/1.5"}, {JAMSF_RECEIVERNAME, "Bob"}, {JAMSF_DADDRESS, "1:105/2.4"}};
  EXPECT_EQ(sf, want);  // the INTL, FMPT and TOPT lines themselves are not stored
  EXPECT_EQ(read_file(base("intl") + ".jdt"), "Hi\r");
  a->close();
}

TEST_F(JamTest, LoaderBuildsLinesFromSubfields) {
  TestArea& a = make_area("lines", AREA_ECHO);
  a->open();
  ASSERT_EQ(post(a, "Ann", "All", "s", "Body\r"), 1u);
  std::string seen;  // 150 characters of 5-character words
  for (int i = 0; i < 25; ++i) seen += (i ? " " : "") + std::string("1/234");
  seen.resize(149);
  std::string sf;
  jam_append_subfield(sf, JAMSF_SENDERNAME, "Ann");
  jam_append_subfield(sf, JAMSF_MSGID, "1:234/5 abcd0001");
  jam_append_subfield(sf, JAMSF_ENCLFILE, "file.zip");
  jam_append_subfield(sf, JAMSF_FLAGS, "DIR IMM");
  jam_append_subfield(sf, 9999, "not ours");
  jam_append_subfield(sf, JAMSF_SEENBY2D, seen);
  restore_with_subfields(base("lines"), 1, sf);
  a->scan();  // what another program rewrote is seen from the next scan on

  Loaded l(1);
  ASSERT_EQ(a->load_msg(l.get()), 1);
  EXPECT_EQ(l->orig_stored, (ftn_addr{1, 234, 5, 0}));  // from the MSGID
  EXPECT_EQ(l->orig.net, 0);
  EXPECT_TRUE(l->attr.word[0] & ATTR_DIR);
  EXPECT_TRUE(l->attr.word[0] & ATTR_IMM);
  std::string text = l->text;
  EXPECT_EQ(text.substr(0, text.find("Body\r")),
            "\x01MSGID: 1:234/5 abcd0001\r\x01" "ENCLFILE: file.zip\r\x01" "FLAGS DIR IMM\r");
  std::string tail = text.substr(text.find("Body\r") + 5);
  int lines = 0;
  for (size_t p = 0; p < tail.size();) {
    size_t e = tail.find('\r', p);
    std::string line = tail.substr(p, e - p);
    EXPECT_EQ(line.rfind("SEEN-BY: ", 0), 0u);
    EXPECT_LE(line.size() - 9, 70u);
    ++lines;
    p = e + 1;
  }
  EXPECT_EQ(lines, 3);

  // A MSGID that begins with a letter gives no address.
  restore_with_subfields(base("lines"), 1, [] {
    std::string s;
    jam_append_subfield(s, JAMSF_MSGID, "abc 123");
    return s;
  }());
  a->scan();
  Loaded k(1);
  ASSERT_EQ(a->load_hdr(k.get()), 1);
  EXPECT_EQ(k->msgid_addr, ftn_addr{});

  // Writers that count a terminating NUL in DatLen: the text ends at it, and
  // the lines after it stay visible.
  restore_with_subfields(base("lines"), 1, [] {
    std::string s;
    jam_append_subfield(s, JAMSF_SENDERNAME, std::string("Ann\0", 4));
    jam_append_subfield(s, JAMSF_MSGID, std::string("1:2/3 1\0", 8));
    jam_append_subfield(s, JAMSF_FTSKLUDGE, std::string("TZUTC: 0100\0junk", 17));
    jam_append_subfield(s, JAMSF_PATH2D, std::string("2/3\0", 4));
    return s;
  }());
  a->scan();
  Loaded z(1);
  ASSERT_EQ(a->load_msg(z.get()), 1);
  EXPECT_STREQ(z->from_name, "Ann");
  EXPECT_STREQ(z->msgid, "1:2/3 1");
  EXPECT_STREQ(z->text, "\x01MSGID: 1:2/3 1\r\x01TZUTC: 0100\rBody\r\x01PATH: 2/3\r");
  a->close();
}

TEST_F(JamTest, TextIsCutToTheMaximumMessageSize) {
  kmb_settings.max_msg_size = 1000;
  TestArea& a = make_area("cap", AREA_ECHO);
  a->open();
  std::string kl = "\x01" + std::string(98, 'K') + "\r";  // 100 bytes of kludge lines
  std::string tail = "SEEN-BY: " + std::string(90, '1') + "\r";  // 100 bytes of tail
  std::string body;
  while (body.size() < 5000) body += std::string(98, 'b') + "\r";
  ASSERT_EQ(post(a, "Ann", "All", "big", kl + body + " * Origin: x (1:2/3)\r" + tail), 1u);
  Loaded l(1);
  ASSERT_EQ(a->load_msg(l.get()), 1);
  // 800 bytes of body are loaded; the cut line is ended, a line says so, and
  // the SEEN-BY line follows whole on a line of its own.
  const std::string text = l->text;
  const std::string notice = "[Message cut on loading: 800 of its 5070 bytes of text are shown.]\r";
  ASSERT_EQ(text.size(), 1000u + 1 + notice.size());
  EXPECT_EQ(text.substr(0, kl.size()), kl);
  EXPECT_EQ(text.substr(kl.size(), 800), body.substr(0, 800));
  EXPECT_EQ(text.substr(kl.size() + 800), "\r" + notice + tail);
  a->close();
}

TEST_F(JamTest, ReplyChainFollowsReplyNext) {
  TestArea& a = make_area("chain", AREA_ECHO);
  a->open();
  for (int i = 0; i < 4; ++i) post(a, "Ann", "All", "s", "t\r");
  auto link = [&](uint32_t n, uint32_t first, uint32_t next) {
    Loaded m(n);
    ASSERT_EQ(a->load_hdr(m.get()), 1);
    m->replies[0] = first;
    m->reply_next = next;
    ASSERT_EQ(a->save_hdr(KMSG_KEEP, m.get()), 1);
  };
  link(1, 2, 0);
  link(2, 0, 3);
  link(3, 0, 4);
  link(4, 0, 2);  // a loop must not run away
  Loaded l(1);
  ASSERT_EQ(a->load_hdr(l.get()), 1);
  EXPECT_EQ(l->replies[0], 2u);
  EXPECT_EQ(l->replies[1], 3u);
  EXPECT_EQ(l->replies[2], 4u);
  EXPECT_EQ(l->replies[3], 2u);
  EXPECT_NE(l->replies[29], 0u);  // bounded by the 30 entries
  a->close();
}

TEST_F(JamTest, HeaderSaveKeepsSubfieldsPasswordAndForeignBits) {
  TestArea& a = make_area("hdr", AREA_NET);
  a->open();
  ASSERT_EQ(post(a, "Ann", "Sysop Name", "s", "\x01MSGID: 1:2/3 1\rBody\r"), 1u);
  std::string sf;
  jam_append_subfield(sf, JAMSF_SENDERNAME, "Ann");
  jam_append_subfield(sf, 9999, "another program's data");
  jam_append_subfield(sf, JAMSF_RECEIVERNAME, "Sysop Name");
  restore_with_subfields(base("hdr"), 1, sf);
  uint32_t off = header_offset(base("hdr"), 1);
  std::string jhr = read_file(base("hdr") + ".jhr");
  put_u32(jhr, off + 68, 0x12345678);        // a message password
  put_u32(jhr, off + 56, 0x00000042);        // Attribute2
  put_u32(jhr, off + 52, u32(jhr, off + 52) | 0x100000);  // a bit we do not know
  write_file(base("hdr") + ".jhr", jhr);
  std::string before = read_file(base("hdr") + ".jhr");

  Loaded m(1);
  ASSERT_EQ(a->load_hdr(m.get()), 1);
  m->attr.word[0] |= ATTR_RCV;
  m->received = 1700000500;
  ASSERT_EQ(a->save_hdr(KMSG_KEEP, m.get()), 1);
  std::string after = read_file(base("hdr") + ".jhr");
  EXPECT_EQ(header_offset(base("hdr"), 1), off);  // rewritten in place
  EXPECT_EQ(after.substr(off + 76), before.substr(off + 76));  // subfields untouched
  EXPECT_EQ(u32(after, off + 68), 0x12345678u);
  EXPECT_EQ(u32(after, off + 56), 0x42u);
  EXPECT_TRUE(u32(after, off + 52) & JAM_READ);
  EXPECT_TRUE(u32(after, off + 52) & 0x100000);
  EXPECT_EQ(u32(after, off + 40), 1700000500u);
  EXPECT_EQ(u32(read_file(base("hdr") + ".jdx"), 0), jam_name_crc("Sysop Name"));
  a->close();
}

TEST_F(JamTest, FullSaveKeepsForeignSubfieldsAndMovesAGrownHeader) {
  TestArea& a = make_area("full", AREA_ECHO);
  a->open();
  ASSERT_EQ(post(a, "Ann", "All", "s", "Body text\r"), 1u);
  std::string sf;
  jam_append_subfield(sf, JAMSF_SENDERNAME, "Ann");
  jam_append_subfield(sf, JAMSF_RECEIVERNAME, "All");
  jam_append_subfield(sf, JAMSF_SUBJECT, "s");
  jam_append_subfield(sf, 9999, "keep me");
  jam_append_subfield(sf, JAMSF_TZUTCINFO, "0100");
  restore_with_subfields(base("full"), 1, sf);
  uint32_t old_off = header_offset(base("full"), 1);
  uint32_t active = u32(read_file(base("full") + ".jhr"), 12);
  uint32_t jdt_size = uint32_t(read_file(base("full") + ".jdt").size());

  Loaded m(1);
  ASSERT_EQ(a->load_msg(m.get()), 1);
  std::string text = std::string("\x01MSGID: 2:250/1 77\r") + m->text;  // subfields grow
  ktr_test::set_text(m.m, text);
  ASSERT_EQ(a->save_msg(KMSG_KEEP, m.get()), 1);

  std::string jhr = read_file(base("full") + ".jhr");
  uint32_t new_off = header_offset(base("full"), 1);
  EXPECT_EQ(new_off, old_off + 76 + sf.size());  // appended behind the old one
  EXPECT_TRUE(u32(jhr, old_off + 52) & JAM_DELETED);
  EXPECT_EQ(u32(jhr, old_off + 64), 0u);
  EXPECT_EQ(u32(jhr, 12), active);
  auto got = subfields_at(jhr, new_off);
  std::vector<std::pair<uint16_t, std::string>> want = {
      {JAMSF_SENDERNAME, "Ann"}, {JAMSF_RECEIVERNAME, "All"}, {JAMSF_SUBJECT, "s"},
      {JAMSF_MSGID, "2:250/1 77"}, {JAMSF_TZUTCINFO, "0100"}, {9999, "keep me"}};
  EXPECT_EQ(got, want);
  // The text did not grow: written over the old one.
  EXPECT_EQ(u32(jhr, new_off + 60), 0u);
  EXPECT_EQ(read_file(base("full") + ".jdt").size(), jdt_size);

  // A longer text goes to the end of ".jdt".
  Loaded g(1);
  ASSERT_EQ(a->load_msg(g.get()), 1);
  std::string longer = std::string(g->text) + "More text\r";
  ktr_test::set_text(g.m, longer);
  ASSERT_EQ(a->save_msg(KMSG_KEEP, g.get()), 1);
  uint32_t off3 = header_offset(base("full"), 1);
  EXPECT_EQ(u32(read_file(base("full") + ".jhr"), off3 + 60), jdt_size);
  EXPECT_EQ(read_file(base("full") + ".jdt").substr(jdt_size), "Body text\rMore text\r");
  a->close();
}

TEST_F(JamTest, LocalUnsentMailIsListedForTheTosser) {
  TestArea& net = make_area("net", AREA_NET);
  TestArea& loc = make_area("loc", AREA_LOCAL);
  net->open();
  loc->open();
  ASSERT_EQ(post(net, "Ann", "Bob", "s", "x\r", ATTR_LOC), 1u);
  ASSERT_EQ(post(loc, "Ann", "Bob", "s", "x\r", ATTR_LOC), 1u);
  ASSERT_EQ(post(net, "Ann", "Bob", "s", "x\r", ATTR_LOC | ATTR_SNT), 2u);
  Loaded m(1);
  ASSERT_EQ(net->load_hdr(m.get()), 1);
  ASSERT_EQ(net->save_hdr(KMSG_KEEP, m.get()), 1);  // still unsent: listed again
  EXPECT_EQ(read_file(dir + "/netmail.jam"), base("net") + " 1\n" + base("net") + " 1\n");
  EXPECT_FALSE(std::filesystem::exists(dir + "/echomail.jam"));
  net->close();
  loc->close();
}

TEST_F(JamTest, LockingOffTakesNoLockButRereadsTheBaseHeader) {
  kmb_settings.locking = 0;
  TestArea& a = make_area("nolock", AREA_ECHO);
  a->open();
  std::string jhr = read_file(base("nolock") + ".jhr");
  put_u32(jhr, 20, 10);  // another program moved BaseMsgNum meanwhile
  write_file(base("nolock") + ".jhr", jhr);
  a->lock();
  EXPECT_EQ(a->data->locked, 0);
  EXPECT_EQ(a->data->base.base_msg_num(), 10u);
  KMsg m{};
  a->new_msgno(&m);
  EXPECT_EQ(m.msgno, 10u);
  a->unlock();
  a->close();
}

TEST_F(JamTest, PersonalScanListsUnreadMailToTheUserAfterTheMark) {
  kmb_settings.pm_mode = 2;  // every configured name
  TestArea& a = make_area("pm", AREA_ECHO);
  a->open();
  post(a, "Ann", "Sysop Name", "1", "x\r");              // 1: before the mark
  post(a, "Ann", "All", "2", "x\r");                     // 2: marked read
  post(a, "Ann", "SYSOP NAME", "3", "x\r");              // 3: to us
  post(a, "Ann", "Sysop Name", "4", "x\r", ATTR_RCV);    // 4: received already
  post(a, "Ann", "Second Alias", "5", "x\r");            // 5: to our alias
  post(a, "Ann", "Sysop Name", "6", "x\r");              // 6: deleted
  Loaded d(6);
  ASSERT_EQ(a->load_hdr(d.get()), 1);
  d->attr.word[1] |= ATTR1_DEL;
  ASSERT_EQ(a->del_msg(d.get()), 1);
  a->lastread_index = 2;
  a->close();
  a->scan_area_pm();
  ASSERT_EQ(a.pm.count(), 2u);
  EXPECT_EQ(a.pm.at(1), 3u);
  EXPECT_EQ(a.pm.at(2), 5u);
  EXPECT_EQ(a.list.second_count(), 6u);
  EXPECT_EQ(a.list.count(), 0u);  // the numbers themselves are given back

  // On an open area the list is the reader's and stays filled.
  a->open();
  a->scan_area_pm();
  EXPECT_EQ(a.pm.count(), 2u);
  EXPECT_EQ(a.list.count(), 6u);
  EXPECT_EQ(a.list.at(6), 6u);
  a->close();
}

TEST_F(JamTest, ThirdOpenAndCloseOfAClosedAreaAreReported) {
  TestArea& a = make_area("depth", AREA_ECHO);
  ktr_test::open_and_close_past_the_depth(a);
  std::string text = log_text();
  EXPECT_NE(text.find("Trying to open a JAM msgbase more than twice."), std::string::npos);
  EXPECT_NE(text.find("Trying to close an already closed JAM msgbase."), std::string::npos);
  EXPECT_NE(text.find("depth, " + base("depth") + "."), std::string::npos);
}

TEST_F(JamTest, SuspendWritesTheMarkAndResumeReopens) {
  TestArea& a = make_area("susp", AREA_ECHO);
  a->open();
  post(a, "Ann", "All", "1", "x\r");
  post(a, "Ann", "All", "2", "x\r");
  a->lastread_index = 2;
  a->suspend();
  EXPECT_FALSE(a->data->jhr.is_open());
  EXPECT_EQ(u32(read_file(base("susp") + ".jlr"), 8), 2u);
  a->resume();
  Loaded m(2);
  EXPECT_EQ(a->load_msg(m.get()), 1);
  a->close();
}

}  // namespace
}  // namespace jamtest

namespace jamtest {
namespace {

TEST_F(JamTest, DumpShowsTheStoredFormAndCapsWhatItReads) {
  TestArea& a = make_area("dump", AREA_ECHO);
  a->open();
  ASSERT_EQ(post(a, "Ann", "Bob", "Subj", "\x01MSGID: 1:2/3 4\rBody line\r"), 1u);
  Loaded m(1);
  ASSERT_EQ(a->load_msg(m.get()), 1);
  std::vector<std::string> lines = a->dump_lines(m.get());
  EXPECT_STREQ(m->text, "Body line\r");  // the raw body, without the kludge lines
  auto has = [&](const std::string& want) {
    for (const std::string& l : lines)
      if (l == want) return true;
    return false;
  };
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Hexdump of JAM message header, subfields and text");
  EXPECT_EQ(lines[1], std::string(78, '-'));
  EXPECT_TRUE(has("Msgbase       : " + base("dump")));
  EXPECT_TRUE(has("Signature     : JAM"));
  EXPECT_TRUE(has("MessageNumber : 1"));
  EXPECT_TRUE(has("Attribute     : 01000000h (00000001000000000000000000000000b)"));
  EXPECT_TRUE(has("HeaderOffset  : 00000400h (1024)"));
  EXPECT_TRUE(has("BaseMsgNum    : 1"));
  EXPECT_TRUE(has("00002 [  3]: \"Ann\""));
  EXPECT_TRUE(has("00004 [  7]: \"1:2/3 4\""));
  EXPECT_TRUE(has("0000   4A 41 4D 00  01 00 00 00  31 00 00 00  00 00 00 00   JAM.....1......."));

  // A subfield longer than 60 characters is shown cut; a SubfieldLen far past
  // the file is read only as far as the file goes.
  std::string jhr = read_file(base("dump") + ".jhr");
  std::string sf;
  jam_append_subfield(sf, JAMSF_SUBJECT, std::string(100, 'S'));
  put_u32(jhr, 1024 + 8, 0x7FFFFFFFu);
  write_file(base("dump") + ".jhr", jhr.substr(0, 1024 + 76) + sf);
  Loaded d(1);
  lines = a->dump_lines(d.get());
  EXPECT_TRUE(has("00006 [100]: \"" + std::string(60, 'S') + "\""));
  EXPECT_TRUE(has("Error: SubfieldLen (2147483647) runs past the end of the file; 108 bytes shown."));
  a->close();
}

}  // namespace
}  // namespace jamtest

namespace jamtest {
namespace {

TEST_F(JamTest, AnAreaStillOpenAtExitGivesItsFilesBack) {
  auto area = std::make_unique<JamArea>();
  KTag list, pm;
  area->strings = {"late", "", base("late")};
  area->area_kind = AREA_ECHO;
  area->msgno_list = &list;
  area->pm_list = &pm;
  area->open();
  JamExit();      // the done entry runs before the area list is reset
  area.reset();   // the sanitizers catch any use of freed state
  JamInit(dir.c_str(), 0);
  TestArea& again = make_area("late", AREA_ECHO);
  again->open();  // nothing was left locked or open
  again->lock();
  EXPECT_EQ(again->data->locked, 1);
  again->close();
}

}  // namespace
}  // namespace jamtest

namespace jamtest {
namespace {

TEST_F(JamTest, ANewLastreadRecordNeverOverwritesOneAddedMeanwhile) {
  TestArea& a = make_area("lr", AREA_ECHO);
  a->open();
  post(a, "Ann", "All", "1", "x\r");
  // While we hold the area open, another program adds its user's record.
  std::string other(16, '\0');
  put_u32(other, 0, 0x11111111);
  put_u32(other, 4, 0x11111111);
  put_u32(other, 8, 1);
  put_u32(other, 12, 1);
  write_file(base("lr") + ".jlr", other);
  a->lastread_index = 1;
  a->close();
  std::string jlr = read_file(base("lr") + ".jlr");
  ASSERT_EQ(jlr.size(), 32u);
  EXPECT_EQ(jlr.substr(0, 16), other);
  EXPECT_EQ(u32(jlr, 16), jam_name_crc("Sysop Name"));
  EXPECT_EQ(u32(jlr, 24), 1u);
}

}  // namespace
}  // namespace jamtest

namespace jamtest {
namespace {

TEST_F(JamTest, OpenFailuresRetryOnlyWhenAccessIsDenied) {
  // A missing directory is not worth waiting for: reported at once.
  TestArea& lost = make_area("lost", AREA_ECHO);
  lost->strings[2] = dir + "/no/such/dir/lost";
  lost->open();
  EXPECT_EQ(g_exit_kind, 1);
  EXPECT_EQ(g_retry_calls, 0);
  EXPECT_EQ(lost->refcount, 0);

  // A handle that denies all sharing makes us wait, until the user gives up.
  TestArea& a = make_area("busy", AREA_ECHO);
  a->open();
  a->close();
  int holder = platform::open_file((base("busy") + ".jhr").c_str(), platform::open_rdwr,
                                   platform::share_deny_all, platform::perm_rw);
  ASSERT_GE(holder, 0);
  g_exit_kind = 0;
  g_retry_give_up_after = 2;
  a->open();
  EXPECT_EQ(g_retry_calls, 3);
  EXPECT_EQ(g_retry_kinds, (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(g_exit_kind, 1);
  EXPECT_EQ(a->refcount, 0);
  platform::close_file(holder);
  std::string text = log_text();
  EXPECT_NE(text.find("Open error exit at [jam_area.cpp,"), std::string::npos) << text;
  EXPECT_NE(text.find("A JAM msgbase file could not be opened."), std::string::npos);
  EXPECT_NE(text.find(base("busy") + ".jhr.\n"), std::string::npos);
  EXPECT_NE(text.find(dir + "/no/such/dir/lost.jhr.\n"), std::string::npos);

  g_retry_calls = 0;
  a->open();  // free again
  EXPECT_EQ(g_retry_calls, 0);
  EXPECT_EQ(a->refcount, 1);
  a->close();
}

}  // namespace
}  // namespace jamtest

namespace jamtest {
namespace {

TEST_F(JamTest, HeaderSaveOfANewMessageStoresNoText) {
  TestArea& a = make_area("hdronly", AREA_LOCAL);
  a->open();
  KMsg m{};
  std::strcpy(m.from_name, "Ann");
  m.text = kmsg_alloc_text(16);
  std::strcpy(m.text, "Not stored\r");
  KMsg next{};
  a->new_msgno(&next);
  ASSERT_EQ(a->save_hdr(KMSG_NEW, &m), 1);
  EXPECT_EQ(m.msgno, next.msgno);
  kmsg_reset(m);
  EXPECT_EQ(read_file(base("hdronly") + ".jdt"), "");
  Loaded l(1);
  ASSERT_EQ(a->load_msg(l.get()), 1);
  EXPECT_STREQ(l->text, "");
  EXPECT_EQ(a.list.count(), 1u);  // appended to the open area's list

  // A record that still holds the lengths of an earlier load: the new header
  // must not claim the next message's header and body as its own.
  ASSERT_EQ(post(a, "Ann", "All", "one", "First body\r"), 2u);
  Loaded old(2);
  ASSERT_EQ(a->load_hdr(old.get()), 1);
  ASSERT_NE(kmsg_scratch_u32(old.m, 0), 0u);
  ASSERT_NE(old->txt_length, 0u);
  ASSERT_EQ(a->save_hdr(KMSG_NEW, old.get()), 1);
  EXPECT_EQ(old->msgno, 3u);
  ASSERT_EQ(post(a, "Ann", "All", "two", "Second body\r"), 4u);
  Loaded three(3), four(4);
  ASSERT_EQ(a->load_msg(three.get()), 1);
  EXPECT_STREQ(three->text, "");
  EXPECT_STREQ(three->subject, "");
  ASSERT_EQ(a->load_msg(four.get()), 1);
  EXPECT_STREQ(four->subject, "two");
  EXPECT_STREQ(four->text, "Second body\r");
  EXPECT_FALSE(a->damaged());
  a->close();
}

}  // namespace
}  // namespace jamtest

namespace jamtest {
namespace {

// Every stored attribute bit alone and all of them together land on their
// own bits of the set, clear the mapped bits not stored, leave the set's
// bits without a JAM counterpart alone, and come back as stored.
TEST(JamAttributes, EachStoredBitMapsOntoItsOwnBitAndBack) {
  const uint32_t mapped = JAM_LOCAL | JAM_INTRANSIT | JAM_PRIVATE | JAM_READ | JAM_SENT | JAM_KILLSENT |
                          JAM_ARCHIVESENT | JAM_HOLD | JAM_CRASH | JAM_IMMEDIATE | JAM_DIRECT | JAM_GATE |
                          JAM_FILEREQUEST | JAM_FILEATTACH | JAM_TRUNCFILE | JAM_KILLFILE | JAM_RECEIPTREQ |
                          JAM_CONFIRMREQ | JAM_ORPHAN | JAM_LOCKED | JAM_DELETED;
  std::vector<uint32_t> cases{0, mapped, 0xFFFFFFFFu, JAM_TYPEECHO | JAM_READ};
  for (int i = 0; i < 32; ++i) cases.push_back(1u << i);
  Attr everything;
  jam_attr_to_set(mapped, everything);
  for (const uint32_t stored : cases) {
    for (const bool start_full : {false, true}) {
      Attr set;
      if (start_full) set.word[0] = set.word[1] = 0xFFFFFFFFu;
      jam_attr_to_set(stored, set);
      EXPECT_EQ(jam_attr_from_set(set), stored & mapped) << std::hex << stored;
      for (int w = 0; w < 2; ++w)
        EXPECT_EQ(set.word[w] & ~everything.word[w], start_full ? ~everything.word[w] : 0u)
            << std::hex << stored << " word " << w;
    }
  }
  Attr del;
  jam_attr_to_set(JAM_DELETED | JAM_PRIVATE, del);
  EXPECT_EQ(del.word[1], ATTR1_DEL);
  EXPECT_EQ(del.word[0], ATTR_PVT);
}

}  // namespace
}  // namespace jamtest
