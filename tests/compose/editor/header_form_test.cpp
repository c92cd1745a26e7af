// The header form: where it starts, what Enter in the To name resolves
// (gate, address book, the nodelist of every index kind, robots, sysops),
// the attribute keys while it runs, and how the addresses are read when it
// is accepted.
#include <cstring>
#include <map>
#include <string>

#include "compose/header_editor.h"
#include "config/edit_settings.h"
#include "config/keyword_handlers.h"
#include "config/key_names.h"
#include "foundation/util/attr.h"
#include "reader/attribute_keys.h"
#include "reader/msg_header_view.h"
#include "reader/nodelist_lookup.h"
#include "services/event_sounds.h"
#include "tests/compose/editor/editor_fixture.h"
#include "tests/msgbase/nodelist/nodelist_site.h"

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
    // No nodelist here: a key for the notice that says so.
    keys.push_back(KEY_SPACE);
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

TEST_F(HeaderForm, WhereTheFormStarts) {
  const struct Case {
    const char* what;
    bool netmail;
    int32_t mode;
    bool with_dest;
    bool at_subject;
  } cases[] = {
      {"a new echomail", false, 256, false, false},    {"a quote", false, 109, false, true},
      {"a reply", false, 111, false, true},            {"a change", false, 512, false, true},
      {"a comment in an echo", false, 112, false, true}, {"a comment in netmail without a destination", true, 112, false, false},
      {"a comment in netmail with one", true, 112, true, true},
  };
  for (const Case& c : cases) {
    if (c.netmail) netmail();
    ReaderMsg m;
    fill(m);
    std::strcpy(m.subject, "Old");
    if (c.with_dest) m.dest = ftn_addr{2, 345, 1, 0};
    std::vector<kkey> keys;
    // The text typed first lands in the field the form starts in; the
    // Enter keys after it accept the form (a blank answers a netmail's
    // look-up notice, or goes into the subject).
    add(keys, "Typed");
    keys.push_back(KEY_ENTER);
    if (!c.at_subject) keys.push_back(KEY_SPACE);
    keys.insert(keys.end(), {KEY_ENTER, KEY_ENTER, KEY_ENTER});
    EXPECT_EQ(edit(m, keys, c.mode), 0) << c.what;
    if (c.at_subject)
      EXPECT_STREQ(m.subject, "Typed") << c.what;
    else
      EXPECT_STREQ(m.to_name, "Typed") << c.what;
  }
}

