// Control lines: which lines the kludge tables recognise, what their values
// fill, and where the scan finds tagline, tearline and origin.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/util/attr.h"
#include "message/control_lines.h"
#include "message/control_values.h"
#include "message/kludge_tables.h"
#include "tests/message/message_test_env.h"

using namespace line_type;

namespace {

using ktr_test::ReaderEnv;

// The first line of a message formatted from `text` (wide enough to stay
// whole).
struct Classified {
  uint32_t type;
  uint32_t kludge;
};
Classified first_line(ReaderEnv& env, ReaderMsg& m, const std::string& text) {
  // The width of 200 keeps a long control line from wrapping, so the head of the list is the whole
  // tested line and its bits are not those of a fragment.
  env.format(m, text + "\rbody\r", 200);
  return {m.line_list->type, m.line_list->kludge};
}

TEST(ControlLines, KeywordsByTable) {
  ReaderEnv env;
  // The names must be set before the lines are formatted, since that is when they are looked up;
  // XKLUDGE: would otherwise be hidden like UNKNOWN:.
  env.cfg.cfg.kludge_names = {"XKL"};
  const struct Case {
    const char* text;
    uint32_t type_bits;  // LINE_KLUD or LINE_HIDD
    uint32_t kludge;
  } cases[] = {
      {"\x01MSGID: 2:1/2 12345678", LINE_KLUD, KLUD_MSGID},
      {"\x01msgid: 2:1/2 12345678", LINE_HIDD, 0},  // the FTN tables keep case
      {"\x01Via 2:1/2 @20260101", LINE_KLUD, 0},
      {"\x01VIA 2:1/2 @20260101", LINE_KLUD, 0},
      {"\x01via 2:1/2 @20260101", LINE_KLUD, 0},
      {"\x01RFC-Message-ID: <a@b>", LINE_KLUD, KLUD_RFC},
      {"\x01RFC", LINE_HIDD, 0},
      {"\x01XKLUDGE: anything", LINE_KLUD, 0},  // a user kludge name is a prefix
      {"\x01UNKNOWN: value", LINE_HIDD, 0},
      {"\x01" "FLAGS DIR", LINE_KLUD, KLUD_FLAGS},
      {"\x01PATH: 1/2", LINE_KLUD, KLUD_PATH},
      {"SEEN-BY: 1/2 3", LINE_KLUD, KLUD_SEENBY},
      {"AREA:TEST.AREA", LINE_KLUD, 0},
  };
  for (const Case& c : cases) {
    // A fresh message for each case keeps values that one control line stored from reaching the
    // next case.
    ReaderMsg m;
    const Classified got = first_line(env, m, c.text);
    // Other type bits may be set as well, so the comparison is limited to the two that tell a
    // recognised line from a hidden one.
    EXPECT_EQ(got.type & (LINE_KLUD | LINE_HIDD), c.type_bits) << c.text;
    EXPECT_EQ(got.kludge, c.kludge) << c.text;
  }
}

TEST(ControlLines, FromHeaderAgainstTheMailboxLine) {
  ReaderEnv env;
  ReaderMsg m;
  // Each later AddLine gets the line before it, so the one FreeLines call on this head at the end
  // covers the whole chain.
  Line* l = AddLine(nullptr, "From: a@b");
  EXPECT_EQ(ClassifyKludge(m, l, l->txt, 1, KLUDGE_GROUP_RFC), 0x4018u);
  // The character after the word decides: with a colon From is a header, with a blank it is a
  // mailbox separator and gets a code of its own.
  Line* mbox = AddLine(l, "From a@b Thu Jan  1 00:00:00 2026");
  EXPECT_EQ(ClassifyKludge(m, mbox, mbox->txt, 1, KLUDGE_GROUP_RFC), 0x4019u);
  Line* x = AddLine(mbox, "X-Whatever: 1");
  EXPECT_EQ(ClassifyKludge(m, x, x->txt, 1, KLUDGE_GROUP_RFC), KLUDGE_X_HEADER);
  // The group chooses which tables are searched: the same X- line is a known kind of header for
  // RFC but merely an unknown word with a colon for FTN.
  EXPECT_EQ(ClassifyKludge(m, x, x->txt, 1, KLUDGE_GROUP_FTN), KLUDGE_UNKNOWN_COLON);
  Line* t = AddLine(x, "plain words");
  EXPECT_EQ(ClassifyKludge(m, t, t->txt, 1, KLUDGE_GROUP_ALL), KLUDGE_NONE);
  // A line that matches nothing must keep its type, or body text would vanish together with the
  // kludges.
  EXPECT_EQ(t->type & LINE_KLUD, 0u);
  FreeLines(l);
}

TEST(ControlLines, ValuesReachTheirFields) {
  ReaderEnv env;
  env.plain_area(AREA_NET);
  ReaderMsg m;
  // INTL names the destination first and the origin second. FMPT stands before it and TOPT after
  // it, so the points have to survive in either order: INTL may set zone, net and node but must
  // not clear a point already read.
  env.format(m,
             "\x01" "FMPT 7\r\x01INTL 2:345/6 1:234/5\r\x01TOPT 9\r\x01PID: KTR2 3.00\r"
             "\x01REPLYADDR a@b.c\r\x01REPLYTO 2:2/0 UUCP\r\x01" "FWDFROM Someone\r\x01" "FWDAREA FIDO\r"
             "\x01GIF: PICTURE1X\r\x01" "Date: yesterday\rtext\r",
             200);
  EXPECT_EQ(m.dest_stored, (ftn_addr{2, 345, 6, 9}));
  EXPECT_EQ(m.orig_stored, (ftn_addr{1, 234, 5, 7}));  // the points stay from FMPT and TOPT
  EXPECT_STREQ(m.pid, "KTR2 3.00");
  // The mark is a global, not a field of the message, so it describes the message formatted last
  // and has to be checked before the next format call.
  EXPECT_EQ(own_msg_mark, OWN_MSG_MARK);
  EXPECT_STREQ(m.replyaddr, "a@b.c");
  EXPECT_STREQ(m.replyto, "2:2/0 UUCP");
  EXPECT_STREQ(m.fwdfrom, "Someone");
  EXPECT_STREQ(m.fwdarea, "FIDO");
  EXPECT_STREQ(m.gif_name, "PICTURE1");  // 8 characters
  EXPECT_EQ(m.line_list->kludge, KLUD_FMPT);

  ReaderMsg other;
  env.format(other, "\x01PID: Quillpad 1.1\rtext\r", 200);
  // A PID of another program puts the blank back; the mark left by the first message must not
  // stick.
  EXPECT_EQ(own_msg_mark, ' ');
}

TEST(ControlLines, WrappedValuesAreJoined) {
  ReaderEnv env;
  ReaderMsg m;
  // At width 20 both kludges wrap. The MSGID line has 24 characters and breaks at a blank, which
  // must come back in the value; the Message-ID alone has 24 characters, so it is cut inside the
  // word and must be joined without a blank.
  env.format(m, "\x01MSGID: 2:345/6 abcdef12\r\x01RFC-Message-ID: <abcdefghij@example.org>\rtext\r", 20);
  EXPECT_STREQ(m.msgid, "2:345/6 abcdef12");
  // This field is a pointer and may be null, hence the assertion before the string comparison.
  ASSERT_NE(m.messageid, nullptr);
  EXPECT_STREQ(m.messageid, "<abcdefghij@example.org>");
  EXPECT_EQ(m.msgid_addr, (ftn_addr{2, 345, 6, 0}));
  // The continuation of a wrapped kludge is a kludge as well.
  for (const Line* l = m.line_list; l && l->txt[0] != 't'; l = l->next) EXPECT_TRUE(l->type & LINE_KLUD) << l->txt;
}

TEST(ControlLines, RfcHeadersAndTheStoreFlag) {
  ReaderEnv env;
  ReaderMsg m;
  env.format(m,
             "\x01" "From: \"Jane Doe\" <jane@example.org>\r\x01To: a@b.c, d@e.f\r\x01Subject: Hello\r"
             "\x01Reply-To: list@example.org\rtext\r",
             200);
  // From is split into address and real name, while To keeps just the first address of its list.
  EXPECT_STREQ(m.ifrom, "jane@example.org");
  EXPECT_STREQ(m.realfrom, "Jane Doe");
  EXPECT_STREQ(m.ito, "a@b.c");
  EXPECT_STREQ(m.subject, "Hello");
  EXPECT_STREQ(m.ireplyto, "list@example.org");

  ReaderMsg quiet;
  // The flag has to be set before formatting, because it decides whether the From and PID values
  // are stored. The lines themselves are still classified as kludges, which the last check of this
  // test confirms.
  quiet.attr.word[1] = ATTR1_TOU;
  env.format(quiet, "\x01" "From: jane@example.org\r\x01Reply-To: list@example.org\r\x01PID: KTR2 x\rtext\r", 200);
  EXPECT_STREQ(quiet.ifrom, "");
  EXPECT_STREQ(quiet.pid, "");
  EXPECT_STREQ(quiet.ireplyto, "list@example.org");  // stored whatever the flag says
  EXPECT_TRUE(quiet.line_list->type & LINE_KLUD);
}

// A sender's FLAGS words are shown, never merged into the attributes that
// a save stores: FLAGS DEL would delete the message in JAM.
TEST(ControlLines, FlagsAreDisplayWordsOnly) {
  ReaderEnv env;
  ReaderMsg m;
  env.format(m, "\x01" "FLAGS DEL LOK KFS TFS K/S LOCKED\rtext\r", 200);
  EXPECT_EQ(m.attr.word[0], 0u);
  EXPECT_EQ(m.attr.word[1], 0u);
  // The recognised words land in two attribute words: LOK, KFS, TFS and K/S in the first, DEL in
  // the second.
  EXPECT_EQ(m.kludge_flags.word[0], ATTR_LOK | ATTR_KFS | ATTR_TFS | ATTR_KS);
  EXPECT_EQ(m.kludge_flags.word[1], ATTR1_DEL);  // "LOCKED" is no word of its own
}

TEST(ControlLines, MsgidOriginInNetmailAndEchomail) {
  ReaderEnv env;
  const std::string text = "\x01MSGID: 2:345/6.7 1234abcd\rtext\r";
  {
    env.plain_area(AREA_NET);
    ReaderMsg m;
    m.orig_stored = ftn_addr{2, 200, 1, 0};  // the address the mail came by
    // In netmail an address that is already set wins over the MSGID; the second message, which
    // starts without one, takes 2:345/6.7 from it.
    env.format(m, text, 80);
    EXPECT_EQ(m.orig_stored, (ftn_addr{2, 200, 1, 0}));
    ReaderMsg none;
    env.format(none, text, 80);
    EXPECT_EQ(none.orig_stored, (ftn_addr{2, 345, 6, 7}));
  }
  {
    env.plain_area(AREA_ECHO);
    ReaderMsg m;
    m.orig_stored = ftn_addr{2, 200, 1, 0};
    env.format(m, text, 80);
    // In echomail it is the other way round: the MSGID replaces the address that was set before
    // formatting.
    EXPECT_EQ(m.orig_stored, (ftn_addr{2, 345, 6, 7}));
    // Without a MSGID the origin line gives it; a destination zone 0 takes
    // the origin's.
    ReaderMsg o;
    env.format(o, "text\r--- x\r * Origin: Somewhere (2:333/4.5)\r", 80);
    EXPECT_EQ(o.orig_stored, (ftn_addr{2, 333, 4, 5}));
    EXPECT_EQ(o.dest_stored.zone, 2);
  }
  {
    env.plain_area(AREA_NET);
    ReaderMsg m;
    env.format(m, "\x01MSGTO: 3:4/5@other\rtext\r", 80);
    // The part after the @ is split off into the domain field and the address gets point 0.
    EXPECT_EQ(m.dest_stored, (ftn_addr{3, 4, 5, 0}));
    EXPECT_STREQ(m.dest_domain, "other");
  }
}

TEST(ControlLines, TaglineTearlineAndOriginPlacement) {
  ReaderEnv env;
  const struct Case {
    const char* what;
    std::string text;
    std::string tagline, tearline, origin;
    // One entry for each formatted line, the control lines included. No text here reaches the
    // width of 200, so raw lines and entries correspond one to one.
    std::vector<uint32_t> marks;  // LINE_TAGL, LINE_TEAR, LINE_ORIG of each line; 0 none
  } cases[] = {
      {"tagline above the tearline", "body\r... tag line \r--- Editor 1\r * Origin: Home (1:2/3)\r", "tag line",
       "Editor 1", "Home (1:2/3)", {0, LINE_TAGL, LINE_TEAR, LINE_ORIG}},
      {"tagline as the last line", "body\r___ last words\r", "last words", "", "", {0, LINE_TAGL}},
      {"three dots elsewhere are text", "... not a tagline\rbody\r", "", "", "", {0, 0}},
      {"the lowest tearline counts", "body\r--- first\rmore\r---\r", "", "", "", {0, 0, 0, LINE_TEAR}},
      {"an origin before SEEN-BY keeps its text", "x\r * Origin: A (1:2/3)\rSEEN-BY: 2/3\r", "", "",
       "A (1:2/3)", {0, LINE_ORIG, 0}},
      {"an origin takes the line after it", "x\r * Origin: Long name\r(1:2/3)\r", "", "", "Long name(1:2/3)",
       {0, LINE_ORIG, LINE_ORIG}},
      {"a tagline above the origin", "x\r...tag\r * Origin: O (1:2/3)\r", "tag", "", "O (1:2/3)",
       {0, LINE_TAGL, LINE_ORIG}},
  };
  for (const Case& c : cases) {
    ReaderMsg m;
    env.format(m, c.text, 200);
    EXPECT_STREQ(m.tagline, c.tagline.c_str()) << c.what;
    // The lowest tearline counts even when it is bare: in that case the field is empty and does
    // not fall back to "first" from the line above.
    EXPECT_STREQ(m.tearline, c.tearline.c_str()) << c.what;
    EXPECT_STREQ(m.origin, c.origin.c_str()) << c.what;
    const std::vector<ktr_test::ShownLine> lines = ktr_test::all_lines(m);
    // The sizes must agree before the loop, which uses the same index for both vectors.
    ASSERT_EQ(lines.size(), c.marks.size()) << c.what;
    for (size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(lines[i].type & (LINE_TAGL | LINE_TEAR | LINE_ORIG), c.marks[i]) << c.what << " line " << i;
  }
}

TEST(ControlLines, EveryTearlineCountsForTheOwnMark) {
  ReaderEnv env;
  ReaderMsg m;
  env.format(m, "body\r--- KTR2 3.00\rmore\r--- Other 1.0\r", 200);
  EXPECT_STREQ(m.tearline, "Other 1.0");
  // The upper tearline sets the mark although the field holds the lower one, so the mark cannot be
  // worked out from m.tearline afterwards.
  EXPECT_EQ(own_msg_mark, OWN_MSG_MARK);
}

}  // namespace
