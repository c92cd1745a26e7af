// libFuzzer target: a message of hostile fields and text, formatted and
// painted by the header and body views on a headless screen of a hostile
// size, then scrolled in every direction. Nothing may crash, read past a
// field, write past the screen, or loop.
//
// Input: byte 0 the screen columns (1 to 160), byte 1 the screen rows (1
// to 60), byte 2 switches (1 netmail area, 2 real numbers, 4 a file attach,
// 8 a body hit, 16 style codes, 32 the scroll bar always, 64 highlighted
// lines, 128 an RFC From header), bytes 3 and 4 the header's name and date
// columns (signed), then the from name, the subject and the text, each
// ended by a NUL.
// fuzz-max-len: 8192
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/reader_msg.h"
#include "message/text_formatter.h"
#include "msgbase/kmb_area.h"
#include "platform/console.h"
#include "reader/msg_body_view.h"
#include "reader/msg_header_view.h"

using namespace line_type;

namespace {

KestroCfg g_cfg;
SepArea g_driver;
Area* g_area = nullptr;

void setup() {
  char tmpl[] = "/tmp/ktr_views_fuzz_XXXXXX";
  if (!mkdtemp(tmpl)) std::abort();
  static std::string dir = tmpl;
  std::atexit([] { std::filesystem::remove_all(dir); });
  ResetCfgDefaults(g_cfg, dir + "/");
  CFG = &g_cfg;
  g_driver.strings = {"FUZZ.ECHO", "A fuzzed area", ""};
  g_area = new Area(&g_driver);
  for (uint32_t n = 1; n <= 50; ++n) g_area->msgnos.add(n * 3);
  AreaDefaultSettings(*g_area);
  AA = g_area;
}

// The next NUL-ended piece of the input.
std::string take(const uint8_t*& p, const uint8_t* end) {
  std::string s;
  while (p < end && *p) s += static_cast<char>(*p++);
  if (p < end) ++p;
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!g_area) setup();
  if (size < 5) return 0;
  const int cols = 1 + data[0] % 160, rows = 1 + data[1] % 60;
  const uint8_t sw = data[2];
  platform::console().open(platform::ConsoleKind::kHeadless, rows, cols);
  kvid.refresh_state();
  win_close_all();
  g_driver.area_kind = (sw & 1) ? AREA_NET : AREA_ECHO;
  g_cfg.real_msg_numbers = (sw & 2) ? 1 : 0;
  g_cfg.style_codes = (sw & 16) ? 1 : 0;
  g_cfg.scroll_bar_column = (sw & 32) ? 2 : 1;
  g_cfg.header_name_column = static_cast<int8_t>(data[3]);
  g_cfg.header_date_column = static_cast<int8_t>(data[4]);
  const uint8_t* p = data + 5;
  const uint8_t* end = data + size;
  ReaderMsg msg;
  const std::string from = take(p, end), subject = take(p, end), text = take(p, end);
  std::snprintf(msg.from_name, sizeof msg.from_name, "%s", from.c_str());
  std::snprintf(msg.subject, sizeof msg.subject, "%s", subject.c_str());
  if (sw & 128) {
    std::snprintf(msg.from_header, sizeof msg.from_header, "%s", from.c_str());
    std::snprintf(msg.ifrom, sizeof msg.ifrom, "%s", subject.c_str());
  }
  msg.msgno = 3 + (size % 60) * 3;
  for (int i = 0; i < 30; ++i) msg.replies[i] = static_cast<uint32_t>(i % 7 ? i * 3 : 0);
  msg.reply_to = static_cast<uint32_t>(size);
  msg.orig = ftn_addr{2, static_cast<int16_t>(size), 1, 0};
  msg.dest = ftn_addr{1, 2, 3, 0};
  msg.dest_stored = ftn_addr{2, static_cast<int16_t>(data[0]), 1, 0};
  if (sw & 4) msg.attr.word[0] = ATTR_ATT;
  msg.text = kmsg_alloc_text(text.size() + 1);
  std::memcpy(msg.text, text.data(), text.size());
  FormatLines(msg, cols - 1);
  if (sw & 8) {
    msg.hit_flags = 8;
    msg.hit_line = static_cast<int32_t>(size % 200);
  }
  if (sw & 64) {
    for (Line* l = msg.line_list; l; l = l->next) l->type |= LINE_HIGH;
    LastSearchTerms = {subject.substr(0, 5), "a"};
  }
  KMsgHeaderView header;
  header.width = cols;
  header.open();
  header.set_msg(g_area, &msg);
  header.paint();
  KMsgBodyView body;
  body.width = cols;
  body.height = rows - 7;
  body.open();
  body.set_msg(g_area, &msg, static_cast<int32_t>(size % 97));
  body.paint();
  body.page_down();
  body.line_down();
  body.bottom();
  body.line_up();
  body.page_up();
  body.top(1);
  body.go_to(static_cast<int32_t>(size));
  body.close();
  header.close();
  LastSearchTerms.clear();
  return 0;
}
