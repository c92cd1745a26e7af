/*
 * Lets the user choose a file by walking through directories in a pick list. pick_file splits the
 * request into a directory and a mask, then loops: enter_directory settles the directory,
 * list_directory gathers its entries, pick_string shows them, and a chosen directory starts the
 * next round. The real names stay in the entries while the window shows CP437 copies. The title
 * callback takes no arguments, so it reaches the current pick through g_state.
 */
#include "foundation/ui/file_picker.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/ui/kwin.h"
#include "foundation/ui/pick_list.h"
#include "foundation/ui/win_frame.h"
#include "foundation/util/kdir.h"
#include "foundation/util/paths.h"
#include "platform/cp437.h"
#include "platform/dir.h"
#include "platform/path_case.h"

namespace {

namespace fs = std::filesystem;

struct Entry {
  std::string name;  // the real bytes
  bool directory = false;
};

// What the title callback needs while the window is open.
struct PickerState {
  std::string dir;   // the directory being listed, absolute
  std::string mask;
  int32_t title_flag = 0;
  win_handler callback = nullptr;
  std::string title;  // kept alive while the window shows it
};

PickerState* g_state = nullptr;
// Owns the text behind the pointer that pick_file returns; the next successful pick overwrites it.
std::string g_result;

// Directories first, then files; each group by name compared after ASCII
// upper-casing as signed bytes, so names with bytes above 127 come first.
bool entry_before(const Entry& a, const Entry& b) {
  if (a.directory != b.directory) return a.directory;
  // As a signed byte 0xC3 is -61, which sorts before 'A' (65).
  auto up = [](char c) -> signed char {
    return static_cast<signed char>((c >= 'a' && c <= 'z') ? c - 32 : c);
  };
  size_t n = std::min(a.name.size(), b.name.size());
  for (size_t i = 0; i < n; ++i) {
    signed char x = up(a.name[i]), y = up(b.name[i]);
    if (x != y) return x < y;
  }
  // A name that begins a longer one goes first. Names that differ only in ASCII case are equal
  // here, so their order is not fixed.
  return a.name.size() < b.name.size();
}

void title_callback() {
  PickerState* s = g_state;
  if (!s) return;
  if (s->title_flag && kwin.active) {
    std::string dir = s->dir;
    if (dir.empty() || dir.back() != '/') dir.push_back('/');
    s->title.assign(1, ' ');
    s->title += picker_display_name(dir + s->mask);
    s->title += ' ';
    win_title(s->title.c_str(), 2, kwin.active->border_attr);
  }
  if (s->callback) s->callback();
}

// The canonical directory `want` names, relative to `base` unless absolute;
// empty when it is no directory that can be listed.
std::string enter_directory(const std::string& base, const std::string& want) {
  std::string joined = want;
  if (want.empty() || want[0] != '/') {
    joined = base;
    if (joined.empty() || joined.back() != '/') joined.push_back('/');
    joined += want;
  }
  std::error_code ec;
  // canonical resolves links and dots, so choosing ".." in "/a/b" gives "/a" instead of an ever
  // longer path.
  fs::path p = fs::canonical(fs::path(platform::resolve_path_case(joined)), ec);
  if (ec) return {};
  // list_directory treats a directory that cannot be opened as empty, so that case has to be
  // caught here.
  platform::dir_reader probe;
  if (!fs::is_directory(p, ec) || ec || !probe.open(p.string())) return {};
  return p.string();
}

// Lists the directory: sub-directories, then the files matching the mask,
// at most `limit` entries in all. `matches` counts every matching file,
// listed or not.
std::vector<Entry> list_directory(const std::string& dir, const std::string& mask, size_t limit,
                                  size_t& matches) {
  std::vector<Entry> out;
  matches = 0;
  bool root = dir == "/";
  platform::dir_entry e;
  {
    platform::dir_reader r;
    if (r.open(dir)) {
      // Directories are taken first and can use up the limit: with a limit of 100 and 98
      // directories, at most two files are listed.
      while (out.size() < limit && r.next(&e)) {
        if (!(e.attributes & platform::attr_directory)) continue;
        if (e.attributes & (platform::attr_hidden | platform::attr_system)) continue;
        if (root && (e.name == "." || e.name == "..")) continue;
        out.push_back({e.name, true});
      }
    }
  }
  platform::dir_reader r;
  if (r.open(dir)) {
    while (r.next(&e)) {
      if (e.attributes & (platform::attr_directory | platform::attr_hidden | platform::attr_system))
        continue;
      if (!dos_name_matches(mask.c_str(), e.name.c_str())) continue;
      ++matches;
      if (out.size() < limit) out.push_back({e.name, false});
    }
  }
  // Sorting comes after the limit, so which entries are kept depends on the order of reading.
  std::sort(out.begin(), out.end(), entry_before);
  return out;
}

}  // namespace

