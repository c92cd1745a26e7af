/*
 * Writes a message from start to finish: MakeMsg prepares the record, header_setup fills its
 * header from the area and the original, the header menu and the editor run, and the result is
 * saved, linked to the original and copied into the crosspost areas. One record serves every pass
 * of that loop; later passes only give it a new number, address and control lines. The current
 * area AA changes on the way, while reader_area_id holds the area to return to. Numbering has to
 * come before the header and saving before linking, because the link stores the number of the new
 * message. A message that can't be saved is kept as recovery text.
 */
#include "compose/posting.h"

#include <cstring>
#include <memory>
#include <set>
#include <string>

#include "compose/control_writer.h"
#include "compose/file_list.h"
#include "compose/internal_editor.h"
#include "compose/posting_menus.h"
#include "compose/templates.h"
#include "compose/text_services.h"
#include "config/area_list.h"
#include "config/cfg_paths.h"
#include "config/colours.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/dates.h"
#include "foundation/util/func_track.h"
#include "foundation/util/kfile.h"
#include "foundation/util/klog.h"
#include "foundation/util/mem_alloc.h"
#include "foundation/util/strings.h"
#include "message/aka_select.h"
#include "message/area_ops.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/message_loading.h"
#include "message/reader_msg.h"
#include "message/rot13.h"
#include "message/text_formatter.h"
#include "msgbase/kmb_area.h"
#include "reader/area_commands.h"
#include "reader/msg_body_view.h"
#include "reader/msg_header_view.h"
#include "reader/reader_state.h"
#include "msgbase/driver_conventions.h"
#include "platform/signals.h"
#include "services/event_sounds.h"
#include "services/globals.h"
#include "services/info_windows.h"
#include "services/prompts.h"

using namespace line_type;

// Non-zero skips the template question and the header menu in MakeMsg, so the header goes on as
// header_setup left it.
int32_t unattended_post = 0;
// Indexes into AREAS, not area ids. MakeMsg empties the list at its start, takes entries from the
// back, and clears it when the message is dropped or not saved.
std::vector<uint32_t> crosspost_list;
int32_t edit_start_line = 0;
int32_t edit_line_offset = 0;

