// The file list on a folder of 100,000 files, chosen with Enter (the file
// under the bar) on a headless screen: reading the folder, sorting the
// names, drawing the list and handing back the choice; beside it one
// readdir and stat pass over the same folder, the least any listing does.
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "compose/file_list.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "config/key_bindings.h"
#include "config/key_names.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/util/mem_alloc.h"
#include "platform/console.h"

namespace {

constexpr int kFiles = 100000;

struct Site {
  std::string dir;
  KestroCfg cfg;
  KestroCfgEdit edit;

  Site() {
    char tmpl[] = "/tmp/ktr_file_list_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir = tmpl;
    for (int i = 0; i < kFiles; ++i) {
      char name[64];
      // Not in name order on disk: the list sorts them.
      std::snprintf(name, sizeof name, "/%08x.zip", static_cast<unsigned>(i * 2654435761u));
      std::ofstream(dir + name) << "x";
    }
    ResetCfgDefaults(cfg, dir + "/");
    CFG = &cfg;
    EDIT = &edit;
    mem_init();
    platform::console().open(platform::ConsoleKind::kHeadless, 25, 80);
    kvid.refresh_state();
    ReadKeys(0, 1);
  }
  ~Site() {
    CFG = nullptr;
    EDIT = nullptr;
    std::filesystem::remove_all(dir);
  }
};

Site& the_site() {
  static Site s;
  return s;
}

void BM_ReaddirAndStat(benchmark::State& state) {
  Site& s = the_site();
  int64_t files = 0;
  for (auto _ : state) {
    files = 0;
    int64_t bytes = 0;
    DIR* d = opendir(s.dir.c_str());
    while (dirent* e = readdir(d)) {
      struct stat st;
      if (stat((s.dir + "/" + e->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        ++files;
        bytes += st.st_size;
      }
    }
    closedir(d);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["files"] = static_cast<double>(files);
}
BENCHMARK(BM_ReaddirAndStat)->Unit(benchmark::kMillisecond);

void BM_PickFilesInTheList(benchmark::State& state) {
  Site& s = the_site();
  int32_t chosen = 0;
  for (auto _ : state) {
    FileListEntry entry;
    std::snprintf(entry.name, sizeof entry.name, "%s/", s.dir.c_str());
    kbd_stuff(KEY_ENTER);
    PickFiles(" Attach Files ", entry);
    chosen = entry.count;
  }
  if (chosen != 1) state.SkipWithError("no file chosen");
}
BENCHMARK(BM_PickFilesInTheList)->Unit(benchmark::kMillisecond);

}  // namespace