std::string picker_display_name(const std::string& name) {
  std::string out;
  const auto* s = reinterpret_cast<const unsigned char*>(name.data());
  size_t n = name.size(), i = 0;
  while (i < n) {
    unsigned char c = s[i];
    uint32_t cp = 0;
    size_t len = 0;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if (c >= 0xC2 && c <= 0xDF) {
      cp = c & 0x1F;
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      cp = c & 0x0F;
      len = 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      cp = c & 0x07;
      len = 4;
    }
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) ok = false;
      // A continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 41 = 233, which
      // is U+00E9.
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are not text.
    if (ok && ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
               (cp >= 0xD800 && cp <= 0xDFFF)))
      ok = false;
    if (!ok) {
      out.push_back('?');
      // Only one byte is passed over, so the next is tried as a new start: C3 followed by 'a'
      // shows as "?a".
      ++i;
      continue;
    }
    i += len;
    // Control characters get -1 without a lookup and so show as '?', like anything else whose
    // result is not positive.
    int b = (cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) ? -1 : platform::unicode_to_cp437(cp);
    out.push_back(b > 0 ? static_cast<char>(b) : '?');
  }
  return out;
}

const char* pick_file(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t border_type,
                      int32_t border_attr, int32_t window_attr, int32_t bar_attr,
                      int32_t title_flag, const char* path, win_handler callback) {
  std::string request = native_path(path ? path : "");
  std::error_code ec;
  std::string start = fs::current_path(ec).string();
  if (ec) {
    win_set_error(WERR_BAD_PATH);
    return nullptr;
  }
  std::string dir_part, mask;
  size_t slash = request.rfind('/');
  if (slash == std::string::npos) {
    mask = request;
  } else {
    dir_part = slash == 0 ? std::string("/") : request.substr(0, slash);
    mask = request.substr(slash + 1);
  }
  PickerState state;
  state.dir = start;
  state.mask = mask;
  state.title_flag = title_flag;
  state.callback = callback;
  // A negative setting has to become 0 before the cast, which would otherwise turn it into a huge
  // limit.
  size_t limit = static_cast<size_t>(std::max(kwin.max_picker_entries, 0));
  for (bool first_pass = true;; first_pass = false) {
    if (!dir_part.empty()) {
      std::string next = enter_directory(state.dir, dir_part);
      if (next.empty()) {
        win_set_error(WERR_BAD_PATH);
        return nullptr;
      }
      state.dir = next;
    }
    size_t matches = 0;
    std::vector<Entry> entries = list_directory(state.dir, mask, limit, matches);
    // Only the first directory must hold a matching file; later ones may have none, so the user
    // can pass through them.
    if (first_pass && matches == 0) {
      win_set_error(WERR_NO_FILES);
      return nullptr;
    }
    std::vector<std::string> shown;
    shown.reserve(entries.size());
    for (const Entry& e : entries) shown.push_back(picker_display_name(e.name) + (e.directory ? "/" : ""));
    std::vector<char*> list;
    // These pointers lead into the strings of shown, which must stay untouched until pick_string
    // returns.
    for (std::string& s : shown) list.push_back(s.data());
    list.push_back(nullptr);
    // The previous state is put back after the pick, so one started from within a callback does
    // not take away the outer window's state.
    PickerState* outer = g_state;
    g_state = &state;
    int32_t chosen = pick_string(row1, col1, row2, col2, border_type, border_attr, window_attr,
                                 bar_attr, list.data(), 0, title_callback);
    g_state = outer;
    if (chosen < 0 || kwin.error != WERR_NONE) return nullptr;
    // The index fits because shown was built in the order of entries. The real name is used from
    // here on, as the display name may have lost characters.
    const Entry& e = entries[static_cast<size_t>(chosen)];
    if (e.directory) {
      dir_part = e.name;
      continue;
    }
    g_result = state.dir;
    if (g_result.empty() || g_result.back() != '/') g_result.push_back('/');
    g_result += e.name;
    win_set_error(WERR_NONE);
    return g_result.c_str();
  }
}
