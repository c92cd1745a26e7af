// The SOUP import against packets the fixture script writes: each format
// of message file into the e-mail, news, mailing-list and fallback areas,
// the header lines made names, dates and control lines, and damaged and
// hostile packets that lose nothing and reach nothing outside the packet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/util/attr.h"
#include "foundation/util/dates.h"
#include "message/message_id.h"
#include "packets/soup_import.h"
#include "tests/packets/packet_site.h"

namespace {

namespace fs = std::filesystem;
using ktr_test::cr_lines;
using ktr_test::StoredMsg;

class SoupImport : public ktr_test::PacketSite {
 protected:
  void SetUp() override {
    PacketSite::SetUp();
    // The error window waits for a key or ten seconds: time passes at once.
    ktr_test::g_scan_clock_step = [] { ktr_test::g_scan_now_ms += 1000; };
  }
  // The e-mail area, two newsgroups, a mailing list and the fallback area
  // (all JAM), with the settings of the SOUP import.
  void configure(const std::string& more = "", bool fallback = true) {
    start("AREA EMAIL.BOX Mail J " + base("mail") + "\nAREA ALT.TEST News J " + base("news") +
              "\nAREA COMP.LANG.C C J " + base("c") + "\nAREA KTR.LIST List J " + base("list") +
              "\nAREA SOUP.BAD Bad J " + base("bad") + "\n",
          "SOUPINBOUNDPATH " + soup_in + "\nSOUPEMAILAREA email.box\nSOUPTOSSEDLIST " + site.path("toss.lst") +
              "\nMAILLISTENTRY KTR.LIST owner-ktr-list@lists.example.net list\n" +
              (fallback ? "SOUPDEFAULTAREA SOUP.BAD\n" : "") + more);
  }
  static std::string line_of(const StoredMsg& m, const std::string& prefix) {
    for (const std::string& l : cr_lines(m.text))
      if (l.rfind(prefix, 0) == 0) return l;
    return "";
  }
};

TEST_F(SoupImport, EveryFormatIntoItsArea) {
  configure("INETGATE 1:2/3\n");
  soup_packet("basic");
  EXPECT_EQ(ImportSoupPacket(), 6);

  const std::vector<StoredMsg> news = stored("ALT.TEST");
  ASSERT_EQ(news.size(), 2u);
  EXPECT_STREQ(news[0].header.from_name, "Ann Other");
  EXPECT_STREQ(news[0].header.to_name, "All");
  EXPECT_STREQ(news[0].header.subject, "Hello  world");  // folded: the blank stands twice
  EXPECT_EQ(news[0].header.written, static_cast<uint32_t>(fields_to_unix(2024, 0, 2, 10, 0, 1)));
  EXPECT_EQ(news[0].header.orig, (ftn_addr{1, 2, 3, 0}));
  const std::vector<std::string> l = cr_lines(news[0].text);
  ASSERT_GE(l.size(), 12u);
  EXPECT_EQ(l[0], "\x01REPLYTO 1:2/3 UUCP");
  EXPECT_EQ(l[1], "\x01REPLYADDR ann@example.com");
  EXPECT_EQ(l[2], "\x01" "From: Ann Other <ann@example.com>");
  EXPECT_EQ(l[4], "\x01Subject: Hello  world");
  EXPECT_EQ(l[8], MessageIdToMsgid("<news1@example.com>", "ALT.TEST", "MSGID"));
  // Of the References, the last one that is no NOMSGID id.
  EXPECT_EQ(l[9], MessageIdToMsgid("<second@example.com>", "ALT.TEST", "REPLY"));
  EXPECT_EQ(l[10], "News body 1.");
  EXPECT_EQ(l[11], "Second line.");
  EXPECT_EQ(news[1].header.written, static_cast<uint32_t>(fields_to_unix(1997, 11, 1, 13, 45, 7)));
  EXPECT_EQ(line_of(news[1], "\x01MSGID"), "");  // a NOMSGID Message-ID
  EXPECT_EQ(line_of(news[1], "\x01X-Long"), "\x01X-Long: folded  over a tab");
  EXPECT_EQ(line_of(news[1], "Body"), "Body with a tab here.");

  const std::vector<StoredMsg> mail = stored("EMAIL.BOX");
  ASSERT_EQ(mail.size(), 5u);  // b: 2, unm: 1, m: 2
  EXPECT_STREQ(mail[0].header.from_name, "Kim Tester");
  EXPECT_STREQ(mail[0].header.to_name, "Ann Other");
  EXPECT_EQ(mail[0].header.written, static_cast<uint32_t>(fields_to_unix(2005, 11, 1, 13, 45, 0)));
  EXPECT_STREQ(mail[2].header.subject, "rnews mail");
  EXPECT_STREQ(mail[2].header.to_name, "Ann Other");  // folded before its address
  EXPECT_EQ(mail[2].header.written, static_cast<uint32_t>(fields_to_unix(2005, 11, 1, 13, 45, 30)));
  EXPECT_STREQ(mail[3].header.subject, "Mailbox one");
  // The mailbox's "From " line is the first header line of its message.
  EXPECT_EQ(cr_lines(mail[3].text)[0], "\x01" "From kim@example.org Tue Dec  2 13:45:07 1997");
  EXPECT_EQ(line_of(mail[3], ">From"), ">From here on the line is escaped.");

  const std::vector<StoredMsg> c = stored("COMP.LANG.C");
  ASSERT_EQ(c.size(), 2u);
  EXPECT_EQ(line_of(c[0], "\x01REPLY:"), MessageIdToMsgid("<news1@example.com>", "COMP.LANG.C", "REPLY"));

  // The mailing list's mail went to its area by its Sender.
  const std::vector<StoredMsg> list = stored("KTR.LIST");
  ASSERT_EQ(list.size(), 1u);
  EXPECT_STREQ(list[0].header.subject, "List mail");

  // Everything read went; the MMDF file, which the import does not read, is
  // kept with its AREAS line.
  EXPECT_EQ(names_in(soup_in), (std::vector<std::string>{"unsaved.001/"}));
  EXPECT_EQ(names_in(soup_in + "unsaved.001"), (std::vector<std::string>{"0000007.IDX", "0000007.MSG", "AREAS"}));
  EXPECT_EQ(ktr_test::read_file(soup_in + "unsaved.001/AREAS"), "0000007\tmmdf.box\tMn\n");
  EXPECT_EQ(site.read_bytes_of("toss.lst"), "EMAIL.BOX\nALT.TEST\nCOMP.LANG.C\nKTR.LIST\n");
  EXPECT_TRUE(stored("SOUP.BAD").empty());
}

// A newsgroup without an area goes to the fallback area, each message
// beginning with the AREA line of the group; without a fallback area its
// file is kept whole.
TEST_F(SoupImport, NewsWithoutAnAreaGoesToTheFallbackOrIsKept) {
  start("AREA EMAIL.BOX Mail J " + base("mail") + "\nAREA SOUP.BAD Bad J " + base("bad") + "\n",
        "SOUPINBOUNDPATH " + soup_in + "\nSOUPEMAILAREA EMAIL.BOX\nSOUPDEFAULTAREA SOUP.BAD\n");
  soup_packet("basic");
  EXPECT_EQ(ImportSoupPacket(), 6);
  const std::vector<StoredMsg> bad = stored("SOUP.BAD");
  ASSERT_EQ(bad.size(), 4u);
  EXPECT_EQ(line_of(bad[0], "AREA:"), "AREA:ALT.TEST");
  EXPECT_EQ(line_of(bad[2], "AREA:"), "AREA:COMP.LANG.C");

  configure("", false);
  fs::remove_all(soup_in);
  fs::create_directories(soup_in);
  soup_packet("basic");
  EXPECT_EQ(ImportSoupPacket(), 6);
  fs::remove_all(soup_in);
  fs::create_directories(soup_in);
  start("AREA EMAIL.BOX Mail J " + base("mail") + "\n", "SOUPINBOUNDPATH " + soup_in + "\nSOUPEMAILAREA EMAIL.BOX\n");
  soup_packet("basic");
  EXPECT_EQ(ImportSoupPacket(), 4);
  EXPECT_EQ(ktr_test::read_file(soup_in + "unsaved.001/AREAS"),
            "0000001\talt.test\tBn\n0000003\tcomp.lang.c\tun\n0000007\tmmdf.box\tMn\n");
  std::string listing;
  ASSERT_EQ(script("soup_packet.py", {"list", soup_in + "unsaved.001"}, &listing), 0) << listing;
  EXPECT_NE(listing.find("area prefix=0000001 name=alt.test kind=Bn file=0000001.MSG index=0000001.IDX messages=2"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("area prefix=0000003 name=comp.lang.c kind=un file=0000003.MSG index=0000003.IDX messages=2"),
            std::string::npos)
      << listing;
}

// An AREAS prefix that leads out of the import folder is reported and
// passed over: nothing outside is read or deleted.
TEST_F(SoupImport, APrefixOutsideThePacketReachesNothing) {
  configure();
  for (const char* scenario : {"prefix-dotdot", "prefix-absolute"}) {
    SCOPED_TRACE(scenario);
    fs::remove_all(soup_in);
    fs::create_directories(soup_in);
    soup_packet(scenario);
    EXPECT_EQ(ImportSoupPacket(), 5);
    EXPECT_NE(log_text().find("names no file of the packet"), std::string::npos);
  }
  EXPECT_TRUE(exists(site.path("soup/mail/12.MSG")));  // the bait beside the packet
}

// Lengths and counts as damaged packets give them: what runs past the end
// takes what is there, what cannot be read as a message is kept, and every
// file is reported.
TEST_F(SoupImport, DamagedFilesLoseNothing) {
  configure();
  struct Case {
    const char* scenario;
    int files;
    size_t news, c, mail;  // messages saved in ALT.TEST, COMP.LANG.C, EMAIL.BOX
    const char* kept;      // the file kept besides the MMDF one, or ""
    const char* report;
  } cases[] = {
      {"length-placeholder", 6, 2, 2, 6, "", "runs past the end"},
      {"length-past-end", 6, 2, 2, 6, "", "runs past the end"},
      {"rnews-past-end", 6, 2, 2, 6, "", "runs past the end"},
      {"rnews-count-text", 6, 2, 1, 6, "0000003.MSG", "is no number"},
      {"rnews-bad-line", 6, 2, 2, 6, "0000003.MSG", "no \"#! rnews\" line"},
      {"left-over", 6, 2, 2, 6, "0000002.MSG", "bytes are left"},
      {"short-line", 2, 2, 2, 0, "", "fewer than three fields"},
      {"missing-file", 6, 2, 2, 6, "", "is missing"},
      {"mbox-unescaped", 6, 2, 2, 7, "", ""},
      {"crlf", 6, 2, 2, 6, "", ""},
      {"folded-first", 6, 2, 2, 6, "", ""},
      {"no-areas", 0, 0, 0, 0, "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.scenario);
    configure();
    fs::remove_all(soup_in);
    fs::create_directories(soup_in);
    for (const char* b : {"mail", "news", "c", "list", "bad"})
      for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"}) fs::remove(base(b) + ext);
    soup_packet(k.scenario);
    log_text();
    EXPECT_EQ(ImportSoupPacket(), k.files);
    EXPECT_EQ(stored("ALT.TEST").size(), k.news);
    EXPECT_EQ(stored("COMP.LANG.C").size(), k.c);
    EXPECT_EQ(stored("EMAIL.BOX").size() + stored("KTR.LIST").size(), k.mail);
    if (*k.kept) {
      EXPECT_TRUE(exists(soup_in + "unsaved.001/" + k.kept));
    }
    const std::string log = log_text();
    if (*k.report) {
      EXPECT_NE(log.find(k.report), std::string::npos) << log;
    }
  }
}

// The kept remainder of a damaged rnews file is its bytes from the bad line
// on, and the first message's part went into the base.
TEST_F(SoupImport, TheBytesAfterABadRnewsLineAreKeptAsTheyStand) {
  configure();
  soup_packet("rnews-count-text");
  const std::string original = ktr_test::read_file(soup_in + "0000003.MSG");
  EXPECT_EQ(ImportSoupPacket(), 6);
  const size_t bad = original.find("#! rnews abc");
  ASSERT_NE(bad, std::string::npos);
  EXPECT_EQ(ktr_test::read_file(soup_in + "unsaved.001/0000003.MSG"), original.substr(bad));
  EXPECT_FALSE(exists(soup_in + "0000003.MSG"));
  EXPECT_FALSE(exists(soup_in + "0000003.IDX"));
}

// What a received message holds can never become a control line of ours:
// control characters of its header lines go, a body line that begins with
// ^A (also behind a CR) begins with '@'.
TEST_F(SoupImport, ReceivedTextNeverMakesControlLines) {
  configure();
  const std::string raw = "From: Ann\\r\\u0001PID: x <ann@example.com>\\nNewsgroups: alt.test\\n"
                          "X-Kludge: \\u0001MSGID: 1:2/3 fake\\nSubject: Hostile\\n\\n"
                          "\\u0001MSGID: 1:2/3 body\\nplain\\r\\u0001REPLY: 1:2/3 cr\\n";
  soup_packet(desc("hostile.json", "{\"areas\": [{\"prefix\": \"0000001\", \"name\": \"alt.test\", \"kind\": \"B\", "
                                   "\"messages\": [{\"raw\": \"" + raw + "\"}]}]}"));
  EXPECT_EQ(ImportSoupPacket(), 1);
  const std::vector<StoredMsg> news = stored("ALT.TEST");
  ASSERT_EQ(news.size(), 1u);
  const std::vector<std::string> l = cr_lines(news[0].text);
  EXPECT_EQ(std::vector<std::string>(l.begin(), l.begin() + 4),
            (std::vector<std::string>{"\x01" "From: AnnPID: x <ann@example.com>", "\x01Newsgroups: alt.test",
                                      "\x01X-Kludge: MSGID: 1:2/3 fake", "\x01Subject: Hostile"}));
  EXPECT_EQ(std::vector<std::string>(l.end() - 3, l.end()),
            (std::vector<std::string>{"@MSGID: 1:2/3 body", "plain", "@REPLY: 1:2/3 cr"}));
  EXPECT_STREQ(news[0].header.msgid, "");
  EXPECT_STREQ(news[0].header.from_name, "AnnPID: x");
}

// The Part's date forms, and four-digit years that stand.
TEST(SoupDates, TheFormsOfTheDateHeader) {
  struct Case {
    const char* value;
    int64_t want;
  } cases[] = {
      {"Tue, 02 Dec 97 13:45:07 +0100", fields_to_unix(1997, 11, 1, 13, 45, 7)},
      {"2 Dec 05 13:45", fields_to_unix(2005, 11, 1, 13, 45, 0)},
      {"Wed, 03 Jan 2024 10:00:01 +0000", fields_to_unix(2024, 0, 2, 10, 0, 1)},
      {"3 Jan 124 10:00:01", fields_to_unix(2024, 0, 2, 10, 0, 1)},
      {"Sat, 01 Jan 00 00:00:00 GMT", fields_to_unix(2000, 0, 0, 0, 0, 0)},
      {"2 Xyz 05 13:45", 0},
      {"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(SoupDateToUnix(c.value), static_cast<uint32_t>(c.want)) << c.value;
}

}  // namespace
