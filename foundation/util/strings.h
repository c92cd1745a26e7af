// The C-string toolbox: search, in-place editing, length-prefixed strings as
// several message-base formats store them, name order, C escapes, number
// texts and case conversion that knows the national letters of code page 437.
//
// Texts are 8-bit and NUL-terminated. Case-insensitive operations fold ASCII
// letters only, except the *_nat functions. Search functions take the pattern
// first and the text second. A function that can make a text longer takes the
// size of its buffer and never writes past it: what does not fit is cut and
// the text stays terminated. Functions that make new text return std::string.
// None keeps a pointer to its arguments.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// ---- search and compare -------------------------------------------------

// The first occurrence of pattern in text (case-sensitive), or null. An empty
// pattern is found at the start.
const char* strfind(const char* pattern, const char* text);
char* strfind(const char* pattern, char* text);

// The same ignoring ASCII case.
const char* strifind(const char* pattern, const char* text);
char* strifind(const char* pattern, char* text);

// Compares n characters ignoring ASCII case: -1, 0 or 1. A '?' in the pattern
// matches any character (but not the text's end); a '*' ends the comparison
// as equal.
int strnicmpw(const char* pattern, const char* text, size_t n);

// The first position of text where strnicmpw over the pattern's length is 0,
// or null.
const char* strifindw(const char* pattern, const char* text);

// ---- editing in place ---------------------------------------------------
// A null result means nothing was found and the text is unchanged.

// Delete the first occurrence of pattern (case-sensitive / ignoring case).
char* strdel(const char* pattern, char* text);
char* stridel(const char* pattern, char* text);
// Delete every occurrence ignoring case; the search goes on at the place of
// each deletion (so "aabb" less "ab" is "ab": text joined by a deletion in
// front of that place is not looked at again).
char* stridelall(const char* pattern, char* text);

// Replace the first occurrence of find by repl in a text held in a buffer of
// `size` bytes (case-sensitive / ignoring case). What would pass size - 1
// characters is cut. Returns text, or null when find does not occur (or is
// empty).
char* strrepl(char* text, size_t size, const char* find, const char* repl);
char* strirepl(char* text, size_t size, const char* find, const char* repl);
// Replace every occurrence. The search goes on after each inserted
// replacement, so a replacement that contains find is not replaced again.
char* strreplall(char* text, size_t size, const char* find, const char* repl);
char* strireplall(char* text, size_t size, const char* find, const char* repl);

// The same on std::string, which grows as needed. True when anything was
// replaced.
bool strrepl(std::string& text, std::string_view find, std::string_view repl);
bool strirepl(std::string& text, std::string_view find, std::string_view repl);
bool strreplall(std::string& text, std::string_view find, std::string_view repl);
bool strireplall(std::string& text, std::string_view find, std::string_view repl);

// Inserts `insert` at character position pos (clamped to the text's end) of
// a text in a buffer of `size` bytes, moving the rest; what would pass
// size - 1 characters is cut from the end. Returns text.
char* strins(const char* insert, char* text, size_t size, size_t pos);

// Replaces every character `from` by `to`; returns how many were replaced.
size_t strchg(char* text, char from, char to);

// Cut trailing characters up to 32 / trailing white space (9-13 and 32).
char* strtrim(char* text);
char* strtrimws(char* text);
// Remove leading characters up to 32 by moving the rest down.
char* strltrim(char* text);
std::string& strtrim(std::string& text);
std::string& strltrim(std::string& text);

// Past leading characters up to 32.
const char* strskipws(const char* text);
char* strskipws(char* text);
// To the first character up to 32 (the terminator included).
const char* strskiptows(const char* text);
char* strskiptows(char* text);
// To the first occurrence of c, or to the terminator.
const char* strskipto(const char* text, char c);
char* strskipto(char* text, char c);

// Terminates the text at p and returns the position after it; at the
// terminator it returns p unchanged.
char* strcutat(char* p);

// Cuts the text to n characters or pads it with blanks to exactly n, in a
// buffer of `size` bytes (n is limited to size - 1). Returns text.
char* strsetsz(char* text, size_t size, size_t n);

// Moves trailing white space to the front (right justification within the
// same length).
char* strrjust(char* text);

// When the first and the last character are each a quote (double or single,
// not necessarily the same), removes both. A text of one quote alone becomes
// empty.
char* strunquote(char* text);

// First character and every character after a blank, ',', '-', '.', '/' or
// '_' upper case; every other ASCII letter lower case.
char* strproper(char* text);

// True for an empty text or one of white space only.
bool strisblank(const char* text);

// Copies at most size - 1 characters of source into out, always terminates,
// and fills the rest of out with NULs up to size. Size 0 writes nothing.
// Returns out.
char* strxcpy(char* out, const char* source, size_t size);

// a followed by b.
std::string strcat_static(const char* a, const char* b);

// The printf-style formatted text, cut at 511 characters (report and dump
// lines).
std::string strprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Stores text in out, or the default separators ", \t" when text is null.
void strnotnull(const char*& out, const char* text);

// The first / last word, separated by blanks only; empty for an empty text.
std::string strfirstword(const char* text);
std::string strlastword(const char* text);

// ---- conversions --------------------------------------------------------

// ASCII letters as usual; codes 0x80 and above through the national pairs of
// code page 437 (u umlaut, e acute, a umlaut, a ring, c cedilla, ae, o
// umlaut, o slash, n tilde); everything else unchanged.
unsigned char toupper_nat(unsigned char c);
unsigned char tolower_nat(unsigned char c);
// An ASCII capital or one of the national capitals.
bool isupper_nat(unsigned char c);

// "First Middle Last" (trailing blanks cut) becomes "Last, First Middle";
// a name without a blank is returned as it is.
std::string name_last_first(const char* name);
// "Last, First" becomes "First Last" (blanks after the comma skipped); a
// name without a comma is returned as it is.
std::string name_first_last(const char* name);

// Decimal digits with '.' between groups of three from the right:
// 1234567 gives "1.234.567". A negative number keeps its '-' in front.
std::string longdotstr(int64_t number);

// Length-prefixed strings: one length byte, then that many characters.
// In place to a C string (the buffer holds the length byte and the
// characters, so the result always fits).
char* strp2c(char* buffer);
// The same, at most n characters.
char* strnp2c(char* buffer, size_t n);
// Copies at most n characters of a length-prefixed string into out, which
// holds n + 1 bytes. Returns out.
char* strnp2cpy(char* out, const char* pstr, size_t n);
// C string to a length-prefixed string in place; a text of more than 255
// characters is cut to 255 so the length byte stays true.
char* strc2p(char* buffer);
// Copies a C string into out as a length-prefixed string (at most 255
// characters; out holds one byte more than that). Returns out.
char* strc2pcpy(char* out, const char* text);

// Replaces C escape sequences in place (\n, \t, \x41, \101, \\ ...). An
// unknown escape removes both characters; a backslash at the end is removed.
char* strunescape(char* text);

// Converts a control string of a configuration value into a count byte
// followed by at most 255 bytes: quoted text copied, #<decimal> one byte,
// $<hex pairs> one byte per pair, everything else skipped. out holds 256
// bytes. Returns out.
unsigned char* ctl_string_to_bytes(unsigned char* out, const char* text);
