/*
 * Turns the line index of a loaded message into text and puts it into a file or onto a print
 * device that is already open. The text of a message is built whole in memory by plain_text or
 * command_message before anything is written. WriteMsg picks the route: modes other than
 * WRITE_COMMAND go through replace_file, while WRITE_COMMAND takes its device, append choice,
 * header choice and width from the shared write_job. A failure in WriteMsg shows a timed notice
 * and sets write_job.failed, which stays set until the caller starts a new job.
 */
#include "reader/write_msg.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "config/area_list.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/kfile.h"
#include "foundation/util/replace_file.h"
#include "foundation/util/strings.h"
#include "message/line_list.h"
#include "message/reader_msg.h"
#include "message/current_area.h"
#include "reader/msg_header_view.h"
#include "services/event_sounds.h"

using namespace line_type;

WriteJob write_job;

namespace {

constexpr int32_t kNoticeMs = 10000;
constexpr uint32_t kNotBody = LINE_TEAR | LINE_ORIG | LINE_HIDD | LINE_KLUD;

// Holds up the caller while the notice stands, so a marked job writing to a file pauses once for
// each message that fails.
void notice(const char* format, const char* path) {
  ShowInfoWindowf(format, path ? path : "");
  kbd_wait_ms(kNoticeMs);
  ShowInfoWindow(nullptr);
}

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// `text` laid over `line` from column `col`, cut at the line's end; nothing
// lands before the line's start.
void overlay(std::string& line, int64_t col, const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const int64_t at = col + static_cast<int64_t>(i);
    // A negative column skips characters but goes on, since later ones may still land; past the
    // end none can, so the loop stops. Five characters laid at column 7 of a 10-character line
    // fill 7, 8 and 9, and the last two are dropped.
    if (at < 0) continue;
    if (at >= static_cast<int64_t>(line.size())) break;
    line[static_cast<size_t>(at)] = text[i];
  }
}

// A shown line of the write command: control characters as dots, ^A as
// '@'; ESC only survives into a file.
std::string command_text(const char* txt, bool device) {
  std::string s = txt;
  for (char& c : s) {
    // Without the unsigned cast, bytes from 128 up would be negative where char is signed, and
    // would pass the test for values below 32 and turn into dots.
    const auto u = static_cast<unsigned char>(c);
    if (u == 0x01)
      c = '@';
    else if (u == 0x1B)
      c = device ? '.' : c;
    else if (u < 32 || u == 0x7F)
      c = '.';
  }
  return s;
}

bool marks_hard_line_end(const Line& l) {
  // One excluded bit is enough to lose the mark, even with LINE_TXT set, and blank lines are not
  // marked.
  return (l.type & LINE_TXT) && !(l.type & (kNotBody | LINE_QUOT)) && !strisblank(l.txt);
}

// The lines of modes 114, 115 and 256.
std::string plain_text(int32_t mode, const ReaderMsg& msg) {
  const bool marks = mode == WRITE_EDITOR && EDIT && (EDIT->flags & EDIT_HARDLINE_MARKS);
  const char* mark = EDIT ? EDIT->texts.get(EDIT->hardline_mark) : nullptr;
  std::string text;
  // A message without a line index gives an empty text, which modes 114, 115 and 256 still write
  // as an empty file.
  for (int32_t i = 0; i < msg.line_count && msg.line_index; ++i) {
    const Line* l = msg.line_index[i];
    if (!l || !l->txt) continue;
    if (mode == WRITE_BODY_LINES && (l->type & kNotBody)) continue;
    text += l->txt;
    if (marks && mark && marks_hard_line_end(*l)) text += mark;
    text += '\n';
  }
  return text;
}

// The text of mode 117, pages counted on the print device.
std::string command_message(const ReaderMsg& msg, bool device) {
  std::string out;
  int32_t page_line = 0;
  if (write_job.header) {
    out += HeaderBlockText(msg, write_job.width);
    // The six header lines count towards the first page: with a page length of 60 the first form
    // feed comes after 54 message lines, the later ones after 60.
    if (device) page_line = 6;
  }
  const bool feeds = device && CFG->print_page_feed;
  const int32_t page = CFG->print_page_length;
  for (int32_t i = 0; i < msg.line_count && msg.line_index; ++i) {
    const Line* l = msg.line_index[i];
    if (!l || !l->txt) continue;
    out += command_text(l->txt, device);
    out += '\n';
    // A page length of 0 or less has no pages to break.
    if (feeds && page > 0 && ++page_line >= page) {
      out += '\f';
      page_line = 0;
    }
  }
  out += '\n';
  // This feed starts the next message on a new page, which is why page_line can begin afresh in
  // each call.
  if (feeds) out += '\f';
  return out;
}

