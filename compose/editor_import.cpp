// What the editor exchanges with files besides its own: text and binary
// (uuencoded) files imported into the message, lines exported to a file,
// and the configured spell checker run on the editor file.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "compose/internal_editor.h"
#include "config/colours.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/file_picker.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/win_frame.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/func_track.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/replace_file.h"
#include "foundation/util/strings.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/reader_msg.h"
#include "platform/file.h"
#include "reader/quote_buffer.h"
#include "services/event_sounds.h"
#include "services/info_windows.h"
#include "services/shell_command.h"

namespace {

constexpr int32_t kHelpImport = 5002;
constexpr int32_t kHelpExport = 5001;
constexpr int32_t kNameLength = 260;
constexpr int32_t kCouldNotOpenMs = 10000;
constexpr int kImportLine = 2044;
constexpr size_t kUuBlock = 45;

int share() { return CFG ? CFG->share_mode : platform::share_deny_none; }

int32_t picker_colour(int slot) { return CFG ? CFG->colours[static_cast<size_t>(COLOUR_PICKLIST + slot)] : 0x1F; }

// The area's last import name lives in its settings; without an open area
// the name is kept for the run.
std::string& last_import_name() {
  static std::string outside_an_area;
  AreaSettings* s = AA ? SettingsOf(*AA) : nullptr;
  return s ? s->importpath : outside_an_area;
}

void picker_title() { win_title(LangText(LANG_EDIT_IMPORT_BOX), 2, picker_colour(SLOT_TITLE)); }

bool equal_no_case(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (tolower_nat(static_cast<unsigned char>(a[i])) != tolower_nat(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// The separator line of the import settings, "@file" standing for the
// file's bare name.
std::string separator(const std::string& text, const std::string& file) {
  std::string line = text;
  strireplall(line, "@file", file);
  return line + "\n";
}

// The imported lines are built apart from the text and linked in whole at
// the end, so that wrapping them never reaches into the lines that follow.
class ImportedLines {
 public:
  ImportedLines() = default;
  ImportedLines(const ImportedLines&) = delete;
  ImportedLines& operator=(const ImportedLines&) = delete;
  ~ImportedLines() {
    if (first_) FreeLines(first_);
  }
  Line* add(const std::string& text) {
    Line* l = AddLineAt(nullptr, text.c_str(), 0);
    l->type = 0;
    if (last_)
      InsertLine(l, last_, 1);
    else
      first_ = l;
    last_ = l;
    return l;
  }
  // Fits a typed line into its margin; the wrap may add lines after it.
  void fit(IEclass& e, Line* l) {
    e.setlinetype(l);
    if (static_cast<int32_t>(std::strlen(l->txt)) < e.margin_of(l)) return;
    Line* at = l;
    int32_t col = 0, row = 0;
    const int32_t thisrow = e.thisrow;
    e.wrapins(&at, &col, &row, false);
    e.thisrow = thisrow;
    last_ = LastLine(l);
  }
  // Links the lines after `after`; the last one linked, or `after` when
  // there were none.
  Line* link_after(Line* after) {
    if (!first_) return after;
    Line* next = after->next;
    after->next = first_;
    first_->prev = after;
    last_->next = next;
    if (next) next->prev = last_;
    Line* last = last_;
    first_ = last_ = nullptr;
    return last;
  }

 private:
  Line* first_ = nullptr;
  Line* last_ = nullptr;
};

char uu_char(unsigned value) { return value == 0 ? '`' : static_cast<char>(value + 32); }

// One line of the uuencode format for `n` bytes.
std::string uu_line(const unsigned char* data, size_t n) {
  std::string line(1, uu_char(static_cast<unsigned>(n & 0x3F)));
  for (size_t i = 0; i < n; i += 3) {
    const unsigned b0 = data[i], b1 = i + 1 < n ? data[i + 1] : 0, b2 = i + 2 < n ? data[i + 2] : 0;
    line += uu_char(b0 >> 2);
    line += uu_char(((b0 << 4) | (b1 >> 4)) & 0x3F);
    line += uu_char(((b1 << 2) | (b2 >> 6)) & 0x3F);
    line += uu_char(b2 & 0x3F);
  }
  return line + "\n";
}

void import_binary(IEclass& e, kfile& f, const std::string& bare, ImportedLines& lines) {
  lines.add("begin 644 " + bare + "\n");
  // 45 bytes a line (61 characters); a window too narrow for such a line
  // takes fewer, which the format allows, so no line ever needs wrapping.
  size_t block = kUuBlock;
  const int32_t room = e.text_margin - 2;
  if (room > 0 && static_cast<size_t>(room) < 61) block = std::max<size_t>(3, static_cast<size_t>(room) / 4 * 3);
  unsigned char buf[kUuBlock];
  for (;;) {
    const size_t n = f.fread(buf, 1, block);
    lines.add(uu_line(buf, n));
    if (n == 0) break;
  }
  lines.add("end\n");
}

bool ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool same_ascii_no_case(const char* a, const char* b, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  return true;
}

// One control-line disguise: every occurrence of `find` in a line, ASCII
// letters compared without case, becomes `repl`. The search goes by the
// pattern's first byte that has no case, a blank only when nothing else
// is there, so that most lines are passed over by memchr.
struct Disguise {
  std::string find, repl;
  size_t anchor = std::string::npos;

  Disguise(const std::string& f, const std::string& r) : find(f), repl(r) {
    for (size_t i = 0; i < find.size(); ++i) {
      if (ascii_letter(find[i])) continue;
      if (anchor == std::string::npos || (find[anchor] == ' ' && find[i] != ' ')) anchor = i;
    }
  }
  // The first occurrence at or after `from`, or npos.
  size_t in(const std::string& line, size_t from) const {
    if (anchor == std::string::npos) {
      const char* hit = strifind(find.c_str(), line.c_str() + std::min(from, line.size()));
      return hit ? static_cast<size_t>(hit - line.c_str()) : std::string::npos;
    }
    for (size_t p = line.find(find[anchor], from + anchor); p != std::string::npos;
         p = line.find(find[anchor], p + 1)) {
      const size_t start = p - anchor;
      if (start + find.size() > line.size()) break;
      if (same_ascii_no_case(find.c_str(), line.c_str() + start, find.size())) return start;
    }
    return std::string::npos;
  }
};

void import_text(IEclass& e, kfile& f, bool quote, ImportedLines& lines) {
  std::vector<Disguise> disguises;
  for (const auto& [find, repl] : {std::pair{&CFG->disguise_tearline_from, &CFG->disguise_tearline_to},
                                   std::pair{&CFG->disguise_origin_from, &CFG->disguise_origin_to},
                                   std::pair{&CFG->disguise_seenby_from, &CFG->disguise_seenby_to}})
    if (!find->empty()) disguises.emplace_back(*find, *repl);
  const char softcr = EDIT ? EDIT->softcr_char : '\0';
  char buf[kImportLine + 1];
  std::string line;
  while (f.fgets(buf, sizeof buf)) {
    line.assign(quote ? " > " : "");
    line += buf;
    for (const Disguise& d : disguises)
      for (size_t at = d.in(line, 0); at != std::string::npos; at = d.in(line, at + d.repl.size()))
        line.replace(at, d.find.size(), d.repl);
    for (char& c : line) {
      if (c == '\t') c = ' ';
      if (softcr && static_cast<unsigned char>(c) == 0x8D) c = softcr;
    }
    // Every imported line ends hard: a last line without its line end (or
    // the piece of a line too long for one read) would otherwise run into
    // whatever follows it.
    if (line.empty() || line.back() != '\n') line += '\n';
    lines.fit(e, lines.add(line));
  }
}

}  // namespace

Line* Editimport(IEclass& e, Line* after, const char* name) {
  FuncTrackScope track("Editimport");
  if (!after || !CFG) return after;
  Editsavefile(e, 0x400);
  SetStatusLine(LangText(LANG_EDIT_IMPORT_TITLE));

  // The name is only ever offered: the file opened is the one the user
  // confirms here or picks in the picker.
  std::string& last = last_import_name();
  if (name && *name) last = name;
  char answer[kNameLength + 1];
  strxcpy(answer, !last.empty() ? last.c_str() : "*.*", sizeof answer);
  if (!InputString(answer, kNameLength, LangText(LANG_EDIT_IMPORT_ASK), kHelpImport)) return after;
  last = answer;

  std::string path = answer;
  bool quote = false, binary = false;
  if (path[0] == '>') {
    quote = true;
    path.erase(0, 1);
  } else if (path[0] == '#') {
    binary = true;
    path.erase(0, 1);
  }
  for (const FileAliasEntry& a : CFG->file_aliases)
    if (equal_no_case(a.short_name, path)) {
      path = a.path;
      break;
    }
  const bool wild = path.find_first_of("*?") != std::string::npos;
  if (!wild && is_directory(path.c_str())) {
    if (path.back() != '/' && path.back() != '\\') path += '/';
    path += "*.*";
  }
  if (path.find_first_of("*?") != std::string::npos) {
    SetProgressTitle(LangText(LANG_EDIT_IMPORT_BOX), 2, picker_colour(SLOT_TITLE));
    SetStatusLinef(LangText(LANG_EDIT_IMPORTING), path.c_str());
    const char* picked = pick_file(e.top, e.left, e.bottom, e.right, picker_colour(SLOT_BORDER_TYPE),
                                   picker_colour(SLOT_BORDER), picker_colour(SLOT_WINDOW), picker_colour(SLOT_BAR),
                                   0, path.c_str(), picker_title);
    const int32_t why = kwin.error;
    if (!picked) {
      // Esc stops quietly; a mask that names nothing says so.
      if (why != WERR_ESC) {
        ShowInfoWindowf(LangText(LANG_CANNOT_OPEN), path.c_str());
        kbd_wait_ms(kCouldNotOpenMs);
        ShowInfoWindow(nullptr);
      }
      return after;
    }
    path = picked;
  }

  return Editimportfile(e, after, path, quote, binary);
}

Line* Editimportfile(IEclass& e, Line* after, const std::string& path, bool quote, bool binary) {
  if (!after || !CFG) return after;
  kfile f;
  if (!f.fopen(path.c_str(), binary ? "rb" : "rt", share())) {
    ShowInfoWindowf(LangText(LANG_CANNOT_OPEN), path.c_str());
    kbd_wait_ms(kCouldNotOpenMs);
    ShowInfoWindow(nullptr);
    return after;
  }
  SetStatusLinef(LangText(LANG_EDIT_IMPORTING), path.c_str());
  const std::string bare = file_name_part(path.c_str());
  ImportedLines lines;
  if (!CFG->import_cut_line.empty()) lines.add(separator(CFG->import_cut_line, bare));
  if (binary)
    import_binary(e, f, bare, lines);
  else
    import_text(e, f, quote, lines);
  const std::string& end_text = !CFG->import_end_line.empty() ? CFG->import_end_line : CFG->import_cut_line;
  if (!end_text.empty()) lines.add(separator(end_text, bare));
  f.close();
  return lines.link_after(after);
}

void Editimptxt(IEclass& e, const char* name) {
  FuncTrackScope track("Editimptxt");
  if (e.msg) e.msg->line_list = e.findfirstline();
  Editimport(e, e.currline, name);
  e.refresh(e.currline, e.row);
  e.col = e.mincol;
}

void EditImportText(IEclass& e) { Editimptxt(e, nullptr); }

void EditImportQuotebuf(IEclass& e) {
  const std::string name = GetQuoteBufName();
  Editimptxt(e, name.empty() ? nullptr : name.c_str());
}

void Editexport(IEclass& e, Line* first, Line* last) {
  FuncTrackScope track("Editexport");
  (void)e;
  SetStatusLine(LangText(LANG_EDIT_EXPORT_TITLE));
  static char name[kNameLength + 1];
  if (!InputString(name, kNameLength, LangText(LANG_EDIT_EXPORT_ASK), kHelpExport)) return;
  const bool append = name[0] == '+';
  const char* path = append ? name + 1 : name;
  if (!*path) return;
  std::string out = "\n";
  for (const Line* l = first; l; l = l->next) {
    const char* t = l->txt ? l->txt : "";
    out += t;
    if (!std::strchr(t, '\n')) out += '\n';
    if (l == last) break;
  }
  SetStatusLinef(LangText(LANG_EDIT_EXPORTING), path);
  if (append) {
    kfile f;
    if (!f.fopen(path, "at", share())) return;
    // The export has no window of its own to report a failed write in.
    (void)f.fwrite(out.data(), 1, out.size());
    (void)f.fclose();
  } else {
    // Replaced whole: a failed write keeps the file that was there.
    (void)replace_file(path, out.data(), out.size());
  }
}

void EditExportText(IEclass& e) {
  Line *first = nullptr, *last = nullptr;
  if (paste_buffer)
    Editexport(e, paste_buffer, nullptr);
  else if (Editfindblock(e, &first, &last))
    Editexport(e, first, last);
  else
    Editexport(e, e.findfirstline(), nullptr);
}

void EditSpellCheck(IEclass& e) {
  FuncTrackScope track("EditSpellCheck");
  const char* command = EDIT ? EDIT->texts.get(EDIT->spellcheck_cmd) : nullptr;
  if (!command || strisblank(command)) {
    ErrorBeep();
    return;
  }
  // The checker works on the editor file; only a file written whole is
  // handed to it, and only what it leaves after a clean run comes back.
  if (!Editsavefile(e, EDIT_QUIT_SAVE)) {
    PlayEventSound(kEventJobFailed);
    return;
  }
  // Split into words before the file name goes in: a home folder with a
  // blank or a ';' stays one argument, and no shell reads it.
  std::vector<std::string> argv = CommandWords(command);
  for (std::string& w : argv) strireplall(w, "@file", RecoveryFile());
  const std::string title = strprintf(LangText(LANG_SPELLCHECK_STATUS), command);
  e.cursoroff();
  const int ran = RunShellCommand(argv, title.c_str(), 7, 1, 1, 0);
  if (ran == 0 && LastCommandStatus() == 0) {
    EditLoadFile(e);
  } else {
    PlayEventSound(kEventJobFailed);
    e.refresh(e.findtopline(), e.minrow);
  }
  e.dispins();
}
