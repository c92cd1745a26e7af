/*
 * Converts message text between the forms that writing and saving need: templates with @-tokens
 * into finished text, a text file into a message's raw text, and the line list back into raw text.
 * A hard line end in raw text is a CR. Token values and storage rules come from the current area,
 * its settings, CFG and EDIT as they stand at the time of the call. The export translation is
 * shared state: SetExportTranslation sets it, and it stays in force for BuildRawMsgText until the
 * next call. Both functions that replace a message's text finish the new one before freeing the
 * old.
 */
#include "compose/text_services.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "config/area_list.h"
#include "config/edit_settings.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/util/dates.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "message/area_settings.h"
#include "message/charset_xlat.h"
#include "message/current_area.h"
#include "message/line_list.h"
#include "message/quote_rule.h"
#include "message/reader_msg.h"
#include "message/text_formatter.h"
#include "msgbase/kmb_area.h"
#include "services/build_info.h"

using namespace line_type;

namespace {

constexpr char kCr = '\r';
constexpr char kLf = '\n';
// Unsigned because plain char may be signed; text bytes are cast to unsigned char before they are
// compared with it.
constexpr unsigned char kSoftCr = 0x8D;
constexpr char kCtrlA = '\x01';

// ---- tokens ---------------------------------------------------------------

bool is_source_mode(int mode) {
  // Decides only where "@subject" is read from. MAKEMSG_QUOTEBUF is not in the list, so that mode
  // takes the subject of the current message.
  return mode == MAKEMSG_FORWARD || mode == MAKEMSG_QUOTE || mode == MAKEMSG_REPLY || mode == MAKEMSG_COMMENT;
}

std::string padded(std::string s, size_t width) {
  // resize cuts as well as pads, so the result has exactly `width` characters: at width 19 a
  // 25-character address loses its last 6.
  s.resize(width, ' ');
  return s;
}

// A name for the trimmed tokens: at most 128 characters, without leading and
// trailing blanks and control characters.
std::string trimmed_name(const char* name) {
  // The limit applies before trimming, so leading blanks use up part of the 128 characters.
  // strnlen also keeps the read within that limit.
  std::string s(name, strnlen(name, 128));
  size_t b = 0;
  while (b < s.size() && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  size_t e = s.size();
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

const char* real_or(const char* real, const char* name) { return real[0] ? real : name; }

std::string addr_text(const ftn_addr& a, const char* domain) {
  return a.make_string(domain, FTN_DOMAIN_BEHIND);
}

std::string date_text(uint32_t written, LangId format) {
  // A zero time means no date and gives empty text rather than a formatted start of the Unix
  // epoch.
  if (!written) return "";
  char buf[80];
  format_time(buf, sizeof buf, LangText(format), unix_to_tm(written));
  return buf;
}

// The month and day of the build date ("Mmm dd yyyy").
void build_month_day(int& month, int& day) {
  const char* d = BUILD.build_date ? BUILD.build_date : "";
  month = month_from_name(d);
  // The day starts at offset 4, and atoi skips the blank that pads a one-digit day, so "Jan  5
  // 2031" gives 5. The length test keeps the offset inside a short or empty string.
  day = std::strlen(d) > 4 ? std::atoi(d + 4) : 0;
}

std::string version_of_config() { return CFG && !CFG->version.empty() ? CFG->version : BUILD.version; }

// The fifth character of the version, when it is a letter, goes in upper case before month and
// day. With month 3 and day 7, "1.20b" gives "B0307" and "1.20" gives "0307".
std::string rev_text() {
  const std::string v = version_of_config();
  int month, day;
  build_month_day(month, day);
  char buf[16];
  if (v.size() >= 5 && ((v[4] >= 'a' && v[4] <= 'z') || (v[4] >= 'A' && v[4] <= 'Z')))
    std::snprintf(buf, sizeof buf, "%c%02d%02d", toupper_nat(static_cast<unsigned char>(v[4])), month, day);
  else
    std::snprintf(buf, sizeof buf, "%02d%02d", month, day);
  return buf;
}

// The token table, in the order the expander tries them.
enum Token {
  T_CECHO, T_CDESC, T_OECHO, T_ODESC,
  T_OADDR, T_OADDR_P, T_ONAME, T_ONAME_P, T_OFNAME, T_OLNAME, T_ODATE, T_OTIME,
  T_DADDR, T_DADDR_P, T_DNAME, T_DNAME_P, T_DFNAME, T_DLNAME,
  T_TADDR, T_TADDR_P, T_TNAME, T_TNAME_P, T_TFNAME, T_TLNAME,
  T_CADDR, T_CADDR_P, T_CNAME, T_CNAME_P, T_CFNAME, T_CLNAME, T_CDATE, T_CTIME,
  T_VERSION, T_VER, T_REV, T_PID, T_LONGPID, T_OS2SLASH, T_OSSLASH,
  T_SUBJECT, T_TAGLINE, T_TEARLINE, T_ORIGIN, T_GIF, T_OFROM, T_OTO, T_OMESSAGEID,
};

struct TokenName {
  const char* name;
  Token token;
};

// The first match wins and no word end is required, so a name must stand before any shorter name
// that it begins with: were "@ver" ahead of "@version", the latter would leave "sion" in the text.
// Names must be lower case, because token_at folds only the text.
const TokenName kTokens[] = {
    {"@cecho", T_CECHO},       {"@cdesc", T_CDESC},       {"@oecho", T_OECHO},       {"@odesc", T_ODESC},
    {"@oaddr", T_OADDR},       {"@_oaddr", T_OADDR_P},    {"@oname", T_ONAME},       {"@_oname", T_ONAME_P},
    {"@ofname", T_OFNAME},     {"@olname", T_OLNAME},     {"@odate", T_ODATE},       {"@otime", T_OTIME},
    {"@daddr", T_DADDR},       {"@_daddr", T_DADDR_P},    {"@dname", T_DNAME},       {"@_dname", T_DNAME_P},
    {"@dfname", T_DFNAME},     {"@dlname", T_DLNAME},     {"@taddr", T_TADDR},       {"@_taddr", T_TADDR_P},
    {"@tname", T_TNAME},       {"@_tname", T_TNAME_P},    {"@tfname", T_TFNAME},     {"@tlname", T_TLNAME},
    {"@caddr", T_CADDR},       {"@_caddr", T_CADDR_P},    {"@cname", T_CNAME},       {"@_cname", T_CNAME_P},
    {"@cfname", T_CFNAME},     {"@clname", T_CLNAME},     {"@cdate", T_CDATE},       {"@ctime", T_CTIME},
    {"@version", T_VERSION},   {"@ver", T_VER},           {"@rev", T_REV},           {"@pid", T_PID},
    {"@longpid", T_LONGPID},   {"@os2slash", T_OS2SLASH}, {"@osslash", T_OSSLASH},   {"@subject", T_SUBJECT},
    {"@tagline", T_TAGLINE},   {"@tearline", T_TEARLINE}, {"@origin", T_ORIGIN},     {"@gif", T_GIF},
    {"@ofrom", T_OFROM},       {"@oto", T_OTO},           {"@omessageid", T_OMESSAGEID},
};

constexpr size_t kPaddedAddress = 19;
constexpr size_t kPaddedName = 34;

// The letter after '@' picks the origin of names and addresses: o and d are sender and recipient
// of `src`, t is the recipient of `cur`, and c is the user's own settings. The current area and
// the area of `area_id` may both be missing; their tokens are then empty.
std::string token_value(Token t, int mode, const ReaderMsg& cur, const ReaderMsg& src, uint32_t area_id) {
  const AreaSettings& s = CurrentSettings();
  const Area* area = AA;
  const Area* other = AREAS.area_by_id(area_id);
  const char* oname = real_or(src.realfrom, src.from_name);
  const char* dname = real_or(src.realto, src.to_name);
  const char* tname = real_or(cur.realto, cur.to_name);
  const std::string cname = s.username;
  switch (t) {
    case T_CECHO: return area ? area->driver->echo_id() : "";
    case T_CDESC: return area ? area->driver->description() : "";
    case T_OECHO: return other ? other->driver->echo_id() : "";
    case T_ODESC: return other ? other->driver->description() : "";
    case T_OADDR: return addr_text(src.orig, src.orig_domain);
    case T_OADDR_P: return padded(addr_text(src.orig, src.orig_domain), kPaddedAddress);
    case T_ONAME: return trimmed_name(oname);
    // The padded forms take the name untrimmed, so leading blanks count towards the 34 columns.
    case T_ONAME_P: return padded(oname, kPaddedName);
    case T_OFNAME: return strfirstword(trimmed_name(oname).c_str());
    case T_OLNAME: return strlastword(trimmed_name(oname).c_str());
    case T_ODATE: return date_text(src.written, LANG_DATE_FORMAT);
    case T_OTIME: return date_text(src.written, LANG_TIME_FORMAT_SHORT);
    case T_DADDR: return addr_text(src.dest, src.dest_domain);
    case T_DADDR_P: return padded(addr_text(src.dest, src.dest_domain), kPaddedAddress);
    case T_DNAME: return trimmed_name(dname);
    case T_DNAME_P: return padded(dname, kPaddedName);
    case T_DFNAME: return strfirstword(trimmed_name(dname).c_str());
    case T_DLNAME: return strlastword(trimmed_name(dname).c_str());
    case T_TADDR: return addr_text(cur.dest, cur.dest_domain);
    case T_TADDR_P: return padded(addr_text(cur.dest, cur.dest_domain), kPaddedAddress);
    case T_TNAME: return trimmed_name(tname);
    case T_TNAME_P: return padded(tname, kPaddedName);
    case T_TFNAME: return strfirstword(trimmed_name(tname).c_str());
    case T_TLNAME: return strlastword(trimmed_name(tname).c_str());
    case T_CADDR: return s.aka.addr.make_string();
    case T_CADDR_P: return padded(s.aka.addr.make_string(), kPaddedAddress);
    case T_CNAME: return cname;
    case T_CNAME_P: return padded(cname, kPaddedName);
    case T_CFNAME: return strfirstword(trimmed_name(cname.c_str()).c_str());
    case T_CLNAME: return strlastword(trimmed_name(cname.c_str()).c_str());
    case T_CDATE: return date_text(cur.written, LANG_DATE_FORMAT);
    case T_CTIME: return date_text(cur.written, LANG_TIME_FORMAT_SHORT);
    case T_VERSION: return VersionText;
    // Takes only the first four characters, "1.20" from "1.20b"; the letter behind them shows up
    // in "@rev".
    case T_VER: return version_of_config().substr(0, 4);
    case T_REV: return rev_text();
    case T_PID: return BUILD.short_name;
    case T_LONGPID: return BUILD.long_name;
    case T_OS2SLASH:
    case T_OSSLASH: return "/2";
    case T_SUBJECT: return is_source_mode(mode) ? src.subject : cur.subject;
    case T_TAGLINE: return s.tagline;
    case T_TEARLINE: return s.tearline;
    case T_ORIGIN: return s.origin;
    case T_GIF:
      // Without a picture name the token is empty, not the bare directory.
      if (!cur.gif_name[0]) return "";
      return add_path(CFG ? CFG->gif_path.c_str() : "", cur.gif_name);
    case T_OFROM: return src.from_header;
    case T_OTO: return src.to_header;
    case T_OMESSAGEID: return src.messageid ? src.messageid : "";
  }
  return "";
}

// `at` must not lie beyond the end of `text`, or the unsigned subtraction wraps and the length
// test passes. Only A to Z are folded, so the match does not depend on the locale.
bool token_at(std::string_view text, size_t at, const char* name) {
  const size_t n = std::strlen(name);
  if (text.size() - at < n) return false;
  for (size_t i = 0; i < n; ++i) {
    unsigned char a = static_cast<unsigned char>(text[at + i]);
    if (a >= 'A' && a <= 'Z') a = static_cast<unsigned char>(a - 'A' + 'a');
    if (a != static_cast<unsigned char>(name[i])) return false;
  }
  return true;
}

// ---- text files -------------------------------------------------------------

bool blank_only(const std::string& line) {
  // The unsigned type makes bytes from 0x80 up count as text; as signed chars they would be
  // negative and pass for blanks.
  for (unsigned char c : line)
    if (c > ' ') return false;
  return true;
}

bool begins_no_case(const char* text, const char* word) {
  return strnicmpw(word, text, std::strlen(word)) == 0;
}

// Lines that keep their own line end whatever the mode.
bool kept_hard(const std::string& line) {
  const char* t = line.c_str();
  if (t[0] == kCtrlA) return true;
  if (IsQuote(t)) return true;
  // Catches separators such as "---" and lines indented by three blanks. The caller has already
  // expanded the first tab, so at a tab size of 4 a leading tab counts as such an indent.
  if (line.size() >= 3 && t[0] == t[1] && t[1] == t[2]) return true;
  if (std::strncmp(t, " * Origin: ", 11) == 0) return true;
  const char* first = strskipws(t);
  if (begins_no_case(first, "CC:") || begins_no_case(first, "XC:")) return true;
  return begins_no_case(t, "SEEN-BY: ");
}

// ---- export translation --------------------------------------------------

struct ExportXlat {
  bool on = false;
  XlatTable table;
  uint32_t level = 0;
};
// Stays off until SetExportTranslation switches it on. It holds its own copy of the table, so
// saving does not depend on the caller's pointer staying valid.
ExportXlat g_export;

std::string translated(const char* text) {
  if (!g_export.on) return text;
  // Leaves room for three output bytes per input byte plus the terminator, so 10 characters get 31
  // bytes. The unused rest is cut off afterwards.
  std::string out(std::strlen(text) * 3 + 1, '\0');
  XlatStr(out.data(), out.size(), text, g_export.level, &g_export.table, false);
  out.resize(std::strlen(out.c_str()));
  return out;
}

template <size_t N>
void translate_field(char (&field)[N], size_t max) {
  if (!g_export.on) return;
  const std::string t = translated(field);
  // The smaller of the two limits applies: a `max` of 127 allows 128 bytes with the terminator,
  // unless the array itself is shorter. N comes from the array type, so a plain pointer cannot be
  // passed by mistake.
  strxcpy(field, t.c_str(), max + 1 < N ? max + 1 : N);
}

// A line the display wrapped lost the blank it was wrapped at, unless the
// wrap cut a word that filled the whole line.
bool wrapped_at_blank(const char* text) { return std::strchr(text, ' ') != nullptr; }

}  // namespace

std::string BlankLineBreaks(std::string_view value) {
  std::string out(value);
  // Each character is replaced one for one, so CR LF becomes two blanks and a padded token value
  // keeps its width.
  for (char& c : out)
    if (c == kCr || c == kLf || c == kCtrlA || static_cast<unsigned char>(c) == kSoftCr) c = ' ';
  return out;
}

std::string ExpandTokens(int mode, std::string_view text, const ReaderMsg& current, const ReaderMsg& source,
                         uint32_t area_id) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == kLf) {
      out += kCr;
      ++i;
      continue;
    }
    if (c != '@') {
      out += c;
      ++i;
      continue;
    }
    // Tested before the table, so "@@oname" gives the literal text "@oname": both signs are
    // consumed and the name behind them is copied as plain text.
    if (i + 1 < text.size() && text[i + 1] == '@') {
      out += '@';
      i += 2;
      continue;
    }
    bool matched = false;
    for (const TokenName& t : kTokens) {
      if (!token_at(text, i, t.name)) continue;
      out += BlankLineBreaks(token_value(t.token, mode, current, source, area_id));
      // Advances by the length of the name, not of the value, which is why inserted text is never
      // scanned for tokens.
      i += std::strlen(t.name);
      matched = true;
      break;
    }
    if (!matched) {
      out += '@';
      ++i;
    }
  }
  return out;
}

