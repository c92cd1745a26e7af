// The reader's small tools: uudecoding the message into the uudecode
// folder (hostile file names stay inside it and overwrite nothing), the
// user list (senders told apart by name), touching semaphores, the external
// utilities (received text never reaches a shell).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <set>

#include "foundation/util/crc.h"
#include "foundation/util/strings.h"
#include "reader/message_commands.h"
#include "reader/reader_commands.h"
#include "reader/semaphores.h"
#include "tests/reader/commands/command_site.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using ktr_test::CommandSite;
using ktr_test::SiteMessage;
using ktr_test::snap_shows;
using ktr_test::snaps;

class ToolCommands : public CommandSite {
 protected:
  // Python's binascii.b2a_uu of `payload_hex` under `name` in a begin line,
  // as lines ended by CR.
  std::string uuencoded(const std::string& name, const std::string& payload_file) {
    const std::string out = site.path("uu.txt");
    const std::string script =
        "import binascii,sys\n"
        "data=open(sys.argv[1],'rb').read()\n"
        "lines=['begin 644 '+sys.argv[2]]\n"
        "for i in range(0,len(data),45): lines.append(binascii.b2a_uu(data[i:i+45]).decode().rstrip('\\n'))\n"
        "lines+=['`','end']\n"
        "open(sys.argv[3],'w').write('\\r'.join(lines)+'\\r')\n";
    site.write("uu.py", script);
    EXPECT_EQ(ktr_test::run_program({"python3", site.path("uu.py"), payload_file, name, out}, site.path("py.out"), 30),
              0)
        << site.read_bytes_of("py.out");
    return site.read_bytes_of("uu.txt");
  }
  std::set<std::string> files_in(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(dir)) names.insert(fs::relative(e.path(), dir).string());
    return names;
  }
};

TEST_F(ToolCommands, UudecodeWritesTheFileBesideNothingElse) {
  if (!ktr_test::have_program("python3")) GTEST_SKIP() << "python3 is not installed";
  fs::create_directories(site.path("uu"));
  fs::create_directories(site.path("outside"));
  std::string payload;
  for (int i = 0; i < 3000; ++i) payload += static_cast<char>((i * 7919) & 0xFF);
  site.write("payload.bin", payload);
  site.write("uu/taken.bin", "keep me");
  struct Case {
    std::string name;
    const char* lands;  // the file written inside the folder, "" for none
  } cases[] = {
      {"plain.bin", "plain.bin"},
      {"../outside/escaped.bin", ""},  // a climb out is refused
      {site.path("outside/absolute.bin"), "absolute.bin"},
      {"C:\\DOS\\drive.bin", "drive.bin"},
      {"bad\x01name.bin", ""},
      {"taken.bin", ""},
      {"..", ""},
  };
  std::string cfg = "UUDECODEDIR " + site.path("uu") + "\n";
  start("AREA UU.AREA \"Uu\" J " + base("uu_area") + "\n", cfg);
  std::vector<SiteMessage> list;
  for (const Case& c : cases) {
    SiteMessage m;
    m.text = "See the attached file.\r" + uuencoded(c.name, site.path("payload.bin")) + "Bye.\r";
    list.push_back(m);
  }
  save("UU.AREA", list);
  enter("UU.AREA");
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    show(static_cast<uint32_t>(i + 1));
    const std::set<std::string> before = files_in(site.path("uu"));
    snaps().clear();
    keys({ktr_test::kSnapKey, 'x'});
    UUDecodeMsg();
    kbd_clear_stuffed();
    const std::set<std::string> after = files_in(site.path("uu"));
    if (*c.lands) {
      EXPECT_EQ(after.size(), before.size() + 1);
      EXPECT_TRUE(site.read_bytes_of("uu/" + std::string(c.lands)) == payload) << "the decoded bytes differ";
      EXPECT_TRUE(snap_shows(0, " Completed uudecode of ")) << c.lands;
    } else {
      EXPECT_EQ(after, before);
      EXPECT_TRUE(snap_shows(0, " Could not find anything to uudecode in this message "));
    }
  }
  EXPECT_TRUE(files_in(site.path("outside")).empty());
  EXPECT_EQ(site.read_bytes_of("uu/taken.bin"), "keep me");
}

TEST_F(ToolCommands, UudecodeWithoutItsFolderSaysSo) {
  start("AREA UU.AREA \"Uu\" J " + base("uu_area") + "\n", "UUDECODEDIR " + site.path("missing") + "\n");
  save("UU.AREA", {SiteMessage{}});
  enter("UU.AREA");
  keys({ktr_test::kSnapKey, 'x'});
  UUDecodeMsg();
  EXPECT_TRUE(snap_shows(0, " Invalid path for uudecoding - file not written "));
  EXPECT_FALSE(fs::exists(site.path("missing")));
}

