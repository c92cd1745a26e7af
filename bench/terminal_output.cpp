// Costs of the screen on a real terminal: the console draws into a pseudo
// terminal of 80 x 25 (TERM=xterm-256color, a UTF-8 locale) whose other end
// a thread reads and drops, as a terminal emulator would. Each iteration is
// one screen change and its update (open and close: two of each); besides
// the time, the counters give the bytes and write calls of an iteration
// (from /proc/self/io).
//
// The headless figures of the same operations are in ui_window_stack.cpp.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/win_text.h"
#include "tests/support/process_io.h"

namespace {

using ktr_test::io_now;
using ktr_test::IoCount;

// The process's stdin and stdout on a pseudo terminal for as long as it
// lives, with the console open on it; the benchmark's own report goes to the
// real stdout again afterwards.
class PtyScreen {
 public:
  PtyScreen() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    struct winsize ws = {25, 80, 0, 0};
    ioctl(master_, TIOCSWINSZ, &ws);
    int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave < 0) return;
    reader_ = std::thread([this] { drain(); });
    std::fflush(stdout);
    saved_in_ = dup(STDIN_FILENO);
    saved_out_ = dup(STDOUT_FILENO);
    dup2(slave, STDIN_FILENO);
    dup2(slave, STDOUT_FILENO);
    close(slave);
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    ok_ = kvid.start(platform::ConsoleKind::kTerminal);
  }
  ~PtyScreen() {
    kvid.stop();
    std::fflush(stdout);
    if (saved_out_ >= 0) dup2(saved_out_, STDOUT_FILENO);
    if (saved_in_ >= 0) dup2(saved_in_, STDIN_FILENO);
    if (saved_out_ >= 0) close(saved_out_);
    if (saved_in_ >= 0) close(saved_in_);
    stop_ = true;
    if (reader_.joinable()) reader_.join();
    if (master_ >= 0) close(master_);
  }
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  bool ok() const { return ok_; }

 private:
  void drain() {
    char buf[65536];
    while (!stop_) {
      struct pollfd p = {master_, POLLIN, 0};
      if (poll(&p, 1, 20) > 0 && read(master_, buf, sizeof buf) <= 0) break;
    }
  }

  int master_ = -1, saved_in_ = -1, saved_out_ = -1;
  std::thread reader_;
  std::atomic<bool> stop_{false};
  bool ok_ = false;
};

// Runs `step` once per iteration, each followed by one terminal update, and
// reports the bytes and writes of an update.
template <typename Step>
void run_updates(benchmark::State& state, Step step) {
  PtyScreen pty;
  if (!pty.ok()) {
    state.SkipWithError("no pseudo terminal");
    return;
  }
  kvid.flush();
  IoCount start = io_now();
  int64_t i = 0;
  for (auto _ : state) {
    step(i++);
    kvid.flush();
  }
  IoCount end = io_now();
  state.counters["bytes"] = benchmark::Counter(static_cast<double>(end.bytes - start.bytes),
                                               benchmark::Counter::kAvgIterations);
  state.counters["writes"] = benchmark::Counter(static_cast<double>(end.writes - start.writes),
                                                benchmark::Counter::kAvgIterations);
}

void BM_PtyFullScreen(benchmark::State& state) {
  run_updates(state, [](int64_t i) {
    // Every cell changes colour; no row repeats another, so nothing can be
    // scrolled into place.
    for (int32_t r = 0; r < kvid.screen_rows; ++r)
      vid_hrun(r, 0, static_cast<int32_t>(0x10 + i % 0x60), static_cast<uint8_t>('A' + r), kvid.screen_cols);
  });
}
BENCHMARK(BM_PtyFullScreen);

void BM_PtyOneCharacter(benchmark::State& state) {
  run_updates(state, [](int64_t i) { vid_putc(12, 40, 0x1E, static_cast<uint8_t>('a' + i % 26)); });
}
BENCHMARK(BM_PtyOneCharacter);

void BM_PtyOpenShadowClose(benchmark::State& state) {
  run_updates(state, [](int64_t) {
    win_open(3, 10, 20, 70, 0, 0x1F, 0x17, -1, -1);
    win_shadow(0x08);
    kvid.flush();
    win_close();
  });
}
BENCHMARK(BM_PtyOpenShadowClose);

void BM_PtyTeletypeLine(benchmark::State& state) {
  run_updates(state, [](int64_t i) {
    if (i == 0) win_open(0, 0, 24, 79, 0, 0x1F, 0x17, -1, -1);
    win_printf("Line %lld of text as a message box writes it, ending here.\n", static_cast<long long>(i));
  });
  win_close_all();
}
BENCHMARK(BM_PtyTeletypeLine);

void BM_PtyMoveTenColumns(benchmark::State& state) {
  run_updates(state, [](int64_t i) {
    if (i == 0) {
      win_open(5, 10, 15, 50, 1, 0x1F, 0x17, -1, -1);
      win_puts("A window that moves ten columns.");
    }
    win_move(5, i % 2 ? 10 : 20);
  });
  win_close_all();
}
BENCHMARK(BM_PtyMoveTenColumns);

}  // namespace
