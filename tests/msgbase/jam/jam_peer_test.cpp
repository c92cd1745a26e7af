// The JAM driver beside the real peers: crashmail tosses into and exports
// from the bases we use, jamnntpd serves them as news, and both respect our
// lock as we respect theirs.
#include <ctime>
#include <string>

#include "foundation/util/attr.h"
#include "jam_fixture.h"
#include "peer_tools.h"
#include "tests/support/crashmail.h"

namespace jamtest {
namespace {

// Each test works on one scratch directory that crashmail and our driver share. SetUp describes
// the JAM bases to crashmail by the same base() paths that the tests later put in strings[2] of
// their own area, so both programs open the same files. From there a test goes one of two ways:
// write_packet and toss let crashmail fill a base that our driver then reads, or our driver writes
// and closes a base that crashmail or jamnntpd then reads. The lock tests make one side hold the
// base while the other tries to write.
class JamPeerTest : public JamTest {
 protected:
  void SetUp() override {
    // The base class goes first, since everything below builds paths from dir.
    JamTest::SetUp();
    std::filesystem::create_directory(dir + "/pkt");
    ktr_test::CrashmailConfig c;
    c.sysop = "Sysop Name";
    c.aka = "2:250/1.5";
    c.dupe_mode = "IGNORE";
    c.lines =
        "DEFAULTZONE 2\nNOROUTE\nIMPORTSEENBY\n"
        "NODE 2:250/1 \"\" \"\"\nNODE 1:105/2 \"\" \"\"\n";
    // Only TEST.ECHO has an EXPORT line, and it names one node, so an export from it is expected
    // to yield exactly one packet.
    c.areas = {{"NETMAIL", "JAM", base("netmail"), ""},
               {"BAD", "JAM", base("bad"), ""},
               {"TEST.ECHO", "JAM", base("testecho"), "EXPORT 2:250/1\n"}};
    site = std::make_unique<ktr_test::CrashmailSite>(dir, c);
    prefs = site->prefs_path();
  }

  // crashwrite makes a packet in pkt/; `area` empty for netmail.
  void write_packet(const std::string& from, const std::string& from_addr, const std::string& to,
                    const std::string& to_addr, const std::string& subject,
                    const std::string& area) {
    // The keywords are a flat list of name and value pairs. Netmail adds TOADDR, echomail adds
    // AREA and ORIGIN, and an empty argument leaves its pair out altogether.
    std::vector<std::string> keywords = {"FROMNAME", from, "FROMADDR", from_addr,
                                         "TONAME", to, "SUBJECT", subject};
    if (!to_addr.empty()) keywords.insert(keywords.end(), {"TOADDR", to_addr});
    if (!area.empty()) keywords.insert(keywords.end(), {"AREA", area, "ORIGIN", "Peer origin"});
    // ASSERT in a void helper returns from the helper only: the calling test runs on, already
    // marked as failed, and usually stops at its check of toss().
    ASSERT_EQ(site->crashwrite(dir + "/pkt", keywords, "Hello there.\nSecond line.\n"), 0)
        << site->output();
  }

  // Returns crashmail's exit code. The time limit is a parameter because the lock test has to sit
  // through crashmail's own wait for the lock and passes 120.
  int toss(double seconds = 60) {
    return site->crashmail({"TOSSDIR", dir + "/pkt", "NOSECURITY"}, seconds);
  }

