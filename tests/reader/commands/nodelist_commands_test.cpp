// Nodelist look-ups and the browser over the indexes the fixture scripts
// build from one generated nodelist: the look-up's cases as one table, each
// index kind, the browser's movement keys and wrap, the time-out, an empty
// index and an unopenable one, the row texts on wide and narrow screens,
// the details against crashgetnode, and the check of the listed nodelists.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/util/kdir.h"
#include "reader/attribute_keys.h"
#include "reader/nodelist_browser.h"
#include "reader/nodelist_lookup.h"
#include "services/event_sounds.h"
#include "services/globals.h"
#include "tests/msgbase/nodelist/nodelist_site.h"
#include "tests/reader/commands/command_site.h"

namespace {

using ktr_test::CommandSite;
using ktr_test::SiteMessage;
using ktr_test::snap_shows;
using ktr_test::snaps;
using nl_test::Kind;

// A function-local static, because the hook is a plain function without access to the fixture; the
// fixture empties it before each test.
std::vector<int>& tunes() {
  static std::vector<int> t;
  return t;
}
// Only the tune's number is kept, which is enough to tell which event sounded and how often.
void record(int number, const std::vector<TuneNote>&) { tunes().push_back(number); }

class NodelistCommands : public CommandSite {
 protected:
  // The list is emptied before the hook is set, so a test sees just the tunes it caused itself.
  void SetUp() override {
    CommandSite::SetUp();
    tunes().clear();
    SetTuneHook(record);
  }
  void TearDown() override {
    // The hook comes off before the base fixture is taken down, in the reverse order of SetUp.
    SetTuneHook(nullptr);
    CommandSite::TearDown();
  }

  // The nodelist and the index of kind `k`, a netmail and an echo area.
  void make(Kind k, const std::string& more = "") {
    // Called with the same arguments for each kind, and the index is built from the result, so the
    // tests of different kinds look for the same nodes.
    nl.generate("NODELIST.123", 300, 7);
    nl.build(k);
    std::string where;
    // Each kind is configured in its own way: two by the directory, FrontDoor's by the index file
    // itself, and the user list by a directory plus a file name within it.
    switch (k) {
      case Kind::own: where = "NODELISTPATH " + nl.dir() + "\n"; break;
      case Kind::version7: where = "NODEV7PATH " + nl.dir() + "\n"; break;
      case Kind::frontdoor: where = "FRONTDOORNODELIST " + nl.file("NODELIST.FDX") + "\n"; break;
      case Kind::user_list: where = "NODELISTPATH " + nl.dir() + "\nNODELOOKUPPATH USERS.LST\n"; break;
    }
    const std::string msgdir = site.path("netmail") + "/";
    // The netmail area is a directory of message files, so the directory is made before the
    // configuration naming it is loaded.
    std::filesystem::create_directories(msgdir);
    start("AREA NETMAIL \"Net\" SN " + msgdir + "\nAREA ECHO.AREA \"Echo\" J " + base("echo") + "\n",
          where + "LOOKUPINECHO YES\n" + more);
    SiteMessage m;
    // The area gets one message so that there is a position 1 to enter, which gives the look-ups a
    // current message to work on.
    m.to = "Nobody";
    save("NETMAIL", {m});
    enter("NETMAIL", 1);
  }
  // An entry of the nodelist whose sysop name the index holds once.
  nl_test::Expected unique_entry() {
    // Names are counted with underscores turned into blanks, the form the look-up shows. Points
    // are counted too, so a sysop listed once as a node and once as a point is not unique,
    // although a point itself is never returned.
    std::map<std::string, int> count;
    const auto all = nl.expected();
    for (const auto& e : all) ++count[nl_test::blanks_for_underscores(e.sysop)];
    for (const auto& e : all) {
      if (count[nl_test::blanks_for_underscores(e.sysop)] != 1 || e.keyword == "Point") continue;
      return e;
    }
    // This records a failure without stopping the test; the caller goes on with an empty entry.
    ADD_FAILURE() << "no unique sysop";
    return {};
  }
  // The counterpart of unique_entry: the first entry, not a point, whose sysop name occurs at
  // least twice, so that looking the name up leaves a choice to make.
  nl_test::Expected repeated_entry() {
    std::map<std::string, int> count;
    const auto all = nl.expected();
    for (const auto& e : all) ++count[nl_test::blanks_for_underscores(e.sysop)];
    for (const auto& e : all)
      if (count[nl_test::blanks_for_underscores(e.sysop)] > 1 && e.keyword != "Point") return e;
    ADD_FAILURE() << "no repeated sysop";
    return {};
  }
  // The look-up as the header editor makes it (mode 0) or the commands
  // (-6); `after` keys are left for whatever reads keys.
  struct Result {
    std::string name, address;
    // True when the look-up took at least one of the queued keys, which is how the tests tell that
    // the browser opened.
    bool browser_read_keys;
  };
  // The default Esc serves two ends: it closes the browser if one opens, and if it is still queued
  // afterwards, none did.
  Result lookup(const std::string& name, int32_t mode, std::vector<kkey> after = {KEY_ESC}, ftn_addr start = {}) {
    kbd_clear_stuffed();
    keys(after);
    // Counted after the keys are queued, so that a shorter queue after the look-up means something
    // read from it.
    const size_t before = stuffed_count();
    // The look-up changes the name and address in place, so it works on copies and the changed
    // values become the result.
    std::string n = name;
    ftn_addr a = start;
    NodelistLookup(msg, a, n, mode, "Select Destination Node");
    EXPECT_EQ(current_nodelist, nullptr) << "the reader goes with the look-up";
    const bool read = stuffed_count() != before;
    // A look-up without a browser leaves its keys in the queue, where the next one would read
    // them.
    kbd_clear_stuffed();
    // An address with net 0 counts as none and becomes an empty string, which the cases compare
    // with "".
    return {n, a.net ? a.make_string() : "", read};
  }
  // Walks the linked queue without taking anything from it.
  static size_t stuffed_count() {
    size_t n = 0;
    for (kbd_stuff_rec* r = kkbd.queue_head; r; r = r->next) ++n;
    return n;
  }

