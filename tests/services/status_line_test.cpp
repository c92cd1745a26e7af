// The status line, key lookup and the idle handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/colours.h"
#include "config/command_codes.h"
#include "config/key_bindings.h"
#include "foundation/ui/kkbd.h"
#include "services/build_info.h"
#include "services/idle_handler.h"
#include "services/main_windows.h"
#include "services/status_line.h"
#include "tests/services/program_fixture.h"

namespace {

using ktr_test::g_now_ms;
using ktr_test::ReaderTest;

// The separator and the text are globals that outlive a test, so SetUp sets both again after the
// base has put the configuration and language in place.
class StatusLine : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    BuildTexts();
    status_separator = '|';
    status_text[0] = '\0';
  }
};

TEST_F(StatusLine, TheLineFillsTheScreenExactly) {
  std::snprintf(status_text, sizeof status_text, "%s", "Reading");
  const std::string line = StatusLineText(80, "12:34:56");
  EXPECT_EQ(line.size(), 80u);
  EXPECT_EQ(line.substr(0, 31), " Kestro/2 3.00.Alpha5| Reading ");
  EXPECT_EQ(line.substr(68), " | 12:34:56 ");

  // The logo and separator take 22 columns, the space before the text 1 and the clock part 12,
  // which leaves 45 of the 80. The 127 characters must be cut to that.
  std::snprintf(status_text, sizeof status_text, "%s", std::string(127, 'x').c_str());
  const std::string cut = StatusLineText(80, "12:34:56");
  EXPECT_EQ(cut.size(), 80u);
  EXPECT_EQ(cut.substr(68), " | 12:34:56 ");  // the clock stays right-aligned
}

TEST_F(StatusLine, NameAndClockSettings) {
  std::snprintf(status_text, sizeof status_text, "%s", "text");
  // -1 drops the name together with its separator, and a clock setting of 0 leaves the time out
  // even though the caller passes one.
  cfg_.status_logo = -1;
  cfg_.status_clock = 0;
  const std::string bare = StatusLineText(80, "12:34:56");
  EXPECT_EQ(bare.size(), 80u);
  EXPECT_EQ(bare.substr(0, 5), " text");
  EXPECT_EQ(bare.back(), ' ');
  cfg_.status_logo = 1;
  EXPECT_EQ(StatusLineText(80, "").substr(0, 11), " F1 Help | ");
}

TEST_F(StatusLine, ANarrowScreenGivesTheTextNoRoomRatherThanANegativeOne) {
  std::snprintf(status_text, sizeof status_text, "%s", "Reading");
  // The fixed parts need 22 + 1 + 12 = 35 columns, so the text's share would be 20 - 35 = -15. It
  // counts as 0, and the line comes out 35 long, wider than the screen asked for.
  const std::string line = StatusLineText(20, "12:34:56");
  EXPECT_EQ(line, " Kestro/2 3.00.Alpha5|  | 12:34:56 ");
}

TEST_F(StatusLine, PaintingWritesTheBottomRowOfTheStatusWindow) {
  OpenMainWindows();
  SetStatusLineText("Hello");
  const std::string row = row_text(24);
  EXPECT_EQ(row.substr(0, 29), " Kestro/2 3.00.Alpha5\xb3 Hello ");
  EXPECT_EQ(row.substr(77, 3).back(), ' ');
  // A cell holds the attribute above the low byte and the character in it.
  EXPECT_EQ(vid_get_cell(24, 1) >> 8, cfg_.colours[COLOUR_STATUS + SLOT_WINDOW]);
  // The background below the logo: the light shade.
  EXPECT_EQ(vid_get_cell(0, 0) & 0xFF, 177);
}

TEST_F(StatusLine, WithUpdatesOffOnlyTheFirstPaintPaints) {
  cfg_.status_update = 0;
  OpenMainWindows();
  SetStatusLineText("first");
  SetStatusLineText("second");
  // Had the second call painted, "second" would have replaced "first" in this row.
  EXPECT_NE(row_text(24).find("first"), std::string::npos);
}

TEST_F(ReaderTest, KeyLookupTriesTheCharacterAlone) {
  // A character without a scan code of its own (code page letters) is
  // bound by the character alone.
  const KeyBinding table[] = {{0x0084, 0xFF01, 1}, {0x1E61, 0xFF02, 1}};
  const KeyTable t{table, 2};
  // 0x2884 matches no entry whole; with the scan code 0x28 masked off it becomes 0x0084, which
  // does.
  EXPECT_EQ(LookupKey(t, 0x2884), 0xFF01);  // found on the second search
  EXPECT_EQ(LookupKey(t, 0x1E61), 0xFF02);
  EXPECT_EQ(LookupKey(t, 0x3B00), 0);  // no character: one search only
  EXPECT_EQ(LookupKey(t, 0x1E62), 0);
}

class IdleTest : public ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    cfg_.blank_time = 0;
    area_list_shown = 0;
    SetSemaphoreCheck(nullptr);
  }
  // Time moves when a test says so: this sets the clock, then runs the handler once.
  void tick_at(int32_t ms) {
    g_now_ms = ms;
    HandleKeyIdle(CMD_AREALIST_QUIT_NOW);
  }
};

