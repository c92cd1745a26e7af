// The area-list scan over JAM areas: 200 areas of 5,000 messages each,
// scanned for counts and last-read (scan_area) and for personal mail
// (scan_area_pm), beside the time it takes just to read each area's ".jdx"
// and ".jhr" files once, which no scan can beat by much.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/area_scan.h"
#include "msgbase/jam/jam_area.h"
#include "tests/support/jam_area_generator.h"

namespace {

using ktr_bench::kScanMessages;

// Every 100th message is to the user, the user has read the first half.
void write_area(const std::string& base) {
  ktr_test::JamAreaSpec spec;
  spec.messages = kScanMessages;
  spec.lastread = kScanMessages / 2;
  ktr_test::WriteJamArea(base, spec);
}

ktr_bench::ScanBases<JamArea>& bases() {
  static ktr_bench::ScanBases<JamArea> b(
      "jam", MT_JAM, [](const std::string& dir) { JamInit(dir.c_str(), 0); }, JamExit, write_area);
  return b;
}

// The limit: each area's index and headers read once, nothing decoded.
void BM_ReadJdxAndJhrOnce(benchmark::State& state) {
  ktr_bench::read_files_once(state, bases(), ".jdx", ".jhr");
}
BENCHMARK(BM_ReadJdxAndJhrOnce)->Unit(benchmark::kMillisecond);

void BM_ScanAreaCounts(benchmark::State& state) { ktr_bench::scan_counts(state, bases()); }
BENCHMARK(BM_ScanAreaCounts)->Unit(benchmark::kMillisecond);

void BM_ScanAreaPersonal(benchmark::State& state) { ktr_bench::scan_personal(state, bases()); }
BENCHMARK(BM_ScanAreaPersonal)->Unit(benchmark::kMillisecond);

}  // namespace