  // jamnntpd on a free port of 127.0.0.1 over the echo area; stopped with
  // the returned object.
  std::unique_ptr<ktr_test::Child> start_jamnntpd(int& port) {
    // The amd64 build reads the index as 16-byte records; scripts/test
    // installs the i386 one.
    ktr_test::run_program({"dpkg-query", "-W", "-f=${Architecture}", "jamnntpd"}, dir + "/arch");
    // EXPECT and not ASSERT, because ASSERT needs a function returning void.
    EXPECT_EQ(read_file(dir + "/arch"), "i386") << "jamnntpd is not the i386 build";
    // The group line ties the news group to the echo base and to the address 2:250/1.5, which a
    // later test expects as the origin of a message posted through the server.
    write_file(dir + "/groups", "TEST.ECHO A 2:250/1.5 " + base("testecho") + "\n");
    write_file(dir + "/allow", "127.0.0.1 A A\n");
    write_file(dir + "/users", "");
    write_file(dir + "/xlat",
               "read LATIN-1 iso-8859-1\ndefaultread LATIN-1\ndefaultpost iso-8859-1\n"
               "post iso-8859-1 LATIN-1\npostalias us-ascii iso-8859-1\n");
    // Nothing reserves the port once free_port has returned, so it is taken just before the start.
    // There is no wait for the server here: NntpClient::connect retries while it comes up.
    port = free_port();
    auto c = std::make_unique<ktr_test::Child>();
    c->start({"jamnntpd", "-p", std::to_string(port), "-max", "2", "-g", dir + "/groups", "-a",
              dir + "/allow", "-u", dir + "/users", "-x", dir + "/xlat", "-l",
              dir + "/jamnntpd.log", "-noecholog"},
             dir + "/jamnntpd.out");
    return c;
  }

