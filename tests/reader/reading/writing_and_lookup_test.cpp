// Writing, printing, the quote buffer, the nodelist browser and the bell in
// a real terminal: messages crashwrite wrote and crashmail tossed into a JAM
// echo, the program in tmux, the files it writes read back, the browser over
// each index kind at 80, 200 and 60 columns, and the pane's bell flag.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/msgbase/nodelist/nodelist_site.h"
#include "tests/reader/reading/reading_site.h"
#include "tests/support/crashmail.h"

namespace {

using namespace ktr_test;
using nl_test::Kind;

class WritingInATerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    if (!have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
  }

  // TEST.ECHO with two messages crashmail tossed; the configuration takes
  // `more` lines.
  void make_site(const std::string& more = "") {
    jam = site.file("jam");
    CrashmailConfig cc;
    cc.packet_dir = "pk";
    cc.areas = {{"TEST.ECHO", "JAM", jam + "/test", ""}};
    CrashmailSite cm(site.file("cm"), cc);
    for (int i = 1; i <= 2; ++i) {
      std::string body;
      for (int l = 1; l <= 5; ++l) body += "Line " + std::to_string(l) + " of message " + std::to_string(i) + "\n";
      ASSERT_EQ(cm.crashwrite(cm.dir("pk"),
                              {"FROMNAME", "Sender " + std::to_string(i), "FROMADDR", "2:200/2", "TONAME", "All",
                               "TOADDR", "2:200/1", "SUBJECT", "Hello " + std::to_string(i), "AREA", "TEST.ECHO"},
                              body),
                0)
          << cm.output();
      sleep_ms(1100);  // crashwrite names its packets after the clock
    }
    ASSERT_EQ(cm.crashmail({"TOSSDIR", cm.dir("pk"), "NOSECURITY"}), 0) << cm.output();
    site.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:200/1\nJAMPATH " + site.path() +
                                 "/\nPRINTER printer.out\nAREA TEST.ECHO \"Test echo\" J " + jam + "/test\n" + more);
  }

  TempDir site;
  std::string jam;
};

TEST_F(WritingInATerminal, WriteToAFileToThePrinterAndIntoTheQuoteBuffer) {
  make_site();
  const std::string bases = read_file(jam + "/test.jhr");
  ReaderPane p(site.path(), "-ETEST.ECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Read All - Msg 1 of 2"));

  p.keys("w");
  ASSERT_TRUE(p.shows(" Write To: "));
  p.keys("D");
  ASSERT_TRUE(p.shows(" Write Msg(s) to File "));
  const std::string out = site.file("written.txt");
  p.session().type(out);
  p.keys("Enter");
  ASSERT_TRUE(p.shows("Read All - Msg 1 of 2"));
  std::string text;
  for (int i = 0; i < 200 && (text = read_file(out)).find("Line 5 of message 1") == std::string::npos; ++i) sleep_ms(50);
  EXPECT_NE(text.find(" Subj : Hello 1"), std::string::npos) << text;
  EXPECT_NE(text.find(" From : Sender 1"), std::string::npos) << text;
  EXPECT_NE(text.find("Line 1 of message 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" TEST.ECHO "), std::string::npos) << text;

  // The printer, a plain file in the home directory.
  p.keys("w");
  ASSERT_TRUE(p.shows(" Write To: "));
  p.keys("P");
  std::string printed;
  for (int i = 0; i < 200 && (printed = read_file(site.file("printer.out"))).find('\f') == std::string::npos; ++i)
    sleep_ms(50);
  EXPECT_NE(printed.find("Line 5 of message 1\n"), std::string::npos) << printed;
  EXPECT_EQ(printed.substr(printed.size() - 3), "\n\n\f") << "an empty line and a form feed end the message";

  // Ctrl-W: the quote buffer beside the base.
  p.keys("C-w");
  std::string quoted;
  for (int i = 0; i < 200 && (quoted = read_file(jam + "/test.qbf")).empty(); ++i) sleep_ms(50);
  EXPECT_NE(quoted.find("Line 1 of message 1"), std::string::npos) << quoted;
  EXPECT_EQ(quoted.find('\r'), std::string::npos);
}

TEST_F(WritingInATerminal, AnUnboundKeyRingsTheBellUnlessMuted) {
  make_site();
  for (const char* args : {"-ETEST.ECHO", "-M -ETEST.ECHO"}) {
    SCOPED_TRACE(args);
    ReaderPane p(site.path(), args);
    ASSERT_TRUE(p.ok());
    ASSERT_TRUE(p.shows("Read All - Msg "));
    EXPECT_EQ(p.session().display("#{window_bell_flag}"), "0");
    p.keys("F12");
    p.keys("F11");
    ASSERT_TRUE(p.shows("Read All - Msg "));
    const std::string want = std::string(args).find("-M") == std::string::npos ? "1" : "0";
    std::string flag;
    for (int i = 0; i < 40 && (flag = p.session().display("#{window_bell_flag}")) != want; ++i) sleep_ms(50);
    EXPECT_EQ(flag, want);
  }
}

class BrowserInATerminal : public WritingInATerminal, public ::testing::WithParamInterface<Kind> {};

TEST_P(BrowserInATerminal, TheOriginLookUpAtThreeWidths) {
  nl_test::Site nl;
  nl.generate("NODELIST.123", 200, 11);
  nl.build(GetParam());
  std::string where;
  switch (GetParam()) {
    case Kind::own: where = "NODELISTPATH " + nl.dir() + "\n"; break;
    case Kind::version7: where = "NODEV7PATH " + nl.dir() + "\n"; break;
    case Kind::frontdoor: where = "FRONTDOORNODELIST " + nl.dir() + "\n"; break;
    case Kind::user_list: where = "NODELOOKUPPATH " + nl.file("USERS.LST") + "\n"; break;
  }
  make_site(where);
  // F10 looks the origin up by address; the user list has names only.
  const std::vector<std::string> order = nl.order(GetParam() == Kind::user_list ? "name" : "address");
  for (int cols : {80, 200, 60}) {
    SCOPED_TRACE(cols);
    ReaderPane p(site.path(), "-ETEST.ECHO", cols, 25);
    ASSERT_TRUE(p.ok());
    ASSERT_TRUE(p.shows("Msg "));
    p.keys("F10");
    if (GetParam() == Kind::own) {
      // The script lists the nodelist with its day number where the index's
      // time stamp belongs: the check of each run says so.
      ASSERT_TRUE(p.shows("Nodelist out of date: NODELIST.123"));
      p.keys("Escape");
    }
    ASSERT_TRUE(p.shows(" Lookup: 2:200/2 "));
    ASSERT_TRUE(p.shows("Nodelist Lookup"));  // the status line, cut on a narrow screen
    p.keys("Home");
    const std::vector<std::string> rows = p.rows();
    for (const std::string& r : rows) EXPECT_LE(columns(r), static_cast<size_t>(cols)) << r;
    // The first entry under the bar, its details above.
    bool listed = false;
    for (const std::string& r : rows) listed = listed || r.find(" " + order.front() + " ") != std::string::npos;
    EXPECT_TRUE(listed) << order.front() << "\n" << p.session().capture();
    p.keys("End");
    p.keys("Escape");
    ASSERT_TRUE(p.shows("Msg "));
    EXPECT_EQ(p.session().capture().find(" Lookup: "), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, BrowserInATerminal,
                         ::testing::Values(Kind::own, Kind::version7, Kind::frontdoor, Kind::user_list),
                         [](const ::testing::TestParamInfo<Kind>& i) { return std::string(nl_test::kind_name(i.param)); });

}  // namespace
