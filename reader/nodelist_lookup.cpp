/*
 * Resolves a name or address to a node in ordered steps, each of which may settle the answer or
 * only narrow the search. NodelistLookup carries a working address and two flags, by_name and
 * exact, which tell search_index how to position the index and whether a hit may be taken without
 * the browser. The reader sits in current_nodelist for one search, and the outcome comes back
 * through node_result, which NodelistLookup reads only after a match. LookupNodeInfo sends message
 * fields or a word of text down the same path.
 */
#include "reader/nodelist_lookup.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "config/area_list.h"
#include "config/cfg_paths.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/kdir.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/reader_msg.h"
#include "msgbase/kmb_area.h"
#include "msgbase/nodelist/nodelist_file.h"
#include "msgbase/nodelist/nodelist_reader.h"
#include "reader/nodelist_browser.h"
#include "services/event_sounds.h"
#include "services/globals.h"
#include "services/status_line.h"

std::unique_ptr<KNLst> current_nodelist;
KNLstEntry node_result;

namespace {

constexpr int32_t kNoticeMs = 10000;
constexpr int16_t kNotGiven = -4;  // a part the typed address did not give

std::string trim_right(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
  return s;
}

// Folds ASCII capitals only; other bytes must be equal to match in the comparisons below.
char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool equal_nocase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

bool contains_nocase(const std::string& text, const std::string& part) {
  // An empty part matches nothing, so an empty robot name does not turn every name into a robot.
  if (part.empty()) return false;
  // Adding to i instead of subtracting the sizes keeps the unsigned bound from wrapping when the
  // part is longer than the text.
  for (size_t i = 0; i + part.size() <= text.size(); ++i)
    if (equal_nocase(text.substr(i, part.size()), part)) return true;
  return false;
}

template <size_t N>
void set_field(char (&field)[N], const std::string& text) {
  // Text too long for the field is cut to N - 1 characters and still ends in a zero byte.
  std::snprintf(field, N, "%s", text.c_str());
}

// The index reader's file or directory for the FrontDoor setting: a
// directory, or a file in it (NODELIST.FDX).
std::string frontdoor_dir(const std::string& setting) {
  if (setting.empty()) return setting;
  const std::string native = native_path(setting);
  if (native.back() == '/' || is_directory(native.c_str())) return setting;
  // Keeps the slash: "/fd/NODELIST.FDX" becomes "/fd/". A bare file name has no directory to keep
  // and gives an empty string.
  const size_t cut = native.find_last_of('/');
  return cut == std::string::npos ? std::string() : native.substr(0, cut + 1);
}

// Saves the status line's text, shows `title` (when not null) while the
// object lives and puts the text back.
class StatusTitle {
 public:
  explicit StatusTitle(const char* title) {
    std::memcpy(saved_, status_text, sizeof saved_);
    if (title) SetStatusLine(title);
  }
  ~StatusTitle() {
    std::memcpy(status_text, saved_, sizeof saved_);
    PaintStatusLine();
  }
  StatusTitle(const StatusTitle&) = delete;
  StatusTitle& operator=(const StatusTitle&) = delete;