TEST_F(HeaderForm, AnInternetNameWithoutAGateIsLookedUpLikeAnyName) {
  netmail();
  ReaderMsg m;
  fill(m);
  std::vector<kkey> keys;
  add(keys, "joe@example.org");
  keys.push_back(KEY_ENTER);
  keys.push_back(KEY_SPACE);  // no nodelist: the notice
  add(keys, "2:345/1");
  keys.push_back(KEY_ENTER);
  keys.push_back(KEY_ENTER);
  EXPECT_EQ(edit(m, keys), 0);
  EXPECT_STREQ(m.to_name, "joe@example.org");
  EXPECT_STREQ(m.ito, "");
  EXPECT_EQ(m.dest, (ftn_addr{2, 345, 1, 0}));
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

std::vector<int>& tunes() {
  static std::vector<int> t;
  return t;
}
void record_tune(int number, const std::vector<TuneNote>&) { tunes().push_back(number); }
constexpr int kTooBad = 2;  // the tune SearchFailed plays

// The nodelist of one index kind behind a netmail area.
class HeaderLookup : public HeaderForm, public ::testing::WithParamInterface<nl_test::Kind> {
 protected:
  void SetUp() override {
    HeaderForm::SetUp();
    tunes().clear();
    SetTuneHook(record_tune);
    CfgDefaultLists();  // the event sounds among them
    nl.generate("NODELIST.123", 200, 11);
    nl.build(GetParam());
    KestroCfg& c = env.cfg.cfg;
    switch (GetParam()) {
      case nl_test::Kind::own: c.nodelist_path = nl.dir(); break;
      case nl_test::Kind::version7: c.node_v7_path = nl.dir(); break;
      case nl_test::Kind::frontdoor: c.frontdoor_nodelist = nl.file("NODELIST.FDX"); break;
      case nl_test::Kind::user_list:
        c.nodelist_path = nl.dir();
        c.node_lookup_path = "USERS.LST";
        break;
    }
    netmail();
  }
  void TearDown() override {
    SetTuneHook(nullptr);
    HeaderForm::TearDown();
  }
  // A node whose sysop the nodelist holds once.
  nl_test::Expected unique_entry() {
    std::map<std::string, int> count;
    const auto all = nl.expected();
    for (const auto& e : all) ++count[nl_test::blanks_for_underscores(e.sysop)];
    for (const auto& e : all)
      if (count[nl_test::blanks_for_underscores(e.sysop)] == 1 && e.keyword != "Point") return e;
    ADD_FAILURE() << "no unique sysop";
    return {};
  }
  nl_test::Site nl;
};

TEST_P(HeaderLookup, ANameGetsItsAddressAndTheFormGoesOnToTheSubject) {
  const nl_test::Expected one = unique_entry();
  const std::string name = nl_test::blanks_for_underscores(one.sysop);
  ftn_addr addr;
  addr.reset_parse(one.address.c_str());
  ReaderMsg m;
  fill(m);
  std::string lower = name;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  std::vector<kkey> keys;
  add(keys, lower);  // any case: the index's spelling comes back
  keys.push_back(KEY_ENTER);
  add(keys, "Found");
  keys.push_back(KEY_ENTER);
  EXPECT_EQ(edit(m, keys), 0);
  EXPECT_STREQ(m.to_name, name.c_str());
  EXPECT_EQ(m.dest.net, addr.net);
  EXPECT_EQ(m.dest.node, addr.node);
  EXPECT_STREQ(m.subject, "Found");
  EXPECT_TRUE(tunes().empty());
}

TEST_P(HeaderLookup, ANameNotFoundPlaysSearchFailed) {
  ReaderMsg m;
  fill(m);
  std::vector<kkey> keys;
  add(keys, "Zyx Nobody");
  // The browser opens on the nearest entry; Esc there finds nothing, and
  // the form goes on to the address.
  keys.insert(keys.end(), {KEY_ENTER, KEY_ESC});
  add(keys, "1:2/3");
  keys.push_back(KEY_ENTER);
  keys.push_back(KEY_ENTER);
  EXPECT_EQ(edit(m, keys), 0);
  EXPECT_STREQ(m.to_name, "Zyx Nobody");
  EXPECT_EQ(m.dest, (ftn_addr{1, 2, 3, 0}));
  EXPECT_EQ(tunes(), std::vector<int>{kTooBad});
}

// The editor's look-ups (Alt-L on the word at the cursor, F10 the origin,
// Shift-F10 the destination) each open the browser; Esc there returns to
// the text, which they leave as it was.
TEST_P(HeaderLookup, TheEditorsLookUpsOpenTheBrowser) {
  const nl_test::Expected one = unique_entry();
  const std::string name = nl_test::blanks_for_underscores(one.sysop);
  ReaderMsg m;
  fill(m);
  header_view.set_msg(AA, &m);
  std::vector<kkey> keys = typed(name);
  // Were a key not read by a browser, Esc would ask to drop the message.
  keys.insert(keys.end(), {KEY_HOME, KEY_ALT_L, KEY_ESC, KEY_F10, KEY_ESC, KEY_SHIFT_F10, KEY_ESC, KEY_ALT_S});
  EXPECT_EQ(run(m, keys), EDIT_QUIT_SAVE);
  EXPECT_EQ(texts(m), std::vector<std::string>({name + "\n"}));
  EXPECT_EQ(current_nodelist, nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryIndex, HeaderLookup,
                         ::testing::Values(nl_test::Kind::frontdoor, nl_test::Kind::version7,
                                           nl_test::Kind::user_list, nl_test::Kind::own),
                         [](const auto& info) { return std::string(nl_test::kind_name(info.param)); });

TEST_F(HeaderForm, ARobotsNameTurnsTheHardLineMarkOff) {
  netmail();
  env.cfg.cfg.robot_names = {"AreaFix"};
  EDIT->flags |= EDIT_HARDLINE_MARKS;
  ReaderMsg m;
  fill(m);
  std::vector<kkey> keys;
  add(keys, "areafix");
  keys.push_back(KEY_ENTER);
  add(keys, "2:345/1");
  keys.push_back(KEY_ENTER);
  keys.push_back(KEY_ENTER);
  EXPECT_EQ(edit(m, keys), 0);
  EXPECT_STREQ(m.to_name, "areafix");
  EXPECT_EQ(m.dest, (ftn_addr{2, 345, 1, 0}));
  EXPECT_FALSE(EDIT->flags & EDIT_HARDLINE_MARKS);
  EDIT->flags |= EDIT_HARDLINE_MARKS;
}

TEST_F(HeaderForm, TheSysopOfAnEchoIsNotLookedUp) {
  env.cfg.cfg.lookup_echo = 1;
  AreaDefaultSettings(*AA);
  ReaderMsg m;
  fill(m);
  std::vector<kkey> keys;
  add(keys, "The Sysop");
  // No index is opened (no notice); the form goes on past the address
  // to the subject.
  keys.push_back(KEY_ENTER);
  add(keys, "Hi");
  keys.push_back(KEY_ENTER);
  EXPECT_EQ(edit(m, keys), 0);
  EXPECT_STREQ(m.to_name, "The Sysop");
  EXPECT_STREQ(m.subject, "Hi");
}

TEST_F(HeaderForm, TheAttributeKeysActWhileTheFormRuns) {
  netmail();
  ReaderMsg m;
  fill(m);
  m.attr = Attr{};
  // Crash takes the place of Hold: the two never go together.
  std::vector<kkey> keys{KEY_ALT_P, KEY_ALT_H, KEY_ALT_C, KEY_ALT_A};
  add(keys, "Bob");
  keys.push_back(KEY_ENTER);
  keys.push_back(KEY_SPACE);  // the notice of the missing nodelist
  add(keys, "2:345/1");
  keys.push_back(KEY_ENTER);
  add(keys, "file.zip");
  keys.push_back(KEY_ENTER);
  EXPECT_EQ(edit(m, keys), 0);
  EXPECT_EQ(m.attr.word[0] & (ATTR_PVT | ATTR_CRA | ATTR_HLD | ATTR_ATT), ATTR_PVT | ATTR_CRA | ATTR_ATT);
  EXPECT_STREQ(m.to_name, "Bob");
  EXPECT_EQ(AttrKeysDepth(), 0);
}

TEST(CtrlChars, BecomeDotsButNewlinesStay) {
  char text[] = "a\x01" "b\nc\x1b[2J\x7f~";
  EXPECT_STREQ(CtrlCharsToDots(text), "a.b\nc.[2J.~");
}

}  // namespace
