// The reader's loop run headless over real JAM bases, fed with queued keys:
// where an area is entered, the twit filter, the personal-mail start,
// moving between areas, and the lists of an area the reader must leave
// alone. A probe key (F12) records what the reader shows at that moment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/area_list.h"
#include "config/command_codes.h"
#include "config/key_bindings.h"
#include "config/language.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/util/app_hooks.h"
#include "message/current_area.h"
#include "message/reader_msg.h"
#include "message/twit_filter.h"
#include "msgbase/jam/jam_area.h"
#include "platform/console.h"
#include "reader/message_marks.h"
#include "reader/reader_loop.h"
#include "reader/reader_navigation.h"
#include "reader/reader_state.h"
#include "services/globals.h"
#include "services/main_windows.h"
#include "services/options.h"
#include "services/status_line.h"
#include "tests/config/cfg_test_env.h"
#include "tests/message/message_test_env.h"
#include "tests/reader/reading/reading_site.h"

namespace {

using ktr_test::BaseWriter;
using ktr_test::make_message;
using ktr_test::TestMessage;

// Must be the key code that the escape sequence in kProbe decodes to: run() sends the sequence,
// and configure() hangs the hotkey on this code.
constexpr kkey kProbeKey = 0x8600;  // F12: bound to nothing in the reader

// Keys as a terminal sends them: they reach the reader one at a time, as
// typed (keys in the program's own queue would count as typed ahead).
const std::string kProbe = "\x1b[24~", kRight = "\x1b[C", kLeft = "\x1b[D", kHome = "\x1b[H", kEnd = "\x1b[F",
                  kEnter = "\r", kBackspace = "\x7f", kCtrlN = "\x0e", kCtrlP = "\x10", kCtrlQ = "\x11";

// What the probe saw.
struct Seen {
  std::string echoid;
  uint32_t position = 0, msgno = 0, export_list = 0;
  std::vector<std::string> rows;
};
// Filled by probe() and read by the tests once run() has returned, one entry per press of the
// probe key in order. Tests assert its size before indexing, since a press that never arrived
// would leave it short.
std::vector<Seen> g_seen;

// Runs as a hotkey callback in the middle of Reader(), so it takes no arguments and can only hand
// its findings over through g_seen.
void probe() {
  Seen s;
  // With no current area or no message loaded, the fields keep their empty or zero defaults.
  if (AA) {
    s.echoid = AA->driver->echo_id();
    s.position = AA->driver->lastread_index;
    s.export_list = AA->reader_a.count();
  }
  if (reader_msg) s.msgno = reader_msg->msgno;
  for (int r = 0; r < kvid.screen_rows; ++r) {
    std::string row;
    // Only the low byte of a cell, its character, is kept, so colours never affect a comparison.
    for (int c = 0; c < kvid.screen_cols; ++c) row.push_back(static_cast<char>(vid_get_cell(r, c) & 0xFF));
    s.rows.push_back(row);
  }
  g_seen.push_back(s);
}

class ReaderLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taken before configure() replaces the status line hook, so that TearDown can put the whole
    // set back.
    saved_ = app_hooks();
    // The size is part of what the tests expect: row 24 is the last row, where the status line is
    // read, and the text body begins at row 6.
    ASSERT_TRUE(platform::console().open(platform::ConsoleKind::kHeadless, 25, 80));
    kvid.refresh_state();
    win_close_all();
    g_seen.clear();
  }
  void TearDown() override {
    writer_.reset();
    win_close_all();
    kbd_clear_stuffed();
    kbd_free_hotkeys();
    kkbd.quit = 0;
    // The area, the options, the hotkeys and the quit flag are globals that outlive the fixture;
    // each is reset here so that the next test does not start from this one's state.
    AA = nullptr;
    OPTIONS = StartOptions{};
    app_hooks() = saved_;
  }

  // Compiles `areas` (AREA lines over bases of the scratch directory) with
  // the user and the twits of `extra`, starts the JAM kind for the run.
  void configure(const std::string& areas, const std::string& extra = "") {
    // The text of `extra` stands before the AREA lines, so the twit settings are already given
    // when the areas are compiled. A failed ASSERT in this helper ends only the helper, not the
    // calling test.
    ASSERT_GE(env.compile("USERNAME Test User\nADDRESS 2:200/1\nAREAORDERKEYS E\nJAMPATH " + dir() + "/\n" + extra +
                          areas),
              0);
    InitLanguage();
    ReadKeys(0, 1);
    // Held in a member because the JAM kind has to last until after run(), whereas the writer in
    // save() ends with its call.
    writer_ = std::make_unique<BaseWriter>(dir());
    app_hooks().set_status_line = SetStatusLineText;
    OpenMainWindows();
    // The press is taken by the hotkey while the reader waits for a key, so probing leaves the
    // reader where it is.
    kbd_set_hotkey(kProbeKey, probe, 0);
    reader_flags.quit = 0;
    kkbd.quit = 0;
  }
  // Saves through a writer of its own (before configure).
  static void save(const std::string& path, const std::vector<TestMessage>& messages) {
    BaseWriter w(dir_of(path));
    ASSERT_EQ(w.save(path, messages).size(), messages.size());
  }
  // Cuts at the last slash: "/tmp/x/t" gives "/tmp/x". A path without a slash comes back whole.
  static std::string dir_of(const std::string& path) { return path.substr(0, path.rfind('/')); }
  std::string dir() const { return env.dir.string(); }
  std::string base(const std::string& name) const { return dir() + "/" + name; }

  // Runs the reader on the keys (Ctrl-Q, the leave key, added), entering
  // `start` (empty: the area selection).
  void run(const std::string& start, const std::vector<std::string>& keys) {
    OPTIONS.start_echoid = start;
    std::string typed;
    for (const std::string& k : keys) typed += k;
    // Reader() returns only when it is left, so the whole session is queued beforehand and must
    // end with the leave key; without it the loop would go on waiting for input.
    platform::console().push_input(typed + kCtrlQ);
    Reader();
  }

  CfgEnv env;
  std::unique_ptr<BaseWriter> writer_;
  AppHooks saved_;
};

