/*
 * Turns a message that announces files into a request for some of them. MakeFileRequest feeds the
 * message's lines to scan_line, which holds a half-found file in Pending until it has both a name
 * and a description, then adds it to Items. After the user has tagged entries, choose_items puts
 * the names into the message's subject and appends the descriptions to a file, and request_reply
 * answers from the request area. Subject, attributes and sender address are changed in the
 * reader's own message along the way, so the message is loaded again at the end.
 */
#include "compose/file_request.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compose/post_commands.h"
#include "compose/posting.h"
#include "config/area_list.h"
#include "config/colours.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kwin.h"
#include "foundation/ui/help_categories.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/pick_list.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "message/area_ops.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "message/side_files.h"
#include "msgbase/kmb_area.h"
#include "reader/area_commands.h"
#include "reader/reader_commands.h"
#include "reader/reader_state.h"
#include "services/info_windows.h"

using namespace line_type;

namespace {

// Bits of freq_options, tested one by one, so they can be combined.
constexpr int32_t kFreqSort = 1, kFreqFromTop = 2, kFreqNoFiles = 4, kFreqFast = 8;
// The width of an item: a tag column, 12 for the name, 2 spaces, 60 for the description and a
// closing space make 76.
constexpr size_t kItemWidth = 76;
// Lengths without the terminator: the buffers are one byte larger, 260 and 200.
constexpr size_t kNameMax = 259, kDescMax = 199;
constexpr size_t kSubjectMax = 1300;
constexpr int32_t kHelpRequestList = 3013;
constexpr int32_t kNoticeMs = 10000;
constexpr kkey kEnterKey = 0x1C0D;

// The terminator counts as a delimiter, so a loop that looks for one stops at the end of the text.
// The dot counts too, which ParseFileName relies on to find the extension.
bool is_delim(char c) { return c == '\0' || std::strchr("\"()+,.\\/:;<=>[]| ", c) != nullptr; }
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
// The test of c is needed: strchr also finds the terminator, and without it the skipping loop in
// ParseFileName would never leave the end of the text.
bool is_number_start(char c) { return c && std::strchr("0123456789-[", c) != nullptr; }

const char* skip_space(const char* p) {
  while (is_space(*p)) ++p;
  return p;
}

// Control characters (and DEL) out: a description from another system's
// message stays one line of text.
std::string without_controls(const std::string& s) {
  std::string out;
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 32 && c != 127) out += c;
  return out;
}

// dst must have room for max + 1 bytes, because the terminator comes after the cut.
void copy_cut(char* dst, const std::string& s, size_t max) {
  const size_t n = std::min(s.size(), max);
  std::memcpy(dst, s.data(), n);
  dst[n] = '\0';
}

bool begins_word(const char* text, const char* word) { return strnicmpw(word, text, std::strlen(word)) == 0; }

// "File:", "Name :" and the like: the line begins with `word` and its first
// word ends with ':' or the next word begins with one. Points at the ':'.
const char* label_colon(const char* line, const char* word) {
  // Only the beginning has to match, so "Filename: A.ZIP" counts as a "File" label. "Files are
  // here:" does not: its first word has no colon and the next word does not begin with one.
  if (!begins_word(line, word)) return nullptr;
  const char* p = line;
  while (*p && !is_space(*p)) ++p;
  if (p > line && p[-1] == ':') return p - 1;
  p = skip_space(p);
  return *p == ':' ? p : nullptr;
}

bool less_no_case(const char* a, const char* b) {
  for (;; ++a, ++b) {
    const int x = std::toupper(static_cast<unsigned char>(*a)), y = std::toupper(static_cast<unsigned char>(*b));
    // Stops at the first difference or at the common end. Equal texts give false, which the sort
    // needs.
    if (x != y || !x) return x < y;
  }
}

std::string sender_of(const ReaderMsg& msg) { return msg.realfrom[0] ? msg.realfrom : msg.from_name; }

