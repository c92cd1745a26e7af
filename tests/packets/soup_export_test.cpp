// The SOUP export, its reply files read and checked by the fixture script
// and parsed by Python's email package: header lines and body, the
// quoted-printable line breaking, REPLIES lines added once, reply files
// added to, and failures that leave every waiting message waiting.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/attr.h"
#include "foundation/util/dates.h"
#include "message/area_ops.h"
#include "message/reader_msg.h"
#include "message/line_list.h"
#include "packets/packet_runs.h"
#include "packets/soup_export.h"
#include "tests/packets/packet_site.h"

namespace {

namespace fs = std::filesystem;

// Python's email package reading a reply file: per message its From, To,
// Newsgroups and Subject and the decoded body.
constexpr const char* kEmailReader = R"(
import email, email.policy, struct, sys
data = open(sys.argv[1], 'rb').read()
at = 0
while at < len(data):
    (n,) = struct.unpack('>I', data[at:at + 4])
    m = email.message_from_bytes(data[at + 4:at + 4 + n], policy=email.policy.compat32)
    at += 4 + n
    body = m.get_payload(decode=True).decode('latin-1')
    print('from=%s|to=%s|groups=%s|subject=%s|body=%s' % (m['From'], m['To'], m['Newsgroups'], m['Subject'], ascii(body)))
)";

class SoupExport : public ktr_test::PacketSite {
 protected:
  // A netmail area that is the SOUP e-mail area and a news area named in
  // the newsrc file, both JAM.
  void configure(const std::string& more = "") {
    site.write("newsrc", "alt.test: 1-5\n");
    start("AREA EMAIL.BOX Mail JN " + base("mail") + "\nAREA ALT.TEST News J " + base("news") + "\n",
          "SOUPOUTBOUNDPATH " + soup_out + "\nSOUPEMAILAREA EMAIL.BOX\nSOUPNEWSRC " + site.path("newsrc") + "\n" +
              more);
  }
  uint32_t post(const char* echoid, const std::string& text, const char* subject = "Reply") {
    Area& a = area(echoid);
    AreaOpen(a);
    ReaderMsg m;
    std::strcpy(m.from_name, "Ann Other");
    std::strcpy(m.to_name, "Kim Tester");
    std::strcpy(m.subject, subject);
    m.orig = m.orig_stored = a.driver->aka;
    m.written = static_cast<uint32_t>(fields_to_unix(2024, 0, 3, 10, 20, 0));
    m.attr.word[0] = ATTR_LOC | ATTR_UNS;
    m.text = kmsg_alloc_text(text.size() + 1);
    std::memcpy(m.text, text.data(), text.size());
    EXPECT_EQ(AreaSaveMsg(a, KMSG_NEW, m), 1);
    const uint32_t n = m.msgno;
    AreaClose(a);
    return n;
  }
  std::string check() {
    std::string out;
    script("soup_packet.py", {"check", soup_out}, &out);
    return out;
  }
  std::string email(const char* file) {
    site.write("email_reader.py", kEmailReader);
    std::string out;
    ktr_test::FixtureScript s(site.path("email_reader.py"), "", site.path("email.out"));
    EXPECT_EQ(s.run({soup_out + file}, &out), 0) << out;
    return out;
  }
  std::string export_list() { return exists(site.path("dedovuvo.lst")) ? site.read_bytes_of("dedovuvo.lst") : ""; }

  const std::string mail_text =
      "\x01MSGID: 2:250/1 12345678\r\x01To: kim@example.org (Kim Tester)\r\x01" "From: ann@example.com (Ann Other)\r"
      "\x01Subject: Reply by mail\r\x01" "Date: Wed, 03 Jan 2024 10:00:00 +0100\r\x01Message-ID: <r1@example.com>\r"
      "Mail body.\r\r--- Kestro/2\r";
  const std::string news_text =
      "\x01" "From: ann@example.com (Ann Other)\r\x01Newsgroups: alt.test\r\x01Subject: Reply by news\r"
      "\x01" "Date: Thu, 04 Jan 2024 11:12:13 -0500\r\x01References: <news1@example.com>\rNews reply.\r";
};

TEST_F(SoupExport, ReplyFilesTheScriptAndPythonRead) {
  configure();
  post("EMAIL.BOX", mail_text);
  post("ALT.TEST", news_text);
  post("ALT.TEST", news_text, "Second");
  EXPECT_EQ(ExportSoupPacket(), 3);
  EXPECT_EQ(check(), "ok\n");
  EXPECT_EQ(ktr_test::read_file(soup_out + "REPLIES"), "KESTMAIL\tmail\tbn\nKESTNEWS\tnews\tBn\n");
  EXPECT_EQ(email("KESTMAIL.MSG"),
            "from=ann@example.com (Ann Other)|to=kim@example.org (Kim Tester)|groups=None|subject=Reply by mail|"
            "body='Mail body.\\n\\n'\n");
  EXPECT_EQ(email("KESTNEWS.MSG"),
            "from=ann@example.com (Ann Other)|to=None|groups=alt.test|subject=Reply by news|body='News reply.\\n'\n"
            "from=ann@example.com (Ann Other)|to=None|groups=alt.test|subject=Reply by news|body='News reply.\\n'\n");
  // Marked sent and the list consumed: nothing more goes out.
  EXPECT_EQ(export_list(), "");
  EXPECT_EQ(ExportSoupPacket(), 0);
}

