// The file request: the names a message offers (file lines, "File:" and
// "Desc:" lines, announcements, names found by their extension), the
// request list, FILES.BBS, the request reply with its outbound request
// where binkd looks, and what the real binkd carries to the other system.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "compose/file_request.h"
#include "config/key_names.h"
#include "foundation/util/klog.h"
#include "message/message_loading.h"
#include "platform/console.h"
#include "reader/reader_commands.h"
#include "tests/compose/posting/posting_fixture.h"
#include "tests/support/binkd.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;
using ktr_test::read_file;

TEST(ParseFileName, TheNameAndTheDescriptionOfALine) {
  const struct Case {
    const char* text;
    const char* name;
    const char* desc;  // what the description holds after the call
    int result;
  } cases[] = {
      {"FOO.ZIP 12345 12-31-95 Great tool", "FOO.ZIP", "Great tool", 0},
      {"FOO.ZIP 12345", "FOO.ZIP", " ", 0},
      {"FOO.ZIP ***", "FOO.ZIP", "", 1},  // the next line gives the description
      {"Bar.Txt for details", "Bar.Txt", "for details", 0},
      {"FOO.ZIP, BAR.ZIP", "FOO.ZIP", "BAR.ZIP", 0},
      {"FOO.ZIP [12] -3- Text", "FOO.ZIP", "Text", 0},
      {"FOO.ZIP", "FOO.ZIP", "was", 0},  // the name ends the text: unchanged
      {"The end of a sentence.", "", "was", 0},
      {"[1234] FOO.ZIP", "", "was", 0},
      {".profile here", ".profile", "here", 0},  // a name of its own, no folder
  };
  for (const Case& c : cases) {
    char name[260] = "", desc[200] = "was";
    EXPECT_EQ(ParseFileName(name, desc, c.text), c.result) << c.text;
    EXPECT_STREQ(name, c.name) << c.text;
    EXPECT_STREQ(desc, c.desc) << c.text;
  }
  char blank[200] = "", stars[200] = "-*-", words[200] = "ok";
  EXPECT_EQ(IsEmptyDesc(blank), 0);
  EXPECT_STREQ(blank, " ");
  EXPECT_EQ(IsEmptyDesc(stars), 1);
  EXPECT_STREQ(stars, "");
  EXPECT_EQ(IsEmptyDesc(words), 0);
}

// The text of a file announcement: the name, then at the fixed places the
// date's slashes, the size in brackets and " Origin: ".
std::string announcement(const std::string& name) {
  std::string s = name;
  s.resize(14, ' ');
  s += "12/31/95  (1234 Bytes) ";
  s.resize(45, ' ');
  return s + " Origin: 2:200/2";
}

class FileRequests : public ktr_test::PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    InstallWritingEntries();
    env.cfg.cfg.ask_delete_original = 0;
    env.cfg.cfg.zone_gate = 0;
    env.cfg.cfg.outbound_path = dir + "/out/";
    env.cfg.cfg.incoming_files = dir + "/in/";
    env.cfg.cfg.freq_options = 2 | 8;  // FROMTOP, FAST
    fs::create_directories(dir + "/out");
    fs::create_directories(dir + "/in");
    netmail = &listed_area("netmail", AREA_NET);
    echo = &listed_area("echo", AREA_ECHO);
    AreaSettings& s = *SettingsOf(*echo);
    s.frqarea = "NETMAIL";
    s.frqdirect = 1;
    reader_area_id = echo->driver->area_id;
  }

  // A message of `from` at `orig` in the echo with `text`, loaded as the
  // reader shows it; the request command run on it with `typed` typed (as
  // a terminal sends it: a marking key's own Down comes before the next).
  // `stuffed` are queued keys (a notice flushes what was typed before it).
  void request(const std::string& text, const std::string& typed, const ftn_addr& orig = {2, 200, 2, 0},
               const std::vector<kkey>& stuffed = {}) {
    KMsg m{};
    std::strcpy(m.from_name, "File Sysop");
    std::strcpy(m.to_name, "All");
    std::strcpy(m.subject, "New files");
    m.orig = m.orig_stored = orig;
    m.written = 1700000000;
    post(*echo, m, text);
    echo->driver->scan();
    echo->driver->lastread_index = echo->msgnos.count();
    AA = echo;
    ReaderMsg current;
    LoadMessage(current, 79);
    platform::console().push_input(typed.c_str());
    keys(stuffed);
    reader_msg = &current;
    // The reader's command, which reaches the request through the writing
    // entries.
    reader_flags.redisplay = 0;
    FileRequest(current);
    EXPECT_EQ(reader_flags.redisplay, 1);
    reader_msg = nullptr;
    EXPECT_EQ(AA, echo);
    netmail->driver->scan();
  }

  Area* netmail = nullptr;
  Area* echo = nullptr;
};

