#include "reader/write_msg.h"

#include <cstring>
#include <string>

#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/kfile.h"
#include "message/line_list.h"
#include "message/reader_msg.h"

namespace {

constexpr int32_t kNoticeMs = 10000;
constexpr uint32_t kNotBody = LINE_TEAR | LINE_ORIG | LINE_HIDD | LINE_KLUD;

}  // namespace

bool WriteMsg(int32_t mode, const char* path, const ReaderMsg& msg) {
  kfile f;
  if (!path || !*path || !f.fopen(path, "wb", CFG ? CFG->share_mode : 0x40)) {
    ShowInfoWindowf(LangText(LANG_CANNOT_OPEN), path ? path : "");
    kbd_wait_ms(kNoticeMs);
    ShowInfoWindow(nullptr);
    return false;
  }
  std::string text;
  for (int32_t i = 0; i < msg.line_count && msg.line_index; ++i) {
    const Line* l = msg.line_index[i];
    if (!l || !l->txt) continue;
    if (mode == WRITE_BODY_LINES && (l->type & kNotBody)) continue;
    text += l->txt;
    text += '\n';
  }
  const bool ok = f.fwrite(text.data(), 1, text.size()) == text.size();
  return f.fclose() == 0 && ok;
}
