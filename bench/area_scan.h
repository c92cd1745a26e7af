// What the area-list scan benchmarks share: kScanAreas areas of one driver
// kind, kScanMessages messages each, written into a scratch directory by the
// benchmark's own writer (every 100th message to the user "Sysop Name",
// who has read the first half); the limit of reading two of each area's
// files once; and the scans for counts and last-read (scan_area) and for
// personal mail (scan_area_pm), each checked against what was written.
#pragma once

#include <algorithm>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/kmb_area.h"
#include "platform/file.h"

namespace ktr_bench {

inline constexpr int kScanAreas = 200;
inline constexpr uint32_t kScanMessages = 5000;

// The areas "AREA0" ... of base type `type`, each at "<dir>/area<i>" and
// written by `write_area(base path)`, with the driver started by
// `start(dir)` after the user is set and ended by `stop()` before the
// directory goes.
template <class Area>
struct ScanBases {
  std::string dir;
  std::vector<std::unique_ptr<Area>> areas;
  std::vector<std::unique_ptr<KTag>> lists;
  std::function<void()> stop;

  ScanBases(const char* tag, uint32_t type, const std::function<void(const std::string&)>& start,
            std::function<void()> stop_driver,
            const std::function<void(const std::string&)>& write_area)
      : stop(std::move(stop_driver)) {
    std::string tmpl = std::string("/tmp/ktr_") + tag + "_bench_XXXXXX";
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    kmb_settings.user_names = {"Sysop Name"};
    start(dir);
    for (int i = 0; i < kScanAreas; ++i) {
      std::string base = dir + "/area" + std::to_string(i);
      write_area(base);
      auto a = std::make_unique<Area>();
      a->strings = {"AREA" + std::to_string(i), "", base};
      a->area_kind = AREA_ECHO;
      a->msgbase_type = type;
      lists.push_back(std::make_unique<KTag>());
      a->msgno_list = lists.back().get();
      lists.push_back(std::make_unique<KTag>());
      a->pm_list = lists.back().get();
      areas.push_back(std::move(a));
    }
  }
  ~ScanBases() {
    stop();
    std::filesystem::remove_all(dir);
  }
  ScanBases(const ScanBases&) = delete;
  ScanBases& operator=(const ScanBases&) = delete;
};

// Reads the whole file `path` into `buf` in one call.
inline void read_whole(const std::string& path, std::vector<char>& buf) {
  int fd = platform::open_file(path.c_str(), platform::open_rdonly, platform::share_deny_none, 0);
  if (fd < 0) return;
  int64_t n = platform::handle_length(fd);
  buf.resize(size_t(n > 0 ? n : 0));
  buf.resize(size_t(std::max<int64_t>(0, platform::read_file(fd, buf.data(), buf.size()))));
  platform::close_file(fd);
}

// The limit: the files `ext1` and `ext2` of each area read once, nothing
// decoded.
template <class Area>
void read_files_once(benchmark::State& state, ScanBases<Area>& b, const char* ext1,
                     const char* ext2) {
  std::vector<char> buf;
  for (auto _ : state) {
    for (auto& a : b.areas) {
      read_whole(a->base_path() + ext1, buf);
      read_whole(a->base_path() + ext2, buf);
      benchmark::DoNotOptimize(buf.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kScanAreas);
}

// Counts and last-read positions of every area.
template <class Area>
void scan_counts(benchmark::State& state, ScanBases<Area>& b) {
  for (auto _ : state) {
    for (auto& a : b.areas) {
      a->scan_area();
      benchmark::DoNotOptimize(a->lastread_index);
    }
  }
  if (b.areas[0]->msgno_list->second_count() != kScanMessages ||
      b.areas[0]->lastread_index != kScanMessages / 2)
    state.SkipWithError("the scan counted wrongly");
  state.SetItemsProcessed(state.iterations() * kScanAreas);
}

// The same with the personal mail after the last-read mark.
template <class Area>
void scan_personal(benchmark::State& state, ScanBases<Area>& b) {
  for (auto _ : state) {
    for (auto& a : b.areas) {
      a->scan_area_pm();
      benchmark::DoNotOptimize(a->pm_list->count());
    }
  }
  if (b.areas[0]->pm_list->count() != kScanMessages / 200)
    state.SkipWithError("the personal scan found the wrong messages");
  state.SetItemsProcessed(state.iterations() * kScanAreas);
}

}  // namespace ktr_bench
