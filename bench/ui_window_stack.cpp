// Costs of the window stack on a headless screen: a pop-up with a shadow
// opened and closed, a covered window brought to the top, and a line of
// teletype text.
#include <benchmark/benchmark.h>

#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/win_text.h"

namespace {

void start_screen() {
  static bool started = [] {
    kvid.start(platform::ConsoleKind::kHeadless);
    return true;
  }();
  (void)started;
}

void BM_OpenShadowClose(benchmark::State& state) {
  start_screen();
  for (auto _ : state) {
    win_open(3, 10, 20, 70, 0, 0x1F, 0x17, -1, -1);
    win_shadow(0x08);
    win_close();
  }
}
BENCHMARK(BM_OpenShadowClose);

void BM_ActivateCoveredWindow(benchmark::State& state) {
  start_screen();
  int32_t a = win_open(2, 2, 20, 60, 0, 0x1F, 0x17, -1, -1);
  int32_t b = win_open(5, 20, 22, 78, 1, 0x2F, 0x27, -1, -1);
  win_shadow(0x08);
  for (auto _ : state) {
    win_activate(a);
    win_activate(b);
  }
  win_close_all();
}
BENCHMARK(BM_ActivateCoveredWindow);

void BM_TeletypeLine(benchmark::State& state) {
  start_screen();
  win_open(0, 0, 24, 79, 0, 0x1F, 0x17, -1, -1);
  for (auto _ : state) win_puts("A line of text as a message box writes it, ending here.\n");
  win_close();
}
BENCHMARK(BM_TeletypeLine);

}  // namespace