// The lines of the pick list. Each text has its own buffer, so the pointers handed to the picker
// stay valid when the vector is sorted. Column 0 starts as a blank, and anything else there later
// means that the item is tagged.
struct Items {
  std::vector<std::unique_ptr<char[]>> texts;

  void add(std::string text) {
    text.resize(kItemWidth, ' ');
    auto t = std::make_unique<char[]>(kItemWidth + 1);
    std::memcpy(t.get(), text.data(), kItemWidth);
    t[kItemWidth] = '\0';
    texts.push_back(std::move(t));
  }
  void add_fixed(const std::string& name, const std::string& desc) {
    add(strprintf(" %-12.12s  %-60.60s ", without_controls(name).c_str(), without_controls(desc).c_str()));
  }
  // The name is not cut to 12 columns here, since item_parts reads it back from this text; a
  // longer name pushes the description to the right.
  void add_found(const std::string& name, const std::string& desc) {
    add(strprintf(" %-12s  %s", name.c_str(), without_controls(desc).c_str()));
  }
};

// What the scan of the text has found and not yet made an item.
struct Pending {
  char name[kNameMax + 1] = {};
  char desc[kDescMax + 1] = {};
  // Set when the description found so far had no letter or digit, so that the next line is tried.
  int32_t more = 0;
  bool announcement = false;

  // A name from the text: a plain file name, or none.
  void parse(const char* text) {
    // ParseFileName leaves name alone when it finds none, so parse is called only while name is
    // empty.
    more = ParseFileName(name, desc, text);
    const std::string safe = safe_file_name(name);
    // A name that safe_file_name would alter is dropped and not corrected, so the request does not
    // ask for a name that the message did not give.
    if (safe != name) name[0] = '\0';
  }
};

// Recognises an announcement line by fixed columns: slashes at 16 and 19, "(" at 24, " Origin: "
// at 45. It needs the untrimmed line, as trimming would shift the columns, and the length test (45
// + 9 = 54) keeps the indexes inside it.
bool is_announcement(const std::string& raw) {
  if (raw.size() < 54) return false;
  if (raw.compare(45, 9, " Origin: ") != 0) return false;
  const size_t bytes = raw.find(" Bytes) ", 25);
  return bytes != std::string::npos && raw[16] == '/' && raw[19] == '/' && raw[24] == '(';
}

// The configured request extensions, in their order (the built-in ones
// when none is configured).
const std::vector<std::string>& extensions() {
  static const std::vector<std::string> kBuiltIn = {".ARC", ".ARJ", ".EXE", ".LHA", ".LZH", ".PAK",
                                                    ".RUN", ".SDA", ".SDN", ".ZIP", ".ZOO", ".DOC",
                                                    ".TXT", ".GIF", ".RAR", ".PNG", ".JPG"};
  return CFG && !CFG->file_exts.empty() ? CFG->file_exts : kBuiltIn;
}

