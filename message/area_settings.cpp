/*
 * Builds the settings an area is read and written with, layer by layer. FillDefaultSettings copies
 * the global configuration and the list entries picked through SettingsChoice; AreaResolveSettings
 * then lays the items of the matching group over them and finally the addressee of a mailing list.
 * The record hangs on Area::work and is made on first need, while CurrentSettings lends a shared
 * fallback when there is none. Group items arrive as raw bytes, and an item the group lacks leaves
 * its field as the earlier layer set it.
 */
#include "message/area_settings.h"

#include <cstring>
#include <string>
#include <vector>

#include "config/area_list.h"
#include "config/cfg_paths.h"
#include "config/edit_settings.h"
#include "config/keyword_args.h"
#include "config/keyword_handlers.h"
#include "config/language.h"
#include "config/sound_action.h"
#include "foundation/util/grp.h"
#include "foundation/util/kfile.h"
#include "foundation/util/store_io.h"
#include "foundation/util/strings.h"
#include "message/aka_select.h"
#include "message/current_area.h"
#include "message/random_line.h"

// Holds indexes into the configuration's lists; one outside its list selects nothing, and the
// field keeps the initial value of a new AreaSettings.
SettingsListChoice SettingsChoice;

namespace {

// Returns a pointer into the list itself, good only until the list changes, or null for an index
// outside it, such as 3 in a list of three.
template <class T>
const T* entry_at(const std::vector<T>& list, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
  return &list[static_cast<size_t>(index)];
}

std::string cut(const std::string& text, size_t max) { return text.size() > max ? text.substr(0, max) : text; }

// The kind's default attributes, to which a group's attribute words are added.
Attr kind_attributes(uint32_t kind) {
  if (!CFG) return Attr{};
  // Net is tested before echo, and an area with neither bit takes the local attributes.
  if (kind & AREA_NET) return CFG->attr_net;
  if (kind & AREA_ECHO) return CFG->attr_echo;
  return CFG->attr_local;
}

// A group's items of one type, read into a buffer large enough for any.
class GroupItems {
 public:
  // Keeps a reference to the group table and reads from the group selected there, so the selection
  // must be settled before the first item is fetched.
  explicit GroupItems(Grp& grp) : grp_(grp) {}

  // The raw bytes of an item of `type` (one chosen at random when the group
  // gives several), or false when the group gives none.
  bool raw(int type, std::vector<char>& out) {
    // The buffer is zeroed for each item and offered one byte short of its size, so a NUL remains
    // at the end and text() can read it as a string.
    out.assign(kMaxItem, '\0');
    if (grp_.get_item(static_cast<uint32_t>(type), out.data(), out.size() - 1, -1) <= 0) return false;
    return true;
  }
  // A text item; one that begins with "@" names a file whose random line
  // takes its place.
  bool text(int type, std::string& field, size_t max) {
    std::vector<char> b;
    if (!raw(type, b)) return false;
    std::string t = b.data();
    if (!t.empty() && t[0] == '@') {
      char line[257] = {};
      GetRandomLine(line, sizeof line, t.c_str() + 1);
      // When the file yields no line, the text with its "@" stays as the value. The length limit
      // is applied afterwards, so it also holds for a substituted line.
      if (line[0]) t = line;
    }
    field = cut(t, max);
    return true;
  }
  // Takes the item's first four bytes as a 32-bit integer; without an item the field is not
  // touched, which is how the defaults survive.
  bool number(int type, int32_t& field) {
    std::vector<char> b;
    if (!raw(type, b)) return false;
    field = store_get_i32(b.data());
    return true;
  }

