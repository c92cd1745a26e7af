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
#include <fstream>
#include <string>

#include "foundation/util/app_hooks.h"
#include "foundation/util/ktag.h"
#include "foundation/util/le_bytes.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/pcboard/pcb_area.h"

namespace {

std::string g_dir;

void no_exit(int) {}
int give_up(uint32_t attempt, int, const char*) { return attempt == 0 ? 1 : 0; }

void put(const std::string& path, const void* data, size_t n) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), std::streamsize(n));
}

void setup() {
  char tmpl[] = "/tmp/ktr_pcboard_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_dir = tmpl;
  static std::string dir = tmpl;
  std::atexit([] { std::filesystem::remove_all(dir); });
  app_hooks().error_exit = no_exit;
  app_hooks().retry_locked_file = give_up;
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
  put(g_dir + "/pcboard.dat", dat.data(), dat.size());
  const std::string msgs = g_dir + "/conf";
  const std::string files[] = {g_dir + "/cnames.@@@", g_dir + "/users", g_dir + "/users.inf",
                               msgs + ".idx", msgs};
  size_t pos = 18;
  for (int i = 0; i < 5; ++i) {
    size_t n = i == 4 ? size - pos : std::min<size_t>(le_get32(data + 2 + 4 * i), size - pos);
    put(files[i], data + pos, n);
    pos += n;
  }
  PcbInit(g_dir.c_str(), -1);
  if (!PcbWideState()) return 0;
  PcbArea area;
  KTag list, pm;
  area.strings = {"FUZZ", "", msgs};
  area.area_kind = (data[0] & 2) ? AREA_NET : (data[0] & 4) ? AREA_LOCAL : AREA_ECHO;
  area.msgbase_type = MT_PCBOARD;
  area.board = data[1];
  area.msgno_list = &list;
  area.pm_list = &pm;
  PcbWideOpen();
  area.scan_area_pm();
  PcbWideClose();
  area.scan_area();
  area.open();
  uint32_t n = list.count() < 32 ? list.count() : 32;
  for (uint32_t p = 1; p <= n; ++p) {
    KMsg m{};
    m.msgno = list.at(p);
    if (area.load_msg(&m)) {
      if (p == 1) area.save_msg(KMSG_KEEP, &m);
      if (p == 2) area.save_hdr(KMSG_KEEP, &m);
      if (p == 3) area.del_msg(&m);
    }
    kmsg_reset(m);
    m.msgno = list.at(p);
    area.dump_lines(&m);
    kmsg_reset(m);
  }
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
