// A configuration site that survives restarts of the program inside one
// test: its own home directory and, per run, a fresh configuration record,
// editor settings, group table and QWK settings, an empty area list and an
// empty dependency list, as start-up makes them. run() does what start-up
// does around the compiled configuration: ReadConfig, the language and key
// compilers, and WriteConfig when anything compiled.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "config/area_defs.h"
#include "config/area_list.h"
#include "config/cfg_reader.h"
#include "config/config_image.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "config/key_bindings.h"
#include "config/keyword_handlers.h"
#include "config/language.h"
#include "config/qwk.h"
#include "foundation/util/grp.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace ktr_test {

class ConfigSite {
 public:
  ConfigSite() : home(dir.path() + "/") {
    SetCfgOutput([](const char* t) { output() += t; });
    SetCfgBeep([] {});
    start();
  }
  ~ConfigSite() {
    stop();
    SetCfgOutput(nullptr);
    SetCfgBeep(nullptr);
  }
  ConfigSite(const ConfigSite&) = delete;
  ConfigSite& operator=(const ConfigSite&) = delete;

  // Everything the compiler prints, since the last start().
  static std::string& output() {
    static std::string s;
    return s;
  }

  // A new run: the globals as InitGlobals makes them.
  void start() {
    stop();
    cfg = std::make_unique<KestroCfg>();
    ResetCfgDefaults(*cfg, home);
    cfg->cfg_file = cfg_name;
    edit = std::make_unique<KestroCfgEdit>();
    grp = std::make_unique<Grp>(53, 81);
    qwk = std::make_unique<Qwk>();
    CFG = cfg.get();
    EDIT = edit.get();
    GRP = grp.get();
    QWK = qwk.get();
    ResetAreaDefState();
    ResetCfgReader();
    CfgResetGroupState();
    CfgOptions = CfgReaderOptions{};
    FreeConfigDependencies();
    output().clear();
  }

  // ReadConfig with the force level given; the level after the call is
  // kept in `force`.
  int read(int level = 0) {
    force = level;
    return ReadConfig(&force);
  }

  // A whole start as start-up makes it: a fresh run, ReadConfig, the
  // language and the keys, WriteConfig when any of them compiled. Returns
  // ReadConfig's result; `wrote` tells whether the image was written.
  int run(int level = 0) {
    start();
    const int compiled = read(level);
    const int lang = ReadLanguage(force);
    const int keys = ReadKeys(force, CFG->default_keys);
    wrote = false;
    write_ok = true;
    if (compiled || lang || keys) {
      wrote = true;
      write_ok = WriteConfig();
    }
    return compiled;
  }

  std::string path(const std::string& name) const { return home + name; }
  std::string image_path() const { return ConfigImagePath(); }
  void write(const std::string& name, const std::string& text) const { write_file(path(name), text); }
  std::string read_bytes_of(const std::string& name) const { return read_file(path(name)); }

  // Sets the last-write time of a file `seconds` from now (whole seconds,
  // as "touch -d" does).
  void touch(const std::string& name, int seconds) const {
    namespace fs = std::filesystem;
    const auto now = fs::file_time_type::clock::now();
    fs::last_write_time(path(name), std::chrono::floor<std::chrono::seconds>(now) + std::chrono::seconds(seconds));
  }

  TempDir dir;
  std::string home;
  std::string cfg_name = "kestro.cfg";
  int force = 0;
  bool wrote = false;
  bool write_ok = true;
  std::unique_ptr<KestroCfg> cfg;
  std::unique_ptr<KestroCfgEdit> edit;
  std::unique_ptr<Grp> grp;
  std::unique_ptr<Qwk> qwk;

 private:
  void stop() {
    AREAS.reset();
    AREAS.release_drivers();
    AREAS.types_in_use = 0;
    if (GRP) GRP->set_file(nullptr);
    if (GroupFile.isopen()) GroupFile.close();
    CfgResetGroupState();
    CFG = nullptr;
    EDIT = nullptr;
    GRP = nullptr;
    QWK = nullptr;
    clear_drive_map();
  }
};

}  // namespace ktr_test
