// Posting into real bases: the road of a new message and a reply, the
// control lines, tearline and origin they are saved with, the reply links,
// netmail addressing, the zone gate, crossposting and the change of a
// message.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "compose/control_writer.h"
#include "compose/internal_editor.h"
#include "config/edit_settings.h"
#include "message/side_files.h"
#include "msgbase/squish/squish_area.h"
#include "tests/compose/posting/posting_fixture.h"
#include "tests/support/file_bytes.h"
#include "tests/support/file_size_limit.h"

namespace {

using ktr_test::line_starting;
using ktr_test::PostingTest;

class Echomail : public PostingTest {};

TEST_F(Echomail, ANewMessageAndAReplyWithTheirControlLinesAndLinks) {
  Area& a = ready(jam_area("echo", AREA_ECHO));
  write_new("", "", "Hello all", "First text\nsecond line");
  ASSERT_EQ(a.msgnos.count(), 1u);
  const uint32_t first = a.msgnos.at(1);
  Stored s = stored(a, first);
  EXPECT_STREQ(s.header.to_name, "All");
  EXPECT_STREQ(s.header.from_name, "Test User");
  EXPECT_STREQ(s.header.subject, "Hello all");
  EXPECT_TRUE(s.header.attr.word[0] & ATTR_LOC);
  const std::string msgid = s.header.msgid;
  EXPECT_EQ(msgid.rfind("2:200/1 ", 0), 0u) << msgid;
  EXPECT_EQ(msgid.size(), 16u);
  EXPECT_NE(s.text.find("First text\rsecond line\r"), std::string::npos) << s.text;
  EXPECT_EQ(line_starting(s.text, "--- "), "--- Kestro/2 3.00.Alpha5") << s.text;
  EXPECT_EQ(line_starting(s.text, " * Origin: "), " * Origin: Test origin (2:200/1)");
  EXPECT_EQ(line_starting(s.text, "\x01PID"), "");
  EXPECT_EQ(line_starting(s.text, "AREA:"), "");
  EXPECT_EQ(errorlevel & 4, 4);
  EXPECT_EQ(EchoTossList, (std::vector<std::string>{"ECHO"}));

  // The reply: "Re:" prefixes go (the Re-prefix setting is off), REPLY is the
  // original's MSGID, and the original links to it.
  KMsg re{};
  std::strcpy(re.from_name, "Ann Other");
  std::strcpy(re.to_name, "Test User");
  std::strcpy(re.subject, "Re: Re:  Question");
  re.orig = re.orig_stored = ftn_addr{2, 200, 2, 0};
  const uint32_t question = post(a, re, "\x01MSGID: 2:200/2 0badcafe\rWhat?\r");
  a.driver->scan();
  write_reply(question, "An answer");
  a.driver->scan();
  ASSERT_EQ(a.msgnos.count(), 3u);
  const uint32_t answer = a.msgnos.at(3);
  Stored r = stored(a, answer);
  EXPECT_STREQ(r.header.subject, "Question");
  EXPECT_STREQ(r.header.to_name, "Ann Other");
  EXPECT_STREQ(r.header.replyid, "2:200/2 0badcafe");
  EXPECT_EQ(r.header.reply_to, question);
  EXPECT_EQ(stored(a, question).header.replies[0], answer);
  EXPECT_NE(std::string(r.header.msgid), msgid);

  // A second reply goes to the end of the chain of next replies.
  write_reply(question, "Another answer");
  a.driver->scan();
  const uint32_t second = a.msgnos.at(4);
  EXPECT_EQ(stored(a, question).header.replies[0], answer);
  EXPECT_EQ(stored(a, answer).header.reply_next, second);
}

TEST_F(Echomail, TheReprefixSetting) {
  Area& a = jam_area("echo", AREA_ECHO);
  env.cfg.edit.flags |= EDIT_RE_PREFIX;
  const struct Case {
    const char* subject;
    const char* reply;
  } cases[] = {{"Re: Re: kept", "Re: Re: kept"}, {"plain", "Re: plain"}};
  for (const Case& c : cases) {
    KMsg q{};
    std::strcpy(q.from_name, "Ann");
    std::strcpy(q.subject, c.subject);
    const uint32_t n = post(a, q, "x\r");
    a.driver->scan();
    write_reply(n, "y");
    a.driver->scan();
    EXPECT_STREQ(stored(a, a.msgnos.at(a.msgnos.count())).header.subject, c.reply);
  }
}

// Links another program wrote may loop or break: the reply is saved all
// the same, linked nowhere, and nothing hangs.
TEST_F(Echomail, ReplyChainsThatLoopOrBreakEnd) {
  Area& a = jam_area("echo", AREA_ECHO);
  KMsg m{};
  std::strcpy(m.from_name, "Ann");
  std::strcpy(m.subject, "top");
  const uint32_t top = post(a, m, "x\r");
  const uint32_t r1 = post(a, m, "x\r");
  const uint32_t r2 = post(a, m, "x\r");
  a.driver->scan();
  auto link = [&](uint32_t n, uint32_t first, uint32_t next) {
    SaveStoredHeader(a, n, KMSG_KEEP, [&](KMsg& s) {
      s.replies[0] = first;
      s.reply_next = next;
    });
  };
  link(top, r1, 0);
  link(r1, 0, r2);
  link(r2, 0, r1);  // r2 leads back to r1
  write_reply(top, "looped");
  a.driver->scan();
  EXPECT_EQ(a.msgnos.count(), 4u);
  EXPECT_EQ(stored(a, r2).header.reply_next, r1);

  // *.MSG with the chain setting: the first replies loop back to the top.
  Area& f = msg_area("fido", AREA_ECHO);
  env.cfg.cfg.reply_link_mode = 0;
  const uint32_t t = post(f, m, "x\r");
  const uint32_t c1 = post(f, m, "x\r");
  f.driver->scan();
  SaveStoredHeader(f, t, KMSG_KEEP, [&](KMsg& s) { s.replies[0] = c1; });
  SaveStoredHeader(f, c1, KMSG_KEEP, [&](KMsg& s) { s.replies[0] = t; });
  ReaderMsg original;
  ASSERT_TRUE(AreaLoadMsg(f, original, t, 79, 0));
  EXPECT_EQ(FindReplyChainEnd(original), c1);
  write_reply(t, "in a loop");
  f.driver->scan();
  EXPECT_EQ(f.msgnos.count(), 3u);
}

// A reply the disk does not take is linked to nothing: the original keeps
// its header as it was.
TEST_F(Echomail, AReplyThatIsNotSavedIsLinkedToNothing) {
  Area& f = ready(msg_area("fido", AREA_ECHO));
  KMsg m{};
  std::strcpy(m.from_name, "Ann");
  std::strcpy(m.subject, "top");
  const uint32_t top = post(f, m, "x\r");
  f.driver->scan();
  const std::string file = dir + "/fido/" + std::to_string(top) + ".msg";
  const std::string before = ktr_test::read_file(file);
  ASSERT_FALSE(before.empty());
  // No file may grow past the original's size: its header can be written
  // again in place, the longer reply cannot be written at all.
  const int status = ktr_test::exit_status_under_file_size_limit(before.size(), [&] {
    write_reply(top, std::string(400, 'y'));
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ktr_test::read_file(file), before);
  f.driver->scan();
  EXPECT_EQ(f.msgnos.count(), 1u);
}

// A Squish header keeps nine reply numbers: a reply takes the first free
// one, and a reply beyond them is saved all the same, unlinked.
TEST_F(Echomail, SquishRepliesTakeTheFreeSlotsAndNoMore) {
  SquishInit(dir.c_str(), 0, 0, 1);
  env.cfg.cfg.reply_link_mode = 1;
  Area& a = env.area(std::make_unique<SquishArea>(), AREA_ECHO, "SQ");
  a.driver->msgbase_type = MT_SQUISH;
  a.driver->strings[kmb_area::STR_PATH] = dir + "/sq";
  ready(open(a));
  KMsg m{};
  std::strcpy(m.from_name, "Ann");
  std::strcpy(m.subject, "top");
  const uint32_t top = post(a, m, "x\r");
  a.driver->scan();
  SaveStoredHeader(a, top, KMSG_KEEP, [](KMsg& s) {
    for (uint32_t i = 0; i < 8; ++i) s.replies[i] = 1000 + i;
  });
  write_reply(top, "the ninth");
  a.driver->scan();
  ASSERT_EQ(a.msgnos.count(), 2u);
  const uint32_t ninth = a.msgnos.at(2);
  EXPECT_EQ(stored(a, top).header.replies[8], ninth);
  write_reply(top, "the tenth");
  a.driver->scan();
  ASSERT_EQ(a.msgnos.count(), 3u);
  const Stored after = stored(a, top);
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(after.header.replies[i], 1000 + i);
  EXPECT_EQ(after.header.replies[8], ninth);
  EXPECT_EQ(after.header.replies[9], 0u);
  EXPECT_NE(stored(a, a.msgnos.at(3)).text.find("the tenth"), std::string::npos);
  while (a.driver->refcount > 0) AreaClose(a);
  SquishExit();
}

class Netmail : public PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    AkaEntry main;
    main.addr = ftn_addr{2, 345, 6, 0};
    env.cfg.cfg.aka = {main};
    env.cfg.cfg.ask_delete_original = 0;
  }
  Area& netmail() {
    Area& a = msg_area("netmail", AREA_NET);
    a.driver->aka = ftn_addr{2, 345, 6, 0};
    AreaDefaultSettings(a);
    return a;
  }
};

