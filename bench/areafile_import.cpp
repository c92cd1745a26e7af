// Importing large area lists from other programs' files.
//
// - Decoding: an AREAS.BBS, a FASTECHO.CFG, a SQUISH.CFG (its 10,000
//   EchoArea lines with node lists, some longer than 511 characters, in a
//   file it includes) and a MAREA.DAT of 10,000 areas read by their
//   importers into a counting sink, against `cat` of the same file (the
//   program run to /dev/null, and the bare reads it makes); decoding should
//   stay within 2x of the program.
// - Compiling: "AREAFILE AreasBBS", "FastEcho", "Squish" and "Maximus" over
//   those files, against a configuration of the same 10,000 areas as AREA
//   lines; the import should stay within 1.5x of the lines.
// - FrontDoor: folders find their tags in the echo list by a hashed look-up,
//   so 5,000 folders with an AREAS.BBS of 5,000 entries cost five times 1,000,
//   not twenty-five times.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/area_defs.h"
#include "config/area_list.h"
#include "config/areafile_settings.h"
#include "config/cfg_reader.h"
#include "config/kareafile.h"
#include "config/kestro_cfg.h"
#include "config/keyword_handlers.h"
#include "foundation/util/byte_order.h"
#include "foundation/util/grp.h"

namespace {

namespace fs = std::filesystem;

const fs::path& bench_dir() {
  static const fs::path dir = fs::temp_directory_path() / "ktr_bench_areafile_import";
  return dir;
}

void put16(std::string& b, size_t at, uint16_t v) { put_le16(reinterpret_cast<uint8_t*>(&b[at]), v); }

void put_text(std::string& b, size_t at, const std::string& text) { std::memcpy(&b[at], text.data(), text.size()); }

void write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::string areas_bbs(int n) {
  std::string s = "Bench origin ! 2:280/1\n";
  for (int i = 0; i < n; ++i)
    s += "!/var/spool/fido/jam/echo" + std::to_string(i) + " ECHO." + std::to_string(i) +
         " 2:280/1 2:280/2 2:280/3 ; Echo number " + std::to_string(i) + "\n";
  return s;
}

std::string area_lines(int n) {
  std::string s;
  for (int i = 0; i < n; ++i)
    s += "AREA ECHO." + std::to_string(i) + " \"Echo number " + std::to_string(i) + "\" J /var/spool/fido/jam/echo" +
         std::to_string(i) + "\n";
  return s;
}

// A revision-6 FASTECHO.CFG: the configuration block, no extension blocks,
// no nodes, `n` JAM echo areas.
std::string fastecho_cfg(int n) {
  std::string b(4644, '\0');
  put16(b, 0, 6);
  put16(b, 8, static_cast<uint16_t>(n));
  put_text(b, 12, "/var/spool/fido/netmail");
  for (int i = 0; i < n; ++i) {
    std::string r(190, '\0');
    put_text(r, 0, "ECHO." + std::to_string(i));
    r[62] = 3;  // JAM, kind echo
    put_text(r, 82, "/var/spool/fido/jam/echo" + std::to_string(i));
    put_text(r, 138, "Echo number " + std::to_string(i));
    b += r;
  }
  return b;
}

// SQUISH.CFG, which includes the file of `n` Squish echo areas, each with a
// node list; every tenth list is longer than 511 characters.
void squish_cfg(const fs::path& dir, int n) {
  std::string areas;
  for (int i = 0; i < n; ++i) {
    areas += "EchoArea ECHO." + std::to_string(i) + " /var/spool/fido/squish/echo" + std::to_string(i) + " -$";
    for (int node = 1; node <= (i % 10 == 0 ? 80 : 6); ++node) areas += " 2:280/" + std::to_string(node);
    areas += "\r\n";
  }
  write(dir / "echoes.cfg", areas);
  write(dir / "squish.cfg", "Address 2:280/1\r\nOrigin Bench origin\r\nInclude echoes.cfg\r\n");
}

// MAX.PRM of version 3 naming MAREA, and MAREA.DAT of `n` *.MSG echo areas.
void maximus_site(const fs::path& dir, int n) {
  std::string prm(829, '\0');
  put16(prm, 0, 3);
  put16(prm, 2, 829);
  put16(prm, 823, 1);
  prm += std::string("\0MAREA\0", 7);
  write(dir / "max.prm", prm);
  std::string dat("\x3f\x02\x49\x1a", 4);
  for (int i = 0; i < n; ++i) {
    const std::string path = "/var/spool/fido/msg/echo" + std::to_string(i);
    const std::string tag = "ECHO." + std::to_string(i);
    const std::string desc = "Echo number " + std::to_string(i);
    std::string heap = std::string(1, '\0') + path + '\0' + tag + '\0' + desc + '\0';
    std::string r(48, '\0');
    put16(r, 0, 48);
    put16(r, 4, static_cast<uint16_t>(heap.size()));
    put16(r, 12, 1);
    put16(r, 14, static_cast<uint16_t>(2 + path.size()));
    put16(r, 16, static_cast<uint16_t>(3 + path.size() + tag.size()));
    put16(r, 24, 0x0020);
    put16(r, 44, 1);
    dat += r + heap;
  }
  write(dir / "marea.dat", dat);
}

// Folders of FrontDoor, *.MSG echo folders, and the AREAS.BBS that tags
// them, in reverse order so that no entry is found first by chance.
void frontdoor_site(const fs::path& dir, int n) {
  fs::create_directories(dir);
  std::string folders, bbs;
  for (int i = 0; i < n; ++i) {
    std::string r(122, '\0');
    put_text(r, 0, "/var/spool/fido/msg/f" + std::to_string(i));
    put_text(r, 65, "Folder " + std::to_string(i));
    r[110] = static_cast<char>(0x80);  // echo folder
    folders += r;
    bbs = "/var/spool/fido/msg/f" + std::to_string(i) + " FOLDER." + std::to_string(i) + "\n" + bbs;
  }
  std::ofstream(dir / "folder.fd", std::ios::binary) << folders;
  std::ofstream(dir / "areas.bbs", std::ios::binary) << bbs;
}

// One configuration record, area list and import object for a benchmark.
struct Compile {
  KestroCfg cfg;
  Grp grp{53, 81};
  kareafile af;
  Compile() {
    CFG = &cfg;
    GRP = &grp;
    AFILE = &af;
    af.install_importers();
    SetCfgOutput([](const char*) {});
  }
  ~Compile() {
    AREAS.reset();
    AREAS.release_drivers();
    SetCfgOutput(nullptr);
    AFILE = nullptr;
    CFG = nullptr;
    GRP = nullptr;
  }
  void reset() {
    ResetCfgDefaults(cfg, bench_dir().string() + "/");
    AREAS.reset();
    AREAS.release_drivers();
    ResetAreaDefState();
    ResetCfgReader();
    CfgResetGroupState();
    CfgDependencies().clear();
    af.echo_list.free_all();
  }
};

uint64_t g_count = 0;

// Writes every sample of 10,000 areas once; gives the file that holds the
// areas of `name`.
fs::path sample(const char* name) {
  static const bool written = [] {
    fs::create_directories(bench_dir());
    write(bench_dir() / "areas.bbs", areas_bbs(10000));
    write(bench_dir() / "fastecho.cfg", fastecho_cfg(10000));
    squish_cfg(bench_dir(), 10000);
    maximus_site(bench_dir(), 10000);
    return true;
  }();
  (void)written;
  const std::string n = name;
  return bench_dir() / (n == "squish.cfg" ? "echoes.cfg" : n);
}

void BM_Cat(benchmark::State& state, const char* name) {
  const fs::path file = sample(name);
  for (auto _ : state) {
    pid_t pid;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("cat"), const_cast<char*>(file.c_str()), nullptr};
    if (posix_spawn(&pid, "/bin/cat", &actions, nullptr, argv, environ) != 0) state.SkipWithError("no cat");
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
  }
}
BENCHMARK_CAPTURE(BM_Cat, areas_bbs, "areas.bbs")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cat, fastecho_cfg, "fastecho.cfg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cat, squish_cfg, "squish.cfg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Cat, marea_dat, "marea.dat")->Unit(benchmark::kMillisecond);

