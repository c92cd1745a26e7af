/*
 * Turns the "CC:" lines of a message into separate copies, one for each recipient that gets
 * through the checks, and can put a new block in their place that says who was copied. Names come
 * from the lines themselves or from list files named with '@', and in net areas each goes through
 * the nodelist lookup. CFG->cc_mode picks the form of the block. The copies leave
 * ExpandCarbonCopies with a header but no lines; CopyMsgLines is the separate step that gives a
 * copy its body. The current area (AA) and CFG must be set, or nothing is expanded.
 */
#include "compose/carbon_copies.h"

#include <cstring>
#include <string>
#include <vector>

#include "compose/posting.h"
#include "compose/posting_menus.h"
#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/lang_text.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/attr.h"
#include "foundation/util/kfile.h"
#include "foundation/util/klog.h"
#include "foundation/util/mem_alloc.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "foundation/util/text_lines.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/reader_msg.h"
#include "message/text_formatter.h"
#include "msgbase/kmb_area.h"
#include "reader/nodelist_lookup.h"

using namespace line_type;

namespace {

// Values of CFG->cc_mode, which rewrite_block switches on.
constexpr int32_t kListRemove = 0;
constexpr int32_t kListHidden = 1;
constexpr int32_t kListVisible = 2;
constexpr int32_t kListNames = 3;
constexpr int32_t kListKeep = 4;
constexpr size_t kNameMax = 35;
constexpr int kListLineMax = 255;

// A positive setting is the column itself; zero or a negative one counts back from the screen
// width, so -2 on 80 columns gives 78. The result can be zero or less on a very narrow screen,
// which callers have to allow for.
int32_t display_margin() {
  const int32_t m = CFG ? CFG->display_margin_now : 0;
  return m > 0 ? m : kvid.screen_cols + m;
}

char* dup_text(const char* text) { return text ? mem_strdup(text, __FILE__, __LINE__) : nullptr; }

// Matches only at the very start of the line, in either case. The tests run left to right, so a
// shorter string stops at its terminator before anything past it is read.
bool is_cc_line(const char* t) {
  return t && (t[0] == 'C' || t[0] == 'c') && (t[1] == 'C' || t[1] == 'c') && t[2] == ':';
}

// One name of a CC list: its text and whether the rewritten block names it.
struct CcName {
  std::string name;
  // Cleared by a '#' before the name. ExpandCarbonCopies carries it over into ATTR1_TOU, which
  // rewrite_block tests; an unlisted name still gets its copy.
  bool listed = true;
};

// Splits `text` at ','; each name without its leading blanks, a '#' (and
// the blanks after it) marking it unlisted. With `stop_at_empty` an empty
// name ends the list (a line of a list file).
std::vector<CcName> split_names(const std::string& text, bool stop_at_empty) {
  // For "Hub Sysop, # Bob ,,All" this gives "Hub Sysop", "Bob" (unlisted) and "All"; with
  // `stop_at_empty` the list ends after "Bob". Trailing control characters are trimmed as well as
  // blanks, and the unsigned comparison keeps characters above 127 from being taken for them.
  std::vector<CcName> out;
  size_t at = 0;
  while (at <= text.size()) {
    size_t e = text.find(',', at);
    if (e == std::string::npos) e = text.size();
    std::string part = text.substr(at, e - at);
    at = e + 1;
    CcName n;
    size_t b = 0;
    while (b < part.size() && part[b] == ' ') ++b;
    if (b < part.size() && part[b] == '#') {
      n.listed = false;
      ++b;
      while (b < part.size() && part[b] == ' ') ++b;
    }
    n.name = part.substr(b);
    while (!n.name.empty() && static_cast<unsigned char>(n.name.back()) <= ' ') n.name.pop_back();
    if (n.name.empty()) {
      if (stop_at_empty) break;
      continue;
    }
    out.push_back(n);
    if (e == text.size()) break;
  }
  return out;
}

// The names of a list file inside the home directory.
std::vector<CcName> names_of_list_file(const std::string& file) {
  std::vector<CcName> out;
  const std::string home = CFG ? CFG->home_dir : "";
  // An empty result means that the name leads outside the home directory, and the file is then not
  // opened.
  const std::string path = path_inside(home.c_str(), file.c_str());
  if (path.empty()) {
    LOG.printf("! The carbon-copy list %s is not a name inside %s; no names taken from it", file.c_str(),
               home.c_str());
    return out;
  }
  kfile f;
  if (!f.fopen(path.c_str(), "rt", CFG->share_mode)) return out;
  TextLineReader reader(f, kListLineMax);
  std::string line;
  // An empty name ends only its own line, and reading goes on with the next. Names that start with
  // '@' are skipped, so one list file cannot pull in another.
  for (int got; (got = reader.read(line)) != 0;)
    for (CcName& n : split_names(line, true))
      if (n.name[0] != '@') out.push_back(n);
  f.close();
  return out;
}

// The text of a CC line and of the lines the display wrapped it onto,
// those continuation lines deleted (with `drop`, the line itself too).
std::string take_cc_text(Line*& l, bool drop) {
  // Skips the three characters of "CC:", so the caller must have checked the line with is_cc_line.
  std::string text = l->txt ? l->txt + 3 : "";
  Line* last = l;
  while ((last->type & LINE_WRAP) && last->next) {
    // A blank is put in only where neither side of the wrap has one, so "Hub" and "Sysop" join as
    // "Hub Sysop" and not as one word.
    Line* next = last->next;
    const std::string more = next->txt ? next->txt : "";
    if (!text.empty() && text.back() != ' ' && !more.empty() && more[0] != ' ') text += ' ';
    text += more;
    last = next;
  }
  Line* after = last->next;
  for (Line* d = l->next; d && d != after;) {
    Line* n = d->next;
    DeleteLine(d);
    d = n;
  }
  l->type &= ~LINE_WRAP;
  if (drop) {
    DeleteLine(l);
    // The caller's pointer is cleared along with the line, so it must find its way on from the
    // line before.
    l = nullptr;
  }
  return text;
}

std::string dest_line(const char* name, const ftn_addr& a) {
  // The language text must take a name and four unsigned numbers, in this order. The 16-bit cast
  // comes first so that a field holding -1 prints as 65535 and not as a 32-bit value.
  return strprintf(LangText(LANG_CC_DEST_LINE), name, static_cast<unsigned>(static_cast<uint16_t>(a.zone)),
                   static_cast<unsigned>(static_cast<uint16_t>(a.net)),
                   static_cast<unsigned>(static_cast<uint16_t>(a.node)),
                   static_cast<unsigned>(static_cast<uint16_t>(a.point)));
}

void rewrite_block(Line* place, const ReaderMsg& msg, const std::vector<std::unique_ptr<ReaderMsg>>& copies,
                   int32_t list_mode) {
  // Moves on to each line added, so the block keeps its order behind `place`.
  Line* at = place;
  switch (list_mode) {
    case kListHidden:
    case kListVisible: {
      auto add = [&](const std::string& text) {
        // The literal is split after "\x01" because the C's of "CC" are hexadecimal digits and
        // would otherwise be read as part of the escape.
        at = list_mode == kListHidden ? AddKludge(at, ("\x01" "CC: " + text).c_str(), 1) : AddLine(at, ("CC: " + text).c_str());
      };
      // The message's own recipient leads the block, followed by the listed copies.
      add(dest_line(msg.to_name, msg.dest));
      for (const auto& c : copies)
        if (c->attr.word[1] & ATTR1_TOU) add(dest_line(c->to_name, c->dest));
      break;
    }
    case kListNames: {
      const size_t margin = static_cast<size_t>(display_margin() > 0 ? display_margin() : 80);
      std::string line = std::string("CC: ") + msg.to_name;
      for (const auto& c : copies) {
        if (!(c->attr.word[1] & ATTR1_TOU)) continue;
        const size_t n = std::strlen(c->to_name);
        // The 2 is for the ", " between names. With a margin of 80 and a line of 60, a name of 17
        // still fits (79), while one of 18 reaches 80 and starts a new "CC:" line.
        if (line.size() + n + 2 >= margin) {
          at = AddLine(at, line.c_str());
          line = std::string("CC: ") + c->to_name;
        } else {
          line += ", ";
          line += c->to_name;
        }
      }
      at = AddLine(at, line.c_str());
      break;
    }
    case kListRemove:
    case kListKeep:
    default: break;
  }
}

}  // namespace

