/*
 * Feeds the call tracker names and returns, then reads back what it wrote to the global LOG. A
 * call with a name records an entry and goes one level deeper, and a null call comes back up one
 * level. The dump goes out through LOG to a file, and dump_lines turns that file back into time,
 * indent and name. Ring, switches and LOG are shared by the whole process, so the fixture sets
 * them before each test and resets them after. A test sizes the ring with func_track_init before
 * it tracks anything.
 */
#include "foundation/util/func_track.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/util/app_hooks.h"
#include "foundation/util/klog.h"
#include "foundation/util/mem_alloc.h"
#include "log_test_support.h"
#include "platform/clock.h"

using logtest::fd_messages;

namespace {

const char* const kNames[] = {"F00", "F01", "F02", "F03", "F04", "F05", "F06", "F07", "F08", "F09",
                              "F10", "F11", "F12", "F13", "F14", "F15", "F16", "F17", "F18", "F19",
                              "F20", "F21", "F22", "F23", "F24", "F25", "F26", "F27", "F28", "F29"};

// One parsed entry. The indent is counted in blanks, not levels, so an entry at depth 2 has indent
// 4.
struct DumpLine {
  unsigned long ms;
  int indent;
  std::string name;
};

// The entry lines of a dump: "- 00001234  " then two blanks per level.
std::vector<DumpLine> dump_lines(const std::vector<std::string>& messages) {
  std::vector<DumpLine> out;
  for (const std::string& m : messages) {
    // The dump's "! " title has no time in front, and std::stoul would throw on it.
    if (m.rfind("- ", 0) != 0) continue;
    const std::string rest = m.substr(2);
    DumpLine d;
    // For "- 00001234    Scan" the rest starts with the digits, so ms is 1234; the name is found
    // at 12, which gives an indent of 12 - 10 = 2.
    d.ms = std::stoul(rest.substr(0, 8));
    size_t pos = 10;  // eight digits and two blanks
    size_t start = rest.find_first_not_of(' ', pos);
    d.indent = static_cast<int>(start - pos);
    d.name = rest.substr(start);
    out.push_back(d);
  }
  return out;
}

class FuncTrackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.file("track.log");
    // The FD layout is required here, because fd_messages cuts each line at that layout's fixed
    // columns. A failed assertion in SetUp skips the test body.
    ASSERT_EQ(LOG.open(path_.c_str(), "KTR2", nullptr, LOG_STYLE_FD, 0, 0), 0);
    func_track_set_enabled(true);
    func_track_set_trace(false);
    func_track_set_heavy(false);
  }
  void TearDown() override {
    func_track_set_enabled(true);
    func_track_set_trace(false);
    func_track_set_heavy(false);
    // Drops the status line hook that one test installs, so that it does not outlive that test.
    app_hooks() = AppHooks{};
    LOG.close();
  }
  // The tests call this while LOG is still open, so they rely on lines reaching the file without a
  // close.
  std::vector<std::string> messages() const { return fd_messages(path_); }

  logtest::ScratchDir dir_;
  std::string path_;
};

// Thirty entries with returns between them: the dump holds the 25 newest,
// newest first, each indented by its depth at entry.
TEST_F(FuncTrackTest, DumpShowsTheNewestEntriesNewestFirstWithTheirDepth) {
  func_track_init(-1);
  std::vector<int> depth_of(30);
  int depth = 0;
  for (int i = 0; i < 30; ++i) {
    depth_of[i] = depth;
    func_track(kNames[i]);
    ++depth;
    // Four entries and three returns leave a net gain of one level per group: F03 is at depth 3,
    // F04 at 1, F07 at 4 and F08 at 2.
    if (i % 4 == 3) {  // unwind three levels now and then
      for (int r = 0; r < 3; ++r) func_track(nullptr);
      depth -= 3;
    }
  }
  func_track_dump();
  auto msgs = messages();
  ASSERT_FALSE(msgs.empty());
  EXPECT_EQ(msgs[0], "! Function track dump follows:");
  auto lines = dump_lines(msgs);
  ASSERT_EQ(lines.size(), 25u);
  for (int k = 0; k < 25; ++k) {
    // k = 0 is F29 and k = 24 is F05; F00 to F04 have been overwritten.
    const int i = 29 - k;
    EXPECT_EQ(lines[k].name, kNames[i]) << k;
    EXPECT_EQ(lines[k].indent, 2 * depth_of[i]) << kNames[i];
  }
}

TEST_F(FuncTrackTest, RingSizeFollowsTheSwitch) {
  const struct {
    int32_t count;
    size_t kept;
  } cases[] = {{3, 3}, {-1, 25}, {0, 25}, {40, 30}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    LOG.close();
    // Each case starts with an empty file, or the lines of the previous dump would be counted
    // again.
    std::remove(path_.c_str());
    ASSERT_EQ(LOG.open(path_.c_str(), "KTR2", nullptr, LOG_STYLE_FD, 0, 0), 0);
    func_track_init(c.count);
    for (int i = 0; i < 30; ++i) {
      func_track(kNames[i]);
      func_track(nullptr);
    }
    func_track_dump();
    auto lines = dump_lines(messages());
    ASSERT_EQ(lines.size(), c.kept);
    EXPECT_EQ(lines.front().name, "F29");
    // The oldest survivor: with 3 kept it is kNames[27], with 30 kept it is kNames[0].
    EXPECT_EQ(lines.back().name, kNames[30 - c.kept]);
  }
}

