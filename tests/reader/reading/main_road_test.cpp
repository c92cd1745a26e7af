// The main road of the reader in a real terminal at 80 x 25: messages that
// crashwrite wrote and crashmail tossed into a JAM echo, a reply thread
// saved by our JAM driver, the rows of the screen, paging, the end of the
// area, reply links, the bookmark, the next and previous area and quitting;
// an unbound key, the time-out and resizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/reader/reading/reading_site.h"
#include "tests/support/crashmail.h"
#include "tests/support/msgbase_fixture.h"

namespace {

using namespace ktr_test;

// The JAM files of `dir` without the last-read files and without the
// change counter of the base header, which the driver moves whenever it
// writes a last-read mark: what the messages are.
std::map<std::string, std::string> messages_of(const std::string& dir) {
  auto files = snapshot_tree(dir, {"test.jlr", "thread.jlr", "next.jlr"});
  for (auto& [name, bytes] : files)
    if (name.size() > 4 && name.substr(name.size() - 4) == ".jhr" && bytes.size() >= 12) bytes.replace(8, 4, "....");
  return files;
}

class MainRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    if (!have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
  }

  // TEST.ECHO tossed by crashmail (the first message 40 lines long), a
  // thread in THREAD.ECHO and one message in NEXT.ECHO saved by our
  // driver, and the configuration over them (areas in echo-id order).
  void make_site() {
    jam = site.file("jam");
    CrashmailConfig cc;
    cc.packet_dir = "pk";
    cc.areas = {{"TEST.ECHO", "JAM", jam + "/test", ""}};
    CrashmailSite cm(site.file("cm"), cc);
    for (int i = 1; i <= 3; ++i) {
      std::string body;
      if (i == 1)
        for (int l = 1; l <= 40; ++l) body += "Line " + std::to_string(l) + " of the first message\n";
      else
        body = "Body of message " + std::to_string(i) + "\n";
      ASSERT_EQ(cm.crashwrite(cm.dir("pk"),
                              {"FROMNAME", "Sender " + std::to_string(i), "FROMADDR", "2:200/2", "TONAME", "All",
                               "TOADDR", "2:200/1", "SUBJECT", "Hello " + std::to_string(i), "AREA", "TEST.ECHO"},
                              body),
                0)
          << cm.output();
      sleep_ms(1100);  // crashwrite names its packets after the clock
    }
    ASSERT_EQ(cm.crashmail({"TOSSDIR", cm.dir("pk"), "NOSECURITY"}), 0) << cm.output();
    ASSERT_EQ(read_file(jam + "/test.jdx").size(), 3u * 8) << "crashmail tossed three messages";

    BaseWriter w(site.path());
    // 1 has one reply, 2; 2 has two, 3 and 4 (JAM keeps the second as the
    // next-reply link of the first).
    TestMessage root = make_message("Root Writer", "Thread root", "The root\r");
    root.reply_first = 2;
    TestMessage a = make_message("First Answer", "Re: Thread root", "One answer\r");
    a.reply_to = 1;
    a.reply_first = 3;
    TestMessage b = make_message("Deep Answer", "Re: Re: Thread root", "An answer to the answer\r");
    b.reply_to = 2;
    b.reply_next = 4;
    TestMessage c = make_message("Other Answer", "Re: Re: Thread root", "Another answer to it\r");
    c.reply_to = 2;
    ASSERT_EQ(w.save(jam + "/thread", {root, a, b, c}), (std::vector<uint32_t>{1, 2, 3, 4}));
    ASSERT_EQ(w.save(jam + "/next", {make_message("Sender", "In the next area", "Text\r")}).size(), 1u);
    ASSERT_FALSE(BaseWriter::failed());

    site.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:200/1\nJAMPATH " + site.path() +
                                 "/\nAREAORDERKEYS E\n"
                                 "AREA TEST.ECHO \"Test echo\" J " + jam + "/test\n"
                                 "AREA THREAD.ECHO \"A thread\" J " + jam + "/thread\n"
                                 "AREA NEXT.ECHO \"Next echo\" J " + jam + "/next\n");
  }

  TempDir site;
  std::string jam;
};

