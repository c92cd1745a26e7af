/*
 * Turns the value of a recognised control line into fields of the message record. ClassifyKludge
 * calls StoreFtnKludge or StoreRfcHeader by the code's group, and both can set the line's kludge
 * field even on scans that store nothing. Values broken over several lines are put together by
 * JoinWrappedValue, and address headers are split by ParseInternetAddr. Several kludges write the
 * same address fields, so the result depends on the order in which ScanControlLines delivers the
 * lines.
 */
#include "message/control_values.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "config/area_list.h"
#include "foundation/util/mem_alloc.h"
#include "foundation/util/strings.h"
#include "message/control_lines.h"
#include "message/current_area.h"
#include "message/kludge_tables.h"
#include "message/line_list.h"
#include "message/message_id.h"
#include "message/reader_msg.h"

using namespace line_type;

namespace {

template <size_t N>
void copy_field(char (&field)[N], const std::string& value) {
  kmsg_copy_field(field, N, value.data(), value.size());
}
template <size_t N>
void copy_field(char (&field)[N], const char* value) {
  kmsg_copy_field(field, N, value, std::strlen(value));
}

// The n-th blank-separated word of `value` (from 0); empty when missing.
std::string word_at(const char* value, int n) {
  const char* p = strskipws(value);
  // Running out of words leaves p at the end and gives an empty string: in "a b" word 1 is "b" and
  // word 2 is empty.
  for (; n > 0 && *p; --n) p = strskipws(strskiptows(p));
  return std::string(p, static_cast<size_t>(strskiptows(p) - p));
}

// Parses the first word of a value into `addr` (reset first), its domain into
// `domain` when one is given.
void reset_parse_word(ftn_addr& addr, const std::string& word, char* domain = nullptr,
                      size_t domain_size = 0) {
  addr.reset_parse(word.c_str(), domain, domain_size);
}

// Parses into `addr` keeping its point: INTL names zone, net and node only.
void parse_keep_point(ftn_addr& addr, const std::string& word) {
  // FMPT or TOPT may have been parsed before INTL, so the point they set must survive this parse.
  const int16_t point = addr.point;
  addr.parse(word.c_str());
  addr.point = point;
}

// The attribute words of a FLAGS value, each a whole word: attr_parse finds
// names anywhere in a text, so only words of a name's length (every name
// has three characters) are given to it, one at a time.
void add_flag_words(Attr& set, const char* value) {
  for (const char* p = strskipws(value); *p; p = strskipws(p)) {
    const char* end = strskiptows(p);
    if (end - p == 3) {
      const std::string word(p, 3);
      attr_parse(set, word.c_str());
    }
    p = end;
  }
}

void replace_copy(char*& field, const std::string& value) {
  // The record owns these texts, which come from mem_strdup. The field is refilled at once, so it
  // does not keep the freed pointer.
  mem_free(field, __FILE__, __LINE__);
  field = mem_strdup(value.c_str(), __FILE__, __LINE__);
}

void store_pid(ReaderMsg& msg, const char* value) {
  copy_field(msg.pid, value);
  // The mark is only set here; ScanControlLines clears it before a storing scan.
  if (IsOwnPid(value)) own_msg_mark = OWN_MSG_MARK;
}

// The name and address of an RFC address header.
void store_address(const std::string& value, char (&name_field)[128], char (&addr_field)[128]) {
  char name[128];
  char addr[128];
  ParseInternetAddr(value.c_str(), name, sizeof name, addr, sizeof addr);
  // An empty part leaves its field alone, so a header with a bare address does not wipe a name
  // stored earlier.
  if (addr[0]) copy_field(addr_field, addr);
  if (name[0]) copy_field(name_field, name);
}

}  // namespace

