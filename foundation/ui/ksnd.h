// The sound device ksnd, which plays sound files for the event sounds
// through a string service of a sound player ("open ... alias noise wait",
// "play noise" and so on), and the application's wrapper ksound, which owns
// the one device object.
//
// Linux has no such service, so by default ksnd::load finds none and fails,
// ksound's ok flag stays 0 and the events bound to sound files stay silent.
// A player may be installed with ksnd_set_service (the tests install one
// that records the commands).
//
// The one command that carries outside text is "open": the file name goes
// in double quotes, and a name holding a quote or a control character is
// refused, so it can never add words to the command. A player behind the
// service must hand that name to its program as one argument, never
// through a shell.
#pragma once

#include <cstdint>

// A sound player's string service.
struct SoundStringService {
  // Runs one command; writes at most size - 1 characters of the reply into
  // reply (terminated). 0 when it worked, else an error code.
  uint32_t (*send)(const char* command, char* reply, uint16_t size);
  // The text of an error code, into text (at most size - 1 characters).
  void (*error_text)(uint32_t code, char* text, uint16_t size);
};

// The service that ksnd::load finds from now on; null for none (the
// default). The service must outlive the devices that loaded it.
void ksnd_set_service(const SoundStringService* service);

// The longest file name ksnd::open takes.
inline constexpr int kSoundPathMax = 235;

// One sound device under the fixed alias "noise". Owns nothing but its
// state; the service belongs to whoever installed it.
class ksnd {
 public:
  ksnd() = default;
  ~ksnd();
  ksnd(const ksnd&) = delete;
  ksnd& operator=(const ksnd&) = delete;

  // Finds the sound service: 0 and loaded when there is one, else -1.
  int32_t load();
  // When loaded: closes an open device and forgets the service. 0.
  int32_t unload();
  // Sends a command; the reply (128 bytes, or a local buffer when null) is
  // cleared first and gets the reply, or the error text when the command
  // failed. 1 when it worked, 0 on an error or when nothing is loaded.
  int32_t send(const char* command, char* reply);
  // Closes an open device first, then opens the file. 0, or -1 when the
  // command failed or the name is refused (longer than kSoundPathMax, a
  // quote or a control character in it; nothing is sent then).
  int32_t open(const char* path);
  // 0, or 0xFFFF when no device is open.
  int32_t close();
  // Plays from the start and returns while the sound plays. 0, or 1 when
  // no device is open (nothing is sent).
  int32_t play();
  // 0, or 1 when no device is open.
  int32_t stop();
  int32_t pause();
  int32_t resume();
  // 1 when the device answers that it is playing or seeking (any case).
  int32_t is_playing();

  int32_t loaded = 0;       // a service was found
  int32_t device_open = 0;  // a file is open

 private:
  const SoundStringService* service_ = nullptr;
};

// The device object that ksound created; null while there is none.
extern ksnd* sound_device;

// The application's wrapper: creates the one device and loads it.
class ksound {
 public:
  // Creates sound_device and loads it; ok = the load worked.
  ksound();
  // Unloads and destroys sound_device.
  ~ksound();
  ksound(const ksound&) = delete;
  ksound& operator=(const ksound&) = delete;

  int32_t open(const char* path) { return sound_device->open(path); }
  int32_t close() { return sound_device->close(); }
  int32_t play() { return sound_device->play(); }
  int32_t stop() { return sound_device->stop(); }
  int32_t is_playing() { return sound_device->is_playing(); }

  int32_t ok = 0;
};
