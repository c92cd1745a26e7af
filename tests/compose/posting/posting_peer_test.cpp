// What posting saves, read by the real peers: crashmail exports our *.MSG
// echomail, netmail and crossposts, and the i386 jamnntpd serves our JAM
// messages.
#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "compose/posting.h"
#include "config/key_names.h"
#include "msgbase/fido/fido_area.h"
#include "tests/compose/posting/posting_fixture.h"
#include "tests/msgbase/jam/peer_tools.h"
#include "tests/support/crashmail.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"

namespace {

using ktr_test::line_starting;
using ktr_test::lines_of;
using ktr_test::PacketMessage;
using ktr_test::PostingTest;
using ktr_test::read_file;
using ktr_test::write_file;

// Posts messages through the keyboard-driven fixture and then has other programs read the bases,
// so the stored format is judged by software that did not write it. In the crashmail tests the
// order is fixed: post, build a site whose configuration points at our directories, run SCAN, and
// parse the packets it leaves under dir/cm. The JAM test starts a news server on the base and
// talks to it as a client, and the last test lets separate processes post and tosses the result
// into a second site. A test is skipped, not failed, where its peer is not installed; the last one
// skips only its crashmail half.
class PeerTest : public PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    // High-water marks on, as crashmail keeps them: 1.msg stays free.
    FidoExit();
    FidoInit("lastread", 1, 0, 0, dir.c_str());
  }

  // A crashmail site in dir/cm over our areas, exporting to `node`.
  std::unique_ptr<ktr_test::CrashmailSite> site(const std::string& aka, const std::string& node,
                                                const std::vector<std::string>& echoes, bool netmail = false) {
    ktr_test::CrashmailConfig c;
    c.sysop = "Test User";
    c.aka = aka;
    c.packet_dir = "pkt";
    // The ROUTE pattern sends netmail for every address to the one `node`, so packets appear even
    // for destinations the configuration does not otherwise name.
    c.lines = "DEFAULTZONE 2\nMSG_HIGHWATER\nNODE " + node + " \"\" \"\"\nROUTE \"*:*/*.*\" \"" + node + "\" " + aka +
              "\n";
    // Unless a test asks for netmail, NETMAIL points below dir/cm, away from our own netmail
    // directory.
    c.areas = {{"NETMAIL", "MSG", netmail ? dir + "/netmail" : dir + "/cm/netmail", ""},
               {"BAD", "MSG", dir + "/cm/bad", ""}};
    // The name serves twice: "echo" gives the tag ECHO and the directory dir/echo. It must
    // therefore be the name the test gave its area, or crashmail scans a different directory.
    for (const std::string& e : echoes) c.areas.push_back({upper(e), "MSG", dir + "/" + e, "EXPORT " + node + "\n"});
    std::filesystem::create_directories(dir + "/cm");
    return std::make_unique<ktr_test::CrashmailSite>(dir + "/cm", c);
  }
  std::vector<PacketMessage> exported() {
    std::vector<PacketMessage> out;
    // Packets are gathered from both directories and under both endings. The order of the result
    // follows the files, not the posting, so tests that expect several messages sort them, search
    // by subject or compare sets.
    for (const char* d : {"/cm/pkt", "/cm/out"})
      for (const std::string& f : ktr_test::packet_files(dir + d, {".pkt", ".out"}))
        for (const PacketMessage& m : ktr_test::parse_packet(read_file(f))) out.push_back(m);
    return out;
  }
  static std::string ReplaceAll(std::string s, const std::string& a, const std::string& b) {
    // The search goes on behind the inserted text, so a `b` that contains `a` is not replaced
    // again. `a` must not be empty: it would be found at every position and the loop would not
    // end.
    for (size_t at = s.find(a); at != std::string::npos; at = s.find(a, at + b.size())) s.replace(at, a.size(), b);
    return s;
  }
};

