/*
 * Shows a message's header as a form of five fields, lets the user change it, and copies the
 * accepted values back into the message. EditMsgHeader fills the form's own buffers, runs it, and
 * parses the two addresses only after the user accepts. While the form runs, validate hands the To
 * name to resolve_to_name, which tries the internet gate, then the address macros, then the
 * nodelist or the user list. Those steps write to both the form fields and the message, so part of
 * what they set stays even after a cancel.
 */
#include "compose/header_editor.h"

#include <cstring>
#include <string>

#include "compose/file_list.h"
#include "config/lang_text.h"
#include "config/area_list.h"
#include "config/colours.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/win_text.h"
#include "foundation/util/strings.h"
#include "message/aka_select.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/reader_msg.h"
#include "msgbase/kmb_area.h"
#include "reader/attribute_keys.h"
#include "reader/msg_header_view.h"
#include "reader/nodelist_lookup.h"
#include "services/event_sounds.h"

namespace {

constexpr int32_t kHelpHeaderForm = 4000;
constexpr char kFormFill = static_cast<char>(0xB0);

// A negative setting counts back from the right screen edge: -44 on an 80-column screen gives 36.
// Zero and positive values are used as they are.
int32_t from_right(int32_t value) { return value < 0 ? kvid.screen_cols + value : value; }

int32_t header_colour(int slot) { return CFG ? CFG->colours[static_cast<size_t>(COLOUR_HEADER + slot)] : 0x71; }

// With no current area the kind is 0, so the netmail and echo tests both fail and callers take
// their general branch.
uint32_t area_kind() { return AA ? AA->driver->area_kind : 0; }

bool lookup_setting() {
  if (!CFG) return false;
  const uint32_t kind = area_kind();
  // Netmail is tested first, so an area with both bits set follows the netmail setting.
  if (kind & AREA_NET) return CFG->lookup_netmail != 0;
  if (kind & AREA_ECHO) return CFG->lookup_echo != 0;
  return CFG->lookup_others != 0;
}

// An empty address gives empty text, which leaves the field blank; the blank tests on the address
// fields rely on that.
std::string addr_text(const ftn_addr& a, const char* domain) {
  return a.empty() ? std::string() : a.make_string(domain, FTN_DOMAIN_BEHIND);
}

}  // namespace

KMsgHeaderEdit::KMsgHeaderEdit(kwindow* owner_window, ReaderMsg& m, bool lookup_flag)
    : winput(owner_window), msg(m), lookup(lookup_flag) {}

void KMsgHeaderEdit::set_field(int32_t id, const char* text) {
  field* f = find_field(id);
  // A field without a buffer is skipped, because the copy below is bounded by the buffer's size
  // and needs room for at least the end mark.
  if (!f || f->buffer.empty()) return;
  strxcpy(f->buffer.data(), text, f->buffer.size());
  f->update();
}

