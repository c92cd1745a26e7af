// Quick install as start-up runs it, for the tests: the globals made as at
// start-up, then the halves of quick install around the compile.
// Usage: install_demo MODE HOME [INSTALL_DIR]
//
//   detect  InstallDetect only.
//   full    InstallDetect, ReadConfig, InstallPrompt; when the install is
//           not completed, "\n*** INSTALL NOT COMPLETED ***\n" and the
//           configuration file is deleted, as start-up does. Then "areas:"
//           and the echo ids of the area list, and "done".
//   no-open as full, but a directory stands in the configuration file's
//           place when the questions begin, so it cannot be opened.
//   full-disk as full, but no file may grow from then on (a full disk).
// The main configuration file is HOME/kestro.cfg.
#include <signal.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/area_list.h"
#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/config_image.h"
#include "config/edit_settings.h"
#include "config/kareafile.h"
#include "config/kestro_cfg.h"
#include "config/keyword_handlers.h"
#include "config/quick_install.h"
#include "config/qwk.h"
#include "foundation/util/grp.h"
#include "foundation/util/paths.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  const std::string mode = argv[1];
  std::string home = argv[2];
  if (home.back() != '/') home += '/';
  const char* dir = argc > 3 ? argv[3] : "";
  static KestroCfg cfg;
  ResetCfgDefaults(cfg, home);
  cfg.cfg_file = "kestro.cfg";
  CFG = &cfg;
  static KestroCfgEdit edit;
  static Grp grp(53, 81);
  static Qwk qwk;
  static kareafile af;
  EDIT = &edit;
  GRP = &grp;
  QWK = &qwk;
  af.install_importers();
  AFILE = &af;
  CfgOptions.quiet = 1;

  InstallDetect(dir);
  if (mode == "detect") {
    std::fflush(stdout);
    return 0;
  }
  int force = 0;
  ReadConfig(&force);
  const std::string cfg_path = CfgFullPath(cfg.cfg_file.c_str());
  if (mode == "no-open") {
    std::filesystem::remove(cfg_path);
    std::filesystem::create_directory(cfg_path);
  } else if (mode == "full-disk") {
    signal(SIGXFSZ, SIG_IGN);
    rlimit r{};
    getrlimit(RLIMIT_FSIZE, &r);
    r.rlim_cur = static_cast<rlim_t>(std::filesystem::file_size(cfg_path));
    setrlimit(RLIMIT_FSIZE, &r);
  }
  if (InstallPrompt() != 0) {
    std::printf("\n*** INSTALL NOT COMPLETED ***\n");
    std::remove(CfgFullPath(cfg.cfg_file.c_str()).c_str());
  } else {
    WriteConfig();
  }
  std::printf("\nareas:");
  for (uint32_t i = 0; i < AREAS.count(); ++i) std::printf(" %s", AREAS.area_at(i)->driver->echo_id().c_str());
  std::printf("\ndone\n");
  std::fflush(stdout);
  return 0;
}
