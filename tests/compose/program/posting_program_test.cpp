// Writing mail with the real program in a real terminal: a new echomail and
// a reply through the header form, the editing menu, the editor and the
// save menu, exported by crashmail; and an unfinished message that survives
// the program being killed.
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <regex>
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
  // The road of one message in the pane: into the editor (the cursor where
  // the template put it: line 3 of a new message, 4 of a reply), the
  // body, Alt-S and Yes in the save menu.
  static void write(ReaderPane& p, const std::string& start, const std::vector<std::string>& form,
                    const std::string& body, int line = 3) {
    open_editor(p, start, form);
    ASSERT_TRUE(p.shows("Edit " + std::to_string(line) + ",1."));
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
  // The built-in template's greeting, the text where its cursor stood, the
  // user's first name, and the empty line before the tearline (plain blanks
  // are the terminal's own cleared cells, which a capture may leave out).
  EXPECT_EQ(p.row(6).rfind("Hello All.", 0), 0u) << p.row(6);
  EXPECT_EQ(p.row(8).rfind("A new message typed here.", 0), 0u) << p.row(8);
  EXPECT_EQ(p.row(10).rfind("Test", 0), 0u) << p.row(10);
  EXPECT_EQ(p.row(11).find_first_not_of(' '), std::string::npos) << p.row(11);
  EXPECT_EQ(p.row(12).rfind("--- Kestro/2 3.00.Alpha5", 0), 0u) << p.row(12);
  // The reply starts in the subject: kept.
  write(p, "r", {"Enter"}, "The reply.", 4);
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

// A closed terminal (SIGHUP) or a shutdown (SIGTERM) while the editor is
// open, or while the save question is up: the text is written to the
// recovery file before the program ends as the signal asks, and the next
// start offers it.
TEST_F(PostingProgram, AnEndSignalWhileWritingKeepsTheText) {
  config();
  const struct {
    const char* what;
    const char* signal;
    int status;
    bool at_save_question;
  } cases[] = {
      {"SIGTERM in the editor", "TERM", 128 + SIGTERM, false},
      {"SIGHUP in the editor", "HUP", 128 + SIGHUP, false},
      {"SIGTERM at the save question", "TERM", 128 + SIGTERM, true},
  };
  const std::string file = site.path() + "/KESTRO.MSG";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(file);
    const std::string words = std::string("Words of ") + c.what + ".";
    {
      ReaderPane p(site.path(), "-EECHO");
      ASSERT_TRUE(p.ok());
      ASSERT_TRUE(p.shows("Msg 0 of 0"));
      open_editor(p, "e", {"Enter", "text:Unfinished", "Enter"});
      ASSERT_TRUE(p.shows("Edit 3,1."));
      p.session().type(words);
      ASSERT_TRUE(p.shows(words));
      if (c.at_save_question) {
        p.keys("M-s");
        ASSERT_TRUE(p.shows(" Save these "));
      }
      const std::string pane_pid = p.session().display("#{pane_pid}");
      ASSERT_EQ(std::system(("pkill -" + std::string(c.signal) + " -P " + pane_pid + " ktr2").c_str()), 0);
      EXPECT_EQ(p.status(), c.status);
      // The terminal given back: the main screen again.
      EXPECT_EQ(p.session().display("#{alternate_on}"), "0");
    }
    const std::string kept = ktr_test::read_file(file);
    EXPECT_EQ(kept.rfind("+$!$+ Kestro Internal Editor: Unfinished Message!\r\n", 0), 0u) << kept;
    EXPECT_NE(kept.find(words), std::string::npos) << kept;
  }
  // The next start offers the last one.
  ReaderPane p(site.path(), "-EECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Msg 0 of 0"));
  open_editor(p, "e", {"Enter", "text:Recovered", "Enter"});
  ASSERT_TRUE(p.shows(" Unfinished message found! "));
  p.keys("Space");
  ASSERT_TRUE(p.shows("Words of SIGTERM at the save question."));
  p.keys("Escape");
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