std::string JoinWrappedValue(const Line* line, const char* first, bool blank) {
  std::string v = first ? first : "";
  // LINE_WRAP on a line says that the next one continues it, so the loop tests the current line
  // and appends the next. "ab" and "cd" give "ab cd" with `blank` and "abcd" without. A null line
  // gives just `first`.
  for (const Line* l = line; l && (l->type & LINE_WRAP) && l->next; l = l->next) {
    const char* part = l->next->txt ? l->next->txt : "";
    if (blank && !v.empty() && v.back() != ' ' && *part) v += ' ';
    v += part;
  }
  return v;
}

int StoreFtnKludge(ReaderMsg& msg, Line* line, uint32_t code, const char* value, int store) {
  const uint32_t group = code & 0xF000;
  if (group != KLUDGE_GROUP_FTN && group != KLUDGE_GROUP_FTN_EXT && group != KLUDGE_GROUP_MISC) return 0;
  static const struct {
    uint32_t code;
    uint32_t bit;
  } kBits[] = {
      {KC_INTL, KLUD_INTL},       {KC_FMPT, KLUD_FMPT},         {KC_TOPT, KLUD_TOPT},
      {KC_MSGID, KLUD_MSGID},     {KC_REPLY, KLUD_REPLY},       {KC_SEENBY, KLUD_SEENBY},
      {KC_PATH, KLUD_PATH},       {KC_CHARSET, KLUD_CHARSET},   {KC_CHRS, KLUD_CHARSET},
      {KC_I51, KLUD_CHARSET},     {KC_EID, KLUD_EID},           {KC_FLAGS, KLUD_FLAGS},
      {KC_FWDFROM, KLUD_FWD},     {KC_FWDORIG, KLUD_FWD},       {KC_FWDTO, KLUD_FWD},
      {KC_FWDDEST, KLUD_FWD},     {KC_FWDSUBJ, KLUD_FWD},       {KC_FWDAREA, KLUD_FWD},
      {KC_FWDMSGID, KLUD_FWD},    {KC_PID, KLUD_PID},           {KC_REPLYADDR, KLUD_REPLYADDR},
      {KC_REPLYTO, KLUD_REPLYTO}, {KC_GIF, KLUD_GIF},
  };
  // Done before `store` is tested, so the line's kind is known on scans that store nothing; codes
  // without a row leave line->kludge unchanged.
  for (const auto& b : kBits)
    if (b.code == code && line) line->kludge = b.bit;
  if (!store) return 1;
  if (!value) value = "";
  switch (code) {
    case KC_AREA:
      if (Area* a = AREAS.area_by_echoid(word_at(value, 0).c_str())) msg.area_echoid = a->driver->echo_id().c_str();
      break;
    case KC_INTL:
      // The destination comes first: "1:2/3 4:5/6" is mail to 1:2/3 from 4:5/6.
      parse_keep_point(msg.dest_stored, word_at(value, 0));
      parse_keep_point(msg.orig_stored, word_at(value, 1));
      break;
    case KC_FMPT: msg.orig_stored.point = static_cast<int16_t>(std::atoi(value)); break;
    case KC_TOPT: msg.dest_stored.point = static_cast<int16_t>(std::atoi(value)); break;
    case KC_MSGID: {
      const std::string v = JoinWrappedValue(line, value, true);
      copy_field(msg.msgid, v);
      // The address is parsed from the stored copy, so text cut off by the field's size takes no
      // part. ScanControlLines later uses msgid_addr to settle the origin address.
      msg.msgid_addr.reset_parse(msg.msgid, msg.orig_domain, sizeof msg.orig_domain);
      break;
    }
    case KC_REPLY: copy_field(msg.replyid, JoinWrappedValue(line, value, true)); break;
    case KC_DOMAIN: {
      // Four words: destination domain and address, then origin domain and address. Unlike INTL,
      // these replace the whole address, point included.
      copy_field(msg.dest_domain, word_at(value, 0));
      reset_parse_word(msg.dest_stored, word_at(value, 1));
      copy_field(msg.orig_domain, word_at(value, 2));
      reset_parse_word(msg.orig_stored, word_at(value, 3));
      break;
    }
    case KC_FLAGS: add_flag_words(msg.kludge_flags, value); break;
    case KC_FWDFROM: copy_field(msg.fwdfrom, value); break;
    case KC_FWDORIG: msg.fwdorig.reset_parse(value); break;
    case KC_FWDTO: copy_field(msg.fwdto, value); break;
    case KC_FWDDEST: msg.fwddest.reset_parse(value); break;
    case KC_FWDSUBJ: copy_field(msg.fwdsubj, value); break;
    case KC_FWDAREA: copy_field(msg.fwdarea, value); break;
    case KC_FWDMSGID: copy_field(msg.fwdmsgid, value); break;
    case KC_MSGTO:
    case KC_DESTADDR:
      reset_parse_word(msg.dest_stored, word_at(value, 0), msg.dest_domain, sizeof msg.dest_domain);
      break;
    case KC_PID: store_pid(msg, value); break;
    case KC_REPLYADDR: copy_field(msg.replyaddr, value); break;
    case KC_REPLYTO: copy_field(msg.replyto, value); break;
    case KC_GIF: copy_field(msg.gif_name, value); break;
    // SEEN-BY, PATH and the charset kludges end here: their line gets its kind, but no field is
    // filled.
    default: break;
  }
  return 1;
}