// `copy` must be another message than `msg`, since it is reset before `msg` is read. The text and
// line pointers are cleared and the three strings duplicated, so that the copy does not share the
// original's memory and either can be freed first.
void CopyMsgHeader(ReaderMsg& copy, const ReaderMsg& msg) {
  ResetMsg(copy);
  static_cast<KMsg&>(copy) = static_cast<const KMsg&>(msg);
  static_cast<MsgAppFields&>(copy) = static_cast<const MsgAppFields&>(msg);
  copy.text = nullptr;
  copy.line_list = nullptr;
  copy.line_index = nullptr;
  copy.line_count = 0;
  copy.messageid = dup_text(msg.messageid);
  copy.inreplyto = dup_text(msg.inreplyto);
  copy.references = dup_text(msg.references);
}

// Clones line by line, with colour, type and kludge taken from the source line. Each clone goes in
// behind the last one, so the list is never walked to find its end, and the index is built once at
// the end.
void CopyMsgLines(ReaderMsg& copy, const ReaderMsg& msg) {
  FreeMsgLines(copy);
  Line* last = nullptr;
  for (const Line* l = msg.line_list; l; l = l->next) {
    Line* n = AddLineAt(nullptr, l->txt ? l->txt : "", 0);
    n->color = l->color;
    n->type = l->type;
    n->kludge = l->kludge;
    if (last)
      InsertLine(n, last, 1);
    else
      copy.line_list = n;
    last = n;
  }
  BuildLineIndex(copy, 1, 1, 1);
}

