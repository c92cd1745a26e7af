// The reader's scan of the area list (AreaListScan, as the area selection
// screen and the semaphores run it) over 200 configured JAM areas of 5,000
// messages each: every area for its counts (kind 1), and every area with
// its personal mail, beside the time it takes just to read each area's
// ".jdx" and ".jhr" files once and beside the drivers' scans alone. The status line names each area on a
// headless screen, as it does in a terminal without a flush per area.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/area_scan.h"
#include "config/area_list.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "message/current_area.h"
#include "msgbase/jam/jam_area.h"
#include "platform/console.h"
#include "reader/area_columns.h"
#include "reader/area_scan.h"
#include "services/driver_start.h"
#include "services/main_windows.h"
#include "tests/support/config_site.h"
#include "tests/support/jam_area_generator.h"

namespace {

using ktr_bench::kScanAreas;
using ktr_bench::kScanMessages;

struct Site {
  ktr_test::ConfigSite config;
  std::vector<std::string> bases;

  Site() {
    std::string areas;
    for (int i = 0; i < kScanAreas; ++i) {
      const std::string base = config.path("area" + std::to_string(i));
      ktr_test::JamAreaSpec spec;
      spec.messages = kScanMessages;
      spec.lastread = kScanMessages / 2;
      ktr_test::WriteJamArea(base, spec);
      bases.push_back(base);
      areas += "AREA AREA" + std::to_string(i) + " \"Area " + std::to_string(i) + "\" J " + base + "\n";
    }
    config.write("kestro.cfg", "USERNAME Sysop Name\nADDRESS 2:250/1\nAREAPERSONALSCAN *\n" + areas);
    config.run();
    platform::console().open(platform::ConsoleKind::kHeadless, 25, 80);
    kvid.refresh_state();
    StartDrivers();
    LayOutAreaList();
    OpenMainWindows();
  }
  ~Site() {
    JamExit();
    win_close_all();
    AA = nullptr;
  }
};

Site& the_site() {
  static Site s;
  return s;
}

// The limit: each area's index and headers read once, nothing decoded.
void BM_ReadJdxAndJhrOnce(benchmark::State& state) {
  Site& s = the_site();
  std::vector<char> buf;
  for (auto _ : state) {
    for (const std::string& b : s.bases) {
      ktr_bench::read_whole(b + ".jdx", buf);
      ktr_bench::read_whole(b + ".jhr", buf);
      benchmark::DoNotOptimize(buf.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kScanAreas);
}
BENCHMARK(BM_ReadJdxAndJhrOnce)->Unit(benchmark::kMillisecond);

// The drivers' own scans of the same areas, without the list's work around
// them (selection, status line, key test, unread bookkeeping).
void BM_DriverScansAlone(benchmark::State& state) {
  the_site();
  for (auto _ : state)
    for (uint32_t i = 0; i < AREAS.count(); ++i) {
      Area* a = AREAS.area_at(i);
      a->driver->msgno_list = &a->msgnos;
      a->driver->pm_list = &a->pm;
      a->driver->scan_area();
      benchmark::DoNotOptimize(a->driver->lastread_index);
    }
  state.SetItemsProcessed(state.iterations() * kScanAreas);
}
BENCHMARK(BM_DriverScansAlone)->Unit(benchmark::kMillisecond);

void BM_AreaListScanAll(benchmark::State& state) {
  the_site();
  for (auto _ : state) benchmark::DoNotOptimize(AreaListScan(AREAS, SCAN_ALL, 0, 0, nullptr, nullptr, nullptr));
  const Area* a = AREAS.area_at(0);
  if (a->msgnos.second_count() != kScanMessages || a->unread != kScanMessages / 2)
    state.SkipWithError("the scan counted wrongly");
  state.SetItemsProcessed(state.iterations() * kScanAreas);
}
BENCHMARK(BM_AreaListScanAll)->Unit(benchmark::kMillisecond);

void BM_AreaListScanPersonal(benchmark::State& state) {
  the_site();
  int32_t total = 0, areas = 0;
  for (auto _ : state) {
    total = areas = 0;
    benchmark::DoNotOptimize(AreaListScan(AREAS, SCAN_ALL, 0, 1, &total, &areas, nullptr));
  }
  if (total != kScanAreas * static_cast<int32_t>(kScanMessages / 200) || areas != kScanAreas)
    state.SkipWithError("the personal scan found the wrong messages");
  state.SetItemsProcessed(state.iterations() * kScanAreas);
}
BENCHMARK(BM_AreaListScanPersonal)->Unit(benchmark::kMillisecond);

}  // namespace
