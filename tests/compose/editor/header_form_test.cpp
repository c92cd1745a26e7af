// The header form: where it starts, what Enter in the To name resolves, and
// how the addresses are read when it is accepted.
#include <cstring>
#include <string>

#include "compose/header_editor.h"
#include "config/key_names.h"
#include "reader/msg_header_view.h"
#include "tests/compose/editor/editor_fixture.h"

namespace {

using ktr_test::EditorTest;

class HeaderForm : public EditorTest {
 protected:
  void netmail() {
    AkaEntry main;
    main.addr = ftn_addr{2, 345, 6, 0};
    env.cfg.cfg.aka = {main};
    env.plain_area(AREA_NET, "NETMAIL").driver->aka = main.addr;
    AreaDefaultSettings(*AA);
  }
  int32_t edit(ReaderMsg& m, const std::vector<kkey>& keys, int32_t mode = 256) {
    for (kkey k : keys) kbd_stuff(k);
    header_view.set_msg(AA, &m);
    const int32_t r = EditMsgHeader(mode, header_view);
    kbd_clear_stuffed();
    return r;
  }
  static void add(std::vector<kkey>& keys, const std::string& text) {
    for (char c : text) keys.push_back(static_cast<kkey>(static_cast<unsigned char>(c)));
  }
  static void fill(ReaderMsg& m) {
    std::strcpy(m.from_name, "Kim Writer");
    std::strcpy(m.to_name, "All");
    m.orig = ftn_addr{2, 345, 6, 0};
  }
};

TEST_F(HeaderForm, AnEchomailStartsAtTheToNameAndTakesTheSubject) {
  ReaderMsg m;
  fill(m);
  std::vector<kkey> keys{KEY_ENTER};
  add(keys, "A typed subject");
  keys.push_back(KEY_ENTER);
  EXPECT_EQ(edit(m, keys), 0);
  EXPECT_STREQ(m.to_name, "All");
  EXPECT_STREQ(m.subject, "A typed subject");
}

TEST_F(HeaderForm, EscKeepsTheHeader) {
  ReaderMsg m;
  fill(m);
  std::vector<kkey> keys;
  add(keys, "Someone");
  keys.push_back(KEY_ESC);
  EXPECT_EQ(edit(m, keys), 1);
  EXPECT_STREQ(m.to_name, "All");
}

TEST_F(HeaderForm, NetmailAddressesAndTheSecondOneAsTheRoute) {
  netmail();
  const struct Case {
    const char* typed;
    ftn_addr dest, stored;
  } cases[] = {
      {"1:234/5 2:2/1", {1, 234, 5, 0}, {2, 2, 1, 0}},
      {"1:234/5", {1, 234, 5, 0}, {1, 234, 5, 0}},
      {"99", {2, 345, 99, 0}, {2, 345, 99, 0}},  // the area's address gives what is left out
      {"", {2, 345, 6, 0}, {2, 345, 6, 0}},      // empty: the From address's node
  };
  for (const Case& c : cases) {
    ReaderMsg m;
    fill(m);
    m.orig.point = 7;
    std::strcpy(m.to_name, "");
    std::vector<kkey> keys;
    add(keys, "Bob");
    keys.push_back(KEY_ENTER);
    add(keys, c.typed);
    keys.push_back(KEY_ENTER);
    add(keys, "Hi");
    keys.push_back(KEY_ENTER);
    EXPECT_EQ(edit(m, keys), 0) << c.typed;
    EXPECT_STREQ(m.to_name, "Bob");
    EXPECT_EQ(m.dest, c.dest) << c.typed;
    EXPECT_EQ(m.dest_stored, c.stored) << c.typed;
  }
}

TEST_F(HeaderForm, AnAddressBookNameFillsAddressSubjectAndAttributes) {
  netmail();
  AddressMacroEntry boss;
  boss.short_name = "boss";
  boss.full_name = "Big Boss";
  boss.addr = ftn_addr{1, 2, 3, 0};
  boss.subject = "Weekly report";
  boss.attr.word[0] = ATTR_CRA;
  env.cfg.cfg.address_macros = {boss};
  ReaderMsg m;
  fill(m);
  std::vector<kkey> keys;
  add(keys, "BOSS");
  // Enter resolves the name and moves past the filled address to the
  // Subject; Enter there accepts the form.
  keys.push_back(KEY_ENTER);
  keys.push_back(KEY_ENTER);
  EXPECT_EQ(edit(m, keys), 0);
  EXPECT_STREQ(m.to_name, "Big Boss");
  EXPECT_EQ(m.dest, (ftn_addr{1, 2, 3, 0}));
  EXPECT_STREQ(m.subject, "Weekly report");
  EXPECT_TRUE(m.attr.word[0] & ATTR_CRA);
}

TEST_F(HeaderForm, AnInternetAddressGoesThroughTheGate) {
  netmail();
  env.cfg.cfg.inet_gate.name = "UUCP";
  env.cfg.cfg.inet_gate.addr = ftn_addr{2, 2, 0, 0};
  AreaDefaultSettings(*AA);
  ReaderMsg m;
  fill(m);
  std::vector<kkey> keys;
  add(keys, "joe@example.org");
  keys.push_back(KEY_ENTER);
  keys.push_back(KEY_ENTER);
  EXPECT_EQ(edit(m, keys), 0);
  EXPECT_STREQ(m.ito, "joe@example.org");
  EXPECT_STREQ(m.replyaddr, "joe@example.org");
  EXPECT_STREQ(m.to_name, "UUCP");
  EXPECT_EQ(m.dest, (ftn_addr{2, 2, 0, 0}));
}

TEST_F(HeaderForm, RepliesStartAtTheSubject) {
  ReaderMsg m;
  fill(m);
  std::strcpy(m.subject, "Old");
  std::vector<kkey> keys;
  add(keys, "New");
  keys.push_back(KEY_ENTER);
  EXPECT_EQ(edit(m, keys, 111), 0);
  EXPECT_STREQ(m.subject, "New");
  EXPECT_STREQ(m.to_name, "All");
}

TEST(CtrlChars, BecomeDotsButNewlinesStay) {
  char text[] = "a\x01" "b\nc\x1b[2J\x7f~";
  EXPECT_STREQ(CtrlCharsToDots(text), "a.b\nc.[2J.~");
}

}  // namespace