// A body row of the reader (screen row 6 + r), cut at `n` characters.
std::string body(const Seen& s, int r, size_t n) { return s.rows[static_cast<size_t>(6 + r)].substr(0, n); }

TEST_F(ReaderLoopTest, SkippedTwitsArePassedForwardAndBackAndTheLastShowsOnHome) {
  save(base("t"),
       {make_message("Friend", "One", "Friendly text\r"), make_message("The Twit", "Two", "Twit text two\r"),
        make_message("Friend", "Three", "Friend again\r"), make_message("The Twit", "Four", "Twit text four\r")});
  configure("AREA TWIT.ECHO \"Twits\" J " + base("t") + "\n", "TWITSENDER The Twit\nTWITACTION Skip\n");
  // Twits sit at 2 and 4. The first Right goes 1 to 3, the second to 4, where nothing follows that
  // could be shown instead. Of the two Lefts, the first goes 4 to 3 and the second 3 to 1.
  run("TWIT.ECHO", {kProbe, kRight, kProbe, kRight, kProbe, kHome, kProbe, kLeft, kLeft, kProbe});
  ASSERT_EQ(g_seen.size(), 5u);
  EXPECT_EQ(g_seen[0].position, 1u);
  EXPECT_EQ(g_seen[1].position, 3u) << "the twit at 2 was passed over";
  EXPECT_EQ(g_seen[2].position, 4u) << "the last one stays";
  // The notice stands on body row 1, while message text starts on row 0; that is how the checks
  // tell a hidden message from a shown one.
  EXPECT_EQ(body(g_seen[2], 1, 24), "Skipping Twit Message...");
  EXPECT_EQ(body(g_seen[3], 0, 15), "Twit text four ") << "Home shows it";
  EXPECT_EQ(g_seen[4].position, 1u) << "going back passes the twit at 2 too";
}

