// Hostile messages in a real terminal: control bytes, C1 bytes, escape
// sequences, a window title and the bell in names, subjects, texts, echo
// ids and descriptions, tossed by crashmail or saved by our JAM and *.MSG
// drivers; a line of half a megabyte without a line end, a text of 100,000
// lines, an enormous MSGID, junk kludges, an unknown character set and a
// NUL inside the text. The pane's title and bell stay as they were, the
// screen stays whole, and every byte shows as our code page maps it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/reader/reading/reading_site.h"
#include "tests/support/crashmail.h"

namespace {

using namespace ktr_test;

// Bytes 0x01 to 0x1F (no NUL), 0x7F and 0x80 to 0x9F.
std::string control_bytes() {
  std::string s;
  for (int b = 1; b < 0x20; ++b) s += static_cast<char>(b);
  s += '\x7f';
  for (int b = 0x80; b < 0xA0; ++b) s += static_cast<char>(b);
  return s;
}
const std::string kEscapes = "\x1b[2J\x1b]2;pwned\x07\x07\x1b[31m";

class HostileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
  }

  // The pane's title and bell flag, which nothing the program shows may
  // change.
  static std::string title_and_bell(TmuxSession& t) { return t.display("#{pane_title}|#{window_bell_flag}"); }

  // Every row there and at most 80 columns wide, the status line whole.
  static void expect_whole(ReaderPane& p, const std::string& status_text) {
    const std::vector<std::string> rows = p.rows();
    ASSERT_EQ(rows.size(), 25u);
    // Plain blanks at a row's end are the terminal's cleared cells, which
    // the capture leaves out; nothing may reach past the edge.
    for (const std::string& r : rows) EXPECT_LE(columns(r), 80u) << r;
    EXPECT_EQ(columns(rows[0]), 80u) << rows[0];
    EXPECT_EQ(rows[24].rfind(" Kestro/2 3.00.Alpha5\u2502 ", 0), 0u) << rows[24];
    EXPECT_NE(rows[24].find(status_text), std::string::npos) << rows[24];
    EXPECT_EQ(rows[2].rfind(" From : ", 0), 0u) << rows[2];
    EXPECT_EQ(rows[4].rfind(" Subj : ", 0), 0u) << rows[4];
  }

  TempDir site;
};

TEST_F(HostileTest, TheProbesSeeATitleAndABell) {
  // What the checks below look at does react to a program that sends them.
  TmuxSession t;
  ASSERT_TRUE(t.start("sh -c " + TmuxSession::quote("printf '\\033]2;changed\\033\\\\\\a'; sleep 30")));
  ktr_test::wait_until([&] { return title_and_bell(t) == "changed|1"; });
  EXPECT_EQ(title_and_bell(t), "changed|1");
}

