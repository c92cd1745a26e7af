#include "config/key_bindings.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "config/area_defs.h"
#include "config/cfg_paths.h"
#include "config/cfg_reader.h"
#include "config/kestro_cfg.h"
#include "config/source_stamps.h"
#include "foundation/ui/kkbd.h"
#include "foundation/util/crc.h"
#include "foundation/util/kdir.h"
#include "foundation/util/kfile.h"
#include "foundation/util/paths.h"
#include "foundation/util/text_lines.h"

KeyTable AreaListKeys;
KeyTable EditorKeys;
KeyTable ListerKeys;
KeyTable NodeBrowserKeys;
KeyTable ReaderKeys;
KeyTable FileListKeys;

namespace {

// Lines of the key file are read 1023 characters at a time; a longer line
// is refused as a whole.
constexpr int kLineBuffer = 1024;

// The start-up pseudo-key, and Ctrl-Space, on which an everywhere macro is
// played once when the keys are loaded instead of becoming a hot key.
constexpr kkey kStartupKey2 = 0x0300;

// Hot-key results from 0xFE00 up are consumed by the key reader; a macro at
// list position i is identified by 0xFFFF - i, as far as that reaches.
constexpr size_t kMacroResults = 0x200;

struct TableSlot {
  uint32_t category;
  KeyTable* table;
};

constexpr TableSlot kTableSlots[] = {
    {KC_AREA_LIST, &AreaListKeys}, {KC_EDITOR, &EditorKeys}, {KC_LISTER, &ListerKeys},
    {KC_NODE_BROWSER, &NodeBrowserKeys}, {KC_READER, &ReaderKeys}, {KC_FILE_LIST, &FileListKeys},
};

bool is_screen_category(uint32_t c) {
  for (const TableSlot& s : kTableSlots)
    if (s.category == c) return true;
  return false;
}

kkey with_scan_code(kkey key) {
  if (key > 255) return key;
  return static_cast<kkey>(kbd_scancode(static_cast<uint8_t>(key)) << 8 | key);
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The next blank-separated word of *p (advanced past it); empty at the end.
std::string next_word(const char*& p) {
  while (is_blank(*p)) ++p;
  const char* start = p;
  while (*p && !is_blank(*p)) ++p;
  return std::string(start, p);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The compile of one key file: where reports say they come from.
struct KeyFileReader {
  std::string file;  // without directory
  unsigned line = 0;

  void report(const char* what, const std::string& word) {
    CfgPrintf("\n\376 %s: %s \"%s\" in line %u.", file.c_str(), what, word.c_str(), line);
    CfgBeep();
    ++CfgErrorCount;
  }

  // The key of the first word: a key name, '$' and one to four hex digits,
  // or one character (lower-cased). 0 when it is none of them (reported).
  kkey key_of(const std::string& word) {
    const KeyLookup k = KeyCommandLookup(keyword_hash(word));
    if (k.code != 0 && k.category == KC_NONE) return k.code;
    if (k.code == 0) {
      if (word.size() >= 2 && word.size() <= 5 && word[0] == '$') {
        unsigned value = 0;
        bool ok = true;
        for (size_t i = 1; i < word.size() && ok; ++i) {
          const int d = hex_digit(word[i]);
          ok = d >= 0;
          value = value * 16 + static_cast<unsigned>(d);
        }
        if (ok && value != 0) return static_cast<kkey>(value);
      } else if (word.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(word[0]);
        return static_cast<kkey>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      }
    }
    report("Invalid key", word);
    return 0;
  }

  // The items of a macro line after its command.
  void macro_items(KeyMacro& m, const char* p) {
    size_t n = 0;
    for (;;) {
      while (is_blank(*p)) ++p;
      if (!*p || n == kMacroMaxKeys) return;
      if (*p == '"') {
        const char* start = ++p;
        while (*p && *p != '"') ++p;
        if (!*p) {
          CfgPrintf("\n\376 %s: Unclosed quote in line %u; the macro takes the text to the line end.", file.c_str(),
                    line);
          CfgBeep();
          ++CfgErrorCount;
        }
        for (const char* c = start; c < p && n < kMacroMaxKeys; ++c)
          m.keys[n++] = with_scan_code(static_cast<unsigned char>(*c));
        if (*p) ++p;
        continue;
      }
      const std::string word = next_word(p);
      const KeyLookup k = KeyCommandLookup(keyword_hash(word));
      if (k.code == 0) {
        report("Invalid key command", word);
        continue;
      }
      m.keys[n++] = k.code;
    }
  }

  void handle_line(const char* text) {
    const char* p = text;
    while (is_blank(*p)) ++p;
    if (!*p || *p == ';') return;
    const std::string key_word = next_word(p);
    const kkey key = key_of(key_word);
    if (key == 0) return;
    const std::string cmd_word = next_word(p);
    const KeyLookup cmd = KeyCommandLookup(keyword_hash(cmd_word));
    if (cmd.code == 0 || (cmd.category == KC_NONE && cmd.code != CMD_MACRO_EVERYWHERE)) {
      report("Invalid key command", cmd_word);
      return;
    }
    if (!IsMacroCommand(cmd.code)) {
      AddKeyBinding(cmd.code, key, cmd.category);
      return;
    }
    KeyMacro m;
    m.category = MacroCategory(cmd.code);
    m.key = with_scan_code(key);
    macro_items(m, p);
    CFG->key_macros.push_back(m);
  }

  void read(kfile& f) {
    char buf[kLineBuffer];
    TextLineReader lines(f, kLineBuffer - 1);
    for (;;) {
      const int got = lines.read(buf, kLineBuffer);
      if (got == 0) return;
      ++line;
      if (got < 0) {
        CfgPrintf("\n\376 %s: Line %u is too long (more than %d characters) and was ignored.", file.c_str(),
                  line, kLineBuffer - 1);
        CfgBeep();
        ++CfgErrorCount;
        continue;
      }
      handle_line(buf);
    }
  }
};

// Steps 4 to 7 of the key set-up: defaults when nothing is bound, the sorted
// tables, the hot keys of the everywhere macros and the start-up macros.
void install_keys() {
  std::vector<KeyBinding>& list = CFG->key_bindings;
  if (list.empty()) SetDefaultKeys();
  std::stable_sort(list.begin(), list.end(),
                   [](const KeyBinding& a, const KeyBinding& b) { return CompareKeyBindings(a, b) < 0; });
  for (const TableSlot& s : kTableSlots) {
    *s.table = KeyTable{};
    const KeyBinding probe{0, 0, s.category};
    auto lo = std::lower_bound(list.begin(), list.end(), probe,
                               [](const KeyBinding& a, const KeyBinding& b) { return CompareKeyBindings(a, b) < 0; });
    auto hi = lo;
    while (hi != list.end() && hi->category == s.category) ++hi;
    if (hi != lo) *s.table = KeyTable{&*lo, static_cast<uint32_t>(hi - lo)};
  }
  const std::vector<KeyMacro>& macros = CFG->key_macros;
  for (size_t i = 0; i < macros.size(); ++i) {
    const KeyMacro& m = macros[i];
    if (m.category != KC_NONE) continue;
    if (m.key == KEY_AUTO || m.key == kStartupKey2) {
      PlayKeyMacro(m);
      continue;
    }
    const kkey result = i < kMacroResults ? static_cast<kkey>(0xFFFF - i) : 0;
    kbd_set_hotkey(m.key, OnMacroKey, result);
  }
}

}  // namespace

uint32_t MacroCategory(CmdCode code) {
  switch (code) {
    case CMD_MACRO_AREALIST: return KC_AREA_LIST;
    case CMD_MACRO_EDITOR: return KC_EDITOR;
    case CMD_MACRO_FILELIST: return KC_FILE_LIST;
    case CMD_MACRO_LISTER: return KC_LISTER;
    case CMD_MACRO_NODELIST: return KC_NODE_BROWSER;
    case CMD_MACRO_READER: return KC_READER;
    default: return KC_NONE;
  }
}

void AddKeyBinding(CmdCode command, kkey key, uint32_t category) {
  key = with_scan_code(key);
  // One binding per key and screen: the binary search of LookupKey could
  // find either of two.
  for (KeyBinding& b : CFG->key_bindings) {
    if (b.key == key && b.category == category) {
      b.command = command;
      return;
    }
  }
  CFG->key_bindings.push_back(KeyBinding{key, command, category});
}

void SetDefaultKeys() {
  for (const KeyBinding& row : DefaultKeyRows()) {
    kkey key = row.key;
    if (key < 255 && key >= 'A' && key <= 'Z') key = static_cast<kkey>(key + 32);
    AddKeyBinding(row.command, key, row.category);
  }
}

int ReadKeys(int force, int default_keys) {
  const std::string full = CfgFullPath(CFG->key_file.c_str());
  const int anew = force || FileChanged(CFG->key_file_stamp, full.c_str()) ? 1 : 0;
  // The compiled configuration records the file as it stands, also when it
  // is missing, so that creating it later compiles.
  AddFileDependency(full.c_str(), 0);
  if (anew) {
    kfile f;
    if (f.fopen(full.c_str(), "rt", CFG->share_mode)) {
      CFG->key_file_stamp = get_file_stamp(full.c_str());
      if (!CfgOptions.quiet) CfgPrintf("\n\376 Reading %s", full.c_str());
      CFG->key_macros.clear();
      CFG->key_bindings.clear();
      if (default_keys) SetDefaultKeys();
      KeyFileReader reader;
      reader.file = file_name_part(full.c_str());
      reader.read(f);
    }
  }
  install_keys();
  return anew;
}

int CompareKeyBindings(const KeyBinding& a, const KeyBinding& b) {
  const int32_t ca = static_cast<int32_t>(a.category), cb = static_cast<int32_t>(b.category);
  if (ca != cb) return ca < cb ? -1 : 1;
  if (a.key != b.key) return a.key < b.key ? -1 : 1;
  return 0;
}

namespace {

CmdCode search(const KeyTable& table, kkey key) {
  uint32_t lo = 0, hi = table.count;
  while (lo < hi) {
    const uint32_t mid = lo + (hi - lo) / 2;
    const kkey k = table.first[mid].key;
    if (k == key) return table.first[mid].command;
    if (k < key)
      lo = mid + 1;
    else
      hi = mid;
  }
  return 0;
}

}  // namespace

CmdCode LookupKey(const KeyTable& table, kkey key) {
  if (CmdCode c = search(table, key)) return c;
  const kkey ch = key & 0xFF;
  return ch != 0 && ch != key ? search(table, ch) : 0;
}

CmdCode KeyCommand(const KeyTable& table, kkey key) {
  if (key >= 0xFEE0) return key;
  const kkey folded = kbd_key_tolower(key);
  const CmdCode bound = LookupKey(table, folded);
  return bound ? bound : folded;
}

const KeyTable* KeyTableOf(uint32_t category) {
  for (const TableSlot& s : kTableSlots)
    if (s.category == category) return s.table;
  return nullptr;
}

namespace {

const KeyMacro* find_macro(kkey key, uint32_t category) {
  if (!CFG) return nullptr;
  for (const KeyMacro& m : CFG->key_macros)
    if (m.key == key && m.category == category) return &m;
  return nullptr;
}

}  // namespace

bool FindMacro(kkey key, uint32_t category) { return find_macro(key, category) != nullptr; }

bool RunMacro(kkey key, uint32_t category) {
  const KeyMacro* m = find_macro(key, category);
  if (!m) return false;
  // A macro whose keys reach its own key again plays once: the key then
  // counts as one the screen does not bind.
  size_t n = 0;
  while (n < m->keys.size() && m->keys[n] != 0) ++n;
  return kbd_stuff_play(key, category, m->keys.data(), n);
}

void PlayKeyMacro(const KeyMacro& macro) {
  for (kkey k : macro.keys) {
    if (k == 0) break;
    kbd_stuff(k);
  }
}

void OnMacroKey() {
  const kbd_hotkey* node = kkbd.running_hotkey;
  if (!node || !CFG) return;
  const std::vector<KeyMacro>& macros = CFG->key_macros;
  if (node->result >= 0xFFFF - (kMacroResults - 1)) {
    const size_t i = 0xFFFF - node->result;
    if (i < macros.size() && macros[i].category == KC_NONE && macros[i].key == node->key) {
      PlayKeyMacro(macros[i]);
      return;
    }
  }
  // A macro past the positions a result can name, or a list that changed
  // since the keys were bound: the first everywhere macro of the key.
  if (const KeyMacro* m = find_macro(node->key, KC_NONE)) PlayKeyMacro(*m);
}

// ---- the image form -----------------------------------------------------------

namespace {

constexpr size_t kBindingBytes = 8;
constexpr size_t kMacroBytes = 4 + 2 + 2 * kMacroSlots;
static_assert(kMacroBytes == 262);

}  // namespace

bool SaveKeyBindings(kfile& f, const std::vector<KeyBinding>& bindings) {
  std::vector<unsigned char> out(bindings.size() * kBindingBytes);
  for (size_t i = 0; i < bindings.size(); ++i) {
    unsigned char* p = out.data() + i * kBindingBytes;
    store_put_u16(p, bindings[i].key);
    store_put_u16(p + 2, bindings[i].command);
    store_put_i32(p + 4, static_cast<int32_t>(bindings[i].category));
  }
  return store_write_bytes(f, out.data(), out.size());
}

bool SaveKeyMacros(kfile& f, const std::vector<KeyMacro>& macros) {
  std::vector<unsigned char> out(macros.size() * kMacroBytes);
  for (size_t i = 0; i < macros.size(); ++i) {
    unsigned char* p = out.data() + i * kMacroBytes;
    store_put_i32(p, static_cast<int32_t>(macros[i].category));
    store_put_u16(p + 4, macros[i].key);
    for (size_t k = 0; k < kMacroSlots; ++k) store_put_u16(p + 6 + 2 * k, macros[i].keys[k]);
  }
  return store_write_bytes(f, out.data(), out.size());
}

load_result LoadKeyBindings(kfile& f, uint32_t count, std::vector<KeyBinding>& out) {
  std::vector<char> raw;
  if (load_result r = store_read_bytes(f, raw, uint64_t{count} * kBindingBytes); r != load_result::ok) return r;
  std::vector<KeyBinding> list(count);
  for (size_t i = 0; i < count; ++i) {
    const char* p = raw.data() + i * kBindingBytes;
    list[i].key = store_get_u16(p);
    list[i].command = store_get_u16(p + 2);
    list[i].category = static_cast<uint32_t>(store_get_i32(p + 4));
    if (!is_screen_category(list[i].category)) return load_result::damaged;
  }
  out = std::move(list);
  return load_result::ok;
}

load_result LoadKeyMacros(kfile& f, uint32_t count, std::vector<KeyMacro>& out) {
  std::vector<char> raw;
  if (load_result r = store_read_bytes(f, raw, uint64_t{count} * kMacroBytes); r != load_result::ok) return r;
  std::vector<KeyMacro> list(count);
  for (size_t i = 0; i < count; ++i) {
    const char* p = raw.data() + i * kMacroBytes;
    KeyMacro& m = list[i];
    m.category = static_cast<uint32_t>(store_get_i32(p));
    m.key = store_get_u16(p + 4);
    for (size_t k = 0; k < kMacroSlots; ++k) m.keys[k] = store_get_u16(p + 6 + 2 * k);
    if (m.category != KC_NONE && !is_screen_category(m.category)) return load_result::damaged;
    for (size_t k = kMacroMaxKeys; k < kMacroSlots; ++k)
      if (m.keys[k] != 0) return load_result::damaged;
  }
  out = std::move(list);
  return load_result::ok;
}
