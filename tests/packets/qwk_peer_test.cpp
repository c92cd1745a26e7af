// What the QWK import writes into JAM as the i386 jamnntpd reads it: the
// news server serves each imported message with its subject and body.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "packets/qwk_import.h"
#include "tests/msgbase/jam/peer_tools.h"
#include "tests/packets/packet_site.h"
#include "tests/support/process.h"

namespace {

// Imports a QWK packet into two JAM areas, then has a real jamnntpd serve those same bases to an
// NNTP client. The fixture supplies the site, the bases and the packet. The import runs before the
// server starts, so each reply shows what the import left on disk. The overview lines and bodies
// are then compared group by group.
class QwkPeer : public ktr_test::PacketSite {};

TEST_F(QwkPeer, JamnntpdServesTheImportedMessages) {
  if (!ktr_test::have_program("jamnntpd")) GTEST_SKIP() << "jamnntpd is not installed";
  // The format string ends without a newline, so the captured file can be compared with the bare
  // word.
  ktr_test::run_program({"dpkg-query", "-W", "-f=${Architecture}", "jamnntpd"}, site.path("arch"));
  ASSERT_EQ(site.read_bytes_of("arch"), "i386") << "jamnntpd is not the i386 build";
  start("AREA KTR.MAIN Main J " + base("main") + "\nAREA KTR.CHAT Chat J " + base("chat") + "\n",
        "QWKINBOUNDPATH " + qwk_in + "\nQWKCONF MYBBS \"Main Board\" KTR.MAIN\nQWKCONF MYBBS \"Fido Chat\" KTR.CHAT\n");
  qwk_packet("basic");
  // The five are the two messages of KTR.MAIN and the three of KTR.CHAT that GROUP counts below.
  ASSERT_EQ(ImportQwkPacket(), 5);  // conference 300 has no area and is kept

  site.write("groups", "KTR.MAIN A 2:250/1 " + base("main") + "\nKTR.CHAT A 2:250/1 " + base("chat") + "\n");
  site.write("allow", "127.0.0.1 A A\n");
  site.write("users", "");
  const int port = jamtest::free_port();
  ktr_test::Child server;
  ASSERT_TRUE(server.start({"jamnntpd", "-p", std::to_string(port), "-max", "2", "-g", site.path("groups"), "-a",
                            site.path("allow"), "-u", site.path("users"), "-l", site.path("jamnntpd.log"),
                            "-noecholog"},
                           site.path("jamnntpd.out")));
  jamtest::NntpClient nntp;
  ASSERT_EQ(nntp.connect(port).substr(0, 3), "200");
  // The 211 reply gives count, first and last number; GROUP must come first because XOVER and BODY
  // use the selected group.
  EXPECT_EQ(nntp.command("GROUP KTR.MAIN").rfind("211 2 1 2", 0), 0u);
  ASSERT_EQ(nntp.command("XOVER 1-2").substr(0, 3), "224");
  std::vector<std::string> over = nntp.body();
  ASSERT_EQ(over.size(), 2u);
  // The sender's address is 2:250/1 turned round: point 0, node 1, net 250, zone 2.
  EXPECT_EQ(over[0].rfind("1\tWelcome\t\"Kim Tester -> ALL\" <0@1.250.2>\tThu, 2 Jan 2003 04:05:00 GMT\t", 0), 0u)
      << over[0];
  EXPECT_EQ(over[1].rfind("2\tPrivate word\t\"Sam Sysop -> ANN OTHER\" <0@1.250.2>\tFri, 31 Dec 1999 23:59:00 GMT", 0),
            0u)
      << over[1];
  ASSERT_EQ(nntp.command("BODY 1").substr(0, 3), "222");
  std::vector<std::string> body = nntp.body();
  EXPECT_NE(std::find(body.begin(), body.end(), "Hello all,"), body.end());
  EXPECT_NE(std::find(body.begin(), body.end(), "second line."), body.end());
  ASSERT_EQ(nntp.command("BODY 2").substr(0, 3), "222");
  body = nntp.body();
  // The search compares whole lines, so a run one short of QWK's 128-byte block fails if split or
  // shortened.
  EXPECT_NE(std::find(body.begin(), body.end(), std::string(127, 'x')), body.end());

  // GROUP still counts the killed message as number 3, though XOVER leaves it out.
  EXPECT_EQ(nntp.command("GROUP KTR.CHAT").rfind("211 3 1 3", 0), 0u);
  ASSERT_EQ(nntp.command("XOVER 1-3").substr(0, 3), "224");
  over = nntp.body();
  ASSERT_EQ(over.size(), 2u);  // the killed message is deleted: not served
  EXPECT_EQ(over[0].rfind("1\tRead one\t\"Ann Other -> ALL\"", 0), 0u) << over[0];
  EXPECT_EQ(over[1].rfind("2\tEmpty text\t\"Kim Tester -> ANN OTHER\"", 0), 0u) << over[1];
  ASSERT_EQ(nntp.command("BODY 1").substr(0, 3), "222");
  body = nntp.body();
  // This run is as long as a full 128-byte block and must also come back as one line.
  EXPECT_NE(std::find(body.begin(), body.end(), std::string(128, 'y')), body.end());
}

}  // namespace
