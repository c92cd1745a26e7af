/*
 * Loads character-set and escape records from the compiled translation file and translates strings
 * with them. Loading opens the file anew for each record, decodes the raw bytes into a table and
 * only then replaces the one held in the file-level pointers. XlatStr gets its translation table
 * from the caller but fetches the escape tables from those pointers, so they must be loaded or set
 * before text that needs them is translated. A later load or FreeXlatTables destroys the old
 * tables, and pointers handed out earlier then dangle.
 */
#include "message/charset_xlat.h"

#include <cstring>
#include <memory>
#include <string>

#include "config/cfg_paths.h"
#include "config/kestro_cfg.h"
#include "config/keyword_args.h"
#include "config/xlat_compiler.h"
#include "foundation/util/convert.h"
#include "foundation/util/kfile.h"
#include "foundation/util/store_io.h"
#include "foundation/util/strings.h"

namespace {

constexpr size_t kTableKludgeOffset = 29;
constexpr size_t kTableEntriesOffset = 46;

std::unique_ptr<XlatTable> g_current;
std::unique_ptr<EscapeTable> g_escapes[3];
// XlatTablesKeepAscii's answer: -1 not known yet.
int g_keeps_ascii = -1;

// Soft CRs count as hidden while no configuration is loaded.
bool soft_cr_hidden() { return !(CFG && CFG->show_soft_cr); }

bool is_white(unsigned char c) { return c <= ' '; }

// Reads `size` bytes at `offset` of the compiled translation file; false
// when it does not open or holds fewer bytes.
bool read_record(uint64_t offset, uint8_t* out, size_t size) {
  if (!CFG) return false;
  const std::string path = CfgFullPath(CFG->xlat_image.c_str());
  kfile f;
  if (!f.fopen(path.c_str(), "rb", CFG->share_mode)) return false;
  if (f.fseek(static_cast<int64_t>(offset), SEEK_SET) != 0) return false;
  // A short read counts as failure, so callers never decode a partly filled record.
  return f.fread(out, 1, size) == size;
}

XlatTable decode_table(const uint8_t* rec) {
  XlatTable t;
  t.level = static_cast<uint32_t>(store_get_i32(rec + 8));
  // Sixteen bytes are copied and the seventeenth is set to zero, so a text that fills the record's
  // field still ends.
  std::memcpy(t.kludge, rec + kTableKludgeOffset, sizeof t.kludge - 1);
  t.kludge[sizeof t.kludge - 1] = '\0';
  for (int c = 0; c < 256; ++c) {
    // Each entry is a count byte and three output bytes; the one of code 65 starts at 46 + 4 * 65
    // = 306.
    const uint8_t* e = rec + kTableEntriesOffset + 4 * c;
    // A damaged count would make one byte three columns of anything.
    t.count[c] = e[0] > 3 ? 3 : e[0];
    std::memcpy(t.bytes[c], e + 1, 3);
  }
  return t;
}

EscapeTable decode_escapes(const uint8_t* rec) {
  EscapeTable t;
  const uint32_t n = static_cast<uint32_t>(store_get_i32(rec + kXlatEscapeCountOffset));
  // The count is taken as unsigned, so a negative number in a damaged file also becomes 256 and
  // stays inside the array.
  t.count = n > 256 ? 256 : n;
  for (uint32_t i = 0; i < t.count; ++i) {
    const uint8_t* e = rec + kXlatEscapeEntriesOffset + 5 * i;
    t.entries[i] = EscapeTable::Entry{e[0], e[1], {e[2], e[3], e[4]}};
  }
  return t;
}

size_t escape_output(const EscapeTable::Entry& e, uint8_t* out) {
  size_t n = 0;
  while (n < 3 && e.out[n]) {
    out[n] = e.out[n];
    ++n;
  }
  return n;
}

}  // namespace

const EscapeTable::Entry* EscapeTable::find(uint8_t a, uint8_t b) const {
  for (uint32_t i = 0; i < count; ++i)
    if (entries[i].first == a && entries[i].second == b) return &entries[i];
  return nullptr;
}

const XlatTable* CurrentXlatTable() { return g_current.get(); }

uint32_t LoadXlatTable(const char* from, const char* to) {
  if (!CFG || !from || !to) return 0;
  for (const XlatEntry& e : CFG->xlat_tables) {
    if (!strifind(e.first_set.c_str(), from) || !strifind(e.second_set.c_str(), to)) continue;
    uint8_t rec[kXlatTableRecordSize];
    if (!read_record(static_cast<uint64_t>(e.record) * kXlatTableRecordSize, rec, sizeof rec)) continue;
    auto t = std::make_unique<XlatTable>(decode_table(rec));
    if (soft_cr_hidden()) {
      // Both the table and the soft CR branch of XlatStr then give 0x8D unchanged, whatever the
      // file holds for it.
      t->count[0x8D] = 1;
      t->bytes[0x8D][0] = 0x8D;
      t->bytes[0x8D][1] = t->bytes[0x8D][2] = 0;
    }
    g_current = std::move(t);
    return g_current->level;
  }
  return 0;
}