void ExpandTokensInto(int mode, char* field, size_t size, const ReaderMsg& current, const ReaderMsg& source,
                      uint32_t area_id) {
  // The field is both template and target, and may belong to `current`, so the whole result is
  // built in a separate string before anything is overwritten.
  const std::string t = ExpandTokens(mode, field, current, source, area_id);
  strxcpy(field, t.c_str(), size);
}

void FormatPostingText(ReaderMsg& msg, int width, uint32_t bits) {
  // sizeof yields the full field size only because these members are arrays; as pointers, only the
  // pointers would be saved and restored.
  char tagline[sizeof msg.tagline], tearline[sizeof msg.tearline], origin[sizeof msg.origin];
  std::memcpy(tagline, msg.tagline, sizeof tagline);
  std::memcpy(tearline, msg.tearline, sizeof tearline);
  std::memcpy(origin, msg.origin, sizeof origin);
  const uint32_t before = msg.attr.word[1];
  msg.attr.word[1] |= bits;
  FormatLines(msg, width);
  // Puts back only the borrowed bits and keeps other changes made by FormatLines. With bits 6,
  // before 2 and 7 after formatting, the result is 1 | 2 = 3.
  msg.attr.word[1] = (msg.attr.word[1] & ~bits) | (before & bits);
  std::memcpy(msg.tagline, tagline, sizeof tagline);
  std::memcpy(msg.tearline, tearline, sizeof tearline);
  std::memcpy(msg.origin, origin, sizeof origin);
}

