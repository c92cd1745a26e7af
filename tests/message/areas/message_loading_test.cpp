// Loading a message for the reader: its display record, the personal-mail
// rules, and the first-read save, which gives the stored message its
// received bit, date and read count and changes nothing else there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/xlat_compiler.h"
#include "message/message_loading.h"
#include "msgbase/fido/fido_msg_file.h"
#include "tests/message/areas/areas_fixture.h"
#include "tests/support/crashmail.h"
#include "tests/support/process.h"

namespace {

using ktr_test::AreasTest;
using ktr_test::line_texts;
using ktr_test::message_to_user;
using ktr_test::read_file;

const std::string kBody =
    "\x01" "CHRS: LATIN-1 2\r\x01" "FLAGS DEL LOK KFS\rCaf\xe9 cr\xe8me\rbye\r";

// The byte ranges a first-read save may change, by file.
struct Allowed {
  std::string file;
  std::vector<std::pair<size_t, size_t>> ranges;  // [from, to)
};

// Every byte of `before` and `after` is equal outside the allowed ranges,
// and the files keep their size.
void expect_same_outside(const std::string& what, const std::string& before, const std::string& after,
                         const std::vector<std::pair<size_t, size_t>>& ranges) {
  ASSERT_EQ(before.size(), after.size()) << what;
  for (size_t i = 0; i < before.size(); ++i) {
    bool allowed = false;
    for (const auto& r : ranges) allowed = allowed || (i >= r.first && i < r.second);
    if (!allowed) {
      ASSERT_EQ(before[i], after[i]) << what << " byte " << i;
    }
  }
}

class MessageLoading : public AreasTest {
 protected:
  void SetUp() override {
    AreasTest::SetUp();
    // LATIN-1 to IBMPC: e-acute and e-grave only, enough to see the names
    // and the text translated for display.
    std::string table = "1\n0\n2\nIBMPC\nIBMPC\n";
    for (int c = 128; c < 256; ++c)
      table += c == 0xE9 ? "\\d130\n" : c == 0xE8 ? "\\d138\n" : "\\d" + std::to_string(c) + "\n";
    env.cfg.write("latin1.tbl", table + "END\n");
    env.cfg.compile("XLATTABLE LATIN-1 IBMPC latin1.tbl\n");
    ASSERT_TRUE(CompileXlat());
    AkaEntry main;
    main.addr = ftn_addr{2, 200, 1, 0};
    env.cfg.cfg.aka = {main};
  }

  // Loads the message at position `pos` of `area` as the reader does.
  void read_at(Area& area, uint32_t pos, ReaderMsg& m) {
    AA = &area;
    area.driver->lastread_index = pos;
    LoadMessage(m, 80);
  }

