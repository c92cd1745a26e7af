// libFuzzer target: a PCBoard installation made of hostile bytes is
// started, a conference of it scanned, opened, loaded, dumped and saved
// into. Nothing may crash, leak or read out of bounds.
//
// Input: one byte (bit 0: lines end in 0xE3; bit 1: a netmail area; bit 2:
// a local area), one byte of conference number, four little-endian uint32
// lengths (the conference list, USERS, USERS.INF, the conference's index),
// then those files in that order (each cut to what is left); whatever
// remains is the conference's message file. PCBOARD.DAT is the target's.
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
#include "msgbase/pcboard/pcb_area.h"

namespace {

std::string g_dir;

void setup() {
  g_dir = ktr_fuzz::start_driver_fuzzing("pcboard");
  kmb_settings.user_names = {"Sysop One", "Other Alias"};
  kmb_settings.pm_mode = 2;
  kmb_settings.max_msg_size = 65536;
  unsetenv("PCBOARD");
  // The paths the conference list names are hostile too: the target ignores
  // them and keeps its conference where it put it.
  PcbSetBoardSync(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) setup();
  if (size < 18) return 0;
  const bool e3 = data[0] & 1;
  std::string dat;
  for (int line = 1; line <= 208; ++line)
    dat += line == 29    ? "users\r\n"
           : line == 31  ? "cnames\r\n"
           : line == 180 ? "users.inf\r\n"
           : line == 208 ? std::string(e3 ? "0" : "1") + "\r\n"
                         : "x\r\n";
  ktr_fuzz::put_file(g_dir + "/pcboard.dat", reinterpret_cast<const uint8_t*>(dat.data()), dat.size());
  const std::string msgs = g_dir + "/conf";
  const std::string files[] = {g_dir + "/cnames.@@@", g_dir + "/users", g_dir + "/users.inf",
                               msgs + ".idx", msgs};
  size_t pos = 18;
  for (int i = 0; i < 5; ++i) {
    size_t n = i == 4 ? size - pos : std::min<size_t>(get_le32(data + 2 + 4 * i), size - pos);
    ktr_fuzz::put_file(files[i], data + pos, n);
    pos += n;
  }
  PcbInit(g_dir.c_str(), -1);
  if (!PcbWideState()) return 0;
  PcbArea area;
  KTag list, pm;
  ktr_fuzz::set_up_area(area, list, pm, msgs, MT_PCBOARD,
                        (data[0] & 2) ? AREA_NET : (data[0] & 4) ? AREA_LOCAL : AREA_ECHO, data[1]);
  PcbWideOpen();
  area.scan_area_pm();
  PcbWideClose();
  area.scan_area();
  area.open();
  ktr_fuzz::load_save_and_dump_first(area, list);
  KMsg fresh{};
  std::strcpy(fresh.to_name, "Sysop One");
  fresh.attr.word[0] = ATTR_UNS | ATTR_CRA;
  fresh.text = kmsg_alloc_text(400);
  std::memset(fresh.text, 'x', 399);
  fresh.text[100] = '\r';
  area.save_msg(KMSG_NEW, &fresh);
  kmsg_reset(fresh);
  area.lastread_index = list.count();
  if (area.refcount) area.close();
  PcbExit();
  return 0;
}
