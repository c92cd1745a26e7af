/*
 * Turns a message into plain text and writes it to the current area's quote file. WriteQuoteBuffer
 * loads a second copy of the message, runs it through the template, formats and joins it, and only
 * then asks GetQuoteBufName for the file. Whether that name was configured or made up decides how
 * the file is opened.
 */
#include "reader/quote_buffer.h"

#include <cstdio>
#include <string>

#include "config/area_list.h"
#include "config/cfg_paths.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "message/text_formatter.h"
#include "msgbase/kmb_area.h"
#include "msgbase/kmsg.h"
#include "reader/reader_commands.h"
#include "reader/reader_state.h"
#include "reader/writing_entries.h"
#include "services/choice_menus.h"
#include "services/event_sounds.h"

namespace {

constexpr int32_t kNoticeMs = 10000;

std::string made_up_name(const char* format, uint32_t board) {
  // The longest name is 19 characters, as in KESTH4294967295.QBF, so it fits. The widths in the
  // formats are minimums: board 7 gives KESTH007.QBF.
  char name[32];
  std::snprintf(name, sizeof name, format, board);
  return generated_name(name);
}

// The raw text of the formatted lines, when posting has installed no
// joiner of its own.
void join_lines(ReaderMsg& msg) {
  std::string text;
  // Each formatted line that has text gets its own CR, a wrapped one too, so the line breaks of
  // the formatting reach the file.
  for (const Line* l = msg.line_list; l; l = l->next)
    if (l->txt) text += std::string(l->txt) + "\r";
  kmsg_free_text(msg.text);
  // The extra byte is for the terminator, which std::string::copy does not write.
  msg.text = kmsg_alloc_text(text.size() + 1);
  text.copy(msg.text, text.size());
  msg.text[text.size()] = '\0';
}

void notice(LangId id, const std::string& path) {
  ShowInfoWindowf(LangText(id), path.c_str());
  kbd_wait_ms(kNoticeMs);
}

}  // namespace

std::string GetQuoteBufName(bool* made_up) {
  if (made_up) *made_up = false;
  if (!AA || !CFG) return "";
  const AreaSettings* s = SettingsOf(*AA);
  // A configured name returns while *made_up is still false; the flag is raised only below this
  // point.
  if (s && !s->quotebuf.empty()) return CfgFullPath(s->quotebuf.c_str());
  if (made_up) *made_up = true;
  const kmb_area& d = *AA->driver;
  switch (d.msgbase_type) {
    case MT_EZYCOM: return make_pathname(CFG->ezycom_msgpath.c_str(), made_up_name("KST%05u.QBF", d.board).c_str());
    case MT_FTS1:
    case MT_OPUS: return make_pathname(d.base_path().c_str(), generated_name("KESTRO.QBF").c_str());
    case MT_KESTBASE: return make_pathname(CFG->kestbasepath.c_str(), made_up_name("KESTG%03u.QBF", d.board).c_str());
    case MT_HUDSON: return make_pathname(CFG->hudsonpath.c_str(), made_up_name("KESTH%03u.QBF", d.board).c_str());
    default: return d.base_path() + generated_name(".QBF");
  }
}

void WriteQuoteBuffer(ReaderMsg& msg) {
  reader_flags.redisplay = 1;
  if (!AA || !CFG || AA->msgnos.count() == 0) return;
  Area& area = *AA;
  const AreaSettings* s = SettingsOf(area);

  // The reader's record, its TOU bit and the stored message stay as they
  // are: the template and the reflow work on a copy loaded afresh.
  ReaderMsg work;
  if (!AreaLoadMsg(area, work, msg.msgno, CFG->quote_margin_now, 0)) {
    ResetMsg(work);
    return;
  }
  const WritingEntries& entries = writing_entries();
  if (entries.expand_template)
    entries.expand_template(110, work, msg, s ? s->template_file.c_str() : "", current_area_id);
  // The bit is forced on for FormatLines alone and then put back as it was, set or clear, before
  // the raw text is built.
  const uint32_t tou = work.attr.word[1] & ATTR1_TOU;
  work.attr.word[1] |= ATTR1_TOU;
  FormatLines(work, -CFG->quote_margin_now, &area);
  work.attr.word[1] = (work.attr.word[1] & ~ATTR1_TOU) | tou;
  if (entries.build_raw_text)
    entries.build_raw_text(work);
  else
    join_lines(work);
  std::string text;
  // Plain lines ended by LF, whether the raw text ends them in CR or CR LF.
  for (const char* p = work.text ? work.text : ""; *p; ++p) {
    // A CR directly before an LF is dropped and the LF kept, so "a\r\nb\r" becomes "a\nb\n" with
    // no empty lines between.
    if (*p == '\r' && p[1] == '\n') continue;
    text += *p == '\r' ? '\n' : *p;
  }
  ResetMsg(work);

  bool made_up = false;
  const std::string name = GetQuoteBufName(&made_up);
  ShowInfoWindowf(" %s ", name.c_str());
  bool append = false;
  // Mode 2 appends and mode 3 overwrites without asking. The other modes ask only when the file
  // exists; a new file keeps append false.
  switch (CFG->quote_file_mode) {
    case 2: append = true; break;
    case 3: append = false; break;
    default:
      if (file_exists(name.c_str())) {
        KMnu menu;
        const int32_t choice = FileExistsMenu(menu);
        if (choice < 0) {
          ShowInfoWindow(nullptr);
          return;
        }
        append = choice == 0;
      }
      break;
  }
  kfile f;
  const int access = platform::open_wronly | platform::open_creat | platform::open_text |
                     (append ? platform::open_append : platform::open_trunc) | (made_up ? platform::open_nofollow : 0);
  bool ok = false;
  if (f.open(name.c_str(), access, CFG->share_mode) == -1) {
    notice(LANG_CANNOT_OPEN, name);
  } else {
    // An empty text counts as written, and the open has by then created or emptied the file. A
    // short write counts as a failure.
    const bool written =
        text.empty() || f.write(text.data(), static_cast<uint32_t>(text.size())) == static_cast<int32_t>(text.size());
    // The close stands first in the condition so that it runs after a failed write too; its own
    // failure also spoils the result.
    ok = f.close() == 0 && written;
    if (!ok) notice(LANG_CANNOT_WRITE, name);
  }
  if (ok) {
    PlayEventSound(kEventJobDone);
    kbd_wait_ms(1000);
  } else {
    PlayEventSound(kEventJobFailed);
  }
  ShowInfoWindow(nullptr);
}
