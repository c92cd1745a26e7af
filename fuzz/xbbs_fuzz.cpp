// libFuzzer target: an AdeptXBBS installation made of hostile bytes (the
// area's four files, Users and one personal-mail file) is started, scanned,
// opened, every message loaded and dumped, one rewritten longer and one
// shorter, one deleted, a new one saved to a user of Users and marked
// received again. Nothing may crash, leak, read out of bounds or write a
// record the loader cannot read back.
//
// Input: one byte whose bit 0 makes the area netmail, the lengths of
// ".Data", ".Index", ".Text", "Users" and "Personal_Mail/Sysop One" as
// little-endian uint32, then their contents and, with whatever remains,
// ".LMR" (each cut to what is left).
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
#include "msgbase/xbbs/xbbs_area.h"

namespace {

std::string g_dir;

void setup() {
  g_dir = ktr_fuzz::start_driver_fuzzing("xbbs");
  std::filesystem::create_directory(g_dir + "/personal_mail");
  kmb_settings.user_names = {"Sysop One"};
  kmb_settings.max_msg_size = 65536;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (g_dir.empty()) setup();
  const size_t head = 1 + 5 * 4;
  if (size < head) return 0;
  const std::string base = g_dir + "/area";
  const std::string names[6] = {base + ".data", base + ".index", base + ".text",
                                g_dir + "/users", g_dir + "/personal_mail/Sysop One", base + ".lmr"};
  size_t pos = head;
  for (int i = 0; i < 6; ++i) {
    size_t n = i == 5 ? size - pos
                      : std::min<size_t>(get_le32(data + 1 + 4 * i), size - pos);
    ktr_fuzz::put_file(names[i], data + pos, n);
    pos += n;
  }
  XbbsInit(g_dir.c_str(), -1);
  {
    XbbsArea area;
    KTag list, pm;
    ktr_fuzz::set_up_area(area, list, pm, base, MT_XBBS, (data[0] & 1) ? AREA_NET : AREA_ECHO, 1);

    area.scan_area_pm();
    area.open();
    char name[36] = "s*";
    area.user_lookup(name);
    const uint32_t n = list.count() < 32 ? list.count() : 32;
    for (uint32_t p = 1; p <= n; ++p) ktr_fuzz::load_and_dump(area, p);
    KMsg m{};
    m.msgno = 1;
    if (area.load_msg(&m)) {
      const std::string text = m.text;
      std::strcpy(m.msgid, "2:345/6 1a2b3c4d");
      ktr_fuzz::save_with(area, m, text + "a longer text that has to move\r", KMSG_KEEP);
      ktr_fuzz::save_with(area, m, text.substr(0, text.size() / 2), KMSG_KEEP);
      kmsg_reset(m);
      m.msgno = 1;
      if (area.data && area.data->data.is_open() && area.load_msg(&m) != 1) std::abort();
    }
    kmsg_reset(m);
    m.msgno = list.count();
    m.attr.word[1] = ATTR1_DEL;
    area.del_msg(&m);
    KMsg fresh{};
    std::strcpy(fresh.to_name, "sysop one");
    ktr_fuzz::save_with(area, fresh, "hi\r", KMSG_NEW);
    fresh.attr.word[0] |= ATTR_RCV;
    if (fresh.msgno) area.save_hdr(KMSG_KEEP, &fresh);
    kmsg_reset(fresh);
    area.lastread_index = list.count();
    if (area.refcount) area.close();
  }
  XbbsExit();
  return 0;
}
