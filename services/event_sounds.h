// The event sounds as the start-up, the shutdown and the status line call
// them. The sounds themselves (the event table of the configuration, the
// built-in tunes, sound files) come with their own part of the program;
// until then every event is silent (but for the error beep) and these calls
// only keep their places.
#pragma once

#include <cstdint>

// Event ids: the configuration keyword hash of the event names.
inline constexpr uint16_t kEventStartup = 18763;
inline constexpr uint16_t kEventShellOut = 8465;
inline constexpr uint16_t kEventFatalError = 59841;
// Pseudo ids: wait for a playing sound (0xFFFF), stop it (0xFFFE), go on
// with a tune or close the device when idle (0xFFFD).
inline constexpr uint16_t kEventWaitSound = 0xFFFF;
inline constexpr uint16_t kEventStopSound = 0xFFFE;
inline constexpr uint16_t kEventIdleSound = 0xFFFD;
// The built-in tune played after a fatal exit.
inline constexpr int kTuneSos = 4;

// Starts the sound object when some event needs a sound file. Silent: does
// nothing.
void InitEventSounds();
// Plays the sound bound to an event: 0 when one was played, -1 when none is
// bound. Silent: always -1 (the pseudo ids 0).
int PlayEventSound(uint16_t id);
// Plays a built-in tune. Silent: nothing.
void PlayTune(int number);
// The error beep of the screens: the terminal bell while beeps are on and
// the "-M" option is not given.
void ErrorBeep();
