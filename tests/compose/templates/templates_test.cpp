// Message templates: what the built-in template and one of ours give in
// every posting mode, how a template is chosen (the area's, by destination,
// the current one, the built-in one), mail to a robot, and templates and
// files that try more than a template may do.
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "compose/post_commands.h"
#include "compose/templates.h"
#include "config/key_names.h"
#include "compose/text_services.h"
#include "config/edit_settings.h"
#include "foundation/util/klog.h"
#include "message/area_settings.h"
#include "message/reader_msg.h"
#include "message/text_formatter.h"
#include "reader/reader_commands.h"
#include "tests/compose/posting/posting_fixture.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;
using ktr_test::lines_of;
using ktr_test::read_file;
using ktr_test::write_file;

constexpr uint32_t kWritten = 1700000000;  // 14 Nov 23 22:13 UTC

class Templates : public ktr_test::PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    tpl = dir + "/tpl";
    fs::create_directories(tpl);
    fs::create_directories(dir + "/chance");
    env.cfg.cfg.template_path = tpl + "/";
    env.cfg.cfg.random_text_path = dir + "/chance/";
    LOG.open((dir + "/ktr2.log").c_str(), "KTR2", "KTR2", LOG_STYLE_FD, 0, platform::share_deny_none);
    reader = &listed_area("reader", AREA_ECHO);
    area = &listed_area("echo", AREA_ECHO);
    AreaSettings& s = *SettingsOf(*area);
    s.username = "Test User";
    s.tearorigin = 3;
    s.tagon = 1;
    s.tagchar = '.';
    s.quotestring = " FL> ";
    reader_area_id = area->driver->area_id;
  }
  void TearDown() override {
    LOG.close();
    PostingTest::TearDown();
  }
  std::string log() { return read_file(dir + "/ktr2.log"); }

  // The original: Hub Sysop's echomail to All with a quote of its own and
  // the tearline, origin and SEEN-BY of a tossed message, formatted as
  // the reader (or, for quoting, the quote margin) lays it out.
  void make_original(ReaderMsg& o, int width = 79) {
    ResetMsg(o);
    std::strcpy(o.from_name, "Hub Sysop");
    std::strcpy(o.to_name, "All");
    std::strcpy(o.subject, "Hub news");
    o.orig = o.orig_stored = ftn_addr{2, 200, 2, 0};
    o.written = kWritten;
    ktr_test::set_msg_text(o, "First line of the original.\r> An old quote.\r AB> Older still.\r\r"
                              "--- Hub tosser\r * Origin: The hub (2:200/2)\rSEEN-BY: 200/1 2\r");
    FormatLines(o, width);
  }
  void make_msg(ReaderMsg& m, const char* to) {
    ResetMsg(m);
    std::strcpy(m.from_name, "Test User");
    std::strcpy(m.to_name, to);
    std::strcpy(m.subject, "Re: Hub news");
    m.orig = ftn_addr{2, 200, 1, 0};
    m.written = kWritten;
    std::strcpy(m.tearline, "Our tear");
    std::strcpy(m.origin, "Test origin (2:200/1)");
  }
  // The text ExpandTemplate gives in `mode`, line by line.
  std::vector<std::string> expand(int mode, const char* file = "", int32_t* result = nullptr) {
    ReaderMsg o, m;
    make_original(o, mode == MAKEMSG_QUOTE || mode == MAKEMSG_COMMENT || mode == MAKEMSG_QUOTEBUF ? -70 : 79);
    make_msg(m, mode == MAKEMSG_NEW ? "All" : "Hub Sysop");
    const int32_t r = ExpandTemplate(mode, m, o, file, reader_area_id);
    if (result) *result = r;
    subject = m.subject;
    from = m.from_name;
    attr = m.attr;
    return lines_of(m.text ? m.text : "");
  }
  std::string tok(const char* t) {
    ReaderMsg o, m;
    make_original(o);
    make_msg(m, "Hub Sysop");
    return ExpandTokens(MAKEMSG_REPLY, t, m, o, reader_area_id);
  }

  Area* reader = nullptr;
  Area* area = nullptr;
  std::string tpl, subject, from;
  Attr attr;
};

const char kOurs[] =
    "; our template: comments are never copied\n"
    "   ; not even indented ones\n"
    "@echo@quoted@oname wrote on @odate:\n"
    "@net@quotedNever in an echo\n"
    "@reply@echoReplying in @cecho to @ofname\n"
    "Mail me at sysop@@example.org\n"
    "@setsubj Not taken: the subject is set\n"
    "@forcesubj \"Forced subject\"\n"
    "@include sig.txt\n"
    "@random quotes.txt quotes.idx\n"
    "@changed* Changed here\n"
    "@quote\n"
    "@new@position\n";