// A new echomail and a reply, as crashmail exports them: crashmail's own
// AREA line once, our MSGID and REPLY, the tearline without a PID, an
// origin within 79 columns and only crashmail's SEEN-BY and PATH below it.
TEST_F(PeerTest, CrashmailExportsOurEchomail) {
  if (!ktr_test::have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
  Area& a = ready(msg_area("echo", AREA_ECHO));
  write_new("", "", "Re: Hello", "A new message.");
  // The scan brings the new message into the area's list. Positions in msgnos count from 1, so
  // at(count()) on the next line is the newest message.
  a.driver->scan();
  write_reply(a.msgnos.at(a.msgnos.count()), "The reply.");
  auto cm = site("2:200/1.0", "2:200/2.0", {"echo"});
  ASSERT_EQ(cm->crashmail({"SCAN"}), 0) << cm->output();
  std::vector<PacketMessage> out = exported();
  ASSERT_EQ(out.size(), 2u) << cm->output();
  // The original first.
  std::sort(out.begin(), out.end(), [](const PacketMessage& x, const PacketMessage& y) {
    // true sorts before false here, which puts "Re: Hello" in front. The loop below needs that
    // order, because it takes the original's MSGID in one pass and compares the reply's REPLY with
    // it in the next. The subjects differ because a reply drops the "Re:" prefix.
    return (x.subject == "Re: Hello") > (y.subject == "Re: Hello");
  });
  std::string original_msgid;
  for (const PacketMessage& m : out) {
    const std::vector<std::string> l = lines_of(m.text);
    ASSERT_GE(l.size(), 6u) << m.text;
    EXPECT_EQ(l[0], "AREA:ECHO");
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("AREA:", 0) == 0; }), 1);
    const std::string msgid = line_starting(m.text, "\x01MSGID: ");
    EXPECT_EQ(msgid.rfind("\x01MSGID: 2:200/1 ", 0), 0u) << m.text;
    // After the address and its blank come exactly eight characters, the serial part of the MSGID.
    EXPECT_EQ(msgid.size(), std::string("\x01MSGID: 2:200/1 ").size() + 8);
    EXPECT_EQ(line_starting(m.text, "\x01PID"), "");
    EXPECT_EQ(line_starting(m.text, "--- "), "--- Kestro/2 3.00.Alpha5");
    const auto origin = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind(" * Origin: ", 0) == 0; });
    ASSERT_NE(origin, l.end());
    EXPECT_EQ(*origin, " * Origin: Test origin (2:200/1)");
    for (auto it = origin + 1; it != l.end(); ++it)
      EXPECT_TRUE(it->rfind("SEEN-BY: ", 0) == 0 || it->rfind("\x01PATH: ", 0) == 0 || it->empty()) << *it;
    if (m.subject == "Re: Hello") {
      // The prefix cut off is eight characters long: the 0x01 byte, "MSGID:" and a blank. What
      // stays, such as "2:200/1 " and the serial, is what REPLY must repeat.
      original_msgid = msgid.substr(8);
      EXPECT_EQ(line_starting(m.text, "\x01REPLY"), "");
    } else {
      EXPECT_EQ(m.subject, "Hello");
      EXPECT_EQ(line_starting(m.text, "\x01REPLY: "), "\x01REPLY: " + original_msgid);
    }
  }
  // Had neither message kept the subject "Re: Hello", the REPLY comparison would have run against
  // an empty string; this catches that.
  EXPECT_FALSE(original_msgid.empty());
}

