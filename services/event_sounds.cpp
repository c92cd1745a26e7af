#include "services/event_sounds.h"

#include "config/kestro_cfg.h"
#include "foundation/util/sysversion.h"
#include "services/options.h"

void InitEventSounds() {}

int PlayEventSound(uint16_t id) { return id >= kEventIdleSound ? 0 : -1; }

void PlayTune(int) {}

// The default event table binds the error beep to a short tone; until the
// event table plays, the terminal bell stands for it.
void ErrorBeep() {
  if (CFG && CFG->beeps_on && !OPTIONS.mute) signal_beep();
}
