// The editor's commands in the real program at 80 x 25 with the default
// keys: one table of key runs and the text each run leaves in the *.MSG
// base after Alt-S; the insert mark; the header editor and the shell
// coming back to the same screen; the reflow on a changed message with its
// control line, tagline, tearline and origin; the reader's quote buffer
// read in with Alt-Q; and netmail through the header form (an Internet
// name through the gate, the attribute keys) that crashmail packs.
#include <gtest/gtest.h>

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

// A *.MSG message as stored: the subject and the text after the header.
struct StoredMsg {
  std::string to, subject, text;
  uint16_t attr = 0;
};

std::vector<StoredMsg> stored_messages(const std::string& dir) {
  std::vector<std::pair<int, StoredMsg>> found;
  for (const auto& e : fs::directory_iterator(dir)) {
    if (e.path().extension() != ".msg") continue;
    const std::string bytes = ktr_test::read_file(e.path().string());
    if (bytes.size() < 190) continue;
    StoredMsg m;
    m.to = std::string(bytes.data() + 36, strnlen(bytes.data() + 36, 36));
    m.subject = std::string(bytes.data() + 72, strnlen(bytes.data() + 72, 72));
    m.attr = static_cast<uint16_t>(static_cast<uint8_t>(bytes[186]) | (static_cast<uint8_t>(bytes[187]) << 8));
    m.text = std::string(bytes.data() + 190, strnlen(bytes.data() + 190, bytes.size() - 190));
    found.emplace_back(std::stoi(e.path().stem().string()), m);
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<StoredMsg> out;
  for (auto& f : found) out.push_back(f.second);
  return out;
}

// The body lines of a stored text: no control lines, nothing from the
// tearline on, no empty lines at its end, trailing blanks cut.
std::vector<std::string> body_lines(const std::string& text) {
  std::vector<std::string> out;
  for (std::string l : ktr_test::lines_of(text)) {
    if (!l.empty() && l[0] == '\x01') continue;
    if (l.rfind("--- ", 0) == 0) break;
    while (!l.empty() && l.back() == ' ') l.pop_back();
    out.push_back(l);
  }
  while (!out.empty() && out.back().empty()) out.pop_back();
  return out;
}

class EditorProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ktr_test::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    fs::create_directories(echo());
  }
  std::string echo() const { return site.path() + "/echo"; }
  // The sites' template: a new message starts on an empty line 1 above the
  // tearline and origin, so the key runs meet only what they type (the
  // built-in one greets and signs); the reader's quote buffer holds the
  // quoted message.
  std::string own_template() {
    site.write("TEST.TPL", "@position\n@quote\n");
    return "TEMPLATE TEST.TPL\n";
  }
  void config(const std::string& extra = "") {
    site.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:200/1\nAREAPATH " + site.path() +
                                 "/\nFIDOHIGHWATER YES\nORIGIN Test origin\n" + own_template() + extra +
                                 "AREA ECHO \"An echo\" S " + echo() + "/\n");
  }
  // A new message to All with `subject`, into the editor.
  static void open_editor(ReaderPane& p, const std::string& subject) {
    p.keys("e");
    ASSERT_TRUE(p.shows("Edit Header Data")) << p.session().capture();
    p.keys("Enter");
    p.session().type(subject);
    p.keys("Enter");
    ASSERT_TRUE(p.shows(" Editing "));
    p.keys("Enter");
    ASSERT_TRUE(p.shows("Edit 1,1."));
  }
  // A step of a key run: "t:text" is typed as it stands, anything else is
  // a tmux key name.
  static void play(ReaderPane& p, const std::vector<std::string>& steps) {
    for (const std::string& s : steps) {
      if (s.rfind("t:", 0) == 0)
        p.session().type(s.substr(2), 0);
      else
        p.session().keys(s, 0);
    }
  }
  // Alt-S and Yes in the save menu; the reader's header counts `n`
  // messages.
  static void save(ReaderPane& p, int n) {
    p.keys("M-s");
    ASSERT_TRUE(p.shows(" Save these "));
    p.keys("Enter");
    const std::string count = " of " + std::to_string(n);
    bool shown = false;
    for (int i = 0; i < 500 && !shown; ++i) {
      const std::string row = p.row(1);
      shown = row.rfind(" Msg  : ", 0) == 0 && row.find(count + " ") != std::string::npos;
      if (!shown) ktr_test::sleep_ms(20);
    }
    ASSERT_TRUE(shown) << p.row(1);
  }
  static void quit(ReaderPane& p) {
    p.keys("M-x");
    ASSERT_TRUE(p.shows(" Quit Kestro? "));
    p.keys("y");
  }

  TempDir site;
};

