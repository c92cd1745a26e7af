// The colour table of the configuration (CFG->colours) and the colour
// specifications that change it.
//
// The table holds 224 values. Most are text-mode attributes (foreground in
// bits 0 to 3, background in bits 4 to 6, bit 7 blink or, in intense mode, a
// bright background); the first slot of each group is a border type (0 to 7,
// the border sets of the screen layer) instead. A value is its group's base
// plus a slot. The painters read fixed entries: COLOUR_<group> +
// SLOT_<what>, as listed below and in docs/keywords.md.
//
//   group (words)               base  what its slots colour
//   DESKTOP                        0  background (1), logo border (2), title (3), text (4)
//   STATUS                        14  status line (1), separator (2), highlight (5)
//   PICKLIST                      28  pick lists, lister, file and node lists
//   AREA                          42  area selection list, heading (4)
//   BODY                          56  message text: QUOTE 4, KLUDGES 6, TEARLINE 7,
//                                     BLOCK 8, ORIGIN 9, TAGLINE 10, HIDDEN 11
//   HEADER                        70  header view: SUBJECT 4, TO 9, FROM 10
//   ASK                           84  prompts and input windows
//   MENUS                         98  menus
//   HELP                         112  help windows
//   (no words)                   126  the editing menu, as MENUS
//   INFO                         140  information and progress windows
//   (no words)                   154  progress bar: done (7), to do (8)
//   STYLECOLOURS, STYLECOLORS    168  22 values: stylecode combinations 1 to 15
//                                     (bold 1, italic 2, underline 4, reverse 8) at
//                                     slots 2 to 16
//   SHADOW                       190  window shadows (one value, no item)
//   (no words)               191-223  spare, light grey on black
//
// Slots common to the windows: 0 border type, 1 window, 2 border, 3 title,
// 4 text or heading, 5 highlight or hot key, 6 not selectable, 7 selection
// bar, 8 input field, 12 scroll bar.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "config/kestro_cfg.h"

// Groups: the index of each group's first value.
inline constexpr int COLOUR_DESKTOP = 0;
inline constexpr int COLOUR_STATUS = 14;
inline constexpr int COLOUR_PICKLIST = 28;
inline constexpr int COLOUR_AREA = 42;
inline constexpr int COLOUR_BODY = 56;
inline constexpr int COLOUR_HEADER = 70;
inline constexpr int COLOUR_ASK = 84;
inline constexpr int COLOUR_MENUS = 98;
inline constexpr int COLOUR_HELP = 112;
inline constexpr int COLOUR_EDITMENU = 126;
inline constexpr int COLOUR_INFO = 140;
inline constexpr int COLOUR_PROGRESS = 154;
inline constexpr int COLOUR_STYLE = 168;
inline constexpr int COLOUR_SHADOW = 190;


// Slots within a group.
inline constexpr int SLOT_BORDER_TYPE = 0;
inline constexpr int SLOT_WINDOW = 1;
inline constexpr int SLOT_BORDER = 2;
inline constexpr int SLOT_TITLE = 3;
inline constexpr int SLOT_TEXT = 4;
inline constexpr int SLOT_HIGHLIGHT = 5;
inline constexpr int SLOT_DISABLED = 6;
inline constexpr int SLOT_BAR = 7;
inline constexpr int SLOT_INPUT = 8;
inline constexpr int SLOT_SCROLL_BAR = 12;
// The message text and header view give some slots their own meaning.
inline constexpr int SLOT_QUOTE = 4;
inline constexpr int SLOT_SUBJECT = 4;
inline constexpr int SLOT_KLUDGE = 6;
inline constexpr int SLOT_TEARLINE = 7;
inline constexpr int SLOT_BLOCK = 8;
inline constexpr int SLOT_ORIGIN = 9;
inline constexpr int SLOT_TO = 9;
inline constexpr int SLOT_TAGLINE = 10;
inline constexpr int SLOT_FROM = 10;
inline constexpr int SLOT_HIDDEN = 11;
inline constexpr int SLOT_PROGRESS_DONE = 7;
inline constexpr int SLOT_PROGRESS_TODO = 8;

// A group's values: 14, and 22 for the stylecode group.
inline constexpr int kColourGroupWidth = 14;
inline constexpr int kStyleGroupWidth = 22;

// The entry of a stylecode combination (1 to 15: bold 1, italic 2,
// underline 4, reverse 8).
constexpr int StyleColourIndex(int combination) { return COLOUR_STYLE + 1 + combination; }

// The built-in colour sets: Normal and Intense (bright backgrounds) for
// colour terminals, Mono for a terminal without colours.
enum class ColourSet { Normal, Intense, Mono };

// The values of a built-in set.
const std::array<int32_t, kColourCount>& BuiltinColours(ColourSet set);

// True for the entries that hold a border type rather than an attribute.
bool IsBorderTypeEntry(int index);

// The colour number of a colour word (0 to 15, or 112 for black on light
// grey); 0 for an unknown word. Compared without regard to case.
int ColorByName(const char* word);

// The attribute of a colour text: a foreground word, optionally a joining
// word and a background word ("YELLOW ON BLUE"), and anywhere the word
// "blinking" (bit 128). Without a background word the last background of
// this compile is taken (initially black); a background of 8 to 15 sets the
// intensity switch of CFG. Always one byte: a background word of 112 gives
// its light grey, and the foreground 112 stands for black on light grey.
int32_t ColorSpec(const char* text);

// Forgets the carried-over background (a new compile starts with black).
void ResetColourSpecState();

// The words that the colour keywords know, for tests and documentation.
struct ColourWord {
  const char* word;
  int value;  // colour number, group base, or slot mask (bit n: slot n)
};
struct ColourWordList {
  const ColourWord* words = nullptr;
  size_t count = 0;
  const ColourWord* begin() const { return words; }
  const ColourWord* end() const { return words + count; }
};
ColourWordList ColourNames();
ColourWordList ColourGroupWords();  // SHADOW has the value COLOUR_SHADOW
ColourWordList ColourItemWords();

// The handlers of the colour keywords (COLOURSPEC and COLORSPEC,
// COLOURSCHEME, INTENSEMODE).
void CfgColor();
void CfgColourScheme();
void CfgIntenseMode();