TEST_F(MainRoadTest, ReadingTossedMailAThreadAndQuitting) {
  make_site();
  const auto bases = messages_of(jam);
  ReaderPane p(site.path(), "-ETEST.ECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Read All - Msg 1 of 3"));

  // The first screen, row by row.
  std::vector<std::string> rows = p.rows();
  ASSERT_EQ(rows.size(), 25u);
  const std::string status = rows[24];
  EXPECT_EQ(columns(status), 80u) << status;
  EXPECT_EQ(status.rfind(" Kestro/2 3.00.Alpha5\u2502 Read All - Msg 1 of 3 (2 left) [Tb] ", 0), 0u) << status;
  EXPECT_TRUE(std::regex_search(status, std::regex("   \u2502 \\d\\d:\\d\\d:\\d\\d $"))) << status;
  // The bookmark is set to the message the area was entered on: its mark
  // stands at column 5.
  EXPECT_EQ(rows[1].rfind(" Msg \u25c4: 1 of 3", 0), 0u) << rows[1];
  EXPECT_EQ(rows[2].rfind(" From : Sender 1", 0), 0u) << rows[2];
  EXPECT_EQ(column_of(rows[2], "Sender 1"), 8);
  EXPECT_EQ(rows[3].rfind(" To   : All ", 0), 0u) << rows[3];
  EXPECT_EQ(rows[4], " Subj : Hello 1" + std::string(65, ' ')) << rows[4];
  const std::string echo_end = " TEST.ECHO \u2500";
  EXPECT_EQ(rows[0].substr(rows[0].size() - echo_end.size()), echo_end) << rows[0];
  EXPECT_EQ(columns(rows[0]), 80u);
  EXPECT_EQ(rows[6].rfind("Line 1 of the first message", 0), 0u) << rows[6];
  for (const std::string& r : rows) EXPECT_LE(columns(r), 80u) << r;

  // End shows the last screenful, Home the top again.
  p.keys("End");
  EXPECT_TRUE(p.shows("Line 40 of the first message"));
  EXPECT_EQ(p.row(6).rfind("Line 1 of", 0), std::string::npos) << p.row(6);
  EXPECT_NE(p.session().capture().find("--- CrashWrite"), std::string::npos);
  p.keys("Home");
  EXPECT_EQ(p.row(6).rfind("Line 1 of the first message", 0), 0u) << p.row(6);
  EXPECT_NE(p.row(24).find("Msg 1 of 3 (2 left)"), std::string::npos) << "the message stays";

  p.keys("Right");
  EXPECT_TRUE(p.shows("Read All - Msg 2 of 3 (1 left)"));
  EXPECT_EQ(p.row(6).rfind("Body of message 2", 0), 0u);
  p.keys("Left");
  ASSERT_TRUE(p.shows("Msg 1 of 3 (2 left)"));

  // Enter pages while there is more, then goes on.
  p.keys("Enter");
  EXPECT_EQ(p.row(6).rfind("Line 18 of", 0), 0u) << p.row(6);
  p.keys("Enter");
  EXPECT_EQ(p.row(6).rfind("Line 35 of", 0), 0u) << p.row(6);
  EXPECT_EQ(p.row(12).rfind("--- CrashWrite", 0), 0u) << p.row(12);
  p.keys("Enter");
  EXPECT_TRUE(p.shows("Msg 2 of 3 (1 left)"));

  // Past the last message: the question, Left says no and stays.
  p.keys("Right");
  ASSERT_TRUE(p.shows("Msg 3 of 3 (0 left)"));
  p.keys("Right");
  ASSERT_TRUE(p.shows(" Goto Next Area? "));
  p.keys("Left");
  EXPECT_EQ(p.session().capture().find("Goto Next Area"), std::string::npos);
  EXPECT_NE(p.row(24).find("Msg 3 of 3 (0 left)"), std::string::npos);

  // Backspace goes to the bookmark, and a second one back.
  p.keys("BSpace");
  EXPECT_TRUE(p.shows("Msg 1 of 3 (2 left)"));
  p.keys("BSpace");
  EXPECT_TRUE(p.shows("Msg 3 of 3 (0 left)"));

  // The next area: the thread.
  p.keys("C-n");
  ASSERT_TRUE(p.shows("A thread"));
  EXPECT_TRUE(p.shows("Msg 1 of 4 (3 left)"));
  EXPECT_EQ(p.row(1).rfind(" Msg \u25c4: 1 of 4 +2", 0), 0u) << p.row(1);
  p.keys("+");
  ASSERT_TRUE(p.shows("Msg 2 of 4 (2 left)")) << "one reply: there at once";
  EXPECT_NE(p.row(1).find(": 2 of 4 -1 +3 4"), std::string::npos) << p.row(1);
  p.keys("+");
  ASSERT_TRUE(p.shows(" Replies ")) << "two replies: the list";
  const std::string list = p.session().capture();
  EXPECT_NE(list.find(" + 3 : Deep Answer "), std::string::npos) << list;
  EXPECT_NE(list.find(" + 4 : Other Answer "), std::string::npos) << list;
  p.keys("Down");
  p.keys("Enter");
  ASSERT_TRUE(p.shows("Msg 4 of 4 (0 left)"));
  p.keys("-");
  ASSERT_TRUE(p.shows("Msg 2 of 4 (2 left)")) << "back to the message replied to";
  p.keys("-");
  ASSERT_TRUE(p.shows("Msg 1 of 4 (3 left)"));

  // '*': the next reply of the same parent (3's next-reply link is 4).
  p.keys("Right");
  p.keys("Right");
  ASSERT_TRUE(p.shows("Msg 3 of 4 (1 left)"));
  p.keys("'*'");  // quoted from the shell that runs tmux
  ASSERT_TRUE(p.shows("Msg 4 of 4 (0 left)")) << p.row(1);
  // Ctrl-P: the area before, entered where it was left.
  p.keys("C-p");
  ASSERT_TRUE(p.shows("Test echo"));
  EXPECT_TRUE(p.shows("Msg 3 of 3 (0 left)")) << p.row(24);
  // Past the last message, Right answers Yes: the area selection comes up
  // with the bar on the next area with unread mail, here (none has any) the
  // one below the area just left; Enter takes it, where it was left.
  p.keys("Right");
  ASSERT_TRUE(p.shows(" Goto Next Area? "));
  p.keys("Right");
  ASSERT_TRUE(p.shows(">>Pick New Area:")) << p.session().capture();
  EXPECT_TRUE(p.shows(" THREAD.ECHO: 4 msgs")) << p.row(24);
  p.keys("Enter");
  ASSERT_TRUE(p.shows("Msg 4 of 4 (0 left)"));
  EXPECT_TRUE(p.shows("A thread"));

  // Alt-X and Yes: the program ends, the marks are written, the bases are
  // as they were.
  p.keys("M-x");
  ASSERT_TRUE(p.shows(" Quit Kestro? "));
  p.keys("Enter");
  EXPECT_EQ(p.status(), 0);
  const std::string marks = read_file(site.file("kestlast.lst"));
  EXPECT_NE(marks.find("TEST.ECHO"), std::string::npos) << marks;
  EXPECT_TRUE(messages_of(jam) == bases) << "the messages are as they were";
}

