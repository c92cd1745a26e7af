/*
 * Brings the control lines, closing lines and number of an outgoing message up to date in its line
 * list. WriteControlLines strips old lines by their kludge bits, then builds the new head through
 * add() and ctl(), with write_rfc_lines supplying the mail and news headers. AppendTearOrigin
 * works at the other end, strips by type bits and lets BuildOriginText fit the origin line. Serial
 * numbers come from NextMsgidSerial, which combines a locked file, the clock and the number
 * remembered in g_last_serial. Both writers take their settings from the current area, so the
 * target area must be current before they are called.
 */
#include "compose/control_writer.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "compose/text_services.h"
#include "config/area_list.h"
#include "config/cfg_paths.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "foundation/util/dates.h"
#include "foundation/util/mem_alloc.h"
#include "foundation/util/paths.h"
#include "foundation/util/replace_file.h"
#include "foundation/util/strings.h"
#include "message/area_settings.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/reader_msg.h"
#include "message/text_formatter.h"
#include "msgbase/kmb_area.h"
#include "platform/file.h"
#include "services/build_info.h"

using namespace line_type;


namespace {

// A kind that WriteControlLines writes needs its bit here, or a message saved twice carries that
// line twice.
constexpr uint32_t kRemoveMask = KLUD_INTL | KLUD_FMPT | KLUD_TOPT | KLUD_FLAGS | KLUD_EID | KLUD_MSGID |
                                 KLUD_REPLY | KLUD_PID | KLUD_FWD | KLUD_CHARSET | KLUD_GIF | KLUD_RFC;
constexpr uint32_t kForwardMask = kRemoveMask | KLUD_PATH | KLUD_SEENBY;

// The day and month names of an RFC Date header are English, whatever the
// language file calls them: mail readers parse them.
const char* const kRfcDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kRfcMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Without a current area no kind bit is set, so neither the netmail lines nor the mail and news
// headers are written.
uint32_t area_kind() { return AA ? AA->driver->area_kind : 0; }
uint32_t base_type() { return AA ? AA->driver->msgbase_type : 0; }

// Appends a control line after *last.
void add(Line*& last, uint32_t bit, const std::string& text) {
  // `last` is the caller's own pointer and moves to the new line, so successive calls keep their
  // order.
  last = AddKludge(last, text.c_str(), 1);
  // The removal loop in WriteControlLines finds the line by this bit at the next save.
  last->kludge = bit;
}

// A control line as printf makes it, whole: a long thread's References run
// far past any fixed buffer, and a value cut short names another message.
std::string ctl(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string ctl(const char* format, ...) {
  va_list ap;
  va_start(ap, format);
  // The measuring pass uses up `ap`, so the writing pass needs a copy taken before it.
  va_list again;
  va_copy(again, ap);
  const int n = std::vsnprintf(nullptr, 0, format, ap);
  va_end(ap);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  // The extra 1 lets the closing zero fall on the string's own terminator; with size() alone the
  // last character would be lost. A format error (negative count) leaves the string empty.
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

// Null becomes an empty string, and a line break inside a value cannot start a header or control
// line of its own.
std::string v(const char* text) { return BlankLineBreaks(text ? text : ""); }

// Collects the words of the set attribute bits, each with a trailing blank, and drops the last
// blank: IMM and DIR set give "IMM DIR". `word` selects the attribute word the bit is tested in,
// and HLD and FRQ are named in Hudson bases only.
std::string flags_words(const ReaderMsg& msg) {
  struct Word {
    int word;
    uint32_t bit;
    const char* text;
    bool hudson_only;
  };
  static const Word kWords[] = {
      {0, ATTR_HLD, "HLD ", true}, {0, ATTR_FRQ, "FRQ ", true}, {0, ATTR_IMM, "IMM ", false},
      {0, ATTR_DIR, "DIR ", false}, {0, ATTR_TFS, "TFS ", false}, {0, ATTR_KFS, "KFS ", false},
      {0, ATTR_LOK, "LOK ", false}, {0, ATTR_AS, "A/S ", false}, {0, ATTR_ZON, "ZON ", false},
      {0, ATTR_HUB, "HUB ", false}, {0, ATTR_XMA, "XMA ", false}, {0, ATTR_CFM, "CFM ", false},
      {0, ATTR_HIR, "HIR ", false}, {0, ATTR_COV, "COV ", false}, {0, ATTR_SIG, "SIG ", false},
      {0, ATTR_LET, "LET ", false}, {1, ATTR1_FAX, "FAX ", false},
  };
  std::string out;
  const bool hudson = base_type() == MT_HUDSON;
  for (const Word& w : kWords) {
    if (w.hudson_only && !hudson) continue;
    if (msg.attr.word[w.word] & w.bit) out += w.text;
  }
  if (!out.empty()) out.pop_back();
  return out;
}

void write_rfc_lines(Line*& last, const ReaderMsg& msg, uint32_t kind, const AreaSettings& s) {
  // Plain headers stand as visible text; otherwise each header line starts with ^A and counts as a
  // control line.
  const char* p = s.rfcplain ? "" : "\x01";
  const bool news = (kind & AREA_NEWS) != 0;
  // Built once but placed by area kind: "To:" leads the header in e-mail, while news gets "X-To:"
  // further down. It stays empty, and is not written, when there is no internet address and the to
  // name holds no '@'.
  std::string to;
  if (msg.ito[0] || std::strchr(msg.to_name, '@')) {
    const char* address = msg.ito[0] ? msg.ito : msg.to_name;
    to = ctl("%s%sTo: %s", p, news ? "X-" : "", v(address).c_str());
    if (msg.realto[0] && !CfgEqualNoCase(msg.realto, address)) to += ctl(" (%s)", v(msg.realto).c_str());
  }
  if (!news && !to.empty()) add(last, KLUD_RFC, to);
  const std::string from_name = v(msg.realfrom[0] ? msg.realfrom : msg.from_name);
  if (msg.ifrom[0]) add(last, KLUD_RFC, ctl("%sFrom: %s (%s)", p, v(msg.ifrom).c_str(), from_name.c_str()));
  if (news) {
    std::string group = AA ? AA->driver->echo_id() : "";
    for (char& c : group)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    add(last, KLUD_RFC, ctl("%sNewsgroups: %s", p, v(group.c_str()).c_str()));
  }
  if (msg.subject[0]) add(last, KLUD_RFC, ctl("%sSubject: %s", p, v(msg.subject).c_str()));
  const std::tm t = unix_to_tm(msg.written);
  const int32_t tz = CFG ? CFG->timezone : 0;
  // The double modulo keeps the table index in range even for a negative field: -1 gives 6 for the
  // day. The time zone is printed as a sign and four digits, so -500 becomes "-0500".
  add(last, KLUD_RFC,
      ctl("%sDate: %s, %02d %s %04d %02d:%02d:%02d %c%04d", p, kRfcDays[(t.tm_wday % 7 + 7) % 7], t.tm_mday,
          kRfcMonths[(t.tm_mon % 12 + 12) % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec,
          tz < 0 ? '-' : '+', std::abs(tz)));
  if (msg.messageid) add(last, KLUD_RFC, ctl("%sMessage-ID: %s", p, v(msg.messageid).c_str()));
  if (msg.references) add(last, KLUD_RFC, ctl("%sReferences: %s", p, v(msg.references).c_str()));
  if (msg.inreplyto) add(last, KLUD_RFC, ctl("%sIn-Reply-To: %s", p, v(msg.inreplyto).c_str()));
  if (msg.organization[0]) add(last, KLUD_RFC, ctl("%sOrganization: %s", p, v(msg.organization).c_str()));
  if (strifind("LATIN-1", msg.charset) || strifind("LATIN1QP", msg.charset)) {
    add(last, KLUD_RFC, ctl("%sMIME-Version: 1.0", p));
    add(last, KLUD_RFC, ctl("%sContent-Type: text/plain; charset=iso-8859-1", p));
    add(last, KLUD_RFC, ctl("%sContent-Transfer-Encoding: %s", p,
                            strifind("LATIN1QP", msg.charset) ? "quoted-printable" : "8bit"));
  }
  if (news && !to.empty()) add(last, KLUD_RFC, to);
  if (msg.ifrom[0]) add(last, KLUD_RFC, ctl("%sSender: %s (%s)", p, v(msg.ifrom).c_str(), from_name.c_str()));
  if (msg.ireplyto[0]) add(last, KLUD_RFC, ctl("%sReply-To: %s", p, v(msg.ireplyto).c_str()));
  if (strifind("MNEMONIC", msg.charset)) {
    add(last, KLUD_RFC, ctl("%sX-Charset: ISO_8859-1", p));
    add(last, KLUD_RFC, ctl("%sX-Char-Esc: 29", p));
  }
  add(last, KLUD_RFC,
      ctl("%sX-%sreader: %s %s", p, news ? "News" : "Mail", BUILD.long_name, VersionText.c_str()));
  // A plain header ends at the first empty line, so one is needed before a body that starts with
  // text. A body that already starts with a blank line gets no second one.
  if (s.rfcplain && last->next && last->next->txt && !strisblank(last->next->txt)) last = AddLine(last, "");
}

std::string addr_no_domain(const ftn_addr& a) { return a.make_string(); }

bool blank_line(const Line* l) { return !l->txt || strisblank(l->txt); }

// The last line of the body: the lines after it, up to the end, are control
// lines (SEEN-BY, PATH, Via and the like of a stored message).
Line* body_end(Line* first) {
  Line* last = LastLine(first);
  Line* end = last;
  while (end && (end->type & (LINE_KLUD | LINE_HIDD))) end = end->prev;
  // Null when no body line remains; AppendTearOrigin then makes one.
  return end;
}

// ---- MSGID serial numbers -------------------------------------------------

uint32_t g_last_serial = 0;

constexpr const char* kSerialFile = "KESTMSID.DAT";
constexpr const char* kSerialLock = "KESTMSID.LCK";
constexpr int kLockTries = 2000;  // 5 ms apart: ten seconds

// Reads the stored number as hexadecimal text, so "0000001f" gives 31. Zero stands for "no number
// known" and leaves the choice to the clock and g_last_serial.
uint32_t read_serial(const std::string& path) {
  const int h = platform::open_file(path.c_str(), platform::open_rdonly, platform::share_deny_none, 0);
  if (h < 0) return 0;
  // Zeroed and read one byte short, so strtoul finds an end whatever the file holds.
  char buf[32] = {};
  const int64_t n = platform::read_file(h, buf, sizeof buf - 1);
  platform::close_file(h);
  if (n <= 0) return 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(buf, &end, 16);
  // A cut or damaged file gives no number: the clock and this run's own last
  // number still keep the next one above what was given recently.
  if (end == buf || (*end != '\n' && *end != '\0')) return 0;
  return static_cast<uint32_t>(value);
}

// Takes the greatest of the file's number plus one, this run's number plus one, and the clock.
// With 1000 in the file, 1005 given by this run and a clock at 900, the result is 1006. A number
// ahead of the clock thus rises by one per call until the clock overtakes it.
uint32_t take_next(uint32_t last) {
  const uint32_t now = static_cast<uint32_t>(unix_now());
  uint32_t next = last + 1;
  if (g_last_serial + 1 > next) next = g_last_serial + 1;
  if (now > next) next = now;
  g_last_serial = next;
  return next;
}

}  // namespace


uint32_t NextMsgidSerial() {
  const std::string home = CFG ? CFG->home_dir : std::string();
  if (home.empty()) return take_next(0);
  const std::string lock_path = CfgFullPath(kSerialLock);
  const std::string data_path = CfgFullPath(kSerialFile);
  // Opened without denying others, since each instance must be able to open the file and wait for
  // the lock on its first byte.
  const int h = platform::open_file(lock_path.c_str(), platform::open_rdwr | platform::open_creat,
                                    platform::share_deny_none, platform::perm_rw);
  if (h < 0) return take_next(0);
  bool locked = false;
  for (int i = 0; i < kLockTries && !locked; ++i) {
    locked = platform::lock_region(h, 0, 1) == 0;
    if (!locked) sleep_ms(5);
  }
  // Reading has to follow the lock and writing has to precede the unlock, or two instances could
  // start from the same stored number.
  const uint32_t next = take_next(read_serial(data_path));
  // An instance that did not get the lock leaves the file alone, so it cannot overwrite a newer
  // number from the holder.
  if (locked) {
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%08x\n", next);
    // Unwritten, the numbers still rise within this run and with the clock,
    // as they do when the lock file cannot be had.
    (void)replace_file(data_path.c_str(), text, static_cast<size_t>(n));
    platform::unlock_region(h, 0, 1);
  }
  platform::close_file(h);
  return next;
}

// Each call uses up a serial number, even if the text is then thrown away.
std::string MakeMsgid(const std::string& base) { return ctl("%s %08x", base.c_str(), NextMsgidSerial()); }

void WriteControlLines(int mode, ReaderMsg& msg) {
  const AreaSettings& s = CurrentSettings();
  const uint32_t kind = area_kind();
  const uint32_t type = base_type();
  const bool netmail = (kind & AREA_NET) != 0;

  // An empty head line lets the first real line be deleted, and new lines be added, without
  // special cases for the start of the list. Until it is taken out below, msg.line_list may point
  // at a deleted line, so work goes through the anchor.
  Line* anchor = AddLineAt(nullptr, "", 0);
  if (msg.line_list) InsertLine(anchor, msg.line_list, -1);
  const uint32_t mask = mode == MAKEMSG_FORWARD ? kForwardMask : kRemoveMask;
  for (Line* l = anchor->next; l;) {
    if (!(l->kludge & mask)) {
      l = l->next;
      continue;
    }
    // A long control line can run over several list lines, each but the last marked LINE_WRAP.
    // They go together, or the tail would stay behind as text. The mark and the next pointer are
    // read before DeleteLine frees the line.
    bool wrapped;
    do {
      wrapped = (l->type & LINE_WRAP) != 0;
      Line* next = l->next;
      DeleteLine(l);
      l = next;
    } while (wrapped && l);
  }

  Line* last = anchor;
  if (netmail) {
    const int32_t intl = CFG ? CFG->use_intl : 1;
    // 1 writes INTL in every netmail, 0 in none, and other values only when the zones differ.
    if (intl == 1 || (intl != 0 && msg.dest.zone != msg.orig.zone)) {
      const int16_t aka_zone = s.aka.addr.zone;
      const unsigned dz = static_cast<uint16_t>(msg.dest.zone ? msg.dest.zone : aka_zone);
      const unsigned oz = static_cast<uint16_t>(msg.orig.zone ? msg.orig.zone : aka_zone);
      // The destination comes first. With AKA zone 2, a destination 2:5/6 and an origin 0:7/8 give
      // "INTL 2:5/6 2:7/8".
      add(last, KLUD_INTL,
          ctl("\x01INTL %u:%u/%u %u:%u/%u", dz, static_cast<uint16_t>(msg.dest.net),
              static_cast<uint16_t>(msg.dest.node), oz, static_cast<uint16_t>(msg.orig.net),
              static_cast<uint16_t>(msg.orig.node)));
    }
    if (msg.dest.point) add(last, KLUD_TOPT, ctl("\x01TOPT %u", static_cast<uint16_t>(msg.dest.point)));
    // The origin point is named only while the stored net and node match the origin address. The
    // literal is split because \x takes every hex digit that follows, and the F would become part
    // of the character code; the FLAGS and FWD lines are split for the same reason.
    if (msg.orig.point && msg.orig_stored.net == msg.orig.net && msg.orig_stored.node == msg.orig.node)
      add(last, KLUD_FMPT, ctl("\x01" "FMPT %u", static_cast<uint16_t>(msg.orig.point)));
    if (!CFG || CFG->use_flags) {
      const std::string words = flags_words(msg);
      if (!words.empty()) add(last, KLUD_FLAGS, "\x01" "FLAGS " + words);
    }
  }

  // Every message gets a MSGID, also one whose line is not written.
  const uint32_t serial = NextMsgidSerial();
  std::string base;
  // The internet form replaces msg.messageid, which the message owns, so the old string is freed
  // first. This must happen before write_rfc_lines prints the Message-ID header. The same serial
  // goes into both ids.
  if (s.inetmsgid && msg.ifrom[0] && (kind & (AREA_EMAIL | AREA_NEWS))) {
    const date_time_rec now = get_date_time();
    base = ctl("<Kestro.%04d%02d%02d%02d%02d%02d%03d%u.%s>", now.year, now.month, now.day, now.hour, now.minute,
               now.second, now.millisecond, serial, v(msg.ifrom).c_str());
    mem_free(msg.messageid, __FILE__, __LINE__);
    msg.messageid = mem_strdup(base.c_str(), __FILE__, __LINE__);
  } else {
    base = addr_no_domain(msg.orig);
    if (msg.orig_domain[0]) {
      base += '@';
      base += v(msg.orig_domain);
    }
  }
  strxcpy(msg.msgid, ctl("%s %08x", base.c_str(), serial).c_str(), sizeof msg.msgid);
  const bool use_msgid = !CFG || CFG->use_msgid;
  if (use_msgid && type != MT_PCBOARD) add(last, KLUD_MSGID, ctl("\x01MSGID: %s", msg.msgid));
  if (use_msgid && msg.replyid[0]) add(last, KLUD_REPLY, ctl("\x01REPLY: %s", v(msg.replyid).c_str()));

  strxcpy(msg.pid, ProductId.c_str(), sizeof msg.pid);
  if ((CFG && CFG->empty_tearlines) || !strifind(ProgramTitle.c_str(), msg.tearline))
    add(last, KLUD_PID, ctl("\x01PID: %s", msg.pid));

  if (msg.charset[0] && !CfgEqualNoCase(msg.charset, "COMPOSED")) {
    if (CfgEqualNoCase(msg.charset, "I51"))
      add(last, KLUD_CHARSET, "\x01I51");
    else
      add(last, KLUD_CHARSET,
          ctl("\x01%s: %s", (!CFG || CFG->chrs_word) ? "CHRS" : "CHARSET", v(msg.charset).c_str()));
  }
  if (msg.gif_name[0]) {
    const std::string gif = add_path(CFG ? CFG->gif_path.c_str() : "", (std::string(msg.gif_name) + ".GIF").c_str());
    if (file_exists(gif.c_str())) add(last, KLUD_GIF, ctl("\x01GIF: %s", v(msg.gif_name).c_str()));
  }
  if (fwd_kludges) {
    if (msg.fwdfrom[0]) add(last, KLUD_FWD, ctl("\x01" "FWDFROM %s", v(msg.fwdfrom).c_str()));
    // A zero net means that no address was recorded.
    if (msg.fwdorig.net) add(last, KLUD_FWD, ctl("\x01" "FWDORIG %s", addr_no_domain(msg.fwdorig).c_str()));
    if (msg.fwdto[0]) add(last, KLUD_FWD, ctl("\x01" "FWDTO %s", v(msg.fwdto).c_str()));
    if (msg.fwddest.net) add(last, KLUD_FWD, ctl("\x01" "FWDDEST %s", addr_no_domain(msg.fwddest).c_str()));
    if (msg.fwdsubj[0]) add(last, KLUD_FWD, ctl("\x01" "FWDSUBJ %s", v(msg.fwdsubj).c_str()));
    if (msg.fwdarea[0]) add(last, KLUD_FWD, ctl("\x01" "FWDAREA %s", v(msg.fwdarea).c_str()));
    if (msg.fwdmsgid[0]) add(last, KLUD_FWD, ctl("\x01" "FWDMSGID %s", v(msg.fwdmsgid).c_str()));
  }
  // Kept last, because write_rfc_lines looks at the line after its header, the start of the body,
  // to decide about the empty line.
  if (kind & (AREA_EMAIL | AREA_NEWS)) write_rfc_lines(last, msg, kind, s);

  // The list is cut loose from the anchor on both sides before the anchor is deleted, so the
  // deletion cannot touch the message's lines.
  msg.line_list = anchor->next;
  if (msg.line_list) msg.line_list->prev = nullptr;
  anchor->next = nullptr;
  DeleteLine(anchor);
  BuildLineIndex(msg, 1, 1, 1);
}

const char* BuildOriginText(ReaderMsg& msg, const char* origin_text, const char* prefix_text) {
  const AreaSettings& s = CurrentSettings();
  const std::string address = addr_no_domain(msg.orig.net ? msg.orig : s.aka.addr);
  std::string prefix = prefix_text ? prefix_text : "";
  strtrim(prefix);
  strltrim(prefix);
  if (!prefix.empty()) prefix += ' ';
  std::string text = origin_text ? origin_text : "";
  // 14 counts the fixed characters: 11 for " * Origin: ", 2 for " (" and 1 for ")". `prefix`
  // already includes its blank.
  if (14 + text.size() + prefix.size() + address.size() >= 80) {
    prefix.clear();
    // 65 is 79 less those 14. An address of 9 characters leaves 56 for the text, and 14 + 56 + 9
    // is 79. The test keeps the unsigned subtraction from wrapping when the address is longer than
    // 65.
    const size_t room = 65 > address.size() ? 65 - address.size() : 0;
    if (text.size() > room) text.resize(room);
    strtrim(text);
  }
  strxcpy(msg.origin, ctl("%s (%s%s)", text.c_str(), prefix.c_str(), address.c_str()).c_str(), sizeof msg.origin);
  return msg.origin;
}

// Changes the list without rebuilding the line index, so an index built earlier does not hold the
// new closing lines.
void AppendTearOrigin(int mode, ReaderMsg& msg) {
  const AreaSettings& s = CurrentSettings();
  const uint32_t area_id = AA ? AA->driver->area_id : 0;
  const bool expand = !msg.tokens_expanded;
  std::string origin_text = s.origin;
  std::string origin_prefix = s.originprefix;

  if (s.tagon) {
    std::string t = msg.tagline;
    strtrim(t);
    strltrim(t);
    strxcpy(msg.tagline, t.c_str(), sizeof msg.tagline);
  }
  {
    std::string t = msg.tearline;
    strtrim(t);
    strltrim(t);
    strxcpy(msg.tearline, t.c_str(), sizeof msg.tearline);
  }
  // An origin the message already has is kept; the area's own text only fills an empty one.
  if (!msg.origin[0]) BuildOriginText(msg, origin_text.c_str(), origin_prefix.c_str());

  const uint32_t drop = LINE_TEAR | LINE_ORIG | (s.tagon ? LINE_TAGL : 0);
  for (Line* l = msg.line_list; l;) {
    Line* next = l->next;
    if (l->type & drop) {
      // The head must move on before its line is freed.
      if (l == msg.line_list) msg.line_list = next;
      DeleteLine(l);
    }
    l = next;
  }

  // Found only after the old closing lines are gone, or one of them could pass for the end of the
  // body.
  Line* end = body_end(msg.line_list);
  if (!msg.line_list) {
    msg.line_list = AddLineAt(nullptr, "", 0);
    end = msg.line_list;
  } else if (!end) {
    // Only control lines: the body starts before the first of them.
    Line* e = AddLineAt(nullptr, "", 0);
    InsertLine(e, msg.line_list, -1);
    msg.line_list = e;
    end = e;
  } else {
    const char* t = end->txt ? end->txt : "";
    // Only the first three characters are compared, so "---" and "...more" both count as
    // separators.
    const bool separator = std::strlen(t) >= 3 && t[0] == t[1] && t[1] == t[2];
    if (!blank_line(end) && !separator) end = AddLine(end, "");
  }

  if (msg.origin[0]) {
    std::string o = msg.origin;
    std::string text = o, prefix;
    // Takes "text (prefix address)" apart again: "My place (Net 2:5/6)" gives "My place" and "Net
    // ". The last parenthesis is used, so earlier ones stay in the text. The old address is
    // dropped, since BuildOriginText adds the present one.
    const size_t paren = o.rfind('(');
    if (paren != std::string::npos) {
      text = o.substr(0, paren > 0 ? paren - 1 : 0);
      size_t e = paren + 1;
      while (e < o.size() && !(o[e] >= '0' && o[e] <= '9') && o[e] != ')') ++e;
      prefix = o.substr(paren + 1, e - paren - 1);
    }
    // The parts are expanded before the line is built, so the cut that keeps
    // it within 79 columns sees the final text.
    if (expand) {
      text = ExpandTokens(mode, text, msg, msg, area_id);
      prefix = ExpandTokens(mode, prefix, msg, msg, area_id);
    }
    // Runs even when nothing was expanded, so the line carries the message's present address.
    // Breaks are blanked after expansion because a token's value may bring some in.
    BuildOriginText(msg, BlankLineBreaks(text).c_str(), BlankLineBreaks(prefix).c_str());
  }
  if (expand) {
    ExpandTokensInto(mode, msg.tagline, sizeof msg.tagline, msg, msg, area_id);
    ExpandTokensInto(mode, msg.tearline, sizeof msg.tearline, msg, msg, area_id);
    // Set once all three fields hold final text; otherwise a later save would expand token-like
    // characters that came from a value.
    msg.tokens_expanded = true;
  }

  // `end` is captured by reference, so each line follows the one before it. The type bit lets the
  // next call find and remove the line, and trimming turns an empty tearline into a bare "---".
  auto put = [&](uint32_t type, const std::string& text) {
    std::string t = BlankLineBreaks(text);
    strtrim(t);
    end = AddLine(end, t.c_str());
    end->type |= type;
  };
  if (msg.tagline[0] && s.tagon) put(LINE_TAGL, ctl("%c%c%c %s", s.tagchar, s.tagchar, s.tagchar, msg.tagline));
  // Bit 1 asks for the tearline and bit 2 for the origin line, so 3 writes both and 0 neither.
  if (s.tearorigin & 1) put(LINE_TEAR, ctl("--- %s", msg.tearline));
  if (s.tearorigin & 2) put(LINE_ORIG, ctl(" * Origin: %s", msg.origin));
}
