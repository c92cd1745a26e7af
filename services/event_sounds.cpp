/*
 * Turns event ids into sounds. PlayEventSound looks an id up in CFG->events and hands the bound
 * action to PlaySoundAction, which sends a tune on to PlayTune or opens a sound file on g_sound.
 * That device exists only after InitEventSounds has found an event bound to a file and the device
 * has come up; SoundsCleanup destroys it.
 */
#include "services/event_sounds.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "config/kestro_cfg.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kkey.h"
#include "foundation/ui/ksnd.h"
#include "foundation/util/paths.h"
#include "foundation/util/sysversion.h"
#include "platform/console_text.h"
#include "services/options.h"

// The events the configuration names as the program always did keep their
// ids. The program's own names for the events that had none (MsgByYou,
// FatalError ...) give ids of their own, and the program plays those, so
// that an EVENTSOUND line can bind them.
static_assert(kEventStartup == 18763 && kEventExit == 24720 && kEventAreaList == 17501 && kEventMsgToYou == 64375 &&
              kEventMsgIsLocal == 11222 && kEventEndOfMsgs == 38332 && kEventJobDone == 43039 &&
              kEventJobFailed == 52378 && kEventSearchFailed == 60244 && kEventSearchSuccess == 11954 &&
              kEventAttention == 3873 && kEventEditComment == 26156 && kEventSayBiBi == 54173);

namespace {

constexpr uint32_t kActionPlay = 1;
constexpr kkey kEsc = 0x011B;

TuneHook g_tune_hook = nullptr;
std::unique_ptr<ksound> g_sound;

bool muted() { return OPTIONS.mute != 0; }
// Counts as on without a configuration, so that the SOS tune of PlayEventSound can still sound
// when CFG is null.
bool beeps_on() { return !CFG || CFG->beeps_on; }

// Waits while the sound file plays; Esc stops it. Keys are read only while
// something plays, so keys typed ahead stay for the screen that comes next.
void wait_for_sound() {
  if (!g_sound || !g_sound->ok) return;
  while (g_sound->is_playing()) {
    const kkey key = kbd_wait_ms(100);
    if (key == kEsc) {
      g_sound->stop();
      break;
    }
    // Once the input has ended no Esc can arrive, so the wait is given up; the sound itself is not
    // stopped here.
    if (key == KKEY_NONE && kbd_input_gone()) break;
  }
}

}  // namespace

const std::vector<TuneNote>& TuneNotes(int number) {
  static const std::vector<TuneNote> kTunes[6] = {
      {{220, 111}, {110, 167}},
      {{110, 56}, {220, 56}, {110, 56}, {220, 111}},
      {{440, 111}, {220, 111}, {110, 167}},
      {{100, 1}, {300, 1}, {500, 1}, {700, 1}, {900, 1}, {700, 1}, {500, 1}, {300, 1}},
      {{1000, 56}, {0, 111}, {1000, 56}, {0, 111}, {1000, 56}, {0, 222}, {1000, 167}, {0, 167}, {1000, 167},
       {0, 167}, {1000, 167}, {0, 222}, {1000, 56}, {0, 111}, {1000, 56}, {0, 111}, {1000, 56}},
      {{440, 111}},
  };
  // Gives an unknown number a lasting empty vector to refer to, since the function returns a
  // reference.
  static const std::vector<TuneNote> kNone;
  return number >= 0 && number < 6 ? kTunes[number] : kNone;
}

void SetTuneHook(TuneHook hook) { g_tune_hook = hook; }

void InitEventSounds() {
  if (!CFG) return;
  bool wanted = false;
  for (const EventEntry& e : CFG->events)
    if (e.sound.kind == 2) wanted = true;
  if (!wanted) return;
  g_sound = std::make_unique<ksound>();
  if (g_sound->ok) {
    if (!OPTIONS.quiet) platform::write_console_text("\n\376 Soundcard support was successfully initialized.");
    // Exit handlers run in reverse order of registration, so this one runs before g_sound is
    // destroyed as a static object.
    std::atexit(SoundsCleanup);
  } else {
    if (!OPTIONS.quiet) platform::write_console_text("\n\376 Soundcard support could NOT be initialized!");
    SoundsCleanup();
  }
}

int PlayEventSound(uint16_t id) {
  switch (id) {
    case kEventWaitSound:
      wait_for_sound();
      return 0;
    case kEventStopSound:
      if (g_sound && g_sound->ok) g_sound->stop();
      return 0;
    case kEventIdleSound:
      if (g_sound && g_sound->ok && !g_sound->is_playing()) g_sound->close();
      return 0;
    default: break;
  }
  if (!CFG) {
    PlayTune(kTuneSos);
    return -1;
  }
  for (const EventEntry& e : CFG->events) {
    // The first entry with the id decides: a later duplicate is not reached, even when the first
    // one gives -1.
    if (e.key != id) continue;
    if (static_cast<uint32_t>(e.action) != kActionPlay) return -1;
    PlaySoundAction(e.sound);
    return 0;
  }
  return -1;
}

void PlaySoundAction(const SoundAction& action) {
  if (action.kind == 1) {
    // Values too large for an int are capped instead of turning negative: 0x80000000 becomes
    // 0x7FFFFFFF, which has no notes and stays silent.
    PlayTune(static_cast<int>(action.tune > 0x7FFFFFFF ? 0x7FFFFFFF : action.tune));
    return;
  }
  // Only the mute option silences a file here; the beep setting is tested in PlayTune and so
  // governs tunes alone.
  if (action.kind != 2 || muted() || !g_sound || !g_sound->ok) return;
  const std::string path = add_path(CFG ? CFG->sound_path.c_str() : "", action.name.c_str());
  if (g_sound->open(path.c_str()) == 0) g_sound->play();
}

int PlayTune(int number) {
  if (!beeps_on() || muted()) return number;
  const std::vector<TuneNote>& notes = TuneNotes(number);
  if (notes.empty()) return number;
  if (g_tune_hook)
    g_tune_hook(number, notes);
  else
    signal_beep();
  return number;
}

void ErrorBeep() {
  // The test is needed although PlayTune has its own, because the event may be bound to a sound
  // file.
  if (beeps_on()) PlayEventSound(kEventSayBiBi);
}

void SoundsCleanup() {
  if (!g_sound) return;
  wait_for_sound();
  g_sound.reset();
}