namespace {

// Stands in when the receipt file does not load or holds no more than a single line end.
constexpr const char kReceiptText[] = "\r\rConfirmation Receipt\r\r";
constexpr int32_t kHelpSaveAgain = 4010;

// The message written in this posting and not saved yet: what a SIGTERM or
// SIGHUP keeps once the editor has closed (the editor keeps its own text
// while it runs).
ReaderMsg* g_unsaved = nullptr;

uint32_t current_area_id() { return AA ? AA->driver->area_id : 0; }

// A positive margin is a column; zero or less counts back from the screen width. On 80 columns, 75
// stays 75, -2 gives 78 and 0 gives 80.
int32_t display_margin() {
  const int32_t m = CFG ? CFG->display_margin_now : 0;
  return m > 0 ? m : kvid.screen_cols + m;
}

// Creates default settings for an area that has none, so callers get a reference and need no null
// check.
AreaSettings& settings_of(Area& area) {
  if (!SettingsOf(area)) AreaDefaultSettings(area);
  return *SettingsOf(area);
}

char* dup_text(const char* text) { return text ? mem_strdup(text, __FILE__, __LINE__) : nullptr; }

// The whole record of `src` into `dst`, with texts of its own: the raw text
// duplicated, no lines; the RFC ids duplicated when `keep_ids`, else none.
void copy_record(ReaderMsg& dst, const ReaderMsg& src, bool keep_ids) {
  ResetMsg(dst);
  // Plain assignment copies pointers as addresses, so for a moment both records name the same
  // text, lines and ids. Each of these is replaced below; one left out would be owned twice.
  static_cast<KMsg&>(dst) = static_cast<const KMsg&>(src);
  static_cast<MsgAppFields&>(dst) = static_cast<const MsgAppFields&>(src);
  dst.text = nullptr;
  if (src.text) {
    const size_t n = std::strlen(src.text);
    // Room for the end mark is asked for but only n bytes are copied, so the mark has to come from
    // kmsg_alloc_text. The same holds in set_text.
    dst.text = kmsg_alloc_text(n + 1);
    std::memcpy(dst.text, src.text, n);
  }
  dst.line_list = nullptr;
  dst.line_index = nullptr;
  dst.line_count = 0;
  dst.messageid = keep_ids ? dup_text(src.messageid) : nullptr;
  dst.inreplyto = keep_ids ? dup_text(src.inreplyto) : nullptr;
  dst.references = keep_ids ? dup_text(src.references) : nullptr;
}

// Sets ATTR1_TOU for the length of the FormatLines call and leaves it clear afterwards, even when
// it was set before.
void format_quietly(ReaderMsg& msg, int width) {
  msg.attr.word[1] |= ATTR1_TOU;
  FormatLines(msg, width);
  msg.attr.word[1] &= ~ATTR1_TOU;
}

void set_text(ReaderMsg& msg, const std::string& text) {
  kmsg_free_text(msg.text);
  msg.text = kmsg_alloc_text(text.size() + 1);
  std::memcpy(msg.text, text.data(), text.size());
}

// The tests stop at the first mismatch, so a text shorter than three characters is not read past
// its end mark. "RE:" and "re:" match, "Re^2:" does not.
bool begins_re(const char* s) {
  return (s[0] == 'R' || s[0] == 'r') && (s[1] == 'E' || s[1] == 'e') && s[2] == ':';
}

// With the prefix setting on, outside news and email areas, one "Re: " is put before a subject
// that lacks it; otherwise the prefixes it has are taken off.
void reply_subject(ReaderMsg& msg, const ReaderMsg& original, uint32_t kind) {
  std::string subject = original.subject;
  const bool prefix = EDIT && (EDIT->flags & EDIT_RE_PREFIX) && !(kind & (AREA_NEWS | AREA_EMAIL));
  if (prefix) {
    if (!begins_re(subject.c_str())) {
      // The subject of a file request or update request holds file names, so a prefix there would
      // become part of the first name.
      if (!(msg.attr.word[0] & (ATTR_FRQ | ATTR_URQ))) subject = "Re: " + subject;
      // The resize cuts a long subject at 72 characters and pads a short one, and strtrim takes
      // the padding off again. A 70 character subject grows to 74 with the prefix and loses its
      // last two.
      subject.resize(72, ' ');
      strtrim(subject);
    }
  } else {
    // Removes one prefix with the blanks after it on each turn: "Re: RE: Test" becomes "RE: Test",
    // then "Test".
    while (begins_re(subject.c_str())) {
      size_t i = 3;
      while (i < subject.size() && static_cast<unsigned char>(subject[i]) <= 32) ++i;
      subject.erase(0, i);
    }
  }
  strxcpy(msg.subject, subject.c_str(), sizeof msg.subject);
}

// The same area in which the reader stands: the reply links and the
// question whether to delete the original belong only there.
bool same_area() { return current_area_id() == reader_area_id; }

// Gives the number of the message that the new one will link to, or 0 for no link. JAM takes the
// original whatever the setting says, because link_reply walks the chain itself there; elsewhere
// setting 1 means the original, 0 the end of its reply chain, and other values no link.
uint32_t reply_target(const ReaderMsg& original) {
  if (!AA || !same_area()) return 0;
  if (AA->driver->msgbase_type == MT_JAM) return original.msgno;
  const int32_t mode = CFG ? CFG->reply_link_mode : 0;
  if (mode == 1) return original.msgno;
  if (mode == 0) return FindReplyChainEnd(original);
  return 0;
}

// Needs AA set and msg already numbered. It also writes to the original: a comment on a forwarded
// message replaces its names and addresses, and the reply link is noted in it, so the original no
// longer mirrors the stored message afterwards.
void header_setup(int32_t mode, ReaderMsg& msg, ReaderMsg& original, bool receipt) {
  Area& area = *AA;
  AreaSettings& s = settings_of(area);
  const uint32_t kind = area.driver->area_kind;
  const bool netmail = (kind & AREA_NET) != 0;

  // A changed message keeps its dates unless the renew setting is on and the message carries
  // ATTR1_FMU.
  if (mode != MAKEMSG_CHANGE || ((EDIT && (EDIT->flags & EDIT_RENEW_DATE)) && (msg.attr.word[1] & ATTR1_FMU))) {
    msg.written = static_cast<uint32_t>(unix_now());
    msg.arrived = 0;
    msg.received = 0;
  }
  // This replaces the whole attribute set, so bits that depend on the original or the area must be
  // added further down.
  if (mode != MAKEMSG_CHANGE) msg.attr = s.attributes;

  const bool reply = mode == MAKEMSG_QUOTE || mode == MAKEMSG_REPLY || mode == MAKEMSG_COMMENT;
  bool forwarded_comment = false;
  if (reply) {
    if (mode == MAKEMSG_QUOTE || mode == MAKEMSG_COMMENT) {
      original.attr.word[1] &= ~ATTR1_TOU;
      // Quoting and commenting need the original broken into lines at the quote margin, 70 without
      // a configuration. A plain reply skips this.
      FormatLines(original, -(CFG ? CFG->quote_margin_now : 70));
      if (original.attr.word[1] & ATTR1_ROT) Rot13Body(original);
    }
    if (receipt && CFG) msg.attr = CFG->attr_receipt;
    if (original.attr.word[0] & ATTR_PVT) msg.attr.word[0] |= ATTR_PVT;
    if (mode == MAKEMSG_REPLY && !receipt && (original.attr.word[0] & ATTR_FRQ) && CFG) {
      msg.attr = CFG->attr_file_request;
      // The configured set has just replaced everything, so the request bit is put in again in
      // case the configuration leaves it out.
      msg.attr.word[0] |= ATTR_FRQ;
    }
    // A comment on a forwarded message goes to the person who first wrote it, not to the
    // forwarder. The original is made to look like the message before forwarding, and its internet
    // addresses are emptied because they would otherwise win over the restored sender below.
    if (mode == MAKEMSG_COMMENT && original.fwdorig.net != 0) {
      forwarded_comment = true;
      strxcpy(original.from_name, original.fwdfrom, sizeof original.from_name);
      strxcpy(original.realfrom, original.fwdfrom, sizeof original.realfrom);
      original.orig = original.orig_stored = original.fwdorig;
      strxcpy(original.to_name, original.fwdto, sizeof original.to_name);
      strxcpy(original.realto, original.fwdto, sizeof original.realto);
      original.dest = original.dest_stored = original.fwddest;
      strxcpy(original.subject, original.fwdsubj, sizeof original.subject);
      original.ifrom[0] = '\0';
      original.ireplyto[0] = '\0';
    }
    // The best matching address is looked for only while the settings still hold the area's own
    // address; one chosen otherwise stands. The pick is written into the settings, which is why
    // MakeMsg puts the old address back at its end.
    if (s.bestaka && ftn_addr::compare(s.aka.addr, area.driver->aka) == 0 && CFG && !CFG->aka.empty()) {
      ftn_addr pick = s.aka.addr;
      const int i = FindBestAka(pick, original.orig);
      if (i >= 0) s.aka = CFG->aka[static_cast<size_t>(i)];
    }
    // A comment is addressed to whoever received the original, the other answers to its writer. A
    // forwarded comment takes the second way, as the first author now stands in the sender fields.
    if (mode == MAKEMSG_COMMENT && !forwarded_comment) {
      strxcpy(msg.to_name, original.to_name, sizeof msg.to_name);
      strxcpy(msg.realto, original.realto, sizeof msg.realto);
      msg.dest = original.dest;
      strxcpy(msg.ito, original.ito, sizeof msg.ito);
    } else {
      strxcpy(msg.to_name, original.realfrom[0] ? original.realfrom : original.from_name, sizeof msg.to_name);
      strxcpy(msg.realto, original.realfrom, sizeof msg.realto);
      msg.dest = original.orig;
      strxcpy(msg.ito, original.ireplyto[0] ? original.ireplyto : original.ifrom, sizeof msg.ito);
    }
    reply_subject(msg, original, kind);
    strxcpy(msg.dest_domain, original.orig_domain, sizeof msg.dest_domain);
    strxcpy(msg.replyid, forwarded_comment ? original.fwdmsgid : original.msgid, sizeof msg.replyid);
    if (netmail) {
      if (original.messageid) msg.inreplyto = dup_text(original.messageid);
      // The reply address travels in fields of its own when the setting asks for it or when it is
      // longer than 35 characters. Otherwise it becomes the recipient name, and the person's name
      // moves to realto.
      const bool keep = (CFG && CFG->include_reply_addr) || std::strlen(original.replyaddr) > 35;
      if (keep) {
        strxcpy(msg.replyaddr, original.replyaddr, sizeof msg.replyaddr);
        strxcpy(msg.replyto, original.replyto, sizeof msg.replyto);
        if (msg.replyto[0]) {
          // The field holds an address and perhaps a name after a blank. "2:5020/1 UUCP" sets the
          // destination to 2:5020/1 and the recipient to "UUCP", with the former recipient kept in
          // realto; without a blank only the destination changes.
          msg.dest.parse(msg.replyto);
          if (const char* blank = std::strchr(msg.replyto, ' ')) {
            strxcpy(msg.realto, msg.to_name, sizeof msg.realto);
            strxcpy(msg.to_name, strskipws(blank), sizeof msg.to_name);
          }
        }
      } else if (original.replyaddr[0]) {
        strxcpy(msg.realto, msg.to_name, sizeof msg.realto);
        strxcpy(msg.to_name, original.replyaddr, sizeof msg.to_name);
      }
    } else {
      // Outside netmail the thread grows by one id: references "<a> <b>" and message id "<c>" give
      // "<a> <b> <c>". Without either, no references are set.
      std::string refs;
      if (original.references) refs = original.references;
      if (original.messageid) {
        if (!refs.empty()) refs += ' ';
        refs += original.messageid;
      }
      if (!refs.empty()) msg.references = dup_text(refs.c_str());
    }
    if (same_area()) {
      const uint32_t target = reply_target(original);
      msg.reply_to = target;
      // Noted in the original in memory, and only when the link goes to the original itself rather
      // than to the end of its chain. The stored header is changed by link_reply, after the save.
      if (target && target == original.msgno) original.replies[0] = msg.msgno;
    }
  }

  // Must run before the sender fields are overwritten below, since it records who wrote the
  // message being forwarded. A message that already carries forward data keeps it, so the first
  // author survives a second forward.
  if (mode == MAKEMSG_FORWARD && msg.fwdorig.net == 0) {
    strxcpy(msg.fwdfrom, msg.realfrom[0] ? msg.realfrom : msg.from_name, sizeof msg.fwdfrom);
    msg.fwdorig = msg.orig;
    strxcpy(msg.fwdto, msg.realto[0] ? msg.realto : msg.to_name, sizeof msg.fwdto);
    msg.fwddest = msg.dest;
    strxcpy(msg.fwdsubj, msg.subject, sizeof msg.fwdsubj);
    Area* reader_area = AREAS.area_by_id(reader_area_id);
    // Only an echo area is named in the forward data; for another kind the field stays empty.
    const bool echo = reader_area && (reader_area->driver->area_kind & AREA_ECHO);
    strxcpy(msg.fwdarea, echo ? reader_area->driver->echo_id().c_str() : "", sizeof msg.fwdarea);
    strxcpy(msg.fwdmsgid, msg.msgid, sizeof msg.fwdmsgid);
  }

  if (reply || mode == MAKEMSG_FORWARD || mode == MAKEMSG_NEW) {
    strxcpy(msg.from_name, s.username.c_str(), sizeof msg.from_name);
    msg.attr.word[1] |= ATTR1_NWM;
    if (!(kind & AREA_LOCAL)) msg.attr.word[0] |= ATTR_UNS;
    ftn_addr pick = msg.orig;
    const int i = FindBestAka(pick, s.aka.addr);
    if (i >= 0 && CFG)
      strxcpy(msg.orig_domain, CFG->aka[static_cast<size_t>(i)].domain.c_str(), sizeof msg.orig_domain);
  }
  if (mode == MAKEMSG_CHANGE) {
    if (!(kind & AREA_LOCAL)) msg.attr.word[0] |= ATTR_UNS;
    // A changed message counts as neither received nor sent, and outside local areas it is marked
    // unsent again.
    msg.attr.word[0] &= ~(ATTR_RCV | ATTR_SNT);
  }
  if (mode == MAKEMSG_FORWARD || mode == MAKEMSG_NEW) {
    msg.replyid[0] = '\0';
    mem_free(msg.references, __FILE__, __LINE__);
    msg.references = nullptr;
    mem_free(msg.inreplyto, __FILE__, __LINE__);
    msg.inreplyto = nullptr;
    // A new or forwarded netmail starts without a recipient, so nobody is addressed by what the
    // record held before.
    if (netmail) {
      msg.to_name[0] = '\0';
      msg.dest = ftn_addr{};
      msg.dest_stored = ftn_addr{};
    }
    // The default recipient applies outside netmail. In an area that is both netmail and email it
    // applies too, provided it contains "@".
    const bool email_gate_to = (kind & AREA_EMAIL) && s.defaultto.find('@') != std::string::npos;
    if (!netmail || email_gate_to) strxcpy(msg.to_name, s.defaultto.c_str(), sizeof msg.to_name);
  }
  // Resolves the settings for this mode; the address and the user name are read after it so that
  // they are the resolved ones. A blank user name leaves the sender as set above.
  AreaResolveSettings(area, mode);
  if (mode != MAKEMSG_CHANGE) {
    msg.orig = s.aka.addr;
    if (!strisblank(s.username.c_str())) strxcpy(msg.from_name, s.username.c_str(), sizeof msg.from_name);
    if (CFG && CFG->empty_tearlines) msg.tearline[0] = '\0';
  }
  // A net of 0 counts as unset, so a destination that was stored before stays as it was.
  if (msg.dest_stored.net == 0) msg.dest_stored = msg.dest;
}

// The header of message `msgno` with the number of a new reply in its
// first free reply place: 1 when linked.
int link_in_place(Area& area, uint32_t msgno, uint32_t reply, uint32_t written, int place) {
  // The stored header is edited inside the callback. A place of -1 writes the next-reply field,
  // used for JAM chains; 0 and above is an index into the reply places.
  return SaveStoredHeader(area, msgno, KMSG_KEEP, [&](KMsg& stored) {
    if (place < 0)
      stored.reply_next = reply;
    else
      stored.replies[place] = reply;
    kmsg_set_scratch_u32(stored, KMSG_SCRATCH_REPLY_DATE, written);
  });
}

// Runs after the save and writes the new number into the header of msg.reply_to. How depends on
// the base type: Squish has many reply places, JAM chains replies one after another, and the
// others have their first place overwritten. A target that is gone or does not load gets no link.
void link_reply(Area& area, const ReaderMsg& msg) {
  const uint32_t target = msg.reply_to;
  if (!target || area.msgnos.index_of(target) == 0) return;
  ReaderMsg link;
  if (!AreaLoadHdr(area, link, target)) return;
  const uint32_t type = area.driver->msgbase_type;
  if (type == MT_SQUISH) {
    if (link.replies[0] == 0) {
      link_in_place(area, target, msg.msgno, msg.written, 0);
      return;
    }
    // Squish offers places 0 to 28. When all 29 are taken the message stays saved but unlinked on
    // the target's side.
    for (int i = 1; i < 29; ++i) {
      if (link.replies[i] == 0) {
        link_in_place(area, target, msg.msgno, msg.written, i);
        return;
      }
    }
    return;
  }
  if (type == MT_JAM) {
    if (link.replies[0] == 0) {
      link_in_place(area, target, msg.msgno, msg.written, 0);
      return;
    }
    // Down the chain of next replies to its end; a chain that loops (another
    // program wrote it) or breaks gets no link rather than a walk for ever.
    std::set<uint32_t> seen{target};
    // The target names its first reply, and each reply names the next. If 10 names 11, 11 names 14
    // and 14 names none, a new reply 20 is written into the header of 14.
    uint32_t at = link.replies[0];
    for (;;) {
      if (!seen.insert(at).second) return;
      ReaderMsg next;
      if (!AreaLoadHdr(area, next, at)) return;
      if (next.reply_next == 0) {
        link_in_place(area, at, msg.msgno, msg.written, -1);
        return;
      }
      at = next.reply_next;
    }
  }
  link_in_place(area, target, msg.msgno, msg.written, 0);
}

// Offers deletion after an answer, outside echo areas and only when the setting asks for it. The
// original is formatted and shown first so that the user sees what the question is about.
void maybe_delete_original(int32_t mode, ReaderMsg& original) {
  if (!CFG || !CFG->ask_delete_original || !AA) return;
  if (mode != MAKEMSG_QUOTE && mode != MAKEMSG_REPLY && mode != MAKEMSG_COMMENT) return;
  Area& area = *AA;
  if (area.driver->area_kind & AREA_ECHO) return;
  format_quietly(original, display_margin() - 1);
  if (original.attr.word[1] & ATTR1_ROT) Rot13Body(original);
  ShowPostingHeader(original);
  ShowPostingBody(original, 0);
  KMnu menu;
  if (!AskDeleteOriginal(menu)) return;
  const uint32_t n = original.msgno;
  area.marks.del(n);
  area.pm.del(n);
  // Loads a fresh header, because header_setup may have altered the one in memory. The number
  // leaves the area's list only after the driver has deleted the message.
  KMsg stored{};
  stored.msgno = n;
  if (area.driver->load_hdr(&stored)) {
    stored.attr.word[1] |= ATTR1_DEL;
    if (area.driver->del_msg(&stored)) area.msgnos.del(n);
  }
  kmsg_reset(stored);
}

void receipt_body(int32_t mode, ReaderMsg& msg, ReaderMsg& original) {
  const std::string file = CFG ? CfgFullPath(CFG->receipt_text_file.c_str()) : std::string();
  if (file.empty() || !LoadMsgTextFile(msg, file.c_str()) || !msg.text || !msg.text[0] ||
      std::strcmp(msg.text, "\r") == 0)
    set_text(msg, kReceiptText);
  // The expanded text is a string of its own before set_text frees msg.text, from which it was
  // made.
  set_text(msg, ExpandTokens(mode, msg.text, msg, original, current_area_id()));
}


// The text of a message as the editor file holds one: every line but the
// control lines (the save writes them anew), hard line ends as CR LF, soft
// ones joined by a blank.
std::string unsaved_text(const ReaderMsg& msg) {
  // A soft line "Hello" followed by a hard line "world" gives "Hello world" and a CR LF.
  std::string out;
  for (const Line* l = msg.line_list; l; l = l->next) {
    const char* t = l->txt ? l->txt : "";
    if (l->kludge || t[0] == '\x01' || (l->type & (LINE_KLUD | LINE_HIDD))) continue;
    out += t;
    // The final line of the list ends hard whatever its type, provided it is not skipped as a
    // control line.
    if ((l->type & LINE_TXT) || !l->next) {
      out += "\r\n";
    } else if (!out.empty() && out.back() != ' ') {
      out += ' ';
    }
  }
  return out;
}

// Does nothing while no message is noted or the noted one has no lines yet, so an earlier recovery
// file is not replaced by an empty one.
void keep_unsaved_on_end_signal(int sig) {
  if (!g_unsaved || !g_unsaved->line_list) return;
  WriteRecoveryText(unsaved_text(*g_unsaved), true);
  LOG.printf("! Ended by signal %d before a message was saved; its text is kept in %s.", sig, RecoveryFile());
}

// The header texts the save step translates into the export character set
// where they stand: a second save must start from the local ones again.
struct HeaderTexts {
  std::string from, to, subject, realfrom, realto;
  explicit HeaderTexts(const ReaderMsg& m)
      : from(m.from_name), to(m.to_name), subject(m.subject), realfrom(m.realfrom), realto(m.realto) {}
  void put_back(ReaderMsg& m) const {
    strxcpy(m.from_name, from.c_str(), sizeof m.from_name);
    strxcpy(m.to_name, to.c_str(), sizeof m.to_name);
    strxcpy(m.subject, subject.c_str(), sizeof m.subject);
    strxcpy(m.realfrom, realfrom.c_str(), sizeof m.realfrom);
    strxcpy(m.realto, realto.c_str(), sizeof m.realto);
  }
};

// The lines of the driver's report, without their "!" and ":" marks.
std::vector<std::string> report_lines() {
  std::vector<std::string> out;
  for (const std::string& l : kmb_last_report()) {
    size_t at = 0;
    // Takes off one leading mark and the blanks after it: "! Disk full" becomes "Disk full". A
    // line with nothing left is dropped.
    if (at < l.size() && (l[at] == '!' || l[at] == ':' || l[at] == '+')) ++at;
    while (at < l.size() && l[at] == ' ') ++at;
    if (at < l.size()) out.push_back(l.substr(at));
  }
  return out;
}

// Saves the message, and when nothing was written says so: why (the
// driver's report, with the system's error text), that the text is kept in
// the recovery file, marked as unfinished so that the next editor start
// offers it, and asks whether to try again. True when it was saved.
bool save_or_keep(int32_t mode, ReaderMsg& msg) {
  const HeaderTexts header(msg);
  // Cleared before each try, so that the notice shows the errors of that try and not older ones.
  kmb_clear_report();
  if (SavePostedMsg(mode, msg)) return true;
  const std::string file = RecoveryFile();
  bool kept_aside_checked = false;
  bool marked = false;
  for (;;) {
    const std::vector<std::string> why = report_lines();
    header.put_back(msg);
    SetExportTranslation(nullptr, 0);
    // An unfinished message of another posting in the file is moved aside,
    // never written over.
    if (!kept_aside_checked && HoldsUnfinishedMessage(file.c_str())) {
      const char* aside = KeepUnfinishedAside(file.c_str());
      if (aside[0]) LOG.printf("  Unfinished message kept as %s", aside);
    }
    // Checked on the first failure only: from then on the file holds this very message, and
    // another check would move it aside at each retry.
    kept_aside_checked = true;
    marked = WriteRecoveryText(unsaved_text(msg), true);
    LOG.printf("! The message to %s was not saved in %s.", msg.to_name, AA ? AA->driver->echo_id().c_str() : "");
    PlayEventSound(kEventJobFailed);
    std::vector<std::string> lines = why;
    if (lines.empty()) lines.push_back("The message base did not take it.");
    lines.push_back("");
    lines.push_back(marked ? "Its text is kept in " + file + "." : "Its text could not be kept in " + file + " either.");
    lines.push_back("Press a key.");
    ShowNoticeWindow(" The message was not saved ", lines);
    KMnu menu;
    // Any answer but yes gives up and returns false; the recovery file then keeps its unfinished
    // mark.
    if (YesNoMenu(menu, info_row, 0, " Try to save it again? ", LangText(LANG_ASK_QUIT_YES), LangText(LANG_ASK_QUIT_NO),
                  kHelpSaveAgain, true) != 1)
      return false;
    kmb_clear_report();
    if (SavePostedMsg(mode, msg)) {
      // Saved after all: nothing is left to offer at the next start.
      if (marked) WriteRecoveryText(unsaved_text(msg), false);
      return true;
    }
  }
}

}  // namespace

