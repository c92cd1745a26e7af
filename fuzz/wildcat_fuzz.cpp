// libFuzzer target: a WildCat! conference made of hostile bytes is scanned,
// opened, every message loaded and dumped, one rewritten longer (it moves)
// and one shorter (in place), one deleted and a new one saved through the
// driver. Nothing may crash, leak, read out of bounds or write a header the
// loader cannot read back.
//
// Input: one byte whose bit 0 makes the area netmail and bits 1-2 the user
// number, the lengths of ".ix" and ".dat" as little-endian uint32, then the
// contents of ".ix", ".dat" and, with whatever remains, ".lrd" (each cut to
// what is left).
// fuzz-max-len: 16384
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "foundation/util/byte_order.h"
#include "foundation/util/ktag.h"
#include "fuzz/driver_fuzz.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/wildcat/wildcat_area.h"

namespace {

std::string g_base;

void setup() {
  g_base = ktr_fuzz::start_driver_fuzzing("wildcat") + "/area";
  kmb_settings.user_names = {"Sysop One"};
  kmb_settings.max_msg_size = 65536;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_base.empty()) setup();
  if (size < 9) return 0;
  WCatInit((data[0] >> 1) & 3);
  size_t pos = 9;
  const char* exts[] = {".ix", ".dat", ".lrd"};
  for (int i = 0; i < 3; ++i) {
    size_t n = i == 2 ? size - pos
                      : std::min<size_t>(get_le32(data + 1 + 4 * i), size - pos);
    ktr_fuzz::put_file(g_base + exts[i], data + pos, n);
    pos += n;
  }
  {
    WCatArea area;
    KTag list, pm;
    ktr_fuzz::set_up_area(area, list, pm, g_base, MT_WILDCAT, (data[0] & 1) ? AREA_NET : AREA_ECHO);

    area.scan_area_pm();
    area.open();
    const uint32_t n = list.count() < 32 ? list.count() : 32;
    const uint32_t first = list.at(1), last = list.at(list.count());
    for (uint32_t p = 1; p <= n; ++p) ktr_fuzz::load_and_dump(area, list.at(p));
    KMsg m{};
    m.msgno = first;
    if (area.load_msg(&m)) {
      const std::string text = m.text;
      ktr_fuzz::save_with(area, m, text + "a longer text that has to move\r", KMSG_KEEP);
      kmsg_reset(m);
      m.msgno = first;
      if (area.load_hdr(&m))
        ktr_fuzz::save_with(area, m, text.substr(0, text.size() / 2), KMSG_KEEP);
      // What was saved reads back.
      kmsg_reset(m);
      m.msgno = first;
      if (area.data && area.data->dat.is_open() && area.load_msg(&m) != 1) std::abort();
    }
    kmsg_reset(m);
    m.msgno = last;
    m.attr.word[1] = ATTR1_DEL;
    area.del_msg(&m);
    KMsg fresh{};
    std::strcpy(fresh.to_name, "All");
    ktr_fuzz::save_with(area, fresh, "hi\r\x01PID: fuzz\r", KMSG_NEW);
    kmsg_reset(fresh);
    area.lastread_index = list.count();
    if (area.refcount) area.close();
  }
  WCatExit();
  return 0;
}
