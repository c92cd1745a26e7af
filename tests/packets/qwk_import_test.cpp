// The QWK import against packets the fixture script writes as a BBS sends
// them: conferences into their JAM and *.MSG areas, the bad-echo area, the
// Internet header lines, the conference map, the toss log and the reply
// linker, and damaged and hostile packets that lose nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "config/qwk.h"
#include "foundation/util/attr.h"
#include "foundation/util/dates.h"
#include "packets/qwk_import.h"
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

}  // namespace