TEST_F(Netmail, IntlPointsAndTheZoneGate) {
  const struct Case {
    int32_t intl, gate;
    uint32_t attrs;  // added through the area's default attributes
    const char* to;
    std::string intl_line;
    ftn_addr stored;
  } cases[] = {
      {2, 0, 0, "1:234/5", "\x01INTL 1:234/5 2:345/6", {1, 234, 5, 0}},
      {2, 0, 0, "2:234/5", "", {2, 234, 5, 0}},
      {1, 0, 0, "2:234/5", "\x01INTL 2:234/5 2:345/6", {2, 234, 5, 0}},
      {2, 1, 0, "1:234/5", "\x01INTL 1:234/5 2:345/6", {2, 2, 1, 0}},
      {2, 1, ATTR_DIR, "1:234/5", "\x01INTL 1:234/5 2:345/6", {1, 234, 5, 0}},
  };
  Area& a = netmail();
  uint32_t count = 0;
  for (const Case& c : cases) {
    env.cfg.cfg.use_intl = c.intl;
    env.cfg.cfg.zone_gate = c.gate;
    a.driver->default_attr.word[0] = ATTR_LOC | ATTR_PVT | c.attrs;
    AreaDefaultSettings(a);
    write_new("Bob", c.to, "Hi", "text");
    a.driver->scan();
    ASSERT_EQ(a.msgnos.count(), ++count) << c.to;
    Stored s = stored(a, a.msgnos.at(count));
    EXPECT_EQ(line_starting(s.text, "\x01INTL"), c.intl_line) << c.to << " " << c.gate;
    EXPECT_EQ(s.header.dest_stored.net, c.stored.net) << c.to << " " << c.gate;
    EXPECT_EQ(s.header.dest_stored.node, c.stored.node) << c.to << " " << c.gate;
  }
  EXPECT_EQ(errorlevel & 2, 2);
}

