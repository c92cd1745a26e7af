// The event sounds: the moments of the program that the configuration's
// event table binds to a sound (a built-in tune or a sound file), the
// built-in tunes themselves and the error beep of the screens.
//
// A tune is the terminal's bell here (platform/), rung once and never held
// for the length of its notes, so a tune does not stall the screen that
// plays it; the notes are kept as the tune is written and handed to a hook
// that tests install. The bell reaches only a terminal: with standard
// output and error redirected nothing is written. Sound files play through
// the sound device (foundation/ui/ksnd.h), which Linux lacks unless a
// player is installed, so events bound to files stay silent.
#pragma once

#include <cstdint>
#include <vector>

#include "config/event_keys.h"  // the event ids

struct SoundAction;

// Pseudo ids: wait for a playing sound (0xFFFF), stop it (0xFFFE), close
// the device when idle (0xFFFD).
inline constexpr uint16_t kEventWaitSound = 0xFFFF;
inline constexpr uint16_t kEventStopSound = 0xFFFE;
inline constexpr uint16_t kEventIdleSound = 0xFFFD;
// The built-in tune played after a fatal exit.
inline constexpr int kTuneSos = 4;

// One step of a built-in tune: a tone of `hz` for `ms` milliseconds, or a
// pause of `ms` when hz is 0.
struct TuneNote {
  uint32_t hz;
  uint32_t ms;
  bool operator==(const TuneNote&) const = default;
};

// The notes of tune `number` (0 TheEnd, 1 GotIt, 2 TooBad, 3 ToYou, 4 SOS,
// 5 SayBiBi); empty for any other number.
const std::vector<TuneNote>& TuneNotes(int number);

// Called with the tune's number and notes each time a tune sounds, in
// place of the bell; null (the default) rings the bell. For tests.
using TuneHook = void (*)(int number, const std::vector<TuneNote>& notes);
void SetTuneHook(TuneHook hook);

// Called once by start-up: when some event is bound to a sound file, the
// sound device is made; "Soundcard support was successfully initialized."
// or "... could NOT be initialized!" is printed on the console unless the
// program runs quietly, and on success SoundsCleanup is registered to run
// at exit (on failure it runs at once). Without such an event nothing is
// made.
void InitEventSounds();
// Plays the sound bound to event `id`. The pseudo ids give 0: 0xFFFF waits
// while a sound file plays (reading keys only then: Esc stops it, other
// keys are dropped), 0xFFFE stops it, 0xFFFD closes the idle device.
// Without a configuration the SOS tune plays and -1 is returned. Otherwise
// the first event entry with that id plays when its action is PLAY (0);
// -1 when it has another action or no entry has that id.
int PlayEventSound(uint16_t id);
// Kind 1: the tune. Kind 2: the file, resolved against the sound-file
// directory, starts playing (the call returns at once) when the program is
// not muted and the sound device exists. Anything else: nothing.
void PlaySoundAction(const SoundAction& action);
// Tune `number` sounds while beeps are on (no configuration counts as on)
// and the "-M" option was not given; numbers above 5 sound nothing.
// Returns `number`.
int PlayTune(int number);
// The error beep of the screens: the SayBiBi event while beeps are on.
void ErrorBeep();
// At-exit handler: waits while a sound file plays (Esc stops it), then
// destroys the sound device.
void SoundsCleanup();