TEST_F(EditorProgram, KeyRunsAndTheTextTheyStore) {
  config();
  site.write("KESTKEYS.CFG", "ALT-J MACROEDITOR \"hello\"\nF5 EDITSPARE1\n$FF31 MACROEDITOR \"spare\"\n");
  const struct Row {
    const char* what;
    std::vector<std::string> steps;
    std::vector<std::string> stored;
  } rows[] = {
      {"word left stops at a word after a blank in column 0", {"t: word", "C-Left", "t:X"}, {" Xword"}},
      {"word right stops on the newline, then goes to the next line",
       {"t:one two", "Enter", "t:three", "C-Home", "C-Right", "C-Right", "t:X", "C-Right", "t:Y"},
       {"one twoX", "Ythree"}},
      {"a word left goes with the blank before it", {"t:one two three", "C-F5", "C-F5", "t:!"}, {"one!"}},
      {"a word right goes with the blank after it", {"t:one two three", "Home", "C-t", "C-Right", "C-t", "t:!"},
       {"two !"}},
      {"delete to the line end", {"t:abcdef", "Home", "Right", "Right", "Right", "M-k"}, {"abc"}},
      {"duplicate line", {"t:dup", "F4"}, {"dup", "dup"}},
      {"copy-above", {"t:abc", "Enter", "C-_", "C-_", "C-_"}, {"abc", "abc"}},
      {"the code page's case pairs", {"t:\xc3\xa9\xc3\xa9", "Home", "M-1", "Right", "M-3", "Left", "M-2"},
       {"\x82\x90"}},
      {"Tab in insert mode", {"t:a", "Tab", "t:b"}, {"a   b"}},
      {"Tab in overwrite mode", {"t:abcdefgh", "Home", "IC", "Tab", "t:X", "IC"}, {"abcdXfgh"}},
      // The typed line, the tearline and the origin deleted: the deleted
      // last line leaves an empty soft one, whose end goes nowhere.
      {"Tab in overwrite mode at the end of the last line",
       {"t:x", "C-y", "C-y", "C-y", "t:abcdef", "End", "IC", "Tab", "Tab", "IC", "t:Z"},
       {"abcdef Z"}},
      {"reflow joins a quote and stops at another prefix",
       {"t: AB> one", "Enter", "t: AB> two", "Enter", "t: CD> three", "C-Home", "M-b"},
       {" AB> one two", " CD> three"}},
      {"unbound keys play their macro", {"M-j", "F5"}, {"hellospare"}},
      // The block ends above the tearline.
      {"a cut of the typed lines; paste twice", {"t:one", "Enter", "t:two", "C-Home", "M-a", "Down", "M-m", "M-p", "M-p"},
       {"one", "two", "one", "two"}},
      {"a deleted line comes back", {"t:one", "Enter", "t:two", "Up", "C-y", "End", "Enter", "C-u"}, {"two", "one"}},
      {"zap takes the quotes below",
       {"t:hello", "Enter", "t: > q1", "Enter", "t: > q2", "Enter", "t:mine", "Up", "Up", "Home", "M-z"},
       {"hello", "", "mine"}},
  };
  ReaderPane p(site.path(), "-EECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Msg 0 of 0"));
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    open_editor(p, "Row " + std::to_string(n + 1));
    play(p, r.steps);
    save(p, ++n);
  }
  quit(p);
  EXPECT_EQ(p.status(), 4);
  const std::vector<StoredMsg> stored = stored_messages(echo());
  ASSERT_EQ(stored.size(), std::size(rows));
  for (size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(stored[i].subject, "Row " + std::to_string(i + 1));
    EXPECT_EQ(body_lines(stored[i].text), rows[i].stored) << rows[i].what << "\n" << stored[i].text;
  }
}

// The rows of the text area and the header.
// Trailing blanks are cut: plain blanks are the terminal's own cleared
// cells, which a capture may leave out.
std::vector<std::string> screen_but_status(ReaderPane& p) {
  std::vector<std::string> rows = p.rows();
  if (!rows.empty()) rows.pop_back();
  for (std::string& r : rows)
    while (!r.empty() && r.back() == ' ') r.pop_back();
  return rows;
}

