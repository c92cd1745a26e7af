// The QWK export, its reply packets read and checked by the fixture script:
// the header block, block counts, names, receipts and control lines by the
// BBS's options and the area's kind, a packet not yet uploaded added to,
// and failures that leave every waiting message waiting.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/attr.h"
#include "foundation/util/dates.h"
#include "message/area_ops.h"
#include "message/reader_msg.h"
#include "packets/qwk_export.h"
#include "tests/packets/packet_site.h"

namespace {

namespace fs = std::filesystem;
using ktr_test::StoredMsg;

class QwkExport : public ktr_test::PacketSite {
 protected:
  // KTR.MAIN (conference 0) and KTR.CHAT (conference 12) of BBS MYBBS, in
  // JAM, whose conference map a packet gave earlier.
  void configure(const std::string& more = "", bool mapped = true) {
    if (mapped) site.write("MYBBS.kst", "0 \"Main Board\"\n12 \"Fido Chat\"\n300 \"Linux\"\n");
    start("AREA KTR.MAIN Main J " + base("main") + "\nAREA KTR.CHAT Chat J " + base("chat") + "\n" + areas_,
          "QWKINBOUNDPATH " + qwk_in + "\nQWKREPLYPATH " + qwk_out +
              "\nQWKCONF MYBBS \"Main Board\" KTR.MAIN\nQWKCONF MYBBS \"Fido Chat\" KTR.CHAT\n" + more);
  }
  // Saves a new unsent message of ours as posting does (the export list
  // gets its line); returns its number.
  uint32_t post(const char* echoid, const std::string& text, uint32_t attr = 0, const char* from = "Joe User",
                const char* to = "Kim Tester", const char* subject = "Hello") {
    Area& a = area(echoid);
    AreaOpen(a);
    ReaderMsg m;
    std::strcpy(m.from_name, from);
    std::strcpy(m.to_name, to);
    std::strcpy(m.subject, subject);
    m.orig = m.orig_stored = a.driver->aka;
    m.written = static_cast<uint32_t>(fields_to_unix(2024, 0, 3, 10, 20, 0));
    m.attr.word[0] = ATTR_LOC | ATTR_UNS | attr;
    m.text = kmsg_alloc_text(text.size() + 1);
    std::memcpy(m.text, text.data(), text.size());
    EXPECT_EQ(AreaSaveMsg(a, KMSG_NEW, m), 1);
    const uint32_t n = m.msgno;
    AreaClose(a);
    return n;
  }
  std::string check(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"check", qwk_out + "MYBBS.MSG", "--bbsid", "MYBBS"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string out;
    script("qwk_packet.py", args, &out);
    return out;
  }
  std::string listing() {
    std::string out;
    script("qwk_packet.py", {"list", qwk_out + "MYBBS.MSG"}, &out);
    return out;
  }
  std::string export_list() { return exists(site.path("zodivir.lst")) ? site.read_bytes_of("zodivir.lst") : ""; }
  bool sent(const char* echoid, size_t i) { return stored(echoid).at(i).header.attr.word[0] & ATTR_SNT; }

