// The area-list scan over Squish areas: 200 areas of 5,000 messages each,
// scanned for counts and last-read (scan_area) and for personal mail
// (scan_area_pm), beside the time it takes just to read each area's ".sqi"
// and ".sql" once, which no scan can beat by much. The scans of closed areas
// read nothing else, so ".sqd" holds only its base header here.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/crc.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/squish/squish_area.h"
#include "msgbase/squish/squish_format.h"
#include "platform/file.h"

namespace {

constexpr int kAreas = 200;
constexpr uint32_t kMessages = 5000;

// Writes one area's files: every 100th message is to the user, the user has
// read the first half; UMSGIDs have gaps.
void write_area(const std::string& base) {
  SquishBaseHeader bh = SquishBaseHeader::make_new(base);
  bh.set_total_msgs(kMessages);
  bh.set_highest_msg(kMessages);
  bh.set_next_umsgid(2 * kMessages + 1);
  std::string sqi;
  const uint32_t me = squish_hash("Sysop Name", true);
  const uint32_t all = squish_hash("All", true);
  for (uint32_t i = 0; i < kMessages; ++i) {
    uint8_t rec[SQ_IDX_SIZE];
    SquishIndexRec{256 + i * 300, 2 * i + 1, i % 100 == 7 ? me : all}.encode(rec);
    sqi.append(reinterpret_cast<const char*>(rec), sizeof rec);
  }
  uint8_t lr[4];
  put_le32(lr, kMessages);  // UMSGID of the 2500th message
  std::ofstream(base + ".sqd", std::ios::binary)
      .write(reinterpret_cast<const char*>(bh.raw.data()), bh.raw.size());
  std::ofstream(base + ".sqi", std::ios::binary) << sqi;
  std::ofstream(base + ".sql", std::ios::binary).write(reinterpret_cast<const char*>(lr), sizeof lr);
}

struct Bases {
  std::string dir;
  std::vector<std::unique_ptr<SquishArea>> areas;
  std::vector<std::unique_ptr<KTag>> lists;

  Bases() {
    char tmpl[] = "/tmp/ktr_squish_bench_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir = tmpl;
    kmb_settings.user_names = {"Sysop Name"};
    SquishInit(dir.c_str(), 0, 0, 1);
    for (int i = 0; i < kAreas; ++i) {
      std::string base = dir + "/area" + std::to_string(i);
      write_area(base);
      auto a = std::make_unique<SquishArea>();
      a->strings = {"AREA" + std::to_string(i), "", base};
      a->area_kind = AREA_ECHO;
      a->msgbase_type = MT_SQUISH;
      lists.push_back(std::make_unique<KTag>());
      a->msgno_list = lists.back().get();
      lists.push_back(std::make_unique<KTag>());
      a->pm_list = lists.back().get();
      areas.push_back(std::move(a));
    }
  }
  ~Bases() {
    SquishExit();
    std::filesystem::remove_all(dir);
  }
};

Bases& bases() {
  static Bases b;
  return b;
}

void read_whole(const std::string& path, std::vector<char>& buf) {
  int fd = platform::open_file(path.c_str(), platform::open_rdonly, platform::share_deny_none, 0);
  if (fd < 0) return;
  int64_t n = platform::handle_length(fd);
  buf.resize(size_t(n > 0 ? n : 0));
  platform::read_file(fd, buf.data(), buf.size());
  platform::close_file(fd);
}

// The limit: each area's index and last-read file read once, nothing decoded.
void BM_ReadSqiAndSqlOnce(benchmark::State& state) {
  Bases& b = bases();
  std::vector<char> buf;
  for (auto _ : state) {
    for (auto& a : b.areas) {
      read_whole(a->base_path() + ".sqi", buf);
      read_whole(a->base_path() + ".sql", buf);
      benchmark::DoNotOptimize(buf.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kAreas);
}
BENCHMARK(BM_ReadSqiAndSqlOnce)->Unit(benchmark::kMillisecond);

// Counts and last-read positions of every area.
void BM_ScanAreaCounts(benchmark::State& state) {
  Bases& b = bases();
  for (auto _ : state) {
    for (auto& a : b.areas) {
      a->scan_area();
      benchmark::DoNotOptimize(a->lastread_index);
    }
  }
  if (b.areas[0]->msgno_list->second_count() != kMessages ||
      b.areas[0]->lastread_index != kMessages / 2)
    state.SkipWithError("the scan counted wrongly");
  state.SetItemsProcessed(state.iterations() * kAreas);
}
BENCHMARK(BM_ScanAreaCounts)->Unit(benchmark::kMillisecond);

// The same with the personal mail after the last-read mark.
void BM_ScanAreaPersonal(benchmark::State& state) {
  Bases& b = bases();
  for (auto _ : state) {
    for (auto& a : b.areas) {
      a->scan_area_pm();
      benchmark::DoNotOptimize(a->pm_list->count());
    }
  }
  if (b.areas[0]->pm_list->count() != kMessages / 200)
    state.SkipWithError("the personal scan found the wrong messages");
  state.SetItemsProcessed(state.iterations() * kAreas);
}
BENCHMARK(BM_ScanAreaPersonal)->Unit(benchmark::kMillisecond);

}  // namespace
