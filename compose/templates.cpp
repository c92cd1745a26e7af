/*
 * Builds the first text of a message from a template, line by line, and puts it into the message
 * in one step at the end. ExpandTemplate picks the source of lines, a file or the built-in list,
 * and hands each line to an Expansion, which tests conditions, runs at most one action, or expands
 * the tokens of what is left. The Expansion gathers the text in `out` and notes header changes in
 * `result`, while set and force directives write to the message at once. The closing tagline,
 * tearline and origin must come after the last template line and before the text is stored.
 */
#include "compose/templates.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "compose/text_services.h"
#include "config/area_list.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/lang_text.h"
#include "config/language.h"
#include "config/text_index.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/error_text.h"
#include "foundation/util/kdir.h"
#include "foundation/util/kfile.h"
#include "foundation/util/klog.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "foundation/util/text_lines.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/quote_rule.h"
#include "message/reader_msg.h"
#include "msgbase/kmb_area.h"
#include "reader/pick_lists.h"
#include "reader/reader_state.h"

using namespace line_type;

namespace {

constexpr int kLineMax = 255;
// Initials taken from one name; words after the ninth add none, so the ninth word then supplies
// the last initial.
constexpr size_t kMaxInitials = 9;

// Lines in the same language as a template file, run through the same Expansion::line. A condition
// alone, such as "@moved", leaves an empty line when it holds and nothing when it does not.
// "@position" is no directive and is left for ExpandTokens.
const std::vector<std::string> kBuiltIn = {
    "@moved* Replying to a msg in @oecho (@odesc)",
    "@moved",
    "@changed* Changed by @cname (@caddr), @cdate @ctime.",
    "@changed",
    "@forward* Forwarded from @oecho by @cname (@caddr).",
    "@forward* Originally by: @oname (@oaddr), @odate @otime.",
    "@forward* Originally to: @dname.",
    "@forward",
    "@message",
    "@forward",
    "Hello @tfname.",
    "@new",
    "@position",
    "@replyReplying to a msg dated @odate @otime, from @oname to @dname.",
    "@reply@position",
    "@quoted@odate @otime, @oname wrote to @dname:",
    "@quoted@position",
    "@comment@odate @otime, @oname wrote to @dname:",
    "@comment@position",
    "@quotebuf",
    "@quotebuf@odate @otime, @oname wrote to @dname:",
    "@quotebuf",
    "@quote",
    "",
    "@cfname",
    "",
};

// The values index kDirectiveNames, so both lists must keep the same order. Conditions come first,
// up to D_QUOTEBUF, because is_condition tests by range; D_NONE stays last, as it is also the
// number of names.
enum Directive {
  D_FORWARD, D_CHANGED, D_NET, D_ECHO, D_LOCAL, D_MOVED, D_NEW, D_REPLY, D_QUOTED, D_COMMENT, D_QUOTEBUF,
  D_ATTRIB, D_SPELLCHECKER, D_SETSUBJ, D_SETFROM, D_SETTO, D_FORCESUBJ, D_FORCEFROM, D_FORCETO, D_XLATEXPORT,
  D_LOADLANGUAGE, D_RANDOM, D_QUOTE, D_INCLUDE, D_MESSAGE, D_NONE,
};

// In this order: the first name that matches wins, so "quoted" and
// "quotebuf" are found before "quote".
const char* const kDirectiveNames[] = {
    "forward", "changed", "net",       "echo",      "local",      "moved",        "new",    "reply",    "quoted",
    "comment", "quotebuf", "attrib",   "spellchecker", "setsubj", "setfrom",      "setto",  "forcesubj", "forcefrom",
    "forceto", "xlatexport", "loadlanguage", "random", "quote",    "include",      "message",
};

bool is_condition(Directive d) { return d <= D_QUOTEBUF; }

// Finds the directive whose name starts at `at`, the place after the '@'; `at` must not exceed the
// line's length, or the unsigned subtraction wraps. No word end is required after a name, which is
// what lets "@replyReplying to" work, but it also means a token that begins with a directive name
// is taken as that directive.
Directive directive_at(const std::string& line, size_t at) {
  for (int i = 0; i < D_NONE; ++i) {
    const size_t n = std::strlen(kDirectiveNames[i]);
    if (line.size() - at >= n && strnicmpw(kDirectiveNames[i], line.c_str() + at, n) == 0)
      return static_cast<Directive>(i);
  }
  return D_NONE;
}

// Bytes from 0x80 up count as letters, so an accented letter does not split a name into two words.
bool is_name_char(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 0x80; }

void trim(std::string& s) {
  strtrim(s);
  strltrim(s);
}

// Drops control characters as well as blanks, so a stray line end cannot survive in front of the
// '\r' that the callers append.
void trim_right(std::string& s) {
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
}

// Where the lines of a template come from: a file or the built-in lines.
class LineSource {
 public:
  virtual ~LineSource() = default;
  // 1 with the next line, -1 with the first 255 characters of a longer one,
  // 0 at the end.
  virtual int next(std::string& line) = 0;
};

class BuiltInLines : public LineSource {
 public:
  int next(std::string& line) override {
    if (at_ >= kBuiltIn.size()) return 0;
    line = kBuiltIn[at_++];
    return 1;
  }