  std::string areas_;  // further area lines
};

// Block 0, the header fields, block counts of 0, 128 and 129 text bytes,
// upper-case names, the running number and the conference of the map.
TEST_F(QwkExport, AReplyPacketTheScriptReadsBack) {
  configure();
  post("KTR.MAIN", std::string(63, 'a') + "\r" + std::string(63, 'b') + "\r", ATTR_PVT);  // 128 text bytes
  post("KTR.MAIN", std::string(64, 'c') + "\r" + std::string(63, 'd') + "\r");            // 129
  post("KTR.CHAT", "", 0, "Ann Other", "All", "Empty");
  EXPECT_EQ(export_list(), "KTR.MAIN 1\nKTR.MAIN 2\nKTR.CHAT 1\n");
  EXPECT_EQ(ExportQwkPacket(), 3);
  EXPECT_EQ(check({"--upper", "--conf", "0", "12"}), "ok\n");
  const std::string l = listing();
  EXPECT_NE(l.find("packet bbsid=MYBBS blocks=7"), std::string::npos) << l;
  EXPECT_NE(l.find("msg n=1 block=2 status='*' private=1 read=0 number=0 conf=0 date=01-04-24 time=10:20 "
                   "to=KIM TESTER from=JOE USER subject=Hello password= ref= blocks=2 active=e1 logical=1"),
            std::string::npos)
      << l;
  EXPECT_NE(l.find("text=" + std::string(63, 'a') + "\\n" + std::string(63, 'b') + "\\n"), std::string::npos) << l;
  EXPECT_NE(l.find("msg n=2 block=4 status=' ' "), std::string::npos) << l;
  EXPECT_NE(l.find(" blocks=3 active=e1 logical=2 "), std::string::npos) << l;
  EXPECT_NE(l.find("msg n=3 block=7 status=' ' private=0 read=0 number=12 conf=12 "), std::string::npos) << l;
  EXPECT_NE(l.find("to=ALL from=ANN OTHER subject=Empty password= ref= blocks=1 active=e1 logical=3"),
            std::string::npos)
      << l;
  // Marked sent, the list consumed: a second export has nothing to send
  // and leaves the packet as it is.
  EXPECT_TRUE(sent("KTR.MAIN", 0));
  EXPECT_TRUE(sent("KTR.CHAT", 0));
  EXPECT_EQ(export_list(), "");
  const std::string before = ktr_test::read_file(qwk_out + "MYBBS.MSG");
  EXPECT_EQ(ExportQwkPacket(), 0);
  EXPECT_EQ(ktr_test::read_file(qwk_out + "MYBBS.MSG"), before);
}

// MIXCASE keeps the names' case; RECEIPT turns a receipt request into an
// "RRR" subject; KLUDGES sends the control lines of an FTN area, which
// are left out without it.
TEST_F(QwkExport, TheBbsOptionsShapeItsMessages) {
  configure("QWKBBS MYBBS MIXCASE,RECEIPT KLUDGES\n");
  post("KTR.MAIN", "\x01MSGID: 2:250/1 12345678\rBody\r", ATTR_RRQ, "Joe User", "Kim Tester",
       "A subject of thirty characters");
  EXPECT_EQ(ExportQwkPacket(), 1);
  EXPECT_EQ(check(), "ok\n");
  const std::string l = listing();
  EXPECT_NE(l.find("to=Kim Tester from=Joe User subject=RRRA subject of thirty ch "), std::string::npos) << l;
  EXPECT_NE(l.find("text=\\x01MSGID: 2:250/1 12345678\\nBody\\n"), std::string::npos) << l;

  fs::remove(qwk_out + "MYBBS.MSG");
  configure("QWKBBS MYBBS NOKLUDGES\n");
  post("KTR.MAIN", "\x01MSGID: 2:250/1 12345679\rBody\r", ATTR_RRQ, "Joe User", "Kim Tester", "Plain");
  EXPECT_EQ(ExportQwkPacket(), 1);
  EXPECT_EQ(check({"--upper"}), "ok\n");
  const std::string plain = listing();
  EXPECT_NE(plain.find("to=KIM TESTER from=JOE USER subject=Plain "), std::string::npos) << plain;
  EXPECT_NE(plain.find("text=Body\\n"), std::string::npos) << plain;
}

// In a news area the RFC header lines go out and the FTN control lines do
// not, whatever KLUDGES says.
TEST_F(QwkExport, ANewsAreaSendsItsHeaderLinesOnly) {
  site.write("newsrc", "KTR.MAIN: 1-10\n");
  configure("QWKBBS MYBBS KLUDGES\nSOUPNEWSRC " + site.path("newsrc") + "\n");
  ASSERT_TRUE(area("KTR.MAIN").driver->area_kind & AREA_NEWS);
  post("KTR.MAIN", "\x01MSGID: 2:250/1 1\r\x01" "From: joe@example.com (Joe User)\r\x01Newsgroups: ktr.main\rBody\r");
  EXPECT_EQ(ExportQwkPacket(), 1);
  const std::string l = listing();
  EXPECT_NE(l.find("text=\\x01From: joe@example.com (Joe User)\\n\\x01Newsgroups: ktr.main\\nBody\\n"),
            std::string::npos)
      << l;
}

// A packet written before and not uploaded yet is added to: its messages
// stay, the running number goes on.
TEST_F(QwkExport, APacketNotYetUploadedIsAddedTo) {
  configure();
  post("KTR.MAIN", "First\r");
  EXPECT_EQ(ExportQwkPacket(), 1);
  post("KTR.CHAT", "Second\r");
  post("KTR.MAIN", "Third\r");
  EXPECT_EQ(ExportQwkPacket(), 2);
  EXPECT_EQ(check(), "ok\n");
  const std::string l = listing();
  EXPECT_NE(l.find("msg n=1 block=2 ") , std::string::npos) << l;
  EXPECT_NE(l.find("logical=1 nettag=' ' text=First\\n"), std::string::npos) << l;
  EXPECT_NE(l.find("logical=2 nettag=' ' text=Third\\n"), std::string::npos) << l;
  EXPECT_NE(l.find("logical=3 nettag=' ' text=Second\\n"), std::string::npos) << l;
}

// A packet that cannot be written, and a conference no packet has mapped
// yet, send nothing and mark nothing: the list keeps the lines, and the
// next export sends them.
TEST_F(QwkExport, MessagesThatCouldNotGoOutStayWaiting) {
  configure("", false);
  post("KTR.MAIN", "Waiting\r");
  EXPECT_EQ(ExportQwkPacket(), 0);  // conference numbers unknown
  EXPECT_EQ(export_list(), "KTR.MAIN 1\n");
  EXPECT_FALSE(exists(qwk_out + "MYBBS.MSG"));

  // The reply folder is a file: nothing can be written there.
  site.write("MYBBS.kst", "0 \"Main Board\"\n");
  fs::remove_all(qwk_out);
  ktr_test::write_file(site.path("qwk/out"), "in the way");
  EXPECT_EQ(ExportQwkPacket(), 0);
  fs::remove(site.path("qwk/out"));
  fs::create_directories(qwk_out);
  EXPECT_EQ(export_list(), "KTR.MAIN 1\n");
  EXPECT_FALSE(sent("KTR.MAIN", 0));
  EXPECT_NE(log_text().find("could not be written"), std::string::npos);

  EXPECT_EQ(ExportQwkPacket(), 1);
  EXPECT_EQ(check(), "ok\n");
  EXPECT_EQ(export_list(), "");
}

// In a *.MSG echo area with high-water marks a message counts as unsent
// above the mark even after it went out; changed and saved again, it is
// listed again, and still goes out once.
TEST_F(QwkExport, AMessageExportedThenChangedGoesOutOnce) {
  fs::create_directories(site.path("fido"));
  // 1.msg holds the tosser's mark: everything above message 1 is unsent.
  std::string mark(190, '\0');
  std::memcpy(&mark[72], "high water mark", 15);
  mark[184] = 1;
  site.write("fido/1.msg", mark);
  areas_ = "AREA KTR.FIDO Fido S " + site.path("fido/") + "\n";
  configure("FIDOHIGHWATER YES\nQWKCONF MYBBS Linux KTR.FIDO\n");
  const uint32_t n = post("KTR.FIDO", "Once\r");
  ASSERT_EQ(n, 2u);
  EXPECT_EQ(ExportQwkPacket(), 1);
  Area& a = area("KTR.FIDO");
  AreaOpen(a);
  ReaderMsg m;
  ASSERT_TRUE(AreaLoadMsg(a, m, n, 80, 0));
  EXPECT_TRUE(m.attr.word[0] & ATTR_UNS);
  EXPECT_TRUE(m.attr.word[0] & ATTR_SNT);
  std::strcpy(m.subject, "Changed");
  EXPECT_EQ(AreaSaveMsg(a, KMSG_KEEP, m), 1);
  AreaClose(a);
  EXPECT_EQ(export_list(), "KTR.FIDO " + std::to_string(n) + "\n");
  const std::string before = ktr_test::read_file(qwk_out + "MYBBS.MSG");
  EXPECT_EQ(ExportQwkPacket(), 0);
  EXPECT_EQ(ktr_test::read_file(qwk_out + "MYBBS.MSG"), before);
  EXPECT_EQ(export_list(), "");
}

}  // namespace
