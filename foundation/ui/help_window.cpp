/*
 * Opens a window over the running screen, finds a category in the help file and shows it page by
 * page. The hot-key handler sets up the window and the file, looks the category up by number,
 * which leaves the file at its text, and hands over to the page loop. That loop reads lines until
 * a page or category marker, turns marked words into menu items, and then jumps, turns the page or
 * leaves. The open file, its size, the title and the cross-reference texts are shared state, and
 * the file position carries the place in the text from one function to the next.
 */
#include "foundation/ui/help_window.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/ui/kkbd.h"
#include "foundation/ui/kmou.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/menu_engine.h"
#include "foundation/ui/win_frame.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/kfile.h"
#include "foundation/util/store_io.h"
#include "foundation/util/strings.h"
#include "platform/path_case.h"

namespace {

constexpr kkey kEsc = 0x011B;
constexpr kkey kPgUp = 0x4900;
constexpr kkey kPgDn = 0x5100;

// 2 bytes of number, 30 of name and 4 of offset: find_record takes them at bytes 0, 2 and 32.
constexpr int kRecordSize = 36;
constexpr int kNameSize = 30;
constexpr size_t kShownColumns = 79;
constexpr size_t kMaxXrefs = 30;
// Menu tags run from 200 to 229, one for each slot of g_xrefs; any other result of the menu means
// that no cross-reference was chosen.
constexpr int32_t kFirstXrefTag = 200;
// What is kept of a line; the rest of a longer line is passed over.
constexpr size_t kLineKeep = 1024;

// The file of the help window while it is up.
kfile* g_file = nullptr;
int64_t g_file_size = 0;

// The cross-references of the page on screen (the menu items point at
// these texts).
std::array<std::string, kMaxXrefs> g_xrefs;
// The title on the window's top border (win_title keeps a pointer).
std::string g_title;

bool defined() { return kwin.help_def != nullptr; }

// Reads one whole line (without its line end) at the file position. False
// at the end of the file.
bool read_line(std::string& line) {
  line.clear();
  // Tells an empty line, which still counts as a line, from the end of the file; a last line
  // without a line end is returned as well.
  bool any = false;
  for (;;) {
    const int c = g_file->fgetc();
    if (c == EOF) return any;
    any = true;
    if (c == '\n') break;
    // A longer line is still read to its end, so the next call starts at a true line start and
    // cannot take the middle of a line for a marker.
    if (line.size() < kLineKeep) line.push_back(static_cast<char>(c));
  }
  return true;
}

bool starts_with_marker(const std::string& line, char marker) {
  // Adding 32 turns an ASCII capital into its small letter: 'P' is 80 and 'p' is 112.
  return line.size() >= 2 && line[0] == '*' && (line[1] == marker || line[1] == marker + 32);
}

// The help text attribute for the messages and the text.
void use_text_attr() {
  if (kwin.active) kwin.active->text_attr = help_block.text_attr;
}

// Positions the file after the index head line: 0 when there is none.
bool seek_index() {
  g_file->fseek(help_block.index_offset, SEEK_SET);
  const int a = g_file->fgetc(), b = g_file->fgetc();
  if (a != '*' || (b != 'I' && b != 'i')) return false;
  // The two marker characters are already read, so the line end must come within the first 80
  // bytes; otherwise the file counts as having no index.
  for (int i = 2; i < 80; ++i) {
    const int c = g_file->fgetc();
    if (c == EOF) return false;
    if (c == '\n') return true;
  }
  return false;
}

// Walks the index for the first record that `match` accepts and positions
// the file at its text. False when none does, or its offset lies outside
// the file.
template <typename Match>
bool find_record(Match match) {
  if (!g_file || !seek_index()) return false;
  unsigned char rec[kRecordSize];
  while (g_file->fread(rec, 1, kRecordSize) == kRecordSize) {
    const int32_t offset = store_get_i32(rec + 32);
    if (offset == -1) return false;
    const uint16_t number = store_get_u16(rec);
    char name[kNameSize + 1];
    std::memcpy(name, rec + 2, kNameSize);
    // A name that fills all 30 bytes has no NUL of its own, so the extra byte ends it.
    name[kNameSize] = '\0';
    if (!match(number, name)) continue;
    if (offset < 0 || offset >= g_file_size) return false;
    g_file->fseek(offset, SEEK_SET);
    // A match also replaces the window title, which is why help_show saves the old title before it
    // tries a jump.
    g_title = std::string(" ") + name + " ";
    return true;
  }
  return false;
}

// The hot keys that end the cross-reference menu and hand their key on.
void hand_on(kkey key) {
  kbd_set_hotkey(kEsc, nullptr, 0);
  kbd_set_hotkey(key, nullptr, 0);
  kbd_stuff(kEsc);
  kbd_stuff(key);
}
void on_esc() { hand_on(kEsc); }
void on_pgup() { hand_on(kPgUp); }
void on_pgdn() { hand_on(kPgDn); }

// Writes one text line on interior row `row`; cross-references become
// items of the page's inline menu. Returns the number of items so far.
size_t write_line(const std::string& raw, int32_t row, size_t xrefs) {
  const std::string line = raw.substr(0, kShownColumns);
  const int32_t attr = help_block.text_attr;
  std::string run;
  int32_t col = 0, run_col = 0, xref_col = 0;
  bool in_xref = false;
  // Prints the collected run and moves col behind it, so that col is the true screen column
  // whenever a caret is met.
  auto flush = [&] {
    if (!run.empty()) win_print(row, run_col, attr, run.c_str());
    col = run_col + static_cast<int32_t>(run.size());
    run.clear();
    run_col = col;
  };
  std::string xref;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '^' && i + 1 < line.size() && line[i + 1] == '^') {
      run += '^';
      if (in_xref) xref += '^';
      ++i;
      continue;
    }
    if (c != '^') {
      run += c;
      if (in_xref) xref += c;
      continue;
    }
    flush();
    if (!in_xref) {
      in_xref = true;
      xref_col = col;
      xref.clear();
      continue;
    }
    in_xref = false;
    if (xref.empty() || xrefs >= kMaxXrefs) continue;  // beyond the table: plain text
    // The page's menu is begun by its first cross-reference only; a page without any has no menu,
    // and help_show reads the key itself.
    if (xrefs == 0) menu_inline();
    g_xrefs[xrefs] = xref;
    menu_item(row, xref_col, g_xrefs[xrefs].c_str(), g_xrefs[xrefs][0], kFirstXrefTag + static_cast<int32_t>(xrefs), 0,
              nullptr, 0, 0);
    ++xrefs;
  }
  flush();
  return xrefs;
}

