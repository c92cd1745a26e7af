// The packet runs in the real program in a tmux pane: the area selection
// screen's scan menu imports a QWK packet and exports the reply packet, a
// semaphore asks for a SOUP import while the screen is idle, and
// "-IMPORTSOUP" imports before the screen comes up.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/jam/jam_area.h"
#include "tests/reader/reading/reading_site.h"
#include "tests/support/fixture_script.h"

namespace {

namespace fs = std::filesystem;
using namespace ktr_test;

std::string script_path(const char* name) { return std::string(KTR_SOURCE_DIR) + "/tests/fixtures/packets/" + name; }

class PacketProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    for (const char* d : {"/qwk/in", "/qwk/out", "/soup/in", "/jam"}) fs::create_directories(site.path() + d);
    site.write("KESTRO.CFG",
               "USERNAME Sysop Name\nADDRESS 2:250/1\nAREAORDERKEYS O\nSEMAPHORE IDLETIME 1\nSEMAPHORE SOUPIMPORT " +
                   site.path() + "/soup.now\nQWKINBOUNDPATH " + site.path() + "/qwk/in\nQWKREPLYPATH " + site.path() +
                   "/qwk/out\nQWKCONF MYBBS \"Main Board\" KTR.MAIN\nQWKCONF MYBBS \"Fido Chat\" KTR.CHAT\n"
                   "SOUPINBOUNDPATH " + site.path() + "/soup/in\nSOUPEMAILAREA EMAIL.BOX\n"
                   "AREA KTR.MAIN \"Main board\" J " + jam("main") + "\nAREA KTR.CHAT \"Fido chat\" J " + jam("chat") +
                   "\nAREA EMAIL.BOX \"Mail box\" JN " + jam("mail") + "\nAREA ALT.TEST \"A newsgroup\" J " +
                   jam("news") + "\nAREA COMP.LANG.C \"C\" J " + jam("c") + "\n");
  }
  std::string jam(const char* name) const { return site.path() + "/jam/" + name; }
  // The messages a JAM base holds (its index has 8 bytes per message).
  size_t messages(const char* name) const {
    const std::string p = jam(name) + ".jdx";
    return fs::exists(p) ? fs::file_size(p) / 8 : 0;
  }
  int script(const char* name, const std::vector<std::string>& args, std::string* out = nullptr) const {
    return FixtureScript(script_path(name), "", site.file("script.out")).run(args, out);
  }
  TempDir site;
};

TEST_F(PacketProgram, TheScanMenuImportsAndExportsQwkPackets) {
  std::string out;
  ASSERT_EQ(script("qwk_packet.py", {"write", site.path() + "/qwk/in", "basic"}, &out), 0) << out;
  {
    // A message of ours waiting in KTR.MAIN, listed for the export.
    BaseWriter w(site.path());
    TestMessage m = make_message("Sysop Name", "Going out", "Reply text.\r");
    m.attr = ATTR_LOC;
    ASSERT_EQ(w.save(jam("main"), {m}), (std::vector<uint32_t>{1}));
  }
  site.write("zodivir.lst", "KTR.MAIN 1\n");
  ReaderPane p(site.path(), "");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("Main board"));
  p.keys("M-s");
  ASSERT_TRUE(p.shows("QWK Packet"));
  p.keys("q");
  ASSERT_TRUE(p.shows("Import"));
  p.keys("i");
  for (int i = 0; i < 600 && fs::exists(site.path() + "/qwk/in/MESSAGES.DAT"); ++i) sleep_ms(50);
  EXPECT_FALSE(fs::exists(site.path() + "/qwk/in/MESSAGES.DAT"));
  p.keys("M-s");
  ASSERT_TRUE(p.shows("QWK Packet"));
  p.keys("q");
  ASSERT_TRUE(p.shows("Export"));
  p.keys("e");
  const std::string reply = site.path() + "/qwk/out/MYBBS.MSG";
  for (int i = 0; i < 600 && fs::exists(site.path() + "/zodivir.lst"); ++i) sleep_ms(50);
  p.keys("M-x");
  ASSERT_TRUE(p.shows(" Quit Kestro? "));
  p.keys("y");
  EXPECT_EQ(p.status(), 0);
  EXPECT_EQ(messages("main"), 3u);  // ours and the two of conference 0
  EXPECT_EQ(messages("chat"), 3u);
  ASSERT_EQ(script("qwk_packet.py", {"check", reply, "--bbsid", "MYBBS", "--upper", "--conf", "0"}, &out), 0) << out;
  ASSERT_EQ(script("qwk_packet.py", {"list", reply}, &out), 0);
  EXPECT_NE(out.find("from=SYSOP NAME subject=Going out "), std::string::npos) << out;
  EXPECT_FALSE(fs::exists(site.path() + "/zodivir.lst"));
}

// A SOUP import asked for by the semaphore while the screen is idle, and one
// at start-up with "-IMPORTSOUP".
TEST_F(PacketProgram, SoupImportsByTheSemaphoreAndAtStartUp) {
  std::string out;
  ASSERT_EQ(script("soup_packet.py", {"write", site.path() + "/soup/in", "basic"}, &out), 0) << out;
  {
    ReaderPane p(site.path(), "");
    ASSERT_TRUE(p.ok());
    ASSERT_TRUE(p.shows("A newsgroup"));
    site.write("soup.now", "");
    for (int i = 0; i < 600 && fs::exists(site.path() + "/soup/in/AREAS"); ++i) sleep_ms(50);
    EXPECT_FALSE(fs::exists(site.path() + "/soup.now"));
    EXPECT_FALSE(fs::exists(site.path() + "/soup/in/AREAS"));
    p.keys("M-x");
    ASSERT_TRUE(p.shows(" Quit Kestro? "));
    p.keys("y");
    EXPECT_EQ(p.status(), 0);
  }
  EXPECT_EQ(messages("news"), 2u);
  EXPECT_EQ(messages("c"), 2u);
  EXPECT_EQ(messages("mail"), 6u);  // no area for the mailing list: it is mail

  ASSERT_EQ(script("soup_packet.py", {"write", site.path() + "/soup/in", "basic"}, &out), 0) << out;
  ReaderPane p(site.path(), "-IMPORTSOUP");
  ASSERT_TRUE(p.ok());
  ASSERT_TRUE(p.shows("A newsgroup"));
  EXPECT_FALSE(fs::exists(site.path() + "/soup/in/AREAS"));
  p.keys("M-x");
  ASSERT_TRUE(p.shows(" Quit Kestro? "));
  p.keys("y");
  EXPECT_EQ(p.status(), 0);
  EXPECT_EQ(messages("news"), 4u);
}

}  // namespace
