// Area operations and what a save leaves for the other programs: exit-code
// bits, the echo-toss list (exported by crashmail SCANLIST), the export
// lists, outbound file requests (listed by crashlistout) and flow files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/ui/kkbd.h"
#include "message/message_loading.h"
#include "tests/message/areas/areas_fixture.h"
#include "tests/support/crashmail.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using ktr_test::AreasTest;
using ktr_test::read_file;
using ktr_test::write_file;

// A message written here: local and unsent.
KMsg local_message(const char* subject = "Hello", uint32_t extra = 0) {
  // Value-initialised, so whatever is not set below starts zeroed; the destination stays empty
  // until a test fills it in.
  KMsg m{};
  std::strcpy(m.from_name, "Test User");
  std::strcpy(m.to_name, "All");
  std::strcpy(m.subject, subject);
  m.orig = m.orig_stored = ftn_addr{2, 200, 1, 0};
  // LOC and UNS are set here in every case and `extra` can only add bits. A test that needs either
  // of them absent must overwrite attr.word[0] afterwards.
  m.attr.word[0] = ATTR_LOC | ATTR_UNS | extra;
  m.written = 1700000000;
  return m;
}

// The message comes in by value: the text is attached to this copy and released from it after the
// save, so a caller can go on using its own KMsg. The result is that of AreaSaveMsg, which the
// tests below expect to be 1 for a handled message and 0 when nothing could be written.
int save(Area& a, KMsg m, int mode = KMSG_NEW, const std::string& text = "text\r") {
  ktr_test::set_text(m, text);
  const int r = AreaSaveMsg(a, mode, m);
  kmsg_reset(m);
  return r;
}

// Holds just the latest text given to the status line; each call replaces the one before, so a
// test must look at it before anything else reports.
std::string status_text;
void record_status(const char* text) { status_text = text; }

// Gives the area tests a configuration whose side files all land in the test's own directory, so
// that each can be read back from disk.
class AreaOps : public AreasTest {
 protected:
  void SetUp() override {
    // The base set-up goes first, since the lines after it change the configuration and use the
    // directory it provides.
    AreasTest::SetUp();
    env.cfg.cfg.area_path = dir + "/";
    // The semaphores are bare names; with area_path set to the test directory they are expected
    // there, as dir/echotoss.lst and dir/netscan.now.
    env.cfg.cfg.semaphores[SEM_EXPORTLIST] = "echotoss.lst";
    env.cfg.cfg.semaphores[SEM_NETSCAN] = "netscan.now";
    status_text.clear();
    app_hooks().set_status_line = record_status;
  }
  // Reads the file on disk, not EchoTossList in memory; the two can differ when another program
  // has written to the file.
  std::string toss_list() { return read_file(dir + "/echotoss.lst"); }
};

