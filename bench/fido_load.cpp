// Reading *.MSG folders:
// - every header of a folder of 5,000 messages (load_hdr of each number),
//   beside `cat` of all its message files; the aim is within 1.5 times the
//   cat, and at most four system calls per header;
// - opening (and closing) a folder of 20,000 messages beside an empty one:
//   one read of the directory and at most one stat per file.
// The system-call counters come from strace (when it is installed) over a
// run of this program that does the step once: the step less the same run
// without it, per message.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/process_runs.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/fido/fido_area.h"

namespace {

namespace fs = std::filesystem;

// A folder of `count` echo messages "2.msg" ... (1.msg holds no message),
// each a 190-byte header and a few lines of text.
struct Folder {
  uint32_t count;
  std::string dir;
  std::vector<std::string> files;
  KTag list, pm;
  FidoArea area;

  Folder(uint32_t n, const std::string& at) : count(n), dir(at) {
    const bool made = fs::exists(dir);  // by the process that started this one
    fs::create_directories(dir);
    std::string text;
    for (int l = 0; l < 12; ++l) text += "A body line of some ordinary length for a message.\r";
    for (uint32_t i = 2; i < count + 2; ++i) {
      std::string header(190, '\0');
      std::memcpy(&header[0], "Some Sender", 11);
      std::memcpy(&header[36], "All", 3);
      std::memcpy(&header[72], "A subject of ordinary length", 28);
      std::memcpy(&header[144], "01 Jan 24  12:00:00", 19);
      const std::string name = dir + "/" + std::to_string(i) + ".msg";
      files.push_back(name);
      if (made) continue;
      std::ofstream(name, std::ios::binary) << header << "\001MSGID: 2:250/1 " << std::hex << (0x10000000 + i)
                                            << std::dec << "\r" << text;
    }
    area.strings = {"BENCH" + std::to_string(count), "", dir + "/"};
    area.area_kind = AREA_ECHO;
    area.msgbase_type = MT_FTS1;
    area.msgno_list = &list;
    area.pm_list = &pm;
  }
};

std::string scratch() {
  static std::string dir;
  if (dir.empty() && std::getenv("KTR_BENCH_DIR")) dir = std::getenv("KTR_BENCH_DIR");
  if (dir.empty()) {
    char tmpl[] = "/tmp/ktr_fido_load_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir = tmpl;
    std::atexit([] { fs::remove_all(dir); });
  }
  return dir;
}

Folder& folder(uint32_t count) {
  static bool started = false;
  if (!started) {
    kmb_settings.user_names = {"Sysop Name"};
    FidoInit("LASTREAD", 1, 0, 0, scratch().c_str());
    started = true;
  }
  static std::map<uint32_t, std::unique_ptr<Folder>> folders;
  std::unique_ptr<Folder>& f = folders[count];
  if (!f) f = std::make_unique<Folder>(count, scratch() + "/f" + std::to_string(count));
  return *f;
}

bool load_every_header(Folder& f) {
  f.area.open();
  bool ok = f.list.count() == f.count;
  // One record, reset before each load as the reader resets its message.
  KMsg m{};
  for (uint32_t p = 1; p <= f.list.count(); ++p) {
    kmsg_reset(m);
    m.msgno = f.list.at(p);
    if (!f.area.load_hdr(&m)) ok = false;
    benchmark::DoNotOptimize(m.subject[0]);
  }
  kmsg_reset(m);
  f.area.close();
  return ok;
}

// A run of this program under strace does one step (KTR_BENCH_STEP) in
// the first benchmark it starts, and ends there.
void run_step_if_asked() {
  const char* step = std::getenv("KTR_BENCH_STEP");
  const char* count = std::getenv("KTR_BENCH_COUNT");
  if (!step || !count) return;
  Folder& f = folder(uint32_t(std::atoi(count)));
  if (std::strcmp(step, "headers") == 0) {
    load_every_header(f);
  } else if (std::strcmp(step, "open") == 0) {
    f.area.open();
    f.area.close();
  }
  std::fflush(nullptr);
  _exit(0);
}

// The system calls of a step over a folder of `count`, less those of the
// step "none" over it (the folder made, nothing read).
int64_t step_calls(const char* step, uint32_t count) {
  folder(count);  // made by this process, so the runs only read it
  auto run = [&](const char* s) {
    setenv("KTR_BENCH_STEP", s, 1);
    setenv("KTR_BENCH_COUNT", std::to_string(count).c_str(), 1);
    setenv("KTR_BENCH_DIR", scratch().c_str(), 1);
    char self[4096];
    const ssize_t len = readlink("/proc/self/exe", self, sizeof self - 1);
    if (len <= 0) return int64_t(-1);
    self[len] = '\0';
    const int64_t n = ktr_bench::count_system_calls({self, "--benchmark_filter=^BM_OpenAndClose/0$"}, false);
    unsetenv("KTR_BENCH_STEP");
    unsetenv("KTR_BENCH_COUNT");
    unsetenv("KTR_BENCH_DIR");
    return n;
  };
  const int64_t with = run(step), without = run("none");
  return with < 0 || without < 0 ? -1 : with - without;
}

void BM_LoadEveryHeader(benchmark::State& state) {
  run_step_if_asked();
  Folder& f = folder(uint32_t(state.range(0)));
  for (auto _ : state)
    if (!load_every_header(f)) state.SkipWithError("a header did not load");
  state.SetItemsProcessed(state.iterations() * f.count);
  const int64_t all = step_calls("headers", f.count), open = step_calls("open", f.count);
  if (all >= 0 && open >= 0) state.counters["syscalls_per_header"] = double(all - open) / f.count;
}
BENCHMARK(BM_LoadEveryHeader)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_CatEveryMessageFile(benchmark::State& state) {
  run_step_if_asked();
  Folder& f = folder(uint32_t(state.range(0)));
  for (auto _ : state)
    if (ktr_bench::run_cat(f.files) != 0) state.SkipWithError("cat failed");
}
BENCHMARK(BM_CatEveryMessageFile)->Arg(5000)->Unit(benchmark::kMillisecond);

// Opening lists the folder; an empty folder is the cost of the open alone.
void BM_OpenAndClose(benchmark::State& state) {
  run_step_if_asked();
  Folder& f = folder(uint32_t(state.range(0)));
  for (auto _ : state) {
    f.area.open();
    benchmark::DoNotOptimize(f.list.count());
    f.area.close();
  }
  const int64_t calls = step_calls("open", f.count);
  if (calls >= 0 && f.count) state.counters["syscalls_per_message"] = double(calls) / f.count;
}
BENCHMARK(BM_OpenAndClose)->Arg(0)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