 private:
  char saved_[sizeof status_text];
};

// Makes `current_nodelist` for one look-up and takes it down again on every
// way out of the look-up.
class LookupReader {
 public:
  explicit LookupReader(std::unique_ptr<KNLst> reader) { current_nodelist = std::move(reader); }
  ~LookupReader() {
    // The close also runs when open() failed, since search_index returns through this destructor
    // then too.
    if (current_nodelist) current_nodelist->close();
    current_nodelist.reset();
  }
  LookupReader(const LookupReader&) = delete;
  LookupReader& operator=(const LookupReader&) = delete;
};

bool lookups_on(const Area& area) {
  // The netmail bit is tested first, so an area with both bits follows the netmail setting.
  if (area.driver->area_kind & AREA_NET) return CFG->lookup_netmail != 0;
  if (area.driver->area_kind & AREA_ECHO) return CFG->lookup_echo != 0;
  return CFG->lookup_others != 0;
}

// Steps 9 to 13: the index. True with node_result filled when it gave a
// node (or the user chose one).
bool search_index(ReaderMsg& msg, const std::string& name, const std::string& search, const ftn_addr& work,
                  bool by_name, bool exact, int32_t mode, const char* title) {
  const nodelist_places places = ConfiguredNodelists();
  // The check concerns the program's own index, so it runs only when none of the other three kinds
  // is configured, and before the reader opens that index.
  const bool own = places.version7.empty() && places.frontdoor.empty() && places.user_list.empty();
  if (own) CheckNodelists();
  LookupReader holder(make_nodelist_reader(places));
  KNLst& r = *current_nodelist;
  if (!r.open()) {
    ShowInfoWindow(LangText(LANG_NODELIST_UNAVAILABLE));
    kbd_wait_ms(kNoticeMs);
    ShowInfoWindow(nullptr);
    return false;
  }
  if (by_name)
    r.find_name(name.c_str());
  else
    r.find_address(work);
  bool match = false;
  if (exact && r.found()) {
    match = true;
    // The test for a second hit moves the reader. Without the saved state, node_result and the
    // browser's starting point would be the entry after the one found.
    r.push_state();
    // A second entry with the same key makes it ambiguous.
    if (r.next() && r.found()) match = false;
    r.pop_state();
  }
  node_result = r.entry();
  // A negative mode opens the browser even on a single hit; its magnitude is the row, so -6 opens
  // at row 6. The node_result set above is then replaced by the user's choice, or ignored when
  // there is none.
  if (!match || mode < 0) {
    StatusTitle status(title ? title : "");
    match = NodelistBrowse(msg, search, mode < 0 ? -mode : mode) == 1;
  }
  return match;
}

}  // namespace

nodelist_places ConfiguredNodelists() {
  nodelist_places p;
  if (!CFG) return p;
  p.version7 = CFG->node_v7_path;
  p.frontdoor = frontdoor_dir(CFG->frontdoor_nodelist);
  if (!CFG->node_lookup_path.empty())
    p.user_list = CfgFullPathIn(CFG->nodelist_path, CFG->node_lookup_path.c_str());
  p.own = CFG->nodelist_path;
  return p;
}