TEST_F(EditorProgram, TheInsertMarkTheHeaderEditorAndTheShellKeepTheScreen) {
  config();
  ReaderPane p(site.path(), "-EECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Msg 0 of 0"));
  open_editor(p, "Before");
  p.session().type("Some text on the screen.");
  ASSERT_TRUE(p.shows("Some text on the screen."));
  ASSERT_NE(p.row(5).find(" Ins "), std::string::npos) << p.row(5);
  p.keys("IC");
  bool gone = false;
  for (int i = 0; i < 500 && !gone; ++i) {
    gone = p.row(5).find(" Ins ") == std::string::npos;
    if (!gone) ktr_test::sleep_ms(20);
  }
  EXPECT_TRUE(gone) << p.row(5);
  p.keys("IC");
  ASSERT_TRUE(p.shows(" Ins "));
  const std::vector<std::string> before = screen_but_status(p);

  // The header form over the header, Esc: the same screen.
  p.keys("M-h");
  ASSERT_TRUE(p.shows(" Attributes "));
  p.keys("Escape");
  ASSERT_TRUE(p.shows("Edit 1,25."));
  EXPECT_EQ(screen_but_status(p), before);

  // The shell, and back.
  p.keys("M-o");
  ASSERT_TRUE(p.shows("Kestro Shell. Type EXIT To Return."));
  p.session().type("exit");
  p.keys("Enter");
  ASSERT_TRUE(p.shows(" Ins ")) << p.session().capture();
  ASSERT_TRUE(p.shows("Some text on the screen."));
  EXPECT_EQ(screen_but_status(p), before);

  // A subject changed in the header form is the one saved.
  p.keys("M-h");
  ASSERT_TRUE(p.shows(" Attributes "));
  p.keys("Enter");  // To: All; the Subject field next
  p.session().type("After");
  p.keys("Enter");
  ASSERT_TRUE(p.shows(" Subj : After"));
  ASSERT_TRUE(p.shows(" Ins "));
  save(p, 1);
  quit(p);
  EXPECT_EQ(p.status(), 4);
  const std::vector<StoredMsg> stored = stored_messages(echo());
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].subject, "After");
  EXPECT_EQ(body_lines(stored[0].text), std::vector<std::string>{"Some text on the screen."});
}

// A changed message shows its control line (VIEWKLUDGELINES), tagline,
// tearline and origin: the reflow joins the text and none of them.
TEST_F(EditorProgram, TheReflowLeavesControlLineTaglineTearlineAndOriginApart) {
  config("TAGLINE My tag line\nVIEWKLUDGELINES YES\n");
  ReaderPane p(site.path(), "-EECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Msg 0 of 0"));
  open_editor(p, "Reflow");
  play(p, {"t:first", "Enter", "t:second"});
  save(p, 1);
  p.keys("c");
  ASSERT_TRUE(p.shows(" Change this msg? "));
  p.keys("y");
  ASSERT_TRUE(p.shows(" Attributes "));
  p.keys("Enter");
  ASSERT_TRUE(p.shows(" Editing "));
  p.keys("Enter");
  ASSERT_TRUE(p.shows("... My tag line"));
  ASSERT_EQ(p.row(6).rfind("\xe2\x98\xbaMSGID: 2:200/1 ", 0), 0u) << p.row(6);
  ASSERT_EQ(p.row(9).find_first_not_of(' '), std::string::npos) << p.row(9);
  // On the control line, on the text, then (the empty line deleted) on the
  // text again, the tagline and the tearline.
  play(p, {"C-Home", "M-b", "M-b", "C-y", "Up", "M-b", "M-b", "M-b"});
  ASSERT_TRUE(p.shows("first second"));
  ASSERT_TRUE(p.shows("Edit 5,"));
  EXPECT_EQ(p.row(7).rfind("first second ", 0), 0u) << p.row(7);
  EXPECT_EQ(p.row(8).rfind("... My tag line", 0), 0u) << p.row(8);
  EXPECT_EQ(p.row(9).rfind("--- Kestro/2", 0), 0u) << p.row(9);
  EXPECT_EQ(p.row(10).rfind(" * Origin: Test origin (2:200/1)", 0), 0u) << p.row(10);
  save(p, 1);
  quit(p);
  const std::vector<StoredMsg> stored = stored_messages(echo());
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(body_lines(stored[0].text)[0], "first second") << stored[0].text;
  EXPECT_NE(stored[0].text.find("\r... My tag line\r--- Kestro/2"), std::string::npos) << stored[0].text;
}