TEST_F(ReaderLoopTest, BlankedTwitsAndTheirNotices) {
  save(base("t"), {make_message("Friend", "Fine", "Friendly text\r"), make_message("The Twit", "Hi", "Twit text\r"),
                   make_message("Friend", "Buy cheap stuff now", "Spam text\r")});
  configure("AREA TWIT.ECHO \"Twits\" J " + base("t") + "\n",
            "TWITSENDER The Twit\nTWITSUBJECT cheap stuff\nTWITACTION Blank\n");
  // Right reaches message 2, Enter message 3, and End stays there. The next Right raises the
  // question at the end of the area, which takes the "n"; Home then uncovers the text.
  run("TWIT.ECHO", {kRight, kProbe, kEnter, kProbe, kEnd, kProbe, kRight, "n", kProbe, kHome, kProbe});
  ASSERT_EQ(g_seen.size(), 5u);
  EXPECT_EQ(g_seen[0].position, 2u);
  // body() returns exactly as many characters as asked for, so the number has to equal the length
  // of the expected text, here 41.
  EXPECT_EQ(body(g_seen[0], 1, 41), "Message from Twit - Press <Home> to read.");
  EXPECT_EQ(g_seen[1].position, 3u) << "Enter on a blanked message goes on at once";
  EXPECT_EQ(body(g_seen[1], 1, 49), "Message with Twit subject - Press <Home> to read.");
  EXPECT_EQ(body(g_seen[2], 1, 49), "Message with Twit subject - Press <Home> to read.")
      << "End cannot scroll a short text: the notice stays";
  EXPECT_EQ(body(g_seen[3], 1, 49), "Message with Twit subject - Press <Home> to read.") << "Right at the end: No";
  EXPECT_EQ(body(g_seen[4], 0, 10), "Spam text ");
}

TEST_F(ReaderLoopTest, EnteringAnAreaKeepsTheExportListEmptyAndSetsTheBookmark) {
  save(base("q"),
       {make_message("A", "One", "1\r"), make_message("B", "Two", "2\r"), make_message("C", "Three", "3\r")});
  configure("AREA QWK.ECHO \"Qwk\" J " + base("q") + "\n");
  // The two Rights move away to 3 so that Backspace has a way to go: a bookmark that followed the
  // reader would give 3 in the last probe, not 1.
  run("QWK.ECHO", {kProbe, kRight, kRight, kProbe, kBackspace, kProbe});
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0].position, 1u);
  EXPECT_EQ(g_seen[0].export_list, 0u) << "the starting message is no message to export";
  EXPECT_EQ(g_seen[1].position, 3u);
  EXPECT_EQ(g_seen[2].position, 1u) << "the bookmark is where the area was entered";
  EXPECT_EQ(g_seen[2].export_list, 0u);
}

TEST_F(ReaderLoopTest, PersonalMailStartsThePersonalMode) {
  TestMessage to_me = make_message("A", "For me", "mine\r");
  // Has to match the USERNAME that configure() writes, or the scan finds no personal message.
  to_me.to = "Test User";
  save(base("p"),
       {make_message("A", "One", "1\r"), make_message("B", "Two", "2\r"), to_me, make_message("C", "Four", "4\r")});
  configure("AREA PM.ECHO \"Personal\" J " + base("p") + "\n");
  Area* a = AREAS.area_by_echoid("PM.ECHO");
  ASSERT_NE(a, nullptr);
  // The scan works through these two pointers, so they are set to the area's own lists before it
  // is called.
  a->driver->msgno_list = &a->msgnos;
  a->driver->pm_list = &a->pm;
  a->driver->scan_area_pm();
  ASSERT_EQ(a->pm.count(), 1u);
  // The start-up scan of the reader counts again without personal mail,
  // but the list it found stays.
  run("PM.ECHO", {kProbe, kRight, "n", kProbe});
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[0].position, 3u) << "straight to the personal message";
  // The status line counts within the one-entry personal list, hence "1 of 1", although the
  // message is at position 3 of 4 in the area.
  EXPECT_NE(g_seen[0].rows[24].find("Read Marked - Msg 1 of 1 (0 left)"), std::string::npos) << g_seen[0].rows[24];
  EXPECT_EQ(g_seen[1].position, 3u) << "no further personal message: the end question, answered No";
}

