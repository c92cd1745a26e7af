// The reader's scan of the area list (AreaListScan, as the area selection
// screen and the semaphores run it) over 200 configured JAM areas of 5,000
// messages each, the user having read the first half:
// - every area for its counts and last-read position; the aim is the time
//   of `cat` of every ".jdx";
// - every area with its personal mail, the index holding the recipient
//   checksums as we write them; within 1.5 times that cat;
// - the same over 200 areas that crashmail tossed, whose index checksums are
//   not those of the names (its "All" is 0xc0ba6c07), so the names must be
//   read from the headers of the unread messages; within 1.2 times `cat` of
//   every ".jdx" and ".jhr".
// The references run as the program `cat` and as plain reads in this
// process. The status line names each area on a headless screen, as it does
// in a terminal without a flush per area.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/area_scan.h"
#include "bench/process_runs.h"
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

// Areas "OURS.<i>" with our checksums and "CRASH.<i>" with crashmail's; a
// scan of one set selects it by the area screen's search text (kind 4).
struct Site {
  ktr_test::ConfigSite config;
  std::vector<std::string> ours, crash;

  Site() {
    std::string areas;
    for (int set = 0; set < 2; ++set)
      for (int i = 0; i < kScanAreas; ++i) {
        const std::string tag = set ? "CRASH." : "OURS.";
        const std::string base = config.path((set ? "crash" : "ours") + std::to_string(i));
        ktr_test::JamAreaSpec spec;
        spec.messages = kScanMessages;
        spec.lastread = kScanMessages / 2;
        spec.crashmail_checksums = set == 1;
        ktr_test::WriteJamArea(base, spec);
        (set ? crash : ours).push_back(base);
        areas += "AREA " + tag + std::to_string(i) + " \"Area " + std::to_string(i) + "\" J " + base + "\n";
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

  static std::vector<std::string> files(const std::vector<std::string>& bases, std::initializer_list<const char*> exts) {
    std::vector<std::string> out;
    for (const std::string& b : bases)
      for (const char* e : exts) out.push_back(b + e);
    return out;
  }
};

Site& the_site() {
  static Site s;
  return s;
}

// ---- the references ----

void cat(benchmark::State& state, const std::vector<std::string>& files) {
  for (auto _ : state)
    if (ktr_bench::run_cat(files) != 0) state.SkipWithError("cat failed");
}

void read_once(benchmark::State& state, const std::vector<std::string>& files) {
  std::vector<char> buf;
  for (auto _ : state)
    for (const std::string& f : files) {
      ktr_bench::read_whole(f, buf);
      benchmark::DoNotOptimize(buf.data());
    }
}

void BM_CatJdx(benchmark::State& state) { cat(state, Site::files(the_site().ours, {".jdx"})); }
BENCHMARK(BM_CatJdx)->Unit(benchmark::kMillisecond);

void BM_ReadJdxOnce(benchmark::State& state) { read_once(state, Site::files(the_site().ours, {".jdx"})); }
BENCHMARK(BM_ReadJdxOnce)->Unit(benchmark::kMillisecond);

void BM_CatJdxAndJhr(benchmark::State& state) { cat(state, Site::files(the_site().crash, {".jdx", ".jhr"})); }
BENCHMARK(BM_CatJdxAndJhr)->Unit(benchmark::kMillisecond);

void BM_ReadJdxAndJhrOnce(benchmark::State& state) {
  read_once(state, Site::files(the_site().crash, {".jdx", ".jhr"}));
}
BENCHMARK(BM_ReadJdxAndJhrOnce)->Unit(benchmark::kMillisecond);

// ---- the scans ----

int32_t scan(const char* set, int32_t pm, int32_t* total, int32_t* areas) {
  AREAS.search_text = set;
  return AreaListScan(AREAS, SCAN_MATCHING, 0, pm, total, areas, nullptr);
}

void BM_ScanCounts(benchmark::State& state) {
  the_site();
  for (auto _ : state) benchmark::DoNotOptimize(scan("OURS.", 0, nullptr, nullptr));
  const Area* a = AREAS.area_by_echoid("OURS.0");
  if (!a || a->msgnos.second_count() != kScanMessages || a->unread != kScanMessages / 2)
    state.SkipWithError("the scan counted wrongly");
  state.SetItemsProcessed(state.iterations() * kScanAreas);
}
BENCHMARK(BM_ScanCounts)->Unit(benchmark::kMillisecond);

void personal(benchmark::State& state, const char* set) {
  the_site();
  int32_t total = 0, areas = 0;
  for (auto _ : state) {
    total = areas = 0;
    benchmark::DoNotOptimize(scan(set, 1, &total, &areas));
  }
  if (total != kScanAreas * static_cast<int32_t>(kScanMessages / 200) || areas != kScanAreas)
    state.SkipWithError("the personal scan found the wrong messages");
  state.SetItemsProcessed(state.iterations() * kScanAreas);
}

void BM_ScanPersonalOurChecksums(benchmark::State& state) { personal(state, "OURS."); }
BENCHMARK(BM_ScanPersonalOurChecksums)->Unit(benchmark::kMillisecond);

void BM_ScanPersonalCrashmailChecksums(benchmark::State& state) { personal(state, "CRASH."); }
BENCHMARK(BM_ScanPersonalCrashmailChecksums)->Unit(benchmark::kMillisecond);

}  // namespace