  // Reads message `pos` of `area` twice and checks what each reading left
  // in the files `files` (relative to dir) and in the record.
  void read_twice_and_check(Area& area, uint32_t pos, const std::vector<Allowed>& files) {
    std::vector<std::string> before;
    for (const Allowed& f : files) before.push_back(read_file(dir + "/" + f.file));
    ReaderMsg m;
    read_at(area, pos, m);
    EXPECT_EQ(to_you, 2);
    EXPECT_TRUE(m.attr.word[0] & ATTR_RCV);
    EXPECT_GT(m.received, 0u);
    // What the reader shows: translated, with the FLAGS words beside the
    // attributes, not in them.
    EXPECT_STREQ(m.from_name, "Ren\x82 Sender");
    EXPECT_STREQ(m.subject, "Caf\x82");
    const std::vector<std::string> shown = ktr_test::shown_texts(m);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Caf\x82 cr\x8ame");
    EXPECT_EQ(shown[1], "bye");
    EXPECT_EQ(m.kludge_flags.word[1] & ATTR1_DEL, ATTR1_DEL);
    const uint32_t read_count = m.times_read;

    std::vector<std::string> after;
    for (size_t i = 0; i < files.size(); ++i) {
      after.push_back(read_file(dir + "/" + files[i].file));
      expect_same_outside(files[i].file, before[i], after[i], files[i].ranges);
    }
    // What the base now holds: the received state and nothing of the display.
    ReaderMsg stored;
    ASSERT_EQ(AreaLoadHdr(area, stored, m.msgno), 1);
    EXPECT_TRUE(stored.attr.word[0] & ATTR_RCV);
    EXPECT_EQ(stored.times_read, read_count);
    EXPECT_STREQ(stored.from_name, "Ren\xe9 Sender");

    // A second reading only counts, in memory.
    ReaderMsg again;
    read_at(area, pos, again);
    EXPECT_EQ(to_you, 1);
    EXPECT_EQ(again.times_read, read_count + 1);
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(read_file(dir + "/" + files[i].file), after[i]) << files[i].file;
  }
};

// The JAM fields a header save writes: the base header's modification
// counter, and the message header's times read (12), received date (40) and
// attributes (52).
std::vector<Allowed> jam_changes(const std::string& base) {
  return {{base + ".jhr", {{8, 12}, {1024 + 12, 1024 + 16}, {1024 + 40, 1024 + 44}, {1024 + 52, 1024 + 56}}},
          {base + ".jdx", {}},
          {base + ".jdt", {}}};
}

// The user's name is configured in the local character set; the stored
// name is LATIN-1, and the index keeps the checksum of the stored one.
TEST_F(MessageLoading, JamNetmailAndEchomailOfOurSaver) {
  env.cfg.cfg.usernames[0].name = "Andr\x82 User";
  for (const uint32_t kind : {AREA_NET, AREA_ECHO}) {
    const std::string name = kind == AREA_NET ? "net" : "echo";
    Area& a = jam_area(name, kind);
    ASSERT_EQ(post(a, message_to_user("Ren\xe9 Sender", "Caf\xe9", "Andr\xe9 User"), kBody), 1u);
    a.driver->scan();
    read_twice_and_check(a, 1, jam_changes(name));
  }
}

// A *.MSG header: the times read (164) and the attribute word (186).
const std::vector<std::pair<size_t, size_t>> kMsgHeaderChanges = {{164, 166}, {186, 188}};

TEST_F(MessageLoading, MsgNetmailOfOurSaver) {
  Area& a = msg_area("ours", AREA_NET);
  ASSERT_EQ(post(a, message_to_user(), kBody), 1u);
  a.driver->scan();
  read_twice_and_check(a, 1, {{"ours/1.msg", kMsgHeaderChanges}});
}

// crashmail tosses netmail and echomail written by crashwrite; what it
// stored is read back the same way. crashmail leaves stack bytes behind the
// NUL of each name field; those are no part of the message and a header
// write zeroes them.
TEST_F(MessageLoading, MsgNetmailAndEchomailTossedByCrashmail) {
  if (!ktr_test::have_crashmail()) GTEST_SKIP() << "crashmail is not installed";
  ktr_test::CrashmailConfig config;
  config.aka = "2:200/1.0";
  config.dupe_mode = "BAD";
  config.lines = "DEFAULTZONE 2\nNOROUTE\nFORCEINTL\nNODE 2:200/2.0 \"\" \"\"\n";
  config.areas = {{"NETMAIL", "MSG", dir + "/cmnet", ""},
                  {"BAD", "MSG", dir + "/cmbad", ""},
                  {"ECHO", "MSG", dir + "/cmecho", "EXPORT 2:200/2.0\n"}};
  ktr_test::CrashmailSite site(dir + "/cm", config);
  const std::string body = "\x01" "CHRS: LATIN-1 2\n\x01" "FLAGS DEL LOK KFS\nCaf\xe9 cr\xe8me\nbye\n";
  ASSERT_EQ(site.crashwrite(dir + "/cm/in",
                            {"FROMNAME", "Ren\xe9 Sender", "FROMADDR", "2:200/2", "TONAME", "Test User", "TOADDR",
                             "2:200/1", "SUBJECT", "Caf\xe9"},
                            body),
            0)
      << site.output();
  ASSERT_EQ(site.crashwrite(dir + "/cm/in",
                            {"FROMNAME", "Ren\xe9 Sender", "FROMADDR", "2:200/2", "TONAME", "Test User", "SUBJECT",
                             "Caf\xe9", "AREA", "ECHO"},
                            body),
            0)
      << site.output();
  ASSERT_EQ(site.crashmail({"TOSS", "NOSECURITY"}), 0) << site.output();

  const std::vector<std::pair<size_t, size_t>> padding = {{0, 36}, {36, 72}, {72, 144}};
  for (const char* name : {"cmnet", "cmecho"}) {
    Area& a = msg_area(name, std::string(name) == "cmnet" ? AREA_NET : AREA_ECHO, dir + "/" + name + "/");
    ASSERT_EQ(a.msgnos.count(), 1u) << name << ": " << site.output();
    const std::string file = std::string(name) + "/" + std::to_string(a.msgnos.at(1)) + ".msg";
    // The name fields up to their NUL must stay; what follows is crashmail's.
    const std::string raw = read_file(dir + "/" + file);
    std::vector<std::pair<size_t, size_t>> ranges = kMsgHeaderChanges;
    for (const auto& f : padding) ranges.push_back({f.first + strnlen(raw.data() + f.first, f.second - f.first) + 1, f.second});
    read_twice_and_check(a, 1, {{file, ranges}});
  }
}

TEST_F(MessageLoading, PersonalMailRules) {
  UserNameEntry star;
  star.name = "Test User";
  star.addr.set_all(FTN_ANY);
  const struct Case {
    const char* what;
    uint32_t kind;
    ftn_addr user_addr;
    ftn_addr dest;
    int to_you;
  } cases[] = {
      {"any net, netmail to an own address", AREA_NET, star.addr, {2, 200, 1, 0}, 2},
      {"any net, netmail to another address", AREA_NET, star.addr, {2, 300, 1, 0}, 0},
      {"any net, echomail to another address", AREA_ECHO, star.addr, {2, 300, 1, 0}, 2},
      {"an address of its own", AREA_NET, {2, 300, 1, 0}, {2, 300, 1, 0}, 2},
      {"an address of its own, mail elsewhere", AREA_NET, {2, 300, 1, 0}, {2, 300, 2, 0}, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    UserNameEntry u = star;
    u.addr = c.user_addr;
    env.cfg.cfg.usernames = {u};
    Area& a = jam_area("p" + std::to_string(n++), c.kind);
    KMsg m = message_to_user();
    m.dest = m.dest_stored = c.dest;
    ASSERT_EQ(post(a, m, "text\r"), 1u);
    a.driver->scan();
    ReaderMsg r;
    read_at(a, 1, r);
    EXPECT_EQ(to_you, c.to_you) << c.what;
    EXPECT_EQ((r.attr.word[0] & ATTR_RCV) != 0, c.to_you == 2) << c.what;
  }
}

// The first entry that makes a message newly received ends the pass: the
// from-the-user test of a later entry waits for the next reading.
TEST_F(MessageLoading, TheFirstNewlyReceivedEndsTheNamePass) {
  UserNameEntry to, from;
  to.name = "Test User";
  to.addr.set_all(FTN_ANY);
  from.name = "Other Me";
  from.addr.set_all(FTN_ANY);
  env.cfg.cfg.usernames = {to, from};
  Area& a = jam_area("selfnet", AREA_ECHO);
  KMsg m = message_to_user("Other Me");
  m.attr.word[0] = ATTR_RRQ;
  ASSERT_EQ(post(a, m, "text\r"), 1u);
  a.driver->scan();
  ReaderMsg r;
  receipt_pending = 0;
  read_at(a, 1, r);
  EXPECT_EQ(to_you, 2);
  EXPECT_EQ(r.attr.word[1] & 0x40u, 0u);
  EXPECT_EQ(receipt_pending, 0) << "receipts are for netmail";
  ReaderMsg again;
  read_at(a, 1, again);
  EXPECT_EQ(again.attr.word[1] & 0x40u, 0x40u);
}

TEST_F(MessageLoading, AReceiptIsOwedForFirstReadNetmail) {
  Area& a = jam_area("rrq", AREA_NET);
  KMsg m = message_to_user();
  m.attr.word[0] = ATTR_RRQ;
  ASSERT_EQ(post(a, m, "text\r"), 1u);
  a.driver->scan();
  receipt_pending = 0;
  ReaderMsg r;
  read_at(a, 1, r);
  EXPECT_EQ(receipt_pending, 1);
}

// The area loaded from decides, not the current one: a netmail area is
// current while an echo area's message is loaded.
TEST_F(MessageLoading, LoadUsesTheAreaItIsGiven) {
  Area& echo = jam_area("echo2", AREA_ECHO);
  ASSERT_EQ(post(echo, message_to_user(), "> quoted\r> more\rtext\r"), 1u);
  echo.driver->scan();
  SettingsOf(echo)->viewquote = 0;
  Area& net = jam_area("net2", AREA_NET);
  AA = &net;
  ReaderMsg m;
  ASSERT_TRUE(AreaLoadMsg(echo, m, 1, 80, 0));
  EXPECT_EQ(m.dest_stored.net, 0);
  EXPECT_EQ(m.dest.net, 0);
  EXPECT_EQ(ktr_test::shown_texts(m), (std::vector<std::string>{"> quoted", "text"}));
  EXPECT_FALSE(AreaLoadMsg(echo, m, 0, 80, 0));
  EXPECT_FALSE(AreaLoadMsg(echo, m, 99, 80, 0));
  ASSERT_TRUE(AreaLoadMsg(echo, m, 1, 80, LOAD_TEXT_ONLY));
  EXPECT_EQ(m.line_list, nullptr);
  EXPECT_EQ(m.dest, (ftn_addr{2, 200, 1, 0}));
  AA = &net;
  net.driver->lastread_index = 5;  // no such message
  ReaderMsg missing;
  EXPECT_EQ(LoadMessage(missing, 80), 1);
  ASSERT_NE(missing.text, nullptr);
  EXPECT_STREQ(missing.text, "");
}

TEST_F(MessageLoading, HexDumpDisplay) {
  InstallDumpLineBuilder();
  Area& a = msg_area("hex", AREA_NET);
  ASSERT_EQ(post(a, message_to_user(), "ABCDEFGHIJKLMNOPQRSTUVWXYZ\r"), 1u);
  a.driver->scan();
  a.driver->default_attr.word[1] |= ATTR1_HEX;
  ReaderMsg m;
  read_at(a, 1, m);
  EXPECT_EQ(to_you, 0) << "a dump marks nothing read";
  const std::vector<std::string> lines = line_texts(m);
  size_t at = 0;
  while (at < lines.size() && lines[at] != "Hexdump of message text:") ++at;
  ASSERT_LT(at + 2, lines.size());
  EXPECT_EQ(lines[at + 2].substr(0, 7), "00BE   ");  // the text follows the 190-byte header
}

}  // namespace