// A filesystem of its own for a test, mounted while the object lives (the
// tests run as root); ok() is false where mounting is not allowed.
class SmallDisk {
 public:
  SmallDisk(const std::string& dir, const char* size) : dir_(dir) {
    fs::create_directories(dir);
    ok_ = std::system(("mount -t tmpfs -o size=" + std::string(size) + " tmpfs " +
                       ktr_test::TmuxSession::quote(dir) + " 2>/dev/null").c_str()) == 0;
  }
  ~SmallDisk() {
    if (ok_) std::system(("umount -l " + ktr_test::TmuxSession::quote(dir_)).c_str());
  }
  bool ok() const { return ok_; }
  // Fills what is left with a file of its own; remove() gives it back.
  void fill() {
    std::FILE* f = std::fopen((dir_ + "/filler").c_str(), "wb");
    if (!f) return;
    std::setvbuf(f, nullptr, _IONBF, 0);
    const std::string block(4096, 'f');
    while (std::fwrite(block.data(), 1, block.size(), f) == block.size()) {
    }
    std::fclose(f);
  }
  void remove() { fs::remove(dir_ + "/filler"); }

 private:
  std::string dir_;
  bool ok_ = false;
};

// A message saved into a JAM base on a full disk: the window says it was
// not saved and why, its text waits in the recovery file marked as
// unfinished, and once there is room again the save asked for again puts
// it into the base.
TEST_F(PostingProgram, ASaveOnAFullDiskIsSeenKeptAndTriedAgain) {
  SmallDisk disk(site.path() + "/full", "200k");
  if (!disk.ok()) GTEST_SKIP() << "no tmpfs could be mounted here (the test needs to run as root)";
  {
    ktr_test::BaseWriter writer(site.path());
    ASSERT_EQ(writer.save(site.path() + "/full/echo", {ktr_test::make_message("Someone", "First", "One.\r")}).size(), 1u);
  }
  // The text file's last page all but full (zeros past the last text,
  // which no reader looks at): the text written next runs out of room
  // halfway through.
  {
    const std::string jdt = site.path() + "/full/echo.jdt";
    const uintmax_t size = fs::file_size(jdt);
    fs::resize_file(jdt, (size / 4096 + 1) * 4096 - 40);
  }
  site.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:200/1\nAREAPATH " + site.path() +
                               "/\nORIGIN Test origin\nAREA ECHO \"An echo\" J " + site.path() + "/full/echo\n");
  disk.fill();
  auto sizes = [&] {
    std::vector<uintmax_t> out;
    for (const char* x : {".jhr", ".jdt", ".jdx"}) out.push_back(fs::file_size(site.path() + "/full/echo" + x));
    return out;
  };
  const std::vector<uintmax_t> before = sizes();

  ReaderPane p(site.path(), "-EECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Msg 1 of 1"));
  open_editor(p, "e", {"Enter", "text:Too long", "Enter"});
  ASSERT_TRUE(p.shows("Edit 3,1."));
  p.session().type("Words typed here.");
  ASSERT_TRUE(p.shows("Words typed here."));
  p.keys("M-s");
  ASSERT_TRUE(p.shows(" Save these "));
  // From here on what the terminal is sent: the job-failed sound rings it.
  const std::string raw = site.path() + "/terminal.raw";
  p.session().run("pipe-pane -o -t t " + ktr_test::TmuxSession::quote("cat >> " + raw));
  p.keys("Enter");
  ASSERT_TRUE(p.shows(" The message was not saved ")) << p.session().capture();
  p.session().run("pipe-pane -t t");
  EXPECT_NE(ktr_test::read_file(raw).find('\a'), std::string::npos) << "no sound of the failed job";
  EXPECT_TRUE(p.shows("Insufficient disk space")) << p.session().capture();
  EXPECT_TRUE(p.shows("Its text is kept in " + site.path() + "/KESTRO.MSG.")) << p.session().capture();
  const std::string kept = ktr_test::read_file(site.path() + "/KESTRO.MSG");
  EXPECT_EQ(kept.rfind("+$!$+ Kestro Internal Editor: Unfinished Message!\r\n", 0), 0u) << kept.substr(0, 80);
  EXPECT_NE(kept.find("Words typed here."), std::string::npos);
  EXPECT_EQ(kept.find('\x01'), std::string::npos) << "no control lines in the kept text";
  // Nothing of the failed save stays in the base: no orphan text, no header.
  EXPECT_EQ(sizes(), before);

  p.keys("Space");
  ASSERT_TRUE(p.shows(" Try to save it again? "));
  disk.remove();
  p.keys("Enter");
  ASSERT_TRUE(p.shows("Msg 1 of 2")) << p.session().capture();
  p.keys("Right");
  ASSERT_TRUE(p.shows("Msg 2 of 2")) << p.session().capture();
  EXPECT_NE(p.session().capture().find("Words typed here."), std::string::npos) << p.session().capture();
  // Saved after all: the next start offers nothing.
  EXPECT_EQ(ktr_test::read_file(site.path() + "/KESTRO.MSG").find("Unfinished Message!"), std::string::npos);
  p.keys("M-x");
  p.keys("y");
  EXPECT_EQ(p.status(), 4);
}

