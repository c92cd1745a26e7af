// The two records of the key set-up that the configuration record holds and
// the compiled image stores: a key binding and a key macro.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "config/command_codes.h"
#include "foundation/ui/kkey.h"

// One binding: on the screen of `category` (KeyCategory, key_names.h) the
// key gives the command. 8 bytes in the compiled image.
struct KeyBinding {
  kkey key = 0;
  CmdCode command = 0;
  uint32_t category = 0;
  bool operator==(const KeyBinding&) const = default;
};

// A macro has room for this many keys, of which at most kMacroMaxKeys are
// filled; the rest are 0.
inline constexpr size_t kMacroSlots = 128;
inline constexpr size_t kMacroMaxKeys = 79;

// One macro: pressing `key` on the screen of `category` (0: on every
// screen) plays `keys` up to the first 0. 262 bytes in the compiled image.
struct KeyMacro {
  uint32_t category = 0;
  kkey key = 0;
  std::array<kkey, kMacroSlots> keys{};
  bool operator==(const KeyMacro&) const = default;
};