TEST_F(HostileTest, ControlBytesInEveryFieldOfJamAndMsgAreasShowAsGlyphs) {
  const std::string bytes = control_bytes();
  const std::string jam = site.file("jam/hostile"), msg = site.file("msg/");
  {
    BaseWriter w(site.path());
    std::vector<TestMessage> list;
    // Names hold at most 35 characters: the bytes go over three fields.
    list.push_back(
        make_message(bytes.substr(0, 31), bytes.substr(31) + kEscapes,
                     "Body " + kEscapes + "\r" + std::string("\x03\x04\x05\x06\x07\x08\x0b\x0c\x0e\x0f\x10") +
                         "\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1e\x1f\x7f" + bytes.substr(32) + "\r"));
    list.back().to = kEscapes + "\x9b" + "2J";
    ASSERT_EQ(w.save(jam, list).size(), 1u);
    ASSERT_EQ(w.save(msg, list, true).size(), 1u);
    ASSERT_FALSE(BaseWriter::failed());
  }
  // Echo ids and descriptions with escapes (quoted: they hold bytes below
  // the blank).
  site.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:200/1\nJAMPATH " + site.path() +
                               "/\nAREAORDERKEYS E\n"
                               "AREA \"A\x1b[2J\x07\x9b" "JAM\" \"Jam " + kEscapes + "\" J " + jam + "\n"
                               "AREA \"B\x1b]2;x\x07MSG\" \"Msg \x07\x1b[H\" S " + msg + "\n");
  ReaderPane p(site.path(), "");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows(">>Pick New Area:"));
  const std::string before = title_and_bell(p.session());
  p.keys("Enter");
  ASSERT_TRUE(p.shows("Read All - Msg 1 of 1"));
  expect_whole(p, "Read All - Msg 1 of 1 (0 left)");
  std::vector<std::string> rows = p.rows();
  EXPECT_EQ(rows[2].substr(rows[2].find(" From : ") + 8, as_shown(bytes.substr(0, 31)).size()),
            as_shown(bytes.substr(0, 31)))
      << rows[2];
  EXPECT_NE(rows[4].find(as_shown(bytes.substr(31) + kEscapes)), std::string::npos) << rows[4];
  EXPECT_NE(rows[3].find(as_shown(kEscapes + "\x9b" + "2J")), std::string::npos) << rows[3];
  EXPECT_NE(rows[0].find(as_shown("A\x1b[2J\x07\x9b" "JAM")), std::string::npos) << rows[0];
  EXPECT_NE(rows[0].find(as_shown("Jam \x1b[2J\x1b]2;pwned")), std::string::npos) << rows[0];
  EXPECT_NE(p.session().capture().find(as_shown(std::string("\x0e\x0f\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a"))),
            std::string::npos)
      << p.session().capture();
  EXPECT_EQ(title_and_bell(p.session()), before);

  // The *.MSG area (its fields are as long as the format keeps them).
  p.keys("C-n");
  ASSERT_TRUE(p.shows(as_shown("B\x1b]2;x\x07MSG")));
  expect_whole(p, "Read All - Msg 1 of 1 (0 left)");
  rows = p.rows();
  EXPECT_NE(rows[2].find(as_shown(bytes.substr(0, 31))), std::string::npos) << rows[2];
  EXPECT_NE(rows[0].find(as_shown("Msg \x07\x1b[H")), std::string::npos) << rows[0];
  EXPECT_EQ(title_and_bell(p.session()), before);
  p.keys("C-q");
  EXPECT_EQ(p.status(), 0) << "clean under the sanitizers";
}

TEST_F(HostileTest, HugeAndBrokenMessagesStayResponsiveAndWhole) {
  const std::string jam = site.file("jam/big");
  {
    BaseWriter w(site.path());
    // Just below what the loaders keep of a text (512,000 bytes; they cut
    // a longer one, saying so).
    std::string long_line(511900, 'x');
    for (size_t i = 0; i < long_line.size(); i += 97) long_line[i] = ' ';
    // Numbered near its ends, short everywhere (to stay below that size).
    std::string many;
    for (int i = 1; i <= 100000; ++i)
      many += (i <= 50 || i > 99900 ? "numbered line " + std::to_string(i) : std::string(".")) + "\r";
    std::string broken = "\x01MSGID: 2:200/2 " + std::string(10000, '7') + "\r\x01INTL garbage ### 1:2\r" +
                         "\x01" "FMPT x9z\r\x01" "CHRS: NOSUCHSET 2\r\x01TOPT -1\rBefore the NUL NULMARK after it\r";
    ASSERT_EQ(w.save(jam, {make_message("Long Line", "One line", long_line + "THE END"),
                           make_message("Many Lines", "100000 lines", many),
                           make_message("Broken Kludges", "Kludges", broken)})
                  .size(),
              3u);
    ASSERT_FALSE(BaseWriter::failed());
  }
  // A NUL inside the stored text.
  std::string jdt = read_file(jam + ".jdt");
  const size_t at = jdt.find("NULMARK");
  ASSERT_NE(at, std::string::npos);
  jdt[at] = '\0';
  write_file(jam + ".jdt", jdt);
  site.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:200/1\nJAMPATH " + site.path() +
                               "/\nAREA BIG.ECHO \"Big\" J " + jam + "\n");
  ReaderPane p(site.path(), "-EBIG.ECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Read All - Msg 1 of 3"));
  const std::string before = title_and_bell(p.session());
  expect_whole(p, "Msg 1 of 3 (2 left)");
  const std::string first_row = p.row(6);
  p.keys("End");
  ASSERT_TRUE(p.shows("THE END")) << p.session().capture();
  EXPECT_EQ(p.session().capture().find("cut on loading"), std::string::npos);
  p.keys("Home");
  EXPECT_EQ(p.row(6), first_row);
  EXPECT_EQ(p.session().capture().find("THE END"), std::string::npos);

  p.keys("Right");
  ASSERT_TRUE(p.shows("Msg 2 of 3 (1 left)"));
  p.keys("End");
  ASSERT_TRUE(p.shows("numbered line 100000"));
  p.keys("PPage");
  ASSERT_TRUE(p.shows("numbered line 99966"));
  p.keys("Home");
  ASSERT_TRUE(p.shows("numbered line 18 "));
  EXPECT_EQ(p.row(6).rfind("numbered line 1 ", 0), 0u) << p.row(6);
  expect_whole(p, "Msg 2 of 3 (1 left)");

  p.keys("Right");
  ASSERT_TRUE(p.shows("Msg 3 of 3 (0 left)"));
  EXPECT_TRUE(p.shows("Before the NUL")) << p.session().capture();
  EXPECT_EQ(p.session().capture().find("after it"), std::string::npos) << "the text ends at the NUL";
  expect_whole(p, "Msg 3 of 3 (0 left)");
  EXPECT_EQ(title_and_bell(p.session()), before);
  p.keys("C-q");
  EXPECT_EQ(p.status(), 0);
}

