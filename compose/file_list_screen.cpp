// The file list: the full-screen list in which the user chooses the files
// that one word of an attach or update-request subject stands for.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "compose/file_list.h"
#include "config/colours.h"
#include "config/command_codes.h"
#include "config/kestro_cfg.h"
#include "config/key_bindings.h"
#include "config/key_names.h"
#include "config/lang_text.h"
#include "foundation/ui/file_picker.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwindow.h"
#include "foundation/ui/list_browser.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/win_frame.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/kdir.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "platform/path_case.h"
#include "platform/process.h"
#include "reader/reader_commands.h"
#include "services/event_sounds.h"
#include "services/idle_handler.h"
#include "services/prompts.h"

namespace {

constexpr int32_t kHelpFileList = 4005;
constexpr int32_t kPanelWidth = 36;
constexpr int32_t kNoticeMs = 10000;
constexpr char kMark = 16;

// Compares with ASCII letters upper-cased and bytes as unsigned. The + 1 brings the shorter name's
// terminator into the loop, so "AB" sorts before "abc" (0 against 'C'). Names that differ only in
// case compare as equal and return false, as std::sort requires.
bool less_name(const PickedFile& a, const PickedFile& b) {
  const size_t n = std::min(std::strlen(a.name), std::strlen(b.name)) + 1;
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a.name[i]), y = static_cast<unsigned char>(b.name[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return x < y;
  }
  return false;
}

bool has_wildcard(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// The state of one list, derived from list_browser so that the browser's callbacks can get back to
// it from the base pointer they receive. rows holds the text of each screen row; drawing and
// scrolling work from that buffer, so it must be kept in step with files and with the bar's
// position.
struct FileListScreen : list_browser {
  std::vector<PickedFile> files;
  // h is the number of the last row inside the window, not a row count: rows has h + 1 strings.
  int32_t h = 0, cols = 80;
  std::vector<std::string> rows;
  // Running totals, kept by set_selected and read_folder so that the panel needs no pass over the
  // files. They are 64 bits wide because the sizes of many files can add up to more than 32 bits
  // hold.
  int64_t selected = 0, selected_bytes = 0, total_bytes = 0;
  bool cancelled = false;
  int32_t window_attr = 0x07, border_attr = 0x07, title_attr = 0x07, bar_attr = 0x70, highlight_attr = 0x0F,
          scroll_attr = 0x07, border_type = 1;
  kwindow window;

  std::string end_line() const {
    return std::string(static_cast<size_t>(cols - kPanelWidth), border_type == 7 ? '-' : static_cast<char>(196));
  }
  std::string blank_line() const { return std::string(static_cast<size_t>(cols - kPanelWidth), ' '); }

  // Accepts an index past the files, which happens when the list is shorter than the window. With
  // 3 files, indexes 0 to 2 give files, 3 gives the closing rule, and 4 onwards gives blanks.
  std::string line_for(uint32_t index) const {
    if (index < files.size()) return FileListLine(files[index], cols);
    if (index == files.size()) return end_line();
    return blank_line();
  }

  void panel_row(int32_t row, LangId label, int64_t number) {
    window.print(row, cols - 34, window_attr, strprintf("%s %10s", LangText(label), longdotstr(number).c_str()).c_str());
  }
  void selection_panel() {
    panel_row(1, LANG_FILES_SELECTED, selected);
    panel_row(2, LANG_FILES_SELECTED_BYTES, selected_bytes);
  }
  void totals_panel() {
    panel_row(4, LANG_FILES_TOTAL, static_cast<int64_t>(files.size()));
    panel_row(5, LANG_FILES_TOTAL_BYTES, total_bytes);
  }

  // Changes to a file's mark go through here, because selected and selected_bytes move with it. A
  // file already in the wanted state is left alone; otherwise select_all on a partly marked list
  // would count files twice.
  void set_selected(PickedFile& f, bool on) {
    if ((f.selected != 0) == on) return;
    f.selected = on ? 1 : 0;
    selected += on ? 1 : -1;
    selected_bytes += on ? static_cast<int64_t>(f.size) : -static_cast<int64_t>(f.size);
  }
  void select_all(bool on) {
    for (PickedFile& f : files) set_selected(f, on);
  }
  // The mark of the file under the bar in its row's buffer.
  void mark_current() {
    // Only the buffer changes; the mark reaches the screen when the row is next printed from it.
    // Call this after set_selected, since it reads the file's flag.
    if (current_index < files.size() && current_row < rows.size())
      rows[current_row][0] = files[current_index].selected ? kMark : ' ';
  }

  // Prints the whole row, then its first character again in its own colour, so that a mark stands
  // out from the name. Under the bar both prints use the bar colour.
  void draw_row(uint32_t r, bool bar) {
    const std::string& t = rows[r];
    const int32_t row = static_cast<int32_t>(r);
    window.print(row, 0, bar ? bar_attr : window_attr, t.c_str());
    const char first[2] = {t[0], '\0'};
    const int32_t a = bar ? bar_attr : t[0] == ' ' ? window_attr : highlight_attr;
    window.print(row, 0, a, first);
  }

  void paint_page() {
    // The file shown on the top row. With the bar on file 25 and on screen row 5, the page starts
    // at file 20. Both numbers are unsigned, so current_row must not exceed current_index.
    const uint32_t first = current_index - current_row;
    for (uint32_t r = 0; r < rows.size(); ++r) {
      rows[r] = line_for(first + r);
      const std::string& t = rows[r];
      const bool bar = r == current_row;
      const int32_t row = static_cast<int32_t>(r);
      window.print(row, 0, bar ? bar_attr : t[0] == ' ' ? window_attr : border_attr, t.c_str());
      const char mark[2] = {t[0], '\0'};
      // The first character tells the kinds of row apart: the mark is highlighted, a blank takes
      // the window colour, and what remains is the closing rule, in the border colour.
      const int32_t a = bar ? bar_attr : t[0] == kMark ? highlight_attr : t[0] == ' ' ? window_attr : border_attr;
      window.print(row, 0, a, mark);
    }
  }
};

// The cast is unchecked: these callbacks may only be given a list_browser that is a
// FileListScreen, as PickFiles does.
FileListScreen& screen(list_browser* lb) { return *static_cast<FileListScreen*>(lb); }

void DrawFileLine(list_browser* lb) {
  FileListScreen& s = screen(lb);
  s.draw_row(s.current_row, s.drawing_current != 0);
}

void PaintFilePage(list_browser* lb) { screen(lb).paint_page(); }

// Moves the buffer and the screen together by one row. The row that comes in is built from
// current_index, so that must already name the file entering the page. Each loop starts at the end
// that is overwritten first, so no row is lost before it is copied.
void ScrollFileList(list_browser* lb, int32_t direction) {
  FileListScreen& s = screen(lb);
  // Only rows 0 to last_row move, so a closing rule or blanks below a short list stay where they
  // are.
  const uint32_t last = s.last_row;
  if (direction == 1) {
    for (uint32_t r = 0; r < last; ++r) s.rows[r] = s.rows[r + 1];
    s.rows[last] = s.line_for(s.current_index);
  } else {
    for (uint32_t r = last; r > 0; --r) s.rows[r] = s.rows[r - 1];
    s.rows[0] = s.line_for(s.current_index);
  }
  kwindow_active_scope active(s.window.handle);
  // The right edge stops one column before the dividing line (column 43 on an 80-column screen),
  // which keeps the panel from scrolling with the list.
  win_scroll_box(0, 0, static_cast<int32_t>(last), s.cols - kPanelWidth - 1, 1, direction);
}

void FileListScrollBar(list_browser* lb) {
  FileListScreen& s = screen(lb);
  if (!CFG || !CFG->file_list_scroll_bar) return;
  kwindow_active_scope active(s.window.handle);
  const int32_t n = static_cast<int32_t>(s.files.size());
  win_scroll_bar(2, n, n - 1, static_cast<int32_t>(s.current_index), 0);
}

// Returns 0 to end the list and 1 to stay in it. The key is copied and cleared first; a command
// that is really a movement puts a cursor key back into *key, which leaves the moving to the
// browser.
int32_t FileListKey(list_browser* lb, kkey* key) {
  FileListScreen& s = screen(lb);
  const kkey k = *key;
  *key = 0;
  if (k == KKEY_IDLE_TICK) {
    HandleKeyIdle(CMD_FILELIST_QUIT_NOW);
    return 1;
  }
  const CmdCode c = KeyCommand(FileListKeys, k);
  // Null when the bar is on no file; the commands below test it before they touch a record.
  PickedFile* current = s.current_index < s.files.size() ? &s.files[s.current_index] : nullptr;
  switch (c) {
    case CMD_FILELIST_ASK_QUIT: {
      KMnu menu;
      // A refused quit returns to the list with its marks intact. An accepted one falls through
      // two cases: it sets the quit flag, then cancels the list.
      if (!AskQuit(menu)) return 1;
      [[fallthrough]];
    }
    case CMD_FILELIST_QUIT_NOW:
      kkbd.quit = 1;
      [[fallthrough]];
    case CMD_FILELIST_CANCEL:
      // Unmarking everything brings the totals to zero, and cancelled makes PickFiles hand back an
      // empty choice.
      s.select_all(false);
      s.cancelled = true;
      return 0;
    case CMD_FILELIST_SHELL: Shell(); return 1;
    case CMD_FILELIST_GO_FIRST: *key = KEY_HOME; return 1;
    case CMD_FILELIST_GO_LAST: *key = KEY_END; return 1;
    case CMD_FILELIST_GO_DOWN: *key = KEY_DOWN; return 1;
    case CMD_FILELIST_GO_UP: *key = KEY_UP; return 1;
    case CMD_FILELIST_TOGGLE:
      // Toggle shares the code of the two plain commands: a marked file jumps to the unselect
      // part, and an unmarked one falls into select.
      if (current && current->selected) goto unselect;
      [[fallthrough]];
    case CMD_FILELIST_SELECT:
      // The flag is set first, because the row's mark and the panel are both taken from it. The
      // KEY_DOWN that follows moves the bar on, so pressing the key repeatedly marks a run of
      // files.
      if (current) s.set_selected(*current, true);
      s.mark_current();
      s.selection_panel();
      *key = KEY_DOWN;
      return 1;
    case CMD_FILELIST_UNSELECT:
    unselect:
      if (current) s.set_selected(*current, false);
      s.mark_current();
      s.selection_panel();
      *key = KEY_DOWN;
      return 1;
    case CMD_FILELIST_SELECT_ALL:
    case CMD_FILELIST_UNSELECT_ALL:
      s.select_all(c == CMD_FILELIST_SELECT_ALL);
      // The marks on all visible rows may have changed, so the whole page is rebuilt instead of
      // the bar's row alone.
      s.paint_page();
      s.selection_panel();
      return 1;
    case CMD_FILELIST_ACCEPT:
      // With nothing marked, accepting takes the file under the bar. Existing marks win: the file
      // under the bar is then not added to them.
      if (!s.selected && current) s.set_selected(*current, true);
      return 0;
    case CMD_FILELIST_NOOP: return 1;
    default: break;
  }
  // Reached by keys without a command in this list: they may still be macros, and otherwise they
  // beep. A key bound to CMD_FILELIST_NOOP returned earlier and stays silent.
  if (!RunMacro(k, KC_FILE_LIST)) ErrorBeep();
  return 1;
}

// The folder of `spec` as an absolute path ending in '/': the current
// directory for none, and below it for a relative one; each part spelled as
// on disk.
std::string folder_of(const std::string& spec) {
  const size_t slash = spec.rfind('/');
  // The slash is kept, so "/a.zip" gives "/" and not an empty string, which would mean the current
  // directory. "*.*" has no slash and does give the current directory.
  std::string dir = slash == std::string::npos ? "" : spec.substr(0, slash + 1);
  if (dir.empty() || dir[0] != '/') dir = platform::current_directory() + dir;
  dir = platform::resolve_path_case(dir);
  add_backslash(dir);
  return dir;
}

// The files of `spec` (plain files only: a device, a fifo or a folder
// named by a subject is never read) with their totals.
void read_folder(const std::string& spec, FileListScreen& s) {
  kdir d;
  d.path(spec.c_str());
  for (bool found = d.first(); found; found = d.next()) {
    PickedFile f;
    f.year = d.year();
    f.month = d.month();
    f.day = d.day();
    f.hour = d.hour();
    f.minute = d.minute();
    f.second = d.second();
    const int64_t size = d.size();
    // The record's size has 32 bits: a larger file is stored as 4294967295 instead of wrapping
    // round to a small number. total_bytes adds the full size.
    f.size = size > 0xFFFFFFFFLL ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
    strxcpy(f.name, d.name(), sizeof f.name);
    s.files.push_back(f);
    s.total_bytes += size;
  }
  d.close();
}

void set_colours(FileListScreen& s) {
  // Without a configuration the defaults in FileListScreen stay in force.
  if (!CFG) return;
  const int32_t* c = &CFG->colours[COLOUR_PICKLIST];
  s.border_type = c[SLOT_BORDER_TYPE];
  s.window_attr = c[SLOT_WINDOW];
  s.border_attr = c[SLOT_BORDER];
  s.title_attr = c[SLOT_TITLE];
  s.bar_attr = c[SLOT_BAR];
  s.highlight_attr = c[SLOT_HIGHLIGHT];
  s.scroll_attr = c[SLOT_SCROLL_BAR];
}

}  // namespace

std::string FileListLine(const PickedFile& f, int32_t cols) {
  // The other columns and their spaces take 26 characters, so the name gets cols - 62: on 80
  // columns 18 + 26 = 44, exactly the pane.
  const int w = cols - 62 > 0 ? cols - 62 : 1;
  const std::string name = picker_display_name(f.name);
  std::string line = strprintf("%c%-*.*s %8lu %2d-%02d-%02d %2d:%02d ", f.selected ? kMark : ' ', w, w, name.c_str(),
                               static_cast<unsigned long>(f.size), f.day, f.month, f.year % 100, f.hour, f.minute);
  // A size of more than 8 digits makes the text longer than the pane; cutting it here keeps it out
  // of the panel.
  line.resize(static_cast<size_t>(cols - kPanelWidth > 0 ? cols - kPanelWidth : 1), ' ');
  return line;
}

void PickFiles(const char* title, FileListEntry& entry, bool always_list) {
  FileListScreen s;
  s.cols = kvid.screen_cols;
  // With 25 screen rows h is 15, and the window opened below, from row 6 to row 23, has rows 0 to
  // 15 inside its border.
  s.h = kvid.screen_rows - 10;
  set_colours(s);

  std::string name = entry.name;
  if (!name.empty() && (name.back() == '/' || name.back() == '\\')) name += "*.*";
  std::string spec = native_path(name);
  if (strisblank(spec.c_str())) {
    name += "*.*";
    spec = "*.*";
  } else if (!has_wildcard(spec) && is_directory(spec.c_str())) {
    name += "/*.*";
    spec += "/*.*";
  }
  // Stored before the search, so the completed word stays in the entry even when nothing matches.
  strxcpy(entry.name, name.c_str(), sizeof entry.name);

  bool open_window = always_list || has_wildcard(spec);
  if (!open_window) {
    kdir probe;
    probe.path(spec.c_str());
    // A plain name that is not found opens the window too, so that the notice about it has a place
    // to appear.
    open_window = !probe.first();
    probe.close();
  }
  // On a screen of 10 rows or fewer, or when the window fails to open, the code goes on without a
  // list. A single match can still be taken; several count as nothing chosen.
  if (open_window && s.h > 0) {
    vid_hide_cursor();
    s.window.row1 = 6;
    s.window.col1 = 0;
    s.window.row2 = kvid.screen_rows - 2;
    s.window.col2 = kvid.screen_cols - 1;
    s.window.border_type = s.border_type;
    s.window.border_attr = s.border_attr;
    s.window.window_attr = s.window_attr;
    s.window.scroll_bar_attr = s.scroll_attr;
    if (!s.window.open()) open_window = false;
  }
  const int32_t c = s.cols;
  if (open_window && s.window.is_open()) {
    kwindow_active_scope active(s.window.handle);
    win_vline(0, c - kPanelWidth, s.h + 1, s.border_type, s.border_attr);
    win_hline(s.h - 5, c - kPanelWidth, kPanelWidth, s.border_type, s.border_attr);
    // The word as it is: a Linux path keeps its case.
    std::string shown = picker_display_name(spec);
    strtrim(shown);
    // It ends before the title, its tail (the folder and the word) shown.
    const size_t room = static_cast<size_t>(c > 40 ? c - 40 : 1);
    // Keeps the tail within room: on 80 columns room is 40, so a 50-character path becomes ".."
    // and its last 38 characters.
    if (shown.size() > room) shown = ".." + shown.substr(shown.size() - room + 2);
    win_border_text((" " + shown + " ").c_str(), 0, 1, s.title_attr);
    win_border_text(title ? title : "", 0, c - 34, s.title_attr);
    SetStatusLine(LangText(LANG_FILES_TITLE));
    s.selection_panel();
    s.totals_panel();
    const LangId help[] = {LANG_FILES_HELP_MOVE, LANG_FILES_HELP_TOGGLE, LANG_FILES_HELP_ACCEPT, LANG_FILES_HELP_ALL};
    for (int i = 0; i < 4; ++i) s.window.print(s.h - 4 + i, c - 34, s.window_attr, LangText(help[i]));
    s.window.print(s.h, c - 34, s.window_attr, LangText(LANG_FILES_HELP_ABORT));
    // Shown before the folder is read, which can take a while when it is large. The totals printed
    // above are still zero and are printed again after the reading.
    s.window.print(s.h / 2, 0, s.window_attr, LangText(LANG_FILES_SCANNING));
  }

  read_folder(spec, s);

  bool chose = false;
  // Leaves count and files untouched, unlike a cancelled list, which empties them.
  if (s.files.empty()) {
    if (s.window.is_open()) {
      s.window.print(s.h / 2, 0, s.window_attr, LangText(LANG_FILES_NONE_FOUND));
      SetStatusLine(LangText(LANG_PRESS_ANY_KEY));
      kbd_wait_ms(kNoticeMs);
      s.window.close();
      vid_show_cursor();
    }
    return;
  }
  // This holds for a wildcard with a single match as well: the file is taken and the window closes
  // without a question.
  if (s.files.size() == 1 && !always_list) {
    s.set_selected(s.files[0], true);
    chose = true;
  } else if (s.window.is_open()) {
    std::sort(s.files.begin(), s.files.end(), less_name);
    s.totals_panel();
    s.help_category = kHelpFileList;
    s.last_index = static_cast<uint32_t>(s.files.size() - 1);
    // The last row that holds a file: with h = 15, 3 files give 2 and 100 files give 15.
    s.last_row = static_cast<uint32_t>(std::min<int64_t>(static_cast<int64_t>(s.files.size()) - 1, s.h));
    // Sized for the full window and not for last_row, so that paint_page also draws the closing
    // rule and the blanks below a short list.
    s.rows.assign(static_cast<size_t>(s.h + 1), s.blank_line());
    s.wrap_around = CFG ? CFG->list_wrap : 0;
    s.window.print(s.h / 2, 0, s.window_attr, std::string(44, ' ').c_str());
    s.paint_page();
    list_browser_ops ops;
    ops.draw_line = DrawFileLine;
    ops.draw_page = PaintFilePage;
    ops.scroll = ScrollFileList;
    ops.after_current_drawn = FileListScrollBar;
    ops.key = FileListKey;
    browse_list(&s, &ops);
    chose = !s.cancelled && s.selected > 0;
  }

  if (s.window.is_open()) {
    s.window.close();
    vid_show_cursor();
  }
  entry.files.clear();
  if (!chose) {
    entry.count = 0;
    return;
  }
  // The list is in name order already: the chosen files to the front keep
  // it, without sorting 100,000 records again for the few that were chosen.
  std::stable_partition(s.files.begin(), s.files.end(), [](const PickedFile& f) { return f.selected != 0; });
  // selected equals the number of marked files, now all at the front, so this drops exactly the
  // unmarked ones.
  s.files.resize(static_cast<size_t>(s.selected));
  entry.files = std::move(s.files);
  // The wildcard or file name gives way to the folder; the file names are now in the records.
  strxcpy(entry.name, folder_of(spec).c_str(), sizeof entry.name);
  entry.count = static_cast<int32_t>(entry.files.size());
}