// LATIN1QP bodies: translated through the configured table (e-acute as
// "=E9"), no line passing 76 characters or ending in a blank; a message
// without header lines is the empty line and its body.
TEST_F(SoupExport, QuotedPrintableBodiesTheScriptAccepts) {
  std::string latin1 = "1\n0\n2\nIBMPC\nIBMPC\n", qp = "2\n0\n2\nLATIN1QP\nLATIN1QP\n";
  for (int c = 128; c < 256; ++c) {
    latin1 += "\\d" + std::to_string(c) + "\n";
    qp += c == 0xE9 ? std::string("= E 9\n") : "\\d" + std::to_string(c) + "\n";
  }
  site.write("latin1.tbl", latin1 + "END\n");
  site.write("qp.tbl", qp + "END\n");
  configure("XLATTABLE LATIN-1 IBMPC " + site.path("latin1.tbl") + "\nXLATTABLE IBMPC LATIN1QP " + site.path("qp.tbl") +
            "\n");
  const std::string eighty = "A line of eighty characters that the exporter has to break with a soft line end.";
  ASSERT_EQ(eighty.size(), 80u);
  post("EMAIL.BOX",
       "\x01To: kim@example.org\r\x01Subject: qp\r\x01MIME-Version: 1.0\r"
       "\x01" "Content-Type: text/plain; charset=iso-8859-1\r\x01" "Content-Transfer-Encoding: quoted-printable\r" +
           eighty + "\rCaf\xe9 au lait.\r");
  post("EMAIL.BOX", "Nothing but a body.\r");
  EXPECT_EQ(ExportSoupPacket(), 2);
  // Wrapped at the display's 76 columns, the line's pieces lose the blank
  // where they were cut.
  const std::string file = ktr_test::read_file(soup_out + "KESTMAIL.MSG");
  EXPECT_NE(file.find("\n\nA line of eighty characters that the exporter has to break with a soft line\nend.\n"
                      "Caf=E9 au lait.\n"),
            std::string::npos)
      << file;
  EXPECT_NE(file.find(std::string("\0\0\0\x15\nNothing but a body.\n", 25)), std::string::npos) << file;
  std::string out;
  script("soup_packet.py", {"check", soup_out, "--allow-no-address"}, &out);
  EXPECT_EQ(out, "ok\n");
  EXPECT_NE(email("KESTMAIL.MSG").find("body='A line of eighty characters that the exporter has to break with a soft "
                                       "line\\nend.\\nCaf\\xe9 au lait.\\n'"),
            std::string::npos);
}

// The soft line ends of a long quoted-printable line never cut an "=XX"
// escape; without LATIN1QP nothing is cut.
TEST(SoupReplyMessage, QuotedPrintableLinesAreCutBeforeAnEscape) {
  struct Case {
    std::string line;
    bool qp;
    std::string want;
  } cases[] = {
      {std::string(80, 'a'), true, std::string(75, 'a') + "=\n" + std::string(5, 'a') + "\n"},
      {std::string(73, 'a') + "=E9" + std::string(4, 'b'), true,
       std::string(73, 'a') + "=\n=E9" + std::string(4, 'b') + "\n"},
      {std::string(74, 'a') + "=E9" + std::string(4, 'b'), true,
       std::string(74, 'a') + "=\n=E9" + std::string(4, 'b') + "\n"},
      {std::string(160, 'c'), true, std::string(75, 'c') + "=\n" + std::string(75, 'c') + "=\n" + std::string(10, 'c') + "\n"},
      {std::string(80, 'a') + "  ", true, std::string(75, 'a') + "=\n" + std::string(5, 'a') + "\n"},
      {std::string(80, 'a') + "  ", false, std::string(80, 'a') + "  \n"},
  };
  for (const Case& c : cases) {
    ReaderMsg m;
    m.line_list = AddLineAt(nullptr, c.line.c_str(), 1);
    ExportXlat x;
    x.qp = c.qp;
    EXPECT_EQ(BuildSoupReplyMessage(m, x), "\n" + c.want) << c.line;
  }
}

// REPLIES keeps what it holds: a line of either file in any case counts,
// and a later export adds to the reply file, never a second line.
TEST_F(SoupExport, RepliesLinesAreAddedOnceAndReplyFilesAddedTo) {
  configure();
  ktr_test::write_file(soup_out + "REPLIES", "kestmail\tmail\tbn\r\n");
  post("ALT.TEST", news_text);
  EXPECT_EQ(ExportSoupPacket(), 1);
  EXPECT_EQ(ktr_test::read_file(soup_out + "REPLIES"), "kestmail\tmail\tbn\r\nKESTNEWS\tnews\tBn\n");
  post("ALT.TEST", news_text, "Later");
  post("EMAIL.BOX", mail_text);
  EXPECT_EQ(ExportSoupPacket(), 2);
  EXPECT_EQ(ktr_test::read_file(soup_out + "REPLIES"), "kestmail\tmail\tbn\r\nKESTNEWS\tnews\tBn\n");
  const std::string news = email("KESTNEWS.MSG");
  EXPECT_EQ(std::count(news.begin(), news.end(), '\n'), 2) << news;
}

// A reply file that cannot be written sends nothing and marks nothing; the
// list keeps its lines for the next export.
TEST_F(SoupExport, AReplyFileThatCannotBeWrittenLeavesTheMessagesWaiting) {
  configure();
  post("EMAIL.BOX", mail_text);
  fs::remove_all(soup_out);
  ktr_test::write_file(site.path("soup/out"), "in the way");
  EXPECT_EQ(ExportSoupPacket(), 0);
  EXPECT_EQ(export_list(), "EMAIL.BOX 1\n");
  EXPECT_FALSE(stored("EMAIL.BOX")[0].header.attr.word[0] & ATTR_SNT);
  fs::remove(site.path("soup/out"));
  fs::create_directories(soup_out);
  EXPECT_EQ(ExportSoupPacket(), 1);
  EXPECT_EQ(check(), "ok\n");
  EXPECT_TRUE(stored("EMAIL.BOX")[0].header.attr.word[0] & ATTR_SNT);
}

}  // namespace
