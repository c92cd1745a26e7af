// Start-up of the program: ktr2 on the demo set-up, from its command line
// to the first screen and out again (the quit key stacked on the command
// line, no terminal), beside the bare "ktr2 -?", which only prints its
// usage. The set-up runs are meant to stay within three times the bare one.
// The same with a configuration of 1,000 JAM areas.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/process.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string program(const char* name) { return platform::executable_directory() + name; }

// Runs the program with stdin and stdout on /dev/null; its exit status.
int run(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid;
  if (posix_spawn(&pid, args[0], &fa, nullptr, args.data(), environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&fa);
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string scratch(const char* name) {
  char tmpl[] = "/tmp/ktr_startup_bench_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  return std::string(tmpl) + "/" + name;
}

// The stacked key: Esc (scan code 1, character 27) as its 16-bit code.
const char* const kQuit = "283";

void BM_Usage(benchmark::State& state) {
  const std::vector<std::string> argv{program("ktr2"), "-?"};
  for (auto _ : state)
    if (run(argv) != 0) state.SkipWithError("ktr2 -? failed");
}
BENCHMARK(BM_Usage)->Unit(benchmark::kMillisecond);

void BM_DemoSetUp(benchmark::State& state) {
  const std::string demo = scratch("demo");
  if (run({program("ktr2_demo_setup"), demo}) != 0) std::abort();
  const std::vector<std::string> argv{program("ktr2"), "-C" + demo + "/KESTRO.CFG", kQuit};
  for (auto _ : state)
    if (run(argv) != 0) state.SkipWithError("ktr2 on the demo set-up failed");
  fs::remove_all(fs::path(demo).parent_path());
}
BENCHMARK(BM_DemoSetUp)->Unit(benchmark::kMillisecond);

void BM_ThousandAreas(benchmark::State& state) {
  const std::string dir = scratch("site");
  fs::create_directories(dir + "/jam");
  {
    std::ofstream cfg(dir + "/KESTRO.CFG");
    cfg << "USERNAME Bench User\nADDRESS 2:9999/10.1\nJAMPATH " << dir << "/\n";
    for (int i = 0; i < 1000; ++i)
      cfg << "AREA BENCH.ECHO." << i << " \"Echo number " << i << "\" J " << dir << "/jam/e" << i << "\n";
  }
  const std::vector<std::string> argv{program("ktr2"), "-C" + dir + "/KESTRO.CFG", kQuit};
  if (run(argv) != 0) std::abort();  // the bases are made by the first run
  for (auto _ : state)
    if (run(argv) != 0) state.SkipWithError("ktr2 on 1,000 areas failed");
  fs::remove_all(fs::path(dir).parent_path());
}
BENCHMARK(BM_ThousandAreas)->Unit(benchmark::kMillisecond);

}  // namespace
