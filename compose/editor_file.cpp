// The editor's file: the text saved with the unfinished-message marker
// (auto-save, range check) or without it (at the end of editing), and read
// back into the editor.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "compose/internal_editor.h"
#include "compose/text_services.h"
#include "config/cfg_paths.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/kvid.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/replace_file.h"
#include "foundation/util/strings.h"
#include "message/line_list.h"
#include "message/reader_msg.h"
#include "message/text_formatter.h"
#include "msgbase/kmsg.h"
#include "platform/file.h"

using namespace line_type;

namespace {

// Without a configuration, files are opened so that others may still read and write them.
int share() { return CFG ? CFG->share_mode : platform::share_deny_none; }

// Opened in binary mode, so the line ends arrive as they are in the file. False when opening or
// reading fails.
bool read_whole(const char* path, std::string& out) {
  kfile f;
  return f.fopen(path, "rb", share()) && f.read_rest(out);
}

// The first line of a text, at most 255 characters, without its line end.
std::string first_line(const std::string& text) {
  // The limit of 255 equals what HoldsUnfinishedMessage reads, so the check of a file and the
  // loading of it judge the same first line.
  size_t n = 0;
  while (n < text.size() && n < 255 && text[n] != '\n' && text[n] != '\r') ++n;
  return text.substr(0, n);
}

bool holds_marker(const std::string& line) { return strifind(kUnfinishedMarker, line.c_str()) != nullptr; }

}  // namespace

// The result points into a static string that the next call overwrites; a caller that needs it
// longer has to copy it. A missing or empty configured name falls back to the default one.
const char* RecoveryFile() {
  static std::string path;
  const char* name = EDIT ? EDIT->texts.get(EDIT->msg_file) : "KESTRO.MSG";
  path = CfgFullPath(name && *name ? name : "KESTRO.MSG");
  return path.c_str();
}

// Reads just the start of the file. One that cannot be opened counts as holding no unfinished
// message.
bool HoldsUnfinishedMessage(const char* path) {
  kfile f;
  if (!f.fopen(path, "rb", share())) return false;
  char buf[256] = {};
  const size_t n = f.fread(buf, 1, sizeof buf - 1);
  f.close();
  return holds_marker(first_line(std::string(buf, n)));
}

// Renames the file to the first free numbered name, KESTRO.MSG to KESTRO.001, then .002 and so on
// up to .999. Returns the new path, or "" when nothing was renamed; the string is overwritten by
// the next call.
const char* KeepUnfinishedAside(const char* path) {
  static std::string kept;
  kept.clear();
  std::string base = path;
  const size_t slash = base.find_last_of('/');
  const size_t dot = base.find_last_of('.');
  // A dot counts only behind the last slash: "a.b/msg" becomes "a.b/msg.001" and the directory
  // name is not cut.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.resize(dot);
  for (int n = 1; n < 1000; ++n) {
    char ext[8];
    std::snprintf(ext, sizeof ext, ".%03d", n);
    const std::string name = base + ext;
    if (platform::rename_noreplace(path, name.c_str()) == 0) {
      kept = name;
      break;
    }
    // Only a name already taken is worth another number; any other error ends the search.
    if (errno != EEXIST) break;
  }
  return kept.c_str();
}

bool WriteRecoveryText(const std::string& text, bool marker) {
  std::string out;
  if (marker) {
    out += kUnfinishedMarker;
    out += "\r\n";
  }
  out += text;
  // Written beside and renamed over: a write that fails (a full disk, a
  // file-size limit) leaves the copy there was, never a cut one.
  return replace_file(RecoveryFile(), out.data(), out.size());
}

// Hard lines end in CR LF and soft lines run on without a break, so a wrapped paragraph is saved
// as one long line: "one " and "two\n" give "one two\r\n".
bool Editsavefile(IEclass& e, int32_t mode) {
  std::string text;
  for (const Line* l = e.findfirstline(); l; l = l->next) {
    const char* t = l->txt ? l->txt : "";
    const char* nl = std::strchr(t, '\n');
    if (nl) {
      text.append(t, static_cast<size_t>(nl - t));
      text += "\r\n";
    } else {
      text += t;
    }
  }
  // Remembered so that a cursor hidden before the save stays hidden after it.
  const bool hidden = vid_cursor_hidden() != 0;
  e.cursoroff();
  ShowInfoWindow(LangText(LANG_WAIT_BOX));
  const bool written = WriteRecoveryText(text, mode == 0x400);
  ShowInfoWindow(nullptr);
  if (!hidden) e.cursoron();
  return written;
}

void EditLoadFile(IEclass& e) {
  std::string text;
  // Leaves before anything is freed, so the text in the editor survives an unreadable file.
  if (!read_whole(RecoveryFile(), text)) return;
  e.cursoroff();
  ShowInfoWindow(LangText(LANG_WAIT_BOX));
  ReaderMsg& msg = *e.msg;
  FreeLines(e.currline ? e.currline : msg.line_list);
  // The lines are freed, so both pointers to them are cleared before FreeMsgLines gets the
  // message.
  msg.line_list = nullptr;
  e.currline = nullptr;
  FreeMsgLines(msg);
  if (holds_marker(first_line(text))) {
    // Takes off the marker line with its line end; a file that holds only that line leaves an
    // empty text.
    size_t skip = text.find('\n');
    text.erase(0, skip == std::string::npos ? text.size() : skip + 1);
  }
  kmsg_free_text(msg.text);
  msg.text = kmsg_alloc_text(text.size() + 256);
  std::memcpy(msg.text, text.data(), text.size());
  // The header stays as the user made it: nothing in the text may change it.
  FormatPostingText(msg, e.text_margin - 1, ATTR1_TOU);
  for (Line* l = msg.line_list; l; l = l->next) {
    std::string t = l->txt ? l->txt : "";
    while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.pop_back();
    // Gives each line the ending the editor works with: a newline for a hard line, one blank for a
    // soft one. Trailing blanks and control characters went first, so "one  \r" becomes "one\n".
    t += (l->type & LINE_TXT) ? '\n' : ' ';
    SetLineText(l, t.c_str());
    e.setlinetype(l);
  }
  if (!msg.line_list) {
    // The commands read currline without checking it for null, so an empty text still gets one
    // line.
    msg.line_list = e.insertlinebelow(nullptr, "\n");
  }
  ShowInfoWindow(nullptr);
  e.currline = msg.line_list;
  e.col = e.mincol;
  e.row = e.minrow;
  e.thisrow = 0;
  e.refresh(e.currline, e.minrow);
}
