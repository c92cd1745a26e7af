// The edit and save steps of a posting pass.
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "compose/carbon_copies.h"
#include "compose/control_writer.h"
#include "compose/file_list.h"
#include "compose/internal_editor.h"
#include "compose/posting.h"
#include "compose/posting_menus.h"
#include "compose/templates.h"
#include "compose/text_services.h"
#include "config/area_list.h"
#include "config/cfg_paths.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/convert.h"
#include "foundation/util/klog.h"
#include "foundation/util/replace_file.h"
#include "foundation/util/strings.h"
#include "message/aka_select.h"
#include "message/area_ops.h"
#include "message/area_settings.h"
#include "message/charset_xlat.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/random_line.h"
#include "message/reader_msg.h"
#include "message/text_formatter.h"
#include "msgbase/kmb_area.h"
#include "platform/file.h"
#include "reader/reader_loop.h"
#include "reader/reader_state.h"
#include "reader/write_msg.h"
#include "services/globals.h"
#include "services/prompts.h"
#include "services/shell_command.h"

using namespace line_type;

namespace {

constexpr size_t kMaxCrossposts = 512;
constexpr int32_t kCrosspostVerbose = 3;
constexpr int32_t kCrosspostRaw = 4;
constexpr int32_t kHelpCrosspostQuestion = 4003;

// A zero or negative margin setting counts back from the screen width: on an 80 column screen 0
// gives 80 and -2 gives 78, while a positive setting is taken as it stands.
int32_t display_margin() {
  const int32_t m = CFG ? CFG->display_margin_now : 0;
  return m > 0 ? m : kvid.screen_cols + m;
}

void format_at_margin(ReaderMsg& msg, uint32_t extra_bits) {
  FormatPostingText(msg, display_margin() - 1, extra_bits);
}

std::string editor_command() { return EDIT ? EDIT->texts.get(EDIT->editor_cmd) : ""; }

// Without EDIT the command is empty, so the internal editor is the fallback whenever nothing
// usable is configured, as well as when the flag asks for it.
bool external_editor() {
  return !strisblank(editor_command().c_str()) && !(EDIT && (EDIT->flags & EDIT_PREFER_INTERNAL));
}

// An '@' setting names a file of which a random line is taken; when no
// such file opens, the text stands as it is (the default tearline begins
// with its token "@longpid").
std::string setting_text(const std::string& value, size_t size) {
  if (value.empty() || value[0] != '@') return value;
  std::vector<char> line(size + 1, '\0');
  // The buffer starts as the setting itself, '@' included, so there is something to return when no
  // line is read from the file.
  strxcpy(line.data(), value.c_str(), line.size());
  GetRandomLine(line.data(), line.size(), value.c_str() + 1);
  return line.data();
}

// realfrom wins over from_name when it is filled. The name may match the area's user name or one
// of the configured ones, since a user can write under several.
bool is_sender_user(const ReaderMsg& msg, const AreaSettings& s) {
  const char* sender = msg.realfrom[0] ? msg.realfrom : msg.from_name;
  if (CfgEqualNoCase(sender, s.username.c_str())) return true;
  if (CFG)
    for (const UserNameEntry& u : CFG->usernames)
      if (CfgEqualNoCase(sender, u.name.c_str())) return true;
  return false;
}

// Only ASCII letters are folded. A text shorter than the word fails at its terminating zero, so
// nothing past its end is read.
bool begins_no_case(const char* text, const char* word) {
  for (; *word; ++text, ++word) {
    unsigned char a = static_cast<unsigned char>(*text), b = static_cast<unsigned char>(*word);
    if (a >= 'a' && a <= 'z') a = static_cast<unsigned char>(a - 32);
    if (b >= 'a' && b <= 'z') b = static_cast<unsigned char>(b - 32);
    if (a != b) return false;
  }
  return true;
}

// Both words are three characters long, and crosspost_scan cuts exactly three off to reach the
// names; another word must keep that length or change the cut too.
bool is_crosspost_line(const char* t) { return begins_no_case(t, "XC:") || begins_no_case(t, "XP:"); }

std::string upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return s;
}