// Local areas give 1, netmail 2 and echomail 4. E-mail follows netmail when AREA_NET is also set
// and otherwise counts as echo. Without LOC no bit is set, and a copy must be unsent as well.
TEST_F(AreaOps, ExitBitsByKindOnlyForLocalMailThatWasWritten) {
  const struct Case {
    const char* what;
    uint32_t kind;
    uint32_t attr;
    int mode;
    int32_t bits;
  } cases[] = {
      {"local", AREA_LOCAL, ATTR_LOC, KMSG_NEW, 1},
      {"netmail", AREA_NET, ATTR_LOC, KMSG_NEW, 2},
      {"echomail", AREA_ECHO, ATTR_LOC, KMSG_NEW, 4},
      {"news", AREA_ECHO | AREA_NEWS, ATTR_LOC, KMSG_NEW, 4},
      {"e-mail over netmail", AREA_NET | AREA_EMAIL, ATTR_LOC, KMSG_NEW, 2},
      {"e-mail", AREA_EMAIL, ATTR_LOC, KMSG_NEW, 4},
      {"QWK", AREA_ECHO | AREA_QWK, ATTR_LOC, KMSG_NEW, 4},
      {"imported, no LOC", AREA_ECHO, ATTR_UNS, KMSG_NEW, 0},
      {"a copy that is not unsent", AREA_ECHO, ATTR_LOC, KMSG_NEW | KMSG_COPY, 0},
      {"a copy that is unsent", AREA_ECHO, ATTR_LOC | ATTR_UNS, KMSG_NEW | KMSG_COPY, 4},
  };
  int n = 0;
  for (const Case& c : cases) {
    // Reset for each case, so that the value compared holds only the bits of this one save.
    errorlevel = 0;
    Area& a = jam_area("bits" + std::to_string(n++), c.kind);
    KMsg m = local_message();
    m.attr.word[0] = c.attr;
    EXPECT_EQ(save(a, m, c.mode), 1) << c.what;
    EXPECT_EQ(errorlevel, c.bits) << c.what;
  }
  // The counters run over the whole table: one local case, two on AREA_NET, and five echo ones
  // (echomail, news, e-mail, QWK and the unsent copy). A case added above that sets a bit changes
  // these totals.
  EXPECT_EQ(new_mail.local, 1u);
  EXPECT_EQ(new_mail.netmail, 2u);
  EXPECT_EQ(new_mail.echo, 5u);

  // A save that wrote nothing leaves no trace at all.
  errorlevel = 0;
  // The echo saves above may have left names here; clearing them makes the emptiness check below
  // speak for the failed save alone.
  EchoTossList.clear();
  Area& none = env.plain_area(AREA_ECHO, "NOWHERE");
  EXPECT_EQ(save(none, local_message()), 0);
  EXPECT_EQ(errorlevel, 0);
  EXPECT_TRUE(EchoTossList.empty());
  EXPECT_EQ(toss_list().find("NOWHERE"), std::string::npos);
}

