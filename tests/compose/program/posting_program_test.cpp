// Writing mail with the real program in a real terminal: a new echomail and
// a reply through the header form, the editing menu, the editor and the
// save menu, exported by crashmail; and an unfinished message that survives
// the program being killed.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/compose/compose_env.h"
#include "tests/reader/reading/reading_site.h"
#include "tests/support/crashmail.h"

namespace {

namespace fs = std::filesystem;
using ktr_test::ReaderPane;
using ktr_test::TempDir;

using ktr_test::line_starting;
using ktr_test::lines_of;

class PostingProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ktr_test::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    fs::create_directories(site.path() + "/echo");
  }
  void config(const std::string& extra = "") {
    site.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:200/1\nAREAPATH " + site.path() +
                                 "/\nSEMAPHORE ECHOSCAN echoscan.now\nSEMAPHORE NETSCAN netscan.now\n"
                                 "FIDOHIGHWATER YES\nORIGIN Test origin\n" + extra +
                                 "AREA ECHO \"An echo\" S " + site.path() + "/echo/\n");
  }
  // Into the editor: `start` the reader's command key, then the header
  // form (`form` keys; "text:..." is typed, "shows:..." waits for the
  // text on the screen) and the editing menu's internal editor.
  static void open_editor(ReaderPane& p, const std::string& start, const std::vector<std::string>& form) {
    p.keys(start);
    ASSERT_TRUE(p.shows("Edit Header Data"));
    for (const std::string& k : form) {
      if (k.rfind("text:", 0) == 0)
        p.session().type(k.substr(5));
      else if (k.rfind("shows:", 0) == 0)
        ASSERT_TRUE(p.shows(k.substr(6))) << p.session().capture();
      else
        p.keys(k);
    }
    ASSERT_TRUE(p.shows(" Editing "));
    p.keys("Enter");
  }
  // The road of one message in the pane: into the editor, the body, Alt-S
  // and Yes in the save menu.
  static void write(ReaderPane& p, const std::string& start, const std::vector<std::string>& form,
                    const std::string& body) {
    open_editor(p, start, form);
    ASSERT_TRUE(p.shows("Edit 1,1."));
    p.session().type(body);
    ASSERT_TRUE(p.shows(body));
    p.keys("M-s");
    ASSERT_TRUE(p.shows(" Save these "));
    p.keys("Enter");
  }

  TempDir site;
};

TEST_F(PostingProgram, ANewEchomailAndAReplyExportedByCrashmail) {
  if (!ktr_test::have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
  config();
  ReaderPane p(site.path(), "-EECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Msg 0 of 0"));
  // To All as offered, a typed subject.
  write(p, "e", {"Enter", "text:Re: Hello", "Enter"}, "A new message typed here.");
  ASSERT_TRUE(p.shows("--- Kestro/2 3.00.Alpha5"));
  EXPECT_EQ(p.row(4).rfind(" Subj : Re: Hello", 0), 0u) << p.row(4);
  EXPECT_EQ(p.row(6).rfind("A new message typed here.", 0), 0u) << p.row(6);
  EXPECT_EQ(p.row(7), std::string(80, ' '));  // the empty line before the tearline
  EXPECT_EQ(p.row(8).rfind("--- Kestro/2 3.00.Alpha5", 0), 0u) << p.row(8);
  // The reply starts in the subject: kept.
  write(p, "r", {"Enter"}, "The reply.");
  ASSERT_TRUE(p.shows("Msg 1 of 2"));
  EXPECT_NE(p.row(1).find("+2"), std::string::npos) << p.row(1);  // the original links to the reply
  p.keys("M-x");
  ASSERT_TRUE(p.shows(" Quit Kestro? "));
  p.keys("y");
  EXPECT_EQ(p.status(), 4);  // echomail written
  EXPECT_TRUE(fs::exists(site.path() + "/echoscan.now"));
  EXPECT_FALSE(fs::exists(site.path() + "/netscan.now"));

  ktr_test::CrashmailConfig c;
  c.sysop = "Test User";
  c.aka = "2:200/1.0";
  c.packet_dir = "pkt";
  c.lines = "DEFAULTZONE 2\nMSG_HIGHWATER\nNODE 2:200/2.0 \"\" \"\"\n";
  c.areas = {{"NETMAIL", "MSG", site.path() + "/cm/netmail", ""},
             {"BAD", "MSG", site.path() + "/cm/bad", ""},
             {"ECHO", "MSG", site.path() + "/echo", "EXPORT 2:200/2.0\n"}};
  fs::create_directories(site.path() + "/cm");
  ktr_test::CrashmailSite cm(site.path() + "/cm", c);
  ASSERT_EQ(cm.crashmail({"SCAN"}), 0) << cm.output();
  std::vector<ktr_test::PacketMessage> out;
  for (const char* d : {"/cm/pkt", "/cm/out"})
    for (const std::string& f : ktr_test::packet_files(site.path() + d, {".pkt", ".out"}))
      for (const auto& m : ktr_test::parse_packet(ktr_test::read_file(f))) out.push_back(m);
  ASSERT_EQ(out.size(), 2u) << cm.output();
  const auto original = std::find_if(out.begin(), out.end(), [](const auto& m) { return m.subject == "Re: Hello"; });
  const auto reply = std::find_if(out.begin(), out.end(), [](const auto& m) { return m.subject == "Hello"; });
  ASSERT_NE(original, out.end());
  ASSERT_NE(reply, out.end()) << "the reply's subject loses its \"Re:\"";
  const std::string msgid = line_starting(original->text, "\x01MSGID: ");
  EXPECT_EQ(msgid.rfind("\x01MSGID: 2:200/1 ", 0), 0u) << msgid;
  EXPECT_EQ(msgid.size(), 24u);
  EXPECT_EQ(line_starting(reply->text, "\x01REPLY: "), "\x01REPLY: " + msgid.substr(8));
  for (const auto* m : {&*original, &*reply}) {
    const std::vector<std::string> l = lines_of(m->text);
    EXPECT_EQ(std::count_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind("AREA:", 0) == 0; }), 1);
    EXPECT_EQ(l[0], "AREA:ECHO");
    EXPECT_EQ(line_starting(m->text, "\x01PID"), "");
    EXPECT_EQ(line_starting(m->text, "--- "), "--- Kestro/2 3.00.Alpha5");
    const auto o = std::find_if(l.begin(), l.end(), [](const std::string& s) { return s.rfind(" * Origin: ", 0) == 0; });
    ASSERT_NE(o, l.end());
    EXPECT_EQ(*o, " * Origin: Test origin (2:200/1)");
    for (auto it = o + 1; it != l.end(); ++it)
      EXPECT_TRUE(it->empty() || it->rfind("SEEN-BY: ", 0) == 0 || it->rfind("\x01PATH: ", 0) == 0) << *it;
  }
}

