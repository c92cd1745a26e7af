// libFuzzer target: a received message text of hostile bytes is formatted
// at a hostile width with hostile settings, with a translation table whose
// every high code becomes three bytes and escape tables in place. Nothing
// may crash, read past the text or loop; every line stays within the width
// and what a character may add to a full line, and nothing is left
// allocated.
//
// Input: byte 0 the width (its low 7 bits, bit 7 asks for reflow), byte 1
// switches (1 requoting, 2 header blocks, 4 soft CRs shown, 8 quoted-
// printable, 16 quotes hidden, 32 quote spacing), byte 2 the tab size, then
// the text.
// fuzz-max-len: 8192
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "config/xlat_compiler.h"
#include "foundation/util/mem_alloc.h"
#include "message/area_settings.h"
#include "message/charset_xlat.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/reader_msg.h"
#include "message/text_formatter.h"
#include "msgbase/kmb_area.h"

namespace {

KestroCfg g_cfg;
SepArea g_driver;
Area* g_area = nullptr;

void setup() {
  char tmpl[] = "/tmp/ktr_format_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  static std::string dir = tmpl;
  std::atexit([] { std::filesystem::remove_all(dir); });
  ResetCfgDefaults(g_cfg, dir + "/");
  CFG = &g_cfg;
  // One character-set record: every code from 128 on gives three bytes.
  std::string rec(kXlatTableRecordSize, '\0');
  rec[8] = 2;
  for (int c = 0; c < 256; ++c) {
    char* e = &rec[46 + 4 * static_cast<size_t>(c)];
    if (c < 128) {
      e[0] = 1;
      e[1] = static_cast<char>(c);
    } else {
      e[0] = 3;
      e[1] = e[2] = e[3] = static_cast<char>(c);
    }
  }
  std::ofstream(dir + "/kestxlat.kso", std::ios::binary) << rec;
  g_cfg.xlat_tables.push_back(XlatEntry{"LATIN-1", "IBMPC", "", 0});
  EscapeTable esc;
  esc.count = 2;
  esc.entries[0] = EscapeTable::Entry{'a', 'e', {0xE4, 0xE4, 0xE4}};
  esc.entries[1] = EscapeTable::Entry{'o', '"', {0xF6, 0, 0}};
  SetEscapeTable(EscapeKind::Composed, &esc);
  SetEscapeTable(EscapeKind::I51, &esc);
  SetEscapeTable(EscapeKind::Mnemonic, &esc);
  g_driver.area_kind = AREA_ECHO;
  g_area = new Area(&g_driver);
  AreaDefaultSettings(*g_area);
  AA = g_area;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_area) setup();
  if (size < 3) return 0;
  int width = data[0] & 0x7F;
  if (data[0] & 0x80) width = -width;
  const uint8_t sw = data[1];
  AreaSettings& s = *SettingsOf(*g_area);
  s.quotewrap = sw & 1;
  s.rfcplain = (sw & 2) ? 1 : 0;
  g_cfg.show_soft_cr = (sw & 4) ? 1 : 0;
  s.xlatimport = (sw & 8) ? "LATIN1QP" : "IBMPC";
  s.viewquote = (sw & 16) ? 0 : 1;
  g_cfg.quote_blank_lines = (sw & 32) ? 1 : 0;
  g_cfg.tab_width = data[2] * 97;
  const int32_t live = mem_live_count();
  {
    ReaderMsg m;
    m.text = kmsg_alloc_text(size - 3 + 1);
    std::memcpy(m.text, data + 3, size - 3);
    FormatLines(m, width);
    const size_t limit = static_cast<size_t>(width < 0 ? -width : width < 1 ? 1 : width) + 2;
    for (const Line* l = m.line_list; l; l = l->next)
      if (std::strlen(l->txt) > limit) std::abort();
    BuildLineIndex(m, -1, -1, -1);
  }
  if (mem_live_count() != live) std::abort();
  return 0;
}
