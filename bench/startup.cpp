// Start-up of the program, as whole processes, each beside what no start
// can beat by much:
// - "ktr2 -?", which only prints its usage: the cost of a process of ours.
// - The demo set-up, from the command line to the first screen and out
//   (the quit key stacked on the command line, no terminal).
// - 1,000 JAM areas of 200 messages each, every one in the start-up scan
//   ("AREASCAN *"), to the first screen and out, on a pseudo terminal of
//   80 x 25 (the keys stacked: Esc, then Enter on the quit question);
//   beside `cat` of the areas' ".jdx" files and `head` of their base
//   headers. The aim is at most twice "ktr2 -?" and that read together; the
//   counter gives the system calls per scanned area (strace, when it is
//   installed: a run of 1,000 areas less a run of one, over 999).
// - 10,000 and 100,000 areas from the compiled image, no scan, headless;
//   beside `cat` of the image. The aim is within five times the cat.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/process_runs.h"
#include "tests/support/jam_area_generator.h"

namespace {

namespace fs = std::filesystem;

using ktr_bench::built_program;

std::string scratch(const char* name) {
  char tmpl[] = "/tmp/ktr_startup_bench_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  return std::string(tmpl) + "/" + name;
}

// The stacked keys, as 16-bit codes: Esc (scan code 1, character 27) and
// Enter (0x1C0D).
const char* const kEsc = "283";
const char* const kEnter = "7181";

void BM_Usage(benchmark::State& state) {
  const std::vector<std::string> argv{built_program("ktr2"), "-?"};
  for (auto _ : state)
    if (ktr_bench::run_quiet(argv) != 0) state.SkipWithError("ktr2 -? failed");
}
BENCHMARK(BM_Usage)->Unit(benchmark::kMillisecond);

void BM_DemoSetUp(benchmark::State& state) {
  const std::string demo = scratch("demo");
  if (ktr_bench::run_quiet({built_program("ktr2_demo_setup"), demo}) != 0) std::abort();
  const std::vector<std::string> argv{built_program("ktr2"), "-C" + demo + "/KESTRO.CFG", kEsc};
  for (auto _ : state)
    if (ktr_bench::run_quiet(argv) != 0) state.SkipWithError("ktr2 on the demo set-up failed");
  fs::remove_all(fs::path(demo).parent_path());
}
BENCHMARK(BM_DemoSetUp)->Unit(benchmark::kMillisecond);

// ---- 1,000 JAM areas scanned at start-up ----------------------------------

constexpr int kScanAreas = 1000;
constexpr uint32_t kScanMessages = 200;

struct ScanSite {
  std::string dir;
  std::vector<std::string> jdx, jhr;

  ScanSite() {
    dir = scratch("site");
    fs::create_directories(dir + "/jam");
    write_config("KESTRO.CFG", kScanAreas);
    write_config("ONE.CFG", 1);
    for (int i = 0; i < kScanAreas; ++i) {
      const std::string base = dir + "/jam/e" + std::to_string(i);
      ktr_test::JamAreaSpec spec;
      spec.messages = kScanMessages;
      spec.lastread = kScanMessages / 2;
      spec.user = "Bench User";
      ktr_test::WriteJamArea(base, spec);
      jdx.push_back(base + ".jdx");
      jhr.push_back(base + ".jhr");
    }
    // The first runs compile the configurations.
    ktr_bench::run_quiet(argv("KESTRO.CFG", false));
    ktr_bench::run_quiet(argv("ONE.CFG", false));
  }
  ~ScanSite() { fs::remove_all(fs::path(dir).parent_path()); }
  ScanSite(const ScanSite&) = delete;
  ScanSite& operator=(const ScanSite&) = delete;

