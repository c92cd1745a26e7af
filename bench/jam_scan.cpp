// The area-list scan over JAM areas: 200 areas of 5,000 messages each,
// scanned for counts and last-read (scan_area) and for personal mail
// (scan_area_pm), beside the time it takes just to read each area's ".jdx"
// and ".jhr" files once, which no scan can beat by much.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/jam/jam_format.h"
#include "platform/file.h"
#include "tests/support/jam_area_generator.h"

namespace {

constexpr int kAreas = 200;
constexpr uint32_t kMessages = 5000;

// Every 100th message is to the user, the user has read the first half.
void write_area(const std::string& base) {
  ktr_test::JamAreaSpec spec;
  spec.messages = kMessages;
  spec.lastread = kMessages / 2;
  ktr_test::WriteJamArea(base, spec);
}

struct Bases {
  std::string dir;
  std::vector<std::unique_ptr<JamArea>> areas;
  std::vector<std::unique_ptr<KTag>> lists;

  Bases() {
    char tmpl[] = "/tmp/ktr_jam_bench_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir = tmpl;
    kmb_settings.user_names = {"Sysop Name"};
    JamInit(dir.c_str(), 0);
    for (int i = 0; i < kAreas; ++i) {
      std::string base = dir + "/area" + std::to_string(i);
      write_area(base);
      auto a = std::make_unique<JamArea>();
      a->strings = {"AREA" + std::to_string(i), "", base};
      a->area_kind = AREA_ECHO;
      a->msgbase_type = MT_JAM;
      lists.push_back(std::make_unique<KTag>());
      a->msgno_list = lists.back().get();
      lists.push_back(std::make_unique<KTag>());
      a->pm_list = lists.back().get();
      areas.push_back(std::move(a));
    }
  }
  ~Bases() {
    JamExit();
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

// The limit: each area's index and headers read once, nothing decoded.
void BM_ReadJdxAndJhrOnce(benchmark::State& state) {
  Bases& b = bases();
  std::vector<char> buf;
  for (auto _ : state) {
    for (auto& a : b.areas) {
      read_whole(a->base_path() + ".jdx", buf);
      read_whole(a->base_path() + ".jhr", buf);
      benchmark::DoNotOptimize(buf.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kAreas);
}
BENCHMARK(BM_ReadJdxAndJhrOnce)->Unit(benchmark::kMillisecond);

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