 private:
  size_t at_ = 0;
};

// The reader works on the caller's kfile, which must stay open while lines are read.
class FileLines : public LineSource {
 public:
  explicit FileLines(kfile& f) : reader_(f, kLineMax) {}
  int next(std::string& line) override { return reader_.read(line); }

 private:
  TextLineReader reader_;
};

void report(const std::string& text) {
  LOG.printf("! %s", text.c_str());
  SetStatusLine(text.c_str());
}

// The state of one expansion. It is filled by position in ExpandTemplate, so a change to the order
// of these fields must be made there too. `msg` and `original` are references, and the set and
// force directives change `msg` while later lines are still to come.
struct Expansion {
  int32_t mode;
  ReaderMsg& msg;
  ReaderMsg& original;
  uint32_t area_id;
  std::string name;  // of the template, for reports
  std::string out;
  int32_t result = 0;

  std::string tokens(const std::string& text) const { return ExpandTokens(mode, text, msg, original, area_id); }

  // A line of the original made harmless for a copy or a quote: the
  // tearline and origin disguised, SEEN-BY disguised, no ^A. False when the
  // line is to be left out.
  bool harmless(Line* l, std::string& text) const {
    // The two empty settings differ: without a pattern for the tearline the whole line is left
    // out, while without one for the origin the line is kept as it stands.
    if (l->type & LINE_TEAR) {
      if (CFG->disguise_tearline_from.empty()) return false;
      strireplall(text, CFG->disguise_tearline_from, CFG->disguise_tearline_to);
      l->type &= ~LINE_TEAR;
    }
    if (l->type & LINE_ORIG) {
      if (!CFG->disguise_origin_from.empty()) strireplall(text, CFG->disguise_origin_from, CFG->disguise_origin_to);
      l->type &= ~LINE_ORIG;
    }
    const std::string& seenby = CFG->disguise_seenby_from;
    if (!seenby.empty() && holds_no_case(text, seenby)) strireplall(text, seenby, CFG->disguise_seenby_to);
    for (char& c : text)
      if (c == '\x01') c = '@';
    return true;
  }

  // Whether `text` holds `word` without regard to ASCII case: the quick
  // test before a replacement that most lines do not need.
  static bool holds_no_case(const std::string& text, const std::string& word) {
    if (word.size() > text.size()) return false;
    // `word` must not be empty; harmless tests that before the call. Comparing the first byte in
    // both cases skips most positions cheaply: for "SEEN-BY" only places with 's' or 'S' reach the
    // full comparison.
    const unsigned char first = static_cast<unsigned char>(word[0]);
    const unsigned char lo = (first >= 'A' && first <= 'Z') ? first + 32 : first;
    const unsigned char up = (first >= 'a' && first <= 'z') ? first - 32 : first;
    for (size_t i = 0; i + word.size() <= text.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(text[i]);
      if (c != lo && c != up) continue;
      if (strnicmpw(word.c_str(), text.c_str() + i, word.size()) == 0) return true;
    }
    return false;
  }

