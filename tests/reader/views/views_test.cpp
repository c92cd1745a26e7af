// The message header and body views on a headless screen: what each row
// holds, where the columns start and end, the scrolling rules and the
// scroll bar, search hits, and the sizes of attached files.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "platform/console.h"
#include "reader/msg_body_view.h"
#include "reader/msg_header_view.h"
#include "tests/message/message_test_env.h"

using namespace line_type;

namespace {

namespace fs = std::filesystem;
using ktr_test::ReaderEnv;

// Blanks or cuts the text to exactly n characters, so that comparing it with a slice of a row also
// proves the rest of the field blank.
std::string fit(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

// Fixture that gives each test a fresh 25 by 80 headless screen, an empty message and two unopened
// views. A test that needs another size calls screen() again before it opens a view.
// LastSearchTerms is global, so the teardown empties it; otherwise the terms of one test would
// mark words in the next.
class ViewsTest : public ::testing::Test {
 protected:
  void SetUp() override { screen(25, 80); }
  void TearDown() override {
    header.close();
    body.close();
    win_close_all();
    LastSearchTerms.clear();
  }
  // Reopens the console at the given size, then refreshes kvid, because row() takes the number of
  // columns from kvid.screen_cols. An ASSERT in a helper like this one leaves only the helper: the
  // calling test goes on after a failure.
  static void screen(int rows, int cols) {
    ASSERT_TRUE(platform::console().open(platform::ConsoleKind::kHeadless, rows, cols));
    kvid.refresh_state();
    win_close_all();
  }
  // Reads the screen back as text, one character per column. A cell holds the character in its low
  // byte and the colour above it, which attr() returns.
  static std::string row(int r) {
    std::string s;
    for (int c = 0; c < kvid.screen_cols; ++c) s.push_back(static_cast<char>(vid_get_cell(r, c) & 0xFF));
    return s;
  }
  static int attr(int r, int c) { return vid_get_cell(r, c) >> 8; }

  // The area of the tests: messages 10, 20, ... 400 (40 of them).
  Area& area(uint32_t kind = AREA_ECHO) {
    Area& a = env.plain_area(kind, "TEST.ECHO");
    a.driver->aka = ftn_addr{2, 200, 1, 0};
    // Message n sits at position n / 10, so the number 20 is shown as "2 of 40" and the links 30
    // and 400 as 3 and 40. Numbers that are not multiples of ten are free to stand for messages
    // outside the area.
    for (uint32_t n = 10; n <= 400; n += 10) a.msgnos.add(n);
    return a;
  }
  void open_header(Area& a, int width = 80) {
    header.width = width;
    header.open();
    header.set_msg(&a, &msg);
  }
  void open_body(Area& a, int height) {
    // Row 6 is the first one below the header's rows 0 to 5. The last body row is 6 + height - 1:
    // row 23 for a height of 18, row 25 for 20.
    body.row = 6;
    body.width = kvid.screen_cols;
    body.height = height;
    body.open();
    (void)a;
  }
  // A body of `n` numbered lines.
  void lines(int n) {
    std::string text;
    // Each line ends in a carriage return and is far shorter than the margin of 79, so line i of
    // the text is also line i of the view.
    for (int i = 0; i < n; ++i) text += "line " + std::to_string(i) + "\r";
    env.format(msg, text, 79);
  }

  ReaderEnv env;
  ReaderMsg msg;
  KMsgHeaderView header;
  KMsgBodyView body;
};

TEST_F(ViewsTest, TheHeaderRowsAndTheirColumns) {
  Area& a = area();
  msg.msgno = 20;
  std::strcpy(msg.from_name, "Joe Sender");
  std::strcpy(msg.to_name, "All");
  std::strcpy(msg.subject, "Hello 1");
  msg.attr.word[0] = ATTR_PVT | ATTR_LOC;
  msg.orig = ftn_addr{2, 200, 2, 0};
  // The blanks around the description must be gone in the top row, which shows it between single
  // blanks.
  a.driver->strings[kmb_area::STR_DESCRIPTION] = "  Test echo  ";
  open_header(a);
  header.paint();
  EXPECT_EQ(row(0).substr(0, 36), "\xC4 Test echo (2:200/1) \xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4");
  // The echo tag with its blanks and the closing rule takes 12 cells, so it starts at 80 - 12 =
  // 68.
  EXPECT_EQ(row(0).substr(68), " TEST.ECHO \xC4");
  EXPECT_EQ(row(1).substr(0, 44), std::string(" Msg  : 2 of 40") + std::string(29, ' '));
  EXPECT_EQ(row(1).substr(44, 7), "Pvt Loc") << "the attributes start at column 44";
  EXPECT_EQ(row(2).substr(0, 8), " From : ");
  EXPECT_EQ(row(2).substr(8, 10), "Joe Sender");
  EXPECT_EQ(row(2).substr(44, 7), "2:200/2");
  EXPECT_EQ(row(2).substr(60), std::string(20, ' ')) << "no written date: the date field is empty";
  EXPECT_EQ(row(3).substr(0, 11), " To   : All");
  EXPECT_EQ(row(4).substr(0, 15), " Subj : Hello 1");
  EXPECT_EQ(row(5)[0], '\xC4');

  // A longer line of links pushes the attributes right.
  for (int i = 0; i < 12; ++i) msg.replies[i] = 30 + 10 * static_cast<uint32_t>(i);
  header.paint();
  // The links 30 to 140 become the positions 3 to 14. The text before the attributes then takes 46
  // columns, so they start at 46 instead of 44.
  EXPECT_EQ(row(1).substr(0, 54), " Msg  : 2 of 40 +3 4 5 6 7 8 9 10 11 12 13 14 Pvt Loc ");
  // One too long for both is cut so that the attributes end at column 80.
  for (int i = 0; i < 30; ++i) msg.replies[i] = 30 + 10 * static_cast<uint32_t>(i % 30);
  header.paint();
  // Links up to position 32 would need 99 columns. The attributes keep the last eight cells, 72 to
  // 79, and the links lose their end.
  EXPECT_EQ(row(1).substr(72), " Pvt Loc");
  EXPECT_EQ(row(1).substr(0, 18), " Msg  : 2 of 40 +3");
}

TEST_F(ViewsTest, ThirtyReplySlotsAndLinksOutsideTheArea) {
  // The full line of links is 99 characters long, so 80 columns would cut it before the last slots
  // could be checked.
  screen(25, 200);
  Area& a = area();
  msg.msgno = 10;
  msg.reply_to = 999;  // not in the area
  // Slots 0 to 28 hold 20 to 300, which are the positions 2 to 30. The last slot is overwritten
  // next with a number the area lacks, so the expected list ends at 30.
  for (int i = 0; i < 30; ++i) msg.replies[i] = 20 + 10 * static_cast<uint32_t>(i);
  msg.replies[29] = 5;  // not in the area either
  msg.reply_next = 400;
  open_header(a, 200);
  header.paint();
  std::string expected = " Msg  : 1 of 40 +2";
  for (int p = 3; p <= 30; ++p) expected += " " + std::to_string(p);
  expected += " *40";
  // Comparing one more cell, a blank, proves that the last link is "*40" and not the start of a
  // longer number. Neither 999 nor 5 may appear, as they have no position in the area.
  EXPECT_EQ(row(1).substr(0, expected.size() + 1), expected + " ") << row(1);

  // Real numbers show every stored link.
  env.cfg.cfg.real_msg_numbers = 1;
  header.paint();
  // With real numbers no position is looked up, so the link back to 999 appears as well, marked
  // with a minus sign.
  EXPECT_EQ(row(1).substr(0, 30), " Msg  : #10 [40] -999 +20 30 4");
  EXPECT_NE(row(1).find(" 300 5 *400"), std::string::npos) << row(1);
}

TEST_F(ViewsTest, GatedNetmailAndAnEmailFromHeader) {
  Area& net = area(AREA_NET);
  msg.msgno = 10;
  msg.dest = ftn_addr{1, 234, 5, 0};
  // The stored destination differs from the real one, which is what makes the row add "via" with
  // the net and node of the gate.
  msg.dest_stored = ftn_addr{2, 2, 1, 0};  // the zone gate
  msg.orig = ftn_addr{2, 200, 2, 0};
  std::strcpy(msg.from_header, "Joe Doe <joe@example.org>");
  std::strcpy(msg.realfrom, "Joe Doe");
  std::strcpy(msg.ifrom, "joe@example.org");
  std::strcpy(msg.from_name, "UUCP");
  // This is 22:13:20 UTC on 14 November 2023, the day expected in the date field from column 60.
  msg.written = 1700000000;
  open_header(net);
  header.paint();
  EXPECT_EQ(row(3).substr(44, 16), "1:234/5 via 2/1 ");
  // The From header fills the name and the address field: no address.
  EXPECT_EQ(row(2).substr(8, 52), fit("Joe Doe <joe@example.org>", 52));
  EXPECT_EQ(row(2).substr(60, 9), "14 Nov 23");
}

TEST_F(ViewsTest, AttachedFileSizesAndReceivedNamesStayInTheAttachFolder) {
  Area& a = area(AREA_NET);
  const fs::path attach = env.cfg.dir / "inbound";
  // The folder has to exist before the files are written, since an ofstream creates no directories
  // and would fail without a word.
  fs::create_directories(attach);
  env.cfg.cfg.incoming_files = attach.string() + "/";
  std::ofstream(attach / "a.zip") << std::string(3000, 'x');
  std::ofstream(attach / "passwd") << std::string(10, 'x');
  // This file lies one level above the attach folder, exactly where "../secret" would lead if the
  // path were followed. Its size would then show up in the row.
  std::ofstream(env.cfg.dir / "secret") << std::string(5000, 'x');
  msg.msgno = 10;
  msg.attr.word[0] = ATTR_ATT | ATTR_LOC;
  std::strcpy(msg.subject, "a.zip ^b.zip");
  open_header(a);
  header.paint();
  EXPECT_EQ(row(4).substr(0, 8), " File : ");
  EXPECT_EQ(row(5).substr(8, 4), " 3k ") << "under its name";
  // The second name starts at column 8 + 5 + 1 = 14, and its size stands below it. No b.zip was
  // created, so the size is n/a.
  EXPECT_EQ(row(5).substr(14, 5), " n/a ");

  // Received: only the last name part counts, inside the attach folder.
  msg.attr.word[0] = ATTR_ATT;
  std::strcpy(msg.subject, "../secret /etc/passwd");
  // With this setting the size is shown in bytes, so the ten bytes of passwd read as 10.
  env.cfg.cfg.header_file_size = 1;
  header.paint();
  EXPECT_EQ(row(5).substr(8, 5), " n/a ") << "../secret is not looked at";
  // "../secret" takes nine cells and a blank, which puts the second name and its size at column
  // 18.
  EXPECT_EQ(row(5).substr(18, 4), " 10 ") << "/etc/passwd names inbound/passwd";

  // One word of the subject, whether the message was written here, and the path that must come
  // out. An empty path means that the word names no file.
  struct Case {
    const char* word;
    bool here;
    std::string path;
  };
  const std::string dir = "/in";
  const Case cases[] = {
      {"file.zip", false, "/in/file.zip"},     {"../../x", false, "/in/x"},
      {"C:\\FILES\\x.zip", false, "/in/x.zip"}, {"/etc/passwd", false, "/in/passwd"},
      {"..", false, ""},                        {"a/..", false, ""},
      {"*.zip", false, ""},                     {"x\x01y", false, ""},
      {"/home/me/x.zip", true, "/home/me/x.zip"}, {"x.zip", true, "/in/x.zip"},
      {"C:\\FILES\\x.zip", true, "/FILES/x.zip"},
  };
  // A received word keeps only what follows its last slash or backslash, so "a/.." leaves ".." and
  // is refused, as are wildcards and control bytes. A local word keeps its own path, without the
  // drive letter and with slashes for backslashes; a bare name still goes to the folder.
  for (const Case& c : cases) EXPECT_EQ(AttachedFilePath(c.word, c.here, dir), c.path) << c.word;
}

TEST_F(ViewsTest, PagingThirtyLinesInTwentyRows) {
  screen(27, 80);
  Area& a = area();
  lines(30);
  open_body(a, 20);
  body.set_msg(&a, &msg, 0);
  body.paint();
  EXPECT_EQ(row(6).substr(0, 6), "line 0");
  ASSERT_EQ(body.page_down(), 1);
  // A page moves by one row less than the window holds, 20 - 1 = 19, so the last line of the old
  // page is the first of the new one.
  EXPECT_EQ(body.top_index, 19);
  EXPECT_EQ(row(6).substr(0, 7), "line 19");
  EXPECT_EQ(row(16).substr(0, 7), "line 29");
  // Only 79 columns are compared, because the last one can belong to the scroll bar. The blanks
  // prove that the rows of the previous page were wiped.
  for (int r = 17; r <= 25; ++r) EXPECT_EQ(row(r).substr(0, 79), std::string(79, ' ')) << r;
  EXPECT_EQ(body.page_down(), 0);
  EXPECT_EQ(body.line_down(), 0);
  ASSERT_EQ(body.page_up(), 1);
  EXPECT_EQ(body.top_index, 0);
  EXPECT_EQ(row(6).substr(0, 6), "line 0");
  ASSERT_EQ(body.line_down(), 1);
  EXPECT_EQ(row(6).substr(0, 6), "line 1");
  EXPECT_EQ(row(25).substr(0, 7), "line 20");
  ASSERT_EQ(body.bottom(), 1);
  // The bottom is the last full window: 30 lines less 20 rows gives a top line of 10.
  EXPECT_EQ(body.top_index, 10);
  ASSERT_EQ(body.line_up(), 1);
  EXPECT_EQ(row(6).substr(0, 6), "line 9");
}

TEST_F(ViewsTest, ASearchHitOpensFiveLinesAboveIt) {
  Area& a = area();
  lines(60);
  open_body(a, 18);
  msg.hit_flags = 8;
  msg.hit_line = 40;
  body.set_msg(&a, &msg, 0);
  // The view starts at 40 - 5 = 35, so the hit has five lines of context above it, whatever start
  // the caller passed.
  EXPECT_EQ(body.top_index, 35);
  msg.hit_line = 3;
  body.set_msg(&a, &msg, 7);
  EXPECT_EQ(body.top_index, 7) << "a hit near the top leaves the caller's line";
  body.set_msg(&a, &msg, 500);
  // 500 is past the end of the 60 lines, so the last index, 59, is used.
  EXPECT_EQ(body.top_index, 59) << "kept within the message";
}

TEST_F(ViewsTest, AShortMessageRefusesEveryScrollButAForcedTop) {
  Area& a = area();
  lines(5);
  open_body(a, 18);
  body.set_msg(&a, &msg, 0);
  body.paint();
  EXPECT_EQ(body.top(0), 0);
  EXPECT_EQ(body.bottom(), 0);
  EXPECT_EQ(body.page_up(), 0);
  EXPECT_EQ(body.page_down(), 0);
  EXPECT_EQ(body.line_up(), 0);
  EXPECT_EQ(body.line_down(), 0);
  EXPECT_EQ(body.page_down_if_more(), 0);
  // The argument forces the move to the top to be carried out and reported even though the view is
  // there already; with 0 the same call is refused.
  EXPECT_EQ(body.top(1), 1);
  // The five lines fill rows 6 to 10. All 80 columns are compared here, so a scroll bar beside a
  // message this short would fail the test too.
  for (int r = 11; r < 24; ++r) EXPECT_EQ(row(r), std::string(80, ' ')) << r;
}

TEST_F(ViewsTest, ScrollBarSettingsOneAndTwo) {
  Area& a = area();
  // One line exactly as wide as the screen shows at once whether the last column belongs to the
  // text or to the bar.
  std::string text(80, 'w');
  env.format(msg, text + "\r", 80);
  env.cfg.cfg.scroll_bar_column = 1;
  open_body(a, 18);
  body.set_msg(&a, &msg, 0);
  body.paint();
  EXPECT_EQ(body.text_width, 80) << "a short message uses the full width";
  EXPECT_EQ(row(6), std::string(80, 'w'));

  env.cfg.cfg.scroll_bar_column = 2;
  body.set_msg(&a, &msg, 0);
  body.paint();
  // Setting 2 draws the bar even beside a message that fits, and the text loses its 80th column to
  // it. Setting 1 does so only once the message is longer than the window.
  EXPECT_EQ(row(6).substr(0, 79), std::string(79, 'w'));
  EXPECT_EQ(row(6)[79], '\x18') << "the bar's arrow in the last column";
  EXPECT_EQ(row(23)[79], '\x19');

  // A long message: the bar takes the last column, the text the rest.
  lines(40);
  env.cfg.cfg.scroll_bar_column = 1;
  body.set_msg(&a, &msg, 0);
  body.paint();
  EXPECT_EQ(body.text_width, 79);
  EXPECT_EQ(row(6)[79], '\x18');
  ASSERT_EQ(body.line_down(), 1);
  EXPECT_EQ(row(6)[79], '\x18') << "scrolling keeps the bar";
  EXPECT_EQ(row(6).substr(0, 6), "line 1");
}

TEST_F(ViewsTest, SearchHitsAreHighlightedButNotATermAsLongAsTheLine) {
  Area& a = area();
  env.format(msg, "find the Word here\rword\r", 79);
  // Both lines get the flag, so the missing mark on the second one can only come from the length
  // of the term.
  for (Line* l = msg.line_list; l; l = l->next) l->type |= LINE_HIGH;
  LastSearchTerms = {"word"};
  open_body(a, 18);
  body.highlight_colour = 0x4F;
  body.set_msg(&a, &msg, 0);
  body.paint();
  EXPECT_EQ(row(6).substr(0, 18), "find the Word here");
  // "Word" fills the columns 9 to 12, and the lower-case term finds it all the same. Column 8 is
  // the blank before it and must keep its own colour.
  EXPECT_EQ(attr(6, 9), 0x4F);
  EXPECT_EQ(attr(6, 12), 0x4F);
  EXPECT_NE(attr(6, 8), 0x4F);
  EXPECT_NE(attr(7, 0), 0x4F) << "a term as long as the line is not marked";
}

TEST_F(ViewsTest, ControlBytesAreCellsAndNothingRunsPastTheWindow) {
  Area& a = area();
  // Terminal sequences that would clear the screen and set the window title if they were sent out
  // as they are. Here each of the 15 bytes has to end up as one plain cell.
  std::strcpy(msg.from_name, "\x1b[2J\x07\x1b]0;pwned\x07");
  std::strcpy(msg.subject, std::string(300, '\x9b').c_str());
  msg.msgno = 10;
  open_header(a);
  header.paint();
  EXPECT_EQ(row(2).substr(8, 15), std::string("\x1b[2J\x07\x1b]0;pwned\x07", 15));
  // The subject field starts at column 8, so 72 of the 300 bytes fit and the rest must be dropped,
  // not carried over to the next row.
  EXPECT_EQ(row(4).substr(8), std::string(72, '\x9b'));
  EXPECT_EQ(row(6), std::string(80, ' ')) << "the header writes nothing below its rows";
}

}  // namespace