TEST_F(Templates, EveryModeOverTheBuiltInTemplateAndOneOfOurs) {
  write_file(tpl + "/ours.tpl", kOurs);
  write_file(tpl + "/sig.txt", "-- @cname\n");
  write_file(dir + "/chance/quotes.txt", "+Only entry, by @oname\n");
  const std::string date = tok("@odate @otime");
  const std::vector<std::string> tail = {"--- Our tear", " * Origin: Test origin (2:200/1)"};
  const std::vector<std::string> quoted = {" HS> First line of the original.", " >> An old quote.", " AB>> Older still.",
                                           "", " HS> -+- Hub tosser", " HS>  + Origin: The hub (2:200/2)"};
  const std::vector<std::string> copied = {"First line of the original.", "> An old quote.", " AB> Older still.", "",
                                           "-+- Hub tosser", " + Origin: The hub (2:200/2)"};
  auto join = [](std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  const struct Case {
    int mode;
    const char* file;
    std::vector<std::string> want;
  } cases[] = {
      {MAKEMSG_NEW, "", join({{"Hello All.", "", "@position", "", "Test", ""}, tail})},
      {MAKEMSG_REPLY, "",
       join({{"Hello Hub.", "@position", "Replying to a msg dated " + date + ", from Hub Sysop to All.", "@position", "",
              "Test", ""},
             tail})},
      {MAKEMSG_QUOTE, "",
       join({{"Hello Hub.", "@position", date + ", Hub Sysop wrote to All:", "@position"}, quoted, {"", "Test", ""},
             tail})},
      {MAKEMSG_COMMENT, "",
       join({{"Hello Hub.", "@position", date + ", Hub Sysop wrote to All:", "@position"}, quoted, {"", "Test", ""},
             tail})},
      {MAKEMSG_FORWARD, "",
       join({{"* Forwarded from ECHO by Test User (2:200/1).", "* Originally by: Hub Sysop (2:200/2), " + date + ".",
              "* Originally to: All.", ""},
             copied, {"", "Hello Hub.", "@position", "", "Test", ""}, tail})},
      // A change copies the text as it stands: its save writes its own
      // tearline and origin.
      {MAKEMSG_CHANGE, "",
       {"* Changed by Test User (2:200/1), " + date + ".", "", "First line of the original.", "> An old quote.",
        " AB> Older still.", "", "--- Hub tosser", " * Origin: The hub (2:200/2)"}},
      {MAKEMSG_QUOTEBUF, "", join({{"", date + ", Hub Sysop wrote to All:", ""}, quoted})},
      {MAKEMSG_NEW, "ours.tpl",
       join({{"Mail me at sysop@example.org", "-- Test User", " Only entry, by Hub Sysop", "@position"}, tail})},
      {MAKEMSG_REPLY, "ours.tpl",
       join({{"Replying in ECHO to Hub", "Mail me at sysop@example.org", "-- Test User", " Only entry, by Hub Sysop"}, tail})},
      {MAKEMSG_QUOTE, "ours.tpl",
       join({{"Hub Sysop wrote on " + tok("@odate") + ":", "Mail me at sysop@example.org", "-- Test User",
              " Only entry, by Hub Sysop"},
             quoted, tail})},
      {MAKEMSG_COMMENT, "ours.tpl",
       join({{"Mail me at sysop@example.org", "-- Test User", " Only entry, by Hub Sysop"}, quoted, tail})},
      {MAKEMSG_FORWARD, "ours.tpl", join({{"Mail me at sysop@example.org", "-- Test User", " Only entry, by Hub Sysop"}, tail})},
      {MAKEMSG_CHANGE, "ours.tpl", {"* Changed here"}},
      {MAKEMSG_QUOTEBUF, "ours.tpl", quoted},
  };
  for (const Case& c : cases) {
    int32_t result = -1;
    EXPECT_EQ(expand(c.mode, c.file, &result), c.want) << c.mode << " " << c.file;
    // Only our template forces the subject, and not in the quote buffer,
    // where no action but the quote acts.
    const bool forced = c.file[0] && c.mode != MAKEMSG_QUOTEBUF;
    EXPECT_EQ(subject, forced ? "Forced subject" : "Re: Hub news") << c.mode << " " << c.file;
    EXPECT_EQ(result, forced ? 1 : 0) << c.mode << " " << c.file;
  }
  EXPECT_EQ(log().find("! "), std::string::npos) << log();
}

// The random text's own index, given by name, is made beside the text and
// used; one entry of several is taken whole, '+' starting a line blank.
TEST_F(Templates, RandomTextsThroughTheirIndex) {
  write_file(tpl + "/r.tpl", "@random words.txt words.idx\n");
  write_file(dir + "/chance/words.txt", "One\n+two\n\nThree\n\nFour @cname\n");
  // In a new message the entry is inserted.
  std::set<std::string> firsts;
  for (int i = 0; i < 60; ++i) firsts.insert(expand(MAKEMSG_NEW, "r.tpl").front());
  EXPECT_TRUE(fs::exists(dir + "/chance/words.idx"));
  EXPECT_EQ(read_file(dir + "/chance/words.idx").size(), 3u * 4);
  EXPECT_GT(firsts.size(), 1u);
  for (const std::string& f : firsts) EXPECT_TRUE(f == "One" || f == "Three" || f == "Four Test User") << f;
  // "One" comes with its second line, whose '+' became a blank.
  write_file(dir + "/chance/words.txt", "One\n+two\n");
  fs::remove(dir + "/chance/words.idx");
  EXPECT_EQ(expand(MAKEMSG_NEW, "r.tpl"), (std::vector<std::string>{"One", " two", "--- Our tear",
                                                                     " * Origin: Test origin (2:200/1)"}));
}

// The template by destination wins over the area's unless one was picked;
// a missing area template falls to the template at the current index, and
// with none configured to the built-in one, read from memory: nothing is
// written into the template folder, which may be read-only.
TEST_F(Templates, TheChoiceOfTheTemplate) {
  write_file(tpl + "/area.tpl", "Area template\n");
  write_file(tpl + "/dest.tpl", "By destination\n");
  write_file(tpl + "/second.tpl", "Current one\n");
  TemplateEntry d, second;
  d.file = tpl + "/dest.tpl";
  d.addr = ftn_addr{2, 200, FTN_ANY, FTN_ANY};
  second.file = "second.tpl";
  env.cfg.cfg.templates = {d, second};
  SettingsChoice.template_file = 1;
  AreaSettings& s = *SettingsOf(*area);
  ReaderMsg o, m;
  make_original(o);
  make_msg(m, "Hub Sysop");
  m.dest = ftn_addr{2, 200, 2, 0};
  EXPECT_EQ(TemplateFileFor(m, "area.tpl"), tpl + "/area.tpl");
  s.templatebydest = 1;
  EXPECT_EQ(TemplateFileFor(m, "area.tpl"), tpl + "/dest.tpl");
  picked_template = 1;
  EXPECT_EQ(TemplateFileFor(m, "area.tpl"), tpl + "/area.tpl");
  picked_template = 0;
  m.dest = ftn_addr{1, 1, 1, 0};
  EXPECT_EQ(TemplateFileFor(m, "missing.tpl"), tpl + "/second.tpl");
  env.cfg.cfg.templates.clear();
  EXPECT_EQ(TemplateFileFor(m, "missing.tpl"), "");

  chmod(tpl.c_str(), 0500);
  const std::vector<std::string> got = expand(MAKEMSG_NEW, "missing.tpl");
  chmod(tpl.c_str(), 0700);
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), "Hello All.");
  EXPECT_EQ(ErrorExitKind(), 0);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(tpl)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"area.tpl", "dest.tpl", "second.tpl"}));
}

