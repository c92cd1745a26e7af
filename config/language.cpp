#include "config/language.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "config/area_defs.h"
#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/kestro_cfg.h"
#include "config/source_stamps.h"
#include "foundation/ui/kkbd.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/crc.h"
#include "foundation/util/dates.h"
#include "foundation/util/kdir.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/replace_file.h"
#include "foundation/util/store_io.h"
#include "foundation/util/strings.h"
#include "foundation/util/sysversion.h"
#include "foundation/util/text_lines.h"

LangStrings* LANG = nullptr;

namespace {

// The slots whose texts only the bounded time formatter reads.
bool is_time_format_slot(int slot) {
  return slot == LANG_DATE_TIME_FORMAT || slot == LANG_DATE_FORMAT || slot == LANG_TIME_FORMAT_SHORT ||
         slot == LANG_TIME_FORMAT;
}

// The ids ordered by keyword hash, for the look-up and the compiled file.
struct SortedId {
  uint16_t crc;
  int slot;
};

const std::vector<SortedId>& sorted_ids() {
  static const std::vector<SortedId> ids = [] {
    std::vector<SortedId> v;
    v.reserve(kLangIds);
    for (const LangIdEntry& e : kLangIdTable) v.push_back(SortedId{keyword_hash(e.name), e.slot});
    std::sort(v.begin(), v.end(), [](const SortedId& a, const SortedId& b) { return a.crc < b.crc; });
    return v;
  }();
  return ids;
}

const char* default_text(int slot) {
  static const std::array<const char*, kLangSlots> texts = [] {
    std::array<const char*, kLangSlots> t{};
    t.fill("");
    for (const LangIdEntry& e : kLangIdTable) t[e.slot] = e.text;
    return t;
  }();
  return slot >= 0 && slot < kLangSlots ? texts[slot] : "";
}

// ---- printf conversions --------------------------------------------------------

// Skips the digits of a field width or precision; true when their value
// is above kLangFieldMost.
bool skip_field_number(const char*& p) {
  uint32_t value = 0;
  bool above = false;
  for (; *p >= '0' && *p <= '9'; ++p) {
    value = value * 10 + static_cast<uint32_t>(*p - '0');
    if (value > static_cast<uint32_t>(kLangFieldMost)) {
      above = true;
      value = kLangFieldMost;
    }
  }
  return above;
}

// The arguments a printf format takes, one letter per argument ('i' int,
// 'u' unsigned, 'f' double, 'c' character, 's' text, 'p' pointer, 'n' a
// count written back), each after its length modifier. False when the
// format holds something that is no complete conversion. `too_wide` is set
// when a field width or precision is above kLangFieldMost.
bool conversion_signature(const char* text, std::string& sig, bool& too_wide) {
  sig.clear();
  too_wide = false;
  for (const char* p = text; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0'", *p)) ++p;
    if (*p == '*') {
      sig += 'i';
      ++p;
    } else {
      too_wide |= skip_field_number(p);
    }
    if (*p == '.') {
      ++p;
      if (*p == '*') {
        sig += 'i';
        ++p;
      } else {
        too_wide |= skip_field_number(p);
      }
    }
    std::string length;
    while (*p && std::strchr("hlLqjzt", *p)) length += *p++;
    char kind;
    switch (*p) {
      case 'd': case 'i': kind = 'i'; break;
      case 'u': case 'o': case 'x': case 'X': kind = 'u'; break;
      case 'e': case 'E': case 'f': case 'F': case 'g': case 'G': case 'a': case 'A': kind = 'f'; break;
      case 'c': kind = 'c'; break;
      case 's': kind = 's'; break;
      case 'p': kind = 'p'; break;
      case 'n': kind = 'n'; break;
      default: return false;  // the end of the text, or no conversion
    }
    sig += length;
    sig += kind;
  }
  return true;
}

// ---- the language line ---------------------------------------------------------

enum class LineResult { ignored, taken, unknown, refused, too_wide };

struct LineOutcome {
  LineResult result = LineResult::ignored;
  std::string shown;  // the line from its identifier on, for reports
};

// Handles one line of a language file (changed in place).
LineOutcome language_line(char* line) {
  LineOutcome out;
  char* p = line;
  while (*p >= 1 && static_cast<unsigned char>(*p) <= 32) ++p;
  const unsigned char first = static_cast<unsigned char>(*p);
  if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z'))) return out;
  strtrim(p);
  out.shown = p;
  char* id = p;
  while (static_cast<unsigned char>(*p) > 32) ++p;
  if (*p) *p++ = '\0';
  while (*p == ' ' || *p == '\t') ++p;
  // Quotes first, escapes after: a quote written as \" is part of the text
  // and must not be taken for the pair around it.
  strunquote(p);
  char* w = p;
  for (const char* r = p; *r; ++r) {
    if (r[0] == '\\' && (r[1] == 'n' || r[1] == 'r' || r[1] == '"')) {
      *w++ = r[1] == 'n' ? '\n' : r[1] == 'r' ? '\r' : '"';
      ++r;
    } else {
      *w++ = *r;
    }
  }
  *w = '\0';
  switch (SetLangString(keyword_hash(id), p)) {
    case 0: out.result = LineResult::taken; break;
    case -1: out.result = LineResult::unknown; break;
    case -3: out.result = LineResult::too_wide; break;
    default: out.result = LineResult::refused; break;
  }
  return out;
}

// ---- the compiled file -----------------------------------------------------------

constexpr char kMagic[4] = {'K', 'L', 'N', 'G'};
constexpr size_t kHeader = 12;
// No language file comes near this; a bigger one is not ours.
constexpr int64_t kMaxCompiled = 16 << 20;

std::string compiled_bytes() {
  std::string out(kHeader, '\0');
  std::memcpy(out.data(), kMagic, 4);
  store_put_i32(out.data() + 4, static_cast<int32_t>(LangTableIdentity()));
  store_put_i32(out.data() + 8, kLangIds);
  for (const SortedId& id : sorted_ids()) {
    out += (*LANG)[id.slot];
    out += '\0';
  }
  return out;
}

// Loads a compiled file when it is valid for this id table; false (and the
// texts unchanged) otherwise.
bool load_compiled(const std::string& path) {
  kfile f;
  if (!f.fopen(path.c_str(), "rb", CFG->share_mode)) return false;
  const int64_t size = f.filelength();
  if (size < static_cast<int64_t>(kHeader) || size > kMaxCompiled) return false;
  std::vector<char> bytes;
  if (store_read_bytes(f, bytes, static_cast<uint64_t>(size)) != load_result::ok) return false;
  if (std::memcmp(bytes.data(), kMagic, 4) != 0 ||
      static_cast<uint32_t>(store_get_i32(bytes.data() + 4)) != LangTableIdentity() ||
      store_get_i32(bytes.data() + 8) != kLangIds)
    return false;
  std::vector<std::string> texts;
  texts.reserve(kLangIds);
  size_t at = kHeader;
  for (const SortedId& id : sorted_ids()) {
    const void* end = at < bytes.size() ? std::memchr(bytes.data() + at, '\0', bytes.size() - at) : nullptr;
    if (!end) return false;
    const size_t n = static_cast<const char*>(end) - (bytes.data() + at);
    texts.emplace_back(bytes.data() + at, n);
    if (!LangTextFits(id.slot, texts.back().c_str())) return false;
    at += n + 1;
  }
  if (at != bytes.size()) return false;
  for (size_t i = 0; i < texts.size(); ++i) LANG->set(sorted_ids()[i].slot, std::move(texts[i]));
  return true;
}

void count_error() {
  ++CfgErrorCount;
  CfgBeep();
}

// The compile of "KESTLANG.CFG": reads the source into the slots.
void compile_source(kfile& f, const std::string& full) {
  const std::string name = file_name_part(full.c_str());
  constexpr int kLineBuffer = 1024;
  char buf[kLineBuffer];
  unsigned line = 0;
  TextLineReader lines(f, kLineBuffer - 1);
  for (;;) {
    const int got = lines.read(buf, kLineBuffer);
    if (got == 0) break;
    ++line;
    if (got < 0) {
      CfgPrintf("\n\376 %s: Line %u is too long (more than %d characters) and was ignored.", name.c_str(), line,
                kLineBuffer - 1);
      count_error();
      continue;
    }
    const LineOutcome o = language_line(buf);
    if (o.result == LineResult::unknown && !CfgOptions.old_keywords) {
      CfgPrintf("\n\376 %s line %u: \"%s\" is obsolete or unknown.", name.c_str(), line, o.shown.c_str());
      count_error();
    } else if (o.result == LineResult::refused) {
      CfgPrintf("\n\376 %s line %u: \"%s\" does not keep the %% conversions of its default text.", name.c_str(),
                line, o.shown.c_str());
      count_error();
    } else if (o.result == LineResult::too_wide) {
      CfgPrintf("\n\376 %s line %u: \"%s\" has a field width or precision above %d.", name.c_str(), line,
                o.shown.c_str(), kLangFieldMost);
      count_error();
    }
  }
}

}  // namespace

