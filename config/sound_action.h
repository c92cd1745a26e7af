// The sound of an event or an area as the configuration names it: a sound
// file (a name with an extension) or one of the built-in tunes.
#pragma once

#include "config/kestro_cfg.h"

// The built-in tunes by number.
enum BuiltinTune : uint32_t {
  TUNE_THE_END = 0,
  TUNE_GOT_IT = 1,
  TUNE_TOO_BAD = 2,
  TUNE_TO_YOU = 3,
  TUNE_SOS = 4,
  TUNE_SAY_BIBI = 5,
  TUNE_NONE = 0xFFFF,
};

// Fills `action` from `text`: kind 2 (a sound file) when the name part of the
// text has an extension, else kind 1 with the tune "TheEnd", "GotIt",
// "TooBad", "ToYou", "SOS" or "SayBiBi" (ignoring case), TUNE_NONE for any
// other name. The text, cut to 259 characters, becomes the name in both
// cases.
void ParseSoundAction(SoundAction& action, const char* text);
