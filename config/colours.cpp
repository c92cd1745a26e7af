/*
 * Turns the colour lines of a configuration into one-byte text attributes, foreground in the low
 * four bits and background above, and stores them in CFG->colours. Each group but the shadow owns
 * a run of slots in that table: slot 0 holds a border type, the later ones attributes. Word tables
 * give a line's group as a base index and its item as a slot mask, while ColorSpec works out the
 * attribute and remembers the background for the lines that follow. A scheme line, or intense mode
 * switched on, replaces the whole table, so single colours set before it are lost.
 */
#include "config/colours.h"

#include <cstring>
#include <string>
#include <vector>

#include "config/cfg_reader.h"
#include "config/keyword_args.h"
#include "foundation/util/crc.h"
#include "foundation/util/strings.h"

namespace {

// Values 0 to 190 of the three sets, row by row: one row per group (14
// values, the stylecode group 22), then the shadow. The values from 191 on
// are light grey on black in every set.
constexpr int32_t kNormal[191] = {
    1, 0x17, 0x1F, 0x1E, 0x17, 0x1F, 0x18, 0x70, 0x70, 0x1B, 0x1A, 0x13, 0x17, 0x1E,  // 0
    0, 0x30, 0x30, 0x3F, 0x30, 0x3E, 0x38, 0x1F, 0x3F, 0x31, 0x34, 0x38, 0x30, 0x3F,  // 14
    1, 0x1F, 0x1B, 0x1E, 0x1F, 0x1E, 0x17, 0x70, 0x70, 0x1B, 0x1A, 0x17, 0x13, 0x1E,  // 28
    1, 0x1F, 0x1B, 0x1E, 0x1E, 0x1A, 0x17, 0x70, 0x70, 0x1B, 0x1A, 0x17, 0x13, 0x1E,  // 42
    0, 0x07, 0x08, 0x0F, 0x0E, 0x0F, 0x08, 0x0A, 0x70, 0x0A, 0x0B, 0x05, 0x08, 0x0F,  // 56
    5, 0x17, 0x1E, 0x1E, 0x1F, 0x1E, 0x18, 0x70, 0x70, 0x1F, 0x1F, 0x17, 0x17, 0x1E,  // 70
    1, 0x4F, 0x4E, 0x4E, 0x4F, 0x4E, 0x47, 0x70, 0x70, 0x4F, 0x4F, 0x47, 0x4F, 0x4E,  // 84
    1, 0x70, 0x7F, 0x71, 0x70, 0x74, 0x78, 0x1F, 0x1F, 0x71, 0x74, 0x78, 0x70, 0x7F,  // 98
    1, 0x30, 0x3F, 0x3E, 0x31, 0x3F, 0x38, 0x1F, 0x1F, 0x30, 0x30, 0x38, 0x30, 0x3F,  // 112
    1, 0x70, 0x7F, 0x71, 0x70, 0x74, 0x78, 0x1F, 0x1F, 0x71, 0x74, 0x78, 0x70, 0x7F,  // 126
    1, 0x2F, 0x2A, 0x2E, 0x2F, 0x2E, 0x27, 0x1F, 0x70, 0x2F, 0x2F, 0x27, 0x2F, 0x2E,  // 140
    1, 0x1F, 0x1B, 0x1E, 0x1F, 0x1E, 0x17, 0x2F, 0x17, 0x1B, 0x1A, 0x17, 0x13, 0x1E,  // 154
    0, 0x07, 0x0F, 0x0B, 0x0E, 0x0A, 0x0D, 0x0C, 0x0F, 0x70, 0x7F, 0x71, 0x7E, 0x72, 0x7D, 0x74, 0x7F, 0x07, 0x07, 0x07, 0x07, 0x07,  // 168
    0x08,  // 190 shadow
};
// The layout and border types of kNormal, with the top bit set on coloured and grey backgrounds:
// 0x17 becomes 0x97. Where the brighter background would equal the foreground, the foreground
// turns black, so 0x7F becomes 0xF0 and 0x2A becomes 0xA0. Attributes on black stay as they are.
constexpr int32_t kIntense[191] = {
    1, 0x97, 0x9F, 0x9E, 0x97, 0x9F, 0x98, 0xF0, 0xF0, 0x9B, 0x9A, 0x93, 0x97, 0x9E,  // 0
    0, 0xB0, 0xB0, 0xBF, 0xB0, 0xBE, 0xB8, 0x9F, 0xBF, 0xB1, 0xB4, 0xB8, 0xB0, 0xBF,  // 14
    1, 0x9F, 0x9B, 0x9E, 0x9F, 0x9E, 0x97, 0xF0, 0xF0, 0x9B, 0x9A, 0x97, 0x93, 0x9E,  // 28
    1, 0x9F, 0x9B, 0x9E, 0x9E, 0x9A, 0x97, 0xF0, 0xF0, 0x9B, 0x9A, 0x97, 0x93, 0x9E,  // 42
    0, 0x07, 0x08, 0x0F, 0x0E, 0x0F, 0x08, 0x0A, 0xF0, 0x0A, 0x0B, 0x05, 0x08, 0x0F,  // 56
    5, 0x97, 0x9E, 0x9E, 0x9F, 0x9E, 0x98, 0xF0, 0xF0, 0x9F, 0x9F, 0x97, 0x97, 0x9E,  // 70
    1, 0xCF, 0xCE, 0xCE, 0xCF, 0xCE, 0xC7, 0xF0, 0xF0, 0xCF, 0xCF, 0xC7, 0xCF, 0xCE,  // 84
    1, 0xF0, 0xF0, 0xF1, 0xF0, 0xF4, 0xF8, 0x9F, 0x9F, 0xF1, 0xF4, 0xF8, 0xF0, 0xF0,  // 98
    1, 0xB0, 0xBF, 0xBE, 0xB1, 0xBF, 0xB8, 0x9F, 0x9F, 0xB0, 0xB0, 0xB8, 0xB0, 0xBF,  // 112
    1, 0xF0, 0xF0, 0xF1, 0xF0, 0xF4, 0xF8, 0x9F, 0x9F, 0xF1, 0xF4, 0xF8, 0xF0, 0xF0,  // 126
    1, 0xAF, 0xA0, 0xAE, 0xAF, 0xAE, 0xA7, 0x9F, 0xF0, 0xAF, 0xAF, 0xA7, 0xAF, 0xAE,  // 140
    1, 0x9F, 0x9B, 0x9E, 0x9F, 0x9E, 0x97, 0xAF, 0x97, 0x9B, 0x9A, 0x97, 0x93, 0x9E,  // 154
    0, 0x07, 0x0F, 0x0B, 0x0E, 0x0A, 0x0D, 0x0C, 0x0F, 0xF0, 0xF0, 0xF1, 0xFE, 0xF2, 0xFD, 0xF4, 0xF0, 0x07, 0x07, 0x07, 0x07, 0x07,  // 168
    0x08,  // 190 shadow
};
// Border types as in kNormal; the attributes use only black, greys and white, with 0x70 as the
// reversed form.
constexpr int32_t kMono[191] = {
    1, 0x07, 0x07, 0x0F, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x07, 0x07, 0x07, 0x07,  // 0
    0, 0x70, 0x70, 0x70, 0x70, 0x78, 0x78, 0x0F, 0x70, 0x70, 0x70, 0x78, 0x70, 0x70,  // 14
    1, 0x07, 0x07, 0x0F, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x07, 0x07, 0x07, 0x07,  // 28
    1, 0x07, 0x07, 0x0F, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x07, 0x07, 0x07, 0x07,  // 42
    0, 0x07, 0x07, 0x0F, 0x0F, 0x0F, 0x07, 0x07, 0x70, 0x07, 0x0F, 0x07, 0x07, 0x0F,  // 56
    5, 0x07, 0x07, 0x0F, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x07, 0x07, 0x07, 0x07,  // 70
    1, 0x07, 0x07, 0x0F, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x07, 0x07, 0x07, 0x07,  // 84
    1, 0x07, 0x07, 0x0F, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x07, 0x07, 0x07, 0x07,  // 98
    1, 0x07, 0x07, 0x0F, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x07, 0x07, 0x07, 0x07,  // 112
    1, 0x07, 0x07, 0x0F, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x07, 0x07, 0x07, 0x07,  // 126
    1, 0x07, 0x07, 0x0F, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x07, 0x07, 0x07, 0x07,  // 140
    1, 0x07, 0x07, 0x0F, 0x07, 0x0F, 0x07, 0x70, 0x70, 0x07, 0x07, 0x07, 0x07, 0x07,  // 154
    0, 0x07, 0x0F, 0x07, 0x0F, 0x07, 0x0F, 0x07, 0x0F, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x07, 0x07, 0x07, 0x07, 0x07,  // 168
    0x08,  // 190 shadow
};


// The parameter type ties a table to exactly 191 values, so a longer one does not compile. One
// with a value too few still does: the values after the gap move down a place and the last becomes
// 0.
std::array<int32_t, kColourCount> make_set(const int32_t (&head)[191]) {
  std::array<int32_t, kColourCount> s{};
  for (size_t i = 0; i < s.size(); ++i) s[i] = i < 191 ? head[i] : 0x07;
  return s;
}

// Several spellings share a value. INVERSE and REVERSE are not foregrounds but a complete
// attribute, 112 or 0x70 (black on light grey), which ColorSpec recognises by its being above 15.
const ColourWord kColourNames[] = {
    {"BLACK", 0},         {"BLUE", 1},           {"DARKBLUE", 1},      {"GREEN", 2},
    {"DARKGREEN", 2},     {"CYAN", 3},           {"DARKCYAN", 3},      {"RED", 4},
    {"DARKRED", 4},       {"MAGENTA", 5},        {"PURPLE", 5},        {"BROWN", 6},
    {"DARKYELLOW", 6},    {"NORMAL", 7},         {"LIGHTGRAY", 7},     {"LIGHTGREY", 7},
    {"GRAY", 7},          {"GREY", 7},           {"SILVER", 7},        {"DARKGRAY", 8},
    {"DARKGREY", 8},      {"LIGHTBLUE", 9},      {"BRIGHTBLUE", 9},    {"LIGHTGREEN", 10},
    {"BRIGHTGREEN", 10},  {"LIGHTCYAN", 11},     {"BRIGHTCYAN", 11},   {"LIGHTRED", 12},
    {"BRIGHTRED", 12},    {"LIGHTMAGENTA", 13},  {"BRIGHTMAGENTA", 13}, {"PINK", 13},
    {"YELLOW", 14},       {"WHITE", 15},         {"BRIGHTWHITE", 15},  {"INVERSE", 112},
    {"REVERSE", 112},
};

// The values are the groups' first indices in the colour table; CfgColor adds a slot number to
// them. SHADOW is a single entry without slots.
const ColourWord kGroupWords[] = {
    {"DESKTOP", COLOUR_DESKTOP}, {"STATUS", COLOUR_STATUS}, {"PICKLIST", COLOUR_PICKLIST},
    {"AREA", COLOUR_AREA},       {"BODY", COLOUR_BODY},     {"HEADER", COLOUR_HEADER},
    {"ASK", COLOUR_ASK},         {"MENUS", COLOUR_MENUS},   {"HELP", COLOUR_HELP},
    {"INFO", COLOUR_INFO},       {"STYLECOLOURS", COLOUR_STYLE}, {"STYLECOLORS", COLOUR_STYLE},
    {"SHADOW", COLOUR_SHADOW},
};

// A mask instead of a slot number lets one item word colour several slots: FRAME is bit 2 and bit
// 12, 0x1004, so border and scrollbar change together.
constexpr int bit(int slot) { return 1 << slot; }
constexpr int kAllStyleSlots = 0x1FFFC;  // slots 2 to 16

// Item words by slot. The one- to four-letter words name the stylecode
// combinations (B bold, I italic, U underline, R reverse) of the slot that
// holds them in the stylecode group; in other groups they colour the same
// slot.
const ColourWord kItemWords[] = {
    {"BORDERTYPE", bit(0)},
    {"WINDOW", bit(1)},
    {"B", bit(2)},          {"BORDERCOLOUR", bit(2)}, {"FRAME", bit(2) | bit(12)},
    {"I", bit(3)},          {"CURSOR", bit(3)},       {"CAPTION", bit(3)},
    {"SUBJECT", bit(4)},    {"QUOTE", bit(4)},        {"B+I", bit(4)},        {"HEADING", bit(4)},
    {"U", bit(5)},          {"HOTKEY", bit(5)},
    {"B+U", bit(6)},        {"KLUDGES", bit(6)},      {"DISABLED", bit(6)},   {"KLUDGESHIDDEN", bit(6) | bit(11)},
    {"EDIT", bit(7)},       {"TEARLINE", bit(7)},     {"I+U", bit(7)},        {"TEARORIGIN", bit(7) | bit(9)},
    {"INPUT", bit(8)},      {"BLOCK", bit(8)},        {"B+I+U", bit(8)},
    {"R", bit(9)},          {"ORIGIN", bit(9)},       {"TO", bit(9)},
    {"FROM", bit(10)},      {"TAGLINE", bit(10)},     {"B+R", bit(10)},
    {"HIDDEN", bit(11)},    {"I+R", bit(11)},
    {"B+I+R", bit(12)},     {"SCROLLBAR", bit(12)},
    {"U+R", bit(13)},
    {"B+U+R", bit(14)},
    {"I+U+R", bit(15)},
    {"B+I+U+R", bit(16)},
    {"ALL", kAllStyleSlots},
};

template <size_t N>
ColourWordList list_of(const ColourWord (&a)[N]) {
  return ColourWordList{a, N};
}

// Compares hashes, not spellings, and the first match wins. A word added to a table must therefore
// not share its hash with another word there, or the later of the two can't be reached.
template <size_t N>
const ColourWord* find_word(const ColourWord (&a)[N], const char* word) {
  const uint16_t h = keyword_hash(word);
  for (const ColourWord& w : a)
    if (keyword_hash(w.word) == h) return &w;
  return nullptr;
}

// The background named last in this compile.
int g_carried_background = 0;

// Splits at blanks and tabs only, so "B+I" stays one word. Null or blank text gives an empty list.
std::vector<std::string> words_of(const char* text) {
  std::vector<std::string> out;
  const char* p = text ? text : "";
  while (*p) {
    while (*p == ' ' || *p == '\t') ++p;
    const char* start = p;
    while (*p && *p != ' ' && *p != '\t') ++p;
    if (p > start) out.emplace_back(start, p);
  }
  return out;
}

// Copies the built-in set into the configuration, so later colour lines change the copy and not
// the set.
void use_set(ColourSet set) { CFG->colours = BuiltinColours(set); }

}  // namespace