// ---- LangStrings ---------------------------------------------------------------

LangStrings::LangStrings() { reset_to_defaults(); }

const char* LangStrings::operator[](int slot) const {
  return slot >= 0 && slot < kLangSlots ? slots_[slot].c_str() : "";
}

void LangStrings::set(int slot, std::string text) {
  if (slot >= 0 && slot < kLangSlots) slots_[slot] = std::move(text);
}

void LangStrings::reset_to_defaults() {
  for (int i = 0; i < kLangSlots; ++i) slots_[i] = default_text(i);
}

// ---- the operations ------------------------------------------------------------

uint32_t LangTableIdentity() {
  static const uint32_t identity = [] {
    unsigned char b[4];
    uint32_t h = 0xFFFFFFFFu;
    for (const SortedId& id : sorted_ids()) {
      store_put_u16(b, id.crc);
      store_put_u16(b + 2, static_cast<uint16_t>(id.slot));
      h = strcrc32(std::string_view(reinterpret_cast<const char*>(b), 4), false, h);
    }
    return h;
  }();
  return identity;
}

void InitLanguage() {
  static bool registered = false;
  if (!LANG) LANG = new LangStrings;
  else LANG->reset_to_defaults();
  if (!registered) {
    registered = true;
    std::atexit(LangCleanup);
  }
}