// Takes one line through a fixed order: a description owed to an earlier line, labels, an
// announcement, then a name at the start or by extension. "File: ABC.ZIP" followed by "Desc:
// Tools" sets the name on the first line, and the description on the second, which completes the
// item.
void scan_line(const Line* l, Pending& p, Items& items) {
  const std::string raw = l->txt ? l->txt : "";
  size_t skipped = 0;
  while (skipped < raw.size()) {
    const unsigned char c = static_cast<unsigned char>(raw[skipped]);
    // Passes over blanks, control characters and bytes from 128 up, so that leading frame
    // characters do not hide a label or a name.
    if (c > 32 && c < 128) break;
    ++skipped;
  }
  const std::string line = raw.substr(skipped);
  const char* t = line.c_str();

  if (p.announcement) {
    const char* after = t;
    while (*after && !is_space(*after)) ++after;
    copy_cut(p.desc, skip_space(after), kDescMax);
    // A blank description still counts as one; an empty string would leave the item open.
    if (!p.desc[0]) std::strcpy(p.desc, " ");
    p.announcement = false;
  }
  if (p.more) {
    copy_cut(p.desc, line, kDescMax);
    // A line such as "====" is emptied again and keeps more set, so the search goes on to the line
    // after it.
    p.more = IsEmptyDesc(p.desc);
  }
  bool other = true;
  if (!p.name[0]) {
    const char* colon = label_colon(t, "File");
    if (!colon) colon = label_colon(t, "Name");
    if (colon) {
      const char* v = skip_space(colon + 1);
      const char* e = v;
      while (*e && !is_space(*e)) ++e;
      p.parse(std::string(v, e).c_str());
      // ParseFileName has stored " " because only the name was passed to it. Without clearing it,
      // the item would be finished with a blank description before a "Desc:" line could be read.
      p.desc[0] = '\0';
      return;
    }
  }
  if (!p.desc[0]) {
    const char* colon = label_colon(t, "Desc");
    if (!colon) colon = label_colon(t, "Note");
    if (colon) {
      copy_cut(p.desc, skip_space(colon + 1), kDescMax);
      p.more = IsEmptyDesc(p.desc);
      other = false;
    }
  }
  // An "Area:" line is not searched for file names, and a file still waiting for its description
  // is kept.
  if (label_colon(t, "Area")) return;
  if (!p.name[0] && is_announcement(raw)) {
    const char* e = t;
    while (*e && !is_space(*e)) ++e;
    p.parse(std::string(t, e).c_str());
    p.desc[0] = '\0';
    p.announcement = true;
    return;
  }
  if (other) {
    // A blank line after a name closes the item with a blank description.
    if (strisblank(t) && p.name[0]) std::strcpy(p.desc, " ");
    // A name at the start is accepted only up to 4 characters in; text further in is searched by
    // extension alone.
    if (!p.name[0] && skipped <= 4 && *t) p.parse(t);
    for (const char* dot = std::strchr(t, '.'); !p.name[0] && dot; dot = std::strchr(dot + 1, '.')) {
      for (const std::string& ext : extensions()) {
        const size_t n = std::min(ext.size(), std::strlen(dot));
        if (strnicmpw(ext.c_str(), dot, n) != 0) continue;
        // Goes back from the dot to the start of the name: in "Get it as (TOOLS.ZIP) today" it
        // stops after the "(", and ParseFileName then takes TOOLS.ZIP and the description "today".
        const char* start = dot;
        while (start > t && !is_delim(start[-1])) --start;
        p.parse(start);
        break;
      }
    }
  }
  if (p.name[0] && p.desc[0]) {
    items.add_found(p.name, p.desc);
    p.name[0] = '\0';
    p.desc[0] = '\0';
  }
}

// The name and the description of an item.
void item_parts(const char* item, std::string& name, std::string& desc) {
  // Skips the tag column, whose content is not part of the name.
  const char* p = item + 1;
  const char* e = p;
  while (*e && !is_space(*e)) ++e;
  name.assign(p, e);
  desc = skip_space(e);
  while (!desc.empty() && desc.back() == ' ') desc.pop_back();
}

void choose_items(ReaderMsg& msg, Items& items, int32_t bar) {
  std::string path = add_path(CFG->incoming_files.c_str(), generated_name("FILES.BBS").c_str());
  std::string lines;
  msg.subject[0] = '\0';
  std::string subject;
  auto take = [&](const char* item) {
    msg.attr.word[0] |= ATTR_FRQ;
    std::string name, desc;
    item_parts(item, name, desc);
    // A name that would exceed the limit is left out whole, from the subject and from the list of
    // descriptions; a shorter one after it may still fit.
    if (subject.size() + name.size() > kSubjectMax) return;
    subject += name + ' ';
    lines += strprintf("%-12s %s\n", name.c_str(), desc.c_str());
  };
  bool tagged = false;
  for (const auto& t : items.texts)
    if (t[0] != ' ') {
      take(t.get());
      tagged = true;
    }
  // The item under the bar counts only when nothing is tagged. A negative bar selects none.
  if (!tagged && bar >= 0 && static_cast<size_t>(bar) < items.texts.size()) take(items.texts[static_cast<size_t>(bar)].get());
  while (!subject.empty() && subject.back() == ' ') subject.pop_back();
  strxcpy(msg.subject, subject.c_str(), sizeof msg.subject);
  if (!lines.empty()) {
    lines.pop_back();
    // A failed write is only reported; the subject is already set and the request goes on.
    if (!AppendLineToFile(path, lines)) {
      ShowInfoWindowf(LangText(LANG_CANNOT_OPEN), path.c_str());
      kbd_wait_ms(kNoticeMs);
      ShowInfoWindow(nullptr);
    }
  }
}

