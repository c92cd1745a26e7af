// The main road of answering in a real terminal, on echomail crashmail
// tossed: a quote opens the editor with the built-in template (greeting,
// attribution, the original quoted with the sender's initials, the cursor
// where the template put it, tagline, tearline and origin below), a reply
// has no quotes, an answer in another area says where the original lies,
// a forward shows the original's tearline and origin disguised; crashmail
// exports what was saved, the quote as the editor showed it.
#include <gtest/gtest.h>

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
using ktr_test::line_starting;
using ktr_test::lines_of;
using ktr_test::ReaderPane;
using ktr_test::TempDir;

const char kLongLine[] =
    "The first line of the hub's news goes on well past the quote margin of seventy characters, so that "
    "the quote wraps it.";

class QuotingProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!ktr_test::TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    if (!ktr_test::have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
    cm_config.sysop = "Test User";
    cm_config.aka = "2:200/1.0";
    cm_config.packet_dir = "pkt";
    cm_config.dupe_mode = "IGNORE";
    cm_config.lines = "DEFAULTZONE 2\nMSG_HIGHWATER\nNODE 2:200/2.0 \"\" \"\"\n";
    cm_config.areas = {{"NETMAIL", "MSG", site.path() + "/cm/netmail", ""},
                       {"BAD", "MSG", site.path() + "/cm/bad", ""},
                       {"ECHO", "MSG", site.path() + "/echo", "EXPORT 2:200/2.0\n"},
                       {"OTHER", "MSG", site.path() + "/other", "EXPORT 2:200/2.0\n"}};
    fs::create_directories(site.path() + "/cm");
    cm = std::make_unique<ktr_test::CrashmailSite>(site.path() + "/cm", cm_config);
    fs::create_directories(site.path() + "/pk");
    ASSERT_EQ(cm->crashwrite(site.path() + "/pk",
                             {"FROMNAME", "Hub Sysop", "FROMADDR", "2:200/2", "TONAME", "All", "TOADDR", "2:200/1",
                              "SUBJECT", "Hub news", "AREA", "ECHO"},
                             std::string(kLongLine) + "\n> An old quote.\nLast words.\n"),
              0)
        << cm->output();
    ASSERT_EQ(cm->crashmail({"TOSSDIR", site.path() + "/pk", "NOSECURITY"}), 0) << cm->output();
    site.write("KESTRO.CFG", "USERNAME Test User\nADDRESS 2:200/1\nAREAPATH " + site.path() +
                                 "/\nFIDOHIGHWATER YES\nORIGIN Test origin\n"
                                 "AREA ECHO \"An echo\" S " + site.path() + "/echo/\n"
                                 "AREA OTHER \"Another echo\" S " + site.path() + "/other/\n");
  }
  std::string screen(ReaderPane& p) {
    std::string s;
    for (const std::string& r : p.rows()) s += r + "\n";
    return s;
  }
  // The pane's rows without their trailing blanks.
  static std::vector<std::string> trimmed(ReaderPane& p) {
    std::vector<std::string> rows = p.rows();
    for (std::string& r : rows)
      while (!r.empty() && r.back() == ' ') r.pop_back();
    return rows;
  }
  // The first row that begins with `first`.
  static int row_of(ReaderPane& p, const std::string& first) {
    const std::vector<std::string> rows = trimmed(p);
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].rfind(first, 0) == 0) return static_cast<int>(i);
    return -1;
  }
  // Into the editor of the answer `key` starts, the subject kept.
  void answer(ReaderPane& p, const std::string& key) {
    p.keys(key);
    ASSERT_TRUE(p.shows("Edit Header Data")) << screen(p);
    p.keys("Enter");
    ASSERT_TRUE(p.shows(" Editing ")) << screen(p);
    p.keys("Enter");
  }
  void save(ReaderPane& p, const std::string& text) {
    p.session().type(text);
    ASSERT_TRUE(p.shows(text)) << screen(p);
    p.keys("M-s");
    ASSERT_TRUE(p.shows(" Save these ")) << screen(p);
    p.keys("Enter");
  }
  std::vector<ktr_test::PacketMessage> exported() {
    std::vector<ktr_test::PacketMessage> out;
    for (const char* d : {"/cm/pkt", "/cm/out"})
      for (const std::string& f : ktr_test::packet_files(site.path() + d, {".pkt", ".out"}))
        for (const auto& m : ktr_test::parse_packet(ktr_test::read_file(f))) out.push_back(m);
    return out;
  }

  TempDir site;
  ktr_test::CrashmailConfig cm_config;
  std::unique_ptr<ktr_test::CrashmailSite> cm;
};