void NodelistLookup(ReaderMsg& msg, ftn_addr& address, std::string& name, int32_t mode, const char* title) {
  if (!CFG || !AA) return;
  const AreaSettings& s = CurrentSettings();
  const ftn_addr& own = s.aka.addr;
  name = trim_right(name);
  bool by_name = true, exact = true;
  ftn_addr work = address;

  // 1, 2.
  if (name.empty()) {
    // With nothing typed the browser opens around the area's own address; clearing exact keeps
    // that address from being taken as the answer.
    work = own;
    by_name = exact = false;
  }
  // Keeps the typed text, because the steps below may replace name while the browser and the
  // address parser still need what was typed.
  const std::string search = name;

  // 3. An Internet name through the area's gate.
  if (name.find('@') != std::string::npos && s.inetgate.addr.net != 0) {
    set_field(msg.ito, name);
    if (!s.inetgate.name.empty()) {
      set_field(msg.replyaddr, name);
      set_field(msg.to_name, s.inetgate.name);
      name = s.inetgate.name;
    }
    address = work = s.inetgate.addr;
    if (mode >= 0) return;
    // A browser look-up goes on from here, and searches for the gate's address rather than the
    // Internet name.
    by_name = false;
  }

  // 4. The address book.
  for (const AddressMacroEntry& m : CFG->address_macros) {
    // With mode below 0 the loop goes on after a hit and compares later entries with the replaced
    // name.
    if (!equal_nocase(m.short_name, name)) continue;
    const std::string& x = m.full_name;
    // An entry "@Ann/mail" gives the name "Ann" and the Internet address "mail"; "@mail" without a
    // slash gives the name "UUCP" and the same address.
    if (!x.empty() && x[0] == '@') {
      const size_t slash = x.find('/');
      const std::string inet = slash != std::string::npos ? x.substr(slash + 1) : x.substr(1);
      set_field(msg.replyaddr, inet);
      set_field(msg.ito, inet);
      name = slash != std::string::npos ? x.substr(1, slash - 1) : "UUCP";
    } else {
      name = x;
    }
    address = work = m.addr;
    name = trim_right(name);
    if (mode >= 0) return;
  }

  // 5. A typed address.
  if (!search.empty()) {
    ftn_addr a;
    // The marker tells a part left out from a typed 0, so that only missing parts are filled from
    // the area's address.
    a.set_all(kNotGiven);
    a.parse(search.c_str());
    const bool given = a.zone != kNotGiven || a.net != kNotGiven || a.node != kNotGiven || a.point != kNotGiven;
    if (given) {
      if (a.zone == kNotGiven) a.zone = own.zone;
      if (a.net == kNotGiven) a.net = own.net;
      // A missing node depends on the point: with own address 2:5030/10, a point 5 alone means
      // 2:5030/10.5, while a net 5020 alone means 2:5020/0.
      if (a.node == kNotGiven) a.node = a.point != kNotGiven ? own.node : 0;
      if (a.point == kNotGiven) a.point = 0;
      // A wildcard or unknown part becomes 0 for the search, and the result is then only a
      // starting point, so the browser must decide.
      for (int16_t* f : {&a.zone, &a.net, &a.node, &a.point})
        if (*f == FTN_ANY || *f == FTN_UNKNOWN) {
          *f = 0;
          exact = false;
        }
      address = work = a;
      by_name = false;
    }
  }

  // 6. A name with the address after it.
  if (by_name) {
    const size_t blank = name.rfind(' ');
    if (blank != std::string::npos) {
      ftn_addr a;
      a.reset_parse(name.c_str() + blank + 1);
      // A last word that yields no net is taken as part of the name, which then stays whole.
      if (a.net != 0) {
        name = trim_right(name.substr(0, blank));
        address = work = a;
        if (mode >= 0) return;
      }
    }
  }

  // 7. Names that are never looked up.
  bool robot = contains_nocase(name, "Sysop") || equal_nocase(name, s.defaultto.empty() ? "All" : s.defaultto);
  for (const std::string& r : CFG->robot_names) robot = robot || contains_nocase(name, r);
  if (robot) {
    address.reset();
    if (mode >= 0) return;
  }

  // 8 to 13.
  bool match = false;
  // The per-area look-up settings hold back automatic look-ups only; a browser command searches
  // regardless.
  if (mode < 0 || lookups_on(*AA)) match = search_index(msg, name, search, work, by_name, exact, mode, title);

  // 14.
  if (!match) {
    address.reset();
    return;
  }
  name = node_result.sysop;
  address = node_result.address;

  // 15. A node that gives an Internet address.
  const std::string system = node_result.system;
  // Here the system name itself holds the Internet address. Browser commands skip this step, as
  // they only show information.
  if (mode >= 0 && CFG->inet_addr_lookup && !system.empty() && system.find('@') != std::string::npos &&
      s.inetgate.addr.net != 0) {
    set_field(msg.replyaddr, system);
    set_field(msg.ito, system);
    if (!s.inetgate.name.empty()) {
      // A gate name goes into the To name. Without one, a system name of up to 35 characters goes
      // there whole and the two Internet fields are emptied; from 36 on, "UUCP" stands there and
      // the fields keep the address.
      set_field(msg.to_name, s.inetgate.name);
    } else if (system.size() < 36) {
      set_field(msg.to_name, system);
      msg.replyaddr[0] = msg.ito[0] = '\0';
    } else {
      set_field(msg.to_name, "UUCP");
    }
    name = msg.to_name;
    address = s.inetgate.addr;
  }
}