// The reply with the request, in the file-request area.
void request_reply(ReaderMsg& msg) {
  reader_flags.body_top = 0;
  if (AA) AA->driver->default_attr.word[1] &= ~ATTR1_HEX;
  Area* const entered = AA;
  uint32_t id = current_area_id;
  if (AreaSettings* s = AA ? SettingsOf(*AA) : nullptr) {
    if (!s->frqarea.empty())
      if (Area* a = AREAS.area_by_echoid(s->frqarea.c_str())) id = a->driver->area_id;
    // Without frqdirect the user picks the area. Backing out returns before any area has been
    // switched.
    if (!s->frqdirect) {
      const int32_t picked = PickArea(LangText(LANG_PROMPT_FREQ_AREA), 6, &id);
      if (picked < 0) return;
      id = static_cast<uint32_t>(picked);
    }
  }
  if (AREAS.set_current_id(id) < 0 || !AA) {
    AREAS.set_current_id(entered->driver->area_id);
    return;
  }
  Area* const target = AA;
  // The target is opened and closed only when it differs from the area the reader came from, which
  // is left as it is.
  const bool other = target != entered;
  if (other) AreaOpen(*target);
  if (CFG && (CFG->freq_options & kFreqFast)) unattended_post = 1;
  // The first redirect that matches the sender's address replaces it before ReplyMsg runs, so the
  // reply is written from the new address; later entries are not looked at.
  if (CFG)
    for (const AddressPairEntry& m : CFG->freq_redirects)
      if (ftn_addr::compare(m.from, msg.orig) == 0) {
        msg.orig = m.to;
        break;
      }
  answering_elsewhere = other;
  ReplyMsg();
  // Both flags are global and meant for this one reply, so they are cleared before anything else
  // can post.
  answering_elsewhere = false;
  unattended_post = 0;
  if (other) {
    AreaClose(*target);
    AREAS.set_current_id(entered->driver->area_id);
  }
}

}  // namespace

// The single blank matters to scan_line, which takes a non-empty desc as found and an empty one as
// still wanted.
int IsEmptyDesc(char* desc) {
  if (!desc[0]) {
    std::strcpy(desc, " ");
    return 0;
  }
  for (const char* p = desc; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) return 0;
  desc[0] = '\0';
  return 1;
}

int ParseFileName(char* name, char* desc, const char* text) {
  const char* p = text;
  while (!is_delim(*p)) ++p;
  // The first delimiter must be a dot with more name behind it: "C:\A.ZIP" stops at the colon and
  // "end. Next" has a blank after the dot, so neither gives a name.
  if (*p != '.' || is_delim(p[1])) return 0;
  while (*p && *p != ' ') ++p;
  // Takes closing punctuation off the word, so "A.ZIP)," gives "A.ZIP", while inner dots as in
  // "A.TAR.GZ" stay.
  const char* end = p;
  while (end > text && is_delim(end[-1])) --end;
  copy_cut(name, std::string(text, end), kNameMax);
  if (!desc) return 0;
  if (*end) {
    const char* q = end;
    if (!is_space(*q))
      while (*q && !is_space(*q)) ++q;
    q = skip_space(q);
    // Skips whole words that start like a number: "ABC.ZIP 12345 01-02-95 Tool" leaves "Tool".
    while (is_number_start(*q)) {
      while (*q && !is_space(*q)) ++q;
      q = skip_space(q);
    }
    copy_cut(desc, q, kDescMax);
  }
  return IsEmptyDesc(desc);
}

