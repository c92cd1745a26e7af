// The QWK import against packets the fixture script writes as a BBS sends
// them: conferences into their JAM and *.MSG areas, the bad-echo area, the
// Internet header lines, the conference map, the toss log and the reply
// linker, and damaged and hostile packets that lose nothing.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/qwk.h"
#include "foundation/util/attr.h"
#include "foundation/util/convert.h"
#include "foundation/util/dates.h"
#include "message/message_id.h"
#include "packets/qwk_import.h"
#include "packets/qwk_reader.h"
#include "tests/packets/packet_site.h"

namespace {

namespace fs = std::filesystem;
using ktr_test::cr_lines;
using ktr_test::StoredMsg;

class QwkImport : public ktr_test::PacketSite {
 protected:
  // The areas of the basic scenario's conferences (Main Board and Linux in
  // JAM, Fido Chat in *.MSG), a bad-echo area and the settings.
  void configure(const std::string& more = "", bool bad_echo = true) {
    fs::create_directories(site.path("chat"));
    fs::create_directories(site.path("bad"));
    start("AREA KTR.MAIN Main J " + base("main") + "\nAREA KTR.CHAT Chat S " + site.path("chat/") +
              "\nAREA KTR.LINUX Linux J " + base("linux") + "\nAREA QWK.BAD Bad S " + site.path("bad/") + "\n",
          "QWKINBOUNDPATH " + qwk_in + "\nQWKREPLYPATH " + qwk_out + "\nQWKTOSSEDLIST " + site.path("toss.lst") +
              "\nQWKCONF MYBBS \"Main Board\" KTR.MAIN\nQWKCONF mybbs \"Fido Chat\" KTR.CHAT\n"
              "QWKCONF MYBBS Linux KTR.LINUX\n" +
              (bad_echo ? "QWKBADECHO QWK.BAD\n" : "") + more);
  }
};

TEST_F(QwkImport, ConferencesGoIntoTheirAreasWithStatusAndDate) {
  configure();
  qwk_packet("basic");
  EXPECT_EQ(ImportQwkPacket(), 6);
  const std::vector<StoredMsg> main = stored("KTR.MAIN");
  ASSERT_EQ(main.size(), 2u);
  EXPECT_STREQ(main[0].header.from_name, "Kim Tester");
  EXPECT_STREQ(main[0].header.to_name, "ALL");
  EXPECT_STREQ(main[0].header.subject, "Welcome");
  EXPECT_EQ(main[0].text, "Hello all,\rsecond line.\r");
  EXPECT_EQ(main[0].header.attr.word[0] & (ATTR_PVT | ATTR_RCV), 0u);
  EXPECT_EQ(main[0].header.written, static_cast<uint32_t>(fields_to_unix(2003, 0, 1, 4, 5, 0)));
  EXPECT_EQ(main[1].header.attr.word[0] & (ATTR_PVT | ATTR_RCV), ATTR_PVT);
  EXPECT_EQ(main[1].text, std::string(127, 'x') + "\r");
  EXPECT_EQ(main[1].header.written, static_cast<uint32_t>(fields_to_unix(1999, 11, 30, 23, 59, 0)));

  const std::vector<StoredMsg> chat = stored("KTR.CHAT");
  ASSERT_GE(chat.size(), 2u);
  EXPECT_STREQ(chat[0].header.subject, "Read one");
  EXPECT_EQ(chat[0].header.attr.word[0] & (ATTR_PVT | ATTR_RCV), ATTR_RCV);
  EXPECT_EQ(chat[0].header.written, static_cast<uint32_t>(fields_to_unix(1980, 5, 14, 12, 0, 0)));
  EXPECT_STREQ(chat[1].header.subject, "Empty text");
  EXPECT_EQ(chat[1].header.attr.word[0] & (ATTR_PVT | ATTR_RCV), ATTR_PVT | ATTR_RCV);
  EXPECT_TRUE(chat[1].text.empty() || chat[1].text == "\n") << chat[1].text;  // how *.MSG gives an empty text
  // *.MSG keeps no mark of a killed message (JAM does: below).
  ASSERT_EQ(chat.size(), 3u);
  EXPECT_STREQ(chat[2].header.subject, "Killed");
  EXPECT_EQ(chat[1].header.written, static_cast<uint32_t>(fields_to_unix(2079, 2, 3, 5, 6, 0)));

  const std::vector<StoredMsg> linux = stored("KTR.LINUX");
  ASSERT_EQ(linux.size(), 1u);
  EXPECT_STREQ(linux[0].header.subject, "A subject that is longer");
  EXPECT_EQ(cr_lines(linux[0].text).back(), " * Origin: Fixture BBS (2:250/10)");

  // The packet went, its index files stayed; the map holds CONTROL.DAT's
  // conferences; the areas that got mail are in the toss log.
  EXPECT_EQ(names_in(qwk_in), (std::vector<std::string>{"000.NDX", "012.NDX", "300.NDX"}));
  EXPECT_EQ(site.read_bytes_of("MYBBS.kst"), "0 \"Main Board\"\n12 \"Fido Chat\"\n300 \"Linux\"\n");
  EXPECT_EQ(site.read_bytes_of("toss.lst"), "KTR.MAIN\nKTR.CHAT\nKTR.LINUX\n");
  EXPECT_TRUE(stored("QWK.BAD").empty());
}

// Every status character of the format, and a killed message, in JAM.
TEST_F(QwkImport, StatusCharactersAndKilledMessages) {
  configure();
  std::string messages;
  const char* statuses = " -*+~`%^!#$";
  for (const char* s = statuses; *s; ++s)
    messages += std::string(messages.empty() ? "" : ",") + "{\"conf\": 0, \"status\": \"" + *s +
                "\", \"subject\": \"S" + std::to_string(s - statuses) + "\", \"text\": \"x\\n\"}";
  messages += ",{\"conf\": 0, \"killed\": true, \"subject\": \"Killed\", \"text\": \"gone\\n\"}";
  qwk_packet(desc("statuses.json", "{\"conferences\": [{\"number\": 0, \"name\": \"Main Board\"}], "
                                   "\"messages\": [" + messages + "]}"));
  EXPECT_EQ(ImportQwkPacket(), 12);
  const std::vector<StoredMsg> main = stored("KTR.MAIN");
  // private: '*' and '+'; read: '+', '-', '`', '^', '#'.
  const uint32_t want[] = {0, ATTR_RCV, ATTR_PVT, ATTR_PVT | ATTR_RCV, 0, ATTR_RCV, 0, ATTR_RCV, 0, ATTR_RCV, 0};
  for (size_t i = 0; i < 11; ++i)
    EXPECT_EQ(main[i].header.attr.word[0] & (ATTR_PVT | ATTR_RCV), want[i]) << statuses[i];
  ASSERT_EQ(main.size(), 12u);
  EXPECT_STREQ(main[11].header.subject, "Killed");
  EXPECT_TRUE(main[11].header.attr.word[1] & ATTR1_DEL);
  for (size_t i = 0; i < 11; ++i) EXPECT_FALSE(main[i].header.attr.word[1] & ATTR1_DEL);
}

// Conference 12 is not configured: its messages go to the bad-echo area
// with the line naming BBS and conference first; a conference whose echo id
// names no area counts as not configured.
TEST_F(QwkImport, UnconfiguredConferencesGoToTheBadEcho) {
  fs::create_directories(site.path("bad"));
  start("AREA KTR.MAIN Main J " + base("main") + "\nAREA QWK.BAD Bad J " + base("bad") + "\n",
        "QWKINBOUNDPATH " + qwk_in + "\nQWKCONF MYBBS \"Main Board\" KTR.MAIN\nQWKCONF MYBBS Linux NO.SUCH\n"
        "QWKBADECHO QWK.BAD\n");
  qwk_packet("basic");
  EXPECT_EQ(ImportQwkPacket(), 6);
  EXPECT_EQ(stored("KTR.MAIN").size(), 2u);
  const std::vector<StoredMsg> bad = stored("QWK.BAD");
  ASSERT_EQ(bad.size(), 4u);
  EXPECT_EQ(cr_lines(bad[0].text)[0], "AREA:MYBBS_12");
  EXPECT_EQ(cr_lines(bad[0].text)[1], std::string(128, 'y'));
  EXPECT_EQ(cr_lines(bad[2].text)[0], "AREA:MYBBS_300");
  EXPECT_EQ(names_in(qwk_in), (std::vector<std::string>{"000.NDX", "012.NDX", "300.NDX"}));
}

// Without a bad-echo area the messages of unconfigured conferences are not
// lost: they are kept as a packet of their own, which the script reads.
TEST_F(QwkImport, MessagesWithoutAnAreaAreKeptAsAPacketOfTheirOwn) {
  configure("", false);
  qwk_packet("unknown-conf");
  EXPECT_EQ(ImportQwkPacket(), 6);
  EXPECT_EQ(names_in(qwk_in), (std::vector<std::string>{"000.NDX", "012.NDX", "077.NDX", "300.NDX", "unsaved.001/"}));
  EXPECT_EQ(names_in(qwk_in + "unsaved.001"), (std::vector<std::string>{"CONTROL.DAT", "MESSAGES.DAT"}));
  std::string listing;
  ASSERT_EQ(script("qwk_packet.py", {"list", qwk_in + "unsaved.001"}, &listing), 0) << listing;
  EXPECT_NE(listing.find("control bbsid=MYBBS"), std::string::npos) << listing;
  EXPECT_NE(listing.find("msg n=1 block=2 status=' ' private=0 read=0 number=7 conf=77 "), std::string::npos)
      << listing;
  EXPECT_EQ(listing.find("msg n=2"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("stop"), std::string::npos) << listing;
  const std::string log = log_text();
  EXPECT_NE(log.find("1 messages were not imported"), std::string::npos) << log;
  EXPECT_NE(log.find("unsaved.001"), std::string::npos) << log;
}

// The Internet header lines at the top of a text: MSGID, REPLY (not of
// NOMSGID ids), REPLYTO and REPLYADDR of the gate, and the person a
// message to ALL is for.
TEST_F(QwkImport, InternetHeaderLinesBecomeControlLines) {
  configure("INETRFCPLAIN YES\nINETGATE 1:2/3\n");
  qwk_packet("internet");
  EXPECT_EQ(ImportQwkPacket(), 2);
  const std::vector<StoredMsg> chat = stored("KTR.CHAT");
  ASSERT_EQ(chat.size(), 2u);
  const std::vector<std::string> first = cr_lines(chat[0].text);
  ASSERT_GE(first.size(), 5u);
  EXPECT_EQ(first[0], MessageIdToMsgid("<abc.123@example.com>", "KTR.CHAT", "MSGID"));
  EXPECT_EQ(first[1], MessageIdToMsgid("<r1@example.com>", "KTR.CHAT", "REPLY"));
  EXPECT_EQ(first[2], "\x01REPLYTO 1:2/3 UUCP");
  EXPECT_EQ(first[3], "\x01REPLYADDR joe@example.com");
  EXPECT_EQ(first[4], "From: Joe User <joe@example.com>");
  EXPECT_STREQ(chat[0].header.to_name, "Kim Tester");
  EXPECT_STREQ(chat[0].header.from_name, "JOE");
  const std::vector<std::string> second = cr_lines(chat[1].text);
  EXPECT_EQ(second[0], MessageIdToMsgid("<abc.123@example.com>", "KTR.CHAT", "REPLY"));
  EXPECT_EQ(second[1], "In-Reply-To: <abc.123@example.com>");
  EXPECT_STREQ(chat[1].header.to_name, "KIM");
}

// The control lines made of received header values carry no control
// character of them.
TEST_F(QwkImport, ReceivedHeaderValuesLoseTheirControlCharacters) {
  configure("INETRFCPLAIN YES\nINETGATE 1:2/3\n");
  qwk_packet(desc("evil.json",
                  "{\"conferences\": [{\"number\": 12, \"name\": \"Fido Chat\"}], \"messages\": [{\"conf\": 12, "
                  "\"headers\": [\"From: Evil <e\\u0001vil@example.com>\", \"Message-ID: <a\\u0001PID: b@example.com>\"], "
                  "\"text\": \"Body.\\n\"}]}"));
  EXPECT_EQ(ImportQwkPacket(), 1);
  const std::vector<StoredMsg> chat = stored("KTR.CHAT");
  ASSERT_EQ(chat.size(), 1u);
  const std::vector<std::string> l = cr_lines(chat[0].text);
  ASSERT_GE(l.size(), 3u);
  EXPECT_EQ(l[0], MessageIdToMsgid("<aPID: b@example.com>", "KTR.CHAT", "MSGID"));
  EXPECT_EQ(l[1], "\x01REPLYTO 1:2/3 UUCP");
  EXPECT_EQ(l[2], "\x01REPLYADDR evil@example.com");
}

// The reply linker runs, without a shell, only after an import that saved
// messages.
TEST_F(QwkImport, TheReplyLinkerRunsOnlyAfterASave) {
  const std::string mark = site.path("linked");
  configure("QWKLINKER touch " + mark + "\n");
  qwk_packet("empty");
  EXPECT_EQ(ImportQwkPacket(), 0);
  EXPECT_FALSE(exists(mark));
  qwk_packet("basic");
  EXPECT_EQ(ImportQwkPacket(), 6);
  EXPECT_TRUE(exists(mark));
}

// A BBS id that is no plain name of up to 8 characters would name the map
// file anywhere: nothing is written, the packet stays whole.
TEST_F(QwkImport, AHostileBbsIdWritesNothingAndKeepsThePacket) {
  configure();
  for (const char* scenario : {"bbsid-dotdot", "bbsid-long", "no-comma"}) {
    SCOPED_TRACE(scenario);
    fs::remove_all(qwk_in);
    fs::create_directories(qwk_in);
    qwk_packet(scenario);
    const std::string before = ktr_test::read_file(qwk_in + "MESSAGES.DAT");
    EXPECT_EQ(ImportQwkPacket(), 0);
    EXPECT_EQ(ktr_test::read_file(qwk_in + "MESSAGES.DAT"), before);
    EXPECT_TRUE(exists(qwk_in + "CONTROL.DAT"));
    EXPECT_TRUE(stored("KTR.MAIN").empty());
  }
  EXPECT_FALSE(exists(site.path("qwk/x.kst")));
  EXPECT_FALSE(exists(site.path("../x.kst")));
  for (const std::string& n : names_in(site.home)) EXPECT_EQ(n.find(".kst"), std::string::npos) << n;
}

// Block counts as a damaged packet gives them: a count that is no number
// of blocks stops the walk, and what follows is kept; a count past the end
// takes what is there.
TEST_F(QwkImport, DamagedBlockCountsLoseNothing) {
  configure();
  struct Case {
    const char* scenario;
    int saved;
    bool kept;
    const char* report;
  } cases[] = {
      {"blocks-0", 1, true, "is no number of blocks"},
      {"blocks-negative", 1, true, "is no number of blocks"},
      {"blocks-text", 1, true, "is no number of blocks"},
      {"blocks-huge", 2, false, "run past the end"},
      {"blocks-past-end", 6, false, "run past the end"},
      {"truncated", 6, false, "run past the end"},
      {"nul-padding", 6, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    fs::remove_all(qwk_in);
    fs::create_directories(qwk_in);
    qwk_packet(c.scenario);
    const std::string original = ktr_test::read_file(qwk_in + "MESSAGES.DAT");
    log_text();
    EXPECT_EQ(ImportQwkPacket(), c.saved);
    EXPECT_FALSE(exists(qwk_in + "MESSAGES.DAT"));
    EXPECT_EQ(exists(qwk_in + "unsaved.001"), c.kept);
    if (c.kept) {
      // The kept file: block 0 and everything from the damaged header on.
      const std::string kept = ktr_test::read_file(qwk_in + "unsaved.001/MESSAGES.DAT");
      const size_t second = 128 + 2 * 128;  // block 0, then the first message of two blocks
      EXPECT_EQ(kept, original.substr(0, 128) + original.substr(second));
    }
    if (*c.report) {
      EXPECT_NE(log_text().find(c.report), std::string::npos);
    }
  }
  const std::vector<StoredMsg> main = stored("KTR.MAIN");
  ASSERT_FALSE(main.empty());
  EXPECT_EQ(main.back().text, std::string(127, 'x') + "\r");  // nul-padding: NUL padding is no text
}

// A save the base refuses (a *.MSG area with no number left) is not counted,
// and its messages are kept.
TEST_F(QwkImport, AFailedSaveIsNotCountedAndItsMessageIsKept) {
  configure();
  site.write("chat/4294967295.msg", std::string(190, '\0'));
  qwk_packet("basic");
  EXPECT_EQ(ImportQwkPacket(), 3);
  EXPECT_EQ(stored("KTR.MAIN").size(), 2u);
  EXPECT_EQ(site.read_bytes_of("toss.lst"), "KTR.MAIN\nKTR.LINUX\n");
  std::string listing;
  ASSERT_EQ(script("qwk_packet.py", {"list", qwk_in + "unsaved.001"}, &listing), 0) << listing;
  EXPECT_NE(listing.find("msg n=1 block=2 status='-' private=0 read=1 number=3 conf=12 "), std::string::npos) << listing;
  EXPECT_NE(listing.find(" subject=Killed "), std::string::npos) << listing;
  EXPECT_EQ(listing.find("msg n=4"), std::string::npos) << listing;
  EXPECT_FALSE(exists(qwk_in + "MESSAGES.DAT"));
}

// The names of an unpacked packet may be lower case, CONTROL.DAT may have
// LF lines, and a CONTROL.DAT whose count promises more conferences than it
// lists ends its list at the first line that is no number.
TEST_F(QwkImport, PacketsOfAnyCaseAndLineEnd) {
  configure();
  for (const char* scenario : {"lower-names", "lf-lines", "conf-count-lies"}) {
    SCOPED_TRACE(scenario);
    fs::remove_all(qwk_in);
    fs::create_directories(qwk_in);
    qwk_packet(scenario);
    EXPECT_EQ(ImportQwkPacket(), 6);
    EXPECT_EQ(site.read_bytes_of("MYBBS.kst"), "0 \"Main Board\"\n12 \"Fido Chat\"\n300 \"Linux\"\n");
    for (const std::string& n : names_in(qwk_in)) EXPECT_NE(n.substr(n.size() - 4), ".DAT") << n;
    for (const std::string& n : names_in(qwk_in)) EXPECT_NE(n.substr(n.size() - 4), ".dat") << n;
  }
  EXPECT_EQ(stored("KTR.LINUX").size(), 3u);
}

// CONTROL.DAT goes only with MESSAGES.DAT: a packet whose MESSAGES.DAT has
// not arrived keeps it for the import that finds both.
TEST_F(QwkImport, ControlDatWaitsForItsMessages) {
  configure();
  qwk_packet("basic");
  fs::remove(qwk_in + "MESSAGES.DAT");
  EXPECT_EQ(ImportQwkPacket(), 0);
  EXPECT_TRUE(exists(qwk_in + "CONTROL.DAT"));
  qwk_packet("basic");
  EXPECT_EQ(ImportQwkPacket(), 6);
  EXPECT_FALSE(exists(qwk_in + "CONTROL.DAT"));
}

// The configured folders pass the path layer: a drive letter goes through
// the drive map.
TEST_F(QwkImport, TheImportFolderTakesTheDriveMap) {
  fs::create_directories(site.path("chat"));
  fs::create_directories(site.path("bad"));
  start("AREA KTR.MAIN Main J " + base("main") + "\n",
        "MAPDRIVELETTER Q " + site.path("qwk") + "\nQWKINBOUNDPATH Q:\\IN\nQWKCONF MYBBS \"Main Board\" KTR.MAIN\n");
  ASSERT_EQ(QWK->import_path(), "Q:/IN/");
  fs::rename(site.path("qwk/in"), site.path("qwk/IN"));
  qwk_in = site.path("qwk/IN/");
  qwk_packet("basic");
  EXPECT_EQ(ImportQwkPacket(), 2);
  EXPECT_EQ(stored("KTR.MAIN").size(), 2u);
}

// The index files stay as the BBS wrote them; their MBF block numbers are
// the header blocks of the messages our walk finds.
TEST_F(QwkImport, IndexFilesStayAndTheirNumbersAreTheHeaderBlocks) {
  configure();
  qwk_packet("basic");
  std::vector<uint32_t> headers;
  {
    const std::string dat = ktr_test::read_file(qwk_in + "MESSAGES.DAT");
    MemoryInput in(dat);
    ReadQwkMessages(in, [&](const QwkEntry& e, const QwkHeader&, const std::string&) {
      headers.push_back(static_cast<uint32_t>(e.offset / kQwkBlock + 1));
    });
  }
  std::vector<uint32_t> indexed;
  for (const char* ndx : {"000.NDX", "012.NDX", "300.NDX"}) {
    std::string listing;
    ASSERT_EQ(script("qwk_packet.py", {"ndx", qwk_in + ndx}, &listing), 0) << listing;
    const std::string bytes = ktr_test::read_file(qwk_in + ndx);
    ASSERT_EQ(bytes.size() % 5, 0u);
    size_t line = 0;
    for (size_t at = 0; at < bytes.size(); at += 5) {
      const uint32_t mbf = static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8 |
                           static_cast<uint8_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
      const int32_t block = msbin_to_long(mbf);
      indexed.push_back(static_cast<uint32_t>(block));
      const size_t eol = listing.find('\n', line);
      EXPECT_EQ(listing.substr(line, listing.find(' ', line) - line), "block=" + std::to_string(block));
      line = eol + 1;
    }
  }
  std::sort(indexed.begin(), indexed.end());
  EXPECT_EQ(indexed, headers);
  const std::string before = ktr_test::read_file(qwk_in + "012.NDX");
  EXPECT_EQ(ImportQwkPacket(), 6);
  EXPECT_EQ(ktr_test::read_file(qwk_in + "012.NDX"), before);
}

// A MESSAGES.DAT of 4 GiB, nearly all of it a hole behind one message that
// claims the most blocks a header can: the walk reads one message at a
// time and memory stays small.
TEST_F(QwkImport, AHugeSparseMessagesFileDoesNotFillMemory) {
  configure();
  qwk_packet(desc("one.json", "{\"conferences\": [{\"number\": 0, \"name\": \"Main Board\"}], "
                              "\"messages\": [{\"conf\": 0, \"subject\": \"Huge\", \"blocks\": \"999999\", "
                              "\"text\": \"start\\n\"}]}"));
  fs::resize_file(qwk_in + "MESSAGES.DAT", uint64_t{4} << 30);
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  EXPECT_EQ(ImportQwkPacket(), 1);
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024);  // kilobytes
  const std::vector<StoredMsg> main = stored("KTR.MAIN");
  ASSERT_EQ(main.size(), 1u);
  EXPECT_EQ(main[0].text, "start\r");
  EXPECT_FALSE(exists(qwk_in + "MESSAGES.DAT"));
  EXPECT_FALSE(exists(qwk_in + "unsaved.001"));  // the rest is nothing but a hole
}

}  // namespace