  void write_config(const char* name, int areas) const {
    std::ofstream cfg(dir + "/" + name);
    cfg << "USERNAME Bench User\nADDRESS 2:9999/10.1\nJAMPATH " << dir << "/\nAREASCAN *\n";
    for (int i = 0; i < areas; ++i)
      cfg << "AREA BENCH.ECHO." << i << " \"Echo number " << i << "\" J " << dir << "/jam/e" << i << "\n";
  }
  std::vector<std::string> argv(const char* cfg, bool terminal) const {
    std::vector<std::string> a{built_program("ktr2"), "-C" + dir + "/" + cfg, kEsc};
    if (terminal) a.push_back(kEnter);
    return a;
  }
};

ScanSite& scan_site() {
  static ScanSite s;
  return s;
}

void BM_ThousandJamAreasScannedInATerminal(benchmark::State& state) {
  ScanSite& s = scan_site();
  const std::vector<std::string> argv = s.argv("KESTRO.CFG", true);
  for (auto _ : state)
    if (ktr_bench::run_in_pty(argv) != 0) state.SkipWithError("ktr2 on 1,000 areas failed");
  const int64_t many = ktr_bench::count_system_calls(argv, true);
  const int64_t one = ktr_bench::count_system_calls(s.argv("ONE.CFG", true), true);
  if (many >= 0 && one >= 0)
    state.counters["syscalls_per_area"] = double(many - one) / double(kScanAreas - 1);
}
BENCHMARK(BM_ThousandJamAreasScannedInATerminal)->Unit(benchmark::kMillisecond);

// What the scan cannot do without: every ".jdx" read whole, and the base
// header of every ".jhr".
void BM_CatJdxAndHeadBaseHeaders(benchmark::State& state) {
  ScanSite& s = scan_site();
  for (auto _ : state) {
    ktr_bench::run_cat(s.jdx);
    ktr_bench::run_head(s.jhr, 1024);
  }
}
BENCHMARK(BM_CatJdxAndHeadBaseHeaders)->Unit(benchmark::kMillisecond);

// ---- start-up from the compiled image --------------------------------------

struct ImageSite {
  std::string dir, image;

  explicit ImageSite(int areas) {
    dir = scratch("image");
    fs::create_directories(dir);
    {
      std::ofstream cfg(dir + "/KESTRO.CFG");
      cfg << "USERNAME Bench User\nADDRESS 2:9999/10.1\nJAMPATH " << dir << "/\n";
      for (int i = 0; i < areas; ++i)
        cfg << "AREA BENCH.ECHO." << i << " \"Echo number " << i << "\" J " << dir << "/jam/e" << i << "\n";
    }
    ktr_bench::run_quiet(argv());  // compiles and writes the image
    for (const auto& e : fs::directory_iterator(dir)) {
      std::string ext = e.path().extension().string();
      for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (ext == ".kso" && e.path().stem().string().size() == 6) image = e.path().string();
    }
  }
  ~ImageSite() { fs::remove_all(fs::path(dir).parent_path()); }
  ImageSite(const ImageSite&) = delete;
  ImageSite& operator=(const ImageSite&) = delete;

  std::vector<std::string> argv() const { return {built_program("ktr2"), "-C" + dir + "/KESTRO.CFG", kEsc}; }
};

ImageSite& image_site(int areas) {
  static std::map<int, std::unique_ptr<ImageSite>> sites;
  std::unique_ptr<ImageSite>& s = sites[areas];
  if (!s) s = std::make_unique<ImageSite>(areas);
  return *s;
}

void BM_StartFromTheImage(benchmark::State& state) {
  ImageSite& s = image_site(int(state.range(0)));
  if (s.image.empty()) {
    state.SkipWithError("no compiled image");
    return;
  }
  const std::vector<std::string> argv = s.argv();
  for (auto _ : state)
    if (ktr_bench::run_quiet(argv) != 0) state.SkipWithError("ktr2 failed");
}
BENCHMARK(BM_StartFromTheImage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_CatTheImage(benchmark::State& state) {
  ImageSite& s = image_site(int(state.range(0)));
  for (auto _ : state) ktr_bench::run_cat({s.image});
}
BENCHMARK(BM_CatTheImage)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