TEST_F(ReaderLoopTest, TheNextAndPreviousAreaPassSeparators) {
  save(base("a"), {make_message("A", "In A", "a\r")});
  save(base("c"), {make_message("C", "In C", "c\r")});
  configure("AREA A.ECHO \"First\" J " + base("a") + "\nAREASEP B.SEP \"--- a separator ---\" A Echo\n" +
            "AREA C.ECHO \"Third\" J " + base("c") + "\n");
  // Shows that the separator is an entry of the list like the areas, so stepping from A.ECHO to
  // C.ECHO really has something to pass.
  ASSERT_EQ(AREAS.count(), 3u);
  // Each move is tried once more at its end of the list: the probes see A, C, C, A, A.
  run("A.ECHO", {kProbe, kCtrlN, kProbe, kCtrlN, kProbe, kCtrlP, kProbe, kCtrlP, kProbe});
  ASSERT_EQ(g_seen.size(), 5u);
  EXPECT_EQ(g_seen[0].echoid, "A.ECHO");
  EXPECT_EQ(g_seen[1].echoid, "C.ECHO") << "the separator is passed";
  EXPECT_EQ(g_seen[2].echoid, "C.ECHO") << "the last area stays";
  EXPECT_EQ(g_seen[2].position, 1u);
  EXPECT_EQ(g_seen[3].echoid, "A.ECHO");
  EXPECT_EQ(g_seen[4].echoid, "A.ECHO") << "the first area stays";
}

TEST_F(ReaderLoopTest, StepMarkedAndTheReplyListOfLongNames) {
  std::vector<TestMessage> list;
  // Forty messages without gaps make message number and position equal, which the cases below rely
  // on when they use one value for both.
  for (int i = 1; i <= 40; ++i) list.push_back(make_message("Sender " + std::to_string(i), "S", "x\r"));
  list[0].reply_first = 20;
  list[19].reply_next = 30;
  list[19].from = std::string(120, 'N');
  list[29].from = std::string(70, 'M');
  save(base("m"), list);
  configure("AREA M.ECHO \"Marks\" J " + base("m") + "\n");
  Area& a = *AREAS.area_by_echoid("M.ECHO");
  // Set by hand because Reader(), which would enter the area, is not run here. The lists are then
  // attached before the base is opened.
  AA = &a;
  a.driver->msgno_list = &a.msgnos;
  a.driver->pm_list = &a.pm;
  a.driver->open();
  for (uint32_t n : {10u, 20u, 30u}) a.marks.add(n);
  struct Case {
    uint32_t from;
    int step;
    // Expected return value: 1 if the step found a mark to go to, 0 if it stayed. `to` is the
    // message number it must end on.
    int moved;
    uint32_t to;
  };
  // With marks at 10, 20 and 30, a step from 25 goes to 30 or back to 20, and one from 30 onwards
  // stays. Starting outside the marks, the step turns to the nearest one even against its
  // direction: forward from 35 gives 30, backward from 5 gives 10.
  const Case cases[] = {{25, 1, 1, 30}, {25, -1, 1, 20}, {30, 1, 0, 30},
                        {35, 1, 1, 30}, {5, -1, 1, 10},  {10, -1, 0, 10}};
  for (const Case& c : cases) {
    KMsg m{};
    m.msgno = c.from;
    a.driver->lastread_index = c.from;
    EXPECT_EQ(StepMarked(c.step, m), c.moved) << c.from << " " << c.step;
    // lastread_index is a position, so it is turned into a message number through the list before
    // comparing.
    EXPECT_EQ(a.msgnos.at(a.driver->lastread_index), c.to) << c.from << " " << c.step;
  }

  // The replies of message 1: 20 (a slot) and 30 (20's next link). Long
  // names shrink their column and every line stays inside the list.
  ReaderMsg root;
  root.msgno = 1;
  // Entries of `replies` are listed with "+", the message's own next link with "*", which makes
  // three lines: 20, 30 and 40.
  root.replies[0] = 20;
  root.replies[1] = 30;
  root.reply_next = 40;
  for (int cols : {80, 40, 20}) {
    const ReplyCandidates r = ReplyCandidateLines(root, cols);
    ASSERT_EQ(r.lines.size(), 3u);
    // The parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(r.positions, (std::vector<uint32_t>{20, 30, 40}));
    for (const std::string& l : r.lines) EXPECT_LE(l.size(), static_cast<size_t>(cols - 2)) << cols << ": " << l;
    // rfind with start 0 can match only at the beginning, so a result of 0 means the line starts
    // with this text.
    EXPECT_EQ(r.lines[0].rfind(" + 20 : N", 0), 0u) << r.lines[0];
    // At 80 columns the name must appear in full; at 40 and 20 only its first letter is required,
    // since the name column may be cut.
    EXPECT_EQ(r.lines[2].rfind(cols >= 80 ? " * 40 : Sender 40" : " * 40 : S", 0), 0u) << r.lines[2];
  }
  a.driver->close();
  AA = nullptr;
}

