/*
 * Walks the stored layout with a visitor that writes text instead of data, then folds that text
 * and the name tables into one CRC-32. layout() does the walk once over default-constructed
 * objects and keeps the text, the record's byte count and the entry sizes. The hash, the size
 * queries and the two id strings draw on it directly or through each other. Each result is built
 * on first use in a static local, so callers need no set-up call and may ask in any order.
 */
#include "config/image_identity.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <type_traits>
#include <vector>

#include "config/cfg_image_layout.h"
#include "config/config_image.h"
#include "config/edit_settings.h"
#include "config/key_names.h"
#include "config/keyword_table.h"
#include "config/language.h"
#include "config/qwk.h"
#include "foundation/util/crc.h"

namespace {

// Walks a layout and writes down each field; counts the bytes as it goes.
class Describer {
 public:
  // Keeps a reference, so the string must outlive the describer; several describers may append to
  // one string in turn.
  explicit Describer(std::string& out) : out_(out) {}

  // The value arguments of these visitor methods go unread; name, kind and width alone reach the
  // text. A width here has to equal the bytes the image stores for that kind, or the sizes
  // reported to callers drift from the real ones.
  void i32(const char* n, int32_t&) { add(n, "i32", 4); }
  void u32(const char* n, uint32_t&) { add(n, "u32", 4); }
  void u16(const char* n, uint16_t&) { add(n, "u16", 2); }
  void u8(const char* n, uint8_t&) { add(n, "u8", 1); }
  void ch(const char* n, char&) { add(n, "ch", 1); }
  void text(const char* n, std::string&, size_t bytes) { add(n, "text", bytes); }
  void counted(const char* n, std::string&, size_t bytes) { add(n, "counted", bytes); }
  void stamp(const char* n, file_stamp&) { add(n, "stamp", 4); }
  void addr(const char* n, ftn_addr&) { add(n, "addr", 8); }
  void attr(const char* n, Attr&) { add(n, "attr", 8); }
  // N comes from the array's type, so an array of 224 numbers counts 896 bytes and a changed
  // length changes the identity.
  template <size_t N>
  void i32s(const char* n, std::array<int32_t, N>&) {
    add(n, "i32s", 4 * N);
  }
  // Counts 26 bytes although the array in memory has 256.
  void drive_letters(const char* n, std::array<uint8_t, 256>&) { add(n, "drive_letters", 26); }
  template <size_t N>
  void texts(const char* n, std::array<std::string, N>&, size_t bytes) {
    add(n, "texts", bytes * N);
  }
  template <class T>
  void count(const char* n, std::vector<T>&) {
    add(n, "count", 4);
  }
  template <class T>
  void compile_only(const char* n, std::vector<T>&) {
    // Takes no bytes, but its line still enters the text, so adding or removing such a list
    // changes the identity.
    add(n, "compile_only", 0);
  }
  // Describes one sample entry, not the list's contents. For strings of declared width 63 the line
  // reads "list <name> 63 63 {text text 63;}". The entry's size goes into entry_bytes and is not
  // added to this describer's own `bytes`.
  template <class T>
  void list(const char* n, std::vector<T>&, size_t declared) {
    std::string inner;
    Describer entry(inner);
    T sample{};
    // A string entry takes its width from `declared`, so its two sizes agree by construction;
    // other entries are measured field by field, so theirs can differ.
    if constexpr (std::is_same_v<T, std::string>)
      entry.text("text", sample, declared);
    else
      VisitEntry(entry, sample);
    entry_bytes[n] = entry.bytes;
    char line[160];
    std::snprintf(line, sizeof line, "list %s %zu %zu {", n, declared, entry.bytes);
    out_ += line;
    for (char& c : inner)
      if (c == '\n') c = ';';
    out_ += inner;
    out_ += "}\n";
  }
  // Fixed text: neither list is walked, so a change in KeyBinding or KeyMacro does not show here
  // by itself.
  void key_lists(std::vector<KeyBinding>&, std::vector<KeyMacro>&) { out_ += "keys 8 262\n"; }

  size_t bytes = 0;
  std::map<std::string, size_t> entry_bytes;

