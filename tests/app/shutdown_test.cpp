// The exit: captured error lines, scan semaphores, the fatal exit while the
// process is ending.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/shutdown.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/klog.h"
#include "message/side_files.h"
#include "services/fatal_exit.h"
#include "services/globals.h"
#include "tests/services/program_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using ktr_test::ReaderTest;

// Captured text is checked three ways: empty before any error line, limited to the first ten of
// twelve, and closed by a pointer to the log.
TEST(Shutdown, TwelveCapturedLinesShowTenAndWhereTheRestIs) {
  ktr_test::TempDir dir;
  KLog log;
  ASSERT_EQ(log.open(dir.file("KTR2.LOG").c_str(), "KTR2", "KTR2", LOG_STYLE_FD, 0, 0x40), 0);
  log.printf("+ before the first error: not captured");
  EXPECT_EQ(CapturedLinesText(log, "KTR2.LOG"), "");
  for (int i = 1; i <= 12; ++i) log.printf("! line %d", i);
  const std::string text = CapturedLinesText(log, "KTR2.LOG");
  EXPECT_EQ(text.front(), '\n');
  EXPECT_NE(text.find("line 1\n"), std::string::npos);
  EXPECT_NE(text.find("line 10\n"), std::string::npos);
  EXPECT_EQ(text.find("line 11"), std::string::npos);
  // The expected closing line is exactly 20 characters long, its line end included.
  EXPECT_EQ(text.substr(text.size() - 20), "(See also KTR2.LOG)\n");
  int lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(lines, 12);  // the leading line end, ten lines, the pointer to the log
  log.close();
}

// The second mail count drives the netscan file and the third the echoscan file; the paths are
// area_path followed by the semaphore name.
TEST_F(ReaderTest, TheScanSemaphoresFollowWhatWasWritten) {
  cfg_.area_path = "/srv/fido/";
  cfg_.semaphores[SEM_NETSCAN] = "netscan.now";
  cfg_.semaphores[SEM_ECHOSCAN] = "echoscan.now";
  struct Case {
    int32_t exit_code;
    NewMailCounts mail;
    std::vector<std::string> touched;
  };
  const Case cases[] = {
      {1, {1, 0, 0}, {}},  // local mail only
      {2, {0, 1, 0}, {"/srv/fido/netscan.now"}},
      {4, {0, 0, 3}, {"/srv/fido/echoscan.now"}},
      {6, {0, 2, 3}, {"/srv/fido/netscan.now", "/srv/fido/echoscan.now"}},
      {33, {1, 2, 3}, {}},  // the set-up is incomplete
      {34, {0, 2, 0}, {"/srv/fido/netscan.now"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ScanSemaphoresToTouch(c.exit_code, c.mail), c.touched) << c.exit_code;
  // With its name cleared, netscan yields no path even though the mail count is still 1.
  cfg_.semaphores[SEM_NETSCAN].clear();
  EXPECT_TRUE(ScanSemaphoresToTouch(2, {0, 1, 0}).empty());
}

// After NoteExitStarted, ErrorExit sets errorlevel and returns: kind 14 gives 34, then kind 9
// gives 33. The child exits with 7 only if both were seen; had ErrorExit ended the process itself,
// the code would be 34.
TEST(Shutdown, AFatalErrorWhileTheProcessEndsReturnsToItsCaller) {
  // In a child: the process is ending there.
  EXPECT_EXIT(
      {
        app_hooks().error_exit = AppErrorExit;
        NoteExitStarted();
        errorlevel = 0;
        ErrorExit(14);  // a driver failing in its exit entry
        const bool lock_seen = errorlevel == 34 && last_error_kind == 14;
        ErrorExit(9);
        std::exit(lock_seen && errorlevel == 33 ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

TEST(Shutdown, TheFatalExitEndsWithItsCode) {
  struct Case {
    int kind, code;
  };
  // Without NoteExitStarted the call ends the process, so each kind runs in a child of its own.
  for (const Case& c : {Case{9, 33}, Case{1, 34}, Case{14, 34}, Case{0, 0}}) {
    EXPECT_EXIT(
        {
          app_hooks().error_exit = AppErrorExit;
          ErrorExit(c.kind);
        },
        ::testing::ExitedWithCode(c.code), "")
        << c.kind;
  }
}

}  // namespace