TEST_F(Netmail, APointWithAPointNetIsStoredUnderItWithoutFmpt) {
  AkaEntry point;
  point.addr = ftn_addr{2, 345, 6, 7};
  point.number = 999;
  env.cfg.cfg.aka = {point};
  Area& a = msg_area("netmail", AREA_NET);
  a.driver->aka = point.addr;
  AreaDefaultSettings(a);
  write_new("Bob", "2:345/1", "Hi", "text");
  a.driver->scan();
  Stored s = stored(a, a.msgnos.at(1));
  EXPECT_EQ(s.header.orig_stored.net, 999);
  EXPECT_EQ(s.header.orig_stored.node, 7);
  EXPECT_EQ(line_starting(s.text, "\x01" "FMPT"), "");
  // Without a point net the point writes an FMPT line.
  env.cfg.cfg.aka[0].number = 0;
  AreaDefaultSettings(a);
  write_new("Bob", "2:345/1", "Hi", "text");
  a.driver->scan();
  EXPECT_EQ(line_starting(stored(a, a.msgnos.at(2)).text, "\x01" "FMPT"), "\x01" "FMPT 7");
}

// Who a reply goes to by its command: the sender for a reply or a quote,
// the original's addressee for a comment, and for a comment on a forward
// the forward's first sender, with its subject and MSGID.
TEST_F(Netmail, RepliesQuotesAndCommentsGoWhereTheirCommandSays) {
  Area& a = netmail();
  KMsg m{};
  std::strcpy(m.from_name, "Ann Sender");
  std::strcpy(m.to_name, "Bob Addressee");
  std::strcpy(m.subject, "Question");
  m.orig = m.orig_stored = ftn_addr{2, 200, 2, 0};
  m.dest = m.dest_stored = ftn_addr{2, 200, 3, 0};
  const uint32_t plain = post(a, m, "\x01MSGID: 2:200/2 0badcafe\rWhat?\r");
  std::strcpy(m.subject, "Fwd: First words");
  const uint32_t forward = post(a, m,
                                "\x01MSGID: 2:200/2 0badcafe\r\x01" "FWDFROM Carl First\r\x01" "FWDORIG 2:333/3\r"
                                "\x01" "FWDTO Dora\r\x01" "FWDDEST 2:444/4\r\x01" "FWDSUBJ First words\r"
                                "\x01" "FWDMSGID 2:333/3 12345678\r" "What?\r");
  a.driver->scan();
  const struct Case {
    uint32_t original;
    void (*command)();
    const char* to;
    ftn_addr dest;
    const char* subject;
    const char* reply;
  } cases[] = {
      {plain, ReplyMsg, "Ann Sender", {2, 200, 2, 0}, "Question", "2:200/2 0badcafe"},
      {plain, QuoteMsg, "Ann Sender", {2, 200, 2, 0}, "Question", "2:200/2 0badcafe"},
      {plain, CommentMsg, "Bob Addressee", {2, 200, 3, 0}, "Question", "2:200/2 0badcafe"},
      {forward, ReplyMsg, "Ann Sender", {2, 200, 2, 0}, "Fwd: First words", "2:200/2 0badcafe"},
      {forward, CommentMsg, "Carl First", {2, 333, 3, 0}, "First words", "2:333/3 12345678"},
  };
  for (const Case& c : cases) {
    write_reply(c.original, "An answer", c.command);
    a.driver->scan();
    const Stored r = stored(a, a.msgnos.at(a.msgnos.count()));
    EXPECT_STREQ(r.header.to_name, c.to) << c.to;
    EXPECT_EQ(r.header.dest_stored.net, c.dest.net) << c.to;
    EXPECT_EQ(r.header.dest_stored.node, c.dest.node) << c.to;
    EXPECT_STREQ(r.header.subject, c.subject) << c.to;
    EXPECT_EQ(line_starting(r.text, "\x01REPLY: "), std::string("\x01REPLY: ") + c.reply) << c.to;
  }
}

