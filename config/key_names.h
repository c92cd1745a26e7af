// The vocabulary of the key file: key names, each standing for a 16-bit key
// code, and the command names of the six screens with their own keys, each
// standing for a command code (config/command_codes.h) of one key category.
//
// Names are never stored: a word of the key file is looked up by its
// keyword hash (the CRC-16 of the upper-cased word, foundation/util/crc.h).
// Eight tables are searched in a fixed order (key names, then the area-list,
// editor, file-list, lister, nodelist-browser, reader and numbered reader
// commands); no CRC occurs twice among them, so every name reaches its own
// entry. docs/keys.md lists every name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "config/command_codes.h"
#include "foundation/ui/kkey.h"
#include "foundation/util/crc.h"

// The screens that have key bindings. A binding or macro of category c
// works only on the screen of category c; category 0 marks a key name, or a
// macro that works everywhere.
enum KeyCategory : uint32_t {
  KC_NONE = 0,
  KC_AREA_LIST = 1,
  KC_EDITOR = 2,
  KC_LISTER = 8,
  KC_NODE_BROWSER = 16,
  KC_READER = 32,
  KC_FILE_LIST = 64,
};

// The named keys: PC key codes (scan code << 8 | character, kkey.h).
// KEY_RUBOUT is the character 0x7F alone; KEY_AUTO is no key at all but the
// pseudo-key of a macro that plays when the keys are loaded.
enum : kkey {
  KEY_RUBOUT = 0x007F,
  KEY_ESC = 0x011B,
  KEY_CTRL_MINUS = 0x0C1F,
  KEY_BACKSPACE = 0x0E08,
  KEY_CTRL_BACKSPACE = 0x0E7F,
  KEY_SHIFT_TAB = 0x0F00,
  KEY_TAB = 0x0F09,
  KEY_ALT_Q = 0x1000,
  KEY_CTRL_Q = 0x1011,
  KEY_ALT_W = 0x1100,
  KEY_CTRL_W = 0x1117,
  KEY_ALT_E = 0x1200,
  KEY_CTRL_E = 0x1205,
  KEY_ALT_R = 0x1300,
  KEY_CTRL_R = 0x1312,
  KEY_ALT_T = 0x1400,
  KEY_CTRL_T = 0x1414,
  KEY_ALT_Y = 0x1500,
  KEY_CTRL_Y = 0x1519,
  KEY_ALT_U = 0x1600,
  KEY_CTRL_U = 0x1615,
  KEY_ALT_I = 0x1700,
  KEY_CTRL_I = 0x1709,
  KEY_ALT_O = 0x1800,
  KEY_CTRL_O = 0x180F,
  KEY_ALT_P = 0x1900,
  KEY_CTRL_P = 0x1910,
  KEY_ALT_ENTER = 0x1C00,
  KEY_CTRL_ENTER = 0x1C0A,
  KEY_ENTER = 0x1C0D,
  KEY_ALT_A = 0x1E00,
  KEY_CTRL_A = 0x1E01,
  KEY_ALT_S = 0x1F00,
  KEY_CTRL_S = 0x1F13,
  KEY_ALT_D = 0x2000,
  KEY_CTRL_D = 0x2004,
  KEY_ALT_F = 0x2100,
  KEY_CTRL_F = 0x2106,
  KEY_ALT_G = 0x2200,
  KEY_CTRL_G = 0x2207,
  KEY_ALT_H = 0x2300,
  KEY_CTRL_H = 0x2308,
  KEY_ALT_J = 0x2400,
  KEY_CTRL_J = 0x240A,
  KEY_ALT_K = 0x2500,
  KEY_CTRL_K = 0x250B,
  KEY_ALT_L = 0x2600,
  KEY_CTRL_L = 0x260C,
  KEY_ALT_Z = 0x2C00,
  KEY_CTRL_Z = 0x2C1A,
  KEY_ALT_X = 0x2D00,
  KEY_CTRL_X = 0x2D18,
  KEY_ALT_C = 0x2E00,
  KEY_CTRL_C = 0x2E03,
  KEY_ALT_V = 0x2F00,
  KEY_CTRL_V = 0x2F16,
  KEY_ALT_B = 0x3000,
  KEY_CTRL_B = 0x3002,
  KEY_ALT_N = 0x3100,
  KEY_CTRL_N = 0x310E,
  KEY_ALT_M = 0x3200,
  KEY_CTRL_M = 0x320D,
  KEY_SPACE = 0x3920,
  KEY_F1 = 0x3B00,
  KEY_F2 = 0x3C00,
  KEY_F3 = 0x3D00,
  KEY_F4 = 0x3E00,
  KEY_F5 = 0x3F00,
  KEY_F6 = 0x4000,
  KEY_F7 = 0x4100,
  KEY_F8 = 0x4200,
  KEY_F9 = 0x4300,
  KEY_F10 = 0x4400,
  KEY_HOME = 0x4700,
  KEY_UP = 0x4800,
  KEY_PGUP = 0x4900,
  KEY_LEFT = 0x4B00,
  KEY_KEYPAD_5 = 0x4C00,
  KEY_RIGHT = 0x4D00,
  KEY_END = 0x4F00,
  KEY_DOWN = 0x5000,
  KEY_PGDN = 0x5100,
  KEY_INS = 0x5200,
  KEY_DEL = 0x5300,
  KEY_SHIFT_F1 = 0x5400,
  KEY_SHIFT_F2 = 0x5500,
  KEY_SHIFT_F3 = 0x5600,
  KEY_SHIFT_F4 = 0x5700,
  KEY_SHIFT_F5 = 0x5800,
  KEY_SHIFT_F6 = 0x5900,
  KEY_SHIFT_F7 = 0x5A00,
  KEY_SHIFT_F8 = 0x5B00,
  KEY_SHIFT_F9 = 0x5C00,
  KEY_SHIFT_F10 = 0x5D00,
  KEY_CTRL_F1 = 0x5E00,
  KEY_CTRL_F2 = 0x5F00,
  KEY_CTRL_F3 = 0x6000,
  KEY_CTRL_F4 = 0x6100,
  KEY_CTRL_F5 = 0x6200,
  KEY_CTRL_F6 = 0x6300,
  KEY_CTRL_F7 = 0x6400,
  KEY_CTRL_F8 = 0x6500,
  KEY_CTRL_F9 = 0x6600,
  KEY_CTRL_F10 = 0x6700,
  KEY_ALT_F1 = 0x6800,
  KEY_ALT_F2 = 0x6900,
  KEY_ALT_F3 = 0x6A00,
  KEY_ALT_F4 = 0x6B00,
  KEY_ALT_F5 = 0x6C00,
  KEY_ALT_F6 = 0x6D00,
  KEY_ALT_F7 = 0x6E00,
  KEY_ALT_F8 = 0x6F00,
  KEY_ALT_F9 = 0x7000,
  KEY_ALT_F10 = 0x7100,
  KEY_CTRL_PRTSC = 0x7200,
  KEY_CTRL_LEFT = 0x7300,
  KEY_CTRL_RIGHT = 0x7400,
  KEY_CTRL_END = 0x7500,
  KEY_CTRL_PGDN = 0x7600,
  KEY_CTRL_HOME = 0x7700,
  KEY_ALT_1 = 0x7800,
  KEY_ALT_2 = 0x7900,
  KEY_ALT_3 = 0x7A00,
  KEY_ALT_4 = 0x7B00,
  KEY_ALT_5 = 0x7C00,
  KEY_ALT_6 = 0x7D00,
  KEY_ALT_7 = 0x7E00,
  KEY_ALT_8 = 0x7F00,
  KEY_ALT_9 = 0x8000,
  KEY_ALT_0 = 0x8100,
  KEY_CTRL_PGUP = 0x8400,
  KEY_F11 = 0x8500,
  KEY_F12 = 0x8600,
  KEY_SHIFT_F11 = 0x8700,
  KEY_SHIFT_F12 = 0x8800,
  KEY_CTRL_F11 = 0x8900,
  KEY_CTRL_F12 = 0x8A00,
  KEY_ALT_F11 = 0x8B00,
  KEY_ALT_F12 = 0x8C00,
  KEY_CTRL_UP = 0x8D00,
  KEY_CTRL_DOWN = 0x9100,
  KEY_CTRL_INS = 0x9200,
  KEY_CTRL_DEL = 0x9300,
  KEY_ALT_HOME = 0x9700,
  KEY_ALT_UP = 0x9800,
  KEY_ALT_PGUP = 0x9900,
  KEY_ALT_LEFT = 0x9B00,
  KEY_ALT_RIGHT = 0x9D00,
  KEY_ALT_END = 0x9F00,
  KEY_ALT_DOWN = 0xA000,
  KEY_ALT_PGDN = 0xA100,
  KEY_ALT_INS = 0xA200,
  KEY_ALT_DEL = 0xA300,
  KEY_ALT_TAB = 0xA500,
  KEY_AUTO = 0xFD00,
};

// One name of a table: the name as the key file spells it, the code it
// stands for, and the keyword hash by which it is found.
struct KeyNameEntry {
  const char* name;
  uint16_t code;
  uint16_t crc;
  constexpr KeyNameEntry(const char* n, uint16_t c) : name(n), code(c), crc(keyword_hash(n)) {}
};

// One of the eight tables: what it names, the category its codes get (0
// for the key names) and its entries.
struct KeyNameTable {
  const char* title;
  uint32_t category;
  const KeyNameEntry* entries;
  size_t count;
};

// The eight tables in the order in which they are searched.
const KeyNameTable* KeyNameTables(size_t* count);

// What a word of the key file stands for: a key (category 0) or a command
// with its screen's category. Code 0 and category 0 when no table holds it.
struct KeyLookup {
  uint16_t code = 0;
  uint32_t category = 0;
};

// Looks the keyword hash of a word up in the eight tables, in their order;
// the first table that holds it gives the code and the category.
KeyLookup KeyCommandLookup(uint16_t crc);

// The first name under which `code` is listed with `category` (0: the key
// names), for messages and lists; null when there is none.
const char* KeyCodeName(uint16_t code, uint32_t category);
