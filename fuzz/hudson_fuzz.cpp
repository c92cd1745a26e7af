// libFuzzer target: a Hudson or Kestbase base made of hostile bytes is
// started, opened, scanned inside and outside the area-list scan, loaded,
// dumped and saved into. Nothing may crash, leak or read out of bounds.
//
// Input: one byte (bit 0: Kestbase; bit 1: a netmail area), one byte of
// board number, five little-endian uint32 lengths (MSGHDR, MSGIDX,
// MSGTOIDX, MSGINFO, LASTREAD), then those files in that order (each cut to
// what is left); whatever remains is MSGTXT.
// fuzz-max-len: 8192
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "foundation/util/ktag.h"
#include "fuzz/driver_fuzz.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/hudson/hudson_area.h"

namespace {

std::string g_dir;

void setup() {
  g_dir = ktr_fuzz::start_driver_fuzzing("hudson");
  kmb_settings.user_names = {"Sysop One", "Other Alias"};
  kmb_settings.pm_mode = 2;
  kmb_settings.max_msg_size = 65536;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) setup();
  if (size < 22) return 0;
  const bool kest = data[0] & 1;
  const char* ext = kest ? ".dat" : ".bbs";
  for (const auto& e : std::filesystem::directory_iterator(g_dir)) std::filesystem::remove(e.path());
  const char* stems[] = {"msghdr", "msgidx", "msgtoidx", "msginfo", "lastread", "msgtxt"};
  size_t pos = 22;
  for (int i = 0; i < 6; ++i) {
    // Five lengths follow the two flag bytes; the text file takes the rest.
    size_t n = i == 5 ? size - pos : std::min<size_t>(huds_get(data + 2 + 4 * i, 4), size - pos);
    ktr_fuzz::put_file(g_dir + "/" + stems[i] + ext, data + pos, n);
    pos += n;
  }
  ktr_fuzz::put_file(g_dir + "/users" + std::string(ext), nullptr, 0);
  if (kest)
    KestWideInit(g_dir.c_str(), g_dir.c_str(), 0, 0, 0);
  else
    HudsWideInit(g_dir.c_str(), g_dir.c_str(), 0, 4096, 1);
  const HudsLayout& L = kest ? kKestbaseLayout : kHudsonLayout;
  if (!HudsWideState(L)) return 0;
  std::unique_ptr<HudsonArea> area;
  if (kest)
    area = std::make_unique<KestArea>();
  else
    area = std::make_unique<HudsArea>();
  KTag list, pm;
  ktr_fuzz::set_up_area(*area, list, pm, g_dir, L.type, (data[0] & 2) ? AREA_NET : AREA_ECHO, data[1]);

  kest ? KestWideOpenAll() : HudsWideOpenAll();
  area->scan_area_pm();
  kest ? KestWideCloseAll() : HudsWideCloseAll();
  area->scan_area();
  area->open();
  uint32_t n = list.count() < 32 ? list.count() : 32;
  for (uint32_t p = 1; p <= n; ++p) {
    KMsg m{};
    m.msgno = list.at(p);
    if (area->load_msg(&m)) {
      if (p == 1) area->save_msg(KMSG_KEEP, &m);
      if (p == 2) area->save_hdr(KMSG_KEEP, &m);
      if (p == 3) area->del_msg(&m);
    }
    area->dump_lines(&m);
    kmsg_reset(m);
  }
  KMsg fresh{};
  std::strcpy(fresh.to_name, "Sysop One");
  fresh.attr.word[0] = ATTR_UNS;
  fresh.text = kmsg_alloc_text(300);
  std::memset(fresh.text, 'x', 299);
  area->save_msg(KMSG_NEW, &fresh);
  kmsg_reset(fresh);
  if (area->refcount) area->close();
  kest ? KestExit() : HudsExit();
  return 0;
}