void draw_frame(bool first_page, bool end) {
  const win_rec* w = kwin.active;
  const int32_t attr = help_block.window_attr;
  win_title(nullptr, 1, attr);
  win_title(g_title.c_str(), 1, attr);
  win_title(nullptr, 6, attr);
  win_border_text(" Help ", 0, w->col2 - w->col1 - 6, attr);
  // Names only the keys that lead somewhere; a category of a single page gets an empty text and
  // nothing is printed.
  const char* nav = !first_page && !end ? " PgUp/PgDn " : first_page && !end ? " PgDn " : !first_page ? " PgUp " : "";
  const int32_t n = static_cast<int32_t>(std::strlen(nav));
  // Ends the text just before the right corner: with columns 8 to 71 the 11 characters of "
  // PgUp/PgDn " start at 63 - 11 = 52.
  if (n) win_border_text(nav, 1, w->col2 - w->col1 - n, attr);
  win_border_text(" ESC ", 1, 1, attr);
}

void clear_page() { win_clear(help_block.window_attr); }

}  // namespace

int32_t help_define(const char* file_name, kkey hot_key, int32_t window_attr, int32_t text_attr,
                    int32_t xref_attr, int32_t selected_attr, win_handler open_callback) {
  int32_t rc = WERR_NONE;
  if (file_name) {
    // A failed binding is reported, but the definition is still made.
    if (kbd_set_hotkey(hot_key, help_key_handler, 0) != 0) rc = WERR_MEMORY;
    help_block.file_name = file_name;
    help_block.hot_key = hot_key;
    kwin.help_def = &help_block;
  } else if (!defined()) {
    rc = WERR_HELP_UNDEFINED;
  } else {
    // The hot key is taken from help_block, so this works without the caller naming the key again.
    kbd_set_hotkey(help_block.hot_key, nullptr, 0);
    help_block.file_name.clear();
    help_block.stack_top = -1;
    kwin.help_category = 0;
    kwin.help_def = nullptr;
  }
  help_block.window_attr = window_attr;
  help_block.text_attr = text_attr;
  help_block.xref_attr = xref_attr;
  help_block.xref_selected_attr = selected_attr;
  help_block.open_callback = open_callback;
  return win_set_error(rc);
}

