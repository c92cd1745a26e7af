// Carbon copies: the "CC:" lines of a netmail or local message made into
// one further message per recipient, and the block rewritten as the list
// mode asks; list files; what is never copied.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "compose/carbon_copies.h"
#include "config/key_names.h"
#include "foundation/util/klog.h"
#include "tests/compose/posting/posting_fixture.h"
#include "tests/support/file_bytes.h"

namespace {

using ktr_test::line_starting;
using ktr_test::lines_of;
using ktr_test::PostingTest;

class CarbonCopies : public PostingTest {
 protected:
  void SetUp() override {
    PostingTest::SetUp();
    AkaEntry main;
    main.addr = ftn_addr{2, 234, 1, 0};
    env.cfg.cfg.aka = {main};
    env.cfg.cfg.ask_delete_original = 0;
    env.cfg.cfg.zone_gate = 0;
    LOG.open((dir + "/ktr2.log").c_str(), "KTR2", "KTR2", LOG_STYLE_FD, 0, platform::share_deny_none);
  }
  void TearDown() override {
    LOG.close();
    PostingTest::TearDown();
  }
  Area& netmail() {
    Area& a = msg_area("netmail", AREA_NET);
    a.driver->aka = ftn_addr{2, 234, 1, 0};
    return ready(a);
  }
  // A new message to Bob at 2:234/5 with `body`, `after` answering the
  // carbon-copy menu and what follows it; the messages the area holds then, by number.
  std::vector<Stored> write_with(Area& a, const std::string& body, std::vector<kkey> after = {KEY_ENTER}) {
    if (a.driver->area_kind & AREA_NET)
      text("Bob\n2:234/5\n");
    else
      text("Bob\n");
    text("Copies\n");
    keys({KEY_ENTER});
    text(body);
    keys({KEY_ALT_S, KEY_ENTER});
    keys(after);
    ReaderMsg current;
    reader_msg = &current;
    NewMsg();
    reader_msg = nullptr;
    a.driver->scan();
    std::vector<Stored> out;
    for (uint32_t i = 1; i <= a.msgnos.count(); ++i) out.push_back(stored(a, a.msgnos.at(i)));
    return out;
  }
  // The body lines of a stored text from its first "CC" line to the next
  // empty line.
  static std::vector<std::string> cc_block(const std::string& text) {
    std::vector<std::string> out;
    bool in = false;
    for (const std::string& l : lines_of(text)) {
      const bool cc = l.rfind("CC: ", 0) == 0 || l.rfind("\x01" "CC: ", 0) == 0;
      if (cc) in = true;
      if (in && !cc) break;
      if (in) out.push_back(l);
    }
    return out;
  }
};

const char kBody[] =
    "CC: Bob 2:234/5, Ann Other 2:234/6, # Cid Hidden 2:234/7\n"
    "CC: @cclist.txt\n"
    "\n"
    "The text of every copy.";

// The usual cases over the five list modes: the message's own recipient
// at its own address gets no copy, a '#' name a copy it is not listed
// with, a list file three names (an '@' name in it is passed over); each
// copy is a message of its own with its own destination and MSGID.
TEST_F(CarbonCopies, EveryListModeOverTheCopiesOfOneMessage) {
  ktr_test::write_file(dir + "/cclist.txt", "Dee One 2:234/8, @nested.txt, Eve Two 2:234/9,Fay Three 2:234/10\n");
  const struct Case {
    int32_t mode;
    std::vector<std::string> block;
  } cases[] = {
      {3, {"CC: Bob, Ann Other, Dee One, Eve Two, Fay Three"}},
      {2,
       {"CC: Bob  2:234/5.0", "CC: Ann Other  2:234/6.0", "CC: Dee One  2:234/8.0", "CC: Eve Two  2:234/9.0",
        "CC: Fay Three  2:234/10.0"}},
      {1,
       {"\x01" "CC: Bob  2:234/5.0", "\x01" "CC: Ann Other  2:234/6.0", "\x01" "CC: Dee One  2:234/8.0",
        "\x01" "CC: Eve Two  2:234/9.0", "\x01" "CC: Fay Three  2:234/10.0"}},
      {0, {}},
      {4, {"CC: Bob 2:234/5, Ann Other 2:234/6, # Cid Hidden 2:234/7", "CC: @cclist.txt"}},
  };
  int run = 0;
  for (const Case& c : cases) {
    env.cfg.cfg.cc_mode = c.mode;
    Area& a = msg_area("net" + std::to_string(++run), AREA_NET);
    a.driver->aka = ftn_addr{2, 234, 1, 0};
    ready(a);
    const std::vector<Stored> saved = write_with(a, kBody);
    ASSERT_EQ(saved.size(), 6u) << c.mode;
    std::set<std::string> msgids;
    std::vector<std::pair<std::string, int>> to;
    for (const Stored& s : saved) {
      msgids.insert(line_starting(s.text, "\x01MSGID: "));
      to.emplace_back(s.header.to_name, s.header.dest_stored.node);
      EXPECT_EQ(cc_block(s.text), c.block) << c.mode << " " << s.header.to_name << "\n" << s.text;
      EXPECT_NE(s.text.find("The text of every copy.\r"), std::string::npos);
      EXPECT_STREQ(s.header.subject, "Copies");
      EXPECT_TRUE(s.header.attr.word[0] & ATTR_LOC);
    }
    EXPECT_EQ(msgids.size(), 6u) << c.mode;
    std::sort(to.begin(), to.end());
    EXPECT_EQ(to, (std::vector<std::pair<std::string, int>>{
                      {"Ann Other", 6}, {"Bob", 5}, {"Cid Hidden", 7}, {"Dee One", 8}, {"Eve Two", 9}, {"Fay Three", 10}}))
        << c.mode;
  }
}

// Names that go on reaching the display margin start a further line.
TEST_F(CarbonCopies, ALongNamesBlockGoesOnOnAFurtherLine) {
  env.cfg.cfg.cc_mode = 3;
  Area& a = netmail();
  std::string cc = "CC: ";
  for (int i = 0; i < 8; ++i) cc += (i ? ", " : "") + std::string("Recipient Number") + char('A' + i) + " 2:234/" +
                                    std::to_string(10 + i);
  const std::vector<Stored> saved = write_with(a, cc + "\nText.");
  ASSERT_EQ(saved.size(), 9u);
  const std::vector<std::string> block = cc_block(saved[0].text);
  ASSERT_EQ(block.size(), 3u) << saved[0].text;
  EXPECT_EQ(block[0], "CC: Bob, Recipient NumberA, Recipient NumberB, Recipient NumberC");
  EXPECT_EQ(block[1], "CC: Recipient NumberD, Recipient NumberE, Recipient NumberF, Recipient NumberG");
  EXPECT_EQ(block[2], "CC: Recipient NumberH");
  for (const std::string& l : block) EXPECT_LT(l.size(), 80u);
}

// Ignore in the menu, an echo area and names no address is found for make
// no copies; the "CC:" lines then stay as they were typed.
TEST_F(CarbonCopies, WhatMakesNoCopy) {
  const std::string cc = "CC: Ann Other 2:234/6";
  {
    Area& a = netmail();
    const std::vector<Stored> saved = write_with(a, cc + "\nText.", {'i'});
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(cc_block(saved[0].text), std::vector<std::string>{cc});
  }
  {
    Area& e = ready(msg_area("echo", AREA_ECHO));
    text("\nCopies\n");
    keys({KEY_ENTER});
    text(cc + "\nText.");
    keys({KEY_ALT_S, KEY_ENTER});
    ReaderMsg current;
    reader_msg = &current;
    NewMsg();
    reader_msg = nullptr;
    e.driver->scan();
    ASSERT_EQ(e.msgnos.count(), 1u);
    EXPECT_EQ(cc_block(stored(e, e.msgnos.at(1)).text), std::vector<std::string>{cc});
  }
  {
    Area& a = msg_area("net2", AREA_NET);
    a.driver->aka = ftn_addr{2, 234, 1, 0};
    ready(a);
    // Process; the notice that no nodelist is there goes with a key.
    const std::vector<Stored> saved = write_with(a, "CC: Nobody Known\nText.", {KEY_ENTER, KEY_ESC});
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(cc_block(saved[0].text), std::vector<std::string>{});
  }
}

// A local area's copies take the area's address; a list file outside the
// home directory (which a changed or forwarded text may name) gives no
// names and is reported.
TEST_F(CarbonCopies, LocalCopiesAndListFilesOutsideTheHome) {
  ktr_test::write_file(dir + "/../outside.txt", "Mallory 2:234/66\n");
  Area& l = ready(msg_area("local", AREA_LOCAL));
  env.cfg.cfg.cc_mode = 3;
  const std::vector<Stored> saved = write_with(l, "CC: Ann, @../outside.txt, @/etc/hostname\nText.");
  ASSERT_EQ(saved.size(), 2u);
  std::set<std::string> names;
  for (const Stored& s : saved) names.insert(s.header.to_name);
  EXPECT_EQ(names, (std::set<std::string>{"Bob", "Ann"}));
  const std::string log = ktr_test::read_file(dir + "/ktr2.log");
  EXPECT_NE(log.find("carbon-copy list ../outside.txt is not a name inside"), std::string::npos) << log;
  EXPECT_NE(log.find("carbon-copy list /etc/hostname is not a name inside"), std::string::npos) << log;
  std::remove((dir + "/../outside.txt").c_str());
}

}  // namespace
