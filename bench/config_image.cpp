// The files of the configuration that every start reads or writes, each
// against reading the same file once (the time of `cat`): loading the
// compiled image of 10,000 areas, reading and writing their marks file, and
// building the index of a 100 MB random-text file. The aim is within 2x of
// the read. The marks file is synced before it is put in place; the write
// is measured once more on tmpfs, where the sync costs nothing.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "config/area_defs.h"
#include "config/area_list.h"
#include "config/cfg_reader.h"
#include "config/config_image.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "config/keyword_handlers.h"
#include "config/qwk.h"
#include "config/text_index.h"
#include "foundation/util/grp.h"
#include "tests/support/config_site.h"

namespace {

namespace fs = std::filesystem;

// Reads a whole file with plain reads, as cat does.
size_t cat(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  std::vector<char> buf(1 << 20);
  size_t total = 0;
  for (ssize_t got; (got = ::read(fd, buf.data(), buf.size())) > 0;) total += static_cast<size_t>(got);
  ::close(fd);
  return total;
}

// A home with a configuration of 10,000 areas, compiled and written once.
class Site {
 public:
  explicit Site(const char* parent = nullptr) : place_(parent) {
    place_.put_back();
    std::ofstream out(conf.path("kestro.cfg"));
    out << "ADDRESS 2:280/464\nAKA 2:280/465\nUSERNAME Bench User\n";
    for (int i = 0; i < 10000; ++i)
      out << "AREADEF ECHO." << i << " \"Echo area number " << i << "\" A Echo Jam /var/spool/fido/jam/echo" << i
          << " . PVT\n";
    out.close();
    conf.start();
    conf.read();
    WriteConfig();
    image = ConfigImagePath();
    for (uint32_t i = 0; i < AREAS.count(); ++i) {
      Area* a = AREAS.area_at(i);
      a->msgnos.set_second_count(100 + i);
      a->driver->lastread_index = i % 100;
      a->flags |= AREA_FLAG_SCANNED;
      a->update_unread();
    }
    AREAS.write_last_list();
    marks = conf.path("kestlast.lst");
  }
  void start() { conf.start(); }

 private:
  // Makes temporary directories under `parent` while it lives, when given
  // (TMPDIR names their place), until put_back(); comes first, so the home
  // below is made there.
  class Place {
   public:
    explicit Place(const char* parent) {
      if (!parent) return;
      const char* old = std::getenv("TMPDIR");
      had_ = old != nullptr;
      if (had_) saved_ = old;
      setenv("TMPDIR", parent, 1);
      set_ = true;
    }
    void put_back() {
      if (!set_) return;
      if (had_) setenv("TMPDIR", saved_.c_str(), 1); else unsetenv("TMPDIR");
      set_ = false;
    }

   private:
    bool set_ = false, had_ = false;
    std::string saved_;
  } place_;

 public:
  ktr_test::ConfigSite conf;
  std::string image, marks;
};

Site& site() {
  static Site s;
  return s;
}

// The same home on tmpfs, where a sync returns at once: the marks written
// there show the time of our own work, without waiting for the disk.
Site* site_on_tmpfs() {
  static std::unique_ptr<Site> s = fs::is_directory("/dev/shm") ? std::make_unique<Site>("/dev/shm") : nullptr;
  return s.get();
}

void BM_CatImage(benchmark::State& state) {
  const std::string path = site().image;
  for (auto _ : state) benchmark::DoNotOptimize(cat(path));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_CatImage)->Unit(benchmark::kMillisecond);

void BM_LoadImage(benchmark::State& state) {
  Site& s = site();
  for (auto _ : state) {
    state.PauseTiming();
    s.start();
    // A program starts with no areas: the list the last round loaded is
    // let go outside the measure.
    AREAS.reset();
    AREAS.release_drivers();
    state.ResumeTiming();
    int force = 0;
    if (!LoadConfigImage(&force)) state.SkipWithError("the image was not loaded");
    benchmark::DoNotOptimize(AREAS.count());
  }
  // What the loaded list holds on the heap, per area.
  s.start();
  AREAS.reset();
  AREAS.release_drivers();
  const size_t before = mallinfo2().uordblks;
  int force = 0;
  LoadConfigImage(&force);
  state.counters["heap_bytes_per_area"] = double(mallinfo2().uordblks - before) / AREAS.count();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(s.image)));
}
BENCHMARK(BM_LoadImage)->Unit(benchmark::kMillisecond);

void BM_CatMarks(benchmark::State& state) {
  const std::string path = site().marks;
  for (auto _ : state) benchmark::DoNotOptimize(cat(path));
}
BENCHMARK(BM_CatMarks)->Unit(benchmark::kMillisecond);

void BM_ReadMarks(benchmark::State& state) {
  Site& s = site();
  s.start();
  int force = 0;
  LoadConfigImage(&force);
  for (auto _ : state) benchmark::DoNotOptimize(AREAS.read_last_list());
}
BENCHMARK(BM_ReadMarks)->Unit(benchmark::kMillisecond);

void BM_WriteMarks(benchmark::State& state) {
  Site& s = site();
  s.start();
  int force = 0;
  LoadConfigImage(&force);
  for (auto _ : state) benchmark::DoNotOptimize(AREAS.write_last_list());
}
BENCHMARK(BM_WriteMarks)->Unit(benchmark::kMillisecond);

void BM_WriteMarksWithoutTheDiskSync(benchmark::State& state) {
  Site* s = site_on_tmpfs();
  if (!s) {
    state.SkipWithError("no tmpfs at /dev/shm");
    return;
  }
  s->start();
  int force = 0;
  LoadConfigImage(&force);
  for (auto _ : state) benchmark::DoNotOptimize(AREAS.write_last_list());
}
BENCHMARK(BM_WriteMarksWithoutTheDiskSync)->Unit(benchmark::kMillisecond);

// 100 MB of random texts: entries of three to six lines of 20 to 90
// characters.
const std::string& random_text() {
  static const std::string path = [] {
    const std::string p = (fs::temp_directory_path() / ("ktr_bench_random_" + std::to_string(::getpid()) + ".txt")).string();
    std::ofstream out(p, std::ios::binary);
    uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    std::string line;
    size_t written = 0;
    while (written < 100u * 1000 * 1000) {
      const int lines = 3 + static_cast<int>(next() % 4);
      for (int l = 0; l < lines; ++l) {
        line.assign(20 + next() % 70, 'a');
        for (char& c : line) c = static_cast<char>('a' + next() % 26);
        line += '\n';
        out << line;
        written += line.size();
      }
      out << '\n';
      ++written;
    }
    std::atexit([] { fs::remove(fs::temp_directory_path() / ("ktr_bench_random_" + std::to_string(::getpid()) + ".txt")); });
    return p;
  }();
  return path;
}

void BM_CatText(benchmark::State& state) {
  const std::string& path = random_text();
  for (auto _ : state) benchmark::DoNotOptimize(cat(path));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(path)));
}
BENCHMARK(BM_CatText)->Unit(benchmark::kMillisecond);

void BM_BuildTextIndex(benchmark::State& state) {
  const std::string& path = random_text();
  const std::string index = path + ".mdx";
  for (auto _ : state) benchmark::DoNotOptimize(BuildTextIndex(path.c_str(), index.c_str()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(fs::file_size(path)));
  fs::remove(index);
}
BENCHMARK(BM_BuildTextIndex)->Unit(benchmark::kMillisecond);

}  // namespace
