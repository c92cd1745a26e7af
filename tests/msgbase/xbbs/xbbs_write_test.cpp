// Writing AdeptXBBS areas and having the fixture's checker and lister read
// what we wrote: a new message's records and text, texts that grow or
// shrink, the send state in XFlags, the index checksums and MSGID CRCs,
// deletes, header-only saves, personal-mail files made and removed, hostile
// user names, a missing Personal_Mail directory and a full disk.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "xbbs_fixture.h"

#include "foundation/util/crc.h"
#include "foundation/util/dates.h"
#include "foundation/util/ktag.h"
#include "foundation/util/strings.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/read_only_mount.h"

namespace xbtest {
namespace {

namespace fs = std::filesystem;

class XbbsWrite : public XbbsTest {};

uint64_t size_of(const std::string& path) {
  std::error_code ec;
  uint64_t n = fs::file_size(path, ec);
  return ec ? 0 : n;
}

TEST_F(XbbsWrite, ANewMessageTakesTheNextRecordOfEveryFile) {
  install("basic");
  TestArea& a = make_area("main");
  a->open();
  const uint64_t text0 = size_of(base("main") + ".text");
  KMsg n{};
  a->new_msgno(&n);
  EXPECT_EQ(n.msgno, 8u);
  KMsg m{};
  std::strcpy(m.from_name, "Sysop One");
  std::strcpy(m.to_name, "All");
  std::strcpy(m.subject, "Eighth");
  std::strcpy(m.msgid, "2:345/6 1a2b3c4d");
  std::strcpy(m.replyid, "2:345/7 00000010");
  m.written = uint32_t(fields_to_unix(2005, 2, 0, 12, 0, 0));
  m.attr.word[0] = ATTR_LOC | ATTR_UNS;
  ASSERT_EQ(ktr_test::save_with_text(
                a, m, "\x01MSGID: 2:345/6 1a2b3c4d\r\x01REPLY: 2:345/7 00000010\rEight\r"),
            8u);
  EXPECT_EQ(size_of(base("main") + ".data"), 2065u + 295u);  // its header at 2065
  EXPECT_EQ(size_of(base("main") + ".index"), 154u + 22u);   // its index record at 154
  const std::string text = "\x01MSGID: 2:345/6 1a2b3c4d\r\x01REPLY: 2:345/7 00000010\rEight\r";
  EXPECT_EQ(size_of(base("main") + ".text"), text0 + text.size() + 1);
  EXPECT_EQ(a.numbers().back(), 8u);
  EXPECT_EQ(text_of(a, 8), text);
  a->close();
  ScriptOut k = check();
  EXPECT_TRUE(k.ok) << k.text;
  ScriptOut l = list();
  const std::string line = "msg area=main num=8";
  EXPECT_EQ(l.field(line, "start"), std::to_string(text0)) << l.text;
  EXPECT_EQ(l.field(line, "date"), "01 Mar 05  12:00:00");
  EXPECT_EQ(l.field(line, "arrival"), "2005-03-01");
  EXPECT_EQ(l.field(line, "version"), "0.0");
  EXPECT_EQ(l.field(line, "index"),
            strprintf("%04X,%04X,%04X,%08X,1A2B3C4D,%08X,00000010", xbbs_checksum("All"),
                      xbbs_checksum("Sysop One"), xbbs_checksum("Eighth"),
                      strcrc32("2:345/6", true, 0xFFFFFFFF), strcrc32("2:345/7", true, 0xFFFFFFFF)));
}

TEST_F(XbbsWrite, ALongerTextMovesToTheEndAndAShorterOneStaysInPlace) {
  install("basic");
  TestArea& a = make_area("main");
  a->open();
  Loaded m3(3);
  ASSERT_EQ(a->load_msg(m3.get()), 1);
  const std::string old_text = m3->text;
  const uint32_t start = m3->txt_start;
  struct Case {
    size_t length;  // of the new text
    bool moves;
  };
  for (const Case c : {Case{old_text.size(), false}, Case{old_text.size() - 5, false},
                       Case{old_text.size() + 1, true}}) {
    SCOPED_TRACE(c.length);
    const uint64_t end = size_of(base("main") + ".text");
    std::string text = old_text.substr(0, std::min(c.length, old_text.size()));
    text.resize(c.length, '+');
    // The reader has the MSGID and REPLY of the text in the record.
    KMsg m{};
    m.msgno = 3;
    ASSERT_EQ(a->load_hdr(&m), 1);
    std::strcpy(m.msgid, "2:345/7 00000010");
    std::strcpy(m.replyid, "2:345/6 1a2b3c4d");
    ktr_test::set_text(m, text);
    ASSERT_EQ(a->save_msg(KMSG_KEEP, &m), 1);
    kmsg_reset(m);
    Loaded back(3);
    ASSERT_EQ(a->load_msg(back.get()), 1);
    EXPECT_EQ(std::string(back->text), text);
    EXPECT_EQ(back->txt_start, c.moves ? uint32_t(end) : start);
    EXPECT_EQ(size_of(base("main") + ".text"), c.moves ? end + text.size() + 1 : end);
  }
  a->close();
  EXPECT_TRUE(check().ok) << check().text;
}

// Without KMSG_KEEP the send state comes from UNS; with it, it stays.
TEST_F(XbbsWrite, TheSendStateOfSentAndUnsentMail) {
  struct Case {
    const char* area;
    uint32_t kind;
    bool unsent;
    int mode;
    const char* fflags;
    const char* xflags;
  };
  const Case cases[] = {
      {"main", AREA_ECHO, true, KMSG_NEW, "0100", "0004"},
      {"main", AREA_ECHO, false, KMSG_NEW, "0108", "0044"},
      {"netmail", AREA_NET, true, KMSG_NEW, "0100", "0008"},
      {"netmail", AREA_NET, false, KMSG_NEW, "0108", "0048"},
  };
  install("basic");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.area) + (c.unsent ? " unsent" : " sent"));
    TestArea& a = make_area(c.area, c.kind);
    a->open();
    const uint32_t n = post(a, "All", "State\r", "State", ATTR_LOC | (c.unsent ? ATTR_UNS : 0));
    ASSERT_NE(n, 0u);
    a->close();
    ScriptOut l = list();
    const std::string line = "msg area=" + std::string(c.area) + " num=" + std::to_string(n);
    EXPECT_EQ(l.field(line, "fflags"), c.fflags) << l.text;
    EXPECT_EQ(l.field(line, "xflags"), c.xflags);
  }
  // An unsent echomail message once sent: a save without KMSG_KEEP of the
  // record with UNS cleared marks it sent.
  TestArea& a = make_area("main");
  a->open();
  KMsg m{};
  m.msgno = 4;
  ASSERT_EQ(a->load_hdr(&m), 1);
  ASSERT_TRUE(m.attr.word[0] & ATTR_UNS);
  m.attr.word[0] &= ~ATTR_UNS;
  EXPECT_EQ(a->save_hdr(0, &m), 1);
  kmsg_reset(m);
  a->close();
  ScriptOut l = list();
  EXPECT_EQ(l.field("msg area=main num=4", "fflags"), "0108");
  EXPECT_EQ(l.field("msg area=main num=4", "xflags"), "0044");
  EXPECT_TRUE(check().ok) << check().text;
}

