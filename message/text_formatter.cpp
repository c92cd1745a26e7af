#include "message/text_formatter.h"

#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <cstdio>
#include <cstring>
#include <new>
#include <algorithm>
#include <string>
#include <vector>

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/lang_text.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/attr.h"
#include "foundation/util/convert.h"
#include "foundation/util/hexdump.h"
#include "foundation/util/mem_alloc.h"
#include "foundation/util/strings.h"
#include "message/area_settings.h"
#include "message/body_colours.h"
#include "message/charset_xlat.h"
#include "message/control_lines.h"
#include "message/current_area.h"
#include "message/kludge_tables.h"
#include "message/line_list.h"
#include "message/quote_rule.h"
#include "message/reader_msg.h"
#include "msgbase/kmb_area.h"

using namespace line_type;

namespace {

constexpr unsigned char kCr = '\r';
constexpr unsigned char kLf = '\n';
constexpr unsigned char kTab = '\t';
constexpr unsigned char kSoftCr = 0x8D;
constexpr unsigned char kCtrlA = 0x01;
// The work buffer holds a line of the width and this much more.
constexpr size_t kLineSlack = 512;

bool is_white(unsigned char c) { return c <= ' '; }

bool contains(const std::string& text, const char* word) { return strifind(word, text.c_str()) != nullptr; }

// A control line's keyword (a leading "RFC" and one non-letter passed
// over) and its value (behind ':' or blanks, up to the next CR or LF).
void split_keyword(const unsigned char* p, std::string& keyword, std::string& value) {
  const char* s = reinterpret_cast<const char*>(p);
  if (strnicmpw("RFC", s, 3) == 0 && s[0] && s[1] && s[2]) {
    s += 3;
    const unsigned char c = static_cast<unsigned char>(*s);
    if (c && !((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) ++s;
  }
  const char* end = s;
  while (*end && *end != ' ' && *end != ':' && *end != '\r' && *end != '\n') ++end;
  keyword.assign(s, static_cast<size_t>(end - s));
  const char* v = *end == ':' ? end + 1 : end;
  while (*v == ' ') ++v;
  const char* stop = v;
  while (*stop && *stop != '\r' && *stop != '\n') ++stop;
  value.assign(v, static_cast<size_t>(stop - v));
}

class LineBuilder {
 public:
  LineBuilder(ReaderMsg& msg, int width, bool reflow, int store, const AreaSettings& settings)
      : msg_(msg),
        width_(width < 1 ? 1 : width),
        reflow_(reflow),
        store_(store),
        requote_(settings.quotewrap != 0),
        header_block_(settings.rfcplain != 0),
        import_set_(settings.xlatimport),
        text_length_(msg.text ? std::strlen(msg.text) : 0),
        carver_(text_length_) {
    rule_.quotechars = settings.quotechars;
    rule_.show_soft_cr = CFG && CFG->show_soft_cr;
    soft_shown_ = rule_.show_soft_cr;
    tab_ = CFG ? CFG->tab_width : 4;
    local_set_ = CFG ? CFG->xlat_local : "IBMPC";
    composed_ = GetEscapeTable(EscapeKind::Composed);
    i51_ = GetEscapeTable(EscapeKind::I51);
    mnemonic_ = GetEscapeTable(EscapeKind::Mnemonic);
    qp_ = CfgEqualNoCase(import_set_.c_str(), "LATIN1QP");
  }
  ~LineBuilder() = default;
  LineBuilder(const LineBuilder&) = delete;
  LineBuilder& operator=(const LineBuilder&) = delete;

  void run();

  uint32_t level() const { return level_; }
  bool qp() const { return qp_; }
  Line* last() const { return last_; }
  // The lines whose text holds an '@', in list order.
  const std::vector<const Line*>& marked() const { return marked_; }

 private:
  enum class End { kText, kHard, kFull };

  void choose_area_charset();
  bool load(const char* from, const char* name);
  void examine_control(const unsigned char* keyword_at, bool rfc_only);
  void start_line();
  End fill();
  bool try_join();
  void finish_hard_end();
  void wrap();
  void store_text(Line* line);
  void header_block(Line* empty_line);

  bool emit(unsigned char c);
  bool emit_translated(unsigned char c);
  void blank();
  void tab();
  void skip_line_noise();

  ReaderMsg& msg_;
  const int width_;
  const bool reflow_;
  const int store_;
  const bool requote_;
  const bool header_block_;
  const std::string import_set_;
  const size_t text_length_;
  // The message's lines, records and texts, come from a few blocks.
  LineCarver carver_;
  QuoteRule rule_;
  bool soft_shown_ = false;
  int tab_ = 4;
  std::string local_set_;
  const EscapeTable* composed_ = nullptr;
  const EscapeTable* i51_ = nullptr;
  const EscapeTable* mnemonic_ = nullptr;
  const XlatTable* table_ = nullptr;
  uint32_t level_ = 0;
  bool qp_ = false;
  bool settled_by_content_type_ = false;

  const unsigned char* p_ = nullptr;
  const unsigned char* start_ = nullptr;
  const unsigned char* end_ = nullptr;  // the NUL ending the text
  bool any_at_ = false;                 // the text holds an '@'
  Line* last_ = nullptr;

  // The paragraph.
  bool continuing_ = false;  // a wrapped paragraph goes on
  bool quote_mode_ = false;
  bool pending_requote_ = false;
  char prefix_[kMaxQuotePrefix + 1] = {};
  size_t last_prefix_len_ = 0;  // of the last quote prefix taken; wrap points lie behind it
  char prev_first2_[2] = {};
  bool saw_empty_line_ = false;

  // The line being built, in the room behind its record.
  char* buf_ = nullptr;
  size_t cap_ = 0;
  size_t n_ = 0;
  int cols_ = 0;
  uint32_t type_ = 0;
  const unsigned char* wrap_resume_ = nullptr;
  size_t wrap_out_ = 0;

  std::vector<const Line*> marked_;
};

bool LineBuilder::load(const char* from, const char* name) {
  const uint32_t level = LoadXlatTable(from, local_set_.c_str());
  if (level == 0) return false;
  table_ = CurrentXlatTable();
  level_ = level;
  strxcpy(msg_.charset, name, sizeof msg_.charset);
  msg_.charset_level = level;
  return true;
}

void LineBuilder::choose_area_charset() {
  if (!store_) return;
  if (CfgEqualNoCase(import_set_.c_str(), local_set_.c_str())) return;
  strxcpy(msg_.charset, import_set_.c_str(), sizeof msg_.charset);
  const uint32_t level = LoadXlatTable(import_set_.c_str(), local_set_.c_str());
  msg_.charset_level = level;
  level_ = level;
  if (level) table_ = CurrentXlatTable();
}

void LineBuilder::examine_control(const unsigned char* keyword_at, bool rfc_only) {
  std::string keyword, value;
  split_keyword(keyword_at, keyword, value);
  const char* k = keyword.c_str();
  const auto is = [&](const char* name) { return CfgEqualNoCase(k, name); };
  if (!rfc_only && is("I51")) {
    load("LATIN-1", "LATIN-1");
  } else if (!rfc_only && (is("CHRS") || is("CHARSET"))) {
    if (contains(value, "LATIN1QP")) {
      qp_ = true;
      load("LATIN-1", "LATIN-1");
    } else {
      load(value.c_str(), value.c_str());
    }
  } else if (is("Content-Type")) {
    if (contains(value, "iso-8859-1")) {
      load("LATIN-1", "LATIN-1");
      settled_by_content_type_ = true;
    }
  } else if (is("Content-Transfer-Encoding")) {
    if (contains(value, "quoted-printable")) {
      qp_ = true;
      msg_.charset_flags |= MSG_CHARSET_QP;
      if (strifind("LATIN-1", msg_.charset)) load("LATIN-1", "LATIN1QP");
    }
  } else if (is("X-Charset")) {
    if (!settled_by_content_type_) {
      if (contains(value, "8859-1") || contains(value, "Latin1"))
        load("LATIN-1", "LATIN-1");
      else
        load(local_set_.c_str(), local_set_.c_str());
    }
  } else if (is("X-Char-Esc")) {
    if (!settled_by_content_type_) msg_.charset_flags |= MSG_CHARSET_ESC;
  }
}

bool LineBuilder::emit(unsigned char c) {
  // Nothing a received text holds may outgrow the buffer: the line ends
  // here and the text wraps, whatever tab size or escape made it so long.
  if (n_ + 2 > cap_) return false;
  buf_[n_++] = static_cast<char>(c);
  ++cols_;
  return true;
}

bool LineBuilder::emit_translated(unsigned char c) {
  if (table_ && (level_ & 3)) {
    const int k = table_->count[c];
    if (n_ + static_cast<size_t>(k) + 1 > cap_) return false;
    for (int i = 0; i < k; ++i) emit(table_->bytes[c][i]);
    return true;
  }
  return emit(c);
}

void LineBuilder::blank() {
  if (static_cast<size_t>(cols_) >= last_prefix_len_) {
    wrap_resume_ = p_;
    wrap_out_ = n_;
  }
  emit(' ');
}

void LineBuilder::tab() {
  int n = tab_ > 0 ? tab_ - cols_ % tab_ : 1;
  // A tab fills at most to the width: a huge tab size wraps the line.
  if (n > width_ - cols_) n = width_ - cols_;
  if (n < 1) n = 1;
  while (n-- > 0 && emit(' ')) {
  }
}

void LineBuilder::skip_line_noise() {
  while (*p_ == kLf || (*p_ == kSoftCr && !soft_shown_)) ++p_;
}

void LineBuilder::start_line() {
  n_ = 0;
  cols_ = 0;
  type_ = 0;
  wrap_resume_ = nullptr;
  wrap_out_ = 0;
  if (pending_requote_) {
    pending_requote_ = false;
    for (const char* q = prefix_; *q; ++q) emit(static_cast<unsigned char>(*q));
    skip_line_noise();
    type_ |= LINE_QUOT | LINE_TXT;
  }
  if (!continuing_) {
    if (*p_ == kCtrlA) {
      type_ |= LINE_TXT;
      quote_mode_ = false;
      if (store_) examine_control(p_ + 1, false);
    } else if (rule_.is_quote(reinterpret_cast<const char*>(p_))) {
      quote_mode_ = true;
      type_ |= LINE_QUOT | LINE_TXT;
      last_prefix_len_ = rule_.prefix(reinterpret_cast<const char*>(p_), prefix_);
    } else {
      quote_mode_ = false;
    }
  }
}

bool LineBuilder::try_join() {
  if (!continuing_) return false;
  if (quote_mode_) {
    if (*p_ == kCr || !*p_) {
      quote_mode_ = false;
      return false;
    }
    char next[kMaxQuotePrefix + 1];
    size_t span = 0;
    rule_.prefix(reinterpret_cast<const char*>(p_), next, &span);
    if (!next[0] || !rule_.same_prefix(next, prefix_) ||
        rule_.is_quote(reinterpret_cast<const char*>(p_ + span)))
      return false;
    p_ += span;
    if (*p_ != ' ' && !(n_ > 0 && buf_[n_ - 1] == ' ')) blank();
    return true;
  }
  if (!reflow_) return false;
  const unsigned char* q = p_;
  while (*q == ' ') ++q;
  if (!*q || *q == kCr) return false;
  const char* t = reinterpret_cast<const char*>(p_);
  if (rule_.is_quote(t) || *p_ == kCtrlA) return false;
  if (p_[0] && p_[0] == p_[1] && p_[1] == p_[2]) return false;
  if (std::strncmp(t, " * Origin: ", 11) == 0 || std::strncmp(t, "SEEN-BY:", 8) == 0) return false;
  if (p_[0] && p_[1] && static_cast<char>(p_[0]) == prev_first2_[0] && static_cast<char>(p_[1]) == prev_first2_[1])
    return false;
  p_ = q;
  if (*p_ != kTab && !(n_ > 0 && buf_[n_ - 1] == ' ')) blank();
  return true;
}

void LineBuilder::finish_hard_end() { skip_line_noise(); }

// The bytes fill() looks at one by one; every other byte is text.
struct SpecialBytes {
  bool is[256] = {};
  SpecialBytes() {
    for (unsigned char c : {0x00, 0x01, 0x02, 0x1D, 0x0A, 0x0D, 0x09, 0x20, 0x3D, 0x8D}) is[c] = true;
  }
};
const SpecialBytes kSpecial;

// Eight text bytes at a time. The word tests below read the bytes in
// memory order from the lowest bit up.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "byte order of the word tests");
constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

// True when some byte of `x` is below `n` (n at most 128).
constexpr bool any_below(uint64_t x, uint64_t n) { return ((x - kOnes * n) & ~x & kHighs) != 0; }

// True when one of the eight bytes may be special other than a blank: a
// control byte, '=' or 0x8D (a few control bytes that are plain text are
// taken one by one as well).
constexpr bool may_hold_special(uint64_t x) {
  return any_below(x, 0x20) || any_below(x ^ (kOnes * '='), 1) || any_below(x ^ (kOnes * 0x8D), 1);
}


// The offset of the first byte among the `n` at `p` that fill() must look
// at (kSpecial, a blank aside), or `n` when there is none. Sixteen bytes
// are tested at once for anything that may be special (a control byte,
// '=' or 0x8D); only those candidates are looked up.
size_t first_special(const unsigned char* p, size_t n) {
  size_t i = 0;
#ifdef __SSE2__
  const __m128i ctl_top = _mm_set1_epi8(0x1F);
  const __m128i equals = _mm_set1_epi8('=');
  const __m128i soft_cr = _mm_set1_epi8(static_cast<char>(kSoftCr));
  for (; i + 16 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    const __m128i ctl = _mm_cmpeq_epi8(_mm_min_epu8(x, ctl_top), x);
    unsigned m = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(ctl, _mm_or_si128(_mm_cmpeq_epi8(x, equals), _mm_cmpeq_epi8(x, soft_cr)))));
    for (; m; m &= m - 1) {
      const size_t at = i + static_cast<size_t>(__builtin_ctz(m));
      if (kSpecial.is[p[at]]) return at;
    }
  }
#endif
  for (; i + 8 <= n; i += 8) {
    uint64_t x;
    std::memcpy(&x, p + i, sizeof x);
    if (!may_hold_special(x)) continue;
    for (size_t k = i; k < i + 8; ++k)
      if (kSpecial.is[p[k]] && p[k] != ' ') return k;
  }
  for (; i < n; ++i)
    if (kSpecial.is[p[i]] && p[i] != ' ') return i;
  return n;
}

LineBuilder::End LineBuilder::fill() {
  for (;;) {
    // A run of plain text and blanks: every byte is one column (or its
    // table entry's bytes), and the line holds at most width + 2 of them,
    // far below the buffer's size. Blanks are taken here too (as blank()
    // takes them): a word is only a few bytes, and leaving the run at each
    // one cost more than the text itself.
    {
      // Locals: the stores into the line would otherwise make the compiler
      // reload the members at every byte.
      const unsigned char* p = p_;
      char* const buf = buf_;
      char* out = buf + n_;
      int cols = cols_;
      const int width = width_;
      const size_t wrap_from = last_prefix_len_;
      const unsigned char* resume = wrap_resume_;
      size_t resume_out = wrap_out_;
      // A blank read at `at` for column `col` and written at `written`:
      // the wrap point, once past the quote prefix.
      const auto blank_at = [&](const unsigned char* at, int col, const char* written) {
        if (static_cast<size_t>(col) >= wrap_from) {
          resume = at;
          resume_out = static_cast<size_t>(written - buf);
        }
      };
      if (table_ && (level_ & 3)) {
        const XlatTable& t = *table_;
        while (cols < width) {
          const unsigned char c = *p;
          if (kSpecial.is[c]) {
            if (c != ' ') break;
            blank_at(p, cols, out);
            *out++ = ' ';
            ++cols;
            ++p;
            continue;
          }
          ++p;
          for (int i = 0; i < t.count[c]; ++i) *out++ = static_cast<char>(t.bytes[c][i]);
          cols += t.count[c];
        }
      } else {
        // The run up to the next special byte other than a blank is copied
        // at once, as far as the line has room, with its last blank past
        // the quote prefix as the wrap point (an earlier one would be
        // passed over by it anyway).
        const unsigned char* const end = end_;
        while (cols < width) {
          const size_t lim = std::min(static_cast<size_t>(width - cols), static_cast<size_t>(end - p));
          if (lim == 0) break;
          const size_t k = first_special(p, lim);
          if (k) {
            std::memcpy(out, p, k);
            const size_t from = wrap_from > static_cast<size_t>(cols) ? wrap_from - static_cast<size_t>(cols) : 0;
            if (from < k)
              if (const void* b = memrchr(p + from, ' ', k - from)) {
                const size_t at = static_cast<size_t>(static_cast<const unsigned char*>(b) - p);
                blank_at(p + at, cols + static_cast<int>(at), out + at);
              }
            p += k;
            out += k;
            cols += static_cast<int>(k);
          }
          if (k < lim) break;
        }
      }
      p_ = p;
      n_ = static_cast<size_t>(out - buf);
      cols_ = cols;
      wrap_resume_ = resume;
      wrap_out_ = resume_out;
    }
    if (!*p_) return End::kText;
    if (cols_ >= width_) return End::kFull;
    const unsigned char c = *p_;
    switch (c) {
      case kCtrlA:
        if (!emit(c)) return End::kFull;
        ++p_;
        break;
      case 0x02:
      case 0x1D: {
        const EscapeTable* esc = c == 0x02 ? i51_ : mnemonic_;
        if (!esc || !p_[1]) {
          ++p_;
          break;
        }
        const EscapeTable::Entry* e = p_[2] ? esc->find(p_[1], p_[2]) : nullptr;
        if (!e) {
          p_ += 2;
          break;
        }
        size_t k = 0;
        while (k < 3 && e->out[k]) ++k;
        if (n_ + k + 1 > cap_) return End::kFull;
        for (size_t i = 0; i < k; ++i) emit(e->out[i]);
        p_ += 3;
        break;
      }
      case kLf:
        ++p_;
        break;
      case kCr:
        ++p_;
        finish_hard_end();
        if (try_join()) break;
        return End::kHard;
      case kTab:
        ++p_;
        tab();
        break;
      case ' ':
        blank();
        ++p_;
        break;
      case '=':
        if (qp_) {
          const int hi = p_[1] ? hex_digit_value(static_cast<char>(p_[1])) : -1;
          const int lo = hi >= 0 && p_[2] ? hex_digit_value(static_cast<char>(p_[2])) : -1;
          if (hi >= 0 && lo >= 0) {
            const unsigned char b = static_cast<unsigned char>(hi * 16 + lo);
            p_ += 3;
            if (b == kTab) {
              tab();
            } else if (b == kCr) {
              finish_hard_end();
              if (try_join()) break;
              return End::kHard;
            } else if (!emit_translated(b)) {
              p_ -= 3;
              return End::kFull;
            }
            break;
          }
          if (p_[1] == kCr || p_[1] == kLf) {
            ++p_;
            while (*p_ == kCr || *p_ == kLf) ++p_;
            break;
          }
        }
        if (!emit_translated(c)) return End::kFull;
        ++p_;
        break;
      case kSoftCr:
        if (soft_shown_) {
          if (!emit_translated(c)) return End::kFull;
          ++p_;
          break;
        }
        if (composed_ && p_ > start_ && !is_white(p_[-1]) && p_[1] && !is_white(p_[1]) && n_ > 0) {
          if (const EscapeTable::Entry* e = composed_->find(p_[-1], p_[1])) {
            if (n_ + 3 > cap_) return End::kFull;
            if (e->out[0]) buf_[n_ - 1] = static_cast<char>(e->out[0]);
            if (e->out[1]) emit(e->out[1]);
            if (e->out[2]) emit(e->out[2]);
            p_ += 2;
            break;
          }
          ++p_;
          break;
        }
        ++p_;
        if (quote_mode_) {
          finish_hard_end();
          if (try_join()) break;
          return End::kHard;
        }
        break;
      default:
        if (!emit_translated(c)) return End::kFull;
        ++p_;
        break;
    }
  }
}

void LineBuilder::wrap() {
  type_ |= LINE_WRAP;
  continuing_ = true;
  // Requoting needs room for text behind the prefix: a prefix as wide as
  // the line would give lines that hold nothing but the prefix, for ever.
  if (quote_mode_ && requote_ && std::strlen(prefix_) < static_cast<size_t>(width_)) pending_requote_ = true;
  const unsigned char last = n_ > 0 ? static_cast<unsigned char>(buf_[n_ - 1]) : 0;
  if (soft_shown_) {
    while (*p_ == kLf || *p_ == kSoftCr) ++p_;
    if (last == ' ' || last == kSoftCr || *p_ == ' ' || *p_ == kSoftCr) {
      while (*p_ == ' ' || *p_ == kSoftCr) ++p_;
      return;
    }
  } else {
    while (*p_ == kLf) ++p_;
    if (last == ' ' || *p_ == ' ') {
      while (*p_ == ' ') ++p_;
      return;
    }
  }
  if (wrap_resume_) {
    n_ = wrap_out_;
    p_ = wrap_resume_;
    if (*p_ == ' ') ++p_;
  }
}

void LineBuilder::store_text(Line* line) {
  buf_[n_] = '\0';
  carver_.finish_text(line, buf_, n_);
  // Noted while the text is at hand, so indexing need not read every line
  // again to look for "@position".
  if (any_at_ && line->txt && std::memchr(buf_, '@', n_)) marked_.push_back(line);
  prev_first2_[0] = n_ > 0 ? buf_[0] : '\0';
  prev_first2_[1] = n_ > 1 ? buf_[1] : '\0';
  if ((type_ & LINE_QUOT) && !rule_.is_quote(buf_)) type_ &= ~LINE_QUOT;
  line->type = type_;
  line->color = BodyColour((type_ & LINE_QUOT) ? SLOT_QUOTE : SLOT_WINDOW);
}

// A body that begins with RFC headers ended by an empty line: the headers
// become kludge lines, unknown ones hidden. The block counts only when every
// line up to the empty line is a header; a first line of ordinary text (or
// one that merely looks like a header) leaves every line as it is and no
// value is taken from them.
void LineBuilder::header_block(Line* empty_line) {
  if (!header_block_ || !msg_.line_list) return;
  {
    ReaderMsg scratch;
    bool any = false;
    for (Line* l = msg_.line_list; l && l != empty_line; l = l->next) {
      if (l->txt[0] == kCtrlA) continue;
      if (l->txt[0] == ' ' || l->txt[0] == '\t') {
        if (!any) return;
        continue;
      }
      if (ClassifyKludge(scratch, nullptr, l->txt, 0, KLUDGE_GROUP_RFC) == KLUDGE_NONE) return;
      any = true;
      while ((l->type & LINE_WRAP) && l->next && l->next != empty_line) l = l->next;
    }
    if (!any) return;
  }
  const int32_t kludge_colour = BodyColour(SLOT_KLUDGE);
  for (Line* l = msg_.line_list; l && l != empty_line;) {
    if (l->txt[0] == kCtrlA) {
      l = l->next;
      continue;
    }
    const uint32_t r = ClassifyKludge(msg_, l, l->txt, store_, KLUDGE_GROUP_RFC);
    if (std::strchr(l->txt, ' ')) {
      if (store_) examine_control(reinterpret_cast<const unsigned char*>(l->txt), true);
    }
    if (r == KLUDGE_UNKNOWN_COLON) l->type |= LINE_HIDD;
    l->color = kludge_colour;
    const uint32_t bits = l->type & (LINE_KLUD | LINE_HIDD);
    Line* n = l;
    while ((n->type & LINE_WRAP) && n->next && n->next != empty_line) n = n->next;
    while (n->next && n->next != empty_line && (n->next->txt[0] == ' ' || n->next->txt[0] == '\t')) {
      n = n->next;
      n->type |= bits;
      n->color = kludge_colour;
      while ((n->type & LINE_WRAP) && n->next && n->next != empty_line) n = n->next;
    }
    l = n->next;
  }
  empty_line->type |= LINE_KLUD;
  empty_line->color = kludge_colour;
}

void LineBuilder::run() {
  start_ = p_ = reinterpret_cast<const unsigned char*>(msg_.text);
  end_ = start_ + text_length_;
  // Only a text that holds an '@' has lines to note for "@position".
  any_at_ = std::memchr(start_, '@', text_length_) != nullptr;
  choose_area_charset();
  skip_line_noise();
  if (!*p_) return;
  cap_ = static_cast<size_t>(width_) + kLineSlack;
  while (*p_) {
    // A record with the room its text is built in.
    Line* line = carver_.new_line_with_room(cap_, &buf_);
    if (!line) return;
    if (last_) {
      InsertLine(line, last_, 1);
    } else {
      msg_.line_list = line;
    }
    last_ = line;
    start_line();
    const End end = fill();
    if (end == End::kFull) {
      if (*p_ == kCr) {
        ++p_;
        finish_hard_end();
        type_ |= LINE_TXT;
        continuing_ = false;
      } else if (*p_) {
        wrap();
      } else {
        type_ |= LINE_TXT;
      }
    } else {
      type_ |= LINE_TXT;
      continuing_ = false;
    }
    store_text(line);
    if (!saw_empty_line_ && line->txt && !line->txt[0]) {
      saw_empty_line_ = true;
      header_block(line);
    }
  }
}

// The hex-dump display of a message: the driver's diagnostic lines and the
// stored text byte by byte.
void build_hex_dump(ReaderMsg& msg, Area& area) {
  ShowInfoWindow(LangText(LANG_HEXDUMP_WAIT));
  kmsg_free_text(msg.text);
  msg.text = nullptr;
  InstallDumpLineBuilder();
  Line* head = nullptr;
  Line* last = area.driver->make_dump_msg(&head, &msg);
  if (head) msg.line_list = FirstLine(head);
  if (last && msg.text) {
    last = AddLine(last, "");
    last = AddLine(last, LangText(LANG_HEXDUMP_TEXT));
    last = AddLine(last, "");
    const uint32_t type = area.driver->msgbase_type;
    const size_t base = (type & (MT_OPUS | MT_FTS1)) ? 190 : 0;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(msg.text);
    const size_t n = std::strlen(msg.text);
    for (size_t at = 0; at < n; at += 16) {
      char head_text[16];
      std::snprintf(head_text, sizeof head_text, "%04X   ", static_cast<unsigned>(base + at));
      const std::string line = head_text + hex_dump_line(p + at, n - at < 16 ? n - at : 16, nullptr, kHexDumpBytes);
      last = AddLine(last, line.c_str());
    }
  }
  ShowInfoWindow(nullptr);
}

template <size_t N>
void translate_field(char (&field)[N], uint32_t level, bool qp) {
  char out[N];
  XlatStr(out, sizeof out, field, level, CurrentXlatTable(), qp);
  std::memcpy(field, out, N);
}

// Removes every "@position" from `text`; true when one was there.
bool remove_position_marks(char* text) {
  bool removed = false;
  static const char kMark[] = "@position";
  while (char* at = strfind(kMark, text)) {
    std::memmove(at, at + sizeof kMark - 1, std::strlen(at + sizeof kMark - 1) + 1);
    removed = true;
  }
  return removed;
}

bool is_blank_line(const Line* l) { return !l->txt || strisblank(l->txt); }

std::string trimmed_prefix(const QuoteRule& rule, const char* text) {
  char prefix[kMaxQuotePrefix + 1];
  rule.prefix(text, prefix);
  std::string s = strskipws(prefix);
  strtrim(s);
  return s;
}

bool has_letter(const char* text) {
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
    if ((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z')) return true;
  return false;
}

// BuildLineIndex; `marked`, when given, lists in order every line of the
// list whose text holds an '@' (lines added since hold none).
void index_lines(ReaderMsg& msg, int show_hidden, int show_kludges, int show_quotes,
                 const std::vector<const Line*>* marked);

}  // namespace

void FormatLines(ReaderMsg& msg, int width, Area* area) {
  Area* a = area ? area : AA;
  TextAreaScope scope(a);
  msg.fmt_width = width;
  FreeMsgLines(msg);
  const bool reflow = width < 0;
  if (width < 0) width = -width;
  const int store = (msg.attr.word[1] & ATTR1_TOU) ? 0 : 1;
  if (a && (a->driver->default_attr.word[1] & ATTR1_HEX)) {
    build_hex_dump(msg, *a);
    BuildLineIndex(msg, -1, -1, -1);
    return;
  }
  if (!msg.text) {
    BuildLineIndex(msg, -1, -1, -1);
    return;
  }
  mem_check(msg.text, __FILE__, __LINE__);
  const AreaSettings& settings = CurrentSettings();
  LineBuilder builder(msg, width, reflow, store, settings);
  builder.run();
  const uint32_t level = builder.level();
  const bool qp = builder.qp();
  ScanControlLines(msg, store, builder.last());
  translate_field(msg.realfrom, level, qp);
  translate_field(msg.realto, level, qp);
  translate_field(msg.from_name, level, qp);
  translate_field(msg.to_name, level, qp);
  if (!(msg.attr.word[0] & (ATTR_ATT | ATTR_FRQ | ATTR_URQ))) translate_field(msg.subject, level, qp);
  index_lines(msg, -1, -1, -1, &builder.marked());
}

void BuildLineIndex(ReaderMsg& msg, int show_hidden, int show_kludges, int show_quotes) {
  index_lines(msg, show_hidden, show_kludges, show_quotes, nullptr);
}

namespace {

void index_lines(ReaderMsg& msg, int show_hidden, int show_kludges, int show_quotes,
                 const std::vector<const Line*>* marked) {
  const AreaSettings& settings = CurrentSettings();
  if (show_hidden < 0) show_hidden = settings.viewhidden;
  if (show_kludges < 0) show_kludges = settings.viewkludge;
  if (show_quotes < 0) show_quotes = settings.viewquote;
  plain_free(msg.line_index);
  msg.line_index = nullptr;
  msg.line_count = 0;
  const QuoteRule rule = QuoteRule::Current();
  const bool spacing = CFG && CFG->quote_blank_lines;
  // One walk: the markers and the quote spacing change the list, and each
  // line is indexed (or not) as it is passed.
  std::vector<Line*> shown;
  bool in_run = false;
  bool run_shown = false;
  std::string run_prefix;
  size_t next_marked = 0;
  for (Line* l = msg.line_list; l; l = l->next) {
    bool has_at;
    if (marked) {
      has_at = next_marked < marked->size() && (*marked)[next_marked] == l;
      if (has_at) ++next_marked;
    } else {
      has_at = l->txt && std::strchr(l->txt, '@');
    }
    if (has_at && !(l->type & LINE_QUOT) && l->next && remove_position_marks(l->txt) &&
        (msg.attr.word[1] & ATTR1_POS))
      l->type |= LINE_POSI;
    if (spacing && l->next) {
      const bool a = (l->type & LINE_QUOT) != 0;
      const bool b = (l->next->type & LINE_QUOT) != 0;
      // An empty line goes between quoted and other text only where none
      // stands on either side, so a list indexed twice (or saved and read
      // again) does not grow a further empty line each time.
      if (a != b && !is_blank_line(l) && !is_blank_line(l->next)) AddLine(l, "");
    }
    if (l->type & LINE_KLUD) {
      in_run = false;
      if (show_kludges) shown.push_back(l);
      continue;
    }
    if (l->type & LINE_HIDD) {
      in_run = false;
      if (show_hidden) shown.push_back(l);
      continue;
    }
    if ((l->type & LINE_QUOT) && !show_quotes) {
      const std::string prefix = trimmed_prefix(rule, l->txt);
      if (!in_run || prefix != run_prefix) {
        in_run = true;
        run_shown = false;
        run_prefix = prefix;
      }
      if (!run_shown) {
        char raw[kMaxQuotePrefix + 1];
        size_t span = 0;
        rule.prefix(l->txt, raw, &span);
        if (has_letter(l->txt + span)) {
          run_shown = true;
          shown.push_back(l);
        }
      }
      continue;
    }
    in_run = false;
    shown.push_back(l);
  }
  msg.line_index = static_cast<Line**>(plain_calloc(shown.size() + 2, sizeof(Line*), __FILE__, __LINE__));
  std::copy(shown.begin(), shown.end(), msg.line_index);
  msg.line_index[shown.size()] = nullptr;
  msg.line_count = static_cast<int32_t>(shown.size());
}

}  // namespace