TEST_F(Netmail, CrashAndDirectInJamGiveFlagsDir) {
  Area& a = jam_area("jnet", AREA_NET);
  a.driver->aka = ftn_addr{2, 345, 6, 0};
  a.driver->default_attr.word[0] = ATTR_LOC | ATTR_CRA | ATTR_DIR;
  AreaDefaultSettings(a);
  write_new("Bob", "2:345/1", "Hi", "text");
  a.driver->scan();
  EXPECT_EQ(line_starting(stored(a, a.msgnos.at(1)).text, "\x01" "FLAGS"), "\x01" "FLAGS DIR");
}

class Crosspost : public PostingTest {};

// The worked example: "XC: ECHO1, #ECHO2, UNKNOWN" typed in ECHO0.
TEST_F(Crosspost, SavedInEveryNamedAreaWithItsNotes) {
  Area& e1 = listed_area("echo1", AREA_ECHO);
  Area& e2 = listed_area("echo2", AREA_ECHO);
  Area& e0 = listed_area("echo0", AREA_ECHO);
  write_new("", "", "Everywhere", "Body text\nXC: ECHO1, #ECHO2, UNKNOWN");
  std::set<std::string> msgids;
  std::vector<std::string> bodies;
  for (Area* a : {&e0, &e2, &e1}) {
    a->driver->scan();
    ASSERT_EQ(a->msgnos.count(), 1u) << a->driver->echo_id();
    Stored s = stored(*a, a->msgnos.at(1));
    msgids.insert(line_starting(s.text, "\x01MSGID: "));
    bodies.push_back(s.text);
    EXPECT_EQ(s.text.find("XC:"), std::string::npos);
    EXPECT_NE(s.text.find("Body text\r* Crossposted in ECHO0\r* Crossposted in ECHO1\r"), std::string::npos)
        << s.text;
    EXPECT_EQ(s.text.find("ECHO2\r"), std::string::npos);
    EXPECT_EQ(line_starting(s.text, " * Origin: "), " * Origin: Test origin (2:200/1)");
  }
  EXPECT_EQ(msgids.size(), 3u);
  EXPECT_EQ(AA, &e0);
}

}  // namespace