// Killed after an auto-save, the program offers the unfinished message at
// the next edit and loads it.
TEST_F(PostingProgram, AnUnfinishedMessageSurvivesAKill) {
  config("EDITSAVEINTERVAL 1\n");
  {
    ReaderPane p(site.path(), "-EECHO");
    ASSERT_TRUE(p.ok());
    ASSERT_TRUE(p.shows("Msg 0 of 0"));
    open_editor(p, "e", {"Enter", "text:Unfinished", "Enter"});
    p.session().type("Words that must not be lost.");
    ASSERT_TRUE(p.shows("Words that must not be lost."));
    // An idle second or two: the auto-save writes the text with the marker.
    const std::string file = site.path() + "/KESTRO.MSG";
    for (int i = 0; i < 100 && ktr_test::read_file(file).find("must not be lost") == std::string::npos; ++i)
      ktr_test::sleep_ms(100);
    ASSERT_NE(ktr_test::read_file(file).find("Unfinished Message!"), std::string::npos);
    const std::string pane_pid = p.session().display("#{pane_pid}");
    ASSERT_EQ(std::system(("pkill -KILL -P " + pane_pid + " ktr2").c_str()), 0);
    ASSERT_EQ(p.status(), 128 + SIGKILL);
  }
  ReaderPane p(site.path(), "-EECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Msg 0 of 0"));
  open_editor(p, "e", {"Enter", "text:Recovered", "Enter"});
  ASSERT_TRUE(p.shows(" Unfinished message found! "));
  p.keys("Space");
  ASSERT_TRUE(p.shows("Words that must not be lost."));
  p.keys("M-s");
  ASSERT_TRUE(p.shows(" Save these "));
  p.keys("Enter");
  ASSERT_TRUE(p.shows("Msg 1 of 1"));
  p.keys("M-x");
  p.keys("y");
  EXPECT_EQ(p.status(), 4);
  bool saved = false;
  for (const auto& e : fs::directory_iterator(site.path() + "/echo"))
    saved |= ktr_test::read_file(e.path().string()).find("Words that must not be lost.") != std::string::npos;
  EXPECT_TRUE(saved);
}

// A netmail to another zone: the address typed in the form, the zone-gate
// question answered No, INTL between the zones; exit bit 2 and the NETSCAN
// semaphore.
TEST_F(PostingProgram, ANetmailToAnotherZone) {
  site.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:345/6\nAREAPATH " + site.path() +
                               "/\nSEMAPHORE ECHOSCAN echoscan.now\nSEMAPHORE NETSCAN netscan.now\n"
                               "USEINTLKLUDGE 2\nAREA NETMAIL \"Netmail\" SN " + site.path() + "/net/\n");
  fs::create_directories(site.path() + "/net");
  ReaderPane p(site.path(), "-ENETMAIL");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Msg 0 of 0"));
  // The name is looked up in the nodelist, which this site lacks: a key
  // takes the notice away.
  write(p, "e",
        {"text:Bob Far", "Enter", "shows: Unable to access the nodelist or index files ", "Space", "text:1:234/5",
         "Enter", "text:Across the zones", "Enter"},
        "Netmail text.");
  ASSERT_TRUE(p.shows(" Send via ZoneGate? "));
  p.keys("n");
  ASSERT_TRUE(p.shows("Msg 1 of 1"));
  p.keys("M-x");
  p.keys("y");
  EXPECT_EQ(p.status(), 2);
  EXPECT_TRUE(fs::exists(site.path() + "/netscan.now"));
  EXPECT_FALSE(fs::exists(site.path() + "/echoscan.now"));
  std::string text;
  for (const auto& e : fs::directory_iterator(site.path() + "/net"))
    if (e.path().extension() == ".msg") text = ktr_test::read_file(e.path().string());
  EXPECT_NE(text.find("\x01INTL 1:234/5 2:345/6\r"), std::string::npos) << text;
  EXPECT_NE(text.find("Netmail text.\r"), std::string::npos) << text;
}

}  // namespace
