// libFuzzer target: a hostile main configuration text compiled as start-up
// compiles it (conditions, INCLUDE and AREAFILE lines with the importers
// installed, groups, areas, addresses, every keyword), then the settings
// completed. Nothing may crash, read out of bounds, leak, loop or take
// memory without bound; its own INCLUDE is refused, and what it names
// elsewhere is only read.
//
// Input: the configuration file's bytes.
// fuzz-max-len: 16384
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/area_defs.h"
#include "config/area_list.h"
#include "config/cfg_reader.h"
#include "config/config_image.h"
#include "config/edit_settings.h"
#include "config/kareafile.h"
#include "config/kestro_cfg.h"
#include "config/keyword_handlers.h"
#include "config/qwk.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/grp.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"

namespace {

std::string g_dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/ktr_config_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_dir = tmpl;
  std::atexit([] { std::filesystem::remove_all(g_dir); });
  SetCfgOutput([](const char*) {});
  SetCfgBeep([] {});
  app_hooks().error_exit = [](int) {};
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(g_dir + "/kestro.cfg", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  KestroCfg cfg;
  KestroCfgEdit edit;
  Grp grp{53, 81};
  Qwk qwk;
  kareafile af;
  af.install_importers();
  ResetCfgDefaults(cfg, g_dir + "/");
  cfg.cfg_file = "kestro.cfg";
  CFG = &cfg;
  EDIT = &edit;
  GRP = &grp;
  QWK = &qwk;
  AFILE = &af;
  CfgOptions = CfgReaderOptions{};
  int force = 1;
  ReadConfig(&force);
  AREAS.reset();
  AREAS.release_drivers();
  AREAS.types_in_use = 0;
  grp.set_file(nullptr);
  if (GroupFile.isopen()) GroupFile.fclose();
  CfgDiscardGroupImage();
  CfgResetGroupState();
  FreeConfigDependencies();
  clear_drive_map();
  CFG = nullptr;
  EDIT = nullptr;
  GRP = nullptr;
  QWK = nullptr;
  AFILE = nullptr;
  return 0;
}