// The lines of a file list, an announcement and lines another system may send to
// do harm: names only as plain names, descriptions without control
// characters. Ins tags the first four; their names form the request's
// subject (keeping their case) and go, with their descriptions, to
// FILES.BBS; the reply in the netmail area leaves the request where binkd
// looks, and binkd carries it to the other system.
TEST_F(FileRequests, TheNamesOfAMessageRequestedAndCarriedByBinkd) {
  const std::string text = "Here are the new files:\r"
                           "FOO.ZIP   12345  12-31-95  Great tool\r"
                           "See Bar.Txt for details\r" +
                           announcement("NEWS.ZIP") + "\r"
                           "Desc  News of the week\r"
                           "File: DOCS.ARJ\r"
                           "Desc: The documents\r"
                           "EVIL.ZIP\x1b[2J 10 Clears the screen\r"
                           "Take ../../etc/secret.txt Stolen\r"
                           "GOOD.RAR 10 Nice\x1b[31m red\x07\r";
  request(text, "\x1b[2~\x1b[2~\x1b[2~\x1b[2~\r");
  ASSERT_EQ(netmail->msgnos.count(), 1u);
  const Stored r = stored(*netmail, netmail->msgnos.at(1));
  EXPECT_STREQ(r.header.subject, "FOO.ZIP Bar.Txt NEWS.ZIP DOCS.ARJ");
  EXPECT_STREQ(r.header.to_name, "File Sysop");
  const std::string files = read_file(dir + "/in/files.bbs");
  EXPECT_EQ(files, "FOO.ZIP      Great tool\nBar.Txt      for details\nNEWS.ZIP     News of the week\n"
                   "DOCS.ARJ     The documents\n");
  EXPECT_EQ(read_file(dir + "/out/00c80002.req"), "FOO.ZIP\nBar.Txt\nNEWS.ZIP\nDOCS.ARJ\n");

  // The rest of the list: no harmful name was offered, and the harmful
  // description comes without its control characters.
  request(text, "*\r");
  ASSERT_EQ(netmail->msgnos.count(), 2u);
  EXPECT_STREQ(stored(*netmail, netmail->msgnos.at(2)).header.subject,
               "FOO.ZIP Bar.Txt NEWS.ZIP DOCS.ARJ secret.txt GOOD.RAR FILES");
  const std::string more = read_file(dir + "/in/files.bbs");
  EXPECT_NE(more.find("secret.txt   Stolen\n"), std::string::npos) << more;
  EXPECT_NE(more.find("GOOD.RAR     Nice[31m red\n"), std::string::npos) << more;
  EXPECT_NE(more.find("FILES        Filelist from File Sysop\n"), std::string::npos) << more;
  for (char c : more) EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 32) << int(c);

  if (!ktr_test::have_binkd()) GTEST_SKIP() << "binkd is not installed";
  const std::string req = read_file(dir + "/out/00c80002.req");
  ktr_test::BinkdPair binkd(dir + "/binkd", dir + "/out");
  ASSERT_TRUE(binkd.exchange()) << binkd.logs();
  std::string arrived;
  for (const auto& e : fs::directory_iterator(binkd.inbound()))
    if (e.path().extension() == ".req") arrived += read_file(e.path().string());
  EXPECT_EQ(arrived, req) << binkd.logs();
}

// A request to a point lies in the point folder of its node; the request
// address map sends requests from one address to another.
TEST_F(FileRequests, WhereTheRequestGoes) {
  request("FOO.ZIP 1 A tool\r", "\r", {2, 200, 2, 3});
  EXPECT_EQ(read_file(dir + "/out/00c80002.pnt/00000003.req"), "FOO.ZIP\n");
  AddressPairEntry map;
  map.from = ftn_addr{2, 200, 2, 0};
  map.to = ftn_addr{2, 200, 9, 0};
  env.cfg.cfg.freq_redirects = {map};
  request("BAR.ZIP 1 Another\r", "\r");
  EXPECT_EQ(read_file(dir + "/out/00c80009.req"), "BAR.ZIP\n");
}

// Nothing to request: the notice, and Enter there still writes the reply
// with FRQ and the message's own subject; anything else writes nothing.
TEST_F(FileRequests, AMessageWithoutNames) {
  env.cfg.cfg.freq_options = 2 | 4 | 8;  // NOFILES as well
  request("Nothing here to fetch.\r", "", {2, 200, 2, 0}, {KEY_ESC});
  EXPECT_EQ(netmail->msgnos.count(), 0u);
  request("Nothing here to fetch.\r", "", {2, 200, 2, 0}, {KEY_ENTER});
  ASSERT_EQ(netmail->msgnos.count(), 1u);
  const Stored r = stored(*netmail, netmail->msgnos.at(1));
  EXPECT_STREQ(r.header.subject, "New files");
  EXPECT_EQ(read_file(dir + "/out/00c80002.req"), "New\nfiles\n");
}

}  // namespace