TEST_F(XbbsWrite, DeletesAndHeaderSavesTouchOnlyTheHeader) {
  install("basic");
  TestArea& a = make_area("main");
  a->open();
  const std::string index = read_file(base("main") + ".index");
  const std::string text = read_file(base("main") + ".text");
  const std::string sysop = read_file(pm("Sysop One"));
  KMsg m{};
  m.msgno = 4;  // the unsent message to Sysop One, in his personal mail
  ASSERT_EQ(a->load_hdr(&m), 1);
  m.attr.word[1] |= ATTR1_DEL;
  EXPECT_EQ(a->del_msg(&m), 1);
  kmsg_reset(m);
  // A new message saved without its text still gets its index record.
  KMsg h{};
  std::strcpy(h.to_name, "All");
  std::strcpy(h.subject, "Header only");
  EXPECT_EQ(a->save_hdr(KMSG_NEW, &h), 1);
  EXPECT_EQ(h.msgno, 8u);
  a->close();
  EXPECT_EQ(read_file(base("main") + ".index").substr(0, index.size()), index);
  EXPECT_EQ(read_file(base("main") + ".text"), text);
  EXPECT_EQ(read_file(pm("Sysop One")), sysop);
  ScriptOut l = list();
  EXPECT_EQ(l.field("msg area=main num=4", "xflags"), "0005");  // deleted, still to be sent
  EXPECT_EQ(l.field("msg area=main num=8", "length"), "0");
  EXPECT_TRUE(check().ok) << check().text;
}

