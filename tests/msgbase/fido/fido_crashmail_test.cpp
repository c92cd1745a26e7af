// The real tosser on the other side: crashmail tosses into *.MSG areas that
// we load, and exports with SCANAREA what we saved, sharing the high-water
// mark in 1.msg with us.
#include <algorithm>
#include <set>

#include "crashmail_site.h"
#include "fido_fixture.h"

namespace fidotest {
namespace {

// Lets crashmail and our driver work on the same *.MSG directories and checks what each makes of
// the other's files. The fixture builds one crashmail site below dir and lays two areas of ours
// over its netmail and echo directories. One way, write_packet and toss put messages into a
// directory and load_msg reads them; the other way, post or save_msg writes them, scan_area
// exports them and take_packets gives back what left. Our area is closed each time crashmail runs,
// and what crashmail changed is seen after the next open.
class FidoCrashmail : public FidoTest {
 protected:
  void SetUp() override {
    FidoTest::SetUp();
    site = std::make_unique<CrashmailSite>(dir + "/cm");
    // The area paths must name the directories that the site's configuration gives crashmail, net
    // and echo below its root, or the two programs would not meet.
    net = &make_area("cm/net", AREA_NET);
    echo = &make_area("cm/echo", AREA_ECHO);
  }
  // The stored date text of message n of an area directory.
  std::string stored_date(const std::string& area, uint32_t n) {
    // The date text starts at offset 144. Going through c_str() ends the result at the first NUL,
    // so the rest of the header and the text do not come along.
    return read_file(path(area, std::to_string(n) + ".msg")).substr(144).c_str();
  }