// The text of a line and of the lines the display wrapped it onto.
std::string joined_text(const Line* l) {
  std::string t = l->txt ? l->txt : "";
  while ((l->type & LINE_WRAP) && l->next) {
    l = l->next;
    // Wrapping may have dropped the space at the break. Without one put back, "XC: ABC" and "DEF"
    // would join to the single name ABCDEF.
    if (!t.empty() && t.back() != ' ') t += ' ';
    t += l->txt ? l->txt : "";
  }
  return t;
}

// The lines a changed message keeps although the editor never shows them
// (Via, TZUTC, REPLYADDR, SEEN-BY, PATH, unknown kludges): nothing would
// write them back otherwise.
struct KeptLine {
  std::string text;
  uint32_t type;
  uint32_t kludge;
};
// `top` holds the hidden lines that stood before the first shown line, `bottom` all later ones,
// including those from between shown lines. Their exact place in the text is not kept, as editing
// may move everything around it.
struct KeptLines {
  std::vector<KeptLine> top, bottom;
};

bool hidden_from_view(const Line* l, const AreaSettings& s) {
  return ((l->type & LINE_HIDD) && !s.viewhidden) || ((l->type & LINE_KLUD) && !s.viewkludge);
}

// Copies the lines hidden from view into `kept` and, with `unlink`, takes
// them out of the list.
void keep_hidden_lines(ReaderMsg& msg, const AreaSettings& s, KeptLines& kept, bool unlink) {
  // Starting empty lets a later pass collect again without doubling the lines of the pass before.
  kept = KeptLines{};
  bool seen_shown = false;
  for (Line* l = msg.line_list; l;) {
    Line* next = l->next;
    if (!hidden_from_view(l, s)) {
      seen_shown = true;
      l = next;
      continue;
    }
    (seen_shown ? kept.bottom : kept.top).push_back({l->txt ? l->txt : "", l->type, l->kludge});
    if (unlink) {
      // The head must move on before its line is deleted, or the message would point at a freed
      // line; `next` was read earlier for the same reason.
      if (l == msg.line_list) msg.line_list = next;
      DeleteLine(l);
    }
    l = next;
  }
}

Line* line_of(const KeptLine& k) {
  Line* l = AddLineAt(nullptr, k.text.c_str(), 0);
  l->type = k.type;
  l->kludge = k.kludge;
  return l;
}

// Puts the kept lines back in their old order: the first top line goes before the head and becomes
// the new head, each further one follows the one before it, and the bottom lines go after the last
// line. An empty list is filled from nothing, and an empty `kept` changes nothing.
void restore_hidden_lines(ReaderMsg& msg, const KeptLines& kept) {
  Line* at = nullptr;
  for (const KeptLine& k : kept.top) {
    Line* l = line_of(k);
    if (at)
      InsertLine(l, at, 1);
    else if (msg.line_list)
      InsertLine(l, msg.line_list, -1);
    if (!at) msg.line_list = l;
    at = l;
  }
  Line* last = LastLine(msg.line_list);
  for (const KeptLine& k : kept.bottom) {
    Line* l = line_of(k);
    if (last)
      InsertLine(l, last, 1);
    else
      msg.line_list = l;
    last = l;
  }
}

struct FileStamp {
  bool exists = false;
  int64_t size = 0;
  int64_t mtime = 0;
  int64_t mtime_nsec = 0;
  uint64_t inode = 0;
  // All fields take part, so two stamps of a file that does not exist are equal, and an editor
  // that never wrote it counts as having changed nothing.
  bool operator==(const FileStamp&) const = default;
};

// Size, time to the nanosecond and identity: a DOS stamp's two seconds miss
// an edit made quickly, and an editor that writes a new file and renames it
// gives a new identity.
FileStamp stamp_of(const char* path) {
  FileStamp f;
  platform::path_info info;
  if (platform::stat_path(path, &info) != 0) return f;
  f.exists = true;
  f.size = info.size;
  f.mtime = info.mtime;
  f.mtime_nsec = info.mtime_nsec;
  f.inode = info.inode;
  return f;
}

bool header_unchanged(const ReaderMsg& msg, const ReaderMsg& copy) {
  return std::strcmp(msg.from_name, copy.from_name) == 0 && std::strcmp(msg.to_name, copy.to_name) == 0 &&
         std::strcmp(msg.subject, copy.subject) == 0 && msg.attr == copy.attr;
}

