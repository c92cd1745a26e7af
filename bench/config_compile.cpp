// Compiling a configuration with many areas: each definition is checked
// against every listed area for a duplicate, so the look-ups must stay
// hashed for a large list to compile in well under a second.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "config/area_defs.h"
#include "config/area_list.h"
#include "config/cfg_reader.h"
#include "config/kestro_cfg.h"
#include "config/keyword_handlers.h"
#include "foundation/util/grp.h"

namespace {

// `moved` of the areas are defined a second time with a new path.
std::string write_config(const std::filesystem::path& dir, int areas, int moved = 0) {
  std::filesystem::create_directories(dir);
  std::ofstream out(dir / "KESTRO.CFG");
  out << "ADDRESS 2:280/464\nAKA 2:280/465\nAREAEXCLUDE JUNK.*\nAREANEWECHOID OLD.0 NEW.0\n";
  for (int i = 0; i < areas; ++i) {
    if (i % 3 == 0)
      out << "AREADEF ECHO." << i << " \"Echo area number " << i << "\" A Echo Jam /var/spool/fido/jam/echo" << i
          << " . PVT\n";
    else
      out << "AREA FIDO.AREA." << i << " \"Area " << i << "\" J /var/spool/fido/jam/area" << i << "\n";
  }
  for (int i = 0; i < moved; ++i) {
    const int k = i * (areas / moved);
    if (k % 3 == 0)
      out << "AREADEF ECHO." << k << " \"Moved " << k << "\" A Echo Jam /srv/fido/jam/echo" << k << " . PVT\n";
    else
      out << "AREA FIDO.AREA." << k << " \"Moved " << k << "\" J /srv/fido/jam/area" << k << "\n";
  }
  return (dir / "KESTRO.CFG").string();
}

// range(0) areas, range(1) of them redefined with a new path: within 2x of
// the same list without redefinitions.
void BM_CompileAreaLines(benchmark::State& state) {
  const int areas = static_cast<int>(state.range(0));
  const int moved = static_cast<int>(state.range(1));
  const auto dir = std::filesystem::temp_directory_path() / "ktr_bench_config_compile";
  const std::string file = write_config(dir, areas, moved);
  KestroCfg cfg;
  Grp grp(53, 81);
  CFG = &cfg;
  GRP = &grp;
  SetCfgOutput([](const char*) {});
  for (auto _ : state) {
    ResetCfgDefaults(cfg, dir.string() + "/");
    AREAS.reset();
    AREAS.release_drivers();
    ResetAreaDefState();
    ResetCfgReader();
    CfgResetGroupState();
    CfgDependencies().clear();
    ReadCfgFile(file.c_str());
    benchmark::DoNotOptimize(AREAS.count());
  }
  if (AREAS.count() != static_cast<uint32_t>(areas)) state.SkipWithError("areas were lost");
  AREAS.reset();
  AREAS.release_drivers();
  SetCfgOutput(nullptr);
  CFG = nullptr;
  GRP = nullptr;
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CompileAreaLines)
    ->Args({1000, 0})
    ->Args({10000, 0})
    ->Args({16000, 0})
    ->Args({16000, 4000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
