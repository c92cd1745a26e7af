/*
 * Lets the user pick a tagline, origin, user name, template, AKA or import character set from a
 * list, and stores the choice in the current area's settings. Each command builds display lines in
 * the order of its source entries, so the index that comes back through run_list and pick also
 * selects the entry. Taglines, origins, user names and templates remember their position in
 * SettingsChoice; the AKA and character set lists start at the area's present value. Without a
 * current area the lists still run, but no area setting is changed.
 */
#include "reader/pick_lists.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/cfg_paths.h"
#include "config/colours.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/lang_text.h"
#include "foundation/ui/help_categories.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/pick_list.h"
#include "foundation/ui/win_frame.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/kfile.h"
#include "message/area_settings.h"
#include "message/current_area.h"

int32_t picked_template = 0;

namespace {

constexpr int32_t kEmptyMs = 10000;
constexpr size_t kLineChars = 255;
constexpr size_t kTaglineChars = 75;
constexpr size_t kOriginChars = 63;
constexpr size_t kUserNameChars = 35;
constexpr size_t kTemplateChars = 259;
constexpr size_t kXlatChars = 16;

// The title callback takes no arguments, so pick leaves the title here before it opens the list.
const char* g_title = "";
void set_title() {
  win_title(g_title, 2, CFG ? CFG->colours[COLOUR_PICKLIST + SLOT_TITLE] : 0x1E);
}

void show_empty(const char* text) {
  ShowInfoWindow(text);
  kbd_wait_ms(kEmptyMs);
  ShowInfoWindow(nullptr);
}

std::string cut(const std::string& s, size_t n) { return s.size() > n ? s.substr(0, n) : s; }

// A pick list over `lines` at row 6, as many rows as lines but at most the
// screen height less 10: the index chosen, or -1.
int32_t pick(std::vector<std::string>& lines, int32_t initial, const char* title) {
  if (lines.empty() || !CFG) return -1;
  std::vector<char*> list;
  // The list holds pointers into the strings of lines, which must therefore stay unchanged until
  // pick_string returns; the null pointer ends it.
  for (std::string& s : lines) list.push_back(s.data());
  list.push_back(nullptr);
  // On 25 screen rows, 40 lines give 15 list rows and a window from row 6 to row 22, two of its
  // rows being left for the border. The lower bound keeps one row on a very small screen.
  const int32_t rows = std::clamp<int32_t>(std::min<int32_t>(static_cast<int32_t>(lines.size()), kvid.screen_rows - 10),
                                           1, std::max(kvid.screen_rows - 9, 1));
  const int32_t* p = &CFG->colours[COLOUR_PICKLIST];
  g_title = title;
  const int32_t chosen = pick_string(6, 0, 6 + rows + 1, -1, p[SLOT_BORDER_TYPE], p[SLOT_BORDER], p[SLOT_WINDOW],
                                     p[SLOT_BAR], list.data(), initial, set_title);
  // Callers index their entries with this result, so anything outside the list is turned into -1.
  return chosen >= 0 && static_cast<size_t>(chosen) < lines.size() ? chosen : -1;
}

// A list run with its help category and status text.
int32_t run_list(std::vector<std::string>& lines, int32_t initial, LangId title, LangId status, int32_t help) {
  // Popped only when the push succeeded; otherwise the pop would remove a category that belongs to
  // the caller.
  const bool pushed = help_push(help) == 0;
  SetStatusLine(LangText(status));
  const int32_t chosen = pick(lines, initial, LangText(title));
  if (pushed) help_pop();
  return chosen;
}

AreaSettings* settings() { return AA ? SettingsOf(*AA) : nullptr; }

// Pads copies for display, so the entries that go into the settings stay without the added blanks.
std::vector<std::string> boxed(const std::vector<std::string>& entries) {
  std::vector<std::string> out;
  for (const std::string& e : entries) out.push_back(" " + e + " ");
  return out;
}

// The tagline and origin lists, which share every rule: `target` gets the
// chosen entry, or the chosen line of an "@" entry's file.
int pick_text(const std::vector<std::string>& entries, int32_t& index, std::string* target, size_t chars,
              LangId title, LangId status, LangId empty, int32_t help) {
  if (entries.empty()) {
    show_empty(LangText(empty));
    return 0;
  }
  std::vector<std::string> lines = boxed(entries);
  const int32_t chosen = run_list(lines, index, title, status, help);
  if (chosen < 0) return 0;
  const std::string& entry = entries[static_cast<size_t>(chosen)];
  if (!entry.empty() && entry[0] == '@') {
    std::string line;
    // run_list has already taken its help category off and PickFileLine sets none, so it is pushed
    // again for the second list.
    const bool pushed = help_push(help) == 0;
    const int got = PickFileLine(entry.c_str() + 1, line, LangText(title), LangText(empty));
    if (pushed) help_pop();
    if (!got) return 0;
    // A line of the file is the area's text; the list stays where it was.
    if (target) *target = cut(line, chars);
    return 1;
  }
  // The position is remembered even when target is null because there is no current area.
  index = chosen;
  if (target) *target = cut(entry, chars);
  return 1;
}

// One line of a text file without its line end, its first 255 characters
// (the rest of a longer line is passed over); false at the end.
bool read_line(kfile& f, std::string& line) {
  // Room for 255 characters, a line feed and the zero byte, so a line of exactly 255 is read in
  // one go.
  char buf[kLineChars + 2];
  if (!f.fgets(buf, sizeof buf)) return false;
  line = buf;
  bool ended = !line.empty() && line.back() == '\n';
  // Reads up to the line feed so that the tail of a long line does not appear as a line of its
  // own. A last line without a line feed ends the loop at the end of the file and still counts.
  while (!ended) {
    char rest[256];
    if (!f.fgets(rest, sizeof rest)) break;
    const size_t n = std::strlen(rest);
    ended = n > 0 && rest[n - 1] == '\n';
  }
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  // A long line leaves 256 characters in the buffer, one more than is kept.
  if (line.size() > kLineChars) line.resize(kLineChars);
  return true;
}

}  // namespace