// A message saved into a *.MSG folder that vanished while the program ran,
// and into one on a read-only mount: the window says it was not saved and
// why, the text is kept, and the program goes on to a normal end.
TEST_F(PostingProgram, ASaveIntoAVanishedOrReadOnlyFolderIsRefusedAndKept) {
  struct Case {
    const char* what;
    bool read_only;
    const char* why;
  };
  for (const Case& c : {Case{"vanished", false, "File not found"}, Case{"read-only", true, "Disk write-protected"}}) {
    SCOPED_TRACE(c.what);
    TempDir here;
    const std::string echo = here.path() + "/echo", shown = here.path() + "/shown";
    fs::create_directories(echo);
    fs::create_directories(shown);
    bool mounted = false;
    if (c.read_only) {
      mounted = std::system(("mount --bind " + echo + " " + shown + " && mount -o remount,ro,bind " + shown +
                             " 2>/dev/null").c_str()) == 0;
      if (!mounted) {
        std::system(("umount " + shown + " 2>/dev/null").c_str());
        GTEST_SKIP() << "no read-only bind mount could be made here (the test needs to run as root)";
      }
    }
    here.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:200/1\nAREAPATH " + here.path() +
                                 "/\nORIGIN Test origin\nAREA ECHO \"An echo\" S " + (c.read_only ? shown : echo) +
                                 "/\n");
    {
      ReaderPane p(here.path(), "-EECHO");
      ASSERT_TRUE(p.ok());
      ASSERT_TRUE(p.shows("Msg 0 of 0"));
      if (!c.read_only) fs::remove_all(echo);
      write(p, "e", {"Enter", "text:Nowhere to go", "Enter"}, "Words that stay.");
      ASSERT_TRUE(p.shows(" The message was not saved ")) << p.session().capture();
      EXPECT_TRUE(p.shows("A Fido message file could not be opened.")) << p.session().capture();
      EXPECT_NE(p.session().capture().find(c.why), std::string::npos) << p.session().capture();
      p.keys("Space");
      ASSERT_TRUE(p.shows(" Try to save it again? "));
      p.keys("Down Enter");
      ASSERT_TRUE(p.shows("Msg 0 of 0"));
      p.keys("M-x");
      p.keys("y");
      EXPECT_EQ(p.status(), 0);
    }
    const std::string kept = ktr_test::read_file(here.path() + "/KESTRO.MSG");
    EXPECT_EQ(kept.rfind("+$!$+ Kestro Internal Editor: Unfinished Message!\r\n", 0), 0u) << kept;
    EXPECT_NE(kept.find("Words that stay."), std::string::npos);
    if (mounted) std::system(("umount " + shown).c_str());
  }
}

