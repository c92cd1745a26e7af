// A fresh configuration compile for one test: its own home directory with
// the files a test writes, a zeroed record, an empty area list and group
// table, editor settings and QWK settings, and the reader's messages
// captured.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "config/area_defs.h"
#include "config/area_list.h"
#include "config/cfg_reader.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "config/keyword_handlers.h"
#include "config/qwk.h"
#include "foundation/util/grp.h"

class CfgEnv {
 public:
  CfgEnv() {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("ktr_cfg_" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    ResetCfgDefaults(cfg, dir.string() + "/");
    CFG = &cfg;
    GRP = &grp;
    EDIT = &edit;
    QWK = &qwk;
    AREAS.reset();
    AREAS.types_in_use = 0;
    AREAS.search_text.clear();
    ResetAreaDefState();
    ResetCfgReader();
    CfgResetGroupState();
    CfgDependencies().clear();
    CfgOptions = CfgReaderOptions{};
    output().clear();
    beeps() = 0;
    SetCfgOutput([](const char* t) { output() += t; });
    SetCfgBeep([] { ++beeps(); });
  }
  ~CfgEnv() {
    AREAS.reset();
    SetCfgOutput(nullptr);
    SetCfgBeep(nullptr);
    CFG = nullptr;
    GRP = nullptr;
    EDIT = nullptr;
    QWK = nullptr;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  CfgEnv(const CfgEnv&) = delete;
  CfgEnv& operator=(const CfgEnv&) = delete;

  static std::string& output() {
    static std::string s;
    return s;
  }
  static int& beeps() {
    static int n = 0;
    return n;
  }

  // Writes a file of the home directory byte for byte; returns its path.
  std::string write(const std::string& name, const std::string& text) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Writes KESTRO.CFG and compiles it.
  int compile(const std::string& text) {
    write("KESTRO.CFG", text);
    return ReadCfgFile("KESTRO.CFG");
  }
  // The echo ids of the area list in list order, blank-separated.
  static std::string echo_ids() {
    std::string s;
    for (uint32_t i = 0; i < AREAS.count(); ++i) {
      if (i) s += ' ';
      s += AREAS.area_at(i)->driver->echo_id();
    }
    return s;
  }

  std::filesystem::path dir;
  KestroCfg cfg;
  Grp grp{53, 81};
  KestroCfgEdit edit;
  Qwk qwk;
};