int PickFileLine(const char* file, std::string& result, const char* title, const char* empty_text) {
  std::vector<std::string> lines;
  // A missing name, a file that cannot be opened and an empty file all end in the same notice,
  // with result left untouched.
  if (file && *file && CFG) {
    const std::string path = CfgFullPath(file);
    kfile f;
    if (f.fopen(path.c_str(), "rb", CFG->share_mode)) {
      std::string line;
      size_t counted = 0;
      while (read_line(f, line)) ++counted;
      f.fseek(0, SEEK_SET);
      // The lines counted above, no more: a file that grew meanwhile does
      // not make the list longer than it was made for.
      while (lines.size() < counted && read_line(f, line)) lines.push_back(line);
      f.close();
    }
  }
  if (lines.empty()) {
    show_empty(empty_text);
    return 0;
  }
  const int32_t chosen = pick(lines, 0, title);
  if (chosen < 0) return 0;
  result = lines[static_cast<size_t>(chosen)];
  return 1;
}

int PickTagline() {
  if (!CFG) return 0;
  AreaSettings* s = settings();
  // The index is passed by reference, so pick_text updates the remembered position itself, and
  // only for an entry taken directly from the list.
  return pick_text(CFG->taglines, SettingsChoice.tagline, s ? &s->tagline : nullptr, kTaglineChars,
                   LANG_TAGLINES_TITLE, LANG_TAGLINES_CHANGE_STATUS, LANG_NO_TAGLINES, 1009);
}

int PickOrigin() {
  if (!CFG) return 0;
  AreaSettings* s = settings();
  return pick_text(CFG->origins, SettingsChoice.origin, s ? &s->origin : nullptr, kOriginChars, LANG_ORIGINS_TITLE,
                   LANG_ORIGINS_STATUS, LANG_NO_ORIGINS, 1006);
}

// Returns 1 in every case, also when the list is empty or the user leaves it, so the result does
// not tell whether a name was chosen.
int PickUserName() {
  if (!CFG) return 1;
  if (CFG->usernames.empty()) {
    show_empty(LangText(LANG_NO_USERNAMES));
    return 1;
  }
  std::vector<std::string> lines;
  for (const UserNameEntry& u : CFG->usernames) {
    char buf[160];
    std::snprintf(buf, sizeof buf, " %-35.35s %s ", u.name.c_str(), u.addr.make_string().c_str());
    lines.push_back(buf);
  }
  const int32_t chosen = run_list(lines, SettingsChoice.username, LANG_USERNAMES_TITLE, LANG_USERNAMES_STATUS, 1008);
  if (chosen < 0) return 1;
  SettingsChoice.username = chosen;
  const UserNameEntry& u = CFG->usernames[static_cast<size_t>(chosen)];
  if (AreaSettings* s = settings()) {
    s->username = cut(u.name, kUserNameChars);
    s->useraddr = u.addr;
    // The area's AKA follows the user name only when that address is among the configured AKAs;
    // otherwise it stays as it was.
    for (const AkaEntry& a : CFG->aka) {
      if (a.addr == u.addr) {
        s->aka.addr = a.addr;
        break;
      }
    }
  }
  return 1;
}