bool XlatTablesKeepAscii() {
  if (g_keeps_ascii >= 0) return g_keeps_ascii != 0;
  // Without a configuration the answer is not kept, so a later call can still read the tables.
  if (!CFG) return true;
  bool keeps = true;
  for (const XlatEntry& e : CFG->xlat_tables) {
    uint8_t rec[kXlatTableRecordSize];
    if (!read_record(static_cast<uint64_t>(e.record) * kXlatTableRecordSize, rec, sizeof rec)) continue;
    const XlatTable t = decode_table(rec);
    if (!(t.level & 3)) continue;
    for (int c = 1; c < 128 && keeps; ++c)
      if (t.count[c] != 1 || t.bytes[c][0] != c) keeps = false;
  }
  g_keeps_ascii = keeps ? 1 : 0;
  return keeps;
}

void FreeXlatTables() {
  g_keeps_ascii = -1;
  g_current.reset();
  for (auto& e : g_escapes) e.reset();
}

int LoadXlatEscapeTables() {
  if (!CFG) return 0;
  static const struct {
    const char* name;
    EscapeKind kind;
  } kNames[] = {{"COMPOSED", EscapeKind::Composed}, {"I51", EscapeKind::I51}, {"MNEMONIC", EscapeKind::Mnemonic}};
  // Escape records follow all character-set records: with 2 tables, escape record 1 starts at 2 *
  // kXlatTableRecordSize + 1 * kXlatEscapeRecordSize.
  const uint64_t base = static_cast<uint64_t>(CFG->xlat_tables.size()) * kXlatTableRecordSize;
  int loaded = 0;
  for (const XlatEntry& e : CFG->xlat_escapes) {
    for (const auto& n : kNames) {
      if (!CfgEqualNoCase(n.name, e.first_set.c_str())) continue;
      uint8_t rec[kXlatEscapeRecordSize];
      if (!read_record(base + static_cast<uint64_t>(e.record) * kXlatEscapeRecordSize, rec, sizeof rec)) continue;
      g_escapes[static_cast<int>(n.kind)] = std::make_unique<EscapeTable>(decode_escapes(rec));
      ++loaded;
    }
  }
  return loaded;
}

const EscapeTable* GetEscapeTable(EscapeKind kind) { return g_escapes[static_cast<int>(kind)].get(); }

void SetEscapeTable(EscapeKind kind, const EscapeTable* table) {
  auto& slot = g_escapes[static_cast<int>(kind)];
  if (table)
    slot = std::make_unique<EscapeTable>(*table);
  else
    slot.reset();
}

char* XlatStr(char* out, size_t size, const char* in, uint32_t level, const XlatTable* table, bool qp) {
  if (size == 0) return out;
  if (!in) in = "";
  if (!table) return strxcpy(out, in, size);
  size_t n = 0;
  const auto put = [&](uint8_t c) {
    // One byte stays reserved for the terminator; bytes that do not fit are dropped while the scan
    // goes on.
    if (n + 1 < size) out[n++] = static_cast<char>(c);
  };
  const auto put_translated = [&](uint8_t c) {
    if (level & 3) {
      for (int i = 0; i < table->count[c]; ++i) put(table->bytes[c][i]);
    } else {
      put(c);
    }
  };
  const EscapeTable* composed = GetEscapeTable(EscapeKind::Composed);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(in);
  const unsigned char* start = p;
  while (*p) {
    const unsigned char c = *p;
    if (c == 0x02 || c == 0x1D) {
      const EscapeTable* esc = GetEscapeTable(c == 0x02 ? EscapeKind::I51 : EscapeKind::Mnemonic);
      // With no table for the mark, or at the end of the text, only the mark is dropped and what
      // follows is ordinary text.
      if (!esc || !p[1]) {
        ++p;
        continue;
      }
      const EscapeTable::Entry* e = p[2] ? esc->find(p[1], p[2]) : nullptr;
      if (e) {
        uint8_t bytes[3];
        const size_t k = escape_output(*e, bytes);
        for (size_t i = 0; i < k; ++i) put(bytes[i]);
        p += 3;
      } else {
        // An unknown pair loses the mark and its first character; the second is read again as
        // ordinary text.
        p += 2;
      }
      continue;
    }
    // For example =41 gives 4 * 16 + 1 = 65, which then goes through the table like any plain
    // byte. Without two hexadecimal digits the = itself is ordinary text.
    if (c == '=' && qp && p[1] && p[2]) {
      const int hi = hex_digit_value(static_cast<char>(p[1]));
      const int lo = hex_digit_value(static_cast<char>(p[2]));
      if (hi >= 0 && lo >= 0) {
        put_translated(static_cast<uint8_t>(hi * 16 + lo));
        p += 3;
        continue;
      }
    }
    if (c == 0x8D && soft_cr_hidden() && p > start && composed && !is_white(p[-1]) && p[1] && !is_white(p[1])) {
      if (const EscapeTable::Entry* e = composed->find(p[-1], p[1])) {
        // The character before the soft CR is already in the output, so the first composed byte
        // overwrites it and the others are appended. Skipping two bytes passes the soft CR and the
        // character after it.
        if (e->out[0] && n > 0) out[n - 1] = static_cast<char>(e->out[0]);
        if (e->out[1]) put(e->out[1]);
        if (e->out[2]) put(e->out[2]);
        p += 2;
        continue;
      }
      put(c);
      ++p;
      continue;
    }
    put_translated(c);
    ++p;
  }
  out[n] = '\0';
  return out;
}