// Ctrl-W in the reader writes the message into the area's quote buffer;
// Alt-Q in the editor offers that file and reads it in.
TEST_F(EditorProgram, AltQReadsWhatCtrlWWrote) {
  config();
  ReaderPane p(site.path(), "-EECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Msg 0 of 0"));
  open_editor(p, "Original");
  p.session().type("Words worth quoting.");
  save(p, 1);
  p.keys("C-w");
  const std::string qbf = echo() + "/kestro.qbf";
  ASSERT_TRUE(p.shows(qbf));
  // The window naming the file stays a moment (a key would end it).
  bool closed = false;
  for (int i = 0; i < 500 && !closed; ++i) {
    closed = p.session().capture().find(qbf) == std::string::npos;
    if (!closed) ktr_test::sleep_ms(20);
  }
  ASSERT_TRUE(closed);
  ASSERT_FALSE(ktr_test::read_file(qbf).empty());
  open_editor(p, "Quoting");
  p.keys("M-q");
  ASSERT_TRUE(p.shows(" Import which file? "));
  ASSERT_TRUE(p.shows(qbf));
  p.keys("Enter");
  ASSERT_TRUE(p.shows("=== Cut ==="));
  save(p, 2);
  quit(p);
  const std::vector<StoredMsg> stored = stored_messages(echo());
  ASSERT_EQ(stored.size(), 2u);
  const std::vector<std::string> body = body_lines(stored[1].text);
  ASSERT_GE(body.size(), 3u) << stored[1].text;
  EXPECT_EQ(body[1], "=== Cut ===");
  // The buffer holds the message as the template quotes it; its own
  // tearline and origin come disguised.
  EXPECT_NE(std::find(body.begin(), body.end(), " TU> Words worth quoting."), body.end()) << stored[1].text;
  EXPECT_NE(stored[1].text.find("\r TU> -+- Kestro/2"), std::string::npos) << stored[1].text;
  EXPECT_NE(stored[1].text.find("\r TU>  + Origin: Test origin"), std::string::npos) << stored[1].text;
}

// Netmail written through the header form and packed by crashmail.
class NetmailProgram : public EditorProgram {
 protected:
  void SetUp() override {
    EditorProgram::SetUp();
    if (IsSkipped()) return;
    if (!ktr_test::have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
    netdir = site.path() + "/netmail";
    fs::create_directories(netdir);
    cc.packet_dir = "pk";
    cc.areas = {{"NETMAIL", "MSG", netdir, ""}, {"BAD", "MSG", site.path() + "/bad", ""}};
    cc.lines =
        "DEFAULTZONE 2\nNODE 2:200/2 \"\" \"\"\nNODE 2:200/50 \"\" \"\"\n"
        "ROUTE \"2:200/50\" \"2:200/50\" 2:200/1.0\nROUTE \"2:200/2\" \"2:200/2\" 2:200/1.0\n";
    cm = std::make_unique<ktr_test::CrashmailSite>(site.path() + "/cm", cc);
    // crashmail reads a *.MSG netmail folder from 2.msg on; the look-up of
    // names stays off, so the address is typed.
    site.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:200/1\nAREAPATH " + site.path() +
                                 "/\nFIDOHIGHWATER YES\nINETGATE UUCP, 2:200/50\n" + own_template() +
                                 "AREA NETMAIL \"Netmail\" SN " + netdir + "/\n");
  }
  // The messages of the packets crashmail left for `node` in its outbound
  // and packet folders, with the extensions found.
  std::vector<ktr_test::PacketMessage> packed(std::vector<std::string>* extensions = nullptr) {
    std::vector<ktr_test::PacketMessage> out;
    for (const char* d : {"out", "pk"}) {
      for (const auto& e : fs::directory_iterator(cm->dir(d))) {
        const std::string x = e.path().extension().string();
        if (extensions) extensions->push_back(x);
        if (x == ".pkt" || x == ".out" || x == ".cut" || x == ".hut" || x == ".dut")
          for (const auto& m : ktr_test::parse_packet(ktr_test::read_file(e.path().string()))) out.push_back(m);
      }
    }
    return out;
  }
  std::string netdir;
  ktr_test::CrashmailConfig cc;
  std::unique_ptr<ktr_test::CrashmailSite> cm;
};

