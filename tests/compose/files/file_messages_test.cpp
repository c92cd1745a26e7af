// File messages: an attach or request subject turned into the file list and
// the netmail messages made from it (at most 71 characters of subject
// each), what a change of such a message does, and what the real peers
// make of them: crashmail puts an attached file into its flow file and
// binkd carries it to the other system, bytes unchanged.
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "compose/file_list.h"
#include "config/key_names.h"
#include "foundation/util/klog.h"
#include "msgbase/fido/fido_area.h"
#include "tests/compose/posting/posting_fixture.h"
#include "tests/support/binkd.h"
#include "tests/support/crashmail.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

std::string numbered(const char* format, int i) {
  char b[64];
  std::snprintf(b, sizeof b, format, i);
  return b;
}
using ktr_test::read_file;
using ktr_test::write_file;

class FileMessages : public ktr_test::PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    // High-water marks on, as crashmail keeps them: 1.msg stays free.
    FidoExit();
    FidoInit("lastread", 1, 0, 0, dir.c_str());
    env.cfg.cfg.ask_delete_original = 0;
    env.cfg.cfg.zone_gate = 0;
    env.cfg.cfg.outbound_path = dir + "/out/";
    fs::create_directories(dir + "/out");
    LOG.open((dir + "/ktr2.log").c_str(), "KTR2", "KTR2", LOG_STYLE_FD, 0, platform::share_deny_none);
  }
  void TearDown() override {
    LOG.close();
    PostingTest::TearDown();
  }
  Area& netmail(uint32_t attrs) {
    Area& a = msg_area("netmail", AREA_NET);
    a.driver->default_attr.word[0] = ATTR_LOC | ATTR_PVT | attrs;
    AreaDefaultSettings(a);
    return a;
  }
  // A new netmail to Sysop at 2:200/2 with `subject`: Enter in the subject
  // turns it into the file list (`picking` are the keys that list and its
  // notices need), the editor is left at once and the message saved.
  void write_files(const std::string& subject, const std::vector<kkey>& picking = {}) {
    text("Sysop\n2:200/2\n" + subject);
    keys({KEY_ENTER});
    keys(picking);
    keys({KEY_ENTER, KEY_ALT_S, KEY_ENTER});
    ReaderMsg current;
    reader_msg = &current;
    NewMsg();
    reader_msg = nullptr;
  }
  std::vector<std::string> subjects(Area& a) {
    a.driver->scan();
    std::vector<std::string> out;
    for (uint32_t i = 1; i <= a.msgnos.count(); ++i) out.push_back(stored(a, a.msgnos.at(i)).header.subject);
    return out;
  }
};

// Ten 12-character names: five pieces of 13 fit a subject, the sixth would
// make 78 characters: two messages. Request names are upper case, and all
// of them reach the outbound request.
TEST_F(FileMessages, TenRequestNamesGiveTwoMessages) {
  Area& a = netmail(ATTR_FRQ);
  std::string names;
  for (int i = 0; i < 10; ++i) names += (i ? " " : "") + numbered("file%04d.zip", i);
  write_files(names);
  const std::vector<std::string> s = subjects(a);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0], "FILE0000.ZIP FILE0001.ZIP FILE0002.ZIP FILE0003.ZIP FILE0004.ZIP");
  EXPECT_EQ(s[1], "FILE0005.ZIP FILE0006.ZIP FILE0007.ZIP FILE0008.ZIP FILE0009.ZIP");
  const std::string req = read_file(dir + "/out/00c80002.req");
  for (int i = 0; i < 10; ++i) EXPECT_NE(req.find(numbered("FILE%04d.ZIP", i)), std::string::npos) << req;
}

// An attach names a file here: its path keeps its case. A path too long
// for any subject is refused with a notice and left out, never cut into
// the name of another file.
TEST_F(FileMessages, AttachPathsKeepTheirCaseAndTooLongOnesAreRefused) {
  Area& a = netmail(ATTR_ATT);
  const std::string send = dir + "/Send";
  fs::create_directories(send);
  write_file(send + "/Report.TXT", "report");
  const std::string longname = std::string(72, 'L') + ".zip";
  write_file(send + "/" + longname, "long");
  write_files(send + "/Report.TXT " + send + "/" + longname, {KEY_ESC});
  const std::vector<std::string> s = subjects(a);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0], send + "/Report.TXT");
  EXPECT_NE(read_file(dir + "/ktr2.log").find(longname + " is longer than a file message's subject"),
            std::string::npos);
}

