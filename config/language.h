// Language texts: every text the user interface shows (prompts, titles,
// menu items, status and error lines, day and month names) is a slot of the
// language table LANG, indexed by a fixed id (language_ids.h). Every slot
// always holds a text: its built-in default until a language file replaces
// it.
//
// The language file "KESTLANG.CFG" replaces texts by lines of an identifier
// and the new text; it is compiled into "KESTLANG.KSO", which is loaded
// instead while the source is unchanged. Per-area language files and the
// templates load further files at run time (LoadLanguage).
//
// Many texts are printf formats ("Copying Msg %u of %u to %s"), so a
// replacement is taken only when its conversions, in order, are those of
// its default text (%% aside, flags free, widths and precisions up to
// kLangFieldMost); the date and
// time formats, which only the bounded time formatter reads, take any text.
// A text that does not fit is reported and the slot keeps what it held.
//
// "KESTLANG.KSO" begins with "KLNG", the identity of the id table (a CRC-32
// over the ids in the order of their keyword hashes) and the number of
// texts; then the texts, each with its NUL, in that order. A file of
// another id table, with another count, cut short, with bytes after the
// last text or with a text that does not fit its slot is not loaded: the
// source is compiled again. The file is written beside the old one and
// renamed over it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "config/language_ids.h"

inline constexpr int kLangSlots = 370;  // slots of the table
inline constexpr int kLangIds = 368;    // slots that have an identifier

// One language id: its slot, its identifier and its built-in text.
struct LangIdEntry {
  int slot;
  const char* name;
  const char* text;
};

// The ids in their fixed order (slot order; slot 335 has none).
extern const LangIdEntry kLangIdTable[kLangIds];

// The current texts of every slot. Owns them.
class LangStrings {
 public:
  // Every slot with its built-in text.
  LangStrings();

  // The text of a slot; "" for a slot out of range. Valid until the slot
  // gets another text.
  const char* operator[](int slot) const;
  // Replaces the text of a slot (ignored out of range).
  void set(int slot, std::string text);
  // Every slot back to its built-in text.
  void reset_to_defaults();

 private:
  std::array<std::string, kLangSlots> slots_;
};

// The language table; null until InitLanguage.
extern LangStrings* LANG;

// Creates LANG with every slot at its built-in text (or sets every slot
// back when it exists), and registers LangCleanup at exit once.
void InitLanguage();

// The widest field width or precision a language text may give: no line
// the program shows is longer, and a wider field only costs time (a width
// of nine digits takes seconds to format) before it is cut to its buffer.
inline constexpr int kLangFieldMost = 255;

// Sets the text of the id with keyword hash `crc`: one pair of surrounding
// quotes is expected to be gone already (see the language line rule).
// 0 when the text was taken, -1 when no id has that hash, -2 when the text
// does not keep the conversions of the id's default, -3 when a field width
// or precision is above kLangFieldMost (the slot is unchanged).
int SetLangString(uint16_t crc, const char* text);

// True when `text` may stand in `slot`: its printf conversions, in order,
// take the same arguments as those of the slot's default text, and no field
// width or precision is above kLangFieldMost. The date and time format
// slots take any text.
bool LangTextFits(int slot, const char* text);

// Loads "KESTLANG.KSO" (CFG->lang_image) or compiles "KESTLANG.CFG"
// (CFG->lang_source), both resolved against the home directory. Unless
// `force` is set, the compiled file is loaded when the source's stamp equals
// CFG->lang_source_stamp and the file is valid. Otherwise every slot starts
// from its built-in text, the source is read (when it opens; a home where
// nothing can be written still has its language file read) and the compiled
// file written. Unknown ids are reported while old keywords are not
// allowed; texts that do not fit and lines over 1023 characters always;
// each report beeps and counts a configuration error. Returns 1 when the
// source was compiled, 0 when the compiled file was loaded.
int ReadLanguage(int force);

// Reads a language file at run time (an area's or a template's), over the
// current texts. A line longer than 255 characters is cut there; it and
// every line that cannot be taken are shown in the information window for
// up to ten seconds and counted as configuration errors.
void LoadLanguage(const char* name);

// Hands slots 0 to 37 (day and month names) to the date formatter.
void SetDateNames();

// Frees the table and gives the date formatter its own names back.
void LangCleanup();

// The identity of the id table that "KESTLANG.KSO" carries.
uint32_t LangTableIdentity();
