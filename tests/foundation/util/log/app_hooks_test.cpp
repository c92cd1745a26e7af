/*
 * Checks how the program ends on a fatal error, how it waits for a busy file and how it passes
 * short texts to the screen. Tests that really exit do so in a child process, which the parent
 * judges by exit code, stderr and the log file. The others put lambdas into the global app_hooks()
 * table and look at what these recorded. Because that table, the recovery file name and LOG are
 * shared by the process, the fixture resets them after each test.
 */
#include "foundation/util/app_hooks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/util/func_track.h"
#include "foundation/util/klog.h"
#include "log_test_support.h"

using logtest::contains;
using logtest::fd_messages;

namespace {

class AppHooksTest : public ::testing::Test {
 protected:
  void TearDown() override {
    app_hooks() = AppHooks{};
    SetEditRecoveryFile(nullptr);
    LOG.close();
  }
  // A failed ASSERT only leaves this helper; the calling test goes on, with the log not open.
  void open_log() { ASSERT_EQ(LOG.open(path_.c_str(), "KTR2", nullptr, LOG_STYLE_FD, 0, 0), 0); }

  logtest::ScratchDir dir_;
  // Built from dir_, so it has to be declared after it.
  std::string path_ = dir_.file("exit.log");
};

void say_restored() { std::fputs("[terminal restored]", stderr); }

TEST_F(AppHooksTest, ErrorExitEndsWithTheKindsExitCodeAndGivesTheTerminalBack) {
  const struct {
    int kind;
    int code;
  } cases[] = {{0, 0}, {9, 33}, {4, 34}, {1, 34}, {14, 34}, {15, 34}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(ErrorExitCode(c.kind), c.code);
    // The statement runs in a child process, so the hook added there and the exit itself do not
    // touch the test program. Kind 0 runs the exit hooks too, though it exits with code 0.
    EXPECT_EXIT(
        {
          AddExitHook(say_restored);
          ErrorExit(c.kind);
        },
        ::testing::ExitedWithCode(c.code), "\\[terminal restored\\]");
  }
}

// say_restored is added last and runs first; added twice, it still runs once. The hooks are used
// up by RunExitHooks, so std::exit prints nothing after "[again]". The anchors in the pattern make
// any extra output a failure.
TEST_F(AppHooksTest, ExitHooksRunOnANormalExitNewestFirstAndOnce) {
  EXPECT_EXIT(
      {
        AddExitHook([] { std::fputs("[first]", stderr); });
        AddExitHook(say_restored);
        AddExitHook(say_restored);
        RunExitHooks();
        std::fputs("[again]", stderr);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "^\\[terminal restored\\]\\[first\\]\\[again\\]$");
}

// A fatal error met while the first one is ending (here in an exit hook)
// returns at once: the first kind decides the exit code.
TEST_F(AppHooksTest, OnlyTheFirstErrorExitActs) {
  EXPECT_EXIT(
      {
        AddExitHook([] {
          // Kind 9 on its own would end with code 33, so the 34 expected below shows that kind 4
          // decided.
          ErrorExit(9);
          std::fputs("[nested call returned]", stderr);
        });
        ErrorExit(4);
      },
      ::testing::ExitedWithCode(34), "\\[nested call returned\\]");
}

TEST_F(AppHooksTest, FatalExitLogsTheRecoveryTipAndTheTrackDump) {
  // The log is opened before the child starts, and the child writes to it. The parent reads the
  // messages back from the file, since nothing else the child changed in memory reaches it.
  open_log();
  EXPECT_EXIT(
      {
        func_track_init(5);
        func_track("SaveMsg");
        SetEditRecoveryFile("KESTRO.$$$");
        ErrorExit(6);
      },
      ::testing::ExitedWithCode(34), "");
  auto msgs = fd_messages(path_);
  // This has to be an ASSERT, because the checks below index the first four messages.
  ASSERT_GE(msgs.size(), 4u);
  EXPECT_EQ(msgs[0], "+ TIP: If you were writing a msg and want to recover it,");
  EXPECT_EQ(msgs[1], "+ try looking in the KESTRO.$$$ file.");
  EXPECT_EQ(msgs[2], "! Function track dump follows:");
  EXPECT_NE(msgs[3].find("SaveMsg"), std::string::npos);
}

// With kind 0 neither the recovery tip nor the track dump is logged, although both are set up. The
// empty stderr shows that the std::atexit handler did not run, so code that relies on such
// handlers must use an exit hook instead.
TEST_F(AppHooksTest, KindZeroSkipsTheReportAndTheAtExitHandlers) {
  open_log();
  EXPECT_EXIT(
      {
        func_track_init(5);
        func_track("Reader");
        SetEditRecoveryFile("KESTRO.$$$");
        std::atexit([] { std::fputs("[at-exit ran]", stderr); });
        ErrorExit(0);
      },
      ::testing::ExitedWithCode(0), "^$");
  EXPECT_TRUE(fd_messages(path_).empty());
}

TEST_F(AppHooksTest, ATestHookSeesTheKindAndTheExitIsNotInProgressAfterwards) {
  static std::vector<int> kinds;
  kinds.clear();
  // With this hook set, ErrorExit calls it and then returns instead of ending the process, so one
  // test can make several calls. The lambda captures nothing and can only reach kinds because that
  // is static. The nested kind 2 never gets into the list.
  app_hooks().error_exit = [](int kind) {
    kinds.push_back(kind);
    EXPECT_EQ(ErrorExitKind(), kind);
    ErrorExit(2);  // ignored: the first is still running
  };
  ErrorExit(err_kind::lock);
  ErrorExit(12);
  EXPECT_EQ(kinds, (std::vector<int>{14, 12}));
  EXPECT_EQ(ErrorExitKind(), 0);
}

// The retry prompt for a busy file, driven through its hooks.
struct RetryWorld {
  // The hooks are lambdas without captures, so all they record has to be static. install() clears
  // it and must run before each new case.
  static inline std::vector<std::string> info, status;
  static inline int key = -1;
  static inline bool answer = false;
  static inline int asked = 0, slept = 0;
  static void install() {
    info.clear();
    status.clear();
    key = -1;
    answer = false;
    asked = slept = 0;
    AppHooks& h = app_hooks();
    h.show_info_window = [](const char* t) { info.push_back(t ? t : "<closed>"); };
    h.set_status_line = [](const char* t) { status.push_back(t); };
    // A key is handed out once and then replaced by -1, so a caller that polls again does not see
    // the same key twice.
    h.read_waiting_key = [] {
      int k = key;
      key = -1;
      return k;
    };
    h.ask_yes_no = [](const char* q, const char* e) {
      ++asked;
      EXPECT_STREQ(q, " Really exit? ");
      EXPECT_STREQ(e, " At this point you must either wait or exit Kestro entirely - Sorry! ");
      return answer;
    };
    h.screen_columns = [] { return 80; };
    // Checks the length of the pause and counts it without sleeping, so the retry tests take no
    // real time.
    h.sleep_ms = [](uint32_t ms) {
      EXPECT_EQ(ms, 1000u);
      ++slept;
    };
  }
};

// A result of 1 means try again and 0 means the user chose to exit. The second argument picks the
// wording: 1 gives "Lock retry", 0 gives "Open retry".
TEST_F(AppHooksTest, RetryLockedFileWaitsUntilTheUserGivesUp) {
  RetryWorld::install();
  EXPECT_EQ(RetryLockedFile(3, 1, "/fido/jam/area.jhr"), 1);
  EXPECT_EQ(RetryWorld::info, std::vector<std::string>{" Wait: /fido/jam/area.jhr is locked "});
  EXPECT_EQ(RetryWorld::status,
            std::vector<std::string>{"Lock retry (3). Press ESC to exit Kestro."});
  EXPECT_EQ(RetryWorld::slept, 1);

  const struct {
    int key;
    bool answer;
    int result, asked, slept;
  } cases[] = {
      {0x1C0D, true, 1, 0, 1},  // Enter: not a way out
      {0x011B, false, 1, 1, 1},  // Esc, then No
      {0x011B, true, 0, 1, 0},   // Esc, then Yes
  };
  for (const auto& c : cases) {
    RetryWorld::install();
    RetryWorld::key = c.key;
    RetryWorld::answer = c.answer;
    EXPECT_EQ(RetryLockedFile(1, 0, "AREA.SQD"), c.result) << c.key;
    EXPECT_EQ(RetryWorld::asked, c.asked);
    EXPECT_EQ(RetryWorld::slept, c.slept);
    EXPECT_EQ(RetryWorld::status.at(0), "Open retry (1). Press ESC to exit Kestro.");
    // Only a Yes closes the window and skips the pause; Enter, or Esc followed by No, waits the
    // usual second and retries.
    if (c.result == 0) {
      EXPECT_EQ(RetryWorld::info.back(), "<closed>");
    }
  }

  RetryWorld::install();
  // Retry number 0 just closes the window: no pause, and still 1 as the result.
  EXPECT_EQ(RetryLockedFile(0, 0, "AREA.SQD"), 1);
  EXPECT_EQ(RetryWorld::info, std::vector<std::string>{"<closed>"});
  EXPECT_EQ(RetryWorld::slept, 0);
}

TEST_F(AppHooksTest, RetryLockedFileShortensNamesTooWideForTheScreen) {
  RetryWorld::install();
  // On 80 columns, 55 characters are the most that is shown whole. One more, and the name becomes
  // "[..]" and its first 50 characters.
  const std::string name55 = "/" + std::string(44, 'd') + "/area.jhr!";  // 55 characters
  const std::string name56 = "x" + name55;
  ASSERT_EQ(name55.size(), 55u);
  RetryLockedFile(1, 0, name55.c_str());
  RetryLockedFile(1, 0, name56.c_str());
  ASSERT_EQ(RetryWorld::info.size(), 2u);
  EXPECT_EQ(RetryWorld::info[0], " Wait: " + name55 + " is locked ");
  // The start of a path names where it lies; the window keeps it.
  EXPECT_EQ(RetryWorld::info[1], " Wait: [..]" + name56.substr(0, 50) + " is locked ");
}

TEST_F(AppHooksTest, StatusAndInfoTextsAreCutToTheirBuffers) {
  static std::string status, info;
  app_hooks().set_status_line = [](const char* t) { status = t; };
  app_hooks().show_info_window = [](const char* t) { info = t ? t : "<closed>"; };
  const std::string long_text(300, 's');
  SetStatusLine(long_text.c_str());
  // Of the 300 characters a status line keeps 127 and the info window 151; the rest is dropped.
  EXPECT_EQ(status, std::string(127, 's'));
  SetStatusLinef("%s Fido", "Starting");
  EXPECT_EQ(status, "Starting Fido");
  RenumberStatus("Renumbering 12");
  EXPECT_EQ(status, "Renumbering 12");
  ShowInfoWindowf("%s", long_text.c_str());
  EXPECT_EQ(info, std::string(151, 's'));
  // Null is passed on to the hook as the request to close the window, so a hook must test for it
  // before using the text.
  ShowInfoWindow(nullptr);
  EXPECT_EQ(info, "<closed>");
}

}  // namespace
