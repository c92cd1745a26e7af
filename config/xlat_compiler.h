// The character-set translation compiler: reads the table files that the
// XLATTABLE and XLATESCAPE lines list and writes the translation image
// KESTXLAT.KSO, which the message text model reads record by record.
//
// KESTXLAT.KSO, little-endian, no header:
//
//   first one character-set record per XLATTABLE entry, in list order
//   (record i at i * 1070), then one escape record per XLATESCAPE entry, in
//   list order (record i at tables * 1070 + i * 1310). An entry's `record`
//   field (XlatEntry, config/kestro_cfg.h) is i.
//
//   character-set record, 1070 bytes:
//     0   int32     table id (header line 1)
//     4   int32     header line 2
//     8   int32     level (header line 3): 0 no translation; the low two
//                   bits select it
//     12  char[17]  set name (header line 4, trimmed), NUL-terminated
//     29  char[17]  charset kludge text (header line 5, trimmed; when the
//                   level is not 0 followed by a blank and the level, "%s %d",
//                   cut to 16 characters), NUL-terminated
//     46  256 x 4   one entry per input code 0 to 255: uint8 output length
//                   (0 to 3), then 3 output bytes (unused ones 0)
//   A table that cannot be read keeps id, numbers and names 0 and every code
//   translating to itself ({1, code, 0, 0}).
//
//   escape record, 1310 bytes:
//     0   char[26]  table name (header line 1, trimmed, at most 25
//                   characters), NUL-padded
//     26  uint32    number of used entries (0 to 256)
//     30  256 x 5   entries: the two characters of the sequence, then up to
//                   3 output bytes (unused 0); the used entries first,
//                   sorted by their first five bytes as a string comparison
//                   (CompareEscapeEntries), the rest all zero
//   A table that cannot be read gives an all-zero record.
//
// Table files (both kinds): lines of up to 255 characters (longer ones are
// cut); a line that begins with ';', an empty line and a line of white space
// are skipped and not counted; elsewhere a ';' from the third character on
// begins a comment; trailing blanks are removed. The first counted lines are
// the header (five for a character-set table, one for an escape table), the
// rest entries, until a line "END" (any case). A character-set entry line is
// the output of the next input code, counting from 0 when the level is 1 or
// the id is above 0xFFFF, else from 128, and up to code 255. An escape entry
// line is two characters and then the output. Output tokens are separated by
// blanks, one byte each: "\0" none, "\\" a backslash, "\d<decimal>" and
// "\x<hex>" that byte (none above 255), a backslash with anything else none,
// any other text its first character; at most three bytes are kept.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t kXlatTableRecordSize = 1070;
inline constexpr size_t kXlatEscapeRecordSize = 1310;
inline constexpr size_t kXlatEscapeNameSize = 26;
inline constexpr size_t kXlatEscapeCountOffset = 26;
inline constexpr size_t kXlatEscapeEntriesOffset = 30;

// Writes the translation image named by CFG->xlat_image (resolved against
// the home directory) from CFG->xlat_tables and CFG->xlat_escapes. Does
// nothing and returns true when both lists are empty. The image is written
// beside and renamed over the old one, so a failure leaves the old image as
// it was; it returns false then. Every table file that opens becomes a
// dependency of the compiled configuration; "\n\376 Reading %s" is printed
// for it unless the reader is quiet.
bool CompileXlat();

// The order of escape entries: their first five bytes compared as texts
// (a zero byte ends the comparison). Negative, 0 or positive.
int CompareEscapeEntries(const uint8_t* a, const uint8_t* b);
