// Loading from JAM areas of 5,000 and 50,000 messages: every header
// (load_hdr), and every message with its text (load_msg), beside `cat` of
// the files those loads read (".jdx" and ".jhr"; all four), run as the
// program and as one plain read of each file in this process. Loading every
// header should stay within 1.5 times the cat of ".jdx" and ".jhr" at both
// sizes.
#include <algorithm>
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench/jam_bench_base.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/jam/jam_area.h"
#include "msgbase/jam/jam_format.h"
#include "platform/file.h"

extern char** environ;

namespace {

struct Base {
  uint32_t messages;
  std::string dir, base;
  KTag list, pm;
  JamArea area;

  explicit Base(uint32_t count) : messages(count) {
    char tmpl[] = "/tmp/ktr_jam_load_XXXXXX";
    if (!mkdtemp(tmpl)) std::abort();
    dir = tmpl;
    base = dir + "/area";
    std::string body;
    for (int l = 0; l < 20; ++l) body += "A body line of some ordinary length for a message.\r";
    write_jam_bench_base(base, messages, body, 0,
                         [](std::string& sf, uint32_t) { jam_append_subfield(sf, JAMSF_SEENBY2D, "250/1 2 3 4 5"); });
    kmb_settings.user_names = {"Sysop Name"};
    JamInit(dir.c_str(), 0);
    area.strings = {"BENCH", "", base};
    area.area_kind = AREA_ECHO;
    area.msgbase_type = MT_JAM;
    area.msgno_list = &list;
    area.pm_list = &pm;
    area.open();
  }
  ~Base() {
    area.close();
    JamExit();
    std::filesystem::remove_all(dir);
  }
};

// At most two JAM areas are open at a time: the two sizes.
Base& the_base(int64_t messages) {
  static std::map<int64_t, std::unique_ptr<Base>> bases;
  std::unique_ptr<Base>& b = bases[messages];
  if (!b) b = std::make_unique<Base>(uint32_t(messages));
  return *b;
}

// One record, reset before each load as the reader resets its message.
void load_all(benchmark::State& state, bool text) {
  Base& b = the_base(state.range(0));
  KMsg m{};
  for (auto _ : state) {
    for (uint32_t n = 1; n <= b.messages; ++n) {
      kmsg_reset(m);
      m.msgno = n;
      int ok = text ? b.area.load_msg(&m) : b.area.load_hdr(&m);
      if (!ok) state.SkipWithError("a message did not load");
      benchmark::DoNotOptimize(m.subject[0]);
    }
  }
  kmsg_reset(m);
  state.SetItemsProcessed(state.iterations() * b.messages);
}

void BM_LoadEveryHeader(benchmark::State& state) { load_all(state, false); }
BENCHMARK(BM_LoadEveryHeader)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_LoadEveryMessage(benchmark::State& state) { load_all(state, true); }
BENCHMARK(BM_LoadEveryMessage)->Arg(5000)->Unit(benchmark::kMillisecond);

// `cat` of the files, output to /dev/null.
void run_cat(benchmark::State& state, const std::vector<std::string>& exts) {
  Base& b = the_base(state.range(0));
  std::vector<std::string> args = {"cat"};
  for (const std::string& e : exts) args.push_back(b.base + e);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto _ : state) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid;
    if (posix_spawnp(&pid, "cat", &fa, nullptr, argv.data(), environ) != 0) state.SkipWithError("no cat");
    posix_spawn_file_actions_destroy(&fa);
    int status = 0;
    waitpid(pid, &status, 0);
  }
}

void BM_CatJdxJhr(benchmark::State& state) { run_cat(state, {".jdx", ".jhr"}); }
BENCHMARK(BM_CatJdxJhr)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_CatAllFour(benchmark::State& state) { run_cat(state, {".jdx", ".jhr", ".jlr", ".jdt"}); }
BENCHMARK(BM_CatAllFour)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same bytes read in this process, one read per file: no load beats it.
void read_whole(benchmark::State& state, const std::vector<std::string>& exts) {
  Base& b = the_base(state.range(0));
  std::vector<char> buf;
  for (auto _ : state) {
    for (const std::string& e : exts) {
      int fd = platform::open_file((b.base + e).c_str(), platform::open_rdonly, platform::share_deny_none, 0);
      int64_t n = platform::handle_length(fd);
      buf.resize(size_t(n > 0 ? n : 0));
      buf.resize(size_t(std::max<int64_t>(0, platform::read_file(fd, buf.data(), buf.size()))));
      platform::close_file(fd);
      benchmark::DoNotOptimize(buf.data());
    }
  }
}

void BM_ReadJdxJhrOnce(benchmark::State& state) { read_whole(state, {".jdx", ".jhr"}); }
BENCHMARK(BM_ReadJdxJhrOnce)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_ReadAllFourOnce(benchmark::State& state) { read_whole(state, {".jdx", ".jhr", ".jlr", ".jdt"}); }
BENCHMARK(BM_ReadAllFourOnce)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
