// The message lister: its column widths and lines, where the selection is
// placed, what it shows of a small area, the marks and the bookmark it
// changes, its abort, the reader's keys on the highlighted message, and
// numbers past 99999.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/key_names.h"
#include "reader/message_lister.h"
#include "reader/reader_commands.h"
#include "tests/reader/commands/command_site.h"

namespace {

using ktr_test::CommandSite;
using ktr_test::SiteMessage;

// In every case but the ten-column one the widths add up to cols - 7, or to cols - 6 without the
// To column, whose separating blank goes with it: 5+19+19+20+10 = 73 for 80 columns, 5+19+0+40+10
// = 74 without To. A widest number of 100005 makes the number column six wide, and the subject
// gives up the extra column.
TEST(ListerWidths, ThePartsWidthsAndNarrowScreens) {
  struct Case {
    int32_t cols;
    bool date, no_to;
    uint32_t widest;
    ListerWidths want;
  } cases[] = {
      {80, true, false, 10, {5, 19, 19, 20, 10}},
      {80, false, false, 10, {5, 22, 22, 24, 0}},
      {100, false, false, 10, {5, 28, 28, 32, 0}},
      {80, true, true, 10, {5, 19, 0, 40, 10}},
      {60, false, false, 10, {5, 16, 16, 16, 0}},
      {20, false, false, 10, {5, 2, 2, 4, 0}},
      {10, false, false, 10, {5, 0, 0, 0, 0}},
      {80, true, false, 100005, {6, 19, 19, 19, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cols);
    const ListerWidths w = ListerColumnWidths(c.cols, c.date, c.no_to, c.widest);
    EXPECT_EQ(w.number, c.want.number);
    EXPECT_EQ(w.from, c.want.from);
    EXPECT_EQ(w.to, c.want.to);
    EXPECT_EQ(w.subject, c.want.subject);
    EXPECT_EQ(w.date, c.want.date);
    // At ten columns the fixed parts alone need more than the screen has, so these checks catch a
    // width that went negative instead of stopping at 0.
    EXPECT_GE(w.from, 0);
    EXPECT_GE(w.subject, 0);
  }
  // A line fills the interior of an 80-column window exactly.
  const ListerWidths w = ListerColumnWidths(80, true, false, 10);
  const char marks[2] = {' ', ' '};
  // The 78 are the 73 of the column widths, two mark characters and three separating blanks. The
  // number is right-aligned in five, so the marks stand at offsets 5 and 6 and From starts at 7.
  EXPECT_EQ(ListerLineText(w, 7, marks, "From", "To", "Subject", "01 Jan 24 ").size(), 78u);
  EXPECT_EQ(ListerLineText(w, 7, marks, "From", "To", "Subject", "01 Jan 24 ").substr(0, 8), "    7  F");
}

// The index counts from 0. Near either end the row follows from the list filling the window: index
// 97 of 100 in 21 rows gives 97 - 79 = 18, and index 2 stays in row 2 even when the bottom row is
// asked for. A position outside -2 to 2, here 7, gives -1.
TEST(ListerPlacement, TheRowOfTheSelectionForEachPosition) {
  struct Case {
    int32_t position;
    uint32_t index, count, rows;
    int32_t row;
  } cases[] = {
      {2, 10, 100, 20, 0},    {2, 95, 100, 20, 15},  // TOP; near the end the list fills the window
      {0, 3, 100, 21, 3},     {0, 50, 100, 21, 10},  {0, 99, 100, 21, 20}, {0, 97, 100, 21, 18},
      {1, 50, 100, 21, 5},    {-1, 50, 100, 21, 15}, {-2, 50, 100, 21, 20}, {-2, 2, 100, 21, 2},
      {7, 50, 100, 21, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.position) + " " + std::to_string(c.index));
    EXPECT_EQ(ListerSelectionRow(c.position, c.index, c.count, c.rows), c.row);
  }
}

class ListerTest : public CommandSite {
 protected:
  // Needs at least two messages, because the first two are given special texts after the loop.
  void area_of(int n, uint32_t position = 1) {
    start("AREA LIST \"List\" J " + base("list") + "\n");
    std::vector<SiteMessage> list(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      list[i].subject = "Subject " + std::to_string(i + 1);
      list[i].from = "Sender " + std::to_string(i + 1);
    }
    list[0].from = "Sysop Name";
    // A clear-screen sequence and a bell, which would spoil the captured screen if the lister sent
    // them on as control codes.
    list[1].subject = "\x1b[2J\x07 codes stay text";
    save("LIST", list);
    enter("LIST", position);
  }
};

TEST_F(ListerTest, ASmallAreaShowsItsLinesAndABorderUnderThem) {
  area_of(3);
  // Keys are queued before the browser starts: the first takes the screen snapshot, Esc then
  // leaves, which MsgBrowser reports as 0.
  keys({ktr_test::kSnapKey, KEY_ESC});
  EXPECT_EQ(MsgBrowser(msg), 0u);
  ASSERT_EQ(ktr_test::snaps().size(), 1u);
  const std::vector<std::string>& s = ktr_test::snaps()[0];
  EXPECT_NE(s[1].find("Msg"), std::string::npos) << s[1];
  EXPECT_NE(s[1].find("From"), std::string::npos);
  // Column 8 is the window's border, five digits and two marks.
  EXPECT_EQ(s[1].find("From"), 8u);
  EXPECT_NE(s[2].find("Sysop Name"), std::string::npos) << s[2];
  EXPECT_NE(s[3].find(" codes stay"), std::string::npos) << s[3];
  EXPECT_NE(s[3].find('\x1b'), std::string::npos) << "the escape byte is shown, not obeyed";
  EXPECT_NE(s[4].find("Subject 3"), std::string::npos);
  // Ten characters are compared with the first of them, so any line character will do; the next
  // check rules out a row of blanks.
  EXPECT_EQ(s[5].substr(1, 10), std::string(10, s[5][1])) << "the border line under the last message";
  EXPECT_NE(s[5][1], ' ');
  EXPECT_EQ(s[6].substr(1, 10), std::string(10, ' '));
}

TEST_F(ListerTest, MarksBookmarkAbortAndSelection) {
  area_of(5);
  // The bookmark starts on message 1, so the value Tab gives it differs from the one that abort
  // must restore.
  AA->bookmark = AA->msgnos.at(1);
  // Move the bookmark to 2, mark 2, go to the last, mark it (no move),
  // then abort: the bookmark is back, the marks stay.
  keys({KEY_DOWN, KEY_TAB, KEY_SPACE, KEY_END, KEY_SPACE, KEY_ESC});
  EXPECT_EQ(MsgBrowser(msg), 0u);
  EXPECT_EQ(AA->bookmark, AA->msgnos.at(1)) << "abort gives the bookmark back";
  EXPECT_EQ(AA->marks.count(), 2u);
  EXPECT_TRUE(AA->marks.index_of(AA->msgnos.at(5))) << "the last one marked without moving";
  // The second run starts from message 1 again, as the abort did not move the reader, so two steps
  // down and Enter return 3.
  keys({KEY_DOWN, KEY_DOWN, KEY_ENTER});
  EXPECT_EQ(MsgBrowser(msg), 3u);
  EXPECT_FALSE(ListerRunning());
}

TEST_F(ListerTest, AReaderKeyEndsTheListerOnTheHighlightedMessage) {
  area_of(4);
  // The lister does not use 'd' itself: it closes, makes message 3 current and leaves the key
  // queued for the reader.
  keys({KEY_DOWN, KEY_DOWN, 'd'});
  ListerCmd();
  EXPECT_EQ(AA->driver->lastread_index, 3u);
  EXPECT_EQ(reader_flags.redisplay, 0);
  ASSERT_NE(kkbd.queue_head, nullptr);
  const kkey next = kkbd.queue_head->key;
  // The queued key may be the plain character or the command it is bound to; both are accepted.
  EXPECT_TRUE(next == CMD_READER_DELETE || next == 'd') << next << ": the reader gets its key for that message";
  kbd_clear_stuffed();
}

TEST_F(ListerTest, NumbersFromAHundredThousandOnAreShownWhole) {
  ktr_test::JamAreaSpec spec;
  spec.messages = 20;
  // Twenty messages from 99990 on end at 100009, the first numbers with six digits being among
  // them.
  spec.base_msgnum = 99990;
  spec.lastread = 99990;
  ktr_test::WriteJamArea(base("big"), spec);
  start("AREA BIG \"Big\" J " + base("big") + "\n");
  CFG->real_msg_numbers = 1;
  // Position 20 is the last message, so its number is in the window when the snapshot is taken.
  enter("BIG", 20);
  keys({ktr_test::kSnapKey, KEY_ESC});
  MsgBrowser(msg);
  ASSERT_EQ(ktr_test::snaps().size(), 1u);
  bool whole = false;
  for (const std::string& row : ktr_test::snaps()[0]) whole = whole || row.find("100009") != std::string::npos;
  EXPECT_TRUE(whole) << "the widest number";
  const std::string& title = ktr_test::snaps()[0][1];
  // One column further right than the 8 of a five-digit list.
  EXPECT_EQ(title.find("From"), 9u) << "the titles follow the wider number column";
  CFG->real_msg_numbers = 0;
}

}  // namespace
