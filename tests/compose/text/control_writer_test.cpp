// The control lines, tearline and origin that a message being saved gets,
// and the MSGID numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "compose/control_writer.h"
#include "compose/text_services.h"
#include "foundation/util/dates.h"
#include "foundation/util/mem_alloc.h"
#include "foundation/util/strings.h"
#include "message/line_list.h"
#include "message/reader_msg.h"
#include "tests/compose/compose_env.h"
#include "tests/support/file_bytes.h"

namespace {

using ReaderEnv = ktr_test::ComposeEnv;

std::vector<std::string> texts(const ReaderMsg& m) { return ktr_test::line_texts(m); }

// Goes by the kludge flag on each line, not by its first byte, and keeps the list order. Tests can
// therefore count repeated control lines and index into them. The texts still carry their leading
// \x01.
std::vector<std::string> kludges(const ReaderMsg& m) {
  std::vector<std::string> out;
  for (const Line* l = m.line_list; l; l = l->next)
    if (l->kludge) out.push_back(l->txt);
  return out;
}

// Compares the whole line, so an expected control line must be given with its \x01 and nothing may
// follow the expected text.
bool has_line(const ReaderMsg& m, const std::string& text) {
  for (const Line* l = m.line_list; l; l = l->next)
    if (text == l->txt) return true;
  return false;
}

// rfind with position 0 matches only at the start of the line, so the prefix further along a line
// does not count.
bool has_prefix(const ReaderMsg& m, const std::string& prefix) {
  for (const Line* l = m.line_list; l; l = l->next)
    if (std::string(l->txt).rfind(prefix, 0) == 0) return true;
  return false;
}

// An area of `kind` written from our one address, 2:345/6.
class FromOurAddress : public ::testing::Test {
 protected:
  // The address goes into both the address list and the area before AreaDefaultSettings runs on
  // the current area, so the area's settings are made with the address already in place.
  void area(uint32_t kind, const char* name) {
    AkaEntry main;
    main.addr = ftn_addr{2, 345, 6, 0};
    env.cfg.cfg.aka = {main};
    env.plain_area(kind, name).driver->aka = main.addr;
    AreaDefaultSettings(*AA);
  }
  ReaderEnv env;
};

class Netmail : public FromOurAddress {
 protected:
  void SetUp() override { area(AREA_NET, "NETMAIL"); }
  // Sets the shown and the stored addresses alike. A test that needs them to differ changes
  // orig_stored afterwards.
  void message(ReaderMsg& m, ftn_addr from, ftn_addr to, const std::string& text = "Hello\r") {
    env.format(m, text, 79);
    m.orig = m.orig_stored = from;
    m.dest = m.dest_stored = to;
  }
};

// With setting 2 the line appears only when the zones differ: from 2:345/6 to 1:234/5 it is
// written, to 2:234/5 it is not. Setting 1 writes it even within zone 2, and setting 0 leaves it
// out even between zones. The destination comes first in the line, then the sender.
TEST_F(Netmail, IntlByTheSettingAndTheZones) {
  const struct Case {
    int32_t setting;
    ftn_addr to;
    const char* intl;  // null: none
  } cases[] = {
      {2, {1, 234, 5, 0}, "\x01INTL 1:234/5 2:345/6"},
      {2, {2, 234, 5, 0}, nullptr},
      {1, {2, 234, 5, 0}, "\x01INTL 2:234/5 2:345/6"},
      {0, {1, 234, 5, 0}, nullptr},
  };
  for (const Case& c : cases) {
    env.cfg.cfg.use_intl = c.setting;
    ReaderMsg m;
    message(m, {2, 345, 6, 0}, c.to);
    WriteControlLines(256, m);
    // The prefix check also covers the cases that expect no line; the exact text is compared only
    // where one is due.
    EXPECT_EQ(has_prefix(m, "\x01INTL"), c.intl != nullptr) << c.setting;
    if (c.intl) {
      EXPECT_TRUE(has_line(m, c.intl)) << c.setting;
    }
  }
}

// A netmail to an Internet name: the address line for the gate is the
// template's, and it stays the first text line, once, however often the
// control lines are written.
TEST_F(Netmail, AnInternetNameKeepsTheTemplatesAddressLineOnce) {
  ReaderMsg m;
  message(m, {2, 345, 6, 0}, {2, 345, 50, 0}, "To: joe@example.org\r\rHello\r");
  std::strcpy(m.to_name, "UUCP");
  std::strcpy(m.ito, "joe@example.org");
  std::strcpy(m.replyaddr, "joe@example.org");
  WriteControlLines(256, m);
  WriteControlLines(256, m);
  std::vector<std::string> shown;
  for (const Line* l = m.line_list; l; l = l->next)
    if (l->txt[0] != '\x01') shown.push_back(l->txt);
  EXPECT_EQ(shown, (std::vector<std::string>{"To: joe@example.org", "", "Hello"}));
  // Without one the control lines add none.
  ReaderMsg plain;
  message(plain, {2, 345, 6, 0}, {2, 345, 50, 0});
  std::strcpy(plain.ito, "joe@example.org");
  WriteControlLines(256, plain);
  EXPECT_FALSE(has_prefix(plain, "To: "));
}

TEST_F(Netmail, PointsFakenetAndFlags) {
  ReaderMsg m;
  // Our point 7 must end up in FMPT and the addressee's point 3 in TOPT.
  message(m, {2, 345, 6, 7}, {1, 234, 5, 3});
  WriteControlLines(256, m);
  EXPECT_TRUE(has_line(m, "\x01TOPT 3"));
  // The literal is split because a hex escape takes every hex digit that follows: "\x01F" would be
  // read as one escape. TOPT needs no split, since T is not a hex digit.
  EXPECT_TRUE(has_line(m, "\x01" "FMPT 7"));
  // Stored under its point net the point writes no FMPT.
  ReaderMsg f;
  message(f, {2, 345, 6, 7}, {1, 234, 5, 0});
  // orig still has point 7, so the stored address alone makes the difference here.
  f.orig_stored = ftn_addr{2, 999, 7, 0};
  WriteControlLines(256, f);
  EXPECT_FALSE(has_prefix(f, "\x01" "FMPT"));

  ReaderMsg g;
  message(g, {2, 345, 6, 0}, {2, 234, 5, 0});
  // The same three bits give different lines by base type: JAM names only DIR, Hudson names HLD
  // and DIR. Crash is in neither, so with ATTR_CRA alone there is no FLAGS line. The message is
  // reused for all three calls, so the last check also proves that the FLAGS line of an earlier
  // call is taken out.
  g.attr.word[0] = ATTR_CRA | ATTR_DIR | ATTR_HLD;
  AA->driver->msgbase_type = MT_JAM;
  WriteControlLines(256, g);
  EXPECT_TRUE(has_line(g, "\x01" "FLAGS DIR"));
  AA->driver->msgbase_type = MT_HUDSON;
  WriteControlLines(256, g);
  EXPECT_TRUE(has_line(g, "\x01" "FLAGS HLD DIR"));
  g.attr.word[0] = ATTR_CRA;
  WriteControlLines(256, g);
  EXPECT_FALSE(has_prefix(g, "\x01" "FLAGS"));
}

TEST_F(Netmail, WrittenTwiceLeavesOneSetAndForwardsDropThePath) {
  ReaderMsg m;
  // The text arrives with another program's MSGID and PID, so the counts below cover both those
  // lines and the ones from the first of the two calls.
  env.format(m, "\x01MSGID: 1:1/1 11111111\r\x01PID: Other 1\rtext\r\x01PATH: 1/1\rSEEN-BY: 1/1\r", 79);
  m.orig = m.orig_stored = ftn_addr{2, 345, 6, 0};
  // Zone 1 against our zone 2 makes an INTL line due, so that it can be counted as well.
  m.dest = m.dest_stored = ftn_addr{1, 234, 5, 0};
  WriteControlLines(256, m);
  WriteControlLines(256, m);
  const auto k = kludges(m);
  int msgids = 0, pids = 0, intls = 0;
  for (const std::string& s : k) {
    // Each comparison adds 0 or 1. A count of 1 means the line is neither doubled nor lost, but
    // does not tell whose value it holds.
    msgids += s.rfind("\x01MSGID:", 0) == 0;
    pids += s.rfind("\x01PID:", 0) == 0;
    intls += s.rfind("\x01INTL", 0) == 0;
  }
  EXPECT_EQ(msgids, 1);
  EXPECT_EQ(pids, 1);
  EXPECT_EQ(intls, 1);
  EXPECT_TRUE(has_line(m, "\x01PATH: 1/1"));
  // Mode 256 left the PATH line in place; mode 103 on the same message removes it and the SEEN-BY
  // line but must keep the body.
  WriteControlLines(103, m);
  EXPECT_FALSE(has_prefix(m, "\x01PATH"));
  EXPECT_FALSE(has_prefix(m, "SEEN-BY"));
  EXPECT_TRUE(has_line(m, "text"));
}

TEST_F(Netmail, ReceivedValuesCannotStartLinesOfTheirOwn) {
  ReaderMsg m;
  message(m, {2, 345, 6, 0}, {2, 234, 5, 0});
  // Each line-breaking or control character becomes one blank: "\r\x01" before FLAGS gives two
  // blanks, and "\n\x8D" before x gives two more. The rest of the value is kept.
  std::strcpy(m.replyid, "1:1/1 abc\r\x01" "FLAGS KFS\n\x8Dx");
  std::strcpy(m.fwdsubj, "sub\rject");
  // This is a global, so it is on for this one call only and does not carry over into later tests.
  fwd_kludges = 1;
  WriteControlLines(256, m);
  fwd_kludges = 0;
  EXPECT_TRUE(has_line(m, "\x01REPLY: 1:1/1 abc  FLAGS KFS  x"));
  EXPECT_TRUE(has_line(m, "\x01" "FWDSUBJ sub ject"));
  BuildRawMsgText(m);
  // The word FLAGS is still in the raw text as part of the REPLY line. What must not occur is \x01
  // directly before it, which would make it a control line.
  EXPECT_EQ(std::string(m.text).find("\x01" "FLAGS"), std::string::npos);
}

TEST(Msgid, SerialsRiseAcrossRunsWithinOneSecond) {
  ReaderEnv env;
  // The clock read before the serial: a second may pass while it is made.
  const uint32_t before = static_cast<uint32_t>(unix_now());
  const uint32_t a = NextMsgidSerial();
  const uint32_t b = NextMsgidSerial();
  EXPECT_EQ(b, a + 1);
  EXPECT_GE(a, before);
  // The file keeps the last serial handed out, here b, as eight lowercase hex digits and a line
  // feed. The next run continues from it.
  const std::string kept = ktr_test::read_file((env.cfg.dir / "KESTMSID.DAT").string());
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08x\n", b);
  EXPECT_EQ(kept, hex);
  // A serial far ahead of the clock (many messages in a short time) is
  // continued from, not from the clock.
  ktr_test::write_file((env.cfg.dir / "KESTMSID.DAT").string(), "fffffff0\n");
  // The stored value is 16 below the 32-bit limit, so one step up does not wrap to zero.
  EXPECT_EQ(NextMsgidSerial(), 0xfffffff1u);
}

TEST(Msgid, DamagedSerialFileFallsBackToTheClock) {
  ReaderEnv env;
  ktr_test::write_file((env.cfg.dir / "KESTMSID.DAT").string(), "zz");
  EXPECT_GE(NextMsgidSerial(), static_cast<uint32_t>(unix_now()));
}

class Echomail : public FromOurAddress {
 protected:
  void SetUp() override { area(AREA_ECHO, "ECHO0"); }
  void body(ReaderMsg& m, const std::string& text) {
    env.format(m, text, 79);
    m.orig = m.orig_stored = ftn_addr{2, 345, 6, 0};
  }
};

// A tearline that names the program makes a PID line needless. With empty_tearlines on, the
// program is named in PID instead.
TEST_F(Echomail, TearlinePidAndTheSeparator) {
  ReaderMsg m;
  body(m, "Text\r");
  strxcpy(m.tearline, "@longpid @version", sizeof m.tearline);
  AppendTearOrigin(256, m);
  WriteControlLines(256, m);
  const auto t = texts(m);
  EXPECT_TRUE(has_line(m, "--- Kestro/2 3.00.Alpha5"));
  EXPECT_FALSE(has_prefix(m, "\x01PID:"));
  ASSERT_GE(t.size(), 4u);
  // The message ends with the text, an empty separator, the tearline and the origin, so the text
  // is fourth from the end and the separator third.
  EXPECT_EQ(t[t.size() - 4], "Text");
  EXPECT_EQ(t[t.size() - 3], "");

  env.cfg.cfg.empty_tearlines = 1;
  ReaderMsg e;
  body(e, "===\r");
  AppendTearOrigin(256, e);
  WriteControlLines(256, e);
  EXPECT_TRUE(has_line(e, "\x01PID: KTR2 3.0.a5"));
  // Third from the end is the line just above the tearline. "===" stands there itself, while "--"
  // below still gets the empty line.
  EXPECT_EQ(texts(e)[texts(e).size() - 3], "===");  // no empty line after "==="
  ReaderMsg d;
  body(d, "--\r");
  AppendTearOrigin(256, d);
  EXPECT_EQ(texts(d)[texts(d).size() - 3], "");
}

TEST_F(Echomail, OriginStaysWithin79Columns) {
  ReaderMsg m;
  body(m, "Text\r");
  // The frame " * Origin: " takes 11 columns and " (2:345/6)" takes 10, which leaves 58 of the 70
  // letters. The address is kept whole, and "Net:" does not appear in the result.
  BuildOriginText(m, std::string(70, 'o').c_str(), "Net:");
  AppendTearOrigin(256, m);
  const std::string want = " * Origin: " + std::string(58, 'o') + " (2:345/6)";
  EXPECT_EQ(want.size(), 79u);
  EXPECT_TRUE(has_line(m, want));
  // Tokens in the origin are expanded before it is cut.
  env.settings().username = std::string(35, 'n');
  ReaderMsg t;
  body(t, "Text\r");
  // Unexpanded, the text has 47 characters and would fit beside the 21 of the frame. Expanded it
  // has 76, making 97 columns, so a cut made before the expansion would let the line grow too
  // long.
  BuildOriginText(t, (std::string(40, 'o') + " @cname").c_str(), "");
  AppendTearOrigin(256, t);
  for (const std::string& s : texts(t)) EXPECT_LE(s.size(), 79u);
}

TEST_F(Echomail, TokensAreExpandedOnceInTheMessagesLife) {
  env.settings().username = "Kim";
  ReaderMsg m;
  body(m, "Text\r");
  // The first pass turns this into "Kim @cname". A second pass over that result would give "Kim
  // Kim", which the repeated call below rules out.
  strxcpy(m.tearline, "@cname @@cname", sizeof m.tearline);
  strxcpy(m.subject, "@cname", sizeof m.subject);
  AppendTearOrigin(256, m);
  EXPECT_TRUE(has_line(m, "--- Kim @cname"));
  AppendTearOrigin(102, m);  // a crosspost writes the line again
  EXPECT_TRUE(has_line(m, "--- Kim @cname"));
}

TEST_F(Echomail, ClosingControlLinesStayLast) {
  ReaderMsg m;
  body(m, "Text\r--- old\r * Origin: old (1:1/1)\rSEEN-BY: 1/1\r\x01PATH: 1/1\r");
  strxcpy(m.tearline, "new", sizeof m.tearline);
  // Marks the tokens as already expanded, so "new" is taken as it stands.
  m.tokens_expanded = true;
  AppendTearOrigin(512, m);
  const auto t = texts(m);
  ASSERT_GE(t.size(), 5u);
  EXPECT_EQ(t[t.size() - 4], "--- new");
  // The old origin's text stays but its address becomes ours, while the old tearline is replaced
  // altogether. Both remain above SEEN-BY and PATH.
  EXPECT_EQ(t[t.size() - 3], " * Origin: old (2:345/6)");
  EXPECT_EQ(t[t.size() - 2], "SEEN-BY: 1/1");
}

TEST(RfcLines, NewsHeadersInOrderWithEnglishDate) {
  ReaderEnv env;
  env.plain_area(AREA_NEWS, "COMP.LANG");
  // Local day and month names are put in place to show that the Date header does not use them: it
  // must still say Mon and Jan.
  set_date_name_override(1, "Mo");
  set_date_name_override(14, "Jan.");
  ReaderMsg m;
  env.format(m, "Body\r", 79);
  std::strcpy(m.ifrom, "me@example.org");
  std::strcpy(m.from_name, "Me");
  std::strcpy(m.ito, "you@example.org");
  std::strcpy(m.subject, "Hi");
  // The first number is 1 January 2024, 00:00 UTC; seven days more give Monday the 8th.
  m.written = 1704067200 + 86400 * 7;  // Mon, 08 Jan 2024
  WriteControlLines(256, m);
  // The overrides outlast the message, so they are cleared before any check can end the test
  // early.
  clear_date_name_overrides();
  const auto k = kludges(m);
  std::vector<std::string> rfc;
  // MSGID and PID are left out so that the indexes below count the news headers alone.
  for (const std::string& s : k)
    if (s.rfind("\x01MSGID", 0) != 0 && s.rfind("\x01PID", 0) != 0) rfc.push_back(s);
  ASSERT_GE(rfc.size(), 6u);
  EXPECT_EQ(rfc[0], "\x01" "From: me@example.org (Me)");
  EXPECT_EQ(rfc[1], "\x01Newsgroups: comp.lang");
  EXPECT_EQ(rfc[2], "\x01Subject: Hi");
  EXPECT_EQ(rfc[3], "\x01" "Date: Mon, 08 Jan 2024 00:00:00 +0000");
  EXPECT_EQ(rfc[4], "\x01X-To: you@example.org");
  EXPECT_EQ(texts(m).back(), "Body");
}

// A cut References line would name another message: a long thread's is
// written whole.
TEST(RfcLines, ALongThreadsReferencesAreWrittenWhole) {
  ReaderEnv env;
  env.plain_area(AREA_NEWS, "COMP.LANG");
  ReaderMsg m;
  env.format(m, "Body\r", 79);
  std::string refs;
  // 300 ids make a value of 7389 characters, far beyond a normal line.
  for (int i = 0; i < 300; ++i) refs += (i ? " <" : "<") + std::to_string(i) + ".thread@example.org>";
  m.references = mem_strdup(refs.c_str(), __FILE__, __LINE__);
  WriteControlLines(256, m);
  const auto k = kludges(m);
  // Looks for the whole value in a single line of the list, so a wrapped or shortened one fails.
  EXPECT_NE(std::find(k.begin(), k.end(), "\x01References: " + refs), k.end()) << refs.size();
}

}  // namespace
