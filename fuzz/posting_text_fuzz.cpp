// libFuzzer target: the text services and control-line writer of posting
// on hostile input. A message's name and subject (any bytes, as a received
// one carries them) go through @-tokens into a tagline, tearline and
// origin; a text file (any
// bytes) is read back into the message; the lines get their control lines,
// tearline and origin and are joined into the raw text for saving. Nothing
// may crash or loop, the tagline, tearline and origin lines hold no line
// break or ^A whatever the values were, the origin line stays within 79
// columns, and nothing is left allocated.
//
// Input: byte 0 switches (1 empty tearlines, 2 netmail, 4 news, 8 hard
// lines only, 16 hard-line marks off), then up to four parts separated by
// NUL bytes: the from name, the subject, the tagline, tearline and origin
// template, the text file.
// fuzz-max-len: 8192
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compose/control_writer.h"
#include "compose/text_services.h"
#include "config/area_list.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "foundation/util/mem_alloc.h"
#include "foundation/util/strings.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/reader_msg.h"
#include "message/text_formatter.h"
#include "msgbase/kmb_area.h"
#include "services/build_info.h"

using namespace line_type;

namespace {

KestroCfg g_cfg;
KestroCfgEdit g_edit;
SepArea g_driver;
Area* g_area = nullptr;
std::string g_dir;

void setup() {
  char tmpl[] = "/tmp/ktr_posting_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  g_dir = tmpl;
  std::atexit([] { std::filesystem::remove_all(g_dir); });
  ResetCfgDefaults(g_cfg, g_dir + "/");
  AkaEntry main;
  main.addr = ftn_addr{2, 345, 6, 0};
  g_cfg.aka = {main};
  CFG = &g_cfg;
  EDIT = &g_edit;
  BuildTexts();
  g_driver.aka = main.addr;
  g_area = new Area(&g_driver);
  AreaDefaultSettings(*g_area);
  AA = g_area;
}

bool clean(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if (*p == '\r' || *p == '\n' || *p == 0x8D || *p == 0x01) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_area) setup();
  if (size < 1) return 0;
  const uint8_t sw = data[0];
  std::vector<std::string> parts(4);
  size_t part = 0;
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == 0 && part < 3) {
      ++part;
      continue;
    }
    parts[part] += static_cast<char>(data[i]);
  }
  g_cfg.empty_tearlines = sw & 1;
  g_driver.area_kind = (sw & 2) ? AREA_NET : (sw & 4) ? AREA_NEWS : AREA_ECHO;
  g_driver.msgbase_type = (sw & 8) ? MT_PCBOARD : MT_JAM;
  g_edit.flags = static_cast<uint16_t>((sw & 16) ? g_edit.flags & ~EDIT_HARDLINE_MARKS : g_edit.flags | EDIT_HARDLINE_MARKS);
  AreaDefaultSettings(*g_area);
  AreaSettings& s = *SettingsOf(*g_area);
  s.tearorigin = 3;
  s.origin = parts[2].substr(0, 63);
  const int32_t live = mem_live_count();
  {
    ReaderMsg m;
    strxcpy(m.from_name, parts[0].c_str(), sizeof m.from_name);
    strxcpy(m.subject, parts[1].c_str(), sizeof m.subject);
    const std::string file = g_dir + "/text";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << parts[3];
    LoadMsgTextFile(m, file.c_str());
    FormatPostingText(m, 79, ATTR1_TOU);
    strxcpy(m.tagline, (parts[2] + " @subject").c_str(), sizeof m.tagline);
    strxcpy(m.tearline, (parts[2] + " @oname @subject").c_str(), sizeof m.tearline);
    AppendTearOrigin(256, m);
    WriteControlLines(256, m);
    for (const Line* l = m.line_list; l; l = l->next) {
      if ((l->type & (LINE_TAGL | LINE_TEAR | LINE_ORIG)) && !clean(l->txt)) std::abort();
      if ((l->type & LINE_ORIG) && std::strlen(l->txt) > 79) std::abort();
    }
    BuildRawMsgText(m);
  }
  if (mem_live_count() != live) std::abort();
  return 0;
}