// The pointer is borrowed. It has to be cleared, by passing null or by MakeMsg, before the message
// goes away, since the end signal reads through it.
void NoteUnsavedMessage(ReaderMsg* msg) { g_unsaved = msg; }

void ShowPostingHeader(ReaderMsg& msg) {
  header_view.set_msg(AA, &msg);
  header_view.paint();
}

void ShowPostingBody(ReaderMsg& msg, int32_t top) {
  body_view.set_msg(AA, &msg, top);
  body_view.paint();
}

// Follows the first reply of each message until there is none or it is no longer in the area. If 5
// names 8, 8 names 9 and 9 names none, the result is 9. A chain that turns back on itself stops at
// the last message reached; a header that does not load gives 0, which means no link.
uint32_t FindReplyChainEnd(const ReaderMsg& original) {
  if (!AA) return 0;
  Area& area = *AA;
  uint32_t number = original.msgno;
  uint32_t next = original.replies[0];
  std::set<uint32_t> seen{number};
  while (next && area.msgnos.index_of(next) != 0) {
    if (!seen.insert(next).second) break;
    ReaderMsg scratch;
    if (!AreaLoadHdr(area, scratch, next)) return 0;
    number = scratch.msgno;
    next = scratch.replies[0];
  }
  return number;
}

// Leaves the original emptied, so a caller has to load its message again before using it. On
// return the reader's area is current again if the answer went elsewhere or was crossposted.
void MakeMsg(int32_t mode, ReaderMsg& original) {
  FuncTrackScope track("MakeMsg");
  if (!AA) return;
  posting_active = 1;
  crosspost_list.clear();
  auto msg = std::make_unique<ReaderMsg>();
  auto header_copy = std::make_unique<ReaderMsg>();
  Area* target = AA;
  // Taken before the settings are resolved or a best address is chosen, as both work on the same
  // settings record.
  const AkaEntry saved_aka = settings_of(*target).aka;

  // A file request that posts unattended asks nothing, not even this.
  if (settings_of(*AA).asktemplate && mode != MAKEMSG_CHANGE && !unattended_post) PickTemplate();
  AreaResolveSettings(*AA, RESOLVE_PLAIN);
  bool receipt = false;
  if (mode == MAKEMSG_RECEIPT) {
    // A receipt is a reply with a flag: the mode tests below treat it as a reply, while the flag
    // leaves out the header menu and the question about deleting the original.
    mode = MAKEMSG_REPLY;
    receipt = true;
  }
  bool skip_editor = false;
  const platform::EndSignalHook end_hook_before = platform::set_end_signal_hook(keep_unsaved_on_end_signal);
  // The first pass writes into the area the caller made current (and
  // opened, for an answer in another area): the caller closes it. Every
  // crosspost area is opened here and closed here.
  bool opened_here = false;
  // The subject of a change or a forward was written elsewhere: its file
  // names are never taken without the user choosing them.
  file_words_from_elsewhere = mode == MAKEMSG_CHANGE || mode == MAKEMSG_FORWARD;
  // The first pass writes the message itself. Each further pass runs as MAKEMSG_RESAVE in one
  // crosspost area, until the list is empty.
  for (;;) {
    Area& area = *AA;
    int32_t quit = EDIT_QUIT_SAVE;
    ClearFileList();
    const uint16_t saved_marks = EDIT ? (EDIT->flags & EDIT_HARDLINE_MARKS) : 0;
    // A crosspost pass keeps the finished message, so clearing the record here would leave nothing
    // to copy.
    if (mode != MAKEMSG_RESAVE) ResetMsg(*msg);
    switch (mode) {
      case MAKEMSG_FORWARD:
      case MAKEMSG_CHANGE: {
        // A change keeps the RFC ids and the number of the message; a forward drops the ids and
        // gets a new number below.
        copy_record(*msg, original, mode == MAKEMSG_CHANGE);
        msg->attr.word[1] &= ~ATTR1_TOU;
        FormatLines(*msg, display_margin() - 1);
        if (mode == MAKEMSG_FORWARD) {
          // With realfrom and realto empty, header_setup takes the names for the forward data from
          // from_name and to_name.
          for (char* f : {msg->ifrom, msg->ito, msg->ireplyto, msg->replyaddr, msg->replyto, msg->from_header,
                          msg->to_header, msg->organization, msg->realfrom, msg->realto})
            f[0] = '\0';
          area.driver->new_msgno(msg.get());
          ClearReplyLinks(*msg);
        }
        // What the stored message says stands: its tagline, tearline and
        // origin are not templates.
        msg->tokens_expanded = true;
        break;
      }
      case MAKEMSG_RESAVE:
        area.driver->new_msgno(msg.get());
        // The links hold message numbers of the previous area, which mean nothing in this one.
        ClearReplyLinks(*msg);
        break;
      case MAKEMSG_NEW:
        vid_fill_box(6, 0, kvid.screen_rows - 2, kvid.screen_cols - 1, ' ',
                     CFG ? CFG->colours[COLOUR_BODY + SLOT_WINDOW] : 7);
        area.driver->new_msgno(msg.get());
        break;
      default:
        area.driver->new_msgno(msg.get());
        break;
    }
    const AreaSettings& s = settings_of(area);
    if (area.driver->area_kind & (AREA_EMAIL | AREA_NEWS)) strxcpy(msg->ifrom, s.inetaddr.c_str(), sizeof msg->ifrom);
    msg->orig_stored = msg->orig;
    msg->board = area.driver->board;
    msg->dest_stored = msg->dest;

    int32_t entry = 0;
    if (mode != MAKEMSG_RESAVE) {
      header_setup(mode, *msg, original, receipt);
      if (!receipt) {
        // Copied before the menu opens, so EditMsgBody receives the names, subject and attributes
        // as they stood before the user edited them.
        ResetMsg(*header_copy);
        std::memcpy(header_copy->from_name, msg->from_name, sizeof msg->from_name);
        std::memcpy(header_copy->to_name, msg->to_name, sizeof msg->to_name);
        std::memcpy(header_copy->subject, msg->subject, sizeof msg->subject);
        header_copy->attr = msg->attr;
        if (!unattended_post) {
          KMnu menu;
          entry = EditHeaderMenu(menu, mode, *msg);
        }
      }
      // Zero means that the header was accepted or that no menu was shown. Another value becomes
      // the quit code, which EditMsgBody is still called with.
      if (entry == 0) {
        if (mode == MAKEMSG_CHANGE || mode == MAKEMSG_FORWARD) {
          quit = EDIT_QUIT_SAVE;
          if (mode == MAKEMSG_FORWARD) skip_editor = true;
        } else {
          if (receipt)
            receipt_body(mode, *msg, original);
          else if (msg->attr.word[0] & (ATTR_ATT | ATTR_FRQ | ATTR_URQ))
            MakeFileMsgText(*msg);
          FormatLines(*msg, display_margin() - 1);
          quit = EDIT_QUIT_SAVE;
        }
      } else {
        quit = entry;
      }
      EditMsgBody(mode, quit, skip_editor, 0, *msg, original, *header_copy);
    }
    // Saved, kept or dropped below: the end signals have nothing more to keep.
    g_unsaved = nullptr;

    if (quit != EDIT_QUIT_SAVE) {
      crosspost_list.clear();
    } else {
      // An internet address of up to 35 characters takes the place of the sender name, which moves
      // to realfrom unless that is already filled. A longer one leaves the name alone.
      if (msg->ifrom[0] && std::strlen(msg->ifrom) < 36) {
        if (!msg->realfrom[0]) strxcpy(msg->realfrom, msg->from_name, sizeof msg->realfrom);
        strxcpy(msg->from_name, msg->ifrom, sizeof msg->from_name);
      }
      bool saved;
      if (mode == MAKEMSG_RESAVE) {
        kmb_clear_report();
        // A copy is saved directly, without the recovery file or a second try, because the message
        // already stands in the first area. A failure is reported and ends the remaining
        // crossposts.
        saved = AreaSaveMsg(area, KMSG_NEW, *msg) != 0;
        if (!saved) {
          PlayEventSound(kEventJobFailed);
          std::vector<std::string> lines = report_lines();
          lines.insert(lines.begin(), "The crosspost into " + area.driver->echo_id() + " was not saved:");
          lines.push_back("Press a key.");
          ShowNoticeWindow(" The message was not saved ", lines);
        }
      } else {
        saved = save_or_keep(mode, *msg);
      }
      // A message that is not in this area links nothing and goes nowhere
      // else: its crossposts would be copies of a message never written.
      if (!saved) crosspost_list.clear();
      // Later passes run as MAKEMSG_RESAVE, so linking and the delete question come up at most
      // once for a posting.
      if (saved && same_area() && (mode == MAKEMSG_QUOTE || mode == MAKEMSG_REPLY || mode == MAKEMSG_COMMENT)) {
        link_reply(area, *msg);
        if (!receipt) maybe_delete_original(mode, original);
      }
    }

    if (opened_here) {
      AA->update_unread();
      AreaClose(*AA);
    }
    if (!same_area()) {
      // The unread count is brought up to date while AA is still the area written to; the next
      // line makes the reader's area current.
      if (!opened_here) AA->update_unread();
      AREAS.set_current_id(reader_area_id);
      if (AA) AreaResolveSettings(*AA, RESOLVE_PLAIN);
    }
    if (AA) AA->update_unread();
    if (EDIT) EDIT->flags = static_cast<uint16_t>((EDIT->flags & ~EDIT_HARDLINE_MARKS) | saved_marks);
    ClearFileList();

    Area* next = nullptr;
    uint32_t index = 0;
    // Entries come off the back, so areas 3 and 7 are served as 7, then 3. An index past the end
    // is skipped, and an area that does not open hands control back to the reader's area before
    // the next is tried.
    while (!next && !crosspost_list.empty()) {
      index = crosspost_list.back();
      crosspost_list.pop_back();
      if (index >= AREAS.count()) continue;
      next = AREAS.area_at(index);
      SetStatusLinef(LangText(LANG_CROSSPOSTING), next->driver->echo_id().c_str());
      AREAS.set_current(index);
      if (AreaOpen(*next)) break;
      // An area whose base cannot be opened gets no copy; the others do.
      ShowAreaUnusable(*next);
      AREAS.set_current_id(reader_area_id);
      next = nullptr;
    }
    if (!next || !AA) break;
    opened_here = true;
    mode = MAKEMSG_RESAVE;
    // The text was translated for the first area already: the copies take
    // it as it stands.
    SetExportTranslation(nullptr, 0);
    FormatPostingText(*msg, display_margin() - 1, 0);
    AreaSettings& ns = settings_of(*next);
    // The copy goes out under the new area's own address, set before the origin and control lines
    // are written. The raw text is rebuilt last so that it takes in those lines.
    msg->orig = ns.aka.addr;
    ftn_addr pick = ns.aka.addr;
    const int i = FindBestAka(pick, msg->dest);
    if (i >= 0 && CFG) strxcpy(msg->orig_domain, CFG->aka[static_cast<size_t>(i)].domain.c_str(), sizeof msg->orig_domain);
    if (next->driver->area_kind & AREA_ECHO) AppendTearOrigin(MAKEMSG_RESAVE, *msg);
    WriteControlLines(MAKEMSG_RESAVE, *msg);
    BuildRawMsgText(*msg);
  }

  platform::set_end_signal_hook(end_hook_before);
  g_unsaved = nullptr;
  posting_active = 0;
  picked_template = 0;
  file_words_from_elsewhere = false;
  SetExportTranslation(nullptr, 0);
  // Undoes a best address chosen for this posting, so that the next one in the area starts from
  // the configured address.
  if (AreaSettings* ts = SettingsOf(*target)) ts->aka = saved_aka;
  ResetMsg(original);
}