// A JAM base on a read-only mount: the scan counts it, its messages read,
// and only a save into it is refused, with the window that says why and
// the text kept; the program goes on to a normal end.
TEST_F(PostingProgram, AReadOnlyJamBaseIsReadAndOnlyItsSavesAreRefused) {
  const std::string jam = site.path() + "/jam", shown = site.path() + "/shown";
  {
    ktr_test::BaseWriter writer(site.path());
    ktr_test::TestMessage personal = ktr_test::make_message("Someone", "For you", "Personal text.\r");
    personal.to = "Test User";
    ASSERT_EQ(writer.save(jam + "/ro", {ktr_test::make_message("Someone", "Kept as it is", "Stored text.\r"), personal})
                  .size(),
              2u);
  }
  // No last-read file yet, as a tosser may leave a base.
  fs::remove(jam + "/ro.jlr");
  fs::create_directories(shown);
  if (std::system(("mount --bind " + jam + " " + shown + " && mount -o remount,ro,bind " + shown + " 2>/dev/null")
                      .c_str()) != 0) {
    std::system(("umount " + shown + " 2>/dev/null").c_str());
    GTEST_SKIP() << "no read-only bind mount could be made here (the test needs to run as root)";
  }
  struct Unmount {
    std::string dir;
    ~Unmount() { std::system(("umount " + dir).c_str()); }
  } unmount{shown};
  auto files = [&] {
    std::string all;
    for (const char* x : {".jhr", ".jdt", ".jdx", ".jlr"})
      if (fs::exists(jam + "/ro" + x)) all += ktr_test::read_file(jam + "/ro" + x) + "|";
    return all;
  };
  const std::string before = files();
  site.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:200/1\nAREAPATH " + site.path() +
                               "/\nORIGIN Test origin\nAREASCAN *\nAREA RO \"A read-only base\" J " + shown +
                               "/ro\nAREA ECHO \"An echo\" S " + site.path() + "/echo/\n");
  ReaderPane p(site.path(), "");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("A read-only base")) << p.session().capture();
  std::string row;
  for (const std::string& r : p.rows())
    if (r.find("A read-only base") != std::string::npos) row = r;
  EXPECT_TRUE(std::regex_search(row, std::regex(" 2 +2 +RO "))) << row;
  p.keys("Home");
  p.keys("Enter");
  ASSERT_TRUE(p.shows("Kept as it is")) << p.session().capture();
  ASSERT_TRUE(p.shows("Stored text."));
  // Reading the message to the user marks it received only where it can.
  p.keys("Right");
  ASSERT_TRUE(p.shows("Personal text.")) << p.session().capture();
  write(p, "e", {"Enter", "text:Nowhere to go", "Enter"}, "Words that stay.");
  ASSERT_TRUE(p.shows(" The message was not saved ")) << p.session().capture();
  EXPECT_TRUE(p.shows("Disk write-protected")) << p.session().capture();
  p.keys("Space");
  ASSERT_TRUE(p.shows(" Try to save it again? "));
  p.keys("Down Enter");
  ASSERT_TRUE(p.shows("Msg 2 of 2"));
  p.keys("Escape");
  ASSERT_TRUE(p.shows(">>Pick New Area:"));
  p.keys("Escape");
  ASSERT_TRUE(p.shows(" Quit Kestro? "));
  p.keys("Enter");
  EXPECT_EQ(p.status(), 0);
  const std::string kept = ktr_test::read_file(site.path() + "/KESTRO.MSG");
  EXPECT_NE(kept.find("Words that stay."), std::string::npos) << kept;
  EXPECT_EQ(files(), before);
}

// Control characters typed into the header form and the editor, and a
// character code page 437 has no place for, each beep and leave nothing in
// the stored message: a typed ^A would have begun a control line.
TEST_F(PostingProgram, TypedControlCharactersBeepAndNeverEnterTheMessage) {
  config();
  ReaderPane p(site.path(), "-EECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Msg 0 of 0"));
  const std::string raw = site.path() + "/terminal.raw";
  p.session().run("pipe-pane -o -t t " + ktr_test::TmuxSession::quote("cat >> " + raw));
  open_editor(p, "e", {"Enter", "text:Sub", "C-x", "text:ject", "Enter"});
  ASSERT_TRUE(p.shows("Edit 3,1."));
  p.session().type("ab");
  p.keys("C-c C-x C-a");
  p.session().type("c\xe2\x82\xac" "d");  // the euro sign between c and d
  ASSERT_TRUE(p.shows("abcd"));
  p.keys("M-s");
  ASSERT_TRUE(p.shows(" Save these "));
  p.keys("Enter");
  ASSERT_TRUE(p.shows("Msg 1 of 1"));
  p.keys("M-x");
  p.keys("y");
  EXPECT_EQ(p.status(), 4);
  p.session().run("pipe-pane -t t");
  const std::string bytes = ktr_test::read_file(raw);
  EXPECT_GE(std::count(bytes.begin(), bytes.end(), '\a'), 5) << "one beep per control key and the euro sign";
  std::string stored;
  for (const auto& e : fs::directory_iterator(site.path() + "/echo"))
    if (e.path().extension() == ".msg") stored = ktr_test::read_file(e.path().string());
  ASSERT_GE(stored.size(), 190u);
  EXPECT_EQ(std::string(stored.c_str() + 72), "Subject");
  const std::string text = stored.substr(190);
  EXPECT_EQ(line_starting(text, "ab"), "abcd") << text;
  for (char c : {'\x03', '\x18'}) EXPECT_EQ(text.find(c), std::string::npos) << int(c);
  // Every control line is one the program wrote (with its ':'), none a ^A typed.
  for (const std::string& l : lines_of(text)) {
    if (!l.empty() && l[0] == '\x01') {
      EXPECT_NE(l.find(':'), std::string::npos) << l;
    }
  }
}