// A new netmail to a robot gets the robot text alone, not the template.
TEST_F(Templates, MailToARobotGetsTheRobotText) {
  env.cfg.cfg.robot_names = {"AreaFix", "FileFix"};
  Area& net = listed_area("netmail", AREA_NET);
  SettingsOf(net)->tearorigin = 3;
  env.cfg.edit.flags |= EDIT_HARDLINE_MARKS;
  write_file(tpl + "/area.tpl", "Hello @tfname.\n");
  ReaderMsg o, m;
  make_msg(m, "areafix");
  EXPECT_EQ(ExpandTemplate(MAKEMSG_NEW, m, o, "area.tpl", reader_area_id), 0);
  EXPECT_EQ(lines_of(m.text), (std::vector<std::string>{"", "--- Kestro/2 3.00.Alpha5"}));
  EXPECT_FALSE(env.cfg.edit.flags & EDIT_HARDLINE_MARKS);
  make_msg(m, "Sysop");
  ExpandTemplate(MAKEMSG_NEW, m, o, "area.tpl", reader_area_id);
  EXPECT_EQ(lines_of(m.text).front(), "Hello Sysop.");
}

// What a template or a message holds cannot act beyond the template: a
// line over 255 characters is cut (its end is no line with directives of
// its own), files outside the template and random-text folders insert
// nothing, and values from the original are never expanded or obeyed.
TEST_F(Templates, NothingActsBeyondTheTemplate) {
  const std::string longline = std::string(250, 'x') + "12345@forcesubj Taken from the tail";
  write_file(dir + "/secret.txt", "secret\n");
  write_file(tpl + "/t.tpl", longline + "\n@include ../secret.txt\n@include /etc/hostname\n"
                             "@random ../secret.txt\n@quoted@oname said:\n");
  const std::vector<std::string> got = expand(MAKEMSG_NEW, "t.tpl");
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.front(), std::string(250, 'x') + "12345");
  EXPECT_EQ(subject, "Re: Hub news");
  for (const std::string& l : got) EXPECT_EQ(l.find("secret"), std::string::npos) << l;
  const std::string text = log();
  EXPECT_NE(text.find("line 1 is longer than 255 characters"), std::string::npos) << text;
  EXPECT_NE(text.find("include file ../secret.txt is not a name inside"), std::string::npos) << text;
  EXPECT_NE(text.find("include file /etc/hostname is not a name inside"), std::string::npos) << text;
  EXPECT_NE(text.find("random text file ../secret.txt is not a name inside"), std::string::npos) << text;

  // The sender's name and text are values: "@cname" stays as it came and a
  // quoted "@include" line includes nothing.
  write_file(tpl + "/q.tpl", "@quoted@oname said:\n@quote\n");
  write_file(tpl + "/sig.txt", "included\n");
  ReaderMsg o, m;
  make_original(o);
  std::strcpy(o.from_name, "@cname");
  ktr_test::set_msg_text(o, "@include sig.txt\r@quote\r");
  FormatLines(o, -70);
  make_msg(m, "x");
  ExpandTemplate(MAKEMSG_QUOTE, m, o, "q.tpl", reader_area_id);
  const std::vector<std::string> q = lines_of(m.text);
  ASSERT_GE(q.size(), 3u);
  EXPECT_EQ(q[0], "@cname said:");
  EXPECT_EQ(q[1], " > @include sig.txt");
  EXPECT_EQ(q[2], " > @quote");
}