int32_t help_window(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t border_type,
                    int32_t title_flag) {
  if (!defined()) return win_set_error(WERR_HELP_UNDEFINED);
  help_block.row1 = row1;
  help_block.col1 = col1;
  help_block.row2 = row2;
  help_block.col2 = col2;
  help_block.border_type = border_type;
  help_block.title_flag = title_flag;
  return win_set_error(WERR_NONE);
}

void help_not_found(const char* name) {
  use_text_attr();
  win_puts("\nHelp category not found:  ");
  win_puts_plain(name);
  win_puts("\nPress a key to continue.");
  kbd_wait();
}

int32_t help_find_name(const char* name) {
  if (!defined()) return win_set_error(WERR_HELP_UNDEFINED);
  // The search stops at the first record that matches, so of two equal names the earlier one is
  // shown.
  if (find_record([name](uint16_t, const char* n) { return platform::same_name_ignoring_case(n, name); })) return 1;
  help_not_found(name);
  return 0;
}

int32_t help_find_number(int32_t number) {
  if (!defined()) return win_set_error(WERR_HELP_UNDEFINED);
  // The index stores 16-bit numbers, so a negative number or one above 65535 matches no record.
  if (find_record([number](uint16_t n, const char*) { return n == number; })) return 1;
  help_not_found(std::to_string(number).c_str());
  return 0;
}

// Reads forward from the start of the category, as nothing records where its pages begin.
// page_start is the start of the last page reached; when the text ends early the file goes back
// there. In a category of three pages (0 to 2), n = 5 counts two page markers, returns 2 and
// leaves the file at page 2. With n <= 0 the loop does not run and the file stays at start.
int32_t help_skip_pages(int64_t start, int32_t n) {
  if (!g_file) return 0;
  g_file->fseek(start, SEEK_SET);
  int32_t count = 0;
  int64_t page_start = start;
  std::string line;
  while (count < n) {
    if (!read_line(line) || starts_with_marker(line, 'E')) {
      g_file->fseek(page_start, SEEK_SET);
      break;
    }
    if (starts_with_marker(line, 'P')) {
      ++count;
      page_start = g_file->ftell();
    }
  }
  return count;
}

