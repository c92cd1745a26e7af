// What the area-file importer fuzz targets share: hostile bytes become the
// files of one program's directory, and the importer reads them into a
// fresh configuration and area list. Nothing may crash, leak, read out of
// bounds or loop, whatever the files hold.
//
// Input: one byte of switches (the target says what its bits choose), then
// one little-endian uint32 length per file of the target, then the file
// contents in that order, each cut to what is left; the last file takes
// the rest. A length with its top bit set leaves that file out altogether.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "config/area_defs.h"
#include "config/area_list.h"
#include "config/areafile_settings.h"
#include "config/cfg_reader.h"
#include "config/kareafile.h"
#include "config/kestro_cfg.h"
#include "foundation/util/app_hooks.h"

namespace importer_fuzz {

inline std::string& dir() {
  static std::string d;
  return d;
}

inline void setup() {
  char tmpl[] = "/tmp/ktr_importer_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  dir() = tmpl;
  std::atexit([] { std::filesystem::remove_all(dir()); });
  app_hooks().error_exit = [](int) {};
  SetCfgOutput([](const char*) {});
}

// Runs `read` over the files named `names` (below the directory; their
// folders must exist), with `args` behind the directory on the line ("{dir}"
// in it stands for the directory).
template <class Read>
int run(const uint8_t* data, size_t size, const std::vector<const char*>& names, Read read,
        const std::string& args) {
  if (dir().empty()) setup();
  const size_t head = 1 + 4 * names.size();
  if (size < head) return 0;
  size_t pos = head, i = 0;
  for (const char* name : names) {
    uint32_t want;
    std::memcpy(&want, data + 1 + 4 * i, 4);
    const bool last = ++i == names.size();
    if (want & 0x80000000u) {
      std::filesystem::remove(dir() + "/" + name);
      continue;
    }
    const size_t n = last ? size - pos : std::min<size_t>(want, size - pos);
    std::ofstream(dir() + "/" + name, std::ios::binary).write(reinterpret_cast<const char*>(data + pos),
                                                              static_cast<std::streamsize>(n));
    pos += n;
  }
  static KestroCfg cfg;
  ResetCfgDefaults(cfg, dir() + "/");
  CFG = &cfg;
  AREAS.reset();
  ResetAreaDefState();
  ResetCfgReader();
  CfgDependencies().clear();
  CfgDependencies().shrink_to_fit();
  kareafile af;
  AFILE = &af;
  FillAreafileSettings(af);
  std::string text = dir() + " " + args;
  for (size_t at = text.find("{dir}"); at != std::string::npos; at = text.find("{dir}"))
    text.replace(at, 5, dir());
  read(af, text.data());
  AREAS.reset();
  AREAS.release_drivers();
  AFILE = nullptr;
  return 0;
}

template <class Read>
int run(const uint8_t* data, size_t size, std::initializer_list<const char*> names, Read read,
        const std::string& args) {
  return run(data, size, std::vector<const char*>(names), read, args);
}

}  // namespace importer_fuzz