namespace {

// 0 when `text` may stand in `slot`, -2 when its conversions differ from
// the default's, -3 when a width or precision is above kLangFieldMost.
int text_fit(int slot, const char* text) {
  if (is_time_format_slot(slot)) return 0;
  std::string want, got;
  bool wide = false;
  if (!conversion_signature(default_text(slot), want, wide)) return -2;
  if (!conversion_signature(text, got, wide) || got != want) return -2;
  return wide ? -3 : 0;
}

}  // namespace

bool LangTextFits(int slot, const char* text) { return text_fit(slot, text) == 0; }

int SetLangString(uint16_t crc, const char* text) {
  const std::vector<SortedId>& ids = sorted_ids();
  auto it = std::lower_bound(ids.begin(), ids.end(), crc, [](const SortedId& a, uint16_t c) { return a.crc < c; });
  if (it == ids.end() || it->crc != crc) return -1;
  if (const int fit = text_fit(it->slot, text)) return fit;
  if (!LANG) InitLanguage();
  LANG->set(it->slot, text);
  return 0;
}

int ReadLanguage(int force) {
  if (!LANG) InitLanguage();
  const std::string source = CfgFullPath(CFG->lang_source.c_str());
  const std::string image = CfgFullPath(CFG->lang_image.c_str());
  // The compiled configuration records the source as it stands, also when
  // it is missing, so that creating it later compiles.
  AddFileDependency(source.c_str(), 0);
  if (!force && !FileChanged(CFG->lang_source_stamp, source.c_str()) && load_compiled(image)) {
    SetDateNames();
    return 0;
  }
  LANG->reset_to_defaults();
  kfile f;
  if (f.fopen(source.c_str(), "rt", CFG->share_mode)) {
    CFG->lang_source_stamp = get_file_stamp(source.c_str());
    if (!CfgOptions.quiet) CfgPrintf("\n\376 Reading %s", source.c_str());
    compile_source(f, source);
    f.close();
  }
  // A compiled file that cannot be written is only a slower next start.
  const std::string bytes = compiled_bytes();
  (void)replace_file(image.c_str(), bytes.data(), bytes.size());
  SetDateNames();
  return 1;
}

void LoadLanguage(const char* name) {
  if (!LANG) InitLanguage();
  const std::string full = CfgFullPath(name);
  kfile f;
  if (!f.fopen(full.c_str(), "rt", CFG ? CFG->share_mode : 0x40)) return;
  constexpr int kLineBuffer = 256;
  char buf[kLineBuffer];
  unsigned line = 0;
  auto report = [](const std::string& text) {
    ShowInfoWindow(text.substr(0, 151).c_str());
    if (!CfgOptions.mute) signal_beep();
    kbd_wait_ms(10000);
    ShowInfoWindow(nullptr);
    ++CfgErrorCount;
  };
  const std::string where = std::string(" ") + name + " line ";
  TextLineReader lines(f, kLineBuffer - 1);
  for (;;) {
    const int got = lines.read(buf, kLineBuffer);
    if (got == 0) break;
    ++line;
    const std::string at = where + std::to_string(line);
    // The rest of a longer line is passed over, never read as a line.
    if (got < 0) report(at + " is longer than 255 characters and was cut ");
    const LineOutcome o = language_line(buf);
    if (o.result == LineResult::unknown && !CfgOptions.old_keywords)
      report(at + ": \"" + o.shown + "\" is obsolete or unknown ");
    else if (o.result == LineResult::refused)
      report(at + ": \"" + o.shown + "\" does not keep its % conversions ");
    else if (o.result == LineResult::too_wide)
      report(at + ": \"" + o.shown + "\" has a field width or precision above " + std::to_string(kLangFieldMost) + " ");
  }
  SetDateNames();
}

void SetDateNames() {
  if (!LANG) return;
  for (int i = 0; i <= LANG_MONTH_LONG_DECEMBER; ++i) set_date_name_override(i, (*LANG)[i]);
}

void LangCleanup() {
  delete LANG;
  LANG = nullptr;
  clear_date_name_overrides();
}