TEST_F(FuncTrackTest, ReturnsAddNoLinesAndDisabledCallsChangeNothing) {
  func_track_init(5);
  func_track("Outer");
  func_track("Inner");
  func_track(nullptr);
  func_track(nullptr);
  func_track(nullptr);  // one return too many
  // Neither "Hidden" entry may show up among the three lines expected below.
  func_track_set_enabled(false);
  func_track("Hidden");
  func_track("Hidden");
  func_track(nullptr);
  func_track_set_enabled(true);
  func_track("Next");
  func_track_dump();
  auto lines = dump_lines(messages());
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].name, "Next");
  EXPECT_EQ(lines[0].indent, 0);  // depth -1 is shown as the outermost level
  EXPECT_EQ(lines[1].name, "Inner");
  EXPECT_EQ(lines[1].indent, 2);
  EXPECT_EQ(lines[2].name, "Outer");
}

TEST_F(FuncTrackTest, EmptyRingAndReleasedRingDumpNothing) {
  func_track_init(4);
  func_track_dump();
  // With no entries the dump leaves out its title line too.
  EXPECT_TRUE(messages().empty());
  func_track("Before");
  func_track_exit();
  EXPECT_FALSE(func_track_ready());
  func_track("After");  // must not touch the released ring
  func_track_dump();
  EXPECT_TRUE(messages().empty());
}

// The times count from the program's start (the library clock), not from the
// making of the ring.
TEST_F(FuncTrackTest, TimesAreMillisecondsSinceStartFromAMonotonicClock) {
  // Puts a gap between program start and ring creation. A time counted from func_track_init would
  // be near 0 and fall below `before`.
  platform::clock_sleep_ms(20);
  func_track_init(4);
  const int64_t before = msecs_since_start();
  func_track("Early");
  const int64_t after = msecs_since_start();
  func_track(nullptr);
  platform::clock_sleep_ms(30);
  func_track("Late");
  func_track(nullptr);
  func_track_dump();
  auto lines = dump_lines(messages());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_GE(static_cast<int64_t>(lines[1].ms), before);
  EXPECT_LE(static_cast<int64_t>(lines[1].ms), after);
  // Index 0 is "Late", the newer entry. The sleep was 30 ms; asking for 25 leaves room for
  // rounding to whole milliseconds.
  EXPECT_GE(lines[0].ms, lines[1].ms + 25);
}

TEST_F(FuncTrackTest, TraceLogsEachEntryAndHeavyShowsTheNameOnTheStatusLine) {
  // Static, because the hook lambda captures nothing and could not reach a local list; cleared for
  // the case that the test runs more than once in a process.
  static std::vector<std::string> status;
  status.clear();
  app_hooks().set_status_line = [](const char* text) { status.push_back(text); };
  func_track_init(4);
  func_track_set_trace(true);
  func_track("Traced");
  func_track("Deeper");
  func_track(nullptr);
  func_track_set_trace(false);
  func_track_set_heavy(true);
  func_track("Heavy");
  func_track(nullptr);
  func_track_set_heavy(false);
  func_track(nullptr);
  // No dump is requested, so these lines come from tracing alone. They stand in call order, oldest
  // first, and the null calls added none.
  auto lines = dump_lines(messages());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, "Traced");
  EXPECT_EQ(lines[0].indent, 0);
  EXPECT_EQ(lines[1].name, "Deeper");
  EXPECT_EQ(lines[1].indent, 2);
  EXPECT_EQ(status, std::vector<std::string>{"Heavy"});
}

// Heavy mode checks every live block on each call; damage ends the run with
// the report and the track dump that leads to it.
TEST_F(FuncTrackTest, HeavyModeFindsDamageAndTheFatalExitDumpsTheTrack) {
  // The block runs in a child process, so the damage and the exit do not touch this one. The
  // child's output comes back through the log file.
  EXPECT_EXIT(
      {
        mem_init();
        mem_set_log(&LOG);
        func_track_init(8);
        char* p = static_cast<char*>(mem_malloc(10, "reader.cpp", 42));
        func_track("ScanArea");
        p[10] = 'X';  // onto the trailer word
        func_track_set_heavy(true);
        func_track("LoadMsg");
      },
      ::testing::ExitedWithCode(34), "");
  auto msgs = messages();
  EXPECT_TRUE(logtest::contains(msgs, "! An allocated memory region was overrun."));
  EXPECT_TRUE(logtest::contains(msgs, ": Detected while checking the allocation."));
  EXPECT_TRUE(logtest::contains(msgs, "! Function track dump follows:"));
  auto lines = dump_lines(msgs);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].name, "LoadMsg");
  EXPECT_EQ(lines[0].indent, 2);
  EXPECT_EQ(lines[1].name, "ScanArea");
}

}  // namespace