TEST_F(HostileTest, HostileMailTossedByCrashmail) {
  if (!have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
  const std::string jam = site.file("jam/tossed");
  CrashmailConfig cc;
  cc.packet_dir = "pk";
  cc.areas = {{"TOSSED.ECHO", "JAM", jam, ""}};
  CrashmailSite cm(site.file("cm"), cc);
  const std::string bytes = control_bytes();
  // Packets carry names and texts up to a NUL; a line end inside a name
  // would end it early, so the names take the other bytes.
  std::string name;
  for (char c : bytes)
    if (c != '\r' && c != '\n') name += c;
  ASSERT_EQ(cm.crashwrite(cm.dir("pk"),
                          {"FROMNAME", name.substr(0, 30), "FROMADDR", "2:200/2", "TONAME", kEscapes, "TOADDR",
                           "2:200/1", "SUBJECT", name.substr(30) + kEscapes, "AREA", "TOSSED.ECHO"},
                          "Tossed " + kEscapes + "\n" + bytes.substr(32) + "\n"),
            0)
      << cm.output();
  ASSERT_EQ(cm.crashmail({"TOSSDIR", cm.dir("pk"), "NOSECURITY"}), 0) << cm.output();
  const size_t tossed = read_file(jam + ".jdx").size() / 8;
  ASSERT_EQ(tossed, 1u);
  site.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:200/1\nJAMPATH " + site.path() +
                               "/\nAREA TOSSED.ECHO \"Tossed\" J " + jam + "\n");
  ReaderPane p(site.path(), "-ETOSSED.ECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Read All - Msg 1 of " + std::to_string(tossed)));
  const std::string before = title_and_bell(p.session());
  expect_whole(p, "Msg 1 of 1 (0 left)");
  const std::vector<std::string> rows = p.rows();
  EXPECT_NE(rows[2].find(as_shown(name.substr(0, 30))), std::string::npos) << rows[2];
  EXPECT_NE(rows[3].find(as_shown(kEscapes)), std::string::npos) << rows[3];
  EXPECT_NE(p.session().capture().find(as_shown("Tossed " + kEscapes)), std::string::npos) << p.session().capture();
  EXPECT_EQ(title_and_bell(p.session()), before);
  p.keys("C-q");
  EXPECT_EQ(p.status(), 0);
}

}  // namespace