TEST_F(PeerTest, EmptyTearlinesGiveAPidAndALongOriginIsCut) {
  if (!ktr_test::have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
  AkaEntry main;
  main.addr = ftn_addr{2, 345, 6, 0};
  env.cfg.cfg.aka = {main};
  env.cfg.cfg.empty_tearlines = 1;
  // Seventy characters are too many for one line once the prefix and the address are added, which
  // forces the cut.
  env.cfg.cfg.origins = {std::string(70, 'o')};
  Area& a = msg_area("echo", AREA_ECHO);
  a.driver->aka = main.addr;
  ready(a);
  write_new("", "", "Long origin", "Text.");
  auto cm = site("2:345/6.0", "2:345/7.0", {"echo"});
  ASSERT_EQ(cm->crashmail({"SCAN"}), 0) << cm->output();
  const std::vector<PacketMessage> out = exported();
  ASSERT_EQ(out.size(), 1u) << cm->output();
  const std::string origin = line_starting(out[0].text, " * Origin: ");
  // The address is kept whole and the text gives way: 79 columns less 11 for " * Origin: " and 10
  // for " (2:345/6)" leave 58 of the 70 letters.
  EXPECT_EQ(origin, " * Origin: " + std::string(58, 'o') + " (2:345/6)");
  EXPECT_EQ(origin.size(), 79u);
  // With an empty tearline the program's name moves to the PID line; with the full tearline of the
  // test above there is no PID.
  EXPECT_EQ(line_starting(out[0].text, "\x01PID: "), "\x01PID: KTR2 3.0.a5");
  EXPECT_EQ(line_starting(out[0].text, "---"), "---");
}

// crashmail reads the zones and points of netmail from INTL, FMPT and TOPT.
TEST_F(PeerTest, CrashmailExportsOurNetmail) {
  if (!ktr_test::have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
  AkaEntry main;
  main.addr = ftn_addr{2, 345, 6, 0};
  env.cfg.cfg.aka = {main};
  env.cfg.cfg.ask_delete_original = 0;
  // With the gate on, the message to 1:234/5 would be stored for the gate 2:2/1 instead of its
  // real node.
  env.cfg.cfg.zone_gate = 0;
  Area& a = msg_area("netmail", AREA_NET);
  a.driver->aka = main.addr;
  ready(a);
  // use_intl 2 writes INTL only between zones: from 2:345/6 to zone 1 it appears, to 2:234/5.3 it
  // does not. Value 1 writes it within the zone too. The point 3 goes into TOPT, as INTL has no
  // room for points. An empty string means the line must be missing.
  const struct Case {
    int32_t intl;
    const char* to;
    const char* subject;
    std::string intl_line;
    std::string topt;
  } cases[] = {
      {2, "1:234/5", "Zone one", "\x01INTL 1:234/5 2:345/6", ""},
      {2, "2:234/5.3", "Same zone", "", "\x01TOPT 3"},
      {1, "2:234/6", "Always", "\x01INTL 2:234/6 2:345/6", ""},
  };
  for (const Case& c : cases) {
    // The setting is changed before each message, so one netmail area ends up holding all three
    // variants for a single SCAN.
    env.cfg.cfg.use_intl = c.intl;
    write_new("Bob", c.to, c.subject, "Netmail text.");
  }
  auto cm = site("2:345/6.0", "2:345/1.0", {}, true);
  ASSERT_EQ(cm->crashmail({"SCAN"}), 0) << cm->output();
  const std::vector<PacketMessage> out = exported();
  for (const Case& c : cases) {
    const auto m = std::find_if(out.begin(), out.end(), [&](const PacketMessage& p) { return p.subject == c.subject; });
    ASSERT_NE(m, out.end()) << c.subject << "\n" << cm->output();
    EXPECT_EQ(line_starting(m->text, "\x01INTL"), c.intl_line) << c.subject;
    EXPECT_EQ(line_starting(m->text, "\x01TOPT"), c.topt) << c.subject;
    EXPECT_NE(m->text.find("Netmail text.\r"), std::string::npos);
  }
  EXPECT_EQ(errorlevel & 2, 2);
}

TEST_F(PeerTest, CrashmailExportsEveryCrosspost) {
  if (!ktr_test::have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
  listed_area("echo1", AREA_ECHO);
  listed_area("echo2", AREA_ECHO);
  // listed_area makes the area it opens the current one, so echo0 has to come last: the message is
  // written there and crossposted to the other two.
  listed_area("echo0", AREA_ECHO);
  write_new("", "", "Everywhere", "Body text\nXC: ECHO1, #ECHO2, UNKNOWN");
  auto cm = site("2:200/1.0", "2:200/2.0", {"echo0", "echo1", "echo2"});
  ASSERT_EQ(cm->crashmail({"SCAN"}), 0) << cm->output();
  std::set<std::string> areas, msgids;
  for (const PacketMessage& m : exported()) {
    areas.insert(lines_of(m.text)[0]);
    msgids.insert(line_starting(m.text, "\x01MSGID: "));
    EXPECT_EQ(m.subject, "Everywhere");
  }
  EXPECT_EQ(areas, (std::set<std::string>{"AREA:ECHO0", "AREA:ECHO1", "AREA:ECHO2"})) << cm->output();
  // A set drops repeats, so three entries mean that the copies do not share a MSGID.
  EXPECT_EQ(msgids.size(), 3u);
}

// A netmail with two carbon copies: crashmail exports three messages, each
// to its own node with its own MSGID, and the names-only block in each.
TEST_F(PeerTest, CrashmailExportsEveryCarbonCopy) {
  if (!ktr_test::have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
  env.cfg.cfg.ask_delete_original = 0;
  env.cfg.cfg.zone_gate = 0;
  Area& a = ready(msg_area("netmail", AREA_NET));
  // The keys are queued by hand because write_new ends with one Enter after Alt-S, while saving
  // with carbon copies takes two.
  text("Bob Main\n2:200/5\nWith copies\n");
  keys({KEY_ENTER});
  text("CC: Ann Copy 2:200/6, #Cid Quiet 2:200/7\nThe same words for all.");
  keys({KEY_ALT_S, KEY_ENTER, KEY_ENTER});
  // `current` is a local that reader_msg points to while the command runs; the pointer is cleared
  // before the object goes.
  ReaderMsg current;
  reader_msg = &current;
  NewMsg();
  reader_msg = nullptr;
  a.driver->scan();
  ASSERT_EQ(a.msgnos.count(), 3u);
  auto cm = site("2:200/1.0", "2:200/2.0", {}, true);
  ASSERT_EQ(cm->crashmail({"SCAN"}), 0) << cm->output();
  const std::vector<PacketMessage> out = exported();
  ASSERT_EQ(out.size(), 3u) << cm->output();
  std::set<std::string> msgids;
  std::set<std::pair<std::string, int>> to;
  for (const PacketMessage& m : out) {
    msgids.insert(line_starting(m.text, "\x01MSGID: "));
    to.insert({m.to, m.dest_node});
    EXPECT_EQ(m.subject, "With copies");
    // The block names the main addressee and the open copy. Cid Quiet, marked with #, gets his
    // message but is named in none of the three.
    EXPECT_NE(m.text.find("CC: Bob Main, Ann Copy\r"), std::string::npos) << m.text;
    EXPECT_NE(m.text.find("The same words for all.\r"), std::string::npos) << m.text;
  }
  EXPECT_EQ(msgids.size(), 3u);
  EXPECT_EQ(to, (std::set<std::pair<std::string, int>>{{"Bob Main", 5}, {"Ann Copy", 6}, {"Cid Quiet", 7}}));
}

// The i386 jamnntpd (which reads JAM as it is stored) serves a new message
// and its reply as we saved them.
TEST_F(PeerTest, JamnntpdServesOurJamMessages) {
  if (!ktr_test::have_program("jamnntpd")) GTEST_SKIP() << "jamnntpd is not installed";
  ktr_test::run_program({"dpkg-query", "-W", "-f=${Architecture}", "jamnntpd"}, dir + "/arch");
  // Another build of the server fails the test instead of skipping it. dpkg-query adds no newline
  // to this format, so the file holds just the word.
  ASSERT_EQ(read_file(dir + "/arch"), "i386") << "jamnntpd is not the i386 build";
  Area& a = ready(jam_area("jamecho", AREA_ECHO));
  write_new("", "", "Jam hello", "First line.\nSecond line.");
  a.driver->scan();
  write_reply(a.msgnos.at(1), "A reply.");
  a.driver->close();
  a.driver->open();
  write_file(dir + "/groups", "JAMECHO A 2:200/1 " + dir + "/jamecho\n");
  write_file(dir + "/allow", "127.0.0.1 A A\n");
  write_file(dir + "/users", "");
  const int port = jamtest::free_port();
  ktr_test::Child server;
  ASSERT_TRUE(server.start({"jamnntpd", "-p", std::to_string(port), "-max", "2", "-g", dir + "/groups", "-a",
                            dir + "/allow", "-u", dir + "/users", "-l", dir + "/jamnntpd.log", "-noecholog"},
                           dir + "/jamnntpd.out"));
  jamtest::NntpClient nntp;
  ASSERT_EQ(nntp.connect(port).substr(0, 3), "200");
  // The numbers after 211 are the message count, the first and the last number: two messages, 1 to
  // 2.
  EXPECT_EQ(nntp.command("GROUP JAMECHO").rfind("211 2 1 2", 0), 0u);
  ASSERT_EQ(nntp.command("XOVER 1-2").substr(0, 3), "224");
  // The lines of a multi-line answer must be read before the next command, or they would be taken
  // for its reply.
  const std::vector<std::string> over = nntp.body();
  ASSERT_EQ(over.size(), 2u);
  EXPECT_EQ(over[0].rfind("1\tJam hello\t\"Test User -> All\"", 0), 0u) << over[0];
  // The reply's link to the original is what the server's references give.
  EXPECT_EQ(over[1].rfind("2\tJam hello\t\"Test User -> Test User\"", 0), 0u) << over[1];
  // The 1 in the reference is the number of the original message, so the server found the link in
  // the stored reply.
  EXPECT_NE(over[1].find("\t<1$JAMECHO@JamNNTPd>\t"), std::string::npos) << over[1];
  ASSERT_EQ(nntp.command("BODY 2").substr(0, 3), "222");
  const std::vector<std::string> body = nntp.body();
  EXPECT_NE(std::find(body.begin(), body.end(), "A reply."), body.end());
  EXPECT_NE(std::find(body.begin(), body.end(), "--- Kestro/2 3.00.Alpha5"), body.end());
}

// MSGIDs given by two instances at once, and by one started again within
// the same second, are all different: a downlink's crashmail that checks
// for dupes tosses every message and kills none.
TEST_F(PeerTest, MsgidsOfSeveralRunsNeverRepeat) {
  const std::string poster = std::string(KTR_BINARY_DIR) + "/msgid_poster";
  const std::string area = dir + "/echo/";
  std::filesystem::create_directories(area);
  const std::string signal = dir + "/go";
  const int each = 25;
  ktr_test::Child a, b;
  ASSERT_TRUE(a.start({poster, dir, area, std::to_string(each), "A", signal}, dir + "/a.out"));
  ASSERT_TRUE(b.start({poster, dir, area, std::to_string(each), "B", signal}, dir + "/b.out"));
  // The signal is written after both posters were started. Each polls for it every millisecond, so
  // their saves overlap instead of running one after the other. The third run finds the file
  // already there and begins at once.
  write_file(signal, "");
  EXPECT_EQ(a.wait(60), 0) << read_file(dir + "/a.out");
  EXPECT_EQ(b.wait(60), 0) << read_file(dir + "/b.out");
  EXPECT_EQ(ktr_test::run_program({poster, dir, area, std::to_string(each), "C", signal}, dir + "/c.out"), 0);
  std::set<std::string> msgids;
  for (const char* f : {"/a.out", "/b.out", "/c.out"})
    for (const std::string& l : lines_of(ReplaceAll(read_file(dir + f), "\n", "\r"))) {
      if (l.empty()) continue;
      EXPECT_TRUE(msgids.insert(l).second) << "given twice: " << l;
    }
  // This also notices lines that are missing: three runs of 25 must give 75 different MSGIDs.
  EXPECT_EQ(msgids.size(), 3u * each);

  // The skip stands this late so that the uniqueness check above runs without crashmail too.
  if (!ktr_test::have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
  auto up = site("2:200/1.0", "2:200/2.0", {"echo"});
  ASSERT_EQ(up->crashmail({"SCAN"}), 0) << up->output();
  ktr_test::CrashmailConfig c;
  c.sysop = "Down Link";
  c.aka = "2:200/2.0";
  // KILL makes the downlink drop a message it takes for a dupe, so a repeated MSGID would show as
  // a lower count at the end.
  c.dupe_mode = "KILL";
  c.lines = "DEFAULTZONE 2\nMSG_HIGHWATER\nNODE 2:200/1.0 \"\" \"\"\n";
  const std::string down = dir + "/down";
  c.areas = {{"NETMAIL", "MSG", down + "/netmail", ""},
             {"BAD", "MSG", down + "/bad", ""},
             {"ECHO", "MSG", down + "/echo", "EXPORT 2:200/1.0\n"}};
  std::filesystem::create_directories(down);
  ktr_test::CrashmailSite downlink(down, c);
  ASSERT_EQ(downlink.crashmail({"TOSSDIR", dir + "/cm/pkt", "NOSECURITY"}), 0) << downlink.output();
  int tossed = 0;
  for (const auto& e : std::filesystem::directory_iterator(down + "/echo"))
    if (read_file(e.path().string()).find("Message ") != std::string::npos) ++tossed;
  EXPECT_EQ(tossed, 3 * each) << downlink.output();
}

}  // namespace