  // Copies the original for a forward or a change and does nothing in other modes. Only a forward
  // goes through harmless; a change must give back the message's own lines, so it takes them
  // unaltered.
  void copy_message() {
    if (mode != MAKEMSG_FORWARD && mode != MAKEMSG_CHANGE) return;
    if (!original.line_index) return;
    for (int32_t i = 0; i < original.line_count; ++i) {
      Line* l = original.line_index[i];
      if (!l || !l->txt) continue;
      std::string text = l->txt;
      if (mode == MAKEMSG_FORWARD && !harmless(l, text)) continue;
      out += text;
      // A line with LINE_TXT set ends in '\r'; one without it runs on into the next line.
      if (l->type & LINE_TXT) {
        out += '\r';
        continue;
      }
      // The joining blank is left out when the next line is missing, empty or starts with a blank,
      // or when this one already ends with a blank. So "one two" followed by "three" becomes "one
      // two three", with no doubled blank.
      const Line* next = i + 1 < original.line_count ? original.line_index[i + 1] : nullptr;
      if (next && next->txt && next->txt[0] && next->txt[0] != ' ' && (text.empty() || text.back() != ' '))
        out += ' ';
    }
  }

  // Takes the first letter of each word of the sender's name and puts them in place of F, M and L
  // in the quote string. "John Q. Public" gives J, Q and P, so " FML> " becomes " JQP> ". A single
  // word gives only F; M and L then vanish. The scan ends at '@', so the host part of an address
  // adds no initials.
  std::string quote_prefix() const {
    const char* from = original.realfrom[0] ? original.realfrom : original.from_name;
    const char* p = strskipws(from);
    std::string initials;
    for (;;) {
      while (*p && *p != '@' && !is_name_char(static_cast<unsigned char>(*p))) ++p;
      if (!*p || *p == '@') break;
      if (initials.size() < kMaxInitials) initials += *p;
      while (*p && is_name_char(static_cast<unsigned char>(*p))) ++p;
    }
    const std::string first = initials.substr(0, 1);
    const std::string last = initials.size() >= 2 ? initials.substr(initials.size() - 1) : "";
    const std::string middle = initials.size() > 2 ? initials.substr(1, initials.size() - 2) : "";
    std::string prefix;
    for (char c : CurrentSettings().quotestring) {
      if (c == 'F' || c == 'f')
        prefix += first;
      else if (c == 'L' || c == 'l')
        prefix += last;
      else if (c == 'M' || c == 'm')
        prefix += middle;
      else
        prefix += c;
    }
    return prefix;
  }

  void quote() {
    if (mode != MAKEMSG_QUOTE && mode != MAKEMSG_QUOTEBUF && mode != MAKEMSG_COMMENT) return;
    if (!original.line_index) return;
    const std::string prefix = quote_prefix();
    // Counts the prefix's leading blanks; a line that was already quoted gets these but not the
    // new initials.
    size_t k = 0;
    while (k < prefix.size() && prefix[k] == ' ') ++k;
    const QuoteRule rule = QuoteRule::Current();
    const bool blank_lines = CFG && CFG->quote_blank_lines;
    // Room for the prefix and about 72 characters a line, so that a long quote does not regrow
    // `out` again and again.
    out.reserve(out.size() + static_cast<size_t>(original.line_count) * (prefix.size() + 72));
    std::string text, line;
    for (int32_t i = 0; i < original.line_count; ++i) {
      Line* l = original.line_index[i];
      if (!l || !l->txt) continue;
      text.assign(l->txt);
      if (!harmless(l, text)) continue;
      line.clear();
      char old[kMaxQuotePrefix + 1];
      size_t span = 0;
      if (rule.is_quote(text.c_str()) && rule.prefix(text.c_str(), old, &span) > 0) {
        std::string was = old;
        // A line that is already a quote keeps its old initials and gains one '>'. The insertion
        // point is the last quote character of the old prefix, or its start when it begins with
        // one. With '>' as a quote character and the new prefix " JD> ", the line "AB> hello" has
        // the old prefix "AB>", insert is 2, and the result is " AB>> hello".
        trim(was);
        // The blanks after the old prefix are dropped and exactly one is put back.
        size_t from = span < text.size() ? span : text.size();
        while (from < text.size() && text[from] == ' ') ++from;
        size_t insert = 0;
        if (!was.empty() && !rule.is_quote_char(static_cast<unsigned char>(was[0]))) {
          for (size_t j = was.size(); j-- > 0;)
            if (rule.is_quote_char(static_cast<unsigned char>(was[j]))) {
              insert = j;
              break;
            }
        }
        line.append(prefix, 0, k).append(was, 0, insert).append(1, '>').append(was, insert, std::string::npos);
        line.append(1, ' ').append(text, from, std::string::npos);
      } else if (!strisblank(text.c_str()) || blank_lines) {
        line.append(prefix).append(text);
      }
      // A quoted blank line ends up as the bare prefix without its trailing blank. With
      // quote_blank_lines off, `line` is empty here and the blank line still appears, without a
      // prefix.
      trim_right(line);
      out += line;
      out += '\r';
    }
  }