int run_external_editor(const char* file) {
  // The command is split into words before the tokens are replaced, so a file path with spaces in
  // it stays one argument.
  std::vector<std::string> argv = CommandWords(editor_command());
  const std::string line = std::to_string(edit_start_line);
  for (std::string& w : argv) {
    strireplall(w, "@line", line);
    strireplall(w, "@file", file);
  }
  const std::string title = strprintf(LangText(LANG_EDITOR_STATUS), editor_command().c_str());
  return RunShellCommand(argv, title.c_str(), 7, 1, 1, 0);
}

// The XC lines of a text the user has not typed in this posting (a changed
// or forwarded message, a template): upper-cased.
std::set<std::string> crosspost_lines_of(const ReaderMsg& msg) {
  // Stored in the joined, upper-cased form that crosspost_scan looks up. An XC line the user edits
  // afterwards no longer matches and is taken as typed, without a question.
  std::set<std::string> out;
  for (const Line* l = msg.line_list; l; l = l->next)
    if (l->txt && !(l->type & LINE_QUOT) && is_crosspost_line(l->txt)) out.insert(upper(joined_text(l)));
  return out;
}

// The question before a crosspost that an XC line the user did not type
// asks for: the line in the information window, then Yes or No.
bool confirm_crosspost(const std::string& line) {
  KMnu menu;
  std::string shown(1, ' ');
  shown.append(line, 0, 70);
  shown += ' ';
  ShowInfoWindow(shown.c_str());
  const int32_t yes = YesNoMenu(menu, 6, 0, " Crosspost as this line asks? ", LangText(LANG_ASK_QUIT_YES),
                                LangText(LANG_ASK_QUIT_NO), kHelpCrosspostQuestion, true);
  ShowInfoWindow(nullptr);
  return yes == 1;
}

// Queues the areas named by XC and XP lines in crosspost_list, replaces those lines by notes as
// the crosspost mode asks, and counts the text for the quote percentage. It only appends to the
// list and adds to the counters, so the caller clears them first. `total` includes the quoted
// characters.
void crosspost_scan(ReaderMsg& msg, const std::set<std::string>& not_typed, int32_t& total, int32_t& quoted) {
  const Area* target = AA;
  const std::string own = target ? upper(target->driver->echo_id()) : "";
  const int32_t xmode = CFG ? CFG->crosspost_mode : kCrosspostVerbose;
  // Turns false when the area's own echo id is marked with '#'. The own note is written at the
  // first other known name, so the mark works only ahead of it: "XC: #OWN OTHER" leaves the own
  // note out, "XC: OTHER #OWN" comes too late.
  bool own_unmarked = true;
  // Kept across all XC lines of the message, so the note for the own area is written once at most.
  bool first_found = true;
  for (Line* l = msg.line_list; l;) {
    if (l->txt && !(l->type & LINE_QUOT)) {
      // Cuts the nine characters of each "@position" out in place, moving the terminating zero
      // along. Quoted lines are left alone.
      char* t = l->txt;
      while (char* at = strifind("@position", t)) std::memmove(at, at + 9, std::strlen(at + 9) + 1);
    }
    if (l->type & (LINE_TEAR | LINE_ORIG | LINE_HIDD | LINE_KLUD)) {
      l = l->next;
      continue;
    }
    const char* text = l->txt ? l->txt : "";
    if (!is_crosspost_line(text)) {
      const int32_t n = static_cast<int32_t>(std::strlen(text));
      total += n;
      if (l->type & LINE_QUOT) quoted += n;
      l = l->next;
      continue;
    }
    // The question and the names need the whole line, as the display may have wrapped a long list
    // onto further lines.
    const std::string whole = upper(joined_text(l));
    if (not_typed.count(whole) && !confirm_crosspost(whole)) {
      // A refused line stays in the message as ordinary text and queues nothing.
      l = l->next;
      continue;
    }
    SetLineText(l, upper(text).c_str());
    bool found_any = false;
    Line* after = l;
    // Continuation lines of a wrapped XC line belong to it.
    Line* last_part = l;
    while ((last_part->type & LINE_WRAP) && last_part->next) last_part = last_part->next;
    // Notes are added behind the last wrapped part, which leaves the XC line and its parts as one
    // unbroken run that can be deleted below.
    after = last_part;
    // The text from "XC: ABC, #DEF" is cut to " ABC, #DEF". Commas and spaces both separate,
    // giving ABC and #DEF: both areas are queued when known, but the '#' keeps DEF from getting a
    // note.
    std::string names = whole.substr(3);
    size_t i = 0;
    while (i < names.size()) {
      while (i < names.size() && (names[i] == ',' || names[i] == ' ')) ++i;
      size_t e = i;
      while (e < names.size() && names[e] != ',' && names[e] != ' ') ++e;
      if (e == i) break;
      std::string name = names.substr(i, e - i);
      i = e;
      bool no_note = false;
      if (name[0] == '#') {
        no_note = true;
        name.erase(0, 1);
      }
      if (name.empty()) continue;
      // The own area is never queued, since the message is saved there anyway; only its mark is
      // remembered.
      if (name == own) {
        own_unmarked = !no_note;
        continue;
      }
      const int index = AREAS.find_echoid(name.c_str());
      // Unknown names are passed over. When a line holds no known other area, found_any stays
      // false and the line remains in the text.
      if (index < 0) continue;
      if (first_found && xmode == kCrosspostVerbose && own_unmarked) {
        after = AddLine(after, strprintf(LangText(LANG_CROSSPOSTED_LINE), own.c_str()).c_str());
        total += static_cast<int32_t>(std::strlen(after->txt));
      }
      if (xmode == kCrosspostVerbose && !no_note) {
        after = AddLine(after, strprintf(LangText(LANG_CROSSPOSTED_LINE), name.c_str()).c_str());
        total += static_cast<int32_t>(std::strlen(after->txt));
      }
      first_found = false;
      found_any = true;
      if (crosspost_list.size() < kMaxCrossposts) crosspost_list.push_back(static_cast<uint32_t>(index));
    }
    // Scanning goes on behind the notes just added, whose characters are already counted; read
    // before the deletion, this pointer stays valid.
    Line* next = after->next;
    if (found_any && xmode != kCrosspostRaw) {
      // This is the first note, or the next line of the message when no note was written. It is
      // read only now because adding the notes changed the link.
      Line* stop = last_part->next;
      for (Line* d = l; d && d != stop;) {
        Line* n = d->next;
        if (d == msg.line_list) msg.line_list = n;
        DeleteLine(d);
        d = n;
      }
    }
    l = next;
  }
}

