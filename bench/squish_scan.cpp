// The area-list scan over Squish areas: 200 areas of 5,000 messages each,
// scanned for counts and last-read (scan_area) and for personal mail
// (scan_area_pm), beside the time it takes just to read each area's ".sqi"
// and ".sql" once, which no scan can beat by much. The scans of closed areas
// read nothing else, so ".sqd" holds only its base header here.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "bench/area_scan.h"
#include "foundation/util/crc.h"
#include "msgbase/squish/squish_area.h"
#include "msgbase/squish/squish_format.h"

namespace {

using ktr_bench::kScanMessages;

// Writes one area's files: every 100th message is to the user, the user has
// read the first half; UMSGIDs have gaps.
void write_area(const std::string& base) {
  SquishBaseHeader bh = SquishBaseHeader::make_new(base);
  bh.set_total_msgs(kScanMessages);
  bh.set_highest_msg(kScanMessages);
  bh.set_next_umsgid(2 * kScanMessages + 1);
  std::string sqi;
  const uint32_t me = squish_hash("Sysop Name", true);
  const uint32_t all = squish_hash("All", true);
  for (uint32_t i = 0; i < kScanMessages; ++i) {
    uint8_t rec[SQ_IDX_SIZE];
    SquishIndexRec{256 + i * 300, 2 * i + 1, i % 100 == 7 ? me : all}.encode(rec);
    sqi.append(reinterpret_cast<const char*>(rec), sizeof rec);
  }
  uint8_t lr[4];
  put_le32(lr, kScanMessages);  // UMSGID of the 2500th message
  std::ofstream(base + ".sqd", std::ios::binary)
      .write(reinterpret_cast<const char*>(bh.raw.data()), bh.raw.size());
  std::ofstream(base + ".sqi", std::ios::binary) << sqi;
  std::ofstream(base + ".sql", std::ios::binary).write(reinterpret_cast<const char*>(lr), sizeof lr);
}

ktr_bench::ScanBases<SquishArea>& bases() {
  static ktr_bench::ScanBases<SquishArea> b(
      "squish", MT_SQUISH, [](const std::string& dir) { SquishInit(dir.c_str(), 0, 0, 1); },
      SquishExit, write_area);
  return b;
}

// The limit: each area's index and last-read file read once, nothing decoded.
void BM_ReadSqiAndSqlOnce(benchmark::State& state) {
  ktr_bench::read_files_once(state, bases(), ".sqi", ".sql");
}
BENCHMARK(BM_ReadSqiAndSqlOnce)->Unit(benchmark::kMillisecond);

void BM_ScanAreaCounts(benchmark::State& state) { ktr_bench::scan_counts(state, bases()); }
BENCHMARK(BM_ScanAreaCounts)->Unit(benchmark::kMillisecond);

void BM_ScanAreaPersonal(benchmark::State& state) { ktr_bench::scan_personal(state, bases()); }
BENCHMARK(BM_ScanAreaPersonal)->Unit(benchmark::kMillisecond);

}  // namespace