TEST_F(QuotingProgram, QuoteReplyAnswerElsewhereAndForward) {
  ReaderPane p(site.path(), "-EECHO");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Msg 1 of 1")) << screen(p);

  // The quote: greeting, attribution, the quoted text at the quote margin
  // with the initials of Hub Sysop, requoted lines with one '>' more, the
  // original's tearline and origin disguised, the cursor on the empty line
  // after the attribution; our own tearline and origin at the end.
  answer(p, "q");
  ASSERT_TRUE(p.shows("Edit 4,1.")) << screen(p);
  const int top = row_of(p, "Hello Hub.");
  ASSERT_GE(top, 0) << screen(p);
  const std::vector<std::string> rows = trimmed(p);
  ASSERT_GE(rows.size(), static_cast<size_t>(top + 14));
  EXPECT_EQ(rows[top + 1], "");
  EXPECT_TRUE(std::regex_match(rows[top + 2], std::regex("\\d\\d \\w\\w\\w \\d\\d \\d\\d:\\d\\d, Hub Sysop wrote to All:")))
      << rows[top + 2];
  EXPECT_EQ(rows[top + 3], "");
  EXPECT_EQ(rows[top + 4].rfind(" HS> The first line of the hub's news", 0), 0u) << screen(p);
  EXPECT_LE(rows[top + 4].size(), 75u);
  EXPECT_EQ(rows[top + 5].rfind(" HS> ", 0), 0u) << screen(p);
  EXPECT_EQ(rows[top + 6], " >> An old quote.") << screen(p);
  EXPECT_EQ(rows[top + 7], " HS> Last words.");
  EXPECT_EQ(rows[top + 8], " HS> -+- CrashWrite II/Linux 1.7");
  EXPECT_EQ(rows[top + 9], " HS>  + Origin: Another user of CrashMail II (2:200/2.0)");
  EXPECT_EQ(rows[top + 10], "");
  EXPECT_EQ(rows[top + 11], "Test");
  EXPECT_EQ(rows[top + 13], "--- Kestro/2 3.00.Alpha5") << screen(p);
  EXPECT_EQ(rows[top + 14], " * Origin: Test origin (2:200/1)") << screen(p);
  save(p, "My answer to the hub.");
  ASSERT_TRUE(p.shows("Msg 1 of 2")) << screen(p);

  // The reply: no quotes.
  answer(p, "r");
  ASSERT_TRUE(p.shows("Replying to a msg dated")) << screen(p);
  EXPECT_EQ(screen(p).find(" HS> "), std::string::npos) << screen(p);
  ASSERT_TRUE(p.shows("Edit 4,1.")) << screen(p);
  save(p, "A plain reply.");
  ASSERT_TRUE(p.shows("Msg 1 of 3")) << screen(p);

  // The answer in another area names where the original lies.
  p.keys("n");
  ASSERT_TRUE(p.shows(">>Answer In Area:")) << screen(p);
  p.keys("Down");
  p.keys("Enter");
  ASSERT_TRUE(p.shows("Edit Header Data")) << screen(p);
  p.keys("Enter");
  ASSERT_TRUE(p.shows(" Editing ")) << screen(p);
  p.keys("Enter");
  ASSERT_TRUE(p.shows("* Replying to a msg in ECHO (An echo)")) << screen(p);
  ASSERT_TRUE(p.shows(" HS> Last words.")) << screen(p);
  save(p, "Answered elsewhere.");
  ASSERT_TRUE(p.shows("Msg 1 of 3")) << screen(p);

  // The forward: the block that names the original, then its text with
  // its tearline and origin disguised, then the greeting.
  p.keys("M");
  ASSERT_TRUE(p.shows("Forward")) << screen(p);
  p.keys("f");
  ASSERT_TRUE(p.shows(">>Forward To Area:")) << screen(p);
  p.keys("Enter");
  ASSERT_TRUE(p.shows("Edit Header Data")) << screen(p);
  p.keys("Enter");
  p.keys("Enter");
  ASSERT_TRUE(p.shows(" Editing ")) << screen(p);
  p.keys("Enter");
  ASSERT_TRUE(p.shows("* Forwarded from ECHO by Test User (2:200/1).")) << screen(p);
  {
    const int at = row_of(p, "* Forwarded from ECHO");
    const std::vector<std::string> f = trimmed(p);
    // (The tossed *.MSG echomail carries no origin address in its header.)
    EXPECT_TRUE(std::regex_match(f[at + 1], std::regex("\\* Originally by: Hub Sysop \\(.*\\), .*\\.")))
        << f[at + 1];
    EXPECT_EQ(f[at + 2], "* Originally to: All.");
    EXPECT_EQ(f[at + 4].rfind("The first line of the hub's news", 0), 0u) << screen(p);
    EXPECT_NE(std::find(f.begin(), f.end(), "-+- CrashWrite II/Linux 1.7"), f.end()) << screen(p);
    EXPECT_NE(std::find(f.begin(), f.end(), " + Origin: Another user of CrashMail II (2:200/2.0)"), f.end());
    EXPECT_NE(std::find(f.begin(), f.end(), "Hello All."), f.end()) << screen(p);
  }
  save(p, "Passed on.");
  ASSERT_TRUE(p.shows("Msg 1 of 4")) << screen(p);

  p.keys("M-x");
  ASSERT_TRUE(p.shows(" Quit Kestro? "));
  p.keys("y");
  EXPECT_EQ(p.status(), 4);

  ASSERT_EQ(cm->crashmail({"SCAN"}), 0) << cm->output();
  const std::vector<ktr_test::PacketMessage> out = exported();
  ASSERT_EQ(out.size(), 4u) << cm->output();
  const auto quote = std::find_if(out.begin(), out.end(), [](const auto& m) {
    return m.text.find("My answer to the hub.") != std::string::npos;
  });
  ASSERT_NE(quote, out.end());
  EXPECT_EQ(lines_of(quote->text)[0], "AREA:ECHO");
  // The quote as the editor showed it: each line its own, within the quote
  // margin and the prefix, the whole of the original's first line.
  std::string joined;
  for (const std::string& l : lines_of(quote->text)) {
    if (l.rfind(" HS> ", 0) != 0) continue;
    EXPECT_LE(l.size(), 75u) << l;
    if (l.find("CrashWrite") != std::string::npos || l.find("Origin") != std::string::npos ||
        l.find("Last words") != std::string::npos)
      continue;
    if (!joined.empty()) joined += ' ';
    joined += l.substr(5);
  }
  EXPECT_EQ(joined, kLongLine) << quote->text;
  EXPECT_NE(quote->text.find("\r >> An old quote.\r"), std::string::npos) << quote->text;
  EXPECT_NE(quote->text.find("\r HS> -+- CrashWrite II/Linux 1.7\r"), std::string::npos) << quote->text;
  EXPECT_EQ(line_starting(quote->text, "--- "), "--- Kestro/2 3.00.Alpha5");
  const auto elsewhere = std::find_if(out.begin(), out.end(), [](const auto& m) {
    return m.text.find("Answered elsewhere.") != std::string::npos;
  });
  ASSERT_NE(elsewhere, out.end());
  EXPECT_EQ(lines_of(elsewhere->text)[0], "AREA:OTHER");
  EXPECT_NE(elsewhere->text.find("* Replying to a msg in ECHO (An echo)\r"), std::string::npos);
  // The forward's text holds the original's tearline and origin only as
  // disguised lines: the export has one tearline and one origin, ours.
  const auto forward = std::find_if(out.begin(), out.end(), [](const auto& m) {
    return m.text.find("Passed on.") != std::string::npos;
  });
  ASSERT_NE(forward, out.end());
  const std::vector<std::string> fl = lines_of(forward->text);
  EXPECT_EQ(std::count_if(fl.begin(), fl.end(), [](const std::string& l) { return l.rfind("--- ", 0) == 0; }), 1);
  EXPECT_EQ(std::count_if(fl.begin(), fl.end(), [](const std::string& l) { return l.rfind(" * Origin: ", 0) == 0; }),
            1);
  EXPECT_NE(forward->text.find("\r-+- CrashWrite II/Linux 1.7\r"), std::string::npos) << forward->text;
}

}  // namespace
