/*
 * Plays one sound at a time by sending text commands to the service given to ksnd_set_service.
 * That call must come before a ksound is built, because load takes the pointer then. open gives
 * the file the alias noise, which the later commands name, and device_open records that it is
 * open.
 */
#include "foundation/ui/ksnd.h"

#include <cstring>
#include <string>

#include "platform/path_case.h"

ksnd* sound_device = nullptr;

namespace {

const SoundStringService* g_service = nullptr;

constexpr uint16_t kReplySize = 128;

}  // namespace

// Keeps only the pointer, so the service must outlive its use here.
void ksnd_set_service(const SoundStringService* service) { g_service = service; }

ksnd::~ksnd() {
  if (loaded) unload();
}

int32_t ksnd::load() {
  if (!g_service || !g_service->send || !g_service->error_text) return -1;
  service_ = g_service;
  loaded = 1;
  return 0;
}

int32_t ksnd::unload() {
  if (!loaded) return 0;
  // Must come first: send does nothing once service_ or loaded is cleared.
  if (device_open) close();
  service_ = nullptr;
  loaded = 0;
  return 0;
}

// Returns 1 on success; on a service error returns 0 with the error text in reply, which must hold
// kReplySize bytes.
int32_t ksnd::send(const char* command, char* reply) {
  char local[kReplySize];
  char* buf = reply ? reply : local;
  std::memset(buf, 0, kReplySize);
  if (!loaded || !service_) return 0;
  const uint32_t rc = service_->send(command, buf, kReplySize);
  buf[kReplySize - 1] = '\0';
  if (rc == 0) return 1;
  std::memset(buf, 0, kReplySize);
  service_->error_text(rc, buf, kReplySize);
  buf[kReplySize - 1] = '\0';
  return 0;
}

int32_t ksnd::open(const char* path) {
  // Comes before the path checks, so a refused path still ends the earlier sound.
  if (device_open) close();
  const size_t n = std::strlen(path);
  if (n > static_cast<size_t>(kSoundPathMax)) return -1;
  // The path stands between quotes in the command, and a quote inside would end it early.
  for (const char* p = path; *p; ++p)
    if (*p == '"' || static_cast<unsigned char>(*p) < 32 || *p == 0x7F) return -1;
  const std::string command = std::string("open \"") + path + "\" alias noise wait";
  if (!send(command.c_str(), nullptr)) return -1;
  device_open = 1;
  return 0;
}

int32_t ksnd::close() {
  if (!device_open) return 0xFFFF;
  send("close noise wait", nullptr);
  device_open = 0;
  return 0;
}

int32_t ksnd::play() {
  if (!device_open) return 1;
  send("seek noise to start", nullptr);
  send("play noise", nullptr);
  return 0;
}

int32_t ksnd::stop() {
  if (!device_open) return 1;
  send("stop noise wait", nullptr);
  return 0;
}

int32_t ksnd::pause() {
  if (!device_open) return 1;
  send("pause noise", nullptr);
  return 0;
}

int32_t ksnd::resume() {
  if (!device_open) return 1;
  send("resume noise", nullptr);
  return 0;
}

int32_t ksnd::is_playing() {
  char reply[kReplySize];
  if (!send("status noise mode wait", reply)) return 0;
  return platform::same_name_ignoring_case(reply, "playing") || platform::same_name_ignoring_case(reply, "seeking")
             ? 1
             : 0;
}

ksound::ksound() {
  sound_device = new ksnd;
  ok = sound_device->load() == 0 ? 1 : 0;
}

ksound::~ksound() {
  sound_device->unload();
  delete sound_device;
  sound_device = nullptr;
}