// The sets are built on the first call and live until the program ends, so the returned reference
// stays valid.
const std::array<int32_t, kColourCount>& BuiltinColours(ColourSet set) {
  static const std::array<int32_t, kColourCount> normal = make_set(kNormal);
  static const std::array<int32_t, kColourCount> intense = make_set(kIntense);
  static const std::array<int32_t, kColourCount> mono = make_set(kMono);
  switch (set) {
    case ColourSet::Intense: return intense;
    case ColourSet::Mono: return mono;
    default: return normal;
  }
}

// Tells the entries that hold a border number from those that hold an attribute. The upper bound
// matters: 182 is a multiple of 14 too, but lies inside the stylecode group, which starts at 168,
// and is an attribute.
bool IsBorderTypeEntry(int index) {
  if (index < 0 || index > COLOUR_STYLE) return false;
  return index == COLOUR_STYLE || index % kColourGroupWidth == 0;
}

ColourWordList ColourNames() { return list_of(kColourNames); }
ColourWordList ColourGroupWords() { return list_of(kGroupWords); }
ColourWordList ColourItemWords() { return list_of(kItemWords); }

// An unknown name gives 0, the same as BLACK, so a caller can't tell the two apart.
int ColorByName(const char* word) {
  const ColourWord* w = find_word(kColourNames, word ? word : "");
  return w ? w->value : 0;
}