// Returns the index chosen, where 0 is the first template and a valid choice; -1 means none.
// picked_template is set only after a choice.
int PickTemplate() {
  if (!CFG) return -1;
  if (CFG->templates.empty()) {
    show_empty(LangText(LANG_NO_TEMPLATES));
    return -1;
  }
  std::vector<std::string> lines;
  for (const TemplateEntry& t : CFG->templates) lines.push_back(" " + t.name + " ");
  const int32_t chosen = run_list(lines, SettingsChoice.template_file, LANG_TEMPLATES_TITLE, LANG_TEMPLATES_STATUS, 1007);
  if (chosen < 0) return -1;
  SettingsChoice.template_file = chosen;
  if (AreaSettings* s = settings()) s->template_file = cut(CFG->templates[static_cast<size_t>(chosen)].file, kTemplateChars);
  picked_template = 1;
  return chosen;
}

int PickAka() {
  if (!CFG) return 1;
  // With fewer than two AKAs there is nothing to choose between.
  if (CFG->aka.size() < 2) {
    show_empty(LangText(LANG_NO_AKAS));
    return 1;
  }
  AreaSettings* s = settings();
  std::vector<std::string> lines;
  int32_t initial = 0;
  for (size_t i = 0; i < CFG->aka.size(); ++i) {
    const AkaEntry& a = CFG->aka[i];
    lines.push_back(" " + a.addr.make_string(a.domain.empty() ? nullptr : a.domain.c_str(), FTN_DOMAIN_BEHIND) + " ");
    if (s && a.addr == s->aka.addr) initial = static_cast<int32_t>(i);
  }
  const int32_t chosen = run_list(lines, initial, LANG_AKAS_TITLE, LANG_AKAS_STATUS, 1005);
  // The whole entry is copied, so the domain changes along with the address.
  if (chosen >= 0 && s) s->aka = CFG->aka[static_cast<size_t>(chosen)];
  return 1;
}

int PickXlatImport() {
  if (!CFG) return 1;
  // Holds only the tables that lead to the local character set. The list index refers to this
  // selection, not to CFG->xlat_tables.
  std::vector<const XlatEntry*> tables;
  for (const XlatEntry& e : CFG->xlat_tables)
    if (CfgEqualNoCase(e.second_set.c_str(), CFG->xlat_local.c_str())) tables.push_back(&e);
  if (tables.size() < 2) {
    show_empty(LangText(LANG_NO_CHARSETS));
    return 1;
  }
  size_t from_width = 0, to_width = 0;
  for (const XlatEntry* e : tables) {
    from_width = std::max(from_width, e->first_set.size());
    to_width = std::max(to_width, e->second_set.size());
  }
  AreaSettings* s = settings();
  std::vector<std::string> lines;
  int32_t initial = 0;
  for (size_t i = 0; i < tables.size(); ++i) {
    char buf[96];
    // The first name is set flush right and the second flush left, so the arrows line up: beside a
    // 7-character name, a 5-character one gets two more blanks in front.
    std::snprintf(buf, sizeof buf, " %*.*s -> %-*.*s ", static_cast<int>(from_width), static_cast<int>(from_width),
                  tables[i]->first_set.c_str(), static_cast<int>(to_width), static_cast<int>(to_width),
                  tables[i]->second_set.c_str());
    lines.push_back(buf);
    if (s && CfgEqualNoCase(tables[i]->first_set.c_str(), s->xlatimport.c_str())) initial = static_cast<int32_t>(i);
  }
  const int32_t chosen = run_list(lines, initial, LANG_CHARSETS_TITLE, LANG_CHARSETS_STATUS, 1010);
  if (chosen >= 0 && s) s->xlatimport = cut(tables[static_cast<size_t>(chosen)]->first_set, kXlatChars);
  return 1;
}