int StoreRfcHeader(ReaderMsg& msg, Line* line, uint32_t code, const char* value, int store) {
  if (code < 0x4001 || code > KC_RFC_LAST) return 0;
  if (!value) value = "";
  switch (code) {
    case KC_RFC_FROM:
    case KC_RFC_TO:
    case KC_RFC_X_TO:
    case KC_RFC_REPLY_TO:
    case KC_RFC_MESSAGE_ID:
    case KC_RFC_REFERENCES:
    case KC_RFC_IN_REPLY_TO:
    case KC_RFC_SUBJECT:
    case KC_RFC_ORGANIZATION:
    case KC_RFC_X_FTN_TO:
    case KC_RFC_X_MAILREADER:
    case KC_RFC_X_NEWSREADER:
    case KC_RFC_DATE:
    case KC_RFC_CONTENT_TRANSFER_ENCODING:
    case KC_RFC_CONTENT_TYPE:
    case KC_RFC_MIME_VERSION:
    case KC_RFC_NEWSGROUPS:
    case KC_RFC_SENDER:
    case KC_RFC_X_CHARSET:
    case KC_RFC_X_CHAR_ESC:
      if (line) line->kludge = KLUD_RFC;
      break;
    // Headers not listed above are recognised but get neither a kind nor a stored value.
    default: return 1;
  }
  // Runs before the test of `store`, so an address found here is also written on scans with
  // `store` 0; the name is dropped.
  if (code == KC_RFC_REPLY_TO) {
    char name[128];
    char addr[128];
    ParseInternetAddr(JoinWrappedValue(line, value, true).c_str(), name, sizeof name, addr, sizeof addr);
    if (addr[0]) copy_field(msg.ireplyto, addr);
    return 1;
  }
  if (!store) return 1;
  switch (code) {
    case KC_RFC_FROM: {
      const std::string v = JoinWrappedValue(line, value, true);
      copy_field(msg.from_header, v);
      store_address(v, msg.realfrom, msg.ifrom);
      break;
    }
    case KC_RFC_TO:
    case KC_RFC_X_TO: {
      const std::string v = JoinWrappedValue(line, value, true);
      copy_field(msg.to_header, v);
      store_address(v, msg.realto, msg.ito);
      break;
    }
    case KC_RFC_MESSAGE_ID: {
      // Joined without blanks, because a message id broken over two lines is one unbroken word.
      const std::string v = JoinWrappedValue(line, value, false);
      replace_copy(msg.messageid, v);
      const Area* area = TextArea();
      const std::string kludge =
          MessageIdToMsgid(v.c_str(), area ? area->driver->echo_id().c_str() : "", "MSGID");
      // ^A, MSGID, colon and blank make 1 + 5 + 1 + 1 = 8 characters. The result must have at
      // least that many, as substr throws when the start lies past the end. Only the text is set
      // here; msgid_addr is left alone.
      copy_field(msg.msgid, kludge.substr(8));  // behind "^AMSGID: "
      break;
    }
    case KC_RFC_REFERENCES: replace_copy(msg.references, JoinWrappedValue(line, value, true)); break;
    case KC_RFC_IN_REPLY_TO: replace_copy(msg.inreplyto, JoinWrappedValue(line, value, true)); break;
    case KC_RFC_SUBJECT: copy_field(msg.subject, JoinWrappedValue(line, value, true)); break;
    case KC_RFC_ORGANIZATION: copy_field(msg.organization, value); break;
    case KC_RFC_X_FTN_TO: copy_field(msg.realto, value); break;
    case KC_RFC_X_MAILREADER:
    case KC_RFC_X_NEWSREADER: store_pid(msg, value); break;
    default: break;
  }
  return 1;
}