bool is_file_msg(const ReaderMsg& msg) { return (msg.attr.word[0] & (ATTR_FRQ | ATTR_ATT | ATTR_URQ)) != 0; }

void show_cc_status(const ReaderMsg& msg) {
  const ftn_addr& d = msg.dest;
  // The casts through uint16_t keep a large part of an address from showing as negative: a stored
  // -1 prints as 65535.
  SetStatusLinef(LangText(LANG_CC_STATUS), msg.to_name, static_cast<unsigned>(static_cast<uint16_t>(d.zone)),
                 static_cast<unsigned>(static_cast<uint16_t>(d.net)), static_cast<unsigned>(static_cast<uint16_t>(d.node)),
                 static_cast<unsigned>(static_cast<uint16_t>(d.point)));
}

// The header origin: the full origin, or for a point that writes netmail
// from an address with a point net, that fakenet address.
void fakenet(ReaderMsg& msg, bool netmail) {
  msg.orig_stored = msg.orig;
  if (!netmail || !msg.orig.point || !CFG) return;
  for (const AkaEntry& a : CFG->aka) {
    // A zero number means the address has no point net, and the stored origin then stays the full
    // one.
    if (a.number == 0 || ftn_addr::compare(a.addr, msg.orig) != 0) continue;
    // The point number moves into the node field: point 7 of net 345, node 6, with the number
    // 20123 becomes net 20123, node 7, point 0.
    msg.orig_stored.set(msg.orig.zone, static_cast<int16_t>(a.number), msg.orig.point, 0);
    break;
  }
}

// The zone gate and the save of one message (or carbon copy).
int save_one(Area& area, ReaderMsg& msg, int save_mode) {
  const bool netmail = (area.driver->area_kind & AREA_NET) != 0;
  ShowPostingHeader(msg);
  // 0 never uses the gate, 1 uses it without asking, and other values ask. With no configuration
  // the user is asked.
  const int32_t gate = CFG ? CFG->zone_gate : 2;
  if (netmail && gate != 0 && msg.dest.zone != msg.orig.zone && !(msg.attr.word[0] & ATTR_DIR)) {
    KMnu menu;
    if (gate == 1 || AskZoneGate(menu) == 1) MakeZoneGateAddr(msg.dest_stored, msg.orig.zone, msg.dest.zone);
  }
  // A net of 0 means no stored destination was set, by the gate or before, so the real destination
  // is used.
  if (msg.dest_stored.net == 0) msg.dest_stored = msg.dest;
  ShowPostingHeader(msg);
  ShowInfoWindow(LangText(LANG_WAIT_BOX));
  const int result = AreaSaveMsg(area, save_mode, msg);
  ShowInfoWindow(nullptr);
  return result;
}

}  // namespace