// The file must already stand at the category's text. start keeps that place for as long as the
// category is shown, and page counts from 0.
void help_show() {
  if (!g_file) return;
  use_text_attr();
  int64_t start = g_file->ftell();
  int32_t page = 0;
  for (;;) {
    // Step 1: the lines of the page.
    size_t xrefs = 0;
    int32_t row = 0;
    bool end = false;
    std::string line;
    for (;;) {
      if (!read_line(line)) {
        end = true;
        break;
      }
      strtrim(line);
      if (starts_with_marker(line, 'P')) break;
      if (starts_with_marker(line, 'E')) {
        end = true;
        break;
      }
      xrefs = write_line(line, row++, xrefs);
    }
    draw_frame(page == 0, end);
    // Step 3: the key; a chosen cross-reference jumps.
    kkey key = 0;
    bool jumped = false;
    if (xrefs > 0) {
      // Paging keys are bound only where there is a page to go to; their handlers end the menu and
      // pass the key on.
      if (page > 0) kbd_set_hotkey(kPgUp, on_pgup, 0);
      if (!end) kbd_set_hotkey(kPgDn, on_pgdn, 0);
      kbd_set_hotkey(kEsc, on_esc, 0);
      menu_rec* saved_menu = kwin.current_menu;
      menu_end(kFirstXrefTag, 0x17, 0, 0, help_block.xref_attr, help_block.xref_attr, help_block.xref_attr,
               help_block.xref_selected_attr);
      help_link_mode = 1;
      const int32_t chosen = menu_run();
      help_link_mode = 0;
      kbd_set_hotkey(kPgUp, nullptr, 0);
      kbd_set_hotkey(kPgDn, nullptr, 0);
      kbd_set_hotkey(kEsc, nullptr, 0);
      kwin.current_menu = saved_menu;
      if (chosen >= kFirstXrefTag && chosen < kFirstXrefTag + static_cast<int32_t>(xrefs)) {
        // A copy, because the texts in g_xrefs are cleared below.
        const std::string name = g_xrefs[static_cast<size_t>(chosen - kFirstXrefTag)];
        const std::string old_title = g_title;
        if (help_find_name(name.c_str())) {
          start = g_file->ftell();
        } else {
          // The message was shown; the old category from its first page.
          g_title = old_title;
          g_file->fseek(start, SEEK_SET);
        }
        jumped = true;
      } else {
        // The menu has ended without a choice: the key handed on is waiting behind the Esc. With
        // nothing waiting, it is taken as Esc.
        key = kbd_peek() ? kbd_read(0) : kEsc;
      }
    } else {
      kkbd.modal_read = 1;
      key = kbd_read(0);
      kkbd.modal_read = 0;
    }
    // Done only after menu_run has returned, since the menu items point at these texts.
    for (std::string& x : g_xrefs) x.clear();
    if (jumped) {
      clear_page();
      page = 0;
      continue;
    }
    // Step 4: what the key does.
    if (key == kEsc) {
      kbd_clear_stuffed();
      return;
    }
    if (key == kPgUp || key == kPgDn) {
      // This also positions the file for the next turn of the loop. On the last page PgDn gives
      // back the same page number, as does PgUp on page 0.
      const int32_t reached = help_skip_pages(start, key == kPgUp ? page - 1 : page + 1);
      // No page further that way: the page stands as it is (shown anew,
      // so that its cross-references work again).
      if (reached != page) kbd_clear_stuffed();
      page = reached;
      clear_page();
      continue;
    }
    // Emptied first, so that this one key is all that is handed to the screen below.
    kbd_clear_stuffed();
    kbd_stuff(key);
    return;
  }
}

void help_key_handler() {
  if (!defined()) return;
  const int32_t saved_category = kwin.help_category;
  // The program's hot keys are set aside while help is up, so the bindings made by help_show do
  // not mix with them.
  kbd_hotkey* saved_hotkeys = kbd_swap_hotkeys(nullptr);
  const bool cursor_was_hidden = vid_cursor_hidden() != 0;
  vid_hide_cursor();
  kmou.hide();
  const help_definition& h = help_block;
  if (win_open(h.row1, h.col1, h.row2, h.col2, h.border_type, h.window_attr, h.window_attr, -1, -1)) {
    if (h.title_flag) win_title("[ Help ]", 2, h.window_attr);
    if (h.open_callback) h.open_callback();
    int32_t category = saved_category;
    // Searches from the newest entry down. With a current category of 0 and the stack {3, 0}, the
    // top entry is passed over and 3 is shown.
    for (int32_t i = h.stack_top; category == 0 && i >= 0; --i) category = h.stack[i];
    if (category == 0) {
      use_text_attr();
      win_puts("\nNo help category defined.\nPress a key to continue.");
      kbd_wait();
    } else {
      kfile f;
      // Binary mode keeps the offsets of the index equal to byte positions in the file.
      if (!f.fopen(h.file_name.c_str(), "rb", platform::share_deny_none)) {
        use_text_attr();
        win_puts("\nHelp file not found:  ");
        win_puts_plain(h.file_name.c_str());
        win_puts("\nPress a key to continue.");
        kbd_wait();
      } else {
        g_file = &f;
        g_file_size = f.filelength();
        // Compared with 1 because the code for undefined help is not zero either.
        if (help_find_number(category) == 1) help_show();
        // f ends with this block, so the shared pointer must not outlive it.
        g_file = nullptr;
      }
    }
    win_close();
  }
  kmou.show();
  if (!cursor_was_hidden) vid_show_cursor();
  // Frees the bindings made while help was up; this has to come before the swap, while the saved
  // list is still out of reach.
  kbd_free_hotkeys();
  kbd_swap_hotkeys(saved_hotkeys);
  kwin.help_category = saved_category;
}