char* ParseInternetAddr(const char* text, char* name, size_t name_size, char* addr, size_t addr_size) {
  // Both sizes must be at least 1. Emptying the outputs first gives a null text a defined result.
  name[0] = '\0';
  addr[0] = '\0';
  if (!text) return name;
  // Only the first address of a list counts; a comma inside quotes is text.
  std::string s;
  bool quoted = false;
  for (const char* p = text; *p; ++p) {
    // In "a, b" c@d, e@f the comma inside the quotes is kept and the cut falls before e@f.
    if (*p == '"') quoted = !quoted;
    if (*p == ',' && !quoted) break;
    s += *p;
  }
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  std::string n;
  std::string a = s;
  if (!s.empty() && s.back() == ')') {
    // Parentheses are matched from the end, so nested ones stay in the name: "c@d (a (b))" gives
    // the name "a (b)".
    int depth = 0;
    size_t open = std::string::npos;
    for (size_t i = s.size(); i-- > 0;) {
      if (s[i] == ')') ++depth;
      if (s[i] == '(' && --depth == 0) {
        open = i;
        break;
      }
    }
    if (open != std::string::npos) {
      // The 2 takes off both parentheses: in "c@d (a)" size 7 and open 4 leave one character, "a".
      std::string inside = s.substr(open + 1, s.size() - open - 2);
      std::string before = s.substr(0, open);
      // The side with the @ becomes the address, so "a b (c@d)" works as well as "c@d (a b)".
      if (before.find('@') == std::string::npos && inside.find('@') != std::string::npos) std::swap(inside, before);
      n = inside;
      a = before;
    }
  } else if (!s.empty() && s.back() == '>') {
    const size_t open = s.rfind('<');
    if (open != std::string::npos) {
      std::string inside = s.substr(open + 1, s.size() - open - 2);
      std::string before = strskipws(s.substr(0, open).c_str());
      // The same exchange for angle brackets, when only the text in front of them holds an @.
      if (inside.find('@') == std::string::npos && before.find('@') != std::string::npos) std::swap(inside, before);
      a = inside;
      n = before;
    }
  }
  strxcpy(name, n.c_str(), name_size);
  strxcpy(addr, a.c_str(), addr_size);
  strltrim(strtrim(name));
  strltrim(strtrim(addr));
  if (addr[0] == '@') {
    // A leading route is removed: "@h:u@d" becomes "u@d". Source and target overlap, hence
    // memmove, and the last + 1 brings the terminator along.
    if (char* colon = std::strchr(addr, ':')) std::memmove(addr, colon + 1, std::strlen(colon + 1) + 1);
  }
  strunquote(name);
  return name;
}