  // A file named by a template directive: a name inside `folder`, or ""
  // after a report.
  std::string inside(const std::string& folder, const std::string& file, const char* what) const {
    const std::string path = path_inside(folder.c_str(), file.c_str());
    if (path.empty())
      report(strprintf("Template %s: the %s file %s is not a name inside %s; nothing inserted", name.c_str(), what,
                       file.c_str(), folder.c_str()));
    return path;
  }

  // Adds the text of an include file or a random entry, one '\r' to each '\n'-ended line; a last
  // line without '\n' counts too. The lines go to `out` and not through line(), so an "@include"
  // inside an included file is not carried out and files cannot include each other endlessly.
  void add_lines(const std::string& text, bool plus_blank) {
    size_t at = 0;
    while (at < text.size()) {
      size_t e = text.find('\n', at);
      if (e == std::string::npos) e = text.size();
      std::string line = text.substr(at, e - at);
      at = e + 1;
      if (line.size() > static_cast<size_t>(kLineMax)) line.resize(kLineMax);
      // Done before the tokens are expanded, so only a '+' written in the file itself turns into a
      // blank, never one that a token brings in.
      if (plus_blank && !line.empty() && line[0] == '+') line[0] = ' ';
      line = tokens(line);
      trim_right(line);
      out += line;
      out += '\r';
    }
  }

  void include(std::string rest) {
    trim(rest);
    if (rest.empty()) return;
    const std::string path = inside(CFG->template_path, rest, "include");
    if (path.empty()) return;
    kfile f;
    if (!f.fopen(path.c_str(), "rt", CFG->share_mode)) return;
    TextLineReader reader(f, kLineMax);
    std::string line, text;
    // A result of -1, a line cut at the limit, is accepted like a whole line; only 0 ends the
    // loop.
    for (int got; (got = reader.read(line)) != 0;) {
      text += line;
      text += '\n';
    }
    f.close();
    add_lines(text, false);
  }

  // Inserts one entry, chosen by chance, from a text file. The first word of `rest` names the text
  // and the second its index; both may be missing. Both names must pass inside() before any file
  // is touched, because the index may be written as well as read.
  void random(const std::string& rest) {
    std::vector<std::string> words;
    for (size_t i = 0; i < rest.size();) {
      while (i < rest.size() && static_cast<unsigned char>(rest[i]) <= ' ') ++i;
      size_t e = i;
      while (e < rest.size() && static_cast<unsigned char>(rest[e]) > ' ') ++e;
      if (e > i) words.push_back(rest.substr(i, e - i));
      i = e;
    }
    std::string text_name = words.size() > 0 ? words[0] : "";
    std::string index_name = words.size() > 1 ? words[1] : "";
    if (text_name.empty()) text_name = "RANDOM.TXT";
    if (index_name.empty()) {
      index_name = text_name;
      const size_t slash = index_name.find_last_of("/\\");
      const size_t dot = index_name.rfind('.');
      // A dot counts as the start of the extension only after the last slash: "QUOTES.TXT" gives
      // "QUOTES.MDX", but "a.b/quotes" gives "a.b/quotes.MDX".
      if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) index_name.resize(dot);
      index_name += ".MDX";
    }
    const std::string text_file = inside(CFG->random_text_path, text_name, "random text");
    if (text_file.empty()) return;
    const std::string index_file = inside(CFG->random_text_path, index_name, "random index");
    if (index_file.empty()) return;
    const int64_t size = file_size(text_file.c_str());
    if (size < 0) return;
    std::vector<uint32_t> offsets;
    // The index is built anew when it is missing, older than the text, or cannot be loaded for the
    // text's present size. If it still cannot be loaded after that, nothing is inserted.
    if (!file_exists(index_file.c_str()) || compare_file_time(index_file.c_str(), text_file.c_str()) < 0 ||
        !LoadTextIndex(index_file.c_str(), static_cast<uint64_t>(size), offsets)) {
      offsets.clear();
      if (!BuildTextIndex(text_file.c_str(), index_file.c_str()) ||
          !LoadTextIndex(index_file.c_str(), static_cast<uint64_t>(size), offsets))
        return;
    }
    // Must come before the choice below, where an empty list would mean a remainder by zero.
    if (offsets.empty()) return;
    std::string entry;
    if (!ReadTextEntry(text_file.c_str(), offsets[static_cast<size_t>(std::rand()) % offsets.size()], entry)) return;
    add_lines(entry, true);
  }