// A change of a file attach: the subject's words were not typed here, so
// each opens the list even for one file, and a '^' and KFS are dropped.
// When the change chooses more files than one subject holds, the first
// message is rewritten with what fits and the rest become new ones.
TEST_F(FileMessages, AChangeRewritesTheFirstMessage) {
  Area& a = netmail(ATTR_ATT);
  // A short folder: two of its files fit a subject, three do not.
  const std::string send = "/tmp/k41-" + std::to_string(getpid());
  fs::create_directories(send);
  for (int i = 0; i < 3; ++i) write_file(send + "/part-number-" + std::to_string(i) + ".bin", "part");
  KMsg m{};
  std::strcpy(m.from_name, "Test User");
  std::strcpy(m.to_name, "Sysop");
  std::strcpy(m.subject, ("^" + send + "/*.bin").c_str());
  m.orig = m.orig_stored = ftn_addr{2, 200, 1, 0};
  m.dest = m.dest_stored = ftn_addr{2, 200, 2, 0};
  m.attr.word[0] = ATTR_LOC | ATTR_ATT | ATTR_KFS | ATTR_UNS;
  const uint32_t n = post(a, m, "Files for you.\r");
  a.driver->scan();
  ReaderMsg current;
  ASSERT_TRUE(AreaLoadMsg(a, current, n, 79, 0));
  // The subject field, the list (all of it), the editing menu, the editor, save.
  keys({KEY_ENTER, KEY_CTRL_HOME, KEY_ENTER, KEY_ENTER, KEY_ALT_S, KEY_ENTER});
  reader_msg = &current;
  ChangeMsg();
  reader_msg = nullptr;
  a.driver->scan();
  ASSERT_EQ(a.msgnos.count(), 2u);
  const std::string p = send + "/part-number-";
  const Stored first = stored(a, n);
  EXPECT_STREQ(first.header.subject, (p + "0.bin " + p + "1.bin").c_str());
  EXPECT_FALSE(first.header.attr.word[0] & ATTR_KFS);
  EXPECT_NE(first.text.find("Files for you.\r"), std::string::npos) << first.text;
  const Stored second = stored(a, a.msgnos.at(2));
  EXPECT_STREQ(second.header.subject, (p + "2.bin").c_str());
  EXPECT_FALSE(second.header.attr.word[0] & ATTR_KFS);
  fs::remove_all(send);

  // One file named by such a word is listed all the same: no key, no file.
  std::strcpy(m.subject, (dir + "/netmail/1.msg").c_str());
  const uint32_t other = post(a, m, "Another.\r");
  a.driver->scan();
  ASSERT_TRUE(AreaLoadMsg(a, current, other, 79, 0));
  keys({KEY_ENTER, KEY_ESC, KEY_ENTER, KEY_ALT_S, KEY_ENTER});
  reader_msg = &current;
  ChangeMsg();
  reader_msg = nullptr;
  EXPECT_STREQ(stored(a, other).header.subject, (dir + "/netmail/1.msg").c_str());
}

// The attach as the peers take it: crashmail SCAN writes the file's path
// into the flow file of 2:200/2, and binkd sends that file to the other
// binkd, which receives the same bytes.
TEST_F(FileMessages, CrashmailAndBinkdDeliverAnAttachedFile) {
  if (!ktr_test::have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
  if (!ktr_test::have_binkd()) GTEST_SKIP() << "binkd is not installed";
  Area& a = netmail(ATTR_ATT);
  const std::string send = dir + "/Send";
  fs::create_directories(send);
  std::string bytes;
  for (int i = 0; i < 70000; ++i) bytes += static_cast<char>(i * 7);
  write_file(send + "/Binary.Dat", bytes);
  write_files(send + "/*.dat", {KEY_ENTER});
  ASSERT_EQ(subjects(a), std::vector<std::string>{send + "/Binary.Dat"});

  ktr_test::CrashmailConfig c;
  c.sysop = "Test User";
  c.aka = "2:200/1.0";
  c.lines = "DEFAULTZONE 2\nMSG_HIGHWATER\nNODE 2:200/2.0 \"\" \"\"\nROUTE \"2:200/2.0\" \"2:200/2.0\" 2:200/1.0\n";
  c.areas = {{"NETMAIL", "MSG", dir + "/netmail", ""}, {"BAD", "MSG", dir + "/cm/bad", ""}};
  fs::create_directories(dir + "/cm");
  ktr_test::CrashmailSite cm(dir + "/cm", c);
  ASSERT_EQ(cm.crashmail({"SCAN"}), 0) << cm.output();
  std::string flow;
  for (const auto& e : fs::directory_iterator(dir + "/cm/out"))
    if (e.path().extension().string().size() == 4 && e.path().extension().string().substr(2) == "lo")
      flow += read_file(e.path().string());
  // crashmail sends a copy of the file from its outbound (and lets the
  // mailer delete that copy): the flow line names it, with our bytes.
  std::string listed;
  for (size_t at = 0; at < flow.size();) {
    size_t e = flow.find_first_of("\r\n", at);
    if (e == std::string::npos) e = flow.size();
    std::string line = flow.substr(at, e - at);
    at = e + 1;
    if (!line.empty() && (line[0] == '^' || line[0] == '#' || line[0] == '~')) line.erase(0, 1);
    if (fs::path(line).filename() == "Binary.Dat") listed = line;
  }
  ASSERT_FALSE(listed.empty()) << flow << cm.output();
  EXPECT_TRUE(read_file(listed) == bytes);

  ktr_test::BinkdPair binkd(dir + "/binkd", dir + "/cm/out");
  ASSERT_TRUE(binkd.exchange()) << binkd.logs();
  EXPECT_TRUE(read_file(binkd.inbound() + "Binary.Dat") == bytes) << binkd.logs();
  // Our own file is where it was, whole.
  EXPECT_TRUE(read_file(send + "/Binary.Dat") == bytes);
}

}  // namespace
