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
#include <fstream>
#include <string>

#include "foundation/util/app_hooks.h"
#include "foundation/util/ktag.h"
#include "foundation/util/store_io.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/xbbs/xbbs_area.h"

namespace {

std::string g_dir;

void no_exit(int) {}
int give_up(uint32_t attempt, int, const char*) { return attempt == 0 ? 1 : 0; }

void put(const std::string& path, const uint8_t* data, size_t n) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), std::streamsize(n));
}

void setup() {
  char tmpl[] = "/tmp/ktr_xbbs_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_dir = tmpl;
  std::filesystem::create_directory(g_dir + "/personal_mail");
  std::atexit([] { std::filesystem::remove_all(g_dir); });
  app_hooks().error_exit = no_exit;
  app_hooks().retry_locked_file = give_up;
  kmb_settings.user_names = {"Sysop One"};
  kmb_settings.max_msg_size = 65536;
}

void save_with(XbbsArea& area, KMsg& m, const std::string& text, int mode) {
  kmsg_free_text(m.text);
  m.text = kmsg_alloc_text(text.size() + 1);
  std::memcpy(m.text, text.data(), text.size());
  area.save_msg(mode, &m);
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
                      : std::min<size_t>(uint32_t(store_get_i32(data + 1 + 4 * i)), size - pos);
    put(names[i], data + pos, n);
    pos += n;
  }
  XbbsInit(g_dir.c_str(), -1);
  {
    XbbsArea area;
    KTag list, pm;
    area.strings = {"FUZZ", "", base};
    area.area_kind = (data[0] & 1) ? AREA_NET : AREA_ECHO;
    area.msgbase_type = MT_XBBS;
    area.board = 1;
    area.msgno_list = &list;
    area.pm_list = &pm;

    area.scan_area_pm();
    area.open();
    char name[36] = "s*";
    area.user_lookup(name);
    const uint32_t n = list.count() < 32 ? list.count() : 32;
    for (uint32_t p = 1; p <= n; ++p) {
      KMsg m{};
      m.msgno = p;
      area.load_hdr(&m);
      kmsg_reset(m);
      m.msgno = p;
      area.load_msg(&m);
      area.dump_lines(&m);
      kmsg_reset(m);
    }
    KMsg m{};
    m.msgno = 1;
    if (area.load_msg(&m)) {
      const std::string text = m.text;
      std::strcpy(m.msgid, "2:345/6 1a2b3c4d");
      save_with(area, m, text + "a longer text that has to move\r", KMSG_KEEP);
      save_with(area, m, text.substr(0, text.size() / 2), KMSG_KEEP);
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
    save_with(area, fresh, "hi\r", KMSG_NEW);
    fresh.attr.word[0] |= ATTR_RCV;
    if (fresh.msgno) area.save_hdr(KMSG_KEEP, &fresh);
    kmsg_reset(fresh);
    area.lastread_index = list.count();
    if (area.refcount) area.close();
  }
  XbbsExit();
  return 0;
}