// Needed before a new compile; otherwise a line that names only a foreground could take the
// background left by the previous one.
void ResetColourSpecState() { g_carried_background = 0; }

// The first word is the foreground, the third the background; the second is skipped unchecked.
// "YELLOW ON BLUE" gives 14 | 1 << 4 = 0x1E, and a following "WHITE" keeps the blue and gives
// 0x1F. Empty text gives black on the carried background.
int32_t ColorSpec(const char* text) {
  std::string t = text ? text : "";
  int32_t blink = 0;
  while (strirepl(t, "blinking", "")) blink = 128;
  const std::vector<std::string> words = words_of(t.c_str());
  const int fg = words.empty() ? 0 : ColorByName(words[0].c_str());
  if (words.size() >= 3) {
    const int bg = ColorByName(words[2].c_str());
    // A background is a colour of 0 to 15; black on light grey lends its
    // light grey, so the attribute stays one byte.
    g_carried_background = bg > 15 ? (bg >> 4) & 0x0F : bg;
  }
  // Backgrounds 8 to 15 need bit 7 of the attribute, the bit that `blink` sets as well, so using
  // one turns intense mode on. The test reads the carried value, so a line that names no
  // background can set it too.
  if (g_carried_background > 7 && CFG) CFG->intense = 1;
  // A whole attribute such as INVERSE brings its own background, so the carried one must not be
  // mixed in.
  if (fg > 15) return (fg | blink) & 0xFF;
  return (fg | (g_carried_background << 4) | blink) & 0xFF;
}