namespace {

class Change : public PostingTest {
 protected:
  // A message of `from` in `a` with `text`, unsent.
  uint32_t existing(Area& a, const char* from, const std::string& text) {
    KMsg m{};
    std::strcpy(m.from_name, from);
    std::strcpy(m.to_name, "All");
    std::strcpy(m.subject, "Subject");
    m.orig = m.orig_stored = ftn_addr{2, 200, 1, 0};
    m.attr.word[0] = ATTR_LOC | ATTR_UNS;
    m.written = 1700000000;
    const uint32_t n = post(a, m, text);
    a.driver->scan();
    return n;
  }
  // A *.MSG echo message without a high-water mark counts as sent: the
  // change asks once more (Enter: yes).
  void change(Area& a, uint32_t n) {
    ReaderMsg current;
    ASSERT_TRUE(AreaLoadMsg(a, current, n, 79, 0));
    reader_msg = &current;
    ChangeMsg();
    reader_msg = nullptr;
    a.driver->scan();
  }
};

// The lines the view hides are kept: nothing else would write them back.
TEST_F(Change, KeepsTheControlLinesTheEditorNeverShows) {
  Area& a = ready(msg_area("echo", AREA_ECHO));
  const uint32_t n = existing(a, "Test User",
                              "\x01MSGID: 2:200/1 11111111\r\x01TZUTC: 0100\r\x01REPLYADDR joe@example.org\r"
                              "Old text\r--- old\r * Origin: Test origin (2:200/1)\r"
                              "\x01Via 2:200/1 @20261226.120000 crashmail\r");
  keys({KEY_ENTER, KEY_ENTER});
  edit_and_save("New ");
  change(a, n);
  ASSERT_EQ(a.msgnos.count(), 1u);
  const std::string text = stored(a, n).text;
  EXPECT_NE(text.find("\x01TZUTC: 0100\r"), std::string::npos) << text;
  EXPECT_NE(text.find("\x01REPLYADDR joe@example.org\r"), std::string::npos) << text;
  EXPECT_NE(text.find("\x01Via 2:200/1 @20261226.120000 crashmail\r"), std::string::npos) << text;
  EXPECT_NE(text.find("New Old text\r"), std::string::npos) << text;
  EXPECT_EQ(text.find("11111111"), std::string::npos);
  EXPECT_EQ(line_starting(text, "--- "), "--- old");
}

// An XC line in a received message that is being changed is not the user's
// own wish: the crosspost is asked for first.
TEST_F(Change, AnXcLineTheUserDidNotTypeIsAskedFor) {
  Area& e1 = listed_area("echo1", AREA_ECHO);
  Area& e0 = listed_area("echo0", AREA_ECHO);
  for (const char answer : {'n', 'y'}) {
    const uint32_t n = existing(e0, "Ann Other", "Hello\rXC: ECHO1\r");
    keys({'y', KEY_ENTER, KEY_ENTER});  // change another's (sent) message: yes
    keys({KEY_ENTER, KEY_ALT_S});
    keys({static_cast<kkey>(answer), KEY_ENTER});  // crosspost? then save
    change(e0, n);
    e1.driver->scan();
    if (answer == 'n') {
      EXPECT_EQ(e1.msgnos.count(), 0u);
      EXPECT_NE(stored(e0, n).text.find("XC: ECHO1\r"), std::string::npos);
    } else {
      EXPECT_EQ(e1.msgnos.count(), 1u);
    }
  }
}

TEST_F(Change, AQuickExternalEditIsNotTakenForNoEdit) {
  Area& a = ready(msg_area("echo", AREA_ECHO));
  env.cfg.edit.flags = static_cast<uint16_t>(env.cfg.edit.flags & ~EDIT_PREFER_INTERNAL);
  // The same size and, most likely, the same second as before: only the
  // time in nanoseconds (and the file's identity) tell the edit.
  const std::string sed = "sed -i s/old/new/ @file";
  const struct Case {
    std::string command;
    const char* want;
  } cases[] = {{sed, "new text\r"}, {"true @file", "old text\r"}};
  for (const Case& c : cases) {
    env.cfg.edit.texts.change(env.cfg.edit.editor_cmd, c.command.c_str());
    const uint32_t n = existing(a, "Test User", "old text\r");
    keys({KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});  // sent: yes; subject, the external editor, save
    change(a, n);
    const std::string text = stored(a, n).text;
    EXPECT_NE(text.find(c.want), std::string::npos) << c.command << ": " << text;
  }
}

// The editor's command is split into words before the file's name goes in,
// and runs without a shell: a home directory with blanks, quotes and shell
// syntax in its name stays one argument and runs nothing.
TEST_F(Change, TheExternalEditorGetsTheFileAsOneArgument) {
  Area& a = ready(msg_area("echo", AREA_ECHO));
  env.cfg.edit.flags = static_cast<uint16_t>(env.cfg.edit.flags & ~EDIT_PREFER_INTERNAL);
  const std::string home = dir + "/a home; touch ran '$(touch ran)' \"x\"/";
  std::filesystem::create_directories(home);
  const std::string saved_home = env.cfg.cfg.home_dir;
  env.cfg.cfg.home_dir = home;
  env.cfg.edit.texts.change(env.cfg.edit.editor_cmd, "sed -i \"s/old/new one/\" @file");
  const uint32_t n = existing(a, "Test User", "old text\r");
  keys({KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
  change(a, n);
  env.cfg.cfg.home_dir = saved_home;
  EXPECT_NE(stored(a, n).text.find("new one text\r"), std::string::npos) << stored(a, n).text;
  EXPECT_TRUE(std::filesystem::exists(home + "KESTRO.MSG"));
  EXPECT_FALSE(std::filesystem::exists("ran"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/ran"));
}

// The external editor's file has the recovery file's name: an unfinished
// message there is moved aside first, never written over.
TEST_F(Change, TheExternalEditorNeverWritesOverAnUnfinishedMessage) {
  Area& a = ready(msg_area("echo", AREA_ECHO));
  env.cfg.edit.flags = static_cast<uint16_t>(env.cfg.edit.flags & ~EDIT_PREFER_INTERNAL);
  env.cfg.edit.texts.change(env.cfg.edit.editor_cmd, "sed -i s/old/new/ @file");
  const std::string unfinished = std::string(kUnfinishedMarker) + "\r\nthe only copy\r\n";
  ktr_test::write_file(dir + "/KESTRO.MSG", unfinished);
  const uint32_t n = existing(a, "Test User", "old text\r");
  keys({KEY_ENTER, KEY_ENTER, KEY_ENTER, KEY_ENTER});
  change(a, n);
  EXPECT_NE(stored(a, n).text.find("new text\r"), std::string::npos);
  EXPECT_EQ(ktr_test::read_file(dir + "/KESTRO.001"), unfinished);
}

}  // namespace
