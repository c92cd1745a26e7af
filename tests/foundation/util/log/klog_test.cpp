/*
 * Writes messages through KLog objects under a fixed clock and compares the files with the exact
 * text expected. A message begins with a one-character mark, and the style chosen at open decides
 * how mark, date, time and program id are laid out. A header goes before the first line after
 * open, and again after set_names. Files are read back once the log is closed. Error capture and
 * the status returned by open belong to the KLog object, so tests use fresh objects where an
 * earlier state would interfere.
 */
#include "foundation/util/klog.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <string>

#include "foundation/util/dates.h"
#include "log_test_support.h"

using logtest::read_file;
using logtest::read_lines;

namespace {

// The clock source and the date names are global, so TearDown puts back both, whether or not the
// test changed the names.
class KLogTest : public ::testing::Test {
 protected:
  void SetUp() override { set_date_time_source(logtest::fixed_clock); }
  void TearDown() override {
    set_date_time_source(nullptr);
    clear_date_name_overrides();
  }
  logtest::ScratchDir dir_;
};

// The expected text is the whole file, including the line break that every header starts with.
struct StyleCase {
  int style;
  const char* expected;
};

// Each layout's header and lines, as tossers and mailers sharing the file
// expect them; the id is the first four characters of the program name.
TEST_F(KLogTest, EachStyleWritesItsHeaderAndLineFormat) {
  // The FD, MAX and BINK layouts keep the mark in front of the line. QBBS and DB drop it and give
  // the time without seconds, so "! Cannot open" becomes "Cannot open" there.
  const StyleCase cases[] = {
      {LOG_STYLE_FD,
       "\n----------  Sat 26 Dec 26, KTR2/Linux\n"
       "! 04:05:06  Cannot open AREA.JHR\n"
       "+ 04:05:06  Advice 7\n"},
      {LOG_STYLE_MAX,
       "\n+ 26 Dec 04:05:06 KTR2 Begin, KTR2/Linux\n"
       "! 26 Dec 04:05:06 KTR2 Cannot open AREA.JHR\n"
       "+ 26 Dec 04:05:06 KTR2 Advice 7\n"},
      {LOG_STYLE_BINK,
       "\n> 26-Dec 04:05:06 KTR2 KTR2/Linux\n"
       "! 26-Dec 04:05:06 KTR2 Cannot open AREA.JHR\n"
       "+ 26-Dec 04:05:06 KTR2 Advice 7\n"},
      {LOG_STYLE_QBBS,
       "\n26-Dec-26 04:05  **************************************************\n"
       "26-Dec-26 04:05  KTR2/Linux\n"
       "26-Dec-26 04:05  Cannot open AREA.JHR\n"
       "26-Dec-26 04:05  Advice 7\n"},
      {LOG_STYLE_DB,
       "\n12/26/26 04:05  KTR2/Linux\n"
       "12/26/26 04:05  Cannot open AREA.JHR\n"
       "12/26/26 04:05  Advice 7\n"},
  };
  for (const StyleCase& c : cases) {
    SCOPED_TRACE(c.style);
    const std::string path = dir_.file("style" + std::to_string(c.style) + ".log");
    KLog log;
    ASSERT_EQ(log.open(path.c_str(), "KTR2/Linux", nullptr, c.style, 4096, 0), 0);
    log.printf("! Cannot open %s", "AREA.JHR");
    log.printf("+ Advice %d", 7);
    log.close();
    EXPECT_EQ(read_file(path), c.expected);
  }
}

TEST_F(KLogTest, AppendsToWhatOtherProgramsWrote) {
  const std::string path = dir_.file("shared.log");
  {
    // The temporary stream is closed at the end of this statement, so its text is in the file
    // before the log opens it.
    std::ofstream(path) << "  26 Dec 04:00:00 SQSH Scanning\n";
  }
  KLog log;
  ASSERT_EQ(log.open(path.c_str(), "KTR2", "KTR2", LOG_STYLE_BINK, 0, 0), 0);
  log.printf(": detail");
  log.close();
  // The header's leading line break sets it off from the other program's lines, which stay as they
  // were.
  EXPECT_EQ(read_file(path),
            "  26 Dec 04:00:00 SQSH Scanning\n"
            "\n> 26-Dec 04:05:06 KTR2 KTR2\n"
            ": 26-Dec 04:05:06 KTR2 detail\n");
}

TEST_F(KLogTest, SetNamesMakesTheHeaderDueAgainAndKeepsWhatIsNull) {
  const std::string path = dir_.file("names.log");
  KLog log;
  // The id differs from the program name here, so the expected lines show which of the two goes
  // where.
  ASSERT_EQ(log.open(path.c_str(), "KTR2", "KEST", LOG_STYLE_MAX, 0, 0), 0);
  log.printf("+ one");
  // Null names and style -1 keep the current values, yet the header is written once more before
  // "two".
  log.set_names(nullptr, nullptr, -1);
  log.printf("+ two");
  // The id is kept, but the FD layout has no place for it, so "KEST" no longer appears.
  log.set_names("Other", nullptr, LOG_STYLE_FD);
  log.printf("+ three");
  log.close();
  EXPECT_EQ(read_lines(path), (std::vector<std::string>{
                                  "",
                                  "+ 26 Dec 04:05:06 KEST Begin, KTR2",
                                  "+ 26 Dec 04:05:06 KEST one",
                                  "",
                                  "+ 26 Dec 04:05:06 KEST Begin, KTR2",
                                  "+ 26 Dec 04:05:06 KEST two",
                                  "",
                                  "----------  Sat 26 Dec 26, Other",
                                  "+ 04:05:06  three",
                              }));
}

TEST_F(KLogTest, DayAndMonthNamesFollowTheLanguage) {
  set_date_name_override(6, "Sam");   // short Saturday
  set_date_name_override(25, "Dez");  // short December
  const std::string path = dir_.file("lang.log");
  KLog log;
  ASSERT_EQ(log.open(path.c_str(), "KTR2", nullptr, LOG_STYLE_FD, 0, 0), 0);
  log.printf("+ x");
  log.close();
  EXPECT_EQ(read_lines(path)[1], "----------  Sam 26 Dez 26, KTR2");
}

// Capture starts at the first '!' line and keeps ten lines of 78 characters;
// later lines only count. It works while no file is open.
TEST_F(KLogTest, CaptureKeepsTenLinesFromTheFirstErrorEvenWithoutAFile) {
  KLog log;
  EXPECT_EQ(log.capture_index(), -1);
  log.printf("+ before the error");
  EXPECT_EQ(log.capture_index(), -1);
  log.printf("! first error");
  // Each detail line comes to 121 characters before the cut: 12 for mark and time, 9 for "detail 1
  // " and 100 for the x's.
  for (int i = 1; i <= 11; ++i) log.printf(": detail %d %s", i, std::string(100, 'x').c_str());
  // One error and eleven details make 12, although only ten lines are stored.
  EXPECT_EQ(log.capture_index(), 12);
  EXPECT_STREQ(log.capture_line(0), "! 04:05:06  first error");
  const std::string second = log.capture_line(1);
  EXPECT_EQ(second.size(), 78u);
  EXPECT_EQ(second.rfind(": 04:05:06  detail 1 xxx", 0), 0u);
  // The error takes slot 0, so slot 9 holds detail 9, and details 10 and 11 are counted but not
  // kept.
  EXPECT_EQ(std::string(log.capture_line(9)).rfind(": 04:05:06  detail 9 ", 0), 0u);
  EXPECT_STREQ(log.capture_line(10), "");
  EXPECT_FALSE(log.is_open());
}

TEST_F(KLogTest, MessagesAreCutAt255AndShortOnesHaveNoText) {
  const std::string path = dir_.file("long.log");
  KLog log;
  ASSERT_EQ(log.open(path.c_str(), "KTR2", nullptr, LOG_STYLE_DB, 0, 0), 0);
  // The limit of 255 includes the mark and the blank after it, which leaves 253 of the 400 y's.
  log.printf("! %s", std::string(400, 'y').c_str());
  log.printf("!");
  log.printf("%s", "");
  log.close();
  auto lines = read_lines(path);
  // The empty line, the header and three messages; a bare mark and an empty message still produce
  // a line with date and time.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2], "12/26/26 04:05  " + std::string(253, 'y'));
  EXPECT_EQ(lines[3], "12/26/26 04:05  ");
  EXPECT_EQ(lines[4], "12/26/26 04:05  ");
}

TEST_F(KLogTest, FailedOpenReportsItsErrorAndLaterOpensReturnIt) {
  KLog log;
  const std::string missing = dir_.file("no/such/dir/ktr.log");
  EXPECT_EQ(log.open(missing.c_str(), "KTR2", nullptr, 0, 0, 0), ENOENT);
  EXPECT_FALSE(log.is_open());
  log.printf("+ goes nowhere");
  const std::string path = dir_.file("ok.log");
  // This open succeeds although it returns the earlier error, so the return value alone does not
  // tell whether the log is usable; is_open() does.
  EXPECT_EQ(log.open(path.c_str(), "KTR2", nullptr, 0, 0, 0), ENOENT);
  EXPECT_TRUE(log.is_open());
  EXPECT_EQ(log.path(), path);
  log.printf("+ here");
  log.close();
  EXPECT_EQ(read_lines(path).back(), "+ 04:05:06  here");
}

// The log is opened with the configured share mode, so another instance
// asking for conflicting access is refused with "access denied".
TEST_F(KLogTest, OpenHonoursTheShareMode) {
  const std::string path = dir_.file("shared.log");
  KLog first, second;
  // Denying writers shuts out the second log even though it denies nothing itself, since it needs
  // to write. The rule holds between two logs of the same process.
  ASSERT_EQ(first.open(path.c_str(), "KTR2", nullptr, 0, 0, platform::share_deny_write), 0);
  EXPECT_TRUE(platform::is_access_denied(
      second.open(path.c_str(), "KTR2", nullptr, 0, 0, platform::share_deny_none)));
  EXPECT_FALSE(second.is_open());
  first.close();
  EXPECT_EQ(second.open(path.c_str(), "KTR2", nullptr, 0, 0, platform::share_deny_none), EACCES)
      << "the status of the refused open is kept";
  EXPECT_TRUE(second.is_open());
}

}  // namespace