TEST_F(IdleTest, TheTimeOutStuffsItsCommandOnceAndAKeyRestartsTheCount) {
  cfg_.timeout = 3;
  tick_at(2999);
  EXPECT_TRUE(stuffed().empty());
  // A key at 2.5 s: the count starts again.
  g_now_ms = 2500;
  // The key at 2500 moves the end of the 3 s count to 5500, so the tick at 5499 is still one
  // millisecond short.
  kbd_note_keytime();
  tick_at(3000);
  tick_at(5499);
  EXPECT_TRUE(stuffed().empty());
  // Seven ticks, 5500 to 8500, all past the limit, must leave a single command in the queue.
  for (int t = 5500; t < 9000; t += 500) tick_at(t);
  EXPECT_EQ(stuffed(), std::vector<kkey>{CMD_AREALIST_QUIT_NOW});
  // The screen reads the command (a key): the count starts from there.
  kbd_clear_stuffed();
  g_now_ms = 9000;
  kbd_note_keytime();
  tick_at(11999);
  EXPECT_TRUE(stuffed().empty());
  tick_at(12000);
  EXPECT_EQ(stuffed(), std::vector<kkey>{CMD_AREALIST_QUIT_NOW});
}

TEST_F(IdleTest, NoTimeOutWithoutTheSetting) {
  cfg_.timeout = 0;
  for (int t = 0; t < 100000; t += 1000) tick_at(t);
  EXPECT_TRUE(stuffed().empty());
}

int g_polls = 0;
void count_poll() { ++g_polls; }

TEST_F(IdleTest, SemaphoresArePolledOnlyOnTheAreaListAndEachPollRestartsTheClocks) {
  cfg_.semaphore_idle = 10;
  cfg_.timeout = 15;
  g_polls = 0;
  SetSemaphoreCheck(count_poll);
  tick_at(10000);
  EXPECT_EQ(g_polls, 0);  // not on the area list
  area_list_shown = 1;
  tick_at(10000);
  EXPECT_EQ(g_polls, 1);
  // Counted from 0 the 15 s would be up here; counted from the poll at 10000 just 5 s have passed,
  // too few for either limit.
  tick_at(15000);  // the poll counted as a key: no time-out yet
  EXPECT_TRUE(stuffed().empty());
  EXPECT_EQ(g_polls, 1);
  tick_at(20000);
  EXPECT_EQ(g_polls, 2);
}

TEST_F(IdleTest, ATimeOutShorterThanTheBlankerActsFirst) {
  cfg_.timeout = 5;
  cfg_.blank_time = 10;
  // One tick finds both limits, 5 s and 10 s, already passed, so the order inside the handler
  // decides.
  tick_at(12000);
  EXPECT_EQ(stuffed(), std::vector<kkey>{CMD_AREALIST_QUIT_NOW});
  EXPECT_FALSE(ScreenBlanked());
}

TEST(Blanker, PlacesTheBoxOnScreensOfEverySize) {
  struct Case {
    int32_t rows, cols, box_rows, len;
  };
  // The 2 x 10 and 1 x 1 screens are smaller than their boxes, and a length of 77 leaves 80 - 77 -
  // 3 = 0 spare columns; in these cases the position must fall back to 0.
  for (const Case& c : {Case{25, 80, 3, 30}, Case{2, 10, 4, 30}, Case{1, 1, 3, 40}, Case{25, 80, 4, 77}}) {
    // The largest value catches a random number that turns negative when converted to a signed
    // type.
    for (uint32_t r : {0u, 1u, 7u, 0xFFFFFFFFu}) {
      int32_t row = -1, col = -1;
      BlankerPlace(c.rows, c.cols, c.box_rows, c.len, r, r * 31, &row, &col);
      EXPECT_GE(row, 0);
      EXPECT_GE(col, 0);
      EXPECT_LE(row, std::max(0, c.rows - c.box_rows - 1));
      EXPECT_LE(col, std::max(0, c.cols - c.len - 3));
    }
  }
}

}  // namespace

namespace {

int g_help_runs = 0;
void count_help() { ++g_help_runs; }

TEST_F(ReaderTest, TheHelpKeyRunsTheHandlerOfF1Once) {
  g_help_runs = 0;
  ShowHelpKey();  // F1 not bound: nothing
  EXPECT_EQ(g_help_runs, 0);
  ASSERT_EQ(kbd_set_hotkey(0x3B00, count_help, 0), 0);
  vid_goto(5, 7);
  ShowHelpKey();
  EXPECT_EQ(g_help_runs, 1);
  int32_t row, col;
  vid_get_cursor(row, col);
  EXPECT_EQ(row, 5);
  EXPECT_EQ(col, 7);
  // The fixture's TearDown does not touch hotkeys, so the binding is removed here; a later test
  // would otherwise find F1 bound.
  kbd_set_hotkey(0x3B00, nullptr, 0);
}

}  // namespace