 private:
  static constexpr size_t kMaxItem = 1024;
  Grp& grp_;
};

// Unpacks a fixed layout: the address at byte 0, the domain text from byte 8 and a 16-bit number
// at bytes 49 and 50.
AkaEntry decode_aka(const char* rec) {
  AkaEntry e;
  e.addr = ftn_addr::decode(reinterpret_cast<const uint8_t*>(rec));
  char domain[FTN_DOMAIN_SIZE];
  strxcpy(domain, rec + 8, sizeof domain);
  e.domain = domain;
  // Low byte first: 0x88 0x13 gives 0x1388, or 5000. The casts to unsigned keep a byte of 0x80 or
  // more from being sign-extended and filling the high byte with ones.
  e.number = static_cast<uint16_t>(static_cast<uint8_t>(rec[49]) | (static_cast<uint8_t>(rec[50]) << 8));
  return e;
}

// The name takes the first 36 bytes, its NUL included, and the address follows at byte 36.
UserNameEntry decode_name_address(const char* rec) {
  UserNameEntry e;
  char name[36];
  strxcpy(name, rec, sizeof name);
  e.name = name;
  e.addr = ftn_addr::decode(reinterpret_cast<const uint8_t*>(rec + 36));
  return e;
}

// Modes in which a user name item may carry an address (replies and new
// messages).
bool name_with_address_mode(int mode) {
  return mode == 103 || mode == 109 || mode == 111 || mode == 112 || mode == 256;
}

// Splits an address off the name at the last comma, or else at the last blank when a digit follows
// it. "Guest 2:10/20" gives the name "Guest" and that address, while "Guest User" stays whole. In
// modes that allow no address the whole text is the name.
void apply_user_name(AreaSettings& s, const Area& area, const std::string& text, int mode) {
  std::string name = text;
  ftn_addr addr = area.driver->aka;
  bool have_addr = false;
  if (name_with_address_mode(mode)) {
    const size_t comma = text.rfind(',');
    if (comma != std::string::npos) {
      name = text.substr(0, comma);
      addr.parse(strskipws(text.c_str() + comma + 1));
      have_addr = true;
    } else {
      const size_t blank = text.rfind(' ');
      if (blank != std::string::npos) {
        const char* word = text.c_str() + blank + 1;
        if (*word >= '0' && *word <= '9') {
          name = text.substr(0, blank);
          addr.parse(word);
          have_addr = true;
        }
      }
    }
  }
  strtrim(name);
  strltrim(name);
  s.username = cut(name, 35);
  // A parsed address with net 0 is not used, and the area's own address stands in for it.
  const ftn_addr use = have_addr && addr.net != 0 ? addr : area.driver->aka;
  s.useraddr = use;
  // Only the address inside s.aka is replaced; its domain and number stay as they were.
  s.aka.addr = use;
}

}  // namespace

// Area::work is an untyped pointer, so this cast is the one way to the record. It gives null
// before the record is made and after AreaClose has freed it.
AreaSettings* SettingsOf(const Area& area) { return static_cast<AreaSettings*>(area.work); }

const AreaSettings& CurrentSettings() {
  const Area* area = TextArea();
  if (area) {
    if (const AreaSettings* s = SettingsOf(*area)) return *s;
  }
  // Being static, the fallback outlives the call, but the next call that needs it overwrites it; a
  // caller should not hold the reference across calls. It is reset first so that nothing from an
  // earlier area remains when CFG is null.
  static AreaSettings fallback;
  fallback = AreaSettings{};
  if (CFG) FillDefaultSettings(fallback, area);
  return fallback;
}

// Overwrites the whole record. Without an area the kind is 0, which gives the first own address,
// empty attributes and the local tearline setting.
void FillDefaultSettings(AreaSettings& s, const Area* area) {
  s = AreaSettings{};
  if (!CFG) return;
  const KestroCfg& c = *CFG;
  const kmb_area* d = area ? area->driver : nullptr;
  const uint32_t kind = d ? d->area_kind : 0;
  // An area address that is not among the own addresses gives -1, and the first own address is
  // used instead.
  const int aka = d ? FindAka(d->aka) : -1;
  if (aka >= 0)
    s.aka = c.aka[static_cast<size_t>(aka)];
  else if (!c.aka.empty())
    s.aka = c.aka[0];
  s.bestaka = ((kind & AREA_NET) && c.best_aka_net) || ((kind & AREA_ECHO) && c.best_aka_echo) ||
              ((kind & AREA_LOCAL) && c.best_aka_local);
  s.attributes = d ? d->default_attr : Attr{};
  s.areakludge = c.area_kludge;
  s.copydirect = c.copy_direct;
  s.copyarea = c.copy_area;
  s.frqdirect = c.freq_direct;
  s.frqarea = c.freq_area;
  s.fwddirect = c.fwd_direct;
  s.fwdarea = c.fwd_area;
  // The order decides for an area with several kind bits: e-mail and news win over net and echo.
  if (kind & AREA_EMAIL)
    s.tearorigin = c.ctl_email;
  else if (kind & AREA_NEWS)
    s.tearorigin = c.ctl_news;
  else if (kind & AREA_NET)
    s.tearorigin = c.ctl_net;
  else if (kind & AREA_ECHO)
    s.tearorigin = c.ctl_echo;
  else
    s.tearorigin = c.ctl_local;
  s.addlf = EDIT && (EDIT->flags & EDIT_ADD_LF) ? 1 : 0;
  s.namecase = EDIT && (EDIT->flags & EDIT_NAME_CASE) ? 1 : 0;
  s.asktemplate = c.ask_template;
  if (const std::string* g = entry_at(c.gif_names, SettingsChoice.gif)) s.gif = *g;
  s.inetaddr = c.inet_address;
  s.inetgate = c.inet_gate;
  s.inetmsgid = c.inet_msgid;
  s.rfcplain = c.inet_rfc_plain;
  s.language = c.language_file;
  s.listdate = c.list_date;
  s.listheaders = c.list_headers_only;
  s.listfirst = c.list_first;
  s.listheader = c.list_header;
  s.listnoto = c.list_no_to;
  s.originprefix = c.origin_prefix;
  s.organization = c.organization;
  if (const std::string* o = entry_at(c.origins, SettingsChoice.origin)) s.origin = *o;
  s.quotebuf = c.quote_file;
  s.quotechars = c.quote_chars;
  s.quotestring = c.quote_string;
  s.quotewrap = c.quote_rewrap;
  s.play = c.play_sound;
  if (const std::string* t = entry_at(c.taglines, SettingsChoice.tagline)) s.tagline = *t;
  s.tagchar = c.tag_char;
  s.spare_file = c.spare_file;
  s.tagon = c.taglines_on;
  s.tearline = c.tearline;
  if (const TemplateEntry* t = entry_at(c.templates, SettingsChoice.template_file)) s.template_file = t->file;
  s.templatebydest = c.template_by_dest;
  s.fwdkludges = c.fwd_kludges;
  // Only the name is taken from the entry; the user's address comes from s.aka on the next line,
  // so s.aka must be settled before this point.
  if (const UserNameEntry* u = entry_at(c.usernames, SettingsChoice.username)) s.username = u->name;
  s.useraddr = s.aka.addr;
  s.defaultto = c.default_to;
  s.xlatexport = c.xlat_export;
  s.xlatimport = c.xlat_import.empty() ? std::string("IBMPC") : c.xlat_import;
  s.importpath = c.import_file;
  s.outputfile = c.output_file;
  s.searchfor = c.search_default;
  s.twitmode = c.twit_mode;
  s.viewhidden = c.view_hidden;
  s.viewkludge = c.view_kludges;
  s.viewquote = c.view_quotes;
}