// The first personal mail to a user makes the file named as Users spells
// the name, with one record; removing the last record deletes the file.
TEST_F(XbbsWrite, PersonalMailFilesAreMadeAndRemoved) {
  install("basic");
  TestArea& a = make_area("main");
  a->open();
  ASSERT_FALSE(fs::exists(pm("Ann Other")));
  const uint32_t n = post(a, "ann OTHER", "For you\r", "Personal");
  ASSERT_EQ(n, 8u);
  EXPECT_EQ(size_of(pm("Ann Other")), 158u);
  EXPECT_FALSE(fs::exists(pm("ann OTHER")));
  EXPECT_EQ(post(a, "Kim Tester", "For Kim\r", "Second"), 9u);
  EXPECT_EQ(size_of(pm("Kim Tester")), 2u * 158u);  // board 2 message 1 and ours
  EXPECT_TRUE(check().ok) << check().text;
  ScriptOut l = list();
  EXPECT_EQ(l.starting("pm user=Ann Other board=1 num=8 from=Sysop One subj=Personal date=").size(), 1u)
      << l.text;

  KMsg m{};
  m.msgno = 8;
  ASSERT_EQ(a->load_hdr(&m), 1);
  m.attr.word[0] |= ATTR_RCV;  // read by Ann Other
  EXPECT_EQ(a->save_hdr(KMSG_KEEP, &m), 1);
  kmsg_reset(m);
  EXPECT_FALSE(fs::exists(pm("Ann Other")));
  // A received message saved without KMSG_KEEP is left alone.
  m.msgno = 9;
  ASSERT_EQ(a->load_hdr(&m), 1);
  m.attr.word[0] |= ATTR_RCV;
  EXPECT_EQ(a->save_hdr(0, &m), 1);
  kmsg_reset(m);
  EXPECT_EQ(size_of(pm("Kim Tester")), 2u * 158u);
  // A recipient Users does not hold gets nothing.
  EXPECT_EQ(post(a, "Far Away", "Nobody's\r"), 10u);
  EXPECT_FALSE(fs::exists(pm("Far Away")));
  a->close();
  EXPECT_TRUE(check().ok) << check().text;
}

