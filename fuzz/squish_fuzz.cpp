// libFuzzer target: a Squish base made of hostile bytes is scanned, opened,
// every message loaded and dumped, one rewritten, one deleted and a new one
// saved through the driver. Nothing may crash, leak, read out of bounds or
// loop (a chain running in a circle shows as a time-out).
//
// Input: one byte whose low two bits are the frame reuse mode, the lengths
// of ".sqd" and ".sqi" as little-endian uint32, then the contents of ".sqd",
// ".sqi" and, with whatever remains, ".sql" (each cut to what is left).
// fuzz-max-len: 8192
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/util/ktag.h"
#include "fuzz/driver_fuzz.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/squish/squish_area.h"

namespace {

std::string g_base;

void setup() {
  g_base = ktr_fuzz::start_driver_fuzzing("squish") + "/area";
  kmb_settings.user_names = {"Sysop Name", "Other Name"};
  kmb_settings.pm_mode = 2;
  kmb_settings.max_msg_size = 65536;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_base.empty()) setup();
  if (size < 9) return 0;
  SquishInit("", 0, data[0] & 4, data[0] & 3);
  size_t pos = 9;
  const char* exts[] = {".sqd", ".sqi", ".sql"};
  for (int i = 0; i < 3; ++i) {
    size_t n = i == 2 ? size - pos : std::min<size_t>(get_le32(data + 1 + 4 * i), size - pos);
    ktr_fuzz::put_file(g_base + exts[i], data + pos, n);
    pos += n;
  }
  {
    SquishArea area;
    KTag list, pm;
    ktr_fuzz::set_up_area(area, list, pm, g_base, MT_SQUISH, (data[0] & 8) ? AREA_NET : AREA_ECHO);

    area.scan_area_pm();
    area.open();
    uint32_t n = list.count() < 32 ? list.count() : 32;
    uint32_t first = list.at(1), last = list.at(list.count());
    for (uint32_t p = 1; p <= n; ++p) ktr_fuzz::load_and_dump(area, list.at(p));
    KMsg m{};
    m.msgno = first;
    if (area.load_msg(&m)) {
      ktr_fuzz::save_with(area, m, std::string(m.text) + "a longer text that has to move\r", KMSG_KEEP);
    }
    kmsg_reset(m);
    m.msgno = last;
    area.del_msg(&m);
    KMsg fresh{};
    ktr_fuzz::save_with(area, fresh, "hi\r", KMSG_NEW);
    kmsg_reset(fresh);
    area.lastread_index = list.count();
    if (area.refcount) area.close();
  }
  SquishExit();
  return 0;
}