  // The rest of a set or force line: blanks and one pair of quotes gone.
  static std::string field_value(std::string rest) {
    trim(rest);
    if (rest.size() >= 2 && rest.front() == '"' && rest.back() == '"') rest = rest.substr(1, rest.size() - 2);
    return rest;
  }

  template <size_t N>
  void set_field(char (&field)[N], const std::string& rest, bool force) {
    if (!force && !strisblank(field)) return;
    const std::string v = BlankLineBreaks(field_value(rest));
    if (v == field) return;
    strxcpy(field, v.c_str(), N);
    result = 1;
  }

  // `changed`: the line had the "changed" condition. A change takes text
  // only from such lines and from the copy of the message.
  void action(Directive d, const std::string& rest, bool changed) {
    // A quote buffer has no header of its own to fill, so only the language and the quote are let
    // through.
    if (mode == MAKEMSG_QUOTEBUF && d != D_LOADLANGUAGE && d != D_QUOTE) return;
    if (mode == MAKEMSG_CHANGE && !changed && (d == D_INCLUDE || d == D_RANDOM)) return;
    switch (d) {
      case D_ATTRIB: {
        // The old attributes are kept for comparison, since `result` may report only a real
        // change.
        const Attr before = msg.attr;
        attr_parse(msg.attr, rest.c_str());
        if (!(msg.attr == before)) result = 1;
        break;
      }
      case D_SPELLCHECKER:
        if (EDIT) EDIT->texts.change(EDIT->spellcheck_cmd, strskipws(rest.c_str()));
        break;
      case D_SETSUBJ: set_field(msg.subject, rest, false); break;
      case D_SETFROM: set_field(msg.from_name, rest, false); break;
      case D_SETTO: set_field(msg.to_name, rest, false); break;
      case D_FORCESUBJ: set_field(msg.subject, rest, true); break;
      case D_FORCEFROM: set_field(msg.from_name, rest, true); break;
      case D_FORCETO: set_field(msg.to_name, rest, true); break;
      case D_XLATEXPORT:
        if (AA && SettingsOf(*AA)) {
          std::string v = rest;
          trim(v);
          // Written to the settings of the area, not to the message, so it is not undone when this
          // expansion ends.
          SettingsOf(*AA)->xlatexport = v;
        }
        break;
      case D_LOADLANGUAGE: {
        std::string v = rest;
        trim(v);
        if (!v.empty()) LoadLanguage(v.c_str());
        result = 1;
        break;
      }
      case D_RANDOM: random(rest); break;
      case D_QUOTE: quote(); break;
      case D_INCLUDE: include(rest); break;
      case D_MESSAGE: copy_message(); break;
      default: break;
    }
  }

  // Tells whether a condition is met. Without a current area `kind` is 0, so net, echo and local
  // are all false.
  bool holds(Directive d) const {
    const uint32_t kind = AA ? AA->driver->area_kind : 0;
    switch (d) {
      case D_FORWARD: return mode == MAKEMSG_FORWARD;
      case D_CHANGED: return mode == MAKEMSG_CHANGE;
      case D_NET: return (kind & AREA_NET) != 0;
      case D_ECHO: return (kind & AREA_ECHO) != 0;
      case D_LOCAL: return (kind & AREA_LOCAL) != 0;
      case D_MOVED: return moved();
      case D_NEW: return mode == MAKEMSG_NEW;
      case D_REPLY: return mode == MAKEMSG_REPLY;
      case D_QUOTED: return mode == MAKEMSG_QUOTE;
      case D_COMMENT: return mode == MAKEMSG_COMMENT;
      case D_QUOTEBUF: return mode == MAKEMSG_QUOTEBUF;
      default: return false;
    }
  }

