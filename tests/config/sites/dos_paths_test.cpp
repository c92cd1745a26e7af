// A site whose configuration names every path the DOS way, with the drive
// letter mapped onto a Linux directory: the areas' files, the netmail and
// the export lists land where the peers, configured on the Linux paths,
// find them. crashmail exports what we wrote into the *.MSG areas and, from
// the export list, the JAM area, and jamnntpd (the i386 build) serves what
// we wrote into the JAM area.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>

#include "foundation/util/app_hooks.h"
#include "foundation/util/klog.h"
#include "foundation/util/paths.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/fido/fido_area.h"
#include "msgbase/jam/jam_area.h"
#include "tests/config/cfg_test_env.h"
#include "tests/msgbase/jam/peer_tools.h"
#include "tests/support/crashmail.h"
#include "tests/support/msgbase_fixture.h"

namespace {

namespace fs = std::filesystem;
using ktr_test::read_file;
using ktr_test::write_file;

void no_exit(int) {}

// Saves a local message with `text` into the area named `echoid`; its number.
uint32_t post(const char* echoid, const char* to, const char* subject, const std::string& text,
              ftn_addr dest = {}) {
  kmb_area* d = AREAS.area_by_echoid(echoid)->driver;
  d->open();
  KMsg m{};
  std::strcpy(m.from_name, "Sysop Name");
  std::strcpy(m.to_name, to);
  std::strcpy(m.subject, subject);
  m.orig = m.orig_stored = ftn_addr{2, 250, 1, 0};
  m.dest = m.dest_stored = dest;
  m.written = uint32_t(platform::utc_to_local_seconds(int64_t(std::time(nullptr))));
  m.attr.word[0] = ATTR_LOC;
  ktr_test::set_text(m, text);
  uint32_t n = d->save_msg(KMSG_NEW, &m) ? m.msgno : 0;
  kmsg_reset(m);
  d->close();
  return n;
}

TEST(DosPathSite, FilesLandWhereThePeersFindThem) {
  CfgEnv env;
  const std::string root = env.dir.string();
  const std::string fido = root + "/fido";
  for (const char* d : {"MSG/NET", "MSG/ECHO", "MSG/BAD", "JAM", "LOG", "SYS"})
    fs::create_directories(fido + "/" + d);
  env.compile("ADDRESS 2:250/1\nMAPDRIVELETTER C " + fido +
              "\n"
              "AREA NETMAIL \"Netmail\" SN C:\\MSG\\NET\\\n"
              "AREA MSG.ECHO \"An echo in *.MSG\" S C:/MSG/ECHO\n"
              "AREA JAM.ECHO \"An echo in JAM\" J C:\\JAM\\ECHO1\n");
  ASSERT_EQ(AREAS.count(), 3u) << CfgEnv::output();

  AppHooks saved = app_hooks();
  app_hooks().error_exit = no_exit;
  KLog log;
  log.open((root + "/ktr.log").c_str(), "KTR2", "KTR2", LOG_STYLE_FD, 0, platform::share_deny_none);
  kmb_settings = kmb_settings_t{};
  kmb_settings.log = &log;
  kmb_settings.user_names = {"Sysop Name"};
  JamInit("C:\\LOG\\", 0);
  // High-water marks on, as crashmail keeps them: 1.msg stays free.
  FidoInit("LASTREAD", 1, 0, -1, "C:\\SYS\\");

  EXPECT_EQ(post("NETMAIL", "Far Away", "Our netmail",
                 "\x01INTL 2:250/2 2:250/1\x0d\x01MSGID: 2:250/1 1\rNetmail via a DOS path.\r",
                 ftn_addr{2, 250, 2, 0}),
            2u);
  EXPECT_EQ(post("MSG.ECHO", "All", "Our msg echo",
                 "\x01MSGID: 2:250/1 2\rEchomail via a DOS path.\r--- KTR2\r * Origin: here (2:250/1)\r"),
            2u);
  EXPECT_EQ(post("JAM.ECHO", "All", "Our jam echo",
                 "\x01MSGID: 2:250/1 3\rJAM via a DOS path.\r--- KTR2\r * Origin: here (2:250/1)\r"),
            1u);
  FidoExit();
  JamExit();
  log.close();
  kmb_settings = kmb_settings_t{};
  app_hooks() = saved;

  EXPECT_TRUE(fs::exists(fido + "/MSG/NET/2.msg"));
  EXPECT_TRUE(fs::exists(fido + "/MSG/ECHO/2.msg"));
  EXPECT_TRUE(fs::exists(fido + "/SYS/user.bbs"));
  for (const char* ext : {".jhr", ".jdx", ".jlr", ".jdt"}) EXPECT_TRUE(fs::exists(fido + "/JAM/ECHO1" + ext)) << ext;
  EXPECT_EQ(read_file(fido + "/LOG/echomail.jam"), fido + "/JAM/ECHO1 1\n");
  for (auto& e : fs::directory_iterator(fs::current_path()))
    EXPECT_EQ(e.path().filename().string().find(":"), std::string::npos) << e.path();

  // crashmail, configured on the Linux paths, exports the JAM message from
  // our export list, then both *.MSG messages. (crashmail decodes JAM header
  // fields holding a byte of 0x80 or more sign-extended: the JAM message is
  // the base's first, with a short text and few subfields, so the offsets
  // and lengths it needs stay below that.)
  ktr_test::CrashmailConfig c;
  c.sysop = "Sysop Name";
  c.aka = "2:250/1.0";
  c.packet_dir = "pkt";
  c.lines = "DEFAULTZONE 2\nFORCEINTL\nMSG_HIGHWATER\nNODE 2:250/2.0 \"\" \"\"\nROUTE \"2:*/*.*\" \"2:250/2.0\" 2:250/1.0\n";
  c.areas = {{"NETMAIL", "MSG", fido + "/MSG/NET", ""},
             {"BAD", "MSG", fido + "/MSG/BAD", ""},
             {"MSG.ECHO", "MSG", fido + "/MSG/ECHO", "EXPORT 2:250/2.0\n"},
             {"JAM.ECHO", "JAM", fido + "/JAM/ECHO1", "EXPORT 2:250/2.0\n"}};
  fs::create_directories(root + "/cm");
  ktr_test::CrashmailSite site(root + "/cm", c);
  // The messages of the packets crashmail made since the last call.
  std::set<std::string> seen;
  auto new_packets = [&] {
    std::vector<ktr_test::PacketMessage> out;
    for (const char* d : {"/cm/pkt", "/cm/out"})
      for (const std::string& f : ktr_test::packet_files(root + d, {".pkt", ".out"}))
        if (seen.insert(f).second)
          for (auto& m : ktr_test::parse_packet(read_file(f))) out.push_back(m);
    return out;
  };
  ASSERT_EQ(site.crashmail({"SCANDOTJAM", fido + "/LOG/echomail.jam"}), 0) << site.output();
  bool jam = false;
  for (auto& m : new_packets()) {
    EXPECT_NE(m.subject, "Our msg echo");  // only the areas of the list are scanned
    jam |= m.subject == "Our jam echo" && m.text.rfind("AREA:JAM.ECHO\r", 0) == 0 &&
           m.text.find("\x01MSGID: 2:250/1 3\r") != std::string::npos &&
           m.text.find("\rJAM via a DOS path.\r--- KTR2\r * Origin: here (2:250/1)\r") != std::string::npos;
  }
  EXPECT_TRUE(jam) << site.output();

  ASSERT_EQ(site.crashmail({"SCAN"}), 0) << site.output();
  bool net = false, echo = false;
  for (auto& m : new_packets()) {
    EXPECT_NE(m.subject, "Our jam echo");  // sent once, and marked sent
    net |= m.subject == "Our netmail" && m.text.find("Netmail via a DOS path.\r") != std::string::npos;
    echo |= m.subject == "Our msg echo" && m.text.rfind("AREA:MSG.ECHO\r", 0) == 0 &&
            m.text.find("Echomail via a DOS path.\r") != std::string::npos;
  }
  EXPECT_TRUE(net) << site.output();
  EXPECT_TRUE(echo) << site.output();

  // jamnntpd, configured on the Linux base path, serves the JAM message.
  write_file(root + "/groups", "JAM.ECHO A 2:250/1 " + fido + "/JAM/ECHO1\n");
  write_file(root + "/allow", "127.0.0.1 A A\n");
  write_file(root + "/users", "");
  int port = jamtest::free_port();
  ktr_test::Child server;
  ASSERT_TRUE(server.start({"jamnntpd", "-p", std::to_string(port), "-max", "2", "-g", root + "/groups", "-a",
                            root + "/allow", "-u", root + "/users", "-l", root + "/jamnntpd.log",
                            "-noecholog"},
                           root + "/jamnntpd.out"));
  jamtest::NntpClient nntp;
  ASSERT_EQ(nntp.connect(port).substr(0, 3), "200");
  EXPECT_EQ(nntp.command("GROUP JAM.ECHO").rfind("211 1 1 1", 0), 0u);
  ASSERT_EQ(nntp.command("XOVER 1-1").substr(0, 3), "224");
  auto over = nntp.body();
  ASSERT_EQ(over.size(), 1u);
  EXPECT_EQ(over[0].rfind("1\tOur jam echo\t", 0), 0u) << over[0];
  nntp.command("QUIT");
  server.stop();
}

}  // namespace