int32_t ExpandCarbonCopies(ReaderMsg& msg, std::vector<std::unique_ptr<ReaderMsg>>& copies) {
  copies.clear();
  if (!AA || !CFG) return 0;
  const uint32_t kind = AA->driver->area_kind;
  // The attributes are changed below for the header on screen and for the copies, which inherit
  // them; the message gets its own back at the end.
  const Attr entry_attr = msg.attr;
  // A temporary empty line at the head gives every real line a predecessor. Without it, a CC line
  // at the very top would leave no `before` to go on from and no `place` for the new block.
  Line* anchor = AddLineAt(nullptr, "", 0);
  if (msg.line_list) InsertLine(anchor, msg.line_list, -1);
  msg.line_list = anchor;

  Line* place = nullptr;
  bool asked = false, process = false;
  if (!(kind & AREA_ECHO) && anchor->next) {
    const AreaSettings& s = CurrentSettings();
    std::unique_ptr<ReaderMsg> spare;
    for (Line* l = anchor->next; l;) {
      if (!is_cc_line(l->txt)) {
        l = l->next;
        continue;
      }
      // The question comes once, at the first CC line, and the answer holds for all of them. A
      // refusal leaves the loop before any line is touched.
      if (!asked) {
        asked = true;
        msg.attr.word[1] |= ATTR1_NWM;
        attr_merge(msg.attr, CFG->attr_carbon_copy);
        ShowPostingHeader(msg);
        KMnu menu;
        process = AskCarbonCopy(menu, msg) == 1;
        if (!process) break;
        // Stays valid through the loop, because the lines deleted all come after it.
        place = l->prev;
      }
      SetStatusLine(LangText(LANG_CC_PROCESSING));
      Line* before = l->prev;
      const std::string text = take_cc_text(l, CFG->cc_mode != kListKeep);
      // When the CC line itself is gone, the line after it now follows `before`.
      Line* resume = l ? l->next : before->next;
      std::vector<CcName> names;
      for (CcName& n : split_names(text, false)) {
        // "@friends.lst" stands for the names in the file "friends.lst".
        if (n.name[0] == '@') {
          for (CcName& f : names_of_list_file(n.name.substr(1))) names.push_back(f);
        } else {
          names.push_back(n);
        }
      }
      for (const CcName& n : names) {
        // A name that is turned down leaves its message here for the next name to reuse; one that
        // is accepted moves it into `copies`, and the next name allocates another.
        if (!spare) spare = std::make_unique<ReaderMsg>();
        ReaderMsg& copy = *spare;
        CopyMsgHeader(copy, msg);
        copy.dest = ftn_addr{};
        copy.dest_stored = ftn_addr{};
        strxcpy(copy.to_name, n.name.c_str(), kNameMax + 1);
        copy.attr.word[1] |= ATTR1_NWM;
        ShowPostingHeader(copy);
        ftn_addr address;
        std::string name = n.name;
        // The lookup starts from the sender's own address; outside net areas the area's own
        // address is taken without a lookup.
        if (kind & AREA_NET) {
          address = copy.orig;
          NodelistLookup(copy, address, name, 6, LangText(LANG_CC_SELECT_DEST));
        } else {
          address = s.aka.addr;
        }
        SetStatusLine(LangText(LANG_CC_PROCESSING));
        // Skips the message's own recipient, who gets the message anyway: the same address and the
        // same name, whatever its case. A namesake at another address still gets a copy. Net 0
        // counts as no address found, except in local areas.
        const bool differs = ftn_addr::compare(address, msg.dest) != 0 || !CfgEqualNoCase(name.c_str(), msg.to_name);
        if ((address.net != 0 || (kind & AREA_LOCAL)) && differs) {
          copy.dest = copy.dest_stored = address;
          if (n.listed)
            copy.attr.word[1] |= ATTR1_TOU;
          else
            copy.attr.word[1] &= ~ATTR1_TOU;
          strxcpy(copy.to_name, name.c_str(), kNameMax + 1);
          copies.push_back(std::move(spare));
        }
      }
      l = resume;
    }
    if (spare) ResetMsg(*spare);
  }

  if (!copies.empty() && place) rewrite_block(place, msg, copies, CFG->cc_mode);
  // The head is taken from the anchor, since the first line may have been deleted or a new block
  // put before it. The anchor is unlinked on both sides before it is deleted, so that the
  // message's lines stay out of it.
  msg.line_list = anchor->next;
  if (msg.line_list) msg.line_list->prev = nullptr;
  anchor->next = nullptr;
  DeleteLine(anchor);
  msg.attr = entry_attr;
  BuildLineIndex(msg, 1, 1, 1);
  return static_cast<int32_t>(copies.size());
}
