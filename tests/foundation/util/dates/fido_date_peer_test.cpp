// A real tosser reads the FidoNet date text of a packet into a JAM header's
// write time; our reading of the same text must give the same count.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/util/dates.h"

namespace fs = std::filesystem;

namespace {

std::vector<unsigned char> slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

uint32_t le32(const std::vector<unsigned char>& b, size_t at) {
  return uint32_t{b.at(at)} | uint32_t{b.at(at + 1)} << 8 | uint32_t{b.at(at + 2)} << 16 |
         uint32_t{b.at(at + 3)} << 24;
}

TEST(FidoDatePeer, CrashmailReadsThePacketDateAsWeDo) {
  if (std::system("command -v crashwrite >/dev/null && command -v crashmail >/dev/null") != 0)
    GTEST_SKIP() << "crashmail is not installed";
  std::string templ = (fs::temp_directory_path() / "ktr-fidodate-XXXXXX").string();
  ASSERT_NE(mkdtemp(templ.data()), nullptr);
  const fs::path dir = templ;
  for (const char* d : {"in", "out", "tmp", "msg"}) fs::create_directories(dir / d);
  {
    std::ofstream prefs(dir / "prefs");
    const std::string d = dir.string();
    prefs << "SYSOP \"Test Sysop\"\n"
          << "LOGFILE \"" << d << "/log\"\nLOGLEVEL 1\n"
          << "INBOUND \"" << d << "/in\"\nOUTBOUND \"" << d << "/out\"\n"
          << "TEMPDIR \"" << d << "/tmp\"\nCREATEPKTDIR \"" << d << "/tmp\"\nPACKETDIR \"" << d << "/out\"\n"
          << "STATSFILE \"" << d << "/stats\"\nDUPEFILE \"" << d << "/dupes\" 200\nDUPEMODE IGNORE\n"
          << "AKA 2:200/1.0\nDOMAIN \"FidoNet\"\nNODE 2:200/2.0 \"\" \"\" AUTOADD\n"
          << "NETMAIL \"NETMAIL\" 2:200/1.0 JAM \"" << d << "/msg/netmail\"\n"
          << "AREA \"BAD\" 2:200/1.0 JAM \"" << d << "/msg/bad\"\n";
    std::ofstream(dir / "text.txt") << "Hello there\n";
  }
  const std::string d = dir.string();
  const std::string write = "crashwrite DIR '" + d + "/in' FROMNAME 'Joe Sender' FROMADDR 2:200/2 TONAME 'Test Sysop'"
                            " TOADDR 2:200/1 SUBJECT hi TEXT '" + d + "/text.txt' PKTFROMADDR 2:200/2"
                            " PKTTOADDR 2:200/1 >/dev/null";
  ASSERT_EQ(std::system(write.c_str()), 0);

  std::vector<unsigned char> pkt;
  for (const auto& e : fs::directory_iterator(dir / "in")) pkt = slurp(e.path());
  ASSERT_GT(pkt.size(), 92u);
  // The packed message follows the 58-byte packet header; its 20-byte date
  // text comes after seven 16-bit words.
  const std::string date_text(reinterpret_cast<const char*>(pkt.data() + 58 + 14));
  ASSERT_EQ(date_text.size(), 19u) << date_text;

  const std::string toss = "TZ=UTC crashmail SETTINGS '" + d + "/prefs' TOSS >/dev/null";
  ASSERT_EQ(std::system(toss.c_str()), 0);
  const std::vector<unsigned char> jhr = slurp(dir / "msg" / "netmail.jhr");
  ASSERT_GE(jhr.size(), 1024u + 40);
  ASSERT_EQ(le32(jhr, 1024), 0x004D414Au);  // "JAM\0"
  const uint32_t written = le32(jhr, 1024 + 36);

  EXPECT_EQ(fido_date_to_unix(date_text.c_str()), int64_t{written}) << date_text;
  fs::remove_all(dir);
}

}  // namespace