  // The reply goes into another area than the one its original lies in
  // (and not into the one the original's AREA line names, when replies
  // follow it there).
  bool moved() const {
    if (!AA || area_id == AA->driver->area_id || mode == MAKEMSG_FORWARD) return false;
    const std::string& here = AA->driver->echo_id();
    if (CfgEqualNoCase(original.fwdarea, here.c_str())) return false;
    const Area* given = AREAS.area_by_id(area_id);
    const AreaSettings* gs = given ? SettingsOf(*given) : nullptr;
    // The area's own setting decides; the general one is used only when the area of `area_id` has
    // no settings.
    const bool follows_area_line = gs ? gs->fwddirect != 0 : (CFG && CFG->fwd_direct);
    return !follows_area_line || !original.area_echoid || !CfgEqualNoCase(original.area_echoid, here.c_str());
  }

  // Handles one template line. Conditions are cut out one after another and all must hold, so
  // "@net@reply" needs both. The first action takes everything after it as its argument and ends
  // the line; text in front of it is dropped and conditions behind it are not tested.
  void line(std::string text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first != std::string::npos && text[first] == ';') return;
    bool changed = false, quotebuf = false;
    size_t i = 0;
    for (;;) {
      const size_t at = text.find('@', i);
      if (at == std::string::npos) break;
      // A doubled '@' is stepped over as a pair, so "@@quote" is not taken for a directive; both
      // characters stay in the line for ExpandTokens.
      if (at + 1 < text.size() && text[at + 1] == '@') {
        i = at + 2;
        continue;
      }
      const Directive d = directive_at(text, at + 1);
      if (d == D_NONE) {
        i = at + 1;
        continue;
      }
      text.erase(at, 1 + std::strlen(kDirectiveNames[d]));
      if (is_condition(d)) {
        if (!holds(d)) return;
        if (d == D_CHANGED) changed = true;
        if (d == D_QUOTEBUF) quotebuf = true;
        // The cut has moved the rest of the line up to `at`, so the search goes on there.
        // "@reply@position" becomes "@position" with the search at 0, which finds no directive and
        // leaves the token in place.
        i = at;
        continue;
      }
      action(d, text.substr(at), changed);
      return;
    }
    // In these two modes ordinary lines such as "Hello @tfname." must not appear; only lines
    // marked with the mode's own condition add text.
    if (mode == MAKEMSG_CHANGE && !changed) return;
    if (mode == MAKEMSG_QUOTEBUF && !quotebuf) return;
    out += tokens(text + "\n");
  }

  // Adds the closing lines in the order tagline, tearline, origin. Changes and quote buffers get
  // none.
  void end_lines() {
    if (mode == MAKEMSG_CHANGE || mode == MAKEMSG_QUOTEBUF) return;
    const AreaSettings& s = CurrentSettings();
    auto put = [&](const std::string& text) {
      std::string t = tokens(text);
      trim_right(t);
      // Line breaks are blanked after the expansion, so that one brought in by a token is caught
      // too and each entry stays on one line.
      out += BlankLineBreaks(t);
      out += '\r';
    };
    std::string tag = msg.tagline;
    trim(tag);
    if (!tag.empty()) put(strprintf("%c%c%c %s", s.tagchar, s.tagchar, s.tagchar, tag.c_str()));
    // Bit 1 of `tearorigin` asks for the tearline and bit 2 for the origin, so 3 gives both. An
    // empty tearline still yields "---", while an empty origin yields no line.
    if (s.tearorigin & 1) {
      std::string tear = msg.tearline;
      trim(tear);
      put("--- " + tear);
    }
    if ((s.tearorigin & 2) && msg.origin[0]) put(std::string(" * Origin: ") + msg.origin);
  }
};

// A drive letter such as "C:" counts as a folder too, even without a slash after it.
bool has_folder(const char* name) {
  return std::strchr(name, '/') || std::strchr(name, '\\') || (name[0] && name[1] == ':');
}

// A bare name is looked up in the template directory; a name with a folder is used where it
// points. This is wider than inside(), which holds for the files a template names.
std::string in_template_dir(const std::string& name) {
  if (name.empty()) return "";
  if (!has_folder(name.c_str())) return make_pathname(CFG->template_path.c_str(), name.c_str());
  return native_path(name);
}