void BM_ReadWholeFile(benchmark::State& state, const char* name) {
  const fs::path file = sample(name);
  std::vector<char> buf(65536);
  for (auto _ : state) {
    const int fd = open(file.c_str(), O_RDONLY);
    size_t total = 0;
    for (ssize_t n; (n = read(fd, buf.data(), buf.size())) > 0;) total += static_cast<size_t>(n);
    close(fd);
    benchmark::DoNotOptimize(total);
  }
}
BENCHMARK_CAPTURE(BM_ReadWholeFile, areas_bbs, "areas.bbs")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadWholeFile, fastecho_cfg, "fastecho.cfg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadWholeFile, squish_cfg, "squish.cfg")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReadWholeFile, marea_dat, "marea.dat")->Unit(benchmark::kMillisecond);

void BM_DecodeIntoCountingSink(benchmark::State& state, const char* program) {
  const std::string p = program;
  sample("areas.bbs");
  Compile c;
  for (auto _ : state) {
    c.reset();
    FillAreafileSettings(c.af);
    c.af.area_sink = [](AreaDef&) { ++g_count; };
    g_count = 0;
    std::string text = p == "AreasBBS" ? (bench_dir() / "areas.bbs").string() : bench_dir().string();
    if (p == "AreasBBS")
      c.af.read_areasbbs(text.data());
    else if (p == "FastEcho")
      c.af.read_fastecho(text.data());
    else if (p == "Squish")
      c.af.read_squish(text.data());
    else
      c.af.read_maximus(text.data());
  }
  if (g_count < 10000) state.SkipWithError("areas were lost");
}
BENCHMARK_CAPTURE(BM_DecodeIntoCountingSink, areas_bbs, "AreasBBS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeIntoCountingSink, fastecho_cfg, "FastEcho")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeIntoCountingSink, squish_cfg, "Squish")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DecodeIntoCountingSink, marea_dat, "Maximus")->Unit(benchmark::kMillisecond);

// The compile of one configuration line against the same areas as lines.
void BM_Compile(benchmark::State& state, const char* what) {
  sample("areas.bbs");
  const std::string kind = what;
  const std::string text = kind == "lines"      ? area_lines(10000)
                           : kind == "AreasBBS" ? "AREAFILE AreasBBS " + (bench_dir() / "areas.bbs").string() + "\n"
                                                : "AREAFILE " + kind + " " + bench_dir().string() + "\n";
  write(bench_dir() / "KESTRO.CFG", "ADDRESS 2:280/1\n" + text);
  Compile c;
  for (auto _ : state) {
    c.reset();
    ReadCfgFile((bench_dir() / "KESTRO.CFG").c_str());
  }
  if (AREAS.count() < 10000) state.SkipWithError("areas were lost");
}
BENCHMARK_CAPTURE(BM_Compile, area_lines, "lines")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compile, areas_bbs, "AreasBBS")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compile, fastecho_cfg, "FastEcho")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compile, squish_cfg, "Squish")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Compile, marea_dat, "Maximus")->Unit(benchmark::kMillisecond);

void BM_FrontDoorFoldersFindTheirTags(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const fs::path dir = bench_dir() / ("fd" + std::to_string(n));
  frontdoor_site(dir, n);
  write(bench_dir() / "KESTRO.CFG",
        "ADDRESS 2:280/1\nAREAFILE FrontDoor " + dir.string() + " " + (dir / "areas.bbs").string() + "\n");
  Compile c;
  for (auto _ : state) {
    c.reset();
    ReadCfgFile((bench_dir() / "KESTRO.CFG").c_str());
  }
  const Area* last = AREAS.count() ? AREAS.area_at(AREAS.count() - 1) : nullptr;
  if (AREAS.count() != static_cast<uint32_t>(n) || !last ||
      last->driver->echo_id() != "FOLDER." + std::to_string(n - 1))
    state.SkipWithError("folders went without their tags");
}
BENCHMARK(BM_FrontDoorFoldersFindTheirTags)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
