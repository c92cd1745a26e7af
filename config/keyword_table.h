// The keyword table of the main configuration: for each initial letter the
// keywords of that letter, and beside it the names that earlier versions
// used. A keyword is known only by the keyword hash of its upper-cased name
// (foundation/util/crc.h); the names are kept for documentation and tests.
#pragma once

#include <cstddef>
#include <cstdint>

// A keyword handler reads KeywordArg (config/cfg_reader.h) and stores what it
// finds; it returns nothing and never stops the compile.
using KeywordHandler = void (*)();

struct KeywordEntry {
  uint16_t hash;
  const char* name;
  KeywordHandler handler;
};

// A view of one list of the table.
struct KeywordList {
  const KeywordEntry* entries = nullptr;
  size_t count = 0;
  const KeywordEntry* begin() const { return entries; }
  const KeywordEntry* end() const { return entries + count; }
};

// The keywords whose name begins with `letter` (A to Z, upper case); an
// empty list for any other character.
KeywordList KeywordsOfLetter(char letter);

// The old names, in no letter order.
KeywordList OldKeywordNames();

// The argument text the reader's trace may show for a keyword line: the
// argument itself, or a placeholder for keywords whose argument holds a
// secret.
const char* CfgTraceArgument(uint16_t hash, const char* argument);

// Finds the handler for a keyword line: `first` is the keyword's first
// character (any case), `hash` its keyword hash. The letter's list is searched
// first; then, when `allow_old`, the old names. Null when unknown.
const KeywordEntry* FindKeyword(char first, uint16_t hash, bool allow_old);