// Names typed into the to field never become paths: only the name a
// Users record holds is used, and only when it can be a plain file name
// inside Personal_Mail; a link planted there is not followed.
TEST_F(XbbsWrite, HostileNamesNeverReachAnotherFile) {
  install("hostile");
  const std::string users = read_file(dir + "/users");
  fs::create_symlink("../users", pm("Ann Other"));
  TestArea& a = make_area("main");
  a->open();
  struct Case {
    const char* to;
    const char* report;  // null: nothing, not even a line
  };
  const Case cases[] = {
      {"..\\Users", "the name cannot be a file name in Personal_Mail."},
      {"../Users", "the name cannot be a file name in Personal_Mail."},
      {".hidden", "the name cannot be a file name in Personal_Mail."},
      {"Dev:Name", "the name cannot be a file name in Personal_Mail."},
      {"Ann Other", "its file could not be opened."},
      {"..\\..\\etc\\passwd", nullptr},  // nobody in Users
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    fs::resize_file(log_path, 0);
    EXPECT_NE(post(a, c.to, "Hostile\r"), 0u);
    if (c.report)
      EXPECT_NE(log_text().find(c.report), std::string::npos) << log_text();
    else
      EXPECT_EQ(log_text().find("personal mail"), std::string::npos) << log_text();
  }
  a->close();
  EXPECT_EQ(read_file(dir + "/users"), users);
  EXPECT_TRUE(fs::is_symlink(pm("Ann Other")));
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir + "/personal_mail")) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"Ann Other", "Kim Tester", "Sysop One"}));
  EXPECT_EQ(g_exit_calls, 0);
}

TEST_F(XbbsWrite, AMissingPersonalMailDirectoryIsLoggedNotFatal) {
  install("no-personal-dir");
  TestArea& a = make_area("main");
  a->open();
  EXPECT_EQ(post(a, "Sysop One", "For the sysop\r"), 8u);
  EXPECT_EQ(g_exit_calls, 0);
  EXPECT_EQ(g_retry_calls, 0);
  EXPECT_NE(log_text().find("No personal mail was recorded for \"Sysop One\": " + dir +
                            "/Personal_Mail is missing."),
            std::string::npos)
      << log_text();
  a->close();
  EXPECT_TRUE(check().ok) << check().text;
}

TEST_F(XbbsWrite, AFullDiskLosesNothing) {
  install("basic");
  TestArea& a = make_area("main");
  a->open();
  const std::string before = files("main");
  // No byte of the text fits, or part of it: either way none of it stays.
  for (uint64_t room : {0, 100}) {
    SCOPED_TRACE(room);
    {
      ktr_test::FileSizeLimit limit(size_of(base("main") + ".text") + room);
      EXPECT_EQ(rewrite(a, 3, std::string(300, 'x')), 0) << "a longer text cannot be appended";
      EXPECT_EQ(post(a, "All", std::string(300, 'y')), 0u);
    }
    EXPECT_EQ(files("main"), before);
  }
  EXPECT_NE(log_text().find("An AdeptXBBS msgbase file could not be written."), std::string::npos);
  EXPECT_EQ(post(a, "All", "after\r"), 8u);
  a->close();
  EXPECT_TRUE(check().ok) << check().text;
}

// An area on a read-only disk is read as any other; only its saves are
// refused, with the reason, and nothing ends the program.
TEST_F(XbbsWrite, AReadOnlyDiskIsReadAndOnlyItsSavesAreRefused) {
  install("basic");
  const std::string before = files("main");
  ktr_test::ReadOnlyMount ro(dir);
  if (!ro.ok()) GTEST_SKIP() << "no read-only bind mount could be made here (the test needs to run as root)";
  TestArea& a = make_area("main");
  a->open();
  EXPECT_FALSE(a.numbers().empty());
  EXPECT_FALSE(text_of(a, 3).empty());
  EXPECT_EQ(post(a, "All", "new\r"), 0u);
  EXPECT_EQ(rewrite(a, 3, std::string(300, 'x')), 0);
  a->close();
  EXPECT_EQ(g_exit_calls, 0);
  EXPECT_EQ(g_retry_calls, 0);
  EXPECT_NE(log_text().find("An AdeptXBBS msgbase file could not be written."), std::string::npos) << log_text();
  EXPECT_NE(log_text().find("Disk write-protected"), std::string::npos) << log_text();
  EXPECT_EQ(files("main"), before);
}

}  // namespace
}  // namespace xbtest