TEST(TwitFilter, NamesAddressesSubjectsAndModes) {
  ktr_test::ReaderEnv renv;
  Area& a = renv.plain_area(AREA_ECHO);
  (void)a;
  UserNameEntry twit;
  // The first entry matches by name pattern from any address, the second has no name set and
  // matches by its address 2:999/9 alone.
  twit.name = "Spam*";
  twit.addr.set_all(FTN_ANY);
  UserNameEntry node;
  node.addr = ftn_addr{2, 999, 9, 0};
  CFG->twit_names = {twit, node};
  CFG->twit_subjects = {"", "MAKE MONEY"};
  struct Case {
    const char* from;
    ftn_addr orig;
    const char* to;
    ftn_addr dest;
    const char* subject;
    int twit_to;
    int mode;
    uint32_t to_user;
    int result, to_twit, subject_twit;
  };
  const ftn_addr friendly{2, 200, 2, 0}, bad{2, 999, 9, 0};
  // The same twit gives a different result by mode: 1 shows, 2 blanks, 3 skips unless the message
  // is to the user, 4 skips and 5 kills. The last two rows differ only in twit_to: a twit as
  // addressee counts with 1 and is ignored with 0.
  const Case cases[] = {
      {"Friend", friendly, "All", friendly, "Hello", 0, 2, 0, TWIT_NONE, 0, 0},
      {"Spammer", friendly, "All", friendly, "Hello", 0, 2, 0, TWIT_BLANK, 0, 0},
      {"Friend", bad, "All", friendly, "Hello", 0, 5, 0, TWIT_KILL, 0, 0},
      {"Friend", friendly, "All", friendly, "how to make money", 0, 4, 0, TWIT_SKIP, 0, 1},
      {"Spammer", friendly, "Test User", friendly, "Hello", 0, 3, ATTR1_TOU, TWIT_SHOW, 0, 0},
      {"Spammer", friendly, "All", friendly, "Hello", 0, 3, 0, TWIT_SKIP, 0, 0},
      {"Spammer", friendly, "All", friendly, "Hello", 0, 1, 0, TWIT_SHOW, 0, 0},
      {"Friend", friendly, "Friend", bad, "Hello", 1, 2, 0, TWIT_BLANK, 1, 0},
      {"Friend", friendly, "Friend", bad, "Hello", 0, 2, 0, TWIT_NONE, 0, 0},
  };
  // An empty twit subject would occur in every subject: it marks nothing.
  for (const Case& c : cases) {
    ReaderMsg m;
    std::snprintf(m.from_name, sizeof m.from_name, "%s", c.from);
    std::snprintf(m.to_name, sizeof m.to_name, "%s", c.to);
    std::snprintf(m.subject, sizeof m.subject, "%s", c.subject);
    m.orig = c.orig;
    m.dest = c.dest;
    // The bit that marks a message as addressed to the user is set directly, as these messages are
    // built by hand and not loaded from a base.
    m.attr.word[1] = c.to_user;
    // Both settings are written anew for each case, so no row depends on the one before it.
    CFG->twit_to = c.twit_to;
    SettingsOf(*AA)->twitmode = c.mode;
    // Starting at -1, a value no case expects, shows that CheckTwit writes both results even when
    // they are 0.
    int to_twit = -1, subject_twit = -1;
    EXPECT_EQ(CheckTwit(m, &to_twit, &subject_twit), c.result) << c.from << " " << c.subject << " " << c.mode;
    EXPECT_EQ(to_twit, c.to_twit);
    EXPECT_EQ(subject_twit, c.subject_twit);
  }
}

}  // namespace