bool LoadMsgTextFile(ReaderMsg& msg, const char* file) {
  kfile f;
  if (!f.fopen(file, "rb", CFG ? CFG->share_mode : 0x40)) return false;
  std::string content;
  // The whole file is read before the message is touched, so a read error also leaves it
  // unchanged.
  if (!f.read_rest(content)) return false;
  f.close();
  // A text file: CR LF or LF line ends, and a ^Z ends it.
  const size_t eof = content.find('\x1a');
  if (eof != std::string::npos) content.resize(eof);

  int tab = CFG ? CFG->tab_width : 4;
  // Kept within 1 to 8 because the value becomes a string length; a negative one would turn into a
  // huge size_t.
  if (tab > 8) tab = 8;
  if (tab < 1) tab = 1;
  const std::string tab_blanks(static_cast<size_t>(tab), ' ');
  const bool marks_on = EDIT && (EDIT->flags & EDIT_HARDLINE_MARKS);
  // The marker includes the line feed, so a mark counts only at the very end of a line. With marks
  // off it is the line feed alone, which each line contains, so each text line then ends hard.
  const std::string marker =
      marks_on ? std::string(EDIT->texts.get(EDIT->hardline_mark)) + "\n" : std::string("\n");

  std::string out;
  out.reserve(content.size() + 16);
  bool hard_mode = false;
  bool pending_soft = false;  // the line before ended soft: its line end is still to come
  size_t at = 0;
  while (at < content.size()) {
    // Every line is taken with its line end; a last line without one is
    // taken as if it had one, so none of its characters is lost.
    size_t end = content.find('\n', at);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(at, end - at);
    at = end + 1;
    // Drops the CR of a CR LF pair and puts one line feed back, so from here on each line ends in
    // exactly one '\n', whatever the file used.
    if (!line.empty() && line.back() == kCr) line.pop_back();
    line += '\n';
    const size_t t = line.find('\t');
    if (t != std::string::npos) line.replace(t, 1, tab_blanks);

    // As the marker ends in the line feed, this matches only a line that consists of nothing but
    // the marker.
    const bool switch_line = line.compare(0, marker.size(), marker) == 0;
    if (switch_line || blank_only(line)) {
      if (switch_line) hard_mode = !hard_mode;
      // Closes the open paragraph before the empty line gets its own CR: "abc" followed by an
      // empty line gives "abc", CR, CR. A switch line also leaves an empty line behind.
      if (pending_soft) out += kCr;
      pending_soft = false;
      out += kCr;
      continue;
    }
    bool ends_hard = false;
    const size_t m = line.find(marker);
    if (m != std::string::npos) {
      line.resize(m);
      line += kCr;
      ends_hard = true;
    }
    const bool keep = hard_mode || kept_hard(line);
    if (keep && !ends_hard) {
      if (!line.empty() && line.back() == '\n')
        line.back() = kCr;
      else
        line += kCr;
      ends_hard = true;
    }
    // Settles the end left open by the line before: a CR if this line must stand alone, otherwise
    // one blank unless there is one already.
    if (pending_soft) {
      if (keep) {
        out += kCr;
      } else if (out.empty() || out.back() != ' ') {
        out += ' ';
      }
    }
    // A joined line loses its leading blanks, so "one " and "  two" become "one two". A kept line
    // keeps its indent.
    const bool continuing = pending_soft && !keep;
    size_t from = 0;
    if (continuing)
      while (from < line.size() && line[from] == ' ') ++from;
    if (ends_hard) {
      out.append(line, from, std::string::npos);
      pending_soft = false;
    } else {
      // The 1 taken off is the line feed. The count cannot wrap, since the blank skip stops at
      // that line feed at the latest.
      out.append(line, from, line.size() - from - 1);
      pending_soft = true;
    }
  }
  // Also covers an empty file, whose text becomes a single CR.
  if (out.empty() || out.back() != kCr) out += kCr;

  kmsg_free_text(msg.text);
  msg.text = kmsg_alloc_text(out.size() + 1);
  std::memcpy(msg.text, out.data(), out.size());
  return true;
}