  std::unique_ptr<CrashmailSite> site;
  TestArea* net = nullptr;
  TestArea* echo = nullptr;
};

TEST_F(FidoCrashmail, TossedEchoAndPointNetmailLoadRight) {
  ASSERT_EQ(site->write_packet({"FROMNAME", "Alice Sender", "FROMADDR", "2:200/2", "TONAME",
                                "All", "SUBJECT", "Echo subject", "AREA", "TEST", "ORIGIN",
                                "Test origin"},
                               "Hello world\nSecond line\n"),
            0)
      << site->output();
  // There is no AREA keyword, so this one is netmail. Both ends are points, which the message has
  // to carry in FMPT and TOPT lines.
  ASSERT_EQ(site->write_packet({"FROMNAME", "Bob Point", "FROMADDR", "2:200/2.7", "TONAME",
                                "Carol Point", "TOADDR", "2:200/1.3", "SUBJECT", "Net subject"},
                               "Netmail body\n"),
            0)
      << site->output();
  ASSERT_EQ(site->toss(), 0) << site->output();

  (*echo)->open();
  ASSERT_EQ(echo->numbers(), (std::vector<uint32_t>{2})) << site->output();
  KMsg m{};
  m.msgno = 2;
  ASSERT_EQ((*echo)->load_msg(&m), 1);
  EXPECT_STREQ(m.from_name, "Alice Sender") << "the bytes behind the NUL are not the name";
  EXPECT_STREQ(m.to_name, "All");
  EXPECT_STREQ(m.subject, "Echo subject");
  EXPECT_EQ(fido_date_text(m.written), stored_date("cm/echo", 2));
  // crashwrite dates the message with the present time, so ten minutes leave room for a slow run.
  EXPECT_LT(std::llabs(int64_t(m.written) - unix_now()), 600);
  EXPECT_TRUE(m.attr.word[0] & ATTR_SNT) << "a tossed message is not ours to send";
  EXPECT_FALSE(m.attr.word[0] & ATTR_UNS);
  std::string text = m.text;
  EXPECT_EQ(text.rfind("\001MSGID: 2:200/2", 0), 0u) << text;
  EXPECT_NE(text.find("\rHello world\rSecond line\r"), std::string::npos) << text;
  EXPECT_NE(text.find(" * Origin: Test origin (2:200/2"), std::string::npos) << text;
  EXPECT_NE(text.find("\001PATH: 200/1\r"), std::string::npos) << text;
  kmsg_reset(m);
  (*echo)->close();

  (*net)->open();
  ASSERT_EQ(net->numbers().size(), 1u);
  m.msgno = net->list.at(1);
  ASSERT_EQ((*net)->load_msg(&m), 1);
  EXPECT_STREQ(m.from_name, "Bob Point");
  EXPECT_STREQ(m.to_name, "Carol Point");
  EXPECT_STREQ(m.subject, "Net subject");
  EXPECT_EQ(m.orig, (ftn_addr{2, 200, 2, 7}));
  EXPECT_EQ(m.dest, (ftn_addr{2, 200, 1, 3}));
  EXPECT_EQ(m.orig_stored, m.orig);
  std::string ntext = m.text;
  // INTL names the destination first and has no points: mail from 2:200/2.7 to 2:200/1.3 gives
  // 2:200/1 2:200/2, with 7 and 3 left to FMPT and TOPT.
  EXPECT_NE(ntext.find("\001INTL 2:200/1 2:200/2\r"), std::string::npos) << ntext;
  EXPECT_NE(ntext.find("\001FMPT 7\r"), std::string::npos) << ntext;
  EXPECT_NE(ntext.find("\001TOPT 3\r"), std::string::npos) << ntext;
  EXPECT_NE(ntext.find("Netmail body\r"), std::string::npos) << ntext;
  std::string raw = read_file(path("cm/net", std::to_string(m.msgno) + ".msg"));
  // The file holds a 16-bit attribute word at offset 186, so higher bits of ours are masked off
  // before comparing.
  EXPECT_EQ(m.attr.word[0] & 0xFFFF, u16(raw, 186));
  kmsg_reset(m);
  (*net)->close();

  // Read as an Opus area, the zone and point words are date stamps: the text
  // date still gives the written date, and words that make no valid stamp
  // give no arrival date rather than a wrong one.
  TestArea& opus = make_area("cm/net", AREA_NET, MT_OPUS);
  opus->open();
  m.msgno = opus.list.at(1);
  ASSERT_EQ(opus->load_hdr(&m), 1);
  EXPECT_EQ(fido_date_text(m.written), stored_date("cm/net", m.msgno));
  EXPECT_EQ(m.arrived, 0u);
  // Net and node are all that is left of the address, since the words for zone and point are read
  // as stamps: 2:200/2.7 comes out as 0:200/2.0.
  EXPECT_EQ(m.orig, (ftn_addr{0, 200, 2, 0}));
  EXPECT_EQ(m.dest, (ftn_addr{0, 200, 1, 0}));
  kmsg_reset(m);
  opus->close();
}

// A tossed message with a NUL planted in the middle of its text loads cut
// at the NUL and flagged; marking it received saves it whole, NUL and all.
TEST_F(FidoCrashmail, ATossedTextWithANulInsideIsKeptWholeBySaves) {
  std::string body;
  for (int i = 0; body.size() < 40000; ++i) body += "Line " + std::to_string(i) + " of a long message\n";
  ASSERT_EQ(site->write_packet({"FROMNAME", "Alice Sender", "FROMADDR", "2:200/2", "TONAME",
                                "Kim Tester", "SUBJECT", "Long", "AREA", "TEST"},
                               body),
            0)
      << site->output();
  ASSERT_EQ(site->toss(), 0) << site->output();
  const std::string file = path("cm/echo", "2.msg");
  std::string raw = read_file(file);
  ASSERT_GT(raw.size(), 40000u) << site->output();
  const size_t nul_at = raw.find("Line 9 ");
  ASSERT_NE(nul_at, std::string::npos);
  raw[nul_at] = '\0';
  write_file(file, raw);

  (*echo)->open();
  KMsg m{};
  m.msgno = 2;
  ASSERT_EQ((*echo)->load_msg(&m), 1);
  // nul_at counts from the start of the file, the loaded text from the end of the header.
  EXPECT_EQ(std::strlen(m.text), nul_at - FIDO_HDR_SIZE);
  EXPECT_TRUE(m.attr.word[1] & ATTR1_CUT);
  m.attr.word[0] |= ATTR_RCV;
  EXPECT_EQ((*echo)->save_msg(KMSG_KEEP, &m), 1);
  kmsg_reset(m);
  (*echo)->close();
  const std::string after = read_file(file);
  // raw already has the NUL planted, so this covers the bytes behind it that m.text did not show.
  // EXPECT_TRUE keeps a failure from printing 40000 bytes twice.
  EXPECT_TRUE(after.substr(FIDO_HDR_SIZE) == raw.substr(FIDO_HDR_SIZE)) << after.size() << " bytes";
  EXPECT_TRUE(u16(after, 186) & ATTR_RCV);
}

TEST_F(FidoCrashmail, SavedMessageIsExportedWithTheSameContents) {
  (*echo)->open();
  std::string body =
      "\001MSGID: 2:200/1 1a2b3c4d\rLine one\rLine two\r--- KTR2\r * Origin: Here (2:200/1)\r";
  uint32_t n = post(*echo, "From KTR2", body);
  ASSERT_EQ(n, 2u);
  (*echo)->close();
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(path("cm/echo", "")))
    if (fido_msg_number(e.path().filename().string())) names.push_back(e.path().filename());
  EXPECT_EQ(names, (std::vector<std::string>{"2.msg"})) << "crashmail exports lower-case names only";

  ASSERT_EQ(site->scan_area("TEST"), 0) << site->output();
  std::vector<PacketMsg> out = site->take_packets();
  ASSERT_EQ(out.size(), 1u) << site->output();
  EXPECT_EQ(out[0].from, "Kim Tester");
  EXPECT_EQ(out[0].to, "All");
  EXPECT_EQ(out[0].subject, "From KTR2");
  EXPECT_EQ(out[0].date, "08 Apr 97  00:11:47");
  EXPECT_EQ(out[0].orig_net, 200);
  EXPECT_EQ(out[0].orig_node, 1);
  // crashmail puts the AREA line in front and its SEEN-BY behind; in between, the body must come
  // out byte for byte, MSGID line and origin included.
  EXPECT_EQ(out[0].text.rfind("AREA:TEST\r" + body, 0), 0u) << out[0].text;
  EXPECT_NE(out[0].text.find("SEEN-BY: 200/1 2\r"), std::string::npos) << out[0].text;

