// The information, progress, input and retry windows on a headless screen.
#include <gtest/gtest.h>

#include <string>

#include "config/colours.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kwin.h"
#include "foundation/util/app_hooks.h"
#include "platform/console.h"
#include "services/info_windows.h"
#include "tests/services/program_fixture.h"

namespace {

using ktr_test::ReaderTest;

// Reads n characters from the screen without their colours, starting at the given column.
std::string cells(int row, int col, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>(vid_get_cell(row, col + i) & 0xFF);
  return s;
}

TEST_F(ReaderTest, TheInformationWindowRepaintsOnlyWhatChanged) {
  InfoWindowShow("Hello");
  const int32_t first = InfoWindowHandle();
  ASSERT_NE(first, 0);
  const win_rec* w = win_find(first);
  // Five letters and two frame columns make a width of 7, so the window starts at (80 - 7) / 2 =
  // 36 and ends at 42. The text lies inside the frame, on row 13 from column 37.
  EXPECT_EQ(w->row1, 12);
  EXPECT_EQ(w->col1, 36);
  EXPECT_EQ(w->col2, 42);
  EXPECT_EQ(cells(13, 37, 5), "Hello");
  // The same text again: nothing is written.
  vid_putc(13, 37, 0x07, 'X');
  InfoWindowShow("Hello");
  EXPECT_EQ(InfoWindowHandle(), first);
  // The X written straight to the screen survives, which proves that an unchanged text is not
  // painted again.
  EXPECT_EQ(cells(13, 37, 5), "Xello");
  // Another text of the same width is written over it.
  InfoWindowShow("World");
  EXPECT_EQ(InfoWindowHandle(), first);
  EXPECT_EQ(cells(13, 37, 5), "World");
  // A longer text opens the window again, centred for its width.
  InfoWindowShow("A longer text");
  EXPECT_NE(InfoWindowHandle(), first);
  // 13 letters and the frame take 15 columns, and (80 - 15) / 2 is 32.
  EXPECT_EQ(win_find(InfoWindowHandle())->col1, 32);
  EXPECT_EQ(cells(13, 33, 13), "A longer text");
  InfoWindowShow(nullptr);
  EXPECT_EQ(InfoWindowHandle(), 0);
  EXPECT_EQ(kwin.open_count, 0);
  // A blank in colour 7 shows that the cell under the window was put back when it closed.
  EXPECT_EQ(vid_get_cell(13, 33), 0x0720);
}

TEST_F(ReaderTest, AnInformationTextWiderThanTheScreenIsCutToFit) {
  const std::string wide(100, 'w');
  InfoWindowShow(wide.c_str());
  ASSERT_NE(InfoWindowHandle(), 0);
  ASSERT_NE(win_find(InfoWindowHandle()), nullptr);
  // The frame takes two of the 80 columns, so 78 letters are left.
  EXPECT_EQ(cells(13, 1, 78), std::string(78, 'w'));
  InfoWindowShow(nullptr);
  EXPECT_EQ(kwin.open_count, 0);
}

TEST_F(ReaderTest, TheProgressBarFillsUpToItsThumb) {
  struct Case {
    int32_t position, total, filled;
  };
  // The expected lengths follow position * 58 / total + 1 on a bar of 59 cells: 5 of 10 gives 29 +
  // 1 = 30, and 10 of 10 fills it. A total of 0 must not be divided by and shows the thumb alone.
  for (const Case& c : {Case{10, 10, 59}, Case{0, 0, 1}, Case{5, 0, 1}, Case{0, 10, 1}, Case{5, 10, 30}}) {
    ShowProgress(PROGRESS_OPEN, 0x1F, c.position, c.total, " Copying ");
    ASSERT_NE(ProgressWindowHandle(), 0);
    const std::string bar = cells(13, 9, 59);
    EXPECT_EQ(bar, std::string(c.filled, '\xdb') + std::string(59 - c.filled, '\xb0'))
        << c.position << "/" << c.total;
    ShowProgress(PROGRESS_CLOSE, 0, 0, 0, nullptr);
    // The handle has to be 0 again, so that the next case opens a window of its own.
    EXPECT_EQ(ProgressWindowHandle(), 0);
  }
  EXPECT_EQ(kwin.open_count, 0);
}

TEST_F(ReaderTest, AnInputOfBlanksGivesNothing) {
  char buf[41] = "";
  platform::console().push_input("   \r");
  // Trailing blanks are dropped before the result is decided, so three blanks count as no input
  // and give 0. The buffer has one byte more than the limit for the closing null.
  EXPECT_EQ(InputString(buf, 40, " Name ", 0), 0);
  EXPECT_STREQ(buf, "");
  platform::console().push_input("Ada  \r");
  EXPECT_EQ(InputString(buf, 40, " Name ", 0), 1);
  EXPECT_STREQ(buf, "Ada");
  EXPECT_EQ(kwin.open_count, 0);
}

// The status hook is a plain function pointer, so the text it receives is kept in a global.
std::string g_status;
void record_status(const char* t) { g_status = t; }

TEST_F(ReaderTest, TheRetryWindowShowsTheStartOfALongName) {
  app_hooks().set_status_line = record_status;
  app_hooks().show_info_window = InfoWindowShow;
  const std::string name = "/srv/fido/" + std::string(50, 'h') + "/msginfo.bbs";  // 72 characters
  ASSERT_GT(name.size(), 55u);
  EXPECT_EQ(RetryLockedFileWindow(3, 1, name.c_str()), 1);
  // Only the first 50 of the 72 characters are shown. With 11 characters on either side the text
  // is again 72 wide and starts at column (80 - 72) / 2 = 4.
  const std::string shown = " Wait: [..]" + name.substr(0, 50) + " is locked ";
  const int32_t left = (80 - static_cast<int32_t>(shown.size())) / 2;
  EXPECT_EQ(cells(13, left, static_cast<int>(shown.size())), shown);
  EXPECT_EQ(g_status, "Lock retry (3). Press ESC to exit Kestro.");
  // The second argument chooses the wording: 1 speaks of a lock, 0 of opening. The first is the
  // number of the try in brackets.
  RetryLockedFileWindow(1, 0, "short");
  EXPECT_EQ(g_status, "Open retry (1). Press ESC to exit Kestro.");
  // Try 0 shows nothing: it closes the window, needs no name and returns 1 like a normal retry.
  EXPECT_EQ(RetryLockedFileWindow(0, 0, nullptr), 1);
  EXPECT_EQ(InfoWindowHandle(), 0);
}

TEST_F(ReaderTest, EscAndYesGiveUpTheRetries) {
  app_hooks().show_info_window = InfoWindowShow;
  platform::console().push_input("\x1b");
  kbd_stuff(0x1C0D);  // Enter on the prompt's Yes
  int result = 1;
  // Goes on as a caller would, as long as the result is 1. The limit of three keeps the test from
  // hanging if Esc is never noticed.
  for (int attempt = 1; attempt <= 3 && result == 1; ++attempt) result = RetryLockedFileWindow(attempt, 1, "base");
  EXPECT_EQ(result, 0);
  EXPECT_EQ(InfoWindowHandle(), 0);
  EXPECT_EQ(kwin.open_count, 0);
}

TEST(CopyToTemp, KeepsTheFirst127Characters) {
  const std::string long_text(300, 'c');
  EXPECT_EQ(std::string(CopyToTemp(long_text.c_str())), std::string(127, 'c'));
  // Copied after the long text, so a leftover tail of the earlier copy would show here.
  EXPECT_STREQ(CopyToTemp("short"), "short");
}

}  // namespace