// The quote buffer takes the "@quotebuf" lines and the quote.
TEST_F(Templates, TheQuoteBufferTakesItsLines) {
  InstallWritingEntries();
  write_file(tpl + "/area.tpl", "@quotebuf-- @oname wrote:\nNot in the buffer\n@quote\n");
  SettingsOf(*area)->template_file = "area.tpl";
  KMsg m{};
  std::strcpy(m.from_name, "Hub Sysop");
  std::strcpy(m.to_name, "All");
  std::strcpy(m.subject, "Hub news");
  m.written = kWritten;
  post(*area, m, "First line.\r> Older.\r");
  area->driver->scan();
  ReaderMsg shown;
  ASSERT_TRUE(AreaLoadMsg(*area, shown, area->msgnos.at(1), 79, 0));
  WriteQuoteBuffer(shown);
  EXPECT_EQ(read_file(dir + "/echo/kestro.qbf"), "-- Hub Sysop wrote:\n HS> First line.\n >> Older.\n");
}

// FETCHTEMPLATE: a new message asks for its template first; the one picked
// is used, and not the one by destination.
TEST_F(Templates, ANewMessageAsksForItsTemplate) {
  write_file(tpl + "/one.tpl", "First template @tname\n");
  write_file(tpl + "/two.tpl", "Second template @tname\n");
  TemplateEntry one, two;
  one.file = tpl + "/one.tpl";
  one.name = "One";
  one.addr = ftn_addr{FTN_ANY, FTN_ANY, FTN_ANY, FTN_ANY};
  two.file = tpl + "/two.tpl";
  two.name = "Two";
  env.cfg.cfg.templates = {one, two};
  AreaSettings& s = *SettingsOf(*area);
  s.asktemplate = 1;
  s.templatebydest = 1;
  keys({KEY_DOWN, KEY_ENTER});
  write_new("Somebody", "", "Picked", "Body.");
  area->driver->scan();
  ASSERT_EQ(area->msgnos.count(), 1u);
  const std::string text = stored(*area, area->msgnos.at(1)).text;
  EXPECT_NE(text.find("Second template Somebody\r"), std::string::npos) << text;
  EXPECT_EQ(picked_template, 0);
}

}  // namespace