  // crashmail marked it sent and put its mark into 1.msg; we read both.
  (*echo)->open();
  EXPECT_EQ((*echo)->data->highwater_mark, 2);
  KMsg m{};
  m.msgno = 2;
  ASSERT_EQ((*echo)->load_msg(&m), 1);
  EXPECT_TRUE(m.attr.word[0] & ATTR_SNT);
  EXPECT_FALSE(m.attr.word[0] & ATTR_UNS);
  EXPECT_STREQ(m.text, body.c_str());
  kmsg_reset(m);
  (*echo)->close();
}

TEST_F(FidoCrashmail, HighWaterMarkWorksBothWays) {
  (*echo)->open();
  ASSERT_EQ(post(*echo, "first", "first body\r"), 2u);
  (*echo)->close();
  ASSERT_EQ(site->scan_area("TEST"), 0) << site->output();
  ASSERT_EQ(site->take_packets().size(), 1u);

  // crashmail's mark (2) is ours: what we write above it is unsent.
  (*echo)->open();
  ASSERT_EQ(post(*echo, "second", "second body\r"), 3u);
  ASSERT_EQ(post(*echo, "third", "third body\r"), 4u);
  KMsg m{};
  m.msgno = 3;
  ASSERT_EQ((*echo)->load_hdr(&m), 1);
  EXPECT_TRUE(m.attr.word[0] & ATTR_UNS);
  (*echo)->close();

  // Our mark: crashmail exports nothing at or below it.
  (*echo)->set_highwater();
  // The mark now stands at the last message, 4, so 3 and 4 are passed over although neither was
  // sent.
  ASSERT_EQ(site->scan_area("TEST"), 0) << site->output();
  EXPECT_TRUE(site->take_packets().empty()) << site->output();

  // Reset to the first message: crashmail looks at everything again and
  // sends what is not sent yet.
  (*echo)->reset_highwater();
  ASSERT_EQ(site->scan_area("TEST"), 0) << site->output();
  std::set<std::string> subjects;
  for (const PacketMsg& p : site->take_packets()) subjects.insert(p.subject);
  // Message 2 lies above the reset mark too, but its sent flag from the first scan keeps it out.
  EXPECT_EQ(subjects, (std::set<std::string>{"second", "third"})) << site->output();
}

TEST_F(FidoCrashmail, SavedNetmailToAPointIsRoutedOut) {
  // A second site is needed because the fixture's one is set to NOROUTE and would import netmail
  // rather than pass it on. The area below must lie over this site's directory.
  CrashmailSite routed(dir + "/routed", true);
  TestArea& a = make_area("routed/net", AREA_NET);
  a->open();
  std::string body =
      "\001INTL 2:200/2 2:200/1\r\001TOPT 5\r\001MSGID: 2:200/1 5e6f7a8b\rTo the point\r";
  KMsg m{};
  std::strcpy(m.from_name, "Kim Tester");
  std::strcpy(m.to_name, "Pat Point");
  std::strcpy(m.subject, "Netmail out");
  m.orig.set(2, 200, 1, 0);
  m.dest.set(2, 200, 2, 5);
  m.written = 860458307;
  m.attr.word[0] = ATTR_PVT | ATTR_LOC;
  ktr_test::set_text(m, body);
  ASSERT_EQ(a->save_msg(KMSG_NEW, &m), 1);
  EXPECT_EQ(m.msgno, 2u) << "1.msg would be taken for crashmail's mark and never sent";
  kmsg_reset(m);
  a->close();

  ASSERT_EQ(routed.scan_area("NETMAIL"), 0) << routed.output();
  std::vector<PacketMsg> out = routed.take_packets();
  ASSERT_EQ(out.size(), 1u) << routed.output();
  EXPECT_EQ(out[0].to, "Pat Point");
  EXPECT_EQ(out[0].from, "Kim Tester");
  EXPECT_EQ(out[0].subject, "Netmail out");
  // Net and node are checked in the packed message's own fields; the point, 5, travels in the TOPT
  // line of the text.
  EXPECT_EQ(out[0].dest_net, 200);
  EXPECT_EQ(out[0].dest_node, 2);
  EXPECT_NE(out[0].text.find("\001TOPT 5\r"), std::string::npos) << out[0].text;
  EXPECT_NE(out[0].text.find("To the point\r"), std::string::npos) << out[0].text;
  EXPECT_NE(routed.output().find("2:200/2.5"), std::string::npos) << routed.output();

  a->open();
  m.msgno = 2;
  ASSERT_EQ(a->load_hdr(&m), 1);
  EXPECT_TRUE(m.attr.word[0] & ATTR_SNT);
  EXPECT_FALSE(m.attr.word[0] & ATTR_UNS) << "sent netmail is not unsent";
  a->close();
}

}  // namespace
}  // namespace fidotest