// A netmail from a point, answered by a point: the Opus header holds no
// zones and points, so they come from the original's INTL, FMPT and TOPT
// lines into the header shown and into the reply's control lines; crashmail
// then sends the reply to the point, not to its boss. The FTS-1 header holds
// them itself and gives the same.
TEST_F(PostingProgram, ARepliedNetmailReachesThePointInOpusAndFts1Folders) {
  const bool crashmail = ktr_test::have_crashmail();
  for (const char* kind : {"N", "SN"}) {
    SCOPED_TRACE(kind);
    TempDir here;
    const std::string net = here.path() + "/net";
    {
      ktr_test::BaseWriter writer(here.path());
      ktr_test::TestMessage m = ktr_test::make_message(
          "Point Sender", "Question",
          "\x01INTL 2:9999/100 2:9999/200\r\x01" "FMPT 3\r\x01TOPT 7\r\x01MSGID: 2:9999/200.3 12345678\rHello?\r");
      m.to = "Test User";
      m.orig = "2:9999/200.3";
      m.dest = "2:9999/100.7";
      m.attr = ATTR_PVT;
      ASSERT_EQ(writer.save(net, {m}, true, true, std::string(kind) == "N").size(), 1u);
    }
    here.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:9999/100.7\nAREAPATH " + here.path() +
                                 "/\nAREA NETMAIL \"Netmail\" " + kind + " " + net + "/\n");
    ReaderPane p(here.path(), "-ENETMAIL");
    ASSERT_TRUE(p.ok());
    ASSERT_TRUE(p.shows("Msg 1 of 1"));
    EXPECT_NE(p.row(2).find("2:9999/200.3"), std::string::npos) << p.row(2);
    EXPECT_NE(p.row(3).find("2:9999/100.7"), std::string::npos) << p.row(3);
    write(p, "r", {"Enter"}, "The answer.", 4);
    ASSERT_TRUE(p.shows(" Delete Original? "));
    p.keys("Down Enter");
    ASSERT_TRUE(p.shows("1 of 2 +2"));
    p.keys("Right");
    ASSERT_TRUE(p.shows("Msg 2 of 2"));
    EXPECT_NE(p.row(2).find("2:9999/100.7"), std::string::npos) << p.row(2);
    EXPECT_NE(p.row(3).find("2:9999/200.3"), std::string::npos) << p.row(3);
    p.keys("M-x");
    p.keys("y");
    EXPECT_EQ(p.status(), 2);
    const std::string reply = ktr_test::read_file(net + "/2.msg");
    EXPECT_NE(reply.find("\x01INTL 2:9999/200 2:9999/100\r"), std::string::npos) << reply;
    EXPECT_NE(reply.find("\x01" "FMPT 7\r"), std::string::npos) << reply;
    EXPECT_NE(reply.find("\x01TOPT 3\r"), std::string::npos) << reply;

    if (!crashmail) continue;
    ktr_test::CrashmailConfig c;
    c.sysop = "Test User";
    c.aka = "2:9999/100.7";
    // A route for the point alone: mail that lost its point has none.
    c.lines = "DEFAULTZONE 2\nNODE 2:9999/200.3 \"\" \"\"\nROUTE \"2:9999/200.3\" \"2:9999/200.3\" 2:9999/100.7\n";
    c.areas = {{"NETMAIL", "MSG", net, ""}, {"BAD", "MSG", here.path() + "/cm/bad", ""}};
    fs::create_directories(here.path() + "/cm");
    ktr_test::CrashmailSite cm(here.path() + "/cm", c);
    ASSERT_EQ(cm.crashmail({"SCAN"}), 0) << cm.output();
    // The point's outbound entry, in its boss's point folder (net 9999 =
    // 0x270f, node 200 = 0x00c8): the netmail packet crashmail leaves for
    // the mailer, named after point 3.
    const std::string points = cm.dir("out") + "270f00c8.pnt";
    const std::vector<std::string> entries = ktr_test::packet_files(points, {".out", ".flo", ".clo", ".hlo", ".dlo"});
    std::string listing;
    for (const auto& e : fs::recursive_directory_iterator(cm.dir("out"))) listing += e.path().string() + "\n";
    ASSERT_EQ(entries.size(), 1u) << listing;
    EXPECT_EQ(fs::path(entries[0]).stem().string(), "00000003");
    std::vector<ktr_test::PacketMessage> out;
    for (const std::string& f : ktr_test::packet_files(points, {".pkt", ".out"}))
      for (const auto& m : ktr_test::parse_packet(ktr_test::read_file(f))) out.push_back(m);
    ASSERT_EQ(out.size(), 1u) << cm.output();
    EXPECT_EQ(out[0].dest_net, 9999);
    EXPECT_EQ(out[0].dest_node, 200);
    EXPECT_EQ(line_starting(out[0].text, "\x01TOPT"), "\x01TOPT 3");
    EXPECT_NE(out[0].text.find("The answer."), std::string::npos);
  }
}

}  // namespace