  // A pointer, because the site can only be built in SetUp, once dir exists.
  std::unique_ptr<ktr_test::CrashmailSite> site;
  std::string prefs;
};

// Message times in these tests are local wall clock seconds, not UTC. Comparing them with plain
// time() would be off by the zone's offset, which can far exceed the 300 seconds of tolerance used
// below.
int64_t local_now() { return platform::utc_to_local_seconds(int64_t(std::time(nullptr))); }

TEST_F(JamPeerTest, TossedNetmailAndEchomailLoadWithTheirKludges) {
  write_packet("Joe Sender", "1:105/2.7", "Sysop Name", "2:250/1.5", "Netmail test", "");
  write_packet("Ann Echo", "2:250/1", "All", "", "Echo test", "TEST.ECHO");
  ASSERT_EQ(toss(), 0) << site->output();

  TestArea& net = make_area("NETMAIL", AREA_NET);
  // strings[2] holds the path of the base without its extension and must be set before open().
  net->strings[2] = base("netmail");
  net->open();
  ASSERT_EQ(net.list.count(), 1u);
  Loaded n(1);
  ASSERT_EQ(net->load_msg(n.get()), 1);
  EXPECT_STREQ(n->from_name, "Joe Sender");
  EXPECT_STREQ(n->to_name, "Sysop Name");
  EXPECT_STREQ(n->subject, "Netmail test");
  EXPECT_EQ(n->orig, (ftn_addr{1, 105, 2, 7}));
  EXPECT_EQ(n->dest, (ftn_addr{2, 250, 1, 5}));
  EXPECT_EQ(n->msgid_addr, (ftn_addr{1, 105, 2, 7}));
  EXPECT_NEAR(double(n->written), double(local_now()), 300.0);
  EXPECT_TRUE(n->attr.word[0] & ATTR_PVT);
  EXPECT_FALSE(n->attr.word[0] & ATTR_UNS);
  // The serial part of the MSGID is not known beforehand, so only the address and the blank after
  // it are checked; the whole value is then reused to build the expected text.
  std::string msgid = n->msgid;
  EXPECT_EQ(msgid.rfind("1:105/2.7 ", 0), 0u);
  // INTL carries both addresses without points, destination first, so 1:105/2.7 to 2:250/1.5
  // becomes "2:250/1 1:105/2" with the 5 in TOPT and the 7 in FMPT. The literal is split before
  // FMPT because F is a hex digit and would otherwise be read as part of the \x01 escape.
  EXPECT_EQ(std::string(n->text), "\x01INTL 2:250/1 1:105/2\r\x01TOPT 5\r\x01" "FMPT 7\r\x01MSGID: " +
                                      msgid + "\rHello there.\rSecond line.\r");
  net->close();

  TestArea& echo = make_area("TEST.ECHO", AREA_ECHO);
  echo->strings[2] = base("testecho");
  echo->open();
  Loaded e(1);
  ASSERT_EQ(echo->load_msg(e.get()), 1);
  EXPECT_STREQ(e->from_name, "Ann Echo");
  EXPECT_STREQ(e->to_name, "All");
  // The packet gave 2:250/1 with no point, which loads as point 0. Echomail has no single
  // addressee, so the destination net stays 0.
  EXPECT_EQ(e->orig, (ftn_addr{2, 250, 1, 0}));
  EXPECT_EQ(e->dest.net, 0);
  std::string text = e->text;
  EXPECT_EQ(text.find("\x01INTL"), std::string::npos);
  EXPECT_EQ(text.rfind("\x01MSGID: 2:250/1", 0), 0u);
  EXPECT_NE(text.find("\rHello there.\rSecond line.\r--- "), std::string::npos);
  EXPECT_NE(text.find(" * Origin: Peer origin (2:250/1"), std::string::npos);
  // The 16 characters are the whole expected tail, both carriage returns included. The leading one
  // proves that SEEN-BY starts a line of its own, and the match at the end proves that nothing
  // follows it.
  EXPECT_EQ(text.substr(text.size() - 16), "\rSEEN-BY: 250/1\r");
  echo->close();
}

TEST_F(JamPeerTest, OurEchomailIsExportedByCrashmail) {
  TestArea& a = make_area("TEST.ECHO", AREA_ECHO);
  a->strings[2] = base("testecho");
  a->open();
  const std::string body =
      "\x01MSGID: 2:250/1.5 0badcafe\r\x01PID: KTR2\rThis was written by our driver.\r"
      "Second line of it.\r--- KTR2\r * Origin: Our origin (2:250/1.5)\r";
  KMsg m{};
  std::strcpy(m.from_name, "Sysop Name");
  std::strcpy(m.to_name, "All");
  std::strcpy(m.subject, "Our echo test");
  m.orig = m.orig_stored = ftn_addr{2, 250, 1, 5};
  m.written = uint32_t(local_now());
  m.attr.word[0] = ATTR_LOC;
  ktr_test::set_text(m, body);
  ASSERT_EQ(a->save_msg(KMSG_NEW, &m), 1);
  kmsg_reset(m);
  // crashmail's scan (amd64 and i386 alike) counts index records of 16
  // bytes, so it sees message k only when the index holds 2k records: give
  // it a second one.
  ASSERT_EQ(post(a, "Sysop Name", "All", "Filler", "filler\r", ATTR_LOC), 2u);
  a->close();
  // The list has one line for each message we saved, the base path and the message number. It is
  // what SCANDOTJAM reads below, so a wrong line here would make the export fail for a reason
  // unrelated to the message.
  EXPECT_EQ(read_file(dir + "/echomail.jam"),
            base("testecho") + " 1\n" + base("testecho") + " 2\n");

  ASSERT_EQ(site->crashmail({"SCANDOTJAM", dir + "/echomail.jam"}), 0);
  auto pkts = ktr_test::packet_files(dir + "/out");
  ASSERT_EQ(pkts.size(), 1u) << site->output();
  auto msgs = ktr_test::parse_packet(read_file(pkts[0]));
  // At least one and not exactly one: the filler is there to fill the index, and whether it is
  // exported too does not matter.
  ASSERT_GE(msgs.size(), 1u) << site->output();
  EXPECT_EQ(msgs[0].from, "Sysop Name");
  EXPECT_EQ(msgs[0].to, "All");
  EXPECT_EQ(msgs[0].subject, "Our echo test");
  EXPECT_EQ(msgs[0].orig_net, 250);
  // The AREA line has to be the very first thing in the text, as that is how a packet tells
  // echomail from netmail.
  EXPECT_EQ(msgs[0].text.rfind("AREA:TEST.ECHO\r", 0), 0u);
  for (const char* part : {"\x01MSGID: 2:250/1.5 0badcafe\r", "\x01PID: KTR2\r",
                           "\rThis was written by our driver.\rSecond line of it.\r--- KTR2\r"
                           " * Origin: Our origin (2:250/1.5)\r",
                           "SEEN-BY: 250/1"})
    EXPECT_NE(msgs[0].text.find(part), std::string::npos) << part;

  // Crashmail marked it sent; we see that and no longer call it unsent.
  a->open();
  // The base was closed while crashmail changed it, so this header is read from the files as
  // crashmail left them. The attributes are in the header, so load_hdr is enough.
  Loaded back(1);
  ASSERT_EQ(a->load_hdr(back.get()), 1);
  EXPECT_TRUE(back->attr.word[0] & ATTR_SNT);
  EXPECT_FALSE(back->attr.word[0] & ATTR_UNS);
  a->close();

}

// crashmail stores recipient checksums of its own making in the index: the
// personal scan of a base it tossed must still find exactly the messages to
// the user's names, in any letter case, and none to anyone else, with our
// own messages of before the toss in the same base.
TEST_F(JamPeerTest, PersonalMailIsFoundInABaseCrashmailTossed) {
  TestArea& a = make_area("TEST.ECHO", AREA_ECHO);
  a->strings[2] = base("testecho");
  a->open();
  ASSERT_EQ(post(a, "Ann", "Sysop Name", "ours to me", "x\r"), 1u);
  ASSERT_EQ(post(a, "Ann", "All", "ours to all", "x\r"), 2u);
  a->close();
  // The list mixes the user's name in three letter cases, the second name, and near misses that
  // are one letter short or one word too long. A match on a prefix would wrongly take "Sysop Name
  // Jr".
  const char* to[] = {"Sysop Name", "All", "Second Alias", "sysop name", "Bob", "SYSOP NAME",
                      "Sysop Nam",  "Sysop Name Jr", "All", "Sysop Name"};
  // The list is gone through twice. The numbers worked out below rely on the packets being tossed
  // in the order they are written here.
  for (int i = 0; i < 20; ++i)
    write_packet("Ann Echo", "2:250/1", to[i % 10], "", "Tossed " + std::to_string(i), "TEST.ECHO");
  ASSERT_EQ(toss(), 0) << site->output();
  // Tossed i is message 3 + i; which of them are to the main name, and to
  // either name.
  std::vector<uint32_t> main_name = {1}, both_names = {1};
  // With i = 0 giving message 3, the main name is expected at 1, 3, 6, 8, 12, 13, 16, 18 and 22.
  // The second name adds 5 and 15.
  for (uint32_t i = 0; i < 20; ++i) {
    const std::string t = to[i % 10];
    if (t == "Sysop Name" || t == "sysop name" || t == "SYSOP NAME") main_name.push_back(3 + i);
    if (t != "All" && t != "Bob" && t != "Sysop Nam" && t != "Sysop Name Jr") both_names.push_back(3 + i);
  }
  {
    // The point of the test: this crashmail's checksum of the user's name
    // is not the one a JAM reader computes.
    const std::string jdx = read_file(base("testecho") + ".jdx");
    // Two messages of ours and twenty tossed ones, at 8 bytes an index record.
    ASSERT_EQ(jdx.size(), 22u * 8);
    // The recipient checksum is the first field of a record. Record 0 is our message 1 and record
    // 2 is tossed message 3, both to "Sysop Name", yet only ours has the expected checksum. If the
    // second check fails, the test no longer exercises the case it was written for.
    EXPECT_EQ(u32(jdx, 0), jam_name_crc("sysop name"));
    EXPECT_NE(u32(jdx, 2 * 8), jam_name_crc("sysop name"));
  }

  // Mode 0 looks for the main name only, mode 2 for either name. Each is scanned with the area
  // closed and then open, and both ways must give the same list.
  for (uint32_t mode : {0u, 2u}) {
    kmb_settings.pm_mode = mode;
    a->scan_area_pm();  // closed
    EXPECT_EQ(std::vector<uint32_t>(a.pm.entries(), a.pm.entries() + a.pm.count()),
              mode ? both_names : main_name)
        << "pm_mode " << mode;
    a->open();
    a->scan_area_pm();
    EXPECT_EQ(std::vector<uint32_t>(a.pm.entries(), a.pm.entries() + a.pm.count()),
              mode ? both_names : main_name)
        << "pm_mode " << mode << ", open";
    // The personal scan must leave the area's own message list whole: all 22 are still in it.
    EXPECT_EQ(a.list.count(), 22u);
    a->close();
  }
  // Messages the user has read are no longer personal mail waiting.
  kmb_settings.pm_mode = 0;
  a->open();
  // main_name[1] is message 3, the first tossed one to the user, so the changed header is one that
  // crashmail wrote.
  Loaded m(main_name[1]);
  ASSERT_EQ(a->load_hdr(m.get()), 1);
  m->attr.word[0] |= ATTR_RCV;
  ASSERT_EQ(a->save_hdr(KMSG_KEEP, m.get()), 1);
  a->scan_area_pm();
  std::vector<uint32_t> unread = main_name;
  // Drops that same message 3 from the expectation; the others must still be found.
  unread.erase(unread.begin() + 1);
  EXPECT_EQ(std::vector<uint32_t>(a.pm.entries(), a.pm.entries() + a.pm.count()), unread);
  a->close();
  const std::string log = log_text();
  // Five scans have run by now, four in the loop and one after it, but the mismatch may be logged
  // only once.
  size_t first = log.find("disagree with the headers");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("disagree with the headers", first + 1), std::string::npos) << log;
}

// jamnntpd (the i386 build, which reads the index as it is stored) serves
// every message we write, in order, with its text.
TEST_F(JamPeerTest, JamnntpdServesEveryMessageWeWrite) {
  TestArea& a = make_area("TEST.ECHO", AREA_ECHO);
  a->strings[2] = base("testecho");
  a->open();
  for (int i = 1; i <= 3; ++i) {
    KMsg m{};
    std::strcpy(m.from_name, "Sysop Name");
    std::strcpy(m.to_name, "All");
    std::snprintf(m.subject, sizeof m.subject, "Our echo test %d", i);
    m.orig = m.orig_stored = ftn_addr{2, 250, 1, 5};
    m.written = uint32_t(local_now());
    m.attr.word[0] = ATTR_LOC;
    // The loop number completes the MSGID serial, 0badcaf1 to 0badcaf3, so that no two messages
    // share an identifier.
    ktr_test::set_text(m, "\x01MSGID: 2:250/1.5 0badcaf" + std::to_string(i) +
                              "\rThis was written by our driver.\rLine of message " + std::to_string(i) +
                              ".\r--- KTR2\r * Origin: Our origin (2:250/1.5)\r");
    ASSERT_EQ(a->save_msg(KMSG_NEW, &m), 1);
    kmsg_reset(m);
  }
  a->close();

  int port = 0;
  // Declared before the client, so at the end of the test the client's connection is closed first
  // and the server goes after it.
  auto server = start_jamnntpd(port);
  NntpClient c;
  ASSERT_EQ(c.connect(port).substr(0, 3), "200");
  // The reply to GROUP gives the count, the first and the last number: three messages, 1 to 3.
  EXPECT_EQ(c.command("GROUP TEST.ECHO").rfind("211 3 1 3", 0), 0u);
  ASSERT_EQ(c.command("XOVER 1-3").substr(0, 3), "224");
  // The whole listing must be read before the next command. Otherwise command() would take a
  // leftover line of it for the status line.
  auto over = c.body();
  ASSERT_EQ(over.size(), 3u);
  for (int i = 1; i <= 3; ++i) {
    // The tab after the subject is part of the match, so a subject with anything appended would
    // fail.
    EXPECT_EQ(over[size_t(i - 1)].rfind(std::to_string(i) + "\tOur echo test " + std::to_string(i) + "\t", 0), 0u)
        << over[size_t(i - 1)];
    EXPECT_NE(over[size_t(i - 1)].find("Sysop Name"), std::string::npos);
  }
  ASSERT_EQ(c.command("ARTICLE 2").substr(0, 3), "220");
  auto art = c.body();
  std::string joined;
  // body() returns lines without their line ends. Joining them with newlines lets the search below
  // demand complete lines in the right order.
  for (auto& l : art) joined += l + "\n";
  EXPECT_NE(joined.find("Subject: Our echo test 2"), std::string::npos) << joined;
  EXPECT_NE(joined.find("\nThis was written by our driver.\nLine of message 2.\n"), std::string::npos)
      << joined;
  c.command("QUIT");
}

TEST_F(JamPeerTest, OurNetmailLeavesWithItsPointAddresses) {
  // Route all netmail to the uplink so crashmail packs ours instead of
  // importing it again.
  std::string p = read_file(prefs);
  // The 8 characters are NOROUTE and its newline. The file is rewritten before crashmail's only
  // run in this test.
  p.erase(p.find("NOROUTE\n"), 8);
  p += "ROUTE \"*:*/*.*\" \"2:250/1\" 2:250/1.5\n";
  write_file(prefs, p);
  TestArea& a = make_area("NETMAIL", AREA_NET);
  a->strings[2] = base("netmail");
  a->open();
  const std::string body =
      "\x01INTL 1:105/2 2:250/1\r\x01TOPT 3\r\x01" "FMPT 5\r\x01MSGID: 2:250/1.5 0ddba11\r"
      "Netmail from us.\r";
  for (int i = 0; i < 2; ++i) {  // two records: see the index-size note below
    KMsg m{};
    std::strcpy(m.from_name, "Sysop Name");
    std::strcpy(m.to_name, "Far Away");
    std::strcpy(m.subject, i ? "Second netmail" : "Our netmail");
    // Only orig and dest are set here. The stored addresses are left empty, so the checks after
    // the save show that the driver filled them in.
    m.orig = ftn_addr{2, 250, 1, 5};
    m.dest = ftn_addr{1, 105, 2, 3};
    m.written = uint32_t(local_now());
    m.attr.word[0] = ATTR_LOC | ATTR_PVT;
    ktr_test::set_text(m, body);
    ASSERT_EQ(a->save_msg(KMSG_NEW, &m), 1);
    EXPECT_EQ(m.orig_stored, (ftn_addr{2, 250, 1, 5}));  // from the INTL and FMPT lines
    EXPECT_EQ(m.dest_stored, (ftn_addr{1, 105, 2, 3}));
    kmsg_reset(m);
  }
  a->close();
  EXPECT_EQ(read_file(dir + "/netmail.jam"), base("netmail") + " 1\n" + base("netmail") + " 2\n");

  ASSERT_EQ(site->crashmail({"SCANDOTJAM", dir + "/netmail.jam"}), 0) << site->output();
  // Unpacked netmail waits in the outbound as "<net><node>.out".
  auto msgs = ktr_test::parse_packet(read_file(dir + "/out/00fa0001.out"));
  ASSERT_GE(msgs.size(), 1u) << site->output();
  EXPECT_EQ(msgs[0].subject, "Our netmail");
  EXPECT_EQ(msgs[0].to, "Far Away");
  // These fields hold net and node only. Zone and point, as in 1:105/2.3, travel in the INTL, TOPT
  // and FMPT lines, which is why those are checked one by one below.
  EXPECT_EQ(msgs[0].dest_net, 105);
  EXPECT_EQ(msgs[0].dest_node, 2);
  EXPECT_EQ(msgs[0].orig_net, 250);
  for (const char* part : {"\x01INTL 1:105/2 2:250/1\r", "\x01TOPT 3\r", "\x01" "FMPT 5\r",
                           "\x01MSGID: 2:250/1.5 0ddba11\r", "Netmail from us.\r"})
    EXPECT_NE(msgs[0].text.find(part), std::string::npos) << part << "\n" << msgs[0].text;
}

TEST_F(JamPeerTest, AMessagePostedThroughJamnntpdLoads) {
  TestArea& a = make_area("TEST.ECHO", AREA_ECHO);
  a->strings[2] = base("testecho");
  a->open();
  ASSERT_EQ(post(a, "Me", "All", "ours before", "Before the post.\r"), 1u);
  a->close();
  int port = 0;
  auto server = start_jamnntpd(port);
  {
    // The inner block ends the client's connection before the server is stopped.
    NntpClient c;
    ASSERT_EQ(c.connect(port).substr(0, 3), "200");
    ASSERT_EQ(c.command("POST").substr(0, 3), "340");
    // Sent raw because an article is answered once, after the lone dot that ends it. command()
    // would add a line end of its own behind that dot.
    c.send_raw(
        "From: Poster Person <poster@example.com>\r\nNewsgroups: TEST.ECHO\r\n"
        "Subject: Posted via nntp\r\n\r\nThis came through jamnntpd.\r\nAnd a second line.\r\n.\r\n");
    ASSERT_EQ(c.line().substr(0, 3), "240");
    c.command("QUIT");
  }
  // The server is gone before our driver opens the base again, so the files are no longer changing
  // under the checks.
  server->stop();

  a->open();
  // Number 3 shows that our driver counts on from the server's message 2.
  ASSERT_EQ(post(a, "Me", "All", "ours after", "After the post.\r"), 3u);
  ASSERT_EQ(a.numbers(), (std::vector<uint32_t>{1, 2, 3}));
  // Our messages on either side of the foreign one are loaded first, to show that neither program
  // damaged the other's text.
  Loaded before(1), after(3);
  ASSERT_EQ(a->load_msg(before.get()), 1);
  EXPECT_STREQ(before->text, "Before the post.\r");
  ASSERT_EQ(a->load_msg(after.get()), 1);
  EXPECT_STREQ(after->text, "After the post.\r");
  Loaded m(2);
  ASSERT_EQ(a->load_msg(m.get()), 1);
  EXPECT_STREQ(m->from_name, "Poster Person");
  EXPECT_STREQ(m->subject, "Posted via nntp");
  EXPECT_EQ(m->orig, (ftn_addr{2, 250, 1, 5}));
  EXPECT_NEAR(double(m->written), double(local_now()), 300.0);
  std::string text = m->text;
  EXPECT_NE(text.find("\x01REPLYADDR poster@example.com\r"), std::string::npos) << text;
  EXPECT_NE(text.find("\x01MSGID: 2:250/1.5 "), std::string::npos);
  EXPECT_NE(text.find("This came through jamnntpd.\rAnd a second line.\r"), std::string::npos);
  EXPECT_FALSE(a->damaged());
  // The user marks it received: its header alone changes.
  std::string jhr = read_file(base("testecho") + ".jhr");
  // Index records are 8 bytes, so message 2 starts at offset 8, and the offset of its header is
  // the second field, 4 bytes further on.
  const uint32_t at = u32(read_file(base("testecho") + ".jdx"), 8 + 4);
  // The subfields follow the 76 bytes of the fixed header, and their total length is stored at
  // offset 8 of it. They are kept here to compare after the header is saved.
  const std::string sf_before = jhr.substr(at + 76, u32(jhr, at + 8));
  m->attr.word[0] |= ATTR_RCV;
  EXPECT_EQ(a->save_hdr(KMSG_KEEP, m.get()), 1);
  jhr = read_file(base("testecho") + ".jhr");
  // Looking at the old offset again proves two things: the header was rewritten in place, and the
  // subfields another program wrote were kept byte for byte.
  EXPECT_EQ(jhr.substr(at + 76, sf_before.size()), sf_before);
  // Offset 52 is the attribute field of the fixed header, where received mail shows as JAM_READ.
  EXPECT_TRUE(u32(jhr, at + 52) & JAM_READ);
  a->close();
}

TEST_F(JamPeerTest, CrashmailWaitsForOurLockAndGivesUpWithoutTouchingTheBase) {
  write_packet("Ann Echo", "2:250/1", "All", "", "First", "TEST.ECHO");
  // The first toss fills the base with message 1. The second packet is written only afterwards, so
  // it is still waiting when we take the lock.
  ASSERT_EQ(toss(), 0);
  write_packet("Ann Echo", "2:250/1", "All", "", "Second", "TEST.ECHO");

  TestArea& a = make_area("TEST.ECHO", AREA_ECHO);
  a->strings[2] = base("testecho");
  a->open();
  a->lock();
  ASSERT_EQ(a->data->locked, 1);
  // Header, index and text files are compared as one string, so a change to any of the three
  // shows.
  std::string before = read_file(base("testecho") + ".jhr") + read_file(base("testecho") + ".jdx") +
                       read_file(base("testecho") + ".jdt");
  // The exit code is left unchecked. What counts is the timeout message, the unchanged base and
  // the packet still in place.
  toss(120);
  EXPECT_NE(site->output().find("Timeout when trying to lock JAM messagebase"),
            std::string::npos);
  EXPECT_EQ(read_file(base("testecho") + ".jhr") + read_file(base("testecho") + ".jdx") +
                read_file(base("testecho") + ".jdt"),
            before);
  EXPECT_EQ(ktr_test::packet_files(dir + "/pkt").size(), 1u);  // the packet waits for the next toss
  a->unlock();

  ASSERT_EQ(toss(), 0);
  // The area was opened when the base held one message. The new scan is what brings message 2 into
  // the list.
  a->scan();
  ASSERT_EQ(a.list.count(), 2u);
  Loaded m(2);
  ASSERT_EQ(a->load_hdr(m.get()), 1);
  EXPECT_STREQ(m->subject, "Second");
  a->close();
}

TEST_F(JamPeerTest, AForeignLockSendsUsThroughTheRetryWindow) {
  TestArea& a = make_area("TEST.ECHO", AREA_ECHO);
  a->strings[2] = base("testecho");
  a->open();
  ASSERT_EQ(post(a, "Me", "All", "before", "x\r"), 1u);
  a->close();
  // The script locks the first byte of the header file and holds it until its standard input
  // closes. It has to be another process, because such locks never conflict within one. The flush
  // matters since output to a file is buffered, and the word would otherwise not appear while the
  // script is waiting.
  const std::string lock_script =
      "import fcntl,os,sys\n"
      "fd=os.open(sys.argv[1],os.O_RDWR)\n"
      "fcntl.lockf(fd,fcntl.LOCK_EX,1,0)\n"
      "print('locked',flush=True)\n"
      "sys.stdin.read()\n";
  write_file(dir + "/lock.py", lock_script);
  ktr_test::Child holder;
  ASSERT_TRUE(holder.start({"python3", dir + "/lock.py", base("testecho") + ".jhr"},
                           dir + "/lock.out", true));
  // Waits up to 200 times 10 ms, about two seconds, for the lock to be held. Without this our save
  // could win the race and succeed.
  for (int i = 0; i < 200 && read_file(dir + "/lock.out").find("locked") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_NE(read_file(dir + "/lock.out").find("locked"), std::string::npos);

  a->open();  // a scan, no write: no lock needed
  std::string before = read_file(base("testecho") + ".jhr") + read_file(base("testecho") + ".jdx");
  g_retry_give_up_after = 3;  // the user waits three times, then gives up
  EXPECT_EQ(post(a, "Me", "All", "blocked", "x\r"), 0u);
  // Three calls that wait and a fourth that gives up.
  EXPECT_EQ(g_retry_calls, 4);
  EXPECT_EQ(g_retry_kinds, (std::vector<int>{1, 1, 1, 1}));
  EXPECT_EQ(g_exit_kind, 14);
  // A save that was given up must leave no trace, not even a reserved index record.
  EXPECT_EQ(read_file(base("testecho") + ".jhr") + read_file(base("testecho") + ".jdx"), before);
  std::string log = log_text();
  EXPECT_NE(log.find("A JAM msgbase file could not be locked."), std::string::npos);
  EXPECT_NE(log.find(base("testecho") + ".jhr.\n"), std::string::npos) << log;

  // Once the other program lets go, the same save goes through.
  holder.close_stdin();
  // The lock is released when the process ends, so its end is awaited before the next save.
  holder.wait(10);
  a->close();
  a->open();
  // Cleared so that the calls of the blocked save are not counted. The save must now succeed
  // without asking the user once, and its number 2 shows that the failed one left no gap.
  g_retry_calls = 0;
  EXPECT_EQ(post(a, "Me", "All", "after", "x\r"), 2u);
  EXPECT_EQ(g_retry_calls, 0);
  a->close();
}

}  // namespace
}  // namespace jamtest
