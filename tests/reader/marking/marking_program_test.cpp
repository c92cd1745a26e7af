// Marks, search, the lister, delete, copy and move, and the attribute
// editor in the real program at 80 x 25, on bases crashmail filled: a JAM
// echo with a Latin-1 message and a word only in a kludge, a *.MSG echo,
// and a *.MSG netmail whose sent message is made unsent and held again
// with the attribute keys, which crashmail then packs for the hold
// outbound.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/reader/reading/reading_site.h"
#include "tests/support/crashmail.h"

namespace {

using namespace ktr_test;

void put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}

struct PacketMsg {
  std::string from, subject, text;  // text with CR line ends, without the AREA line
};

// A type-2 packet from 2:200/2 to 2:200/1 of echomail in `area`.
std::string packet(const std::string& area, const std::vector<PacketMsg>& msgs) {
  std::string p;
  for (uint16_t v : {2, 1, 2026, 11, 26, 12, 0, 0, 0, 2, 200, 200}) put16(p, v);
  p += std::string(2 + 8, '\0');
  put16(p, 2);
  put16(p, 2);
  p.resize(58, '\0');
  int i = 0;
  for (const PacketMsg& m : msgs) {
    for (uint16_t v : {2, 2, 1, 200, 200, 0, 0}) put16(p, v);
    p += std::string("26 Dec 26  12:00:00") + '\0';
    p += std::string("All") + '\0' + m.from + '\0' + m.subject + '\0';
    char id[16];
    std::snprintf(id, sizeof id, "%08x", 0x20000000 + i++);
    p += "AREA:" + area + "\r\x01MSGID: 2:200/2 " + id + "\r" + m.text +
         "--- x\r * Origin: x (2:200/2)\rSEEN-BY: 200/1 2\r\x01PATH: 200/2\r" + '\0';
  }
  p += std::string(2, '\0');
  return p;
}

class MarkingProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    if (!have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
    jam = site.file("jam/test");
    msgdir = site.file("msgecho");
    netdir = site.file("netmail");
    std::filesystem::create_directories(msgdir);
    std::filesystem::create_directories(netdir);
    cc.packet_dir = "pk";
    cc.areas = {{"NETMAIL", "MSG", netdir, ""},
                {"TEST.ECHO", "JAM", jam, "EXPORT 2:200/2\n"},
                {"MSG.ECHO", "MSG", msgdir, "EXPORT 2:200/2\n"}};
    cc.lines = "DEFAULTZONE 2\nNODE 2:200/2 \"\" \"\"\nROUTE \"*:*/*.*\" \"2:200/2.0\" 2:200/1.0\n";
    cc.aka = "2:200/1.0";
    cm = std::make_unique<CrashmailSite>(site.file("cm"), cc);
  }
  void write_config(const std::string& more = "") {
    site.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:200/1\nJAMPATH " + site.path() +
                                 "/\nAREADEF NETMAIL \"Netmail\" 0 Net Fts1 " + netdir + "/ .\n" +
                                 "AREA TEST.ECHO \"Test echo\" J " + jam + "\nAREADEF MSG.ECHO \"Msg echo\" 0 Echo Fts1 " +
                                 msgdir + "/ .\n" + more);
  }
  void toss(const std::vector<PacketMsg>& msgs) {
    write_file(cm->dir("pk") + "00000001.pkt", packet("TEST.ECHO", msgs));
    ASSERT_EQ(cm->crashmail({"TOSSDIR", cm->dir("pk"), "NOSECURITY"}), 0) << cm->output();
  }
  // Empties the input field on screen and types `text` into it.
  static void retype(ReaderPane& p, const std::string& text) {
    std::string keys = "End";
    for (int i = 0; i < 70; ++i) keys += " BSpace";
    p.keys(keys);
    p.session().type(text);
  }
  size_t msg_files(const std::string& dir) {
    size_t n = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir))
      if (e.path().extension() == ".msg") ++n;
    return n;
  }

  TempDir site;
  std::string jam, msgdir, netdir;
  CrashmailConfig cc;
  std::unique_ptr<CrashmailSite> cm;
};