// Runs the template, then loops over editor, formatting, crosspost scan and save menu for as long
// as the menu answers EDIT_QUIT_EDIT. `quit` is both input and result: it must ask for editing on
// entry (a forward may also come with EDIT_QUIT_SAVE), or the call returns with nothing touched.
// On return it holds the last answer, which tells the caller whether to save or drop.
void EditMsgBody(int32_t mode, int32_t& quit, bool& skip_editor, int32_t body_position, ReaderMsg& msg,
                 ReaderMsg& original, const ReaderMsg& header_copy) {
  if (!(quit == EDIT_QUIT_EDIT || (mode == MAKEMSG_FORWARD && quit == EDIT_QUIT_SAVE))) return;
  if (!AA) return;
  Area& area = *AA;
  const AreaSettings& s = CurrentSettings();
  // For another user's message this value does two things below: it lets the template run, and it
  // keeps an untouched file in the external editor from counting as a drop.
  if (mode == MAKEMSG_CHANGE && !is_sender_user(msg, s)) quit = EDIT_QUIT_SAVE;

  ShowInfoWindow(LangText(LANG_WAIT_BOX));
  // A changed message keeps the tagline, tearline, origin and organization it has; the others take
  // them from the area's settings.
  if (mode != MAKEMSG_CHANGE) {
    if (s.tagon) strxcpy(msg.tagline, setting_text(s.tagline, 80).c_str(), sizeof msg.tagline);
    if (!(CFG && CFG->empty_tearlines)) strxcpy(msg.tearline, setting_text(s.tearline, 80).c_str(), sizeof msg.tearline);
    BuildOriginText(msg, setting_text(s.origin, 64).c_str(), s.originprefix.c_str());
    strxcpy(msg.gif_name, s.gif.c_str(), sizeof msg.gif_name);
    strxcpy(msg.organization, s.organization.c_str(), sizeof msg.organization);
    msg.tokens_expanded = false;
  }
  // A change runs its template on another user's message: the template
  // copies the lines that are shown, and the hidden ones come back at the
  // save.
  KeptLines template_kept;
  if (mode != MAKEMSG_CHANGE || quit == EDIT_QUIT_SAVE) {
    if (mode == MAKEMSG_CHANGE) keep_hidden_lines(msg, s, template_kept, false);
    if (ExpandTemplate(mode, msg, original, s.template_file.c_str(), reader_area_id)) ShowPostingHeader(msg);
    format_at_margin(msg, ATTR1_TOU | ATTR1_POS);
  }
  // The default is the first line after the offset. The loop below counts from the same base, and
  // the last unquoted marked line wins: with an offset of 2, a mark on the fifth line gives 7.
  edit_start_line = edit_line_offset + 1;
  {
    int32_t n = edit_line_offset + 1;
    for (const Line* l = msg.line_list; l; l = l->next, ++n)
      if ((l->type & LINE_POSI) && !(l->type & LINE_QUOT)) edit_start_line = n;
  }
  // Taken after the template and before the editor, so it holds just the XC lines the user has not
  // written.
  const std::set<std::string> not_typed = crosspost_lines_of(msg);
  const bool external = external_editor();
  const std::string file = RecoveryFile();
  KeptLines kept;
  const bool keep_hidden = mode == MAKEMSG_CHANGE;
  if (external) {
    // The external editor's file has the recovery file's name: an
    // unfinished message in it is moved aside, never written over.
    if (HoldsUnfinishedMessage(file.c_str())) {
      const char* aside = KeepUnfinishedAside(file.c_str());
      if (aside[0]) LOG.printf("  Unfinished message kept as %s", aside);
    }
    if (keep_hidden) keep_hidden_lines(msg, s, kept, false);
    // The editor's file is read back on every pass: the lines the template
    // left out come back each time.
    if (!template_kept.top.empty() || !template_kept.bottom.empty()) {
      // Handing the lines over to `kept` and emptying template_kept makes sure they are restored
      // once per pass, not twice.
      kept = template_kept;
      template_kept = KeptLines{};
    }
    WriteMsg(WRITE_EDITOR, file.c_str(), msg);
  }
  ShowInfoWindow(nullptr);

  for (int pass = 0;; ++pass) {
    if (pass > 0) {
      // Set before the editor runs again, this turns off the unchanged test: leaving the file
      // alone on a second visit means the user is content with it, not that the message is to be
      // dropped.
      quit = EDIT_QUIT_SAVE;
      skip_editor = false;
    }
    if (mode == MAKEMSG_FORWARD) quit = EDIT_QUIT_SAVE;
    if (external && !skip_editor) {
      const FileStamp before = stamp_of(file.c_str());
      run_external_editor(file.c_str());
      const FileStamp after = stamp_of(file.c_str());
      if (quit != EDIT_QUIT_SAVE) {
        quit = EDIT_QUIT_SAVE;
        // Only when both the file and the header are as before is the message dropped; a changed
        // subject alone is enough to go on to the save menu.
        if (before == after && header_unchanged(msg, header_copy)) quit = EDIT_QUIT_DROP;
      }
      if (quit != EDIT_QUIT_DROP) NoteUnsavedMessage(&msg);
    } else if (!skip_editor) {
      ShowInfoWindow(LangText(LANG_WAIT_BOX));
      quit = EDIT_QUIT_SAVE;
      if (keep_hidden) {
        // The internal editor works on the line list itself, so here the hidden lines are really
        // taken out; they come back after the formatting.
        keep_hidden_lines(msg, s, kept, true);
      } else {
        // A message that is not a change can lose its hidden lines for good, as SavePostedMsg
        // writes its control lines anew.
        for (Line* l = msg.line_list; l;) {
          Line* next = l->next;
          if (hidden_from_view(l, s)) {
            if (l == msg.line_list) msg.line_list = next;
            DeleteLine(l);
          }
          l = next;
        }
      }
      for (Line* l = msg.line_list; l; l = l->next) {
        std::string t = l->txt ? l->txt : "";
        while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.pop_back();
        // The editor tells line ends by the last character: '\n' closes a line for good, a space
        // lets the paragraph flow on. Trailing blanks go first, so "Hello  " becomes "Hello\n" or
        // "Hello ".
        t += (l->type & LINE_TXT) ? '\n' : ' ';
        SetLineText(l, t.c_str());
      }
      ShowInfoWindow(nullptr);
      // The internal editor gets the number one lower than the external one: 5 becomes 4, and 0
      // stays 0.
      if (edit_start_line > 0) --edit_start_line;
      // An unattended posting opens no editor and goes on with the EDIT_QUIT_SAVE set above.
      if (!unattended_post) quit = RunInternalEditor(mode, &edit_start_line, msg);
      posting_active = 0;
      if (quit != EDIT_QUIT_DROP) NoteUnsavedMessage(&msg);
      ShowInfoWindow(LangText(LANG_WAIT_BOX));
      if (quit != EDIT_QUIT_DROP) {
        for (Line* l = msg.line_list; l; l = l->next) {
          if (!l->txt) continue;
          // A line before a quote is ended hard as well, or formatting could pull the two
          // together. The test can still see the next line's LINE_QUOT because the walk overwrites
          // types only up to the current line.
          const bool hard = std::strchr(l->txt, '\n') || (l->next && (l->next->type & LINE_QUOT));
          l->type = hard ? LINE_TXT : 0;
          std::string t = l->txt;
          while (!t.empty() && static_cast<unsigned char>(t.back()) <= ' ') t.pop_back();
          SetLineText(l, t.c_str());
        }
        BuildRawMsgText(msg);
      }
      ShowInfoWindow(nullptr);
    }
    if (quit == EDIT_QUIT_SAVE) {
      ShowInfoWindow(LangText(LANG_WAIT_BOX));
      if (external) LoadMsgTextFile(msg, file.c_str());
      format_at_margin(msg, ATTR1_TOU);
      if (keep_hidden) {
        // Restored after formatting, so that control lines are not wrapped as text, and before the
        // index is built, so that they are part of it.
        restore_hidden_lines(msg, kept);
        restore_hidden_lines(msg, template_kept);
        // Once restored, these lines are in the list, where the next pass of the internal editor
        // collects them itself.
        template_kept = KeptLines{};
      }
      int32_t total = 0, quoted = 0;
      // The external editor's file brings the same XC lines back on each pass; without clearing,
      // their areas would be queued again.
      crosspost_list.clear();
      crosspost_scan(msg, not_typed, total, quoted);
      BuildLineIndex(msg, -1, -1, -1);
      msg.quote_pct = 100 - percent_diff(total, quoted);
      ShowInfoWindow(nullptr);
      if (!unattended_post) {
        ShowPostingHeader(msg);
        ShowPostingBody(msg, body_position);
        KMnu menu;
        // With kkbd.quit set nobody is asked and the message is saved rather than lost.
        quit = kkbd.quit ? EDIT_QUIT_SAVE : SaveMsgMenu(menu, msg);
        while (quit == EDIT_QUIT_VIEW) {
          ShowPostingBody(msg, body_position);
          GetCmdCode(0);
          KMnu again;
          quit = SaveMsgMenu(again, msg);
        }
      }
    }
    if (quit != EDIT_QUIT_EDIT) break;
    posting_active = 1;
    ShowPostingHeader(msg);
  }
  (void)area;
}