void KMsgHeaderEdit::resolve_to_name() {
  field* f = find_field(TO_NAME);
  if (!f) return;
  const std::string typed = f->buffer.data();
  const AreaSettings& s = CurrentSettings();

  // An '@' in the name counts as an internet address only when the area has a gate, that is, a
  // gate address with a net other than 0. Otherwise the text goes on to the macro and look-up
  // steps like any other name.
  if (typed.find('@') != std::string::npos && s.inetgate.addr.net != 0) {
    strxcpy(msg.ito, typed.c_str(), sizeof msg.ito);
    // When the gate has a name, that name replaces the typed address in the form, and the typed
    // text lives on in ito and replyaddr. Without one, the typed text stays in the To name field.
    if (!s.inetgate.name.empty()) {
      strxcpy(msg.replyaddr, typed.c_str(), sizeof msg.replyaddr);
      strxcpy(msg.to_name, s.inetgate.name.c_str(), sizeof msg.to_name);
      set_field(TO_NAME, s.inetgate.name.c_str());
    }
    set_field(TO_ADDR, s.inetgate.addr.make_string().c_str());
    if (lookup) next_field();
    return;
  }

  if (CFG) {
    for (const AddressMacroEntry& m : CFG->address_macros) {
      // The whole typed text must equal the short name, ignoring case, and the first matching
      // entry wins.
      if (!CfgEqualNoCase(m.short_name.c_str(), typed.c_str())) continue;
      std::string name = m.full_name;
      // A full name starting with '@' carries an internet recipient. "@Gate/user" gives the name
      // "Gate" and the recipient "user"; "@user" has no slash, so the name becomes "UUCP" and the
      // recipient "user".
      if (!name.empty() && name[0] == '@') {
        const std::string address = name.substr(1);
        const size_t slash = address.find('/');
        if (slash != std::string::npos) {
          const std::string inet = address.substr(slash + 1);
          strxcpy(msg.ito, inet.c_str(), sizeof msg.ito);
          strxcpy(msg.replyaddr, inet.c_str(), sizeof msg.replyaddr);
          name = address.substr(0, slash);
        } else {
          strxcpy(msg.ito, address.c_str(), sizeof msg.ito);
          strxcpy(msg.replyaddr, address.c_str(), sizeof msg.replyaddr);
          name = "UUCP";
        }
      }
      set_field(TO_NAME, name.c_str());
      strxcpy(msg.to_name, name.c_str(), sizeof msg.to_name);
      set_field(TO_ADDR, m.addr.make_string().c_str());
      if (!m.subject.empty()) set_field(SUBJECT, m.subject.c_str());
      attr_merge(msg.attr, m.attr);
      const int32_t width = from_right(EDIT ? EDIT->address_field[1] : 36);
      std::string attrs = attr_text(msg.attr);
      // Padding to the full column width wipes what a longer attribute text left on the screen,
      // and a text that is too long is cut. The check keeps a negative width from turning into a
      // huge size.
      attrs.resize(static_cast<size_t>(width > 0 ? width : 0), ' ');
      win_print_in(owner ? owner->handle : 0, 1, from_right(EDIT ? EDIT->address_field[0] : 44), header_colour(SLOT_INPUT),
                   attrs.c_str());
      if (lookup) next_field();
      return;
    }
  }

  if (lookup) {
    lookup_to_name(typed);
    return;
  }
  // Without nodelist look-up, only a name with '*' or '?' is tried against the area's users. The
  // driver gets the pattern in `name` and leaves the match in the same buffer, so a copy is
  // passed.
  if (CFG && CFG->lookup_users && typed.find_first_of("*?") != std::string::npos && AA) {
    char name[128];
    strxcpy(name, typed.c_str(), sizeof name);
    if (AA->driver->user_lookup(name)) {
      strxcpy(msg.to_name, name, sizeof msg.to_name);
      set_field(TO_NAME, name);
    }
  }
}

void KMsgHeaderEdit::lookup_to_name(const std::string& typed) {
  field* to_addr_field = find_field(TO_ADDR);
  const char* addr_text = to_addr_field ? to_addr_field->buffer.data() : to_addr;
  // A name and an address both already there and unchanged are not looked
  // up again.
  if (!(strisblank(addr_text) || strisblank(typed.c_str()) || typed != msg.to_name)) return;
  // With no name typed, the address text is looked up instead. If that is blank too, a single
  // space stands in, so the look-up does not get an empty string.
  std::string name = strisblank(typed.c_str()) ? std::string(addr_text) : typed;
  strtrim(name);
  if (name.empty()) name = " ";

  const AreaSettings& s = CurrentSettings();
  // The look-up starts from the sender's address when one is entered, otherwise from the area's
  // own. The same variable brings back the result, and a net of 0 afterwards means no node was
  // chosen.
  ftn_addr found = s.aka.addr;
  if (field* from = find_field(FROM_ADDR); from && !strisblank(from->buffer.data())) {
    ftn_addr a = s.aka.addr;
    a.parse(strskipws(from->buffer.data()));
    found = a;
  }
  NodelistLookup(msg, found, name, 0, LangText(LANG_SELECT_DEST_NODE));
  vid_show_cursor();

  const bool nothing = found.net == 0;
  const bool own_name = !s.username.empty() && CfgEqualNoCase(name.c_str(), s.username.c_str());
  // These names may go without a node, so no failure sound is played. Outside netmail the form
  // moves on; in netmail the cursor stays, since an address is still needed.
  if ((strifind("Sysop", name.c_str()) || own_name) && nothing) {
    if (!(area_kind() & AREA_NET)) next_field();
    return;
  }
  if (CFG && EDIT) {
    for (const std::string& robot : CFG->robot_names) {
      if (robot.empty() || !strifind(robot.c_str(), name.c_str())) continue;
      // A robot reads every line of a loaded text as it stands, until
      // posting of this message ends (posting puts the setting back).
      EDIT->flags = static_cast<uint16_t>(EDIT->flags & ~EDIT_HARDLINE_MARKS);
      // A robot without a node ends here silently; one with a node leaves the loop and gets its
      // address filled in below.
      if (nothing) return;
      break;
    }
  }
  if (!nothing) {
    set_field(TO_ADDR, found.make_string().c_str());
    strxcpy(msg.to_name, name.c_str(), sizeof msg.to_name);
    set_field(TO_NAME, name.c_str());
    next_field();
    return;
  }
  PlayEventSound(kEventSearchFailed);
}