void set_text(ReaderMsg& msg, const std::string& text) {
  // Frees the old text first, so nothing may still use msg.text when this is called. If the
  // allocation fails, the message is left with no text.
  kmsg_free_text(msg.text);
  msg.text = kmsg_alloc_text(text.size() + 1);
  if (msg.text) std::memcpy(msg.text, text.data(), text.size());
}

bool to_robot(const ReaderMsg& msg) {
  if (!CFG) return false;
  for (const std::string& r : CFG->robot_names)
    if (!r.empty() && strifind(r.c_str(), msg.to_name)) return true;
  return false;
}

}  // namespace

const std::vector<std::string>& BuiltInTemplate() { return kBuiltIn; }

// Tries the choices in order. A template the user picked switches the choice by destination off,
// as do news and email areas; otherwise the first entry with a matching address replaces `file`.
std::string TemplateFileFor(const ReaderMsg& msg, const char* file) {
  if (!CFG) return "";
  const AreaSettings& s = CurrentSettings();
  std::string name = file ? file : "";
  const uint32_t kind = AA ? AA->driver->area_kind : 0;
  if (s.templatebydest && !picked_template && !(kind & (AREA_NEWS | AREA_EMAIL))) {
    for (const TemplateEntry& t : CFG->templates) {
      if (t.addr.net != 0 && ftn_addr::match(msg.dest, t.addr)) {
        name = t.file;
        break;
      }
    }
  }
  std::string path = in_template_dir(name);
  // Reached when the chosen name is empty or its file is missing. An index out of range falls back
  // to entry 0: with three templates, index 5 gives the first.
  if ((path.empty() || !file_exists(path.c_str())) && !CFG->templates.empty()) {
    const int32_t i = SettingsChoice.template_file;
    const TemplateEntry& t =
        CFG->templates[i >= 0 && static_cast<size_t>(i) < CFG->templates.size() ? static_cast<size_t>(i) : 0];
    path = in_template_dir(t.file);
  }
  if (path.empty() || !file_exists(path.c_str()) || is_directory(path.c_str())) return "";
  return path;
}

int32_t ExpandTemplate(int32_t mode, ReaderMsg& msg, ReaderMsg& original, const char* file, uint32_t area_id) {
  if (!CFG) return 0;
  const uint32_t kind = AA ? AA->driver->area_kind : 0;
  // The robot text replaces the whole template, so no closing lines are added and no directive
  // runs.
  if ((kind & AREA_NET) && mode == MAKEMSG_NEW && to_robot(msg)) {
    if (EDIT) EDIT->flags &= static_cast<uint16_t>(~EDIT_HARDLINE_MARKS);
    set_text(msg, ExpandTokens(mode, LangText(LANG_ROBOT_MSG_TEXT), msg, original, area_id));
    return 0;
  }

  const std::string path = TemplateFileFor(msg, file);
  // Declared before `source`, so that it is destroyed after the reader that uses it.
  kfile f;
  std::unique_ptr<LineSource> source;
  if (path.empty()) {
    source = std::make_unique<BuiltInLines>();
  } else {
    if (!f.fopen(path.c_str(), "rt", CFG->share_mode)) {
      LOG.printf("! %s", error_exit_text(err_kind::open, __FILE__, __LINE__).c_str());
      LOG.printf("! A template file could not be opened.");
      LOG.printf(": %s", path.c_str());
      LOG.printf(": %s", os_error_text().c_str());
      ErrorExit(err_kind::open);
      return 0;
    }
    source = std::make_unique<FileLines>(f);
  }

  Expansion x{mode, msg, original, area_id, path.empty() ? "(built in)" : path, "", 0};
  // Goes into `out` directly, ahead of the first template line, so the address is never searched
  // for tokens or directives.
  if (msg.replyaddr[0] && !(kind & (AREA_EMAIL | AREA_NEWS)))
    x.out = "To: " + BlankLineBreaks(msg.replyaddr) + "\r\r";
  std::string line;
  int number = 0;
  for (int got; (got = source->next(line)) != 0;) {
    ++number;
    // The part that was read is still expanded below; only the excess is lost.
    if (got < 0)
      report(strprintf("Template %s: line %d is longer than %d characters; the rest of it is dropped",
                       x.name.c_str(), number, kLineMax));
    x.line(line);
  }
  // The built-in lines open no file, so there may be no stream to close.
  if (f.stream()) f.close();
  x.end_lines();
  set_text(msg, x.out);
  return x.result;
}