TEST_F(MarkingProgramTest, MarkSearchListDeleteAndMoveOnATossedJamEcho) {
  toss({{"Alice", "Hello world", "first text\r"},
        {"Bob", "Second", "a needle in the body\r"},
        {"Carol", "Latin", "\x01" "CHRS: LATIN-1 2\rcaf\xe9 au lait\r"},
        {"Dave", "Kludge", "\x01SECRETWORD: only here\rnothing to see\r"},
        {"Eve", "Fifth", "the needle again\r"},
        {"Frank", "Sixth", "plain\r"}});
  std::string table = "1\n0\n2\nIBMPC\nIBMPC\n";
  for (int c = 128; c < 256; ++c) table += "\\d" + std::to_string(c == 0xE9 ? 0x82 : c) + "\n";
  write_file(site.file("latin1.tbl"), table + "END\n");
  write_config("AREACOPYTARGET MSG.ECHO\nAREACOPYDIRECTLY yes\nXLATTABLE LATIN-1 IBMPC " + site.file("latin1.tbl") + "\n");
  ReaderPane p(site.path(), "-ETEST.ECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Read All - Msg 1 of 6")) << p.session().capture();

  // Marking by text: the two needles; reading the marks steps through them.
  p.keys("s");
  ASSERT_TRUE(p.shows(" Mark What? ")) << p.session().capture();
  p.keys("t");
  ASSERT_TRUE(p.shows(" Enter Marking String "));
  retype(p, "needle");
  p.keys("Enter");
  p.keys("j");
  ASSERT_TRUE(p.shows("Read Marked - Msg 1 of 2")) << p.session().capture();
  EXPECT_NE(p.row(4).find("Second"), std::string::npos) << p.row(4);
  p.keys("Right");
  ASSERT_TRUE(p.shows("Read Marked - Msg 2 of 2"));
  EXPECT_NE(p.row(4).find("Fifth"), std::string::npos) << p.row(4);
  p.keys("j");
  ASSERT_TRUE(p.shows("Read All - Msg 5 of 6"));

  // A word only in a hidden kludge is found by no body search.
  p.keys("s");
  p.keys("u");
  p.keys("1");
  p.keys("Enter");
  ASSERT_TRUE(p.shows("Read All - Msg 1 of 6"));
  p.keys("s");
  ASSERT_TRUE(p.shows(" Mark What? "));
  p.keys("t");
  ASSERT_TRUE(p.shows(" Enter Marking String "));
  retype(p, "secretword");
  p.keys("Enter");
  p.keys("j");
  EXPECT_TRUE(p.shows("Read All - Msg 1 of 6")) << "nothing was marked";

  // The find: the Latin-1 text is found by its local form.
  p.keys("f");
  ASSERT_TRUE(p.shows(" Enter Searchstring (Header+Text) "));
  retype(p, as_shown("caf\x82"));
  p.keys("Enter");
  ASSERT_TRUE(p.shows("Read All - Msg 3 of 6")) << p.session().capture();

  // The lister: a reader key acts on the highlighted message.
  p.keys("l");
  ASSERT_TRUE(p.shows("Lister - Msg 3 of 6")) << p.session().capture();
  EXPECT_NE(p.session().capture().find("Frank"), std::string::npos);
  p.keys("Down");
  ASSERT_TRUE(p.shows("Lister - Msg 4 of 6"));
  p.keys("d");
  ASSERT_TRUE(p.shows(" Delete this msg? ")) << p.session().capture();
  p.keys("y");
  ASSERT_TRUE(p.shows("of 5")) << p.session().capture();
  EXPECT_EQ(p.session().capture().find("Kludge"), std::string::npos) << "Dave's message is gone";

  // Move the current message into the *.MSG echo, straight to the set target.
  p.keys("m");
  ASSERT_TRUE(p.shows(" Action ")) << p.session().capture();
  p.keys("m");
  ASSERT_TRUE(p.shows("of 4")) << p.session().capture();
  p.keys("C-q");
  EXPECT_EQ(p.status(), 0);
  EXPECT_GE(msg_files(msgdir), 1u) << "the moved message is in the *.MSG echo";
}

TEST_F(MarkingProgramTest, TheAttributeKeysHoldAndCrashASentNetmailForCrashmail) {
  write_config();
  {
    BaseWriter w(site.path());
    TestMessage held, crashed;
    held.to = "Ann Node";
    held.dest = "2:200/2";
    held.orig = "2:200/1";
    held.subject = "Hold me";
    held.attr = ATTR_SNT | ATTR_LOC;
    crashed = held;
    crashed.subject = "Crash me";
    // crashmail reads a *.MSG netmail folder from 2.msg on.
    TestMessage first = held;
    first.subject = "Stays sent";
    ASSERT_EQ(w.save(netdir, {first, held, crashed}, true, true).size(), 3u);
  }
  ReaderPane p(site.path(), "-ENETMAIL");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Read All - Msg 1 of 3")) << p.session().capture();
  p.keys("Right");
  ASSERT_TRUE(p.shows("Read All - Msg 2 of 3"));
  ASSERT_NE(p.row(1).find("Snt"), std::string::npos) << p.row(1);
  // Sent off (unsent and local again), hold on; Esc ends the editor and
  // the header is written.
  p.keys("C-s");
  ASSERT_TRUE(p.shows(" Attributes ")) << p.session().capture();
  p.keys("M-s");
  p.keys("M-h");
  ASSERT_TRUE(p.shows("Hld")) << p.row(1);
  p.keys("Escape");
  p.keys("Right");
  ASSERT_TRUE(p.shows("Read All - Msg 3 of 3"));
  p.keys("C-s");
  p.keys("M-s");
  p.keys("M-c");
  ASSERT_TRUE(p.shows("Cra")) << p.row(1);
  p.keys("Escape");
  p.keys("C-q");
  EXPECT_EQ(p.status(), 2) << "netmail made unsent again is new netmail for the exit code";
  ASSERT_EQ(cm->crashmail({"SCAN"}), 0) << cm->output();
  bool hold = false, crash = false;
  for (const auto& e : std::filesystem::directory_iterator(cm->dir("out"))) {
    hold = hold || e.path().extension() == ".hut";
    crash = crash || e.path().extension() == ".cut";
  }
  EXPECT_TRUE(hold) << cm->output();
  EXPECT_TRUE(crash) << cm->output();
}

// The twit filter's Kill deletes the twit's message and the reader goes
// on to the next one, however many there are in a row.
TEST_F(MarkingProgramTest, KilledTwitMessagesAreDeletedAndTheReaderGoesOn) {
  toss({{"Alice", "One", "text\r"}, {"Twit Person", "Two", "text\r"}, {"Twit Person", "Three", "text\r"},
        {"Bob", "Four", "text\r"}});
  write_config("TWITSENDER Twit Person\nTWITACTION Kill\n");
  ReaderPane p(site.path(), "-ETEST.ECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Read All - Msg 1 of 4")) << p.session().capture();
  p.keys("Right");
  ASSERT_TRUE(p.shows("Read All - Msg 2 of 2")) << p.session().capture();
  EXPECT_NE(p.row(4).find("Four"), std::string::npos) << p.row(4);
  p.keys("C-q");
  EXPECT_EQ(p.status(), 0);
}

}  // namespace
