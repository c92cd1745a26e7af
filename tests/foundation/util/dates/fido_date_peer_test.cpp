// A real tosser reads the FidoNet date text of a packet into a JAM header's
// write time; our reading of the same text must give the same count.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/util/dates.h"
#include "tests/support/crashmail.h"
#include "tests/support/temp_dir.h"

namespace {

uint32_t le32(const std::string& b, size_t at) {
  auto byte = [&](size_t i) { return uint32_t{static_cast<unsigned char>(b.at(i))}; };
  return byte(at) | byte(at + 1) << 8 | byte(at + 2) << 16 | byte(at + 3) << 24;
}

TEST(FidoDatePeer, CrashmailReadsThePacketDateAsWeDo) {
  if (!ktr_test::have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
  ktr_test::TempDir tmp;
  ASSERT_FALSE(tmp.path().empty());
  const std::string d = tmp.path();
  ktr_test::CrashmailConfig c;
  c.log_level = 1;
  c.dupe_mode = "IGNORE";
  c.lines = "DOMAIN \"FidoNet\"\nNODE 2:200/2.0 \"\" \"\" AUTOADD\n";
  c.areas = {{"NETMAIL", "JAM", d + "/msg/netmail", ""}, {"BAD", "JAM", d + "/msg/bad", ""}};
  ktr_test::CrashmailSite site(d, c);
  ASSERT_EQ(site.crashwrite(d + "/in",
                            {"FROMNAME", "Joe Sender", "FROMADDR", "2:200/2", "TONAME", "Test Sysop",
                             "TOADDR", "2:200/1", "SUBJECT", "hi", "PKTFROMADDR", "2:200/2",
                             "PKTTOADDR", "2:200/1"},
                            "Hello there\n"),
            0)
      << site.output();

  std::string pkt;
  for (const std::string& f : ktr_test::packet_files(d + "/in")) pkt = ktr_test::read_file(f);
  ASSERT_GT(pkt.size(), 92u);
  // The packed message follows the 58-byte packet header; its 20-byte date
  // text comes after seven 16-bit words.
  const std::string date_text(pkt.c_str() + 58 + 14);
  ASSERT_EQ(date_text.size(), 19u) << date_text;

  ASSERT_EQ(site.crashmail({"TOSS"}, 60, {"TZ=UTC"}), 0) << site.output();
  const std::string jhr = ktr_test::read_file(d + "/msg/netmail.jhr");
  ASSERT_GE(jhr.size(), 1024u + 40);
  ASSERT_EQ(le32(jhr, 1024), 0x004D414Au);  // "JAM\0"
  const uint32_t written = le32(jhr, 1024 + 36);

  EXPECT_EQ(fido_date_to_unix(date_text.c_str()), int64_t{written}) << date_text;
}

}  // namespace
