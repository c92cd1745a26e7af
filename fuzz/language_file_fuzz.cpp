// libFuzzer target: a hostile language file compiled as start-up compiles
// it, its compiled file written, then loaded back as the next start loads
// it. Every text that ends up in a slot must fit its slot (the conversions
// of its default, no field wider than a line), whichever way it came in;
// nothing may crash, read out of bounds or leak.
//
// Input: the language file's bytes.
// fuzz-max-len: 16384
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/cfg_reader.h"
#include "config/kestro_cfg.h"
#include "config/language.h"
#include "foundation/util/kdir.h"

namespace {

std::string g_dir;

void check_every_slot() {
  for (const LangIdEntry& e : kLangIdTable)
    if (!LangTextFits(e.slot, (*LANG)[e.slot])) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/ktr_lang_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_dir = tmpl;
  std::atexit([] { std::filesystem::remove_all(g_dir); });
  SetCfgOutput([](const char*) {});
  SetCfgBeep([] {});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(g_dir + "/KESTLANG.CFG", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  static KestroCfg cfg;
  ResetCfgDefaults(cfg, g_dir + "/");
  CFG = &cfg;
  ResetCfgReader();
  CfgOptions.old_keywords = size % 2;
  InitLanguage();
  ReadLanguage(1);
  check_every_slot();
  // The next start: the compiled file, loaded while the source keeps its
  // stamp.
  InitLanguage();
  if (ReadLanguage(0) != 0) std::abort();
  check_every_slot();
  CFG = nullptr;
  return 0;
}
