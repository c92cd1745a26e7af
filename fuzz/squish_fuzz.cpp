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
#include <fstream>
#include <string>

#include "foundation/util/app_hooks.h"
#include "foundation/util/ktag.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/squish/squish_area.h"

namespace {

std::string g_base;

void no_exit(int) {}
int give_up(uint32_t attempt, int, const char*) { return attempt == 0 ? 1 : 0; }

void put(const std::string& path, const uint8_t* data, size_t n) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(n));
}

void setup() {
  char tmpl[] = "/tmp/ktr_squish_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_base = std::string(tmpl) + "/area";
  static std::string dir = tmpl;
  std::atexit([] { std::filesystem::remove_all(dir); });
  app_hooks().error_exit = no_exit;
  app_hooks().retry_locked_file = give_up;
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
    put(g_base + exts[i], data + pos, n);
    pos += n;
  }
  {
    SquishArea area;
    KTag list, pm;
    area.strings = {"FUZZ", "", g_base};
    area.area_kind = (data[0] & 8) ? AREA_NET : AREA_ECHO;
    area.msgbase_type = MT_SQUISH;
    area.msgno_list = &list;
    area.pm_list = &pm;

    area.scan_area_pm();
    area.open();
    uint32_t n = list.count() < 32 ? list.count() : 32;
    uint32_t first = list.at(1), last = list.at(list.count());
    for (uint32_t p = 1; p <= n; ++p) {
      KMsg m{};
      m.msgno = list.at(p);
      area.load_hdr(&m);
      kmsg_reset(m);
      m.msgno = list.at(p);
      area.load_msg(&m);
      area.dump_lines(&m);
      kmsg_reset(m);
    }
    KMsg m{};
    m.msgno = first;
    if (area.load_msg(&m)) {
      std::string longer = std::string(m.text) + "a longer text that has to move\r";
      kmsg_free_text(m.text);
      m.text = kmsg_alloc_text(longer.size() + 1);
      std::memcpy(m.text, longer.data(), longer.size());
      area.save_msg(KMSG_KEEP, &m);
    }
    kmsg_reset(m);
    m.msgno = last;
    area.del_msg(&m);
    KMsg fresh{};
    fresh.text = kmsg_alloc_text(8);
    std::memcpy(fresh.text, "hi\r", 3);
    area.save_msg(KMSG_NEW, &fresh);
    kmsg_reset(fresh);
    area.lastread_index = list.count();
    if (area.refcount) area.close();
  }
  SquishExit();
  return 0;
}
