// libFuzzer target: a translation table file of hostile bytes is compiled
// into the translation image. Nothing may crash, read or write out of
// bounds, and the image always holds exactly one record of its kind.
//
// Input: one byte (even: a character-set table, odd: an escape table), then
// the table file's contents.
// fuzz-max-len: 16384
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/kestro_cfg.h"
#include "config/xlat_compiler.h"

namespace {

std::string g_dir;
KestroCfg g_cfg;

void setup() {
  char tmpl[] = "/tmp/ktr_xlat_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_dir = std::string(tmpl) + "/";
  static std::string dir = tmpl;
  std::atexit([] { std::filesystem::remove_all(dir); });
  ResetCfgDefaults(g_cfg, g_dir);
  CFG = &g_cfg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) setup();
  if (size < 1) return 0;
  const std::string table = g_dir + "table.txt";
  {
    std::ofstream out(table, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
  }
  const bool escape = data[0] & 1;
  g_cfg.xlat_tables.clear();
  g_cfg.xlat_escapes.clear();
  (escape ? g_cfg.xlat_escapes : g_cfg.xlat_tables).push_back(XlatEntry{"A", "B", table, 0});
  if (!CompileXlat()) std::abort();
  const auto written = std::filesystem::file_size(g_dir + "kestxlat.kso");
  if (written != (escape ? kXlatEscapeRecordSize : kXlatTableRecordSize)) std::abort();
  return 0;
}