// The echo-toss list is what the tosser scans: every area written to must
// be in it once, and what others put there must stay.
TEST_F(AreaOps, EchoTossListKeepsOthersIdsAndGetsOursOnce) {
  if (!ktr_test::have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
  ktr_test::CrashmailConfig config;
  config.dupe_mode = "BAD";
  config.lines = "DEFAULTZONE 2\nNOROUTE\nNODE 2:200/2.0 \"\" \"\"\n";
  config.areas = {{"NETMAIL", "MSG", dir + "/cm/net", ""}, {"BAD", "MSG", dir + "/cm/bad", ""}};
  // All three echo areas export to the same node, so the packets alone show which areas the scan
  // visited.
  for (const char* tag : {"ECHO.A", "ECHO.B", "ECHO.C"})
    config.areas.push_back({tag, "MSG", dir + "/cm/" + tag, "EXPORT 2:200/2.0\n"});
  ktr_test::CrashmailSite site(dir + "/cm", config);

  // The lower-case echo.a stands for ECHO.A, which tests that names are compared without regard to
  // case.
  write_file(dir + "/echotoss.lst", "OLD.AREA\necho.a\n");
  ReadEchoIdList(EchoTossListPath(), EchoTossList);
  ASSERT_EQ(EchoTossList, (std::vector<std::string>{"OLD.AREA", "echo.a"}));
  // After start-up, another program adds an area of its own.
  write_file(dir + "/echotoss.lst", "OLD.AREA\necho.a\nOTHER.AREA");

  Area& a = msg_area("ECHO.A", AREA_ECHO, dir + "/cm/ECHO.A/");
  Area& b = msg_area("ECHO.B", AREA_ECHO, dir + "/cm/ECHO.B/");
  Area& c = msg_area("ECHO.C", AREA_ECHO, dir + "/cm/ECHO.C/");
  const std::string body = "text\r--- KTR2\r * Origin: Here (2:200/1)\r";
  EXPECT_EQ(save(a, local_message("in A"), KMSG_NEW, body), 1);
  EXPECT_EQ(save(b, local_message("in B"), KMSG_NEW, body), 1);
  EXPECT_EQ(save(b, local_message("in B again"), KMSG_NEW, body), 1);
  // Written past the list: it stays where it is.
  KMsg direct = local_message("in C");
  ASSERT_NE(post(c, direct, body), 0u);
  // ECHO.A is not added because echo.a already names it, and ECHO.B appears once despite two
  // saves. OTHER.AREA was written without a line end, so one had to be put in before ECHO.B, or
  // the two names would have run together.
  EXPECT_EQ(toss_list(), "OLD.AREA\necho.a\nOTHER.AREA\nECHO.B\n");

  ASSERT_EQ(site.crashmail({"SCANLIST", dir + "/echotoss.lst"}), 0) << site.output();
  std::vector<std::string> subjects;
  for (const std::string& f : ktr_test::packet_files(dir + "/cm/out", {".pkt", ".out"}))
    for (const ktr_test::PacketMessage& m : ktr_test::parse_packet(read_file(f))) subjects.push_back(m.subject);
  // Sorted because the order of packets and of the messages in them is not what is tested. "in C"
  // must be missing: its message exists, but its area never got into the list.
  std::sort(subjects.begin(), subjects.end());
  EXPECT_EQ(subjects, (std::vector<std::string>{"in A", "in B", "in B again"})) << site.output();
}

// The lists go by UNS, not LOC: the news case has only UNS and is listed, the sent one has only
// LOC and is not. An area that is both QWK and news goes to the QWK list alone.
TEST_F(AreaOps, ExportListsForUnsentMail) {
  const struct Case {
    const char* what;
    uint32_t kind;
    uint32_t attr;
    int mode;
    const char* qwk;   // expected line of ZODIVIR.LST, or ""
    const char* soup;  // of DEDOVUVO.LST
  } cases[] = {
      {"QWK", AREA_ECHO | AREA_QWK, ATTR_LOC | ATTR_UNS, KMSG_NEW, "QWK1 1", ""},
      {"QWK and news", AREA_ECHO | AREA_NEWS | AREA_QWK, ATTR_LOC | ATTR_UNS, KMSG_NEW, "QWK2 1", ""},
      {"e-mail", AREA_NET | AREA_EMAIL, ATTR_LOC | ATTR_UNS, KMSG_NEW, "", "QWK3 1"},
      {"news", AREA_ECHO | AREA_NEWS, ATTR_UNS, KMSG_NEW, "", "QWK4 1"},
      {"sent", AREA_ECHO | AREA_QWK, ATTR_LOC, KMSG_NEW, "", ""},
      {"a copy that is not unsent", AREA_ECHO | AREA_QWK, ATTR_LOC, KMSG_NEW | KMSG_COPY, "", ""},
      {"a copy that is unsent", AREA_ECHO | AREA_QWK, ATTR_UNS, KMSG_NEW | KMSG_COPY, "QWK7 1", ""},
  };
  // The counter becomes part of the area's name, and the expected lines contain it: the third case
  // is area QWK3, so its line is "QWK3 1", name and message number. Moving a case in the table
  // means changing its expected text.
  int n = 0;
  for (const Case& c : cases) {
    // Both lists grow with each save, so they are removed to leave only the lines of this case.
    fs::remove(dir + "/zodivir.lst");
    fs::remove(dir + "/dedovuvo.lst");
    Area& a = jam_area("qwk" + std::to_string(++n), c.kind);
    KMsg m = local_message();
    m.attr.word[0] = c.attr;
    ASSERT_EQ(save(a, m, c.mode), 1) << c.what;
    // A list that was never made counts as empty, the same as an expected "".
    const std::string qwk = fs::exists(dir + "/zodivir.lst") ? read_file(dir + "/zodivir.lst") : "";
    const std::string soup = fs::exists(dir + "/dedovuvo.lst") ? read_file(dir + "/dedovuvo.lst") : "";
    EXPECT_EQ(qwk, *c.qwk ? std::string(c.qwk) + "\n" : "") << c.what;
    EXPECT_EQ(soup, *c.soup ? std::string(c.soup) + "\n" : "") << c.what;
  }
  // The list grows line by line.
  Area& q = jam_area("qwkmore", AREA_ECHO | AREA_QWK);
  fs::remove(dir + "/zodivir.lst");
  save(q, local_message());
  save(q, local_message());
  EXPECT_EQ(read_file(dir + "/zodivir.lst"), "QWKMORE 1\nQWKMORE 2\n");
}

// Adds an outbound directory and one netmail area, through which the requests are saved like any
// other message.
class FileRequests : public AreaOps {
 protected:
  void SetUp() override {
    AreaOps::SetUp();
    env.cfg.cfg.outbound_path = dir + "/outbound/";
    fs::create_directories(dir + "/outbound");
    net = &jam_area("netmail", AREA_NET);
  }
  // A file request written here to `dest`.
  int request(const ftn_addr& dest, const char* names, uint32_t extra = 0, int mode = KMSG_NEW) {
    // The requested names, with any !password after them, travel in the subject line.
    KMsg m = local_message(names, ATTR_FRQ | extra);
    m.dest = m.dest_stored = dest;
    return save(*net, m, mode);
  }
  // crashlistout's listing of an outbound directory.
  std::string listing(const std::string& outbound, const char* zone) {
    const std::string out = dir + "/list.txt";
    ktr_test::run_program({"crashlistout", "DIRECTORY", outbound, "ZONE", zone, "VERBOSE"}, out);
    return read_file(out);
  }
  Area* net = nullptr;
};

TEST_F(FileRequests, TheOutboundNamesOfTheWorkedExamples) {
  ASSERT_EQ(request({2, 345, 6, 7}, "file1.zip file2.zip !secret"), 1);
  ASSERT_EQ(request({1, 234, 5, 0}, "nodelist.zip"), 1);
  // Names are in hexadecimal: net 345 is 0159 and node 6 is 0006, and the point has its own file
  // in the .pnt directory. Zone 1 goes to outbound.001, where net 234 is 00ea. A password stays on
  // the line of the file it follows.
  EXPECT_EQ(read_file(dir + "/outbound/01590006.pnt/00000007.req"), "file1.zip\nfile2.zip !secret\n");
  EXPECT_EQ(read_file(dir + "/outbound.001/00ea0005.req"), "nodelist.zip\n");
  ASSERT_EQ(request({2, 200, 2, 0}, "more.txt"), 1);
  ASSERT_EQ(request({2, 200, 2, 0}, "again.txt"), 1);
  // The second request to the same node is added after the first, not written over it.
  EXPECT_EQ(read_file(dir + "/outbound/00c80002.req"), "more.txt\nagain.txt\n");
  // Stored too, without the attribute that was served.
  ReaderMsg m;
  ASSERT_EQ(AreaLoadHdr(*net, m, 1), 1);
  EXPECT_FALSE(m.attr.word[0] & ATTR_FRQ);

  if (!ktr_test::have_program("crashlistout")) GTEST_SKIP() << "crashlistout is not installed";
  const std::string two = listing(dir + "/outbound", "2");
  EXPECT_NE(two.find("2:345/6.7"), std::string::npos) << two;
  EXPECT_NE(two.find(" file2.zip !secret"), std::string::npos) << two;
  EXPECT_NE(two.find("2:200/2"), std::string::npos) << two;
  const std::string one = listing(dir + "/outbound.001", "1");
  EXPECT_NE(one.find("1:234/5"), std::string::npos) << one;
  EXPECT_NE(one.find(" nodelist.zip"), std::string::npos) << one;
}

TEST_F(FileRequests, FlowFilesAndTheWazooOption) {
  env.cfg.cfg.freq_options = 0x20 | 0x10;  // USEFLOWFILE, NOWAZOOMSG
  const struct Case {
    ftn_addr dest;
    uint32_t attr;
    const char* flow;
  } cases[] = {
      {{2, 200, 10, 0}, ATTR_CRA | ATTR_HLD, "00c8000a.clo"},
      {{2, 200, 11, 0}, ATTR_IMM | ATTR_CRA, "00c8000b.ilo"},
      {{2, 200, 12, 0}, ATTR_HLD, "00c8000c.hlo"},
      {{2, 200, 13, 0}, 0, "00c8000d.flo"},
  };
  // Where two attributes are set, one wins: crash over hold (.clo), immediate over crash (.ilo).
  // With neither of them, hold gives .hlo and no attribute .flo.
  for (const auto& c : cases) {
    EXPECT_EQ(request(c.dest, "f.zip", c.attr), 1);
    EXPECT_TRUE(fs::exists(dir + "/outbound/" + c.flow)) << c.flow;
  }
  EXPECT_EQ(net->msgnos.count(), 0u) << "with NOWAZOOMSG the request is not stored";
  EXPECT_EQ(errorlevel, 0);
}

// Only requests composed here go to the outbound: a copied or received one
// names files and passwords of someone else's making.
TEST_F(FileRequests, CopiedAndReceivedRequestsStayOutOfTheOutbound) {
  EXPECT_EQ(request({2, 200, 3, 0}, "copied.zip !pw", 0, KMSG_NEW | KMSG_COPY), 1);
  KMsg received = local_message("received.zip !pw", ATTR_FRQ);
  // Replaces the whole word to drop the LOC and UNS that local_message set, which is what makes
  // this one a received message.
  received.attr.word[0] = ATTR_FRQ | ATTR_PVT;
  received.dest = received.dest_stored = ftn_addr{2, 200, 4, 0};
  EXPECT_EQ(save(*net, received), 1);
  EXPECT_FALSE(fs::exists(dir + "/outbound/00c80003.req"));
  EXPECT_FALSE(fs::exists(dir + "/outbound/00c80004.req"));
  ReaderMsg m;
  // Message 1 is the copied request, stored just before, so the received one is number 2.
  ASSERT_EQ(AreaLoadHdr(*net, m, 2), 1);
  EXPECT_TRUE(m.attr.word[0] & ATTR_FRQ) << "a received request keeps its attribute";
}

TEST_F(FileRequests, ControlCharactersAndLongRequests) {
  // The literal is split because b is a hex digit: written together, \x01b would be read as one
  // character.
  ASSERT_EQ(request({2, 200, 5, 0}, "a.zip\r\nEVIL \x01" "b.zip"), 1);
  // Control characters are dropped without separating names, so a.zip and EVIL join into one; only
  // the space starts a new line.
  EXPECT_EQ(read_file(dir + "/outbound/00c80005.req"), "a.zipEVIL\nb.zip\n");
  std::string names;
  // Thirty names with passwords make 560 characters, well past the 256 allowed below, so the
  // request has to be shortened.
  for (int i = 0; i < 30; ++i) names += "name" + std::to_string(10 + i) + ".zip !pass" + std::to_string(i) + " ";
  ASSERT_EQ(request({2, 200, 6, 0}, names.c_str()), 1);
  const std::string req = read_file(dir + "/outbound/00c80006.req");
  EXPECT_LE(req.size(), 256u);
  // Shortening must fall between entries: a name cut from its password, or a password left at the
  // start of a line, would fail here.
  for (size_t at = 0, nl; (nl = req.find('\n', at)) != std::string::npos; at = nl + 1) {
    const std::string line = req.substr(at, nl - at);
    EXPECT_EQ(line.rfind("name", 0), 0u) << line;
    EXPECT_NE(line.find(".zip !pass"), std::string::npos) << "a name with its password: " << line;
  }
}

TEST_F(AreaOps, RenumberRefusedOrDone) {
  Area& jam = jam_area("jamnet", AREA_NET);
  save(jam, local_message());
  const std::string before = read_file(dir + "/jamnet.jhr");
  jam.marks.add(1);
  // Queues the key that the closing "Press Key" message waits for; without it the call would have
  // nothing to read.
  kbd_stuff(' ');
  EXPECT_EQ(AreaRenumber(), 0);
  EXPECT_EQ(status_text, "This area cannot be renumbered");
  EXPECT_EQ(jam.marks.count(), 1u);
  EXPECT_EQ(read_file(dir + "/jamnet.jhr"), before);
  EXPECT_FALSE(fs::exists(dir + "/netscan.now"));

  Area& fido = msg_area("fidonet", AREA_NET);
  for (int i = 0; i < 3; ++i) save(fido, local_message());
  fs::remove(dir + "/fidonet/2.msg");
  // The file was deleted behind the driver's back, so a new scan is needed before it knows that
  // only messages 1 and 3 remain.
  fido.driver->scan();
  fido.marks.add(3);
  kbd_stuff(' ');
  EXPECT_NE(AreaRenumber(), 0);
  EXPECT_EQ(status_text, "2 Messages Renumbered - Press Key");
  // Message 3 has become 2, so a mark kept by number would point at nothing; the marks are cleared
  // instead.
  EXPECT_EQ(fido.marks.count(), 0u);
  EXPECT_TRUE(fs::exists(dir + "/fidonet/2.msg"));
  EXPECT_TRUE(fs::exists(dir + "/netscan.now"));
}

TEST_F(AreaOps, OpenCloseAndTheUnreadCount) {
  Area& a = jam_area("counts", AREA_ECHO);
  for (int i = 0; i < 3; ++i) save(a, local_message());
  AreaClose(a);
  EXPECT_EQ(SettingsOf(a), nullptr);
  EXPECT_EQ(a.msgnos.count(), 0u);
  // Clears the traces of earlier scans, so that the next open counts as the first one.
  a.scan_count = 0;
  a.flags = 0;
  AreaOpen(a);
  ASSERT_NE(SettingsOf(a), nullptr);
  EXPECT_TRUE(a.flags & AREA_FLAG_SCANNED);
  EXPECT_EQ(a.unread, 3u);
  EXPECT_FALSE(a.flags & AREA_FLAG_UNREAD_CHANGED) << "the first count is no change";
  EXPECT_TRUE(a.flags & AREA_FLAG_HAS_UNREAD);
  a.driver->lastread_index = 3;
  // The last-read position 3 of 3 messages leaves none unread; the save that follows makes a
  // fourth and the count 1.
  EXPECT_EQ(a.update_unread(), 0);
  EXPECT_TRUE(a.flags & AREA_FLAG_UNREAD_CHANGED);
  EXPECT_FALSE(a.flags & AREA_FLAG_HAS_UNREAD);
  save(a, local_message());
  EXPECT_EQ(a.unread, 1u);

  // Leaving personal-mail mode puts the position back on the last-read message.
  a.flags |= AREA_FLAG_PERSONAL | AREA_FLAG_READ_MARKED;
  a.pm.add(2);
  // Number and position are made to disagree on purpose: the position 4 must be put back to 2, the
  // place of message number 2.
  a.driver->lastread_msgno = 2;
  a.driver->lastread_index = 4;
  AreaOpen(a);  // nested: the record stays
  AreaClose(a);
  EXPECT_NE(SettingsOf(a), nullptr);
  EXPECT_FALSE(a.flags & (AREA_FLAG_PERSONAL | AREA_FLAG_READ_MARKED));
  EXPECT_EQ(a.pm.count(), 0u);
  EXPECT_EQ(a.driver->lastread_index, 2u);
  AreaOpen(a);
}

}  // namespace