bool write_all(kfile& f, const std::string& text) {
  // A short count is a failure; an empty text succeeds without touching the file.
  return text.empty() || f.write(text.data(), static_cast<uint32_t>(text.size())) == static_cast<int32_t>(text.size());
}

bool failed(const char* format, const char* path) {
  write_job.failed = true;
  notice(format, path);
  return false;
}

}  // namespace

std::string CtrlCharsAsDots(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32 || c == 0x7F) c = '.';
  return text;
}

std::string HeaderBlockText(const ReaderMsg& msg, int32_t width) {
  if (!AA || !CFG || width < 1) return "";
  const HeaderTexts t = BuildHeaderTexts(*AA, msg, width, header_view.border_type);
  const size_t w = static_cast<size_t>(width);

  std::string top = t.rule;
  overlay(top, 1, t.area_text);
  const int64_t echo_at = int64_t(width) - int64_t(t.echo_text.size()) - 1;
  // Laid on after the area text, so the echo id wins where they meet. At width 79 a 10-character
  // id starts at column 68 and ends at 77, leaving the last border column; one too long for the
  // line starts at column 1.
  overlay(top, echo_at < 1 ? 1 : echo_at, t.echo_text);

  auto party = [&](const char* label, const std::string& name, bool show_addr, const std::string& addr,
                   const std::string& date) {
    std::string line(w, ' ');
    overlay(line, 0, label);
    overlay(line, t.name_col, name);
    if (show_addr) overlay(line, t.addr_col, addr);
    // The overlays run from left to right in priority: a long name gives way to the address, and
    // both give way to the date.
    overlay(line, t.date_col, date);
    return trim_right(line);
  };
  std::string subject(w, ' ');
  overlay(subject, 0, t.subject_label);
  overlay(subject, static_cast<int64_t>(std::strlen(t.subject_label)), t.subject);

  const std::string lines[6] = {
      top,
      trim_right(t.number_line.substr(0, w)),
      party(LangText(LANG_HEADER_FROM_LABEL), t.from, t.show_orig, t.orig, t.written),
      party(LangText(LANG_HEADER_TO_LABEL), t.to, t.show_dest, t.dest, t.arrived),
      trim_right(subject),
      t.rule,
  };
  std::string out;
  // The line feed is added after the conversion, or it would become a dot itself.
  for (const std::string& l : lines) out += CtrlCharsAsDots(l) + "\n";
  return out;
}

bool PrintHeaderBlock(const ReaderMsg& msg, kfile& out, int32_t width) {
  return write_all(out, HeaderBlockText(msg, width));
}

bool WriteMsg(int32_t mode, const char* path, const ReaderMsg& msg) {
  const char* name = path ? path : "";
  if (mode != WRITE_COMMAND) {
    const std::string text = plain_text(mode, msg);
    int error = 0;
    if (!*name || !replace_file(name, text.data(), text.size(), &error)) {
      // These errors mean that storing the data failed; anything else, including an empty name
      // with error still 0, is reported as a file that cannot be opened.
      const bool full = error == ENOSPC || error == EFBIG || error == EDQUOT || error == EIO;
      return failed(LangText(full ? LANG_CANNOT_WRITE : LANG_CANNOT_OPEN), name);
    }
    return true;
  }
  const bool device = std::strcmp(name, kPrintDeviceName) == 0;
  if (device) {
    // The device belongs to the caller: it is neither opened nor closed here. The notice shows the
    // configured printer, because the name passed in is only a marker.
    if (!write_job.device || !write_all(*write_job.device, command_message(msg, true)))
      return failed(LangText(LANG_CANNOT_WRITE), CFG->printer.c_str());
    return true;
  }
  kfile f;
  const int access = platform::open_wronly | platform::open_creat | platform::open_text |
                     (write_job.append ? platform::open_append : platform::open_trunc);
  if (!*name || f.open(name, access, CFG ? CFG->share_mode : platform::share_deny_none) == -1)
    return failed(LangText(LANG_CANNOT_OPEN), name);
  const bool written = write_all(f, command_message(msg, false));
  // The close stands first in the test so that it also runs after a failed write, and its own
  // failure makes the message count as not written.
  if (f.close() != 0 || !written) return failed(LangText(LANG_CANNOT_WRITE), name);
  return true;
}