// Settles the character set, splits off the carbon copies, completes and saves the message, then
// does the same for each copy. The result is that of the main message alone, and 0 when there is
// no current area; a copy that fails to save does not show in it.
int SavePostedMsg(int32_t mode, ReaderMsg& msg) {
  if (!AA) return 0;
  Area& area = *AA;
  const AreaSettings& s = CurrentSettings();
  const uint32_t kind = area.driver->area_kind;
  const bool netmail = (kind & AREA_NET) != 0;

  msg.charset_level = 0;
  // Cleared first, so a table set for an earlier message cannot act on this one.
  SetExportTranslation(nullptr, 0);
  uint32_t level = 0;
  if (!s.xlatexport.empty() && CFG) level = LoadXlatTable(CFG->xlat_local.c_str(), s.xlatexport.c_str());
  if (level) {
    const XlatTable* table = CurrentXlatTable();
    SetExportTranslation(table, level);
    msg.charset_level = level;
    if (table && !strisblank(table->kludge)) strxcpy(msg.charset, table->kludge, sizeof msg.charset);
  } else {
    // Untranslated, the text is in the local set whatever a copied or
    // changed message was read from: no kludge may name another.
    msg.charset[0] = '\0';
  }

  std::vector<std::unique_ptr<ReaderMsg>> copies;
  ExpandCarbonCopies(msg, copies);
  if (kind & AREA_ECHO) AppendTearOrigin(mode, msg);

  fakenet(msg, netmail);
  WriteControlLines(mode, msg);
  if (!copies.empty()) show_cc_status(msg);
  BuildRawMsgText(msg);

  int result = 0;
  // With files listed, MakeFileMsgs takes the place of the single save, and the result is set to 1
  // without asking it.
  if (netmail && is_file_msg(msg) && file_list_total > 0) {
    MakeFileMsgs(mode, msg);
    result = 1;
  } else {
    result = save_one(area, msg, mode == MAKEMSG_CHANGE ? KMSG_KEEP : KMSG_NEW);
  }

  // Each copy is a message of its own: its lines are a copy of the
  // message's, its control lines its own.
  for (std::unique_ptr<ReaderMsg>& c : copies) {
    ReaderMsg& copy = *c;
    CopyMsgLines(copy, msg);
    area.driver->new_msgno(&copy);
    show_cc_status(copy);
    if (s.bestaka && CFG && !CFG->aka.empty()) {
      // The best address depends on the destination, so each copy chooses its own. `pick` is a
      // scratch value; the origin changes only when an index is found.
      ftn_addr pick = copy.orig;
      const int i = FindBestAka(pick, copy.dest);
      if (i >= 0) copy.orig = CFG->aka[static_cast<size_t>(i)].addr;
    }
    fakenet(copy, netmail);
    WriteControlLines(mode, copy);
    BuildRawMsgText(copy);
    if (netmail && is_file_msg(copy) && file_list_total > 0)
      MakeFileMsgs(MAKEMSG_NEW, copy);
    else
      save_one(area, copy, KMSG_NEW);
    ResetMsg(copy);
  }
  return result;
}
