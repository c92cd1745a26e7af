/*
 * Does the chores around a packet run: it records which areas got mail, starts the reply linker,
 * reports problems and translates message lines for an export. Translation takes two steps, as the
 * table and level chosen once per message are then handed to each of its lines.
 */
#include "packets/packet_runs.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/klog.h"
#include "foundation/util/strings.h"
#include "message/charset_xlat.h"
#include "message/reader_msg.h"
#include "message/side_files.h"
#include "services/shell_command.h"

bool WriteTossLog(const std::string& path) {
  if (path.empty()) return true;
  std::string lines;
  for (uint32_t i = 0; i < AREAS.count(); ++i) {
    const Area* a = AREAS.area_at(i);
    if (!(a->flags & AREA_FLAG_GOT_MAIL)) continue;
    if (!lines.empty()) lines += '\n';
    lines += a->driver->echo_id();
  }
  if (lines.empty()) return true;
  if (!AppendLineToFile(path, lines)) return false;
  // The flags are cleared in a second pass, only after the append succeeded, so a failed write
  // loses no area.
  for (uint32_t i = 0; i < AREAS.count(); ++i) {
    Area* a = AREAS.area_at(i);
    if (!(a->flags & AREA_FLAG_GOT_MAIL)) continue;
    a->flags = static_cast<uint8_t>((a->flags & ~AREA_FLAG_GOT_MAIL) | AREA_FLAG_UNREAD_CHANGED);
  }
  return true;
}

void RunReplyLinker(const std::string& command) {
  const std::vector<std::string> words = CommandWords(command);
  if (words.empty()) return;
  SetStatusLinef(LangText(LANG_REPLYLINKER_STATUS), command.c_str());
  RunShellCommand(words, "", 7, 1, 1, 0);
}

void ReportPacketProblem(const char* format, ...) {
  // A longer report is cut to 511 characters.
  char text[512];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(text, sizeof text, format, ap);
  va_end(ap);
  LOG.printf("! %s", text);
  SetStatusLine(text);
}

ExportXlat ChooseExportXlat(const ReaderMsg& msg) {
  ExportXlat x;
  const XlatTable* current = CurrentXlatTable();
  // The level is taken first because the load further down can change the table in use.
  x.level = current ? (current->level ? current->level : 2) : 0;
  const char* name = nullptr;
  if (msg.charset_flags & MSG_CHARSET_ESC)
    name = "MNEMONIC";
  else if (strifind("LATIN1QP", msg.charset))
    name = "LATIN1QP";
  else if (strifind("LATIN-1", msg.charset))
    name = "LATIN-1";
  x.qp = name && std::strcmp(name, "LATIN1QP") == 0;
  if (name && CFG && !(current && strifind(name, current->kludge)))
    LoadXlatTable(CFG->xlat_local.c_str(), name);
  x.table = CurrentXlatTable();
  if (!x.table) x.level = 0;
  return x;
}

std::string ExportXlatLine(const char* text, const ExportXlat& xlat) {
  if (!text) return std::string();
  if (!xlat.table || !xlat.level) return text;
  const size_t n = std::strlen(text);
  // Leaves room for three bytes per input byte, the size of a quoted-printable escape such as =E4,
  // and the ending NUL: 80 bytes get 241.
  std::vector<char> out(3 * n + 1);
  XlatStr(out.data(), out.size(), text, xlat.level, xlat.table, false);
  return std::string(out.data());
}