void LookupNodeInfo(ReaderMsg& msg, const char* text, int which) {
  if (!AA || !CFG) return;
  // Saves the status text without setting a new one, because the nodelist check may write to that
  // line during the look-up.
  StatusTitle keep(nullptr);
  vid_hide_cursor();
  ShowInfoWindow(" Wait ");
  const ftn_addr& own = CurrentSettings().aka.addr;
  // Works on a copy, so a zone of 0 is filled in for the search without touching the message.
  auto with_zone = [&own](ftn_addr a) {
    if (a.zone == 0) a.zone = own.zone;
    return a;
  };
  ftn_addr address;
  std::string name;
  switch (which) {
    case 0:
      if (AA->driver->area_kind & AREA_NET) {
        address = with_zone(msg.dest);
        // The address goes in as text too, since NodelistLookup treats an empty name as nothing
        // typed and would start at the area's own address.
        name = address.make_string();
      } else {
        name = msg.to_name;
      }
      break;
    case 1:
      address = with_zone(msg.orig);
      name = address.make_string();
      break;
    default: {
      address = msg.orig;
      const char* p = text ? text : "";
      while (*p == ' ' || *p == '\t') ++p;
      name.assign(p, std::strcspn(p, " \t\n\r"));
      break;
    }
  }
  NodelistLookup(msg, address, name, -6, "Nodelist Lookup Information");
  ShowInfoWindow(nullptr);
}

void CheckNodelists() {
  if (!CFG || !NODECHECK) return;
  const std::string list = nodelist_file_path(CFG->nodelist_path, generated_name("DEVUVUZU.DEV"));
  const uint32_t stamp = get_file_stamp(list.c_str()).raw;
  if (stamp == NODECHECK->list_stamp) return;
  // Noted before anything is shown, so one change of the list leads to one round of notices, not
  // one at each look-up.
  NODECHECK->list_stamp = stamp;
  SetStatusLine(LangText(LANG_CHECKING_NODELISTS));
  struct Listed {
    std::string path;
    uint32_t stamp;
  };
  std::vector<Listed> listed;
  kfile f;
  if (f.fopen(list.c_str(), "rt", CFG->share_mode)) {
    char line[258];
    while (f.fgets(line, sizeof line)) {
      const char* p = line;
      while (*p == ' ' || *p == '\t') ++p;
      const size_t n = std::strcspn(p, " \t\r\n");
      if (n == 0) continue;
      // A line holds a path, then the decimal time stamp the nodelist was indexed from. Blank
      // lines were skipped above, so path[0] below exists.
      Listed l{std::string(p, n < 259 ? n : 259), 0};
      l.stamp = static_cast<uint32_t>(std::strtoul(p + n, nullptr, 10));
      listed.push_back(std::move(l));
    }
  }
  if (!CFG->nodelist_check) return;
  for (const Listed& l : listed) {
    // A leading slash or backslash, or a colon as second character as in "C:", marks a full path;
    // others are taken relative to the nodelist directory.
    const bool absolute = l.path[0] == '/' || l.path[0] == '\\' || (l.path.size() >= 2 && l.path[1] == ':');
    const std::string path = absolute ? l.path : nodelist_file_path(CFG->nodelist_path, l.path);
    const char* what = nullptr;
    if (!file_exists(path.c_str()))
      what = LangText(LANG_NODELIST_MISSING);
    else if (get_file_stamp(path.c_str()).raw != l.stamp)
      what = LangText(LANG_NODELIST_OUTDATED);
    if (!what) continue;
    ShowInfoWindowf(" %s %s ", what, l.path.c_str());
    PlayEventSound(kEventAttention);
    kbd_wait_ms(kNoticeMs);
    ShowInfoWindow(nullptr);
  }
}