  nl_test::Site nl;
};

TEST_F(NodelistCommands, TheCasesOfALookUp) {
  make(Kind::own, "ROBOTNAMES Areafix\n");
  const nl_test::Expected one = unique_entry(), two = repeated_entry();
  const std::string one_name = nl_test::blanks_for_underscores(one.sysop);
  const std::string two_name = nl_test::blanks_for_underscores(two.sysop);
  ftn_addr one_addr;
  one_addr.reset_parse(one.address.c_str());
  // The area's own address is put in the zone of the chosen node; the case that types just
  // net/node depends on it to find that same node.
  SettingsOf(*AA)->aka.addr = ftn_addr{one_addr.zone, 250, 1, 0};
  // The gate gets a node number of its own, 99, so its address in a result cannot be mistaken for
  // the area's address, node 1 in the same net.
  SettingsOf(*AA)->inetgate = UserNameEntry{"UUCP Gate", ftn_addr{one_addr.zone, 250, 99, 0}};
  const std::string net_node = std::to_string(one_addr.net) + "/" + std::to_string(one_addr.node);
  const std::string gate = std::to_string(one_addr.zone) + ":250/99";

  // One look-up: what is typed, the mode, the name and address expected back, and whether the
  // browser must have read a key.
  struct Case {
    std::string what, typed;
    int32_t mode;
    std::string name, address;
    bool browser;
  };
  const Case cases[] = {
      {"one entry: no browser, the index's spelling", one_name, 0, one_name, one.address, false},
      {"any case", "  " + one_name, 0, one_name, one.address, false},
      {"two entries: the browser, Esc clears the address", two_name, 0, two_name, "", true},
      {"a full address", one.address, 0, one_name, one.address, false},
      {"net and node take the area's zone", net_node, 0, one_name, one.address, false},
      {"a wildcard node always opens the browser", std::to_string(one_addr.zone) + ":" + std::to_string(one_addr.net) + "/*",
       0, std::to_string(one_addr.zone) + ":" + std::to_string(one_addr.net) + "/*", "", true},
      {"the default To name is not looked up", "All", 0, "All", "", false},
      {"a robot name is not looked up", "Areafix", 0, "Areafix", "", false},
      {"nor a sysop", "The Sysop", 0, "The Sysop", "", false},
      {"a name with its address", "Jim Bloggs 2:250/3", 0, "Jim Bloggs", "2:250/3", false},
      {"an Internet name through the gate", "jim@example.org", 0, "UUCP Gate", gate, false},
      {"the command always browses", one_name, -6, two_name, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = lookup(c.typed, c.mode, {KEY_ESC});
    // For the command, which always browses, the check is confined to the browser having opened;
    // name and address are compared for the header editor's mode.
    if (c.what != "the command always browses") {
      EXPECT_EQ(r.name, c.name);
      EXPECT_EQ(r.address, c.address);
    }
    EXPECT_EQ(r.browser_read_keys, c.browser);
  }
  // The Internet case left these behind: the message goes to the gate by name, while the real
  // recipient stays in the two Internet fields. The command case that ran after it did not touch
  // them.
  EXPECT_STREQ(msg.ito, "jim@example.org");
  EXPECT_STREQ(msg.replyaddr, "jim@example.org");
  EXPECT_STREQ(msg.to_name, "UUCP Gate");

  // Enter in the browser chooses the node under the bar.
  const Result chosen = lookup(two_name, 0, {KEY_ENTER});
  // The same name that gave no address after Esc now gives one, as Enter took the entry under the
  // bar.
  EXPECT_EQ(chosen.name, two_name);
  EXPECT_FALSE(chosen.address.empty());
  // The chosen entry stays in node_result after the look-up has closed its nodelist reader.
  EXPECT_EQ(node_result.sysop, two_name);
}

// Adds the index kind as a parameter to the fixture, so that each test of this suite runs once for
// each kind listed below.
class EveryKind : public NodelistCommands, public ::testing::WithParamInterface<Kind> {};

TEST_P(EveryKind, FindsTheNode) {
  const Kind k = GetParam();
  make(k);
  const nl_test::Expected one = unique_entry();
  const std::string name = nl_test::blanks_for_underscores(one.sysop);
  const Result r = lookup(name, 0, {KEY_ESC});
  EXPECT_EQ(r.address, one.address);
  EXPECT_FALSE(r.browser_read_keys);
  // Looking up by address is tested for the three nodelist indexes, and must give back the same
  // sysop name that led to the address.
  if (k != Kind::user_list) {
    const Result by_address = lookup(one.address, 0, {KEY_ESC});
    EXPECT_EQ(by_address.name, name);
  }
}
// The last argument names each run after its kind instead of by a number; googletest requires
// these names to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::Values(Kind::own, Kind::version7, Kind::frontdoor, Kind::user_list),
                         [](const ::testing::TestParamInfo<Kind>& i) { return std::string(nl_test::kind_name(i.param)); });

TEST_F(NodelistCommands, TheBrowserMovesWrapsAndLeaves) {
  make(Kind::own, "DISPLAYWRAP YES\n");
  CFG->list_wrap = 1;
  const std::vector<std::string> order = nl.order("address");
  // The page tests reach index 2 * visible - 2 and the search uses index 10; this stops the test
  // before a short list could be indexed past its end.
  ASSERT_GT(order.size(), 40u);
  const ftn_addr own = SettingsOf(*AA)->aka.addr;
  // Runs the command's browser with the given keys, chooses the node under the bar with Enter and
  // reports its address. Each call is a new look-up, so the cases begin with Home or End to be
  // independent of where the bar starts.
  auto chosen = [&](std::vector<kkey> k) {
    k.push_back(KEY_ENTER);
    k.push_back(KEY_ESC);
    lookup("", -6, k, own);
    return std::string(node_result.address_text);
  };
  // The number of list rows left on the screen; with 25 rows it is 25 - 6 - 1 - 4 = 14.
  const int32_t visible = kvid.screen_rows - 6 - 1 - 4;
  EXPECT_EQ(chosen({KEY_HOME}), order.front());
  EXPECT_EQ(chosen({KEY_END}), order.back());
  EXPECT_EQ(chosen({KEY_END, KEY_DOWN}), order.front()) << "wrap";
  EXPECT_EQ(chosen({KEY_HOME, KEY_UP}), order.back()) << "wrap";
  // A page moves by one row less than the window holds. With 14 rows, Home and one PgDn reach
  // index 13, a second reaches 26, and PgUp goes back to 13.
  EXPECT_EQ(chosen({KEY_HOME, KEY_PGDN}), order[static_cast<size_t>(visible - 1)]);
  EXPECT_EQ(chosen({KEY_HOME, KEY_PGDN, KEY_PGDN}), order[static_cast<size_t>(2 * visible - 2)]);
  EXPECT_EQ(chosen({KEY_HOME, KEY_PGDN, KEY_PGDN, KEY_PGUP}), order[static_cast<size_t>(visible - 1)]);
  EXPECT_EQ(chosen({KEY_HOME, KEY_DOWN, KEY_DOWN}), order[2]);
  // A typed address, searched on Enter; the browser stays for a second Enter.
  std::vector<kkey> search = typed(order[10]);
  // Home comes first, so the typed address is searched for from a known place. The Enter added
  // below runs the search, the one from the helper chooses.
  search.insert(search.begin(), KEY_HOME);
  search.push_back(KEY_ENTER);
  EXPECT_EQ(chosen(search), order[10]);

  // The time-out's command leaves with the quit flag; the reader is gone.
  kkbd.quit = 0;
  std::string name = "x";
  ftn_addr a = own;
  kbd_clear_stuffed();
  // The time-out's command is queued directly, so the test need not wait for the time-out itself.
  kbd_stuff(CMD_NODELIST_QUIT_NOW);
  NodelistLookup(msg, a, name, -6, "t");
  EXPECT_EQ(kkbd.quit, 1);
  EXPECT_EQ(current_nodelist, nullptr);
  EXPECT_EQ(a.net, 0);
  // The quit flag is global and is put back, so that it does not outlast this test.
  kkbd.quit = 0;
  kbd_clear_stuffed();
}

// The header editor's look-up (mode 0) runs the browser with the form's
// attribute hot keys taken off, so Alt-P there switches nothing, and puts
// them back for the same message afterwards.
TEST_F(NodelistCommands, TheHeaderLookUpSetsTheAttributeKeysAsideAndBack) {
  make(Kind::own);
  constexpr kkey kAltP = 0x1900;
  // The private flag starts cleared, so that finding it set can only come from the hot key.
  msg.attr.word[0] &= ~ATTR_PVT;
  InstallAttrKeys(1, &msg);
  ASSERT_EQ(AttrKeysDepth(), 1);
  // Alt-P is queued for the browser while the message already has its attribute keys installed, at
  // depth 1. The look-up must take them off and restore that same depth.
  const Result r = lookup("", 0, {kAltP, KEY_ESC, KEY_ESC});
  EXPECT_TRUE(r.browser_read_keys);
  EXPECT_FALSE(msg.attr.word[0] & ATTR_PVT) << "Alt-P reached the browser, not the attribute key";
  EXPECT_EQ(AttrKeysDepth(), 1) << "the keys came back";
  kbd_clear_stuffed();
  kbd_stuff(kAltP);
  // Esc stands behind Alt-P so that the single read has an ordinary key to return once the hot key
  // has acted.
  kbd_stuff(KEY_ESC);
  (void)kbd_read(0);
  EXPECT_TRUE(msg.attr.word[0] & ATTR_PVT) << "the keys act on the message again";
  // The installed keys refer to this test's message and are removed before it goes.
  InstallAttrKeys(0, nullptr);
  kbd_clear_stuffed();
}

TEST_F(NodelistCommands, AnEmptyRowIsNeverChosenAndAMissingIndexSaysSo) {
  make(Kind::user_list);
  // An empty user list: Enter chooses nothing, the name stays.
  ktr_test::write_file(nl.file("USERS.LST"), "");
  // The command's mode opens the browser whatever the name matches. Enter on the empty list must
  // not choose, and Esc then leaves with the name as typed and no address.
  Result r = lookup("Some Body", -6, {KEY_ENTER, KEY_ESC});
  EXPECT_EQ(r.name, "Some Body");
  EXPECT_EQ(r.address, "");

  std::filesystem::remove(nl.file("USERS.LST"));
  // With the file gone the snapshot key is read while the error is on the screen, and Esc
  // dismisses it.
  r = lookup("Some Body", 0, {ktr_test::kSnapKey, KEY_ESC});
  EXPECT_EQ(r.name, "Some Body");
  EXPECT_EQ(r.address, "");
  // Asserted first, because size() - 1 of an empty list would wrap round to a huge index.
  ASSERT_FALSE(snaps().empty());
  EXPECT_TRUE(snap_shows(snaps().size() - 1, "Unable to access the nodelist or index files"));
}

TEST_F(NodelistCommands, RowTextsFitWideAndNarrowScreens) {
  KNLstEntry e;
  e.set_address(ftn_addr{2, 250, 1, 0});
  // Longer than the widest column tested, 69, so each text column has to be cut to its width.
  const std::string long_text(79, 'y');
  knlst_set(e.sysop, long_text);
  knlst_set(e.system, long_text);
  knlst_set(e.location, long_text);
  knlst_set(e.phone, std::string(39, '5'));
  knlst_set(e.baud, "33600");
  knlst_set(e.flags, long_text);
  knlst_set(e.status, "Hub");
  struct Case {
    int32_t columns;
    size_t addr, sysop, system;
  };
  for (const Case& c : {Case{80, 21, 24, 29}, Case{132, 38, 41, 47}, Case{200, 61, 64, 69}, Case{60, 21, 24, 9}}) {
    SCOPED_TRACE(c.columns);
    const std::string line = NodeLineText(e, false, c.columns);
    // One blank before, between and after the three columns. For 80 columns that is
    // 1+21+1+24+1+29+1 = 78, the width inside the borders; at 60 the system column shrinks to 9
    // and the sum is 58.
    EXPECT_EQ(line.size(), std::min<size_t>(1 + c.addr + 1 + c.sysop + 1 + c.system + 1, c.columns - 2));
    EXPECT_EQ(line.substr(1, 10), "2:250/1   ");
    const std::string by_name = NodeLineText(e, true, c.columns);
    // With the second argument true the sysop takes the first column, in its own width.
    EXPECT_EQ(by_name.substr(1, c.sysop), std::string(c.sysop, 'y'));
    std::string r0, r1;
    NodeInfoRows(e, c.columns, r0, r1);
    // The information rows span the full screen width, unlike the list line, which leaves two
    // columns for the borders.
    EXPECT_EQ(r0.size(), static_cast<size_t>(c.columns));
    EXPECT_EQ(r1.size(), static_cast<size_t>(c.columns));
  }
  std::string r0, r1;
  knlst_set(e.sysop, "Jane Doe");
  knlst_set(e.system, "Doe Box");
  knlst_set(e.location, "Oslo");
  knlst_set(e.flags, "CM,XA");
  // An empty phone number is shown as -Unpublished-.
  e.phone[0] = '\0';
  NodeInfoRows(e, 80, r0, r1);
  // The left part has 25 characters and the right part 14, so 41 blanks between them fill the row
  // to 80. In the second row they are 14 and 17, which leaves 49.
  EXPECT_EQ(r0, " Jane Doe, Doe Box <Hub> " + std::string(80 - 25 - 14, ' ') + "-Unpublished- ");
  EXPECT_EQ(r1, " Oslo, 2:250/1" + std::string(80 - 14 - 17, ' ') + "33600 Bps, CM,XA ");
}

TEST_F(NodelistCommands, TheDetailsAgreeWithCrashgetnode) {
  // Needs two outside programs; where either is missing the test is reported as skipped, not as
  // failed.
  if (!ktr_test::have_program("crashlist") || !ktr_test::have_program("crashgetnode"))
    GTEST_SKIP() << "crashmail's crashlist and crashgetnode are not installed";
  make(Kind::own);
  ktr_test::write_file(nl.file("cmnodelist.prefs"), "NODELIST.123\n");
  // Builds the other program's index from the same nodelist, so both sides answer from one source.
  ASSERT_EQ(ktr_test::run_program({"crashlist", nl.dir()}, nl.file(".crashlist"), 60), 0);
  int compared = 0;
  for (const nl_test::Expected& x : nl.expected()) {
    // Down nodes and points are left out, and the comparison stops after twelve nodes, since each
    // one starts a separate program.
    if (x.keyword == "Down" || x.keyword == "Point" || compared >= 12) continue;
    ASSERT_EQ(ktr_test::run_program({"crashgetnode", x.address, nl.dir()}, nl.file(".getnode"), 30), 0);
    const std::string peer = ktr_test::read_file(nl.file(".getnode"));
    const Result r = lookup(x.address, 0, {KEY_ESC});
    std::string r0, r1;
    // node_result holds the entry that the look-up just before found; no browser choice is
    // involved.
    NodeInfoRows(node_result, 80, r0, r1);
    for (const char* field : {"Sysop: ", "Name: ", "Location: ", "Phone: "}) {
      const size_t at = peer.find(field);
      ASSERT_NE(at, std::string::npos) << peer;
      // The value is the text between the label and the end of its line.
      std::string value = peer.substr(at + std::strlen(field), peer.find('\n', at) - at - std::strlen(field));
      value = nl_test::blanks_for_underscores(value);
      // A phone number is compared only when it is unpublished; the other three fields always have
      // to appear in the rows.
      if (value == "-Unpublished-" || std::string(field) != "Phone: ") {
        EXPECT_NE((r0 + r1).find(value), std::string::npos) << field << value << "\n" << r0 << "\n" << r1;
      }
    }
    EXPECT_EQ(r.name, nl_test::blanks_for_underscores(x.sysop));
    ++compared;
  }
  // Makes sure that the loop really compared twelve nodes and did not pass by skipping them.
  EXPECT_EQ(compared, 12);
}

TEST_F(NodelistCommands, TheListedNodelistsAreCheckedOnlyWhenTheListChanges) {
  make(Kind::own);
  // The list as a DOS program writes it, under its upper-case name: one
  // nodelist by a DOS path through the drive map, one in the directory, one
  // that is gone.
  std::filesystem::remove(nl.file("DEVUVUZU.DEV"));
  // Both spellings are removed, so that the list written below is the only one the check can find.
  std::filesystem::remove(nl.file("devuvuzu.dev"));
  ASSERT_EQ(std::system(("touch -d '2024-01-05 10:00:00' " + nl.file("NODELIST.123")).c_str()), 0);
  ktr_test::write_file(nl.file("NODELIST.200"), "; other\r\n");
  ASSERT_EQ(std::system(("touch -d '2024-02-01 08:30:00' " + nl.file("NODELIST.200")).c_str()), 0);
  // Read after touch has set the file times, so that the list can hold one stamp that matches and
  // one that is off.
  const uint32_t s123 = get_file_stamp(nl.file("NODELIST.123").c_str()).raw;
  const uint32_t s200 = get_file_stamp(nl.file("NODELIST.200").c_str()).raw;
  set_drive_map('N', nl.dir());
  // The three entries give three outcomes: 123 has its true stamp and is not reported, 200 has a
  // stamp that is one off and is out of date, and 300 does not exist and is missing.
  ktr_test::write_file(nl.file("DEVUVUZU.DEV"), "N:\\NODELIST.123 " + std::to_string(s123) + "\r\nNODELIST.200 " +
                                                    std::to_string(s200 + 1) + "\r\nNODELIST.300 0\r\n");
  NodelistCheckRecord check;
  // The global points to a local record that remembers the check between calls; it is cleared at
  // the end of the test, before the record goes out of scope.
  NODECHECK = &check;
  // Runs one check and returns the rows on the screen that mention a nodelist. Three pairs of
  // snapshot and Esc cover up to three messages, and unused keys are dropped so that the next call
  // starts with an empty queue.
  auto shown = [&]() {
    snaps().clear();
    tunes().clear();
    keys({ktr_test::kSnapKey, KEY_ESC, ktr_test::kSnapKey, KEY_ESC, ktr_test::kSnapKey, KEY_ESC});
    CheckNodelists();
    std::string all;
    for (size_t i = 0; i < snaps().size(); ++i)
      for (const std::string& row : snaps()[i])
        if (row.find("Nodelist") != std::string::npos) all += row + "\n";
    kbd_clear_stuffed();
    return all;
  };
  const std::string first = shown();
  EXPECT_NE(first.find("Nodelist out of date: NODELIST.200"), std::string::npos) << first;
  EXPECT_NE(first.find("Nodelist missing: NODELIST.300"), std::string::npos) << first;
  EXPECT_EQ(first.find("NODELIST.123"), std::string::npos) << first;
  // Tune 3 twice, once for the outdated nodelist and once for the missing one.
  EXPECT_EQ(tunes(), (std::vector<int>{3, 3})) << "Attention for each";
  EXPECT_EQ(shown(), "") << "the list did not change";
  // Only the list file's time changes here, not its contents, and that alone brings the messages
  // back.
  ASSERT_EQ(std::system(("touch -d '2024-03-01 08:30:00' " + nl.file("DEVUVUZU.DEV")).c_str()), 0);
  EXPECT_NE(shown().find("NODELIST.300"), std::string::npos) << "checked again after a change";
  CFG->nodelist_check = 0;
  // The list gets a new time once more, so the empty result below is due to the setting being off
  // and not to an unchanged list.
  ASSERT_EQ(std::system(("touch -d '2024-04-01 08:30:00' " + nl.file("DEVUVUZU.DEV")).c_str()), 0);
  EXPECT_EQ(shown(), "");
  clear_drive_map();
  NODECHECK = nullptr;
}

}  // namespace
