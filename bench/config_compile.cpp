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
#include "config/keyword_handlers.h"
#include "config/kestro_cfg.h"
#include "foundation/util/grp.h"

namespace {

std::string write_config(const std::filesystem::path& dir, int areas) {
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
  return (dir / "KESTRO.CFG").string();
}

void BM_CompileAreaLines(benchmark::State& state) {
  const int areas = static_cast<int>(state.range(0));
  const auto dir = std::filesystem::temp_directory_path() / "ktr_bench_config_compile";
  const std::string file = write_config(dir, areas);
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
BENCHMARK(BM_CompileAreaLines)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
