// libFuzzer target: a hostile key file read as start-up reads it, then
// every macro played the way the screens play them: each everywhere macro's
// key pressed (its hot key runs inside the key reader), and each screen
// macro run, with every key it plays that its screen does not bind run as a
// macro again. Macros that play themselves or each other, however deep,
// must end; nothing may crash, read out of bounds, leak or loop.
//
// Input: one byte of switches (bit 0: the default-keys switch off), then
// the key file's bytes.
// fuzz-max-len: 16384
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "config/cfg_reader.h"
#include "config/kestro_cfg.h"
#include "config/key_bindings.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "platform/console.h"

namespace {

std::string g_dir;

// Takes the waiting keys. A key from the terminal (the headless console's
// Esc, once a hot key took the last waiting key) ends it: no key was typed.
void drain() {
  while (kkbd.queue_head) {
    kbd_read(0);
    if (!kkbd.last_from_queue) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char tmpl[] = "/tmp/ktr_keys_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_dir = tmpl;
  std::atexit([] { std::filesystem::remove_all(g_dir); });
  SetCfgOutput([](const char*) {});
  SetCfgBeep([] {});
  if (!platform::console().open(platform::ConsoleKind::kHeadless, 25, 80)) std::abort();
  kvid.start(platform::ConsoleKind::kHeadless);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::ofstream(g_dir + "/KESTKEYS.CFG", std::ios::binary)
      .write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
  static KestroCfg cfg;
  ResetCfgDefaults(cfg, g_dir + "/");
  CFG = &cfg;
  ResetCfgReader();
  ReadKeys(1, (data[0] & 1) ? 0 : 1);
  drain();  // the start-up macros
  const std::vector<KeyMacro> macros = cfg.key_macros;
  for (const KeyMacro& m : macros) {
    if (m.category == KC_NONE) {
      kbd_stuff(m.key);
      drain();
      continue;
    }
    const KeyTable* table = KeyTableOf(m.category);
    if (!table || !RunMacro(m.key, m.category)) continue;
    while (kkbd.queue_head) {
      const kkey k = kbd_read(0);
      if (!kkbd.last_from_queue) break;
      if (!LookupKey(*table, kbd_key_tolower(k))) RunMacro(k, m.category);
    }
  }
  kbd_clear_stuffed();
  kbd_free_hotkeys();
  kkbd = KKbd{};
  CFG = nullptr;
  return 0;
}
