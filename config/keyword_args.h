// The argument forms the keyword handlers share: yes/no, number, word,
// text, directory, list and pattern lists. All read from a writable text.
#pragma once

#include <cstddef>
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

// The text upper-cased (ASCII letters) and cut to `max` characters.
std::string CfgUpperText(const char* text, size_t max);

// A directory: cut to 258 characters, backslashes turned into '/', and a
// trailing '/' added. An empty text stays empty.
std::string CfgDirectory(const char* text);

// Splits at commas, blanks and tabs; empty pieces are dropped.
std::vector<std::string> CfgListPieces(const char* text);

// Appends each piece of the list, cut to `max` characters, to `out`.
void CfgAddPatterns(std::vector<std::string>& out, const char* text, size_t max = 80);

// Case-insensitive (ASCII) equality and containment.
bool CfgEqualNoCase(const char* a, const char* b);
bool CfgContainsNoCase(const char* text, const char* word);