void SetExportTranslation(const XlatTable* table, uint32_t level) {
  g_export.on = table != nullptr && level != 0;
  if (!g_export.on) return;
  g_export.table = *table;
  // The `level` argument serves only as a switch; the level applied is the table's own. Level 1
  // with a table of level 3 translates at 3.
  g_export.level = table->level ? table->level : 2;
}

// Names and subject are translated in place, so a second call on the same message would translate
// them twice. The line list is only read.
void BuildRawMsgText(ReaderMsg& msg) {
  translate_field(msg.realfrom, 127);
  translate_field(msg.realto, 127);
  translate_field(msg.from_name, 127);
  translate_field(msg.to_name, 127);
  if (!(msg.attr.word[0] & (ATTR_ATT | ATTR_FRQ | ATTR_URQ))) translate_field(msg.subject, 1300);

  const Area* area = AA;
  const uint32_t type = area ? area->driver->msgbase_type : 0;
  const bool pcboard = type == MT_PCBOARD;
  const bool ezycom = type == MT_EZYCOM;
  const AreaSettings& s = CurrentSettings();
  const bool lf_on = ((EDIT && (EDIT->flags & EDIT_SAVE_LF)) || s.addlf) && !pcboard;
  const bool hard_only = pcboard || type == MT_WILDCAT;

  std::string raw;
  auto end_hard = [&] {
    raw += kCr;
    if (lf_on) raw += kLf;
  };
  for (Line* l = msg.line_list; l; l = l->next) {
    const char* text = l->txt ? l->txt : "";
    if (l->kludge || text[0] == kCtrlA) {
      raw += text;
      // Moves the outer loop's own `l` forward, so the joined pieces are not visited again as
      // lines of their own.
      while ((l->type & LINE_WRAP) && l->next) {
        const char* prev = l->txt ? l->txt : "";
        l = l->next;
        const char* more = l->txt ? l->txt : "";
        const size_t n = std::strlen(prev);
        // Restores the blank lost at the wrap only if the piece before contains one; a long word
        // cut in mid-line has none and is joined directly.
        if (wrapped_at_blank(prev) && (n == 0 || prev[n - 1] != ' ') && more[0] != ' ') raw += ' ';
        raw += more;
      }
      end_hard();
      continue;
    }
    const std::string t = translated(text);
    // An empty line without LINE_TXT adds nothing, while one with it is a real empty line and gets
    // its line end.
    if (t.empty() && !(l->type & LINE_TXT)) continue;
    raw += t;
    if ((l->type & LINE_TXT) || !l->next) {
      end_hard();
      continue;
    }
    const char* next = l->next->txt ? l->next->txt : "";
    const bool blank_between = (!t.empty() && t.back() == ' ') || next[0] == ' ';
    // For soft-ended "one" before "two", most area types get "one two", Ezycom gets a soft CR
    // after the blank, and PCBoard and WildCat! get a CR with no blank.
    if (!blank_between && (ezycom || !hard_only)) raw += ' ';
    if (hard_only)
      end_hard();
    else if (ezycom)
      raw += static_cast<char>(kSoftCr);
  }
  // A text that ended in a soft line still ends its last line.
  if (!raw.empty() && raw.back() != kCr && raw.back() != kLf) {
    while (!raw.empty() && (raw.back() == ' ' || static_cast<unsigned char>(raw.back()) == kSoftCr)) raw.pop_back();
    // Reached when an empty last line without LINE_TXT was skipped after a soft one. The joining
    // blank or soft CR has been removed by now, so it does not end up before the CR.
    end_hard();
  }
  kmsg_free_text(msg.text);
  msg.text = kmsg_alloc_text(raw.size() + 1);
  std::memcpy(msg.text, raw.data(), raw.size());
}
