// Character-set translation of message texts: the compiled tables of
// KESTXLAT.KSO (config/xlat_compiler.h gives the layout), the current
// translation table and the three escape tables, and the translation of one
// string.
#pragma once

#include <cstddef>
#include <cstdint>

// One character-set record as compiled: a level and, for each input byte,
// 0 to 3 output bytes.
struct XlatTable {
  uint32_t level = 0;           // 0: no translation; the low two bits select it
  char kludge[17] = {};         // the text of the charset kludge of text translated by it
  uint8_t count[256] = {};      // output bytes of each code, 0 to 3
  uint8_t bytes[256][3] = {};
};

// One escape table: pairs of characters and what they stand for.
struct EscapeTable {
  struct Entry {
    uint8_t first;
    uint8_t second;
    uint8_t out[3];  // ends at the first zero byte
  };
  uint32_t count = 0;  // at most 256
  Entry entries[256] = {};

  // The entry of the pair, or null.
  const Entry* find(uint8_t first, uint8_t second) const;
};

// The three escape tables by what they serve.
enum class EscapeKind { Composed = 0, I51 = 1, Mnemonic = 2 };

// The table loaded last by LoadXlatTable (kept across messages until another
// is loaded), or null before any was loaded.
const XlatTable* CurrentXlatTable();

// Looks for the first character-set table of the configuration whose import
// set occurs (ignoring case) in `from` and whose export set occurs in `to`,
// reads its record from the compiled translation file (CFG->xlat_image
// under the home directory), makes it current and returns its level. While
// soft CRs are not displayed, 0x8D translates to itself. A table whose file
// does not open or is cut short is passed over. Returns 0, keeping the
// current table, when no table matches or none can be read.
uint32_t LoadXlatTable(const char* from, const char* to);

// True when every configured character-set table that translates (its
// level's low two bits set) gives each byte from 1 to 127 as itself, or
// a table that cannot be read is none: then a text of plain ASCII looks the
// same translated. Read from the compiled translation file on the first
// call after start-up or FreeXlatTables, then kept.
bool XlatTablesKeepAscii();

// Forgets the current table and the escape tables.
void FreeXlatTables();

// Start-up: reads the escape tables that the configuration names
// "Composed", "I51" and "MNEMONIC" (ignoring case) from the compiled
// translation file. A table whose record cannot be read stays as it was.
// Returns the number of tables read.
int LoadXlatEscapeTables();

// The escape table of that kind, or null when none was loaded.
const EscapeTable* GetEscapeTable(EscapeKind kind);

// Installs an escape table directly (tests, and a later pick list); null
// removes it.
void SetEscapeTable(EscapeKind kind, const EscapeTable* table);

// Translates `in` into `out` (`size` bytes, always terminated, cut when
// full). A null table copies the input unchanged. With a table: 0x02 and
// 0x1D escapes through the I51 and MNEMONIC tables, "=" and two
// hexadecimal digits decoded when `qp`, a 0x8D between two characters that
// are not white space looked up in the Composed table while soft CRs are
// hidden, and every other byte through the table when the level's low two
// bits are set. Nothing is read past the end of `in`. Returns `out`.
char* XlatStr(char* out, size_t size, const char* in, uint32_t level, const XlatTable* table, bool qp);