TEST_F(ToolCommands, TheUserListTellsSendersApartByName) {
  // Two names whose CRC-16 is the same.
  std::map<uint16_t, std::string> seen;
  std::string a, b;
  for (int i = 0; b.empty(); ++i) {
    const std::string name = "Sender Number" + std::to_string(i);
    auto [it, fresh] = seen.emplace(strcrc16(name, true, 0), name);
    if (!fresh) {
      a = it->second;
      b = name;
    }
  }
  start("AREA USERS \"Users\" J " + base("users") + "\n");
  SiteMessage m1, m2, m3;
  m1.from = a;
  m1.orig = ftn_addr{2, 250, 3, 0};
  m2.from = b;
  m2.orig = ftn_addr{2, 250, 4, 1};
  m3.from = a;  // the same sender again, from elsewhere: one line
  m3.orig = ftn_addr{2, 250, 5, 0};
  save("USERS", {m1, m2, m3});
  enter("USERS", 2);
  // The file is asked for over the configured name, in the home directory.
  keys(typed("users.lst"));
  keys({KEY_ENTER});
  CFG->user_list_file.clear();
  MakeUserList();
  EXPECT_EQ(AA->driver->lastread_index, 2u);
  char line1[128], line2[128];
  std::snprintf(line1, sizeof line1, "%-36.36s%24.24s\r\n", name_last_first(a.c_str()).c_str(), "2:250/3");
  std::snprintf(line2, sizeof line2, "%-36.36s%24.24s\r\n", name_last_first(b.c_str()).c_str(), "2:250/4.1");
  EXPECT_EQ(site.read_bytes_of("users.lst"), std::string(line1) + line2);
  EXPECT_EQ(std::string(line1).substr(0, 6), "Number");
  // A second run appends.
  ASSERT_TRUE(WriteUserList(site.path("users.lst").c_str()));
  EXPECT_EQ(site.read_bytes_of("users.lst"), std::string(line1) + line2 + line1 + line2);
  EXPECT_FALSE(WriteUserList(site.path("no/such/dir/x.lst").c_str()));
}

TEST_F(ToolCommands, AUserListThatCannotBeWrittenSaysSo) {
  start("AREA USERS \"Users\" J " + base("users") + "\n");
  SiteMessage m;
  m.from = "Ada Lovelace";
  save("USERS", {m});
  enter("USERS");
  const std::string shown = " Couldn't write ";
  // A folder that is not there.
  CFG->user_list_file = site.path("no/such/dir/users.lst");
  snaps().clear();
  keys({KEY_ENTER, ktr_test::kSnapKey, 'x'});
  MakeUserList();
  kbd_clear_stuffed();
  EXPECT_TRUE(snap_shows(0, shown + site.path("no/such/dir/users.lst")));
  // A full disk: the list's line is not taken.
  CFG->user_list_file = site.path("users.lst");
  const int status = ktr_test::exit_status_under_file_size_limit(8, [&] {
    snaps().clear();
    keys({KEY_ENTER, ktr_test::kSnapKey, 'x'});
    MakeUserList();
    return snap_shows(0, shown + site.path("users.lst")) ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_LE(site.read_bytes_of("users.lst").size(), 8u);
}

TEST_F(ToolCommands, SemaphoresAreTouchedAsNamed) {
  start("AREA ONE \"One\" J " + base("one") + "\n", "SEMAPHORE NETSCAN netscan.now\n");
  save("ONE", {SiteMessage{}});
  enter("ONE");
  site.write("netscan.now", "old contents");
  keys({ktr_test::kSnapKey, 'x'});
  TouchNetscan(1);
  EXPECT_EQ(site.read_bytes_of("netscan.now"), "");
  EXPECT_TRUE(snap_shows(0, " " + site.path("netscan.now") + " "));
  fs::remove(site.path("netscan.now"));
  TouchNetscan(0);
  EXPECT_TRUE(fs::exists(site.path("netscan.now")));

  const std::string named = site.path("my.flag");
  keys(typed(named));
  keys({KEY_ENTER});
  TouchSemaphore();
  EXPECT_TRUE(fs::exists(named));
  EXPECT_EQ(reader_flags.redisplay, 1);
}

TEST_F(ToolCommands, UtilitiesGetValuesAsWordsOfTheirOwnAndNoShell) {
  start("AREA UT.AREA \"Utilities\" J " + base("ut") + "\n",
        "EXTPROGRAM 1 -NOREADBACK touch @PATH/@subject\n"
        "EXTPROGRAM 2 -NOREADBACK cp @file \"@path/copy of msg\"\n"
        "EXTPROGRAM 3 -NOREADBACK cp @TmpFile @path/tmpcopy\n");
  SiteMessage m;
  m.subject = "x; touch y";
  m.text = "First line\rSecond line\r";
  save("UT.AREA", {m});
  enter("UT.AREA");
  const std::string home = CFG->home_dir;
  ASSERT_FALSE(home.empty());
  const std::string text_before = msg.text;
  // The subject is one argument: a file of that name, no "y" anywhere.
  EXPECT_EQ(RunExternUtil(msg, 1), 1);
  EXPECT_TRUE(fs::exists(home + "/x; touch y"));
  EXPECT_FALSE(fs::exists(home + "/y"));
  EXPECT_FALSE(fs::exists("y"));
  // Quotes keep a blank inside one word; the message file holds the lines.
  EXPECT_EQ(RunExternUtil(msg, 2), 1);
  EXPECT_EQ(site.read_bytes_of("copy of msg"), "First line\nSecond line\n");
  // The temporary file is written for the utility and gone afterwards.
  EXPECT_EQ(RunExternUtil(msg, 3), 1);
  EXPECT_EQ(site.read_bytes_of("tmpcopy"), "First line\nSecond line\n");
  for (const auto& e : fs::directory_iterator(home))
    EXPECT_NE(e.path().filename().string().rfind("KTRTMP", 0), 0u) << e.path();
  // A number without a utility runs nothing; the message stays as it was.
  EXPECT_EQ(RunExternUtil(msg, 9), 1);
  EXPECT_EQ(std::string(msg.text), text_before);
}

}  // namespace
