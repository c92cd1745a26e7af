// The peers on what delete and copy leave: the i386 jamnntpd's XOVER takes
// its References from the reply links we repaired and leaves the deleted
// messages out; crashmail exports an unsent copy from a *.MSG echo.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "reader/copy_move.h"
#include "reader/message_delete.h"
#include "tests/msgbase/jam/peer_tools.h"
#include "tests/reader/commands/command_site.h"
#include "tests/support/crashmail.h"
#include "tests/support/process.h"

namespace {

using ktr_test::CommandSite;
using ktr_test::SiteMessage;

// Checks that two outside programs can read what the reader's delete and copy commands leave on
// disk. Each test builds its areas through CommandSite, makes one change, calls leave(), and then
// points the other program at the same files through a configuration of its own. One test talks
// NNTP to a child server, the other runs a scan and parses the packets it made. Both skip when
// their program is not installed.
class PeersTest : public CommandSite {};

// The References field of an XOVER line (the sixth).
std::string references(const std::string& over) {
  // Five tabs are passed, then the text up to the sixth is taken: in "1\tS\tF\tD\tI\tR\t9" the
  // fifth tab is at 9 and the sixth at 11, which gives "R". A line with fewer than five tabs gives
  // an empty string, as an empty field does.
  size_t at = 0;
  for (int i = 0; i < 5 && at != std::string::npos; ++i) at = over.find('\t', at + 1);
  if (at == std::string::npos) return "";
  const size_t end = over.find('\t', at + 1);
  return over.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
}

TEST_F(PeersTest, JamnntpdSeesTheRepairedThreadAfterADelete) {
  if (!ktr_test::have_program("jamnntpd")) GTEST_SKIP() << "jamnntpd is not installed";
  ktr_test::run_program({"dpkg-query", "-W", "-f=${Architecture}", "jamnntpd"}, site.path("arch"));
  ASSERT_EQ(site.read_bytes_of("arch"), "i386") << "jamnntpd is not the i386 build";
  // 1 has the replies 2 and 3 (3 on 2's next link); 2 has the reply 4.
  start("AREA TREE \"Tree\" J " + base("tree") + "\n");
  // The links hold message numbers counted from 1, while t counts from 0, so t[1] is message 2.
  std::vector<SiteMessage> t(4);
  for (int i = 0; i < 4; ++i) t[i].subject = "Thread";
  t[0].replies = {2};
  t[1].reply_to = 1, t[1].replies = {4}, t[1].reply_next = 3;
  t[2].reply_to = 1;
  t[3].reply_to = 2;
  save("TREE", t);
  enter("TREE");
  ReaderMsg m;
  m.msgno = 2;
  ASSERT_EQ(DeleteMsg(*AA, m, -1), 1);
  leave();

  // The group has the area's name and its base path, so the server reads the files the delete has
  // just changed.
  site.write("groups", "TREE A 2:250/1 " + base("tree") + "\n");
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
  nntp.command("GROUP TREE");
  // The range still covers 2, so its absence from the answer comes from the server and not from
  // the request.
  ASSERT_EQ(nntp.command("XOVER 1-4").substr(0, 3), "224");
  const std::vector<std::string> over = nntp.body();
  std::vector<std::string> numbers;
  for (const std::string& o : over) numbers.push_back(o.substr(0, o.find('\t')));
  EXPECT_EQ(numbers, (std::vector<std::string>{"1", "3", "4"})) << "the deleted message is left out";
  // Message 4 was saved as a reply to 2, so a reference to 1 shows that the delete moved its link
  // up. Only the start of the id is compared, up to the "@".
  for (const std::string& o : over) {
    const std::string n = o.substr(0, o.find('\t'));
    const std::string refs = references(o);
    if (n == "1") {
      EXPECT_EQ(refs, "");
    } else {
      // 3 replies to 1, and so does 4, the deleted message's reply.
      EXPECT_NE(refs.find("<1$TREE@"), std::string::npos) << o;
    }
  }
}

TEST_F(PeersTest, CrashmailExportsAnUnsentCopyFromAMsgEcho) {
  if (!ktr_test::have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
  const std::string dir = site.path("msgecho/");
  std::filesystem::create_directories(dir);
  start("AREA SOURCE \"Source\" J " + base("source") + "\nAREADEF MSG.ECHO \"Msg\" 0 Echo Fts1 " + dir + " .\n");
  SiteMessage m;
  m.subject = "Copied over";
  m.text = "An unsent text.\r";
  m.attr = ATTR_LOC;
  save("SOURCE", {m});
  enter("SOURCE");
  // The message was saved with ATTR_LOC only; the unsent flag has to be there after loading, or
  // the copy would not test an unsent message.
  ASSERT_TRUE(msg.attr.word[0] & ATTR_UNS) << "a local JAM echo message not sent yet";
  AreaSettings* s = SettingsOf(*AA);
  s->copydirect = 1;
  s->copyarea = "MSG.ECHO";
  keys({'c'});
  ASSERT_EQ(CopyMsgs(msg).written, 1);
  leave();

  ktr_test::CrashmailConfig cc;
  cc.aka = "2:250/1.0";
  cc.packet_dir = "pkt";
  cc.lines = "DEFAULTZONE 2\nMSG_HIGHWATER\nNODE 2:250/2 \"\" \"\"\nROUTE \"*:*/*.*\" \"2:250/2.0\" 2:250/1.0\n";
  // The echo's directory is the one the copy was written to, and its EXPORT node is the one the
  // NODE and ROUTE lines name.
  cc.areas = {{"NETMAIL", "MSG", site.path("netmail"), ""}, {"MSG.ECHO", "MSG", dir, "EXPORT 2:250/2.0\n"}};
  ktr_test::CrashmailSite cm(site.path("cm"), cc);
  ASSERT_EQ(cm.crashmail({"SCAN"}), 0) << cm.output();
  std::vector<ktr_test::PacketMessage> out;
  // Packets are gathered from both directories and under both extensions, so the count of one
  // below also rules out a second export.
  for (const char* d : {"pkt", "out"})
    for (const std::string& f : ktr_test::packet_files(cm.dir(d), {".pkt", ".out"}))
      for (const ktr_test::PacketMessage& p : ktr_test::parse_packet(ktr_test::read_file(f))) out.push_back(p);
  ASSERT_EQ(out.size(), 1u) << cm.output();
  EXPECT_EQ(out[0].subject, "Copied over");
  EXPECT_NE(out[0].text.find("An unsent text."), std::string::npos);
  EXPECT_EQ(out[0].text.find("AREA:SOURCE"), std::string::npos) << "no AREA line was asked for";
}

}  // namespace
