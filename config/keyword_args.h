// The argument forms the keyword handlers share: yes/no, number, word,
// text, directory, list and pattern lists. All read from a writable text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The yes/no value: a leading digit gives the decimal number; an empty text,
// a first letter T or Y, and "ON" give 1; A followed by L or S gives 2; any
// other A, and M, give 3; anything else 0.
int CfgYesNo(const char* text);

// The decimal number as the standard conversion reads it: leading blanks,
// optional sign, digits up to the first other character; no digits give 0.
// Values beyond 32 bits are clamped.
int CfgNumber(const char* text);

// The text cut to `max` characters, with one pair of surrounding quotes
// removed first when `unquote`.
std::string CfgText(const char* text, size_t max, bool unquote = true);

// A file name argument: the argument as given, at most 259 characters.
std::string CfgFileArg();

// The text upper-cased (ASCII letters) and cut to `max` characters.
std::string CfgUpperText(const char* text, size_t max);

// A directory: cut to 258 characters, backslashes turned into '/', and a
// trailing '/' added. An empty text stays empty.
std::string CfgDirectory(const char* text);

// Splits at commas, blanks and tabs; empty pieces are dropped.
std::vector<std::string> CfgListPieces(const char* text);

// Appends each piece of the list, cut to `max` characters, to `out`.
void CfgAddPatterns(std::vector<std::string>& out, const char* text, size_t max = 80);

// Appends each piece of the list, cut to `max` characters, that `out` does
// not hold yet (ignoring case); a piece already listed is skipped and the
// pieces after it still count.
void CfgAddNewPieces(std::vector<std::string>& out, const char* text, size_t max);

// Case-insensitive (ASCII) equality and containment.
bool CfgEqualNoCase(const char* a, const char* b);
bool CfgContainsNoCase(const char* text, const char* word);

// A word of a fixed set with its value.
struct CfgWord {
  const char* word;
  int value;
};
// The value of the word of `words` that the whole text equals (ignoring
// case); false, leaving `value` alone, when none does.
template <size_t N>
bool CfgExactWord(const char* text, const CfgWord (&words)[N], int& value) {
  for (const CfgWord& w : words)
    if (CfgEqualNoCase(text, w.word)) {
      value = w.value;
      return true;
    }
  return false;
}

// "Two numbers": the first token and the rest of the text, each read as a
// number. The text is cut.
void CfgTwoNumbers(char* text, int32_t& first, int32_t& second);

// The first token of a writable text, cut off it (quotes removed, as
// get_token gives it); `text` then points at the rest.
std::string CfgTakeToken(char*& text);

// True when every number of the FidoNet address at the start of `text`
// (zone, net, node and point, as ftn_addr::parse reads them: up to the
// first character of code 32 or below, a domain aside) fits its 16 bits.
bool CfgAddressFits(const char* text);
// CfgAddressFits; when it does not fit, the line is reported ("Address with
// a part above 65535 ignored") and counted as an error: the caller ignores
// the line instead of taking the number's low 16 bits for another address.
bool CfgCheckAddress(const char* text);

// Group-aware storage: inside a GROUP block the value becomes an item of
// `type` of the current group (a number as 4 bytes, little-endian; a text
// with its terminating NUL) and the field keeps its value; outside it the
// field takes the value.
void CfgStoreNumber(int32_t& field, int type, int32_t value);
void CfgStoreText(std::string& field, int type, const std::string& value);
// The same for a yes/no argument.
void CfgStoreYesNo(int32_t& field, int type, const char* text);
// Adds raw bytes as an item of the current group (nothing outside a block
// or without a group table).
void CfgAddGroupItem(int type, const void* bytes, size_t size);
