#include "config/sound_action.h"

#include <cstring>
#include <string>

#include "config/keyword_args.h"
#include "foundation/util/paths.h"

void ParseSoundAction(SoundAction& action, const char* text) {
  action = SoundAction{};
  action.name = CfgText(text, kPathLen, false);
  // A dot in a directory name makes no sound file of a tune's name.
  if (std::strchr(file_name_part(action.name.c_str()), '.')) {
    action.kind = 2;
    return;
  }
  static const char* const kTunes[] = {"TheEnd", "GotIt", "TooBad", "ToYou", "SOS", "SayBiBi"};
  action.kind = 1;
  action.tune = TUNE_NONE;
  for (uint32_t i = 0; i < 6; ++i)
    if (CfgEqualNoCase(action.name.c_str(), kTunes[i])) action.tune = i;
}
