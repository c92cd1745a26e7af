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
#include <string>

#include "foundation/util/ktag.h"
#include "fuzz/driver_fuzz.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/jam/jam_area.h"

namespace {

std::string g_base;

void setup() {
  const std::string dir = ktr_fuzz::start_driver_fuzzing("jam");
  g_base = dir + "/area";
  kmb_settings.user_names = {"Sysop Name", "Other Name"};
  kmb_settings.pm_mode = 2;
  kmb_settings.max_msg_size = 65536;
  JamInit(dir.c_str(), 0);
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
    ktr_fuzz::put_file(g_base + exts[i], data + pos, n);
    pos += n;
  }
  JamArea area;
  KTag list, pm;
  ktr_fuzz::set_up_area(area, list, pm, g_base, MT_JAM, (data[16] & 1) ? AREA_NET : AREA_ECHO);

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
  ktr_fuzz::save_with(area, fresh, "hi\r", KMSG_NEW);
  kmsg_reset(fresh);
  area.lastread_index = list.count();
  if (area.refcount) area.close();
  return 0;
}