 private:
  void add(const char* name, const char* kind, size_t n) {
    char line[160];
    std::snprintf(line, sizeof line, "%s %s %zu\n", name, kind, n);
    out_ += line;
    bytes += n;
  }
  std::string& out_;
};

struct Layout {
  std::string text;
  size_t record_bytes = 0;
  std::map<std::string, size_t> entry_bytes;
};

const Layout& layout() {
  static const Layout kLayout = [] {
    Layout l;
    char head[200];
    std::snprintf(head, sizeof head, "image %u record %zu header %zu dependency %zu\n", kImageFormatVersion,
                  kCfgRecordBytes, kCfgHeaderBytes, kDependencyBytes);
    l.text = head;
    KestroCfg cfg;
    NodeFlagNames names;
    Describer record(l.text);
    VisitCfgRecord(record, cfg);
    l.record_bytes = record.bytes;
    // A second describer continues the same text with its own count, which keeps list and table
    // bytes out of record_bytes.
    Describer lists(l.text);
    VisitCfgLists(lists, cfg);
    VisitCfgTables(lists, cfg, names);
    l.entry_bytes = lists.entry_bytes;
    // The objects store themselves; their forms are named by their sizes
    // and by kImageFormatVersion.
    std::snprintf(head, sizeof head, "edit %zu groups 53 81 qwk %zu %zu %zu areas 41\n", KestroCfgEdit::kHeadSize,
                  qwk_detail::kTextBlock, qwk_detail::kBbsRecord, qwk_detail::kConfRecord);
    l.text += head;
    return l;
  }();
  return kLayout;
}

// Continues a running CRC, so the order of calls matters; null counts as empty text.
uint32_t add_text(uint32_t crc, const char* text) { return strcrc32(text ? text : "", false, crc); }

// Eight hex digits give each number a fixed width, independent of byte order: 0x1F goes in as
// "0000001F".
uint32_t add_number(uint32_t crc, uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", v);
  return add_text(crc, buf);
}

}  // namespace

const std::string& ImageLayoutDescription() { return layout().text; }

size_t ImageRecordFieldBytes() { return layout().record_bytes; }

size_t ImageEntryBytes(const char* name) {
  auto it = layout().entry_bytes.find(name ? name : "");
  return it == layout().entry_bytes.end() ? 0 : it->second;
}

uint32_t ImageIdentityHash() {
  static const uint32_t kHash = [] {
    // Starting from all ones and inverting at the end is the usual CRC-32 convention; the helpers
    // in between pass the raw running value.
    uint32_t crc = add_text(0xFFFFFFFFu, ImageLayoutDescription().c_str());
    // Keyword hashes and the settings they reach.
    for (char letter = 'A'; letter <= 'Z'; ++letter)
      for (const KeywordEntry& e : KeywordsOfLetter(letter)) crc = add_number(add_text(crc, e.name), e.hash);
    for (const KeywordEntry& e : OldKeywordNames()) crc = add_number(add_text(crc, e.name), e.hash);
    // Language ids: the language image checks its own table, but the
    // record keeps the language source's stamp with it.
    crc = add_number(crc, LangTableIdentity());
    // Key and command names: the stored bindings are codes from them.
    size_t tables = 0;
    const KeyNameTable* t = KeyNameTables(&tables);
    // Tables and entries are hashed in stored order, so reordering them changes the identity even
    // when no code changes.
    for (size_t i = 0; i < tables; ++i) {
      crc = add_number(add_text(crc, t[i].title), t[i].category);
      for (size_t j = 0; j < t[i].count; ++j) crc = add_number(add_text(crc, t[i].entries[j].name), t[i].entries[j].code);
    }
    return crc ^ 0xFFFFFFFFu;
  }();
  return kHash;
}

// With format version 2 this gives "KTR2 KSO 2". The static string keeps the returned pointer
// valid.
const char* ConfigImageIdDate() {
  static const std::string kId = [] {
    char buf[kCfgIdDateBytes];
    std::snprintf(buf, sizeof buf, "KTR2 KSO %u", kImageFormatVersion);
    return std::string(buf);
  }();
  return kId.c_str();
}

const char* ConfigImageIdTime() {
  static const std::string kId = [] {
    char buf[kCfgIdTimeBytes];
    std::snprintf(buf, sizeof buf, "%08X", ImageIdentityHash());
    return std::string(buf);
  }();
  return kId.c_str();
}