TEST_F(NetmailProgram, AnInternetNameGoesThroughTheGate) {
  ReaderPane p(site.path(), "-ENETMAIL");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Msg 0 of 0"));
  p.keys("e");
  ASSERT_TRUE(p.shows("Edit Header Data"));
  p.session().type("joe@example.org");
  p.keys("Enter");
  // The gate's name and address; the form goes on to the subject.
  ASSERT_TRUE(p.shows(" To   : UUCP"));
  ASSERT_TRUE(p.shows("2:200/50"));
  p.session().type("Through the gate");
  p.keys("Enter");
  ASSERT_TRUE(p.shows(" Editing "));
  p.keys("Enter");
  // The template wrote the address line and an empty one above the cursor.
  ASSERT_TRUE(p.shows("Edit 3,1."));
  ASSERT_TRUE(p.shows("To: joe@example.org"));
  p.session().type("Hello Joe.");
  save(p, 1);
  quit(p);
  EXPECT_EQ(p.status(), 2);
  ASSERT_EQ(cm->crashmail({"SCAN"}), 0) << cm->output();
  const std::vector<ktr_test::PacketMessage> out = packed();
  ASSERT_EQ(out.size(), 1u) << cm->output();
  EXPECT_EQ(out[0].to, "UUCP");
  EXPECT_EQ(out[0].dest_net, 200);
  EXPECT_EQ(out[0].dest_node, 50);
  // The address is the first text line, once, parted from the text by an
  // empty line.
  const size_t to = out[0].text.find("To: joe@example.org\r\rHello Joe.");
  ASSERT_NE(to, std::string::npos) << out[0].text;
  EXPECT_TRUE(to == 0 || out[0].text[to - 1] == '\r') << out[0].text;
  EXPECT_EQ(out[0].text.find("To: "), to) << out[0].text;
  EXPECT_EQ(out[0].text.find("To: ", to + 1), std::string::npos) << out[0].text;
}

TEST_F(NetmailProgram, TheAttributeKeysInTheFormCrashHoldAndAttach) {
  const std::string attach = site.path() + "/report.txt";
  site.write("report.txt", "the attached file\n");
  ReaderPane p(site.path(), "-ENETMAIL");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Msg 0 of 0"));
  const struct Message {
    std::vector<std::string> attr_keys;
    const char* mark;
    std::string subject;
  } messages[] = {{{"M-p", "M-c"}, "Cra", "Crashed"}, {{"M-h"}, "Hld", "Held"}, {{"M-a"}, "Fil", attach}};
  int n = 0;
  for (const Message& m : messages) {
    p.keys("e");
    ASSERT_TRUE(p.shows("Edit Header Data"));
    for (const std::string& k : m.attr_keys) p.keys(k);
    ASSERT_TRUE(p.shows(m.mark)) << p.row(1);
    p.session().type("Ann Node");
    p.keys("Enter");
    // No nodelist: the notice says so, and a key takes it away.
    ASSERT_TRUE(p.shows(" Unable to access the nodelist or index files "));
    p.keys("Space");
    p.session().type("2:200/2");
    p.keys("Enter");
    p.session().type(m.subject);
    p.keys("Enter");
    ASSERT_TRUE(p.shows(" Editing "));
    p.keys("Enter");
    ASSERT_TRUE(p.shows("Edit 1,1."));
    p.session().type("Text of " + m.subject);
    save(p, ++n);
  }
  quit(p);
  EXPECT_EQ(p.status(), 2);
  const std::vector<StoredMsg> stored = stored_messages(netdir);
  ASSERT_EQ(stored.size(), 3u);
  constexpr uint16_t kPvt = 0x1, kCrash = 0x2, kAttach = 0x10, kHold = 0x200;
  EXPECT_EQ(stored[0].attr & (kPvt | kCrash | kHold), kPvt | kCrash);
  EXPECT_EQ(stored[1].attr & (kCrash | kHold), kHold);
  EXPECT_TRUE(stored[2].attr & kAttach);
  ASSERT_EQ(cm->crashmail({"SCAN"}), 0) << cm->output();
  std::vector<std::string> extensions;
  const std::vector<ktr_test::PacketMessage> out = packed(&extensions);
  EXPECT_NE(std::find(extensions.begin(), extensions.end(), ".cut"), extensions.end()) << cm->output();
  EXPECT_NE(std::find(extensions.begin(), extensions.end(), ".hut"), extensions.end()) << cm->output();
  // The attached file is in a flow file for the node.
  bool flowed = false;
  for (const auto& e : fs::directory_iterator(cm->dir("out")))
    if (e.path().extension().string().find("lo") != std::string::npos)
      flowed = flowed || ktr_test::read_file(e.path().string()).find("report.txt") != std::string::npos;
  EXPECT_TRUE(flowed) << cm->output();
  EXPECT_EQ(out.size(), 3u) << cm->output();
}

}  // namespace
