// libFuzzer target: hostile help files and help sources. The first byte
// chooses what the rest is: even, the compiled help file itself; odd, a
// help source that the help compiler turns into one. Then help is shown for
// the category of the next two bytes, and a user presses the keys the
// bytes after them name (PgDn, PgUp, Enter, letters, Esc...), then Esc. The
// window must neither crash, read out of bounds nor hang.
// fuzz-max-len: 16384
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/cfg_reader.h"
#include "config/help_compiler.h"
#include "config/kestro_cfg.h"
#include "foundation/ui/help_window.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "platform/console.h"

namespace {

std::string g_dir;
KestroCfg g_cfg;

const uint8_t* g_keys = nullptr;
size_t g_key_count = 0;
size_t g_pressed = 0;

constexpr kkey kKeys[] = {0x5100, 0x4900, 0x1C0D, 0x011B, 0x5000, 0x4800, 0x1265, 0x1372,
                          0x314E, 0x3920, 0x3F00, 0x4700, 0x4F00, 0x0F09, 0x1E61, 0x0000};

void user() {
  kkey k = 0x011B;
  if (g_pressed < g_key_count && g_pressed < 64) k = kKeys[g_keys[g_pressed] % 16];
  ++g_pressed;
  kbd_stuff(k ? k : 0x011B);
}

int32_t fast_clock() {
  static int32_t t = 0;
  return t += 10;
}

void setup() {
  char tmpl[] = "/tmp/ktr_help_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_dir = tmpl;
  std::atexit([] { std::filesystem::remove_all(g_dir); });
  platform::console().open(platform::ConsoleKind::kHeadless, 25, 80);
  kvid.start(platform::ConsoleKind::kHeadless);
  ResetCfgDefaults(g_cfg, g_dir + "/");
  CFG = &g_cfg;
  SetCfgOutput([](const char*) {});
  SetCfgBeep([] {});
  kkbd.idle_on = 1;
  kkbd.idle_interval = 0;
  kkbd.idle_callback = user;
  kbd_set_clock(fast_clock);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) setup();
  if (size < 4) return 0;
  const bool source = data[0] & 1;
  const int32_t category = data[1] | data[2] << 8;
  const size_t nkeys = data[3] % 32;
  if (size < 4 + nkeys) return 0;
  g_keys = data + 4;
  g_key_count = nkeys;
  g_pressed = 0;
  const std::string body(reinterpret_cast<const char*>(data + 4 + nkeys), size - 4 - nkeys);
  const std::string name = source ? "KESTHELP.CFG" : "KESTHELP.KSO";
  std::ofstream(g_dir + "/" + name, std::ios::binary | std::ios::trunc) << body;
  if (source) {
    CompileHelp(2);
  } else {
    help_define((g_dir + "/KESTHELP.KSO").c_str(), 0x3B00, 0x1F, 0x17, 0x1E, 0x70, nullptr);
    help_window(0, 0, 23, 79, 0, 1);
  }
  help_set(category);
  help_key_handler();
  help_define(nullptr, 0, 0, 0, 0, 0, nullptr);
  kbd_clear_stuffed();
  kbd_free_hotkeys();
  CfgErrorCount = 0;
  std::filesystem::remove(g_dir + "/KESTHELP.CFG");
  std::filesystem::remove(g_dir + "/KESTHELP.KSO");
  return 0;
}