TEST_F(MainRoadTest, AnUnboundKeyRepaintsAndTheTimeOutLeaves) {
  make_site();
  ReaderPane p(site.path(), "-ETEST.ECHO -T3");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Read All - Msg 1 of 3"));
  const std::vector<std::string> before = p.rows();
  EXPECT_EQ(p.session().display("#{window_bell_flag}"), "0");
  p.keys("F11");  // bound to nothing in the reader
  EXPECT_EQ(p.session().display("#{window_bell_flag}"), "1") << "the error beep";
  std::vector<std::string> after = p.rows();
  // The clock may have moved: compare all but the status line's time.
  after[24] = after[24].substr(0, 60);
  EXPECT_EQ(std::vector<std::string>(after.begin(), after.end() - 1),
            std::vector<std::string>(before.begin(), before.end() - 1));
  EXPECT_EQ(after[24], before[24].substr(0, 60));
  // -T3: three seconds without a key leave the reader and the program.
  EXPECT_EQ(p.status(20), 0);
}

// Each resize lays the reader out again at once, keeps the place in the
// text and the header's dates (which count from the right edge), also
// after a wide screen became a narrow one.
TEST_F(MainRoadTest, AResizeLaysTheReaderOutAgainAndKeepsThePlace) {
  make_site();
  ReaderPane p(site.path(), "-ETEST.ECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Read All - Msg 1 of 3"));
  p.keys("PPage");
  p.keys("NPage");
  ASSERT_TRUE(p.shows("Line 19 of the first message"));
  std::string top = p.row(6);
  ASSERT_EQ(top.rfind("Line ", 0), 0u) << top;
  top.resize(top.find(" message") + 8);
  ASSERT_NE(top.rfind("Line 1 ", 0), 0u) << "the view did not move";
  const std::regex date("\\d\\d [A-Z][a-z][a-z] \\d\\d  \\d\\d:\\d\\d:\\d\\d *$");
  struct Size {
    int cols, rows;
  };
  for (const Size s : {Size{132, 30}, Size{80, 25}, Size{100, 30}, Size{60, 20}, Size{80, 25}}) {
    SCOPED_TRACE(std::to_string(s.cols) + "x" + std::to_string(s.rows));
    p.session().run("resize-window -t t -x " + std::to_string(s.cols) + " -y " + std::to_string(s.rows));
    std::vector<std::string> rows;
    for (int i = 0; i < 250; ++i) {
      rows = p.rows();
      if (rows.size() == static_cast<size_t>(s.rows) && columns(rows.back()) == static_cast<size_t>(s.cols) &&
          rows.back().find("Read All - Msg 1 of 3") != std::string::npos && columns(rows[0]) == static_cast<size_t>(s.cols) &&
          rows[0].find(" TEST.ECHO \u2500") != std::string::npos && rows[6].find(" message") != std::string::npos)
        break;
      sleep_ms(20);
    }
    ASSERT_EQ(rows.size(), static_cast<size_t>(s.rows));
    const std::string status = rows.back();
    EXPECT_EQ(columns(status), static_cast<size_t>(s.cols)) << "the status line fills the row: " << status;
    EXPECT_NE(status.find("Read All - Msg 1 of 3"), std::string::npos) << status;
    for (const std::string& r : rows) EXPECT_LE(columns(r), static_cast<size_t>(s.cols)) << r;
    EXPECT_EQ(columns(rows[0]), static_cast<size_t>(s.cols)) << rows[0];
    EXPECT_NE(rows[0].find(" TEST.ECHO \u2500"), std::string::npos) << rows[0];
    const std::string first = rows[6].substr(0, rows[6].find(" message") == std::string::npos ? 0 : rows[6].find(" message") + 8);
    EXPECT_EQ(first, top) << rows[6] << ": the place in the text";
    if (s.cols >= 80) {
      EXPECT_TRUE(std::regex_search(rows[2], date)) << rows[2];
      EXPECT_TRUE(std::regex_search(rows[3], date)) << rows[3];
    }
  }
  p.keys("C-q");
  EXPECT_EQ(p.status(), 0);
}

}  // namespace
