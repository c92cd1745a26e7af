// libFuzzer target: a JAM base made of hostile bytes is opened, scanned,
// loaded, dumped and saved back through the driver. Nothing may crash, leak
// or read out of bounds, whatever the files hold.
//
// Input: four little-endian uint32 lengths (".jhr", ".jdx", ".jlr", ".jdt"),
// one byte of area kind, then the file contents in that order (each cut to
// what is left; whatever remains goes to ".jdt").
// fuzz-max-len: 8192
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "foundation/util/app_hooks.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/jam/jam_area.h"

namespace {

std::string g_base;

void no_exit(int) {}
int give_up(uint32_t attempt, int, const char*) { return attempt == 0 ? 1 : 0; }

void put(const std::string& path, const uint8_t* data, size_t n) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(n));
}

void setup() {
  char tmpl[] = "/tmp/ktr_jam_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_base = std::string(tmpl) + "/area";
  static std::string dir = tmpl;
  std::atexit([] { std::filesystem::remove_all(dir); });
  app_hooks().error_exit = no_exit;
  app_hooks().retry_locked_file = give_up;
  kmb_settings.user_names = {"Sysop Name", "Other Name"};
  kmb_settings.pm_mode = 2;
  kmb_settings.max_msg_size = 65536;
  JamInit(tmpl, 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_base.empty()) setup();
  if (size < 17) return 0;
  const char* exts[] = {".jhr", ".jdx", ".jlr", ".jdt"};
  size_t pos = 17;
  for (int i = 0; i < 4; ++i) {
    uint32_t want = get_le32(data + 4 * i);
    size_t n = i == 3 ? size - pos : std::min<size_t>(want, size - pos);
    put(g_base + exts[i], data + pos, n);
    pos += n;
  }
  JamArea area;
  KTag list, pm;
  area.strings = {"FUZZ", "", g_base};
  area.area_kind = (data[16] & 1) ? AREA_NET : AREA_ECHO;
  area.msgbase_type = MT_JAM;
  area.msgno_list = &list;
  area.pm_list = &pm;

  area.scan_area_pm();
  area.open();
  uint32_t n = list.count() < 32 ? list.count() : 32;
  for (uint32_t p = 1; p <= n; ++p) {
    KMsg m{};
    m.msgno = list.at(p);
    if (area.load_msg(&m)) {
      if (p == 1) area.save_msg(KMSG_KEEP, &m);
      if (p == 2) area.save_hdr(KMSG_KEEP, &m);
    }
    area.dump_lines(&m);
    kmsg_reset(m);
  }
  KMsg fresh{};
  fresh.text = kmsg_alloc_text(8);
  std::memcpy(fresh.text, "hi\r", 3);
  area.save_msg(KMSG_NEW, &fresh);
  kmsg_reset(fresh);
  area.lastread_index = list.count();
  if (area.refcount) area.close();
  return 0;
}