// Each path returns 1, so a failed look-up does not hold the user in the field.
int32_t KMsgHeaderEdit::validate() {
  if (!current) return 1;
  if (current->id == TO_NAME) {
    resolve_to_name();
  } else if (current->id == SUBJECT) {
    SubjectToFileList(msg, current->buffer.data(), current->buffer.size());
    current->update();
  }
  return 1;
}

int EditMsgHeader(int msgmode, KMsgHeaderView& view) {
  if (!view.msg) return 1;
  ReaderMsg& msg = *view.msg;
  view.paint();
  KMsgHeaderEdit form(&view.window, msg, lookup_setting());
  strxcpy(form.from_name, msg.realfrom[0] ? msg.realfrom : msg.from_name, sizeof form.from_name);
  strxcpy(form.from_addr, addr_text(msg.orig, msg.orig_domain).c_str(), sizeof form.from_addr);
  // A gated message stores "UUCP" as its name and the real recipient in ito. Showing ito lets
  // resolve_to_name treat it as an internet address again.
  const bool uucp = msg.ito[0] && CfgEqualNoCase(msg.to_name, "UUCP");
  strxcpy(form.to_name, uucp ? msg.ito : msg.to_name, sizeof form.to_name);
  strxcpy(form.to_addr, addr_text(msg.dest, msg.dest_domain).c_str(), sizeof form.to_addr);
  strxcpy(form.subject, msg.subject, sizeof form.subject);
  // Kept to tell later whether the user changed the From address.
  const std::string shown_from_addr = form.from_addr;

  const AreaSettings& s = CurrentSettings();
  const int32_t name_col = from_right(EDIT ? EDIT->name_field[0] : 8);
  const int32_t name_w = from_right(EDIT ? EDIT->name_field[1] : 36);
  const int32_t addr_col = from_right(EDIT ? EDIT->address_field[0] : 44);
  const int32_t addr_w = from_right(EDIT ? EDIT->address_field[1] : 36);
  const int32_t name_case = s.namecase ? winput::CASE_PROPER : winput::CASE_NONE;
  const int32_t fill_mode = winput::MODE_REPLACE;
  form.set_colors(header_colour(SLOT_INPUT), header_colour(SLOT_INPUT), header_colour(SLOT_BAR), kFormFill);
  // The lengths given to add_field, 128 here and 1301 for the subject, match the form's arrays and
  // must change together with them.
  form.add_field(KMsgHeaderEdit::FROM_NAME, 2, name_col, name_w, form.from_name, 128, name_case, fill_mode);
  form.add_field(KMsgHeaderEdit::FROM_ADDR, 2, addr_col, addr_w, form.from_addr, 128, winput::CASE_NONE,
                 fill_mode);
  form.add_field(KMsgHeaderEdit::TO_NAME, 3, name_col, name_w, form.to_name, 128, name_case, fill_mode);
  form.add_field(KMsgHeaderEdit::TO_ADDR, 3, addr_col, form.lookup ? addr_w : 0, form.to_addr, 128,
                 winput::CASE_NONE, fill_mode);
  form.add_field(KMsgHeaderEdit::SUBJECT, 4, 8, kvid.screen_cols - 8, form.subject, 1301, winput::CASE_NONE,
                 fill_mode);

  const bool netmail = (area_kind() & AREA_NET) != 0;
  int32_t start = KMsgHeaderEdit::TO_NAME;
  if (msgmode == 109 || msgmode == 111 || msgmode == 512) start = KMsgHeaderEdit::SUBJECT;
  // Mode 112 starts at the subject too, except in netmail without a destination, where the To name
  // has to be filled in first.
  if (msgmode == 112 && !(netmail && msg.dest.empty())) start = KMsgHeaderEdit::SUBJECT;
  form.initial_field_id = start;

  // The attribute keys (Alt-P, Alt-C ...) act on the message while the form
  // reads keys; F1 stays the help key among them.
  InstallAttrKeys(1, &msg);
  const int32_t accepted = form.run(kHelpHeaderForm);
  // The keys hold a pointer to this message, so they are removed right after the run, before
  // either outcome is handled.
  InstallAttrKeys(0, nullptr);
  if (!accepted || kkbd.quit) {
    // Enter in the Subject field may already have built a file list, which must not outlive a
    // cancelled header.
    ClearFileList();
    view.paint();
    return 1;
  }
  strxcpy(msg.from_name, form.from_name, sizeof msg.from_name);
  strxcpy(msg.to_name, form.to_name, sizeof msg.to_name);
  strxcpy(msg.subject, form.subject, sizeof msg.subject);

  const ftn_addr area_addr = s.aka.addr;
  if (form.from_addr[0]) {
    ftn_addr a = area_addr;
    a.parse(strskipws(form.from_addr), msg.orig_domain, sizeof msg.orig_domain);
    msg.orig = a;
  }
  std::string to_text = form.to_addr;
  // A blank destination becomes the sender's own node with the point dropped: from point 7 of node
  // 100 the message goes to node 100. This needs msg.orig, so the From address is parsed first.
  if (strisblank(to_text.c_str())) {
    ftn_addr node = msg.orig;
    node.point = 0;
    to_text = node.make_string();
  }
  {
    ftn_addr d = area_addr;
    const char* p = strskipws(to_text.c_str());
    d.parse(p, msg.dest_domain, sizeof msg.dest_domain);
    msg.dest = d;
    msg.dest_stored = d;
    // A second address after the first changes only dest_stored, while dest keeps the first. It
    // takes its zone from the sender, and text that yields no net is ignored.
    const char* rest = strskipws(strskiptows(p));
    if (*rest) {
      ftn_addr second{};
      second.zone = msg.orig.zone;
      second.parse(rest);
      if (second.net != 0) msg.dest_stored = second;
    }
  }
  // The domain is chosen anew only when the From address was left as shown and is one of the
  // user's own. An address the user edited keeps the domain it was parsed with.
  if (FindAka(msg.orig) >= 0 && shown_from_addr == form.from_addr && AA &&
      ftn_addr::compare(s.aka.addr, AA->driver->aka) == 0 && s.bestaka) {
    const int i = FindBestAka(msg.orig, msg.dest);
    if (i >= 0 && CFG) strxcpy(msg.orig_domain, CFG->aka[static_cast<size_t>(i)].domain.c_str(), sizeof msg.orig_domain);
  }
  view.paint();
  return 0;
}

char* CtrlCharsToDots(char* text) {
  // Bytes are read as unsigned, since with a signed char the letters above 127 would count as
  // below 32 and turn into dots. The text is changed in place: a tab in "a\tb" gives "a.b".
  for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p)
    if ((*p < 32 || *p == 127) && *p != '\n') *p = '.';
  return text;
}