// An existing record is refilled in place, so pointers to it stay valid.
void AreaDefaultSettings(Area& area) {
  AreaSettings* s = SettingsOf(area);
  if (!s) {
    s = new AreaSettings;
    area.work = s;
  }
  FillDefaultSettings(*s, &area);
}

// Defaults are filled in only when the area has no record; otherwise the group items go on top of
// whatever the record already holds.
void AreaResolveSettings(Area& area, int mode) {
  if (!SettingsOf(area)) AreaDefaultSettings(area);
  AreaSettings& s = *SettingsOf(area);
  const std::string& echoid = area.driver->echo_id();

  if (GRP && CFG) {
    // The group of a letter or a number given with the area is preferred to
    // the one its echo id matches, unless it was only found through a "*"
    // member or comes later in the group table.
    std::string key;
    const uint32_t group = area.driver->group;
    // With the 0x8000 bit set the rest is a number, so 0x8005 becomes "#5"; 'B' becomes "B". Any
    // other value leaves the key empty and the echo id alone decides.
    if (CFG->group_by_letter && group) {
      if (group & 0x8000)
        key = strprintf("#%u", static_cast<unsigned>(group & 0x7FFF));
      else if ((group >= 'A' && group <= 'Z') || (group >= 'a' && group <= 'z'))
        key = std::string(1, static_cast<char>(group));
    }
    // The table holds one selection at a time, so the echo id's group index is noted before the
    // key is tried.
    GRP->select(echoid.c_str());
    const int32_t by_echoid = GRP->current_group();
    if (!key.empty()) {
      const char* member = GRP->select(key.c_str());
      const int32_t by_key = GRP->current_group();
      // With the echo id in group 2, a key found in group 1 is taken and one in group 3 is not. If
      // the echo id matched no group, a key found through a member other than "*" is taken.
      const bool take_key = member && std::strcmp(member, "*") != 0 && (by_echoid < 0 || by_key <= by_echoid);
      // Trying the key moved the selection, so the echo id has to be selected again before items
      // are read.
      if (!take_key) GRP->select(echoid.c_str());
    }
    if (GRP->current_group() >= 0) {
      // The configuration keeps the group items' file open: the one the
      // compile just wrote, or the one the loaded image names.
      if (GRP->file()) {
        GroupItems items(*GRP);
        std::vector<char> raw;
        std::string text;
        if (items.raw(GRP_ADDRESS, raw)) s.aka = decode_aka(raw.data());
        items.number(GRP_BEST_AKA, s.bestaka);
        if (items.text(GRP_ATTRIBUTES, text, 255)) {
          // The words are applied to the kind's defaults, so the area's own default attributes,
          // set by FillDefaultSettings, no longer count.
          s.attributes = kind_attributes(area.driver->area_kind);
          attr_parse(s.attributes, text.c_str());
        }
        items.number(GRP_AREA_KLUDGE, s.areakludge);
        items.number(GRP_COPY_DIRECT, s.copydirect);
        items.text(GRP_COPY_AREA, s.copyarea, 80);
        items.number(GRP_FREQ_DIRECT, s.frqdirect);
        items.text(GRP_FREQ_AREA, s.frqarea, 80);
        items.number(GRP_FWD_DIRECT, s.fwddirect);
        items.text(GRP_FWD_AREA, s.fwdarea, 80);
        items.number(GRP_TEAR_ORIGIN, s.tearorigin);
        items.number(GRP_ADD_LF, s.addlf);
        items.number(GRP_NAME_CASE, s.namecase);
        items.number(GRP_ASK_TEMPLATE, s.asktemplate);
        items.text(GRP_GIF, s.gif, 8);
        items.text(GRP_IMPORT_FILE, s.importpath, 259);
        items.text(GRP_INET_ADDRESS, s.inetaddr, 127);
        if (items.raw(GRP_INET_GATE, raw)) s.inetgate = decode_name_address(raw.data());
        items.number(GRP_INET_MSGID, s.inetmsgid);
        items.number(GRP_RFC_PLAIN, s.rfcplain);
        // An area's own language file takes effect as the area is entered.
        if (items.text(GRP_LANGUAGE, s.language, 259) && !s.language.empty()) LoadLanguage(s.language.c_str());
        items.number(GRP_LIST_DATE, s.listdate);
        items.number(GRP_LIST_HEADERS_ONLY, s.listheaders);
        items.number(GRP_LIST_FIRST, s.listfirst);
        items.number(GRP_LIST_HEADER, s.listheader);
        items.number(GRP_LIST_NO_TO, s.listnoto);
        items.text(GRP_ORIGIN_PREFIX, s.originprefix, 19);
        items.text(GRP_ORGANIZATION, s.organization, 127);
        items.text(GRP_ORIGIN, s.origin, 63);
        items.text(GRP_OUTPUT_FILE, s.outputfile, 259);
        items.text(GRP_QUOTE_FILE, s.quotebuf, 259);
        items.text(GRP_QUOTE_CHARS, s.quotechars, 10);
        items.text(GRP_QUOTE_STRING, s.quotestring, 9);
        items.number(GRP_QUOTE_REWRAP, s.quotewrap);
        if (items.text(GRP_PLAY, text, 259)) ParseSoundAction(s.play, text.c_str());
        items.text(GRP_SEARCH, s.searchfor, 63);
        items.text(GRP_TAGLINE, s.tagline, 75);
        if (items.raw(GRP_TAG_CHAR, raw)) s.tagchar = raw[0];
        items.text(GRP_SPARE_FILE, s.spare_file, 259);
        items.number(GRP_TAGLINES_ON, s.tagon);
        items.text(GRP_TEARLINE, s.tearline, 76);
        // Tests the value after the group's own GRP_ASK_TEMPLATE item was read above, so that item
        // must stay ahead of this one.
        if (s.asktemplate == 0) items.text(GRP_TEMPLATE, s.template_file, 259);
        items.number(GRP_TEMPLATE_BY_DEST, s.templatebydest);
        items.number(GRP_TWIT_MODE, s.twitmode);
        items.number(GRP_FWD_KLUDGES, s.fwdkludges);
        // Runs after GRP_ADDRESS, so the address chosen with the user name replaces the one from
        // that item.
        if (items.text(GRP_USERNAME, text, 255)) apply_user_name(s, area, text, mode);
        // In other modes the view switches keep the values already in the record.
        if (mode == RESOLVE_PLAIN) {
          items.number(GRP_VIEW_HIDDEN, s.viewhidden);
          items.number(GRP_VIEW_KLUDGES, s.viewkludge);
          items.number(GRP_VIEW_QUOTES, s.viewquote);
        }
        items.text(GRP_DEFAULT_TO, s.defaultto, 127);
        items.text(GRP_XLAT_EXPORT, s.xlatexport, 16);
        items.text(GRP_XLAT_IMPORT, s.xlatimport, 16);
      }
    }
  }

  // Comes last and needs no group, so a mailing list's addressee overrides GRP_DEFAULT_TO. The
  // first entry with the area's echo id wins, and its second address is preferred when given.
  if (CFG) {
    for (const MailingListEntry& m : CFG->mailing_lists) {
      if (!CfgEqualNoCase(m.echoid.c_str(), echoid.c_str())) continue;
      s.defaultto = m.second.empty() ? m.first : m.second;
      break;
    }
  }
}