void MakeFileRequest(ReaderMsg& msg) {
  const int32_t top = reader_flags.body_top;
  Items items;
  bool reply = false;
  if (AA && CFG && AA->msgnos.count() > 0 && msg.line_index && msg.line_count > 0) {
    ShowInfoWindow(LangText(LANG_WAIT_BOX));
    const std::string sender = sender_of(msg);
    if (msg.gif_name[0]) {
      const std::string gif = safe_file_name((std::string(msg.gif_name) + ".GIF").c_str());
      if (!gif.empty()) items.add_fixed(gif, sender);
    }
    Pending pending;
    // Without kFreqFromTop the scan starts at the line now at the top of the display, so the user
    // can scroll past text that is of no interest.
    const int32_t from = (CFG->freq_options & kFreqFromTop) ? 0 : std::max<int32_t>(0, top);
    for (int32_t i = from; i < msg.line_count; ++i) {
      const Line* l = msg.line_index[i];
      if (!l || (l->type & (LINE_TEAR | LINE_ORIG | LINE_HIDD | LINE_KLUD))) continue;
      scan_line(l, pending, items);
    }
    // With this entry the list cannot be empty, so the notice that nothing was found needs
    // kFreqNoFiles to be set.
    if (!(CFG->freq_options & kFreqNoFiles)) items.add_fixed("FILES", strprintf(LangText(LANG_FILELIST_FROM), sender.c_str()));
    ShowInfoWindow(nullptr);

    if (!items.texts.empty()) {
      if (CFG->freq_options & kFreqSort)
        std::sort(items.texts.begin(), items.texts.end(),
                  [](const auto& a, const auto& b) { return less_no_case(a.get(), b.get()); });
      std::vector<char*> list;
      for (auto& t : items.texts) list.push_back(t.get());
      // The null pointer ends the list for the picker. The entries point to the buffers in items,
      // so the tags set there are seen by choose_items.
      list.push_back(nullptr);
      const int32_t* m = &CFG->colours[COLOUR_MENUS];
      SetProgressTitle(LangText(LANG_FREQ_LIST_TITLE), 2, m[SLOT_TITLE]);
      SetStatusLine(LangText(LANG_FREQ_LIST_STATUS));
      help_push(kHelpRequestList);
      pick_marking = 1;
      const int32_t rows = std::min<int32_t>(static_cast<int32_t>(items.texts.size()), kvid.screen_rows - 10);
      const int32_t chosen = pick_string(6, 0, rows + 7, -1, m[SLOT_BORDER_TYPE], m[SLOT_BORDER], m[SLOT_WINDOW],
                                         m[SLOT_BAR], list.data(), 0, RefreshProgressTitle);
      // Read at once, before the following window calls can change it; together with -1 it tells
      // leaving the list from other results.
      const int32_t error = kwin.error;
      pick_marking = 0;
      help_pop();
      if (!(chosen == -1 && error == 1)) {
        choose_items(msg, items, chosen);
        reply = true;
      }
    } else {
      ShowInfoWindow(LangText(LANG_FREQ_NONE_FOUND));
      const kkey k = kbd_wait_ms(kNoticeMs);
      ShowInfoWindow(nullptr);
      // Enter at the notice still starts a request, with FRQ set but no names gathered from the
      // message.
      if (k == kEnterKey) {
        msg.attr.word[0] |= ATTR_FRQ;
        reply = true;
      }
    }
    if (reply) request_reply(msg);
    items.texts.clear();
    if (kkbd.quit) LeaveReader();
  }
  // Runs on every path, a cancelled one included, and replaces the altered copy of the message.
  LoadMessage(msg, DisplayWidth());
  reader_flags.body_top = top;
  reader_flags.redisplay = 1;
}
