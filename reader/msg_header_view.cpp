/*
 * Turns the current message and its area into the six rows at the top of the reader.
 * BuildHeaderTexts computes the strings and columns from the area, the message and CFG without
 * touching the screen; paint() calls it afresh on each paint and adds what belongs to the view
 * alone: colours, marks, hit highlighting and the sizes on the bottom row. A view needs open() and
 * set_msg() before paint() shows anything. Within paint() the order of the prints matters, because
 * later texts lie over earlier ones on the same row.
 */
#include "reader/msg_header_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "foundation/ui/kvid.h"
#include "foundation/util/attr.h"
#include "foundation/util/dates.h"
#include "foundation/util/kdir.h"
#include "foundation/util/paths.h"
#include "foundation/util/strings.h"
#include "message/area_settings.h"
#include "message/line_list.h"
#include "message/reader_msg.h"
#include "services/globals.h"

KMsgHeaderView header_view;

namespace {

constexpr uint8_t kBookmarkMark = 0x11;
constexpr uint8_t kMarkedMark = 0x10;

// `s` cut to `n` characters or padded with blanks to them (none for n < 1).
std::string fit(std::string s, int32_t n) {
  s.resize(n > 0 ? static_cast<size_t>(n) : 0, ' ');
  return s;
}

std::string trim_right(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string trim(std::string s) {
  s = trim_right(std::move(s));
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

// An empty domain is handed on as null, the same as a missing one.
std::string address_text(const ftn_addr& a, const char* domain) {
  return a.make_string(domain && *domain ? domain : nullptr, FTN_DOMAIN_BEHIND);
}

// The name text of one side: from the RFC header when there is one ("name
// <address>", or the address alone), else the display name of the header
// line, else the stored name.
std::string party_text(const char* header, const char* real, const char* inet, const char* name) {
  // With a header whose name and address are both empty the result is empty; the stored name is
  // not used then, and show_orig or show_dest lets the address field be painted instead.
  if (header[0]) {
    if (real[0]) return std::string(real) + " <" + inet + ">";
    return inet;
  }
  return real[0] ? real : name;
}

// The position of `msgno` in the area, or, for a message being written, the
// count plus one.
uint32_t shown_position(const Area& area, const ReaderMsg& m) {
  if (m.attr.word[1] & ATTR1_NWM) return area.msgnos.count() + 1;
  return area.msgnos.index_of(m.msgno);
}

// With positions, the fifth of 120 messages that answers the third, has replies at 7 and 9 and is
// followed by 11 gives " Msg  : 5 of 120 -3 +7 9 *11" (label "Msg", word "of"). With real numbers
// the front part reads " Msg  : #812 [120]" and the links are stored numbers.
std::string number_line(const Area& area, const ReaderMsg& m) {
  const bool real = CFG->real_msg_numbers != 0;
  // A message being written is counted too, so that its position, the count plus one, matches the
  // total: "121 of 121" in an area of 120.
  const uint32_t count = area.msgnos.count() + ((m.attr.word[1] & ATTR1_NWM) ? 1 : 0);
  char buf[96];
  if (real)
    std::snprintf(buf, sizeof buf, " %-5.5s: #%lu [%u]", LangText(LANG_LIST_COL_MSG),
                  static_cast<unsigned long>(m.msgno), count);
  else
    std::snprintf(buf, sizeof buf, " %-5.5s: %u %s %u", LangText(LANG_LIST_COL_MSG), shown_position(area, m),
                  LangText(LANG_WORD_OF), count);
  std::string line = buf;
  // A link shows as the stored number, or as its position: a message that
  // is not in the area has none and is left out.
  auto link = [&](uint32_t n) -> uint32_t { return real ? n : area.msgnos.index_of(n); };
  if (const uint32_t up = link(m.reply_to)) line += " -" + std::to_string(up);
  // Cleared when a reply is really shown, not when one is skipped, so the "+" stands before the
  // first visible reply.
  bool first = true;
  for (uint32_t r : m.replies) {
    const uint32_t shown = r ? link(r) : 0;
    if (!shown) continue;
    line += first ? " +" : " ";
    line += std::to_string(shown);
    first = false;
  }
  if (const uint32_t next = link(m.reply_next)) line += " *" + std::to_string(next);
  return line;
}

// Zero seconds means no date and gives an empty text. A negative length leaves the formatted date
// uncut.
std::string date_text(uint32_t seconds, int32_t length) {
  if (!seconds) return "";
  char buf[128] = "";
  format_time(buf, sizeof buf, LangText(LANG_DATE_TIME_FORMAT), unix_to_tm(seconds));
  std::string s = buf;
  if (length >= 0 && s.size() > static_cast<size_t>(length)) s.resize(static_cast<size_t>(length));
  return s;
}

bool is_file_message(const ReaderMsg& m) { return (m.attr.word[0] & (ATTR_ATT | ATTR_FRQ | ATTR_URQ)) != 0; }

}  // namespace

std::string AttachedFilePath(const char* word, bool written_here, const std::string& attach_dir) {
  std::string w = word ? word : "";
  if (w.empty()) return "";
  // A drive letter with a colon is enough, so "C:A.ZIP" without a backslash counts as well; the
  // other form starts with two backslashes.
  const bool dos_absolute = (w.size() >= 2 && std::isalpha(static_cast<unsigned char>(w[0])) && w[1] == ':') ||
                            w.rfind("\\\\", 0) == 0;
  if (written_here) {
    if (dos_absolute || w[0] == '/') return native_path(w);
    return make_pathname(attach_dir.c_str(), w.c_str());
  }
  // The colon separates like the slashes do, so "C:A.ZIP" and "C:\IN\A.ZIP" both give "A.ZIP". A
  // word that ends in a separator leaves an empty name and is refused below, as are the directory
  // names and wildcards, which name no single file.
  const size_t cut = w.find_last_of("/\\:");
  const std::string name = cut == std::string::npos ? w : w.substr(cut + 1);
  if (name.empty() || name == "." || name == ".." || name.find_first_of("*?") != std::string::npos) return "";
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7F) return "";
  return make_pathname(attach_dir.c_str(), name.c_str());
}

KMsgHeaderView::KMsgHeaderView() {
  window.row1 = 0;
  window.col1 = 0;
  window.window_attr = 0x70;
  window.border_attr = 0x71;
}

KMsgHeaderView::~KMsgHeaderView() { close(); }

void KMsgHeaderView::open() {
  // Set even when the box then fails to open, which is why is_open() asks the window too, and why
  // close() goes by this flag alone.
  open_flag = 1;
  window.open_box(row, col, height, width, border_type, border_colour, window_colour, -1);
}

void KMsgHeaderView::close() {
  if (!open_flag) return;
  open_flag = 0;
  window.close();
}

void KMsgHeaderView::set_msg(Area* a, ReaderMsg* m) {
  area = a;
  msg = m;
}

// The step numbers are shared with paint(): steps 4 and 12 to 14 are done there because they need
// the view or the screen. The area must have a driver, which is read without a test.
HeaderTexts BuildHeaderTexts(const Area& area, const ReaderMsg& m, int32_t w, int32_t border_type) {
  HeaderTexts t;
  const kmb_area& d = *area.driver;

  // 1. The border line.
  const int32_t set = border_type >= 0 && border_type <= 7 ? border_type : 5;
  // A border type outside 0 to 7 falls back to set 5. A negative width gives an empty rule.
  t.rule.assign(static_cast<size_t>(std::max(w, 0)), static_cast<char>(vid_border_sets[set][BS_TOP]));

  // Start-up resolves columns given from the right edge; one still
  // negative counts from this view's edge.
  auto column = [w](int32_t v) { return v < 0 ? std::max(w + v, 0) : v; };
  t.name_col = column(CFG->header_name_column);
  t.addr_col = column(CFG->header_addr_column);
  t.date_col = column(CFG->header_date_column);
  // Each field reaches to the start of the next one. With columns 8, 44 and -20 in a width of 80
  // the date column is 60, and the fields are 36, 16 and 20 wide. Columns out of order give a
  // negative width, which fit() turns into an empty text.
  const int32_t name_field = t.addr_col - t.name_col, addr_field = t.date_col - t.addr_col,
                date_field = w - t.date_col;

  // 2. From and to.
  t.from_rfc = m.from_header[0] != '\0';
  t.to_rfc = m.to_header[0] != '\0';
  t.from = fit(party_text(m.from_header, m.realfrom, m.ifrom, m.from_name), name_field + (t.from_rfc ? addr_field : 0));
  t.to = fit(party_text(m.to_header, m.realto, m.ito, m.to_name), name_field + (t.to_rfc ? addr_field : 0));
  // The RFC text runs on into the address field, so the address is held back unless the header
  // yielded neither a name nor an address.
  t.show_orig = !t.from_rfc || (!m.realfrom[0] && !m.ifrom[0]);
  t.show_dest = !t.to_rfc || (!m.realto[0] && !m.ito[0]);

  // 3. Area and echo id.
  const std::string desc = trim(d.description());
  // Setting 2 shows the board number for each area, 1 just for areas whose number is not 0, and
  // other values leave it out.
  const bool board = CFG->header_board_number == 2 || (CFG->header_board_number == 1 && d.board != 0);
  std::string area_text = board ? strprintf(" [%u] %s ", d.board, desc.c_str()) : " " + desc + " ";
  const AreaSettings* s = SettingsOf(area);
  t.area_text = trim_right(area_text) + " (" + address_text(d.aka, s ? s->aka.domain.c_str() : nullptr) + ") ";
  t.echo_text = m.area_echoid ? " " + d.echo_id() + " (" + m.area_echoid + ") " : " " + d.echo_id() + " ";

  // 5. Attributes, with the words a FLAGS line names.
  Attr shown = m.attr;
  // The merge works on a copy, so painting leaves the message's own attributes as they are.
  attr_merge(shown, m.kludge_flags);
  std::string attrs = attr_text(shown);
  if (w - t.addr_col >= 0 && attrs.size() > static_cast<size_t>(w - t.addr_col))
    attrs.resize(static_cast<size_t>(w - t.addr_col));

  // 6, 7. The number line with the attributes behind it.
  std::string line = number_line(area, m);
  // The attributes normally start here: with a name field of 36 that is column 44, the address
  // column when names start at column 8. A shorter number line is padded up to it. A longer one
  // pushes the attributes right, and if both do not fit, the number line gives way: 50 characters
  // with 36 of attributes in a width of 80 are cut to 43, plus one blank.
  const size_t p = static_cast<size_t>(std::max(name_field + 8, 0));
  if (line.size() > p) {
    if (line.size() + 1 + attrs.size() > static_cast<size_t>(std::max(w, 0))) {
      const int64_t keep = int64_t(w) - int64_t(attrs.size()) - 1;
      line.resize(static_cast<size_t>(std::max<int64_t>(keep, 0)));
      line = trim_right(line);
    }
    line += ' ';
  } else {
    line = fit(line, static_cast<int32_t>(p));
  }
  t.number_line = fit(line + attrs, w);

  // 8, 9. Addresses.
  t.orig = fit(m.orig.net != 0 ? address_text(m.orig, m.orig_domain) : "", addr_field);
  std::string dest_text;
  // The destination address is shown for net areas alone; elsewhere the field stays blank.
  if ((d.area_kind & AREA_NET) && m.dest.net != 0) {
    dest_text = address_text(m.dest, m.dest_domain);
    const ftn_addr& routed = m.dest_stored;
    // When the message is stored for another net or node than its real destination, that one
    // follows as net/node. The casts print 16-bit numbers above 32767 as positive.
    if (routed.net != 0 && (routed.net != m.dest.net || routed.node != m.dest.node))
      dest_text += strprintf(" %s %u/%u", LangText(LANG_WORD_VIA), static_cast<unsigned>(static_cast<uint16_t>(routed.net)),
                             static_cast<unsigned>(static_cast<uint16_t>(routed.node)));
  }
  t.dest = fit(dest_text, addr_field);

  // 10. Dates.
  t.written = fit(date_text(m.written, CFG->header_date_width), date_field);
  t.arrived = fit(date_text(m.arrived, CFG->header_date_width), date_field);

  // 11. Subject.
  t.subject_label = LangText(is_file_message(m) ? LANG_HEADER_FILE_LABEL : LANG_HEADER_SUBJ_LABEL);
  const int32_t label_len = static_cast<int32_t>(std::strlen(t.subject_label));
  // strnlen keeps the copy within 199 characters even if no terminator comes earlier. The subject
  // gets what the label leaves of the row.
  t.subject = fit(std::string(m.subject, strnlen(m.subject, 199)), w - label_len);
  return t;
}

void KMsgHeaderView::paint() {
  if (!is_open() || !msg || !area || !CFG) return;
  const ReaderMsg& m = *msg;
  // A colour of -1 stands for the window colour.
  auto colour = [&](int32_t c) { return c == -1 ? window_colour : c; };
  const int32_t border = colour(border_colour), text = colour(window_colour), title = colour(title_colour),
                high = colour(highlight_colour), from_c = colour(from_colour), to_c = colour(to_colour),
                subj_c = colour(subject_colour);
  const int32_t w = width;
  const HeaderTexts t = BuildHeaderTexts(*area, m, w, border_type);
  const std::string& rule = t.rule;
  const std::string& area_text = t.area_text;
  const std::string& echo_text = t.echo_text;
  const int32_t name_col = t.name_col, addr_col = t.addr_col, date_col = t.date_col;
  const char* label = t.subject_label;
  const int32_t label_len = static_cast<int32_t>(std::strlen(label));
  char buf[160];

  // 4. Marks.
  const bool bookmarked = m.msgno != 0 && area->bookmark == m.msgno;
  // Number 0 is excluded, so a message without a number never shows as bookmarked or marked.
  const bool marked = m.msgno != 0 && area->marks.index_of(m.msgno) != 0;

  // 12. Writing.
  const kwindow& win = window;
  const std::string one(1, rule.empty() ? ' ' : rule[0]);
  // The bottom rule goes first because the file sizes, the message size and the GIF name are later
  // written over it.
  win.print(5, 0, border, rule.c_str());
  win.print(0, 0, border, one.c_str());
  win.print(0, 1, title, area_text.c_str());
  // The echo text ends one column before the right border: 12 characters in a width of 80 start at
  // column 67. If the area text reaches that far, the echo text, printed later, covers its end.
  int32_t echo_col = w - static_cast<int32_t>(echo_text.size()) - 1;
  if (echo_col < 1) echo_col = 1;
  const int32_t run_from = 1 + static_cast<int32_t>(area_text.size());
  if (echo_col > run_from) win.print(0, run_from, border, rule.substr(0, static_cast<size_t>(echo_col - run_from)).c_str());
  win.print(0, echo_col, title, echo_text.c_str());
  // Printed last on this row, so a text that ran to the edge still ends in the border character.
  if (w >= 2) win.print(0, w - 1, border, one.c_str());

  win.print(1, 0, text, t.number_line.c_str());
  // Both marks overwrite parts of the number line just printed: column 5 is the last character of
  // the five-wide label, column 7 the blank after the colon.
  if (bookmarked) win.print(1, 5, high, std::string(1, static_cast<char>(kBookmarkMark)).c_str());
  if (marked) win.print(1, 7, high, std::string(1, static_cast<char>(kMarkedMark)).c_str());

  // In hit_flags, 1 marks a search hit in the sender, 2 in the recipient and 4 in the subject.
  const bool from_high = (m.hit_flags & 1) || (m.attr.word[1] & ATTR1_FMU) ||
                         ((m.attr.word[0] & ATTR_LOC) && CFG->highlight_local);
  const bool to_high = (m.hit_flags & 2) || (m.attr.word[1] & ATTR1_TOU);
  win.print(2, 0, text, LangText(LANG_HEADER_FROM_LABEL));
  win.print(2, name_col, from_high ? high : from_c, t.from.c_str());
  win.print(3, 0, text, LangText(LANG_HEADER_TO_LABEL));
  win.print(3, name_col, to_high ? high : to_c, t.to.c_str());
  if (t.show_orig) win.print(2, addr_col, from_c, t.orig.c_str());
  if (t.show_dest) win.print(3, addr_col, to_c, t.dest.c_str());
  win.print(2, date_col, from_c, t.written.c_str());
  win.print(3, date_col, to_c, t.arrived.c_str());
  win.print(4, 0, text, label);
  win.print(4, label_len, (m.hit_flags & 4) ? high : subj_c, t.subject.c_str());

  // 13. Sizes of attached files, each under its name.
  const int32_t size_mode = CFG->header_file_size;
  if ((m.attr.word[0] & ATTR_ATT) && (size_mode == 1 || size_mode == 2)) {
    const std::string dir = CFG->incoming_files.empty() ? CFG->home_dir : CFG->incoming_files;
    const bool here = (m.attr.word[0] & ATTR_LOC) != 0;
    const std::string subj(m.subject, strnlen(m.subject, sizeof m.subject));
    size_t i = 0;
    // Words are split at blanks, and `start` keeps the column of the word including a leading '^'.
    // In "a.zip ^b.zip" the sizes go to offsets 0 and 6 behind the label width.
    while (i < subj.size()) {
      while (i < subj.size() && subj[i] == ' ') ++i;
      if (i >= subj.size()) break;
      size_t start = i;
      while (i < subj.size() && subj[i] != ' ') ++i;
      std::string word = subj.substr(start, i - start);
      if (word[0] == '^') word.erase(0, 1);
      const std::string path = AttachedFilePath(word.c_str(), here, dir);
      // A word that names no file counts as size -1 and gets the "none" text.
      const int64_t size = path.empty() ? -1 : file_size(path.c_str());
      if (size < 0)
        std::snprintf(buf, sizeof buf, " %s ", LangText(LANG_DATE_NONE));
      else if (size_mode == 1)
        std::snprintf(buf, sizeof buf, " %lli ", static_cast<long long>(size));
      else
        std::snprintf(buf, sizeof buf, " %llik ", static_cast<long long>((size + 512) / 1024));
      win.print(5, label_len + static_cast<int32_t>(start), title, buf);
    }
  }

  // 14. Message size and GIF.
  if (CFG->header_msg_size != 0 && m.text && !posting_active) {
    const size_t length = std::strlen(m.text);
    // 1 shows bytes, 2 kilobytes rounded to the nearest (1600 bytes give "2k"), any other value
    // the line count.
    switch (CFG->header_msg_size) {
      case 1: std::snprintf(buf, sizeof buf, "%zu", length); break;
      case 2: std::snprintf(buf, sizeof buf, "%zuk", (length + 512) / 1024); break;
      default: std::snprintf(buf, sizeof buf, "%d", m.line_count); break;
    }
    win.print(5, 1, title, buf);
    if (m.gif_name[0]) {
      const std::string gif = "[GIF:" + std::string(m.gif_name, strnlen(m.gif_name, sizeof m.gif_name)) + "]";
      // Right-aligned with one border column left free; a name too long for the row starts at
      // column 0 and covers the size.
      const int32_t at = w - 1 - static_cast<int32_t>(gif.size());
      win.print(5, at < 0 ? 0 : at, title, gif.c_str());
    }
  }
}