// Expects group, item and colour, as in "STATUS WINDOW BLACK ON CYAN". An unknown group or item
// leaves the table unchanged without a message.
void CfgColor() {
  const std::vector<std::string> words = words_of(KeywordArg);
  if (words.empty()) return;
  const std::string& group_word = words[0];
  const bool shadow = keyword_hash(group_word) == keyword_hash("SHADOW");
  // SHADOW has no item word, so its colour starts one word earlier.
  const size_t first_colour = shadow ? 1 : 2;
  std::string colour_text;
  for (size_t i = first_colour; i < words.size(); ++i) colour_text += words[i] + " ";
  // Runs before group and item are looked up, so even a line that is then dropped can change the
  // background carried to the next one.
  const int32_t attr = ColorSpec(colour_text.c_str());

  const ColourWord* group = find_word(kGroupWords, group_word.c_str());
  if (!group) return;
  std::array<int32_t, kColourCount>& table = CFG->colours;
  if (group->value == COLOUR_SHADOW) {
    table[COLOUR_SHADOW] = attr;
    return;
  }
  if (words.size() < 2) return;
  const ColourWord* item = find_word(kItemWords, words[1].c_str());
  if (!item) return;
  const int base = group->value;
  const bool style_group = base == COLOUR_STYLE;
  const int width = style_group ? kStyleGroupWidth : kColourGroupWidth;
  // Outside the stylecode group the mask of ALL would also cover unrelated items such as the
  // cursor and the input field, so the line is dropped there.
  if (item->value == kAllStyleSlots && !style_group) return;
  if (item->value == bit(SLOT_BORDER_TYPE)) {
    // Only the border sets that exist: another number would index past them.
    const int type = CfgNumber(colour_text.c_str());
    if (type >= 0 && type <= 7) table[base] = type;
    return;
  }
  for (int slot = 1; slot <= 16; ++slot) {
    // Slots 14 to 16 exist only in the stylecode group; elsewhere they
    // would be the next group's first values.
    if ((item->value & bit(slot)) && slot < width) table[base + slot] = attr;
  }
  // The window colour also spreads to entries that would otherwise keep their old background.
  // Lines that give those entries colours of their own must come after the WINDOW line, which
  // overwrites them.
  if (item->value == bit(SLOT_WINDOW)) {
    if (base == COLOUR_HEADER)
      for (int slot : {SLOT_FROM, SLOT_TO, SLOT_SUBJECT}) table[base + slot] = attr;
    if (base == COLOUR_BODY) {
      table[base + SLOT_TAGLINE] = attr;
      // Four stylecodes make 15 combinations, not counting plain text. This writes into the
      // stylecode group although the line named BODY.
      for (int combination = 1; combination <= 15; ++combination) table[StyleColourIndex(combination)] = attr;
    }
  }
}

// An unknown word changes nothing. Normal and Mono replace the table but leave CFG->intense as it
// was.
void CfgColourScheme() {
  static const CfgWord kSets[] = {{"Normal", 0}, {"Intense", 1}, {"Mono", 2}};
  int which = -1;
  if (!CfgExactWord(KeywordArg, kSets, which)) return;
  if (which == 1) {
    CFG->intense = 1;
    use_set(ColourSet::Intense);
  } else {
    use_set(which == 2 ? ColourSet::Mono : ColourSet::Normal);
  }
}

// Only a yes loads the intense set; a no clears the flag and keeps the present colours.
void CfgIntenseMode() {
  CFG->intense = CfgYesNo(KeywordArg);
  if (CFG->intense) use_set(ColourSet::Intense);
}
