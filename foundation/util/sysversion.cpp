/*
 * Keeps the system version as two bytes and passes it on to the error texts, and offers a pause
 * for waiting code. The version getters depend on an earlier get_os_version call, while
 * the_multitasker queries the platform for itself.
 */
#include "foundation/util/sysversion.h"

#include "foundation/util/error_text.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/system_info.h"

namespace {

uint8_t g_major = 0;
uint8_t g_minor = 0;

}  // namespace

void get_os_version() {
  std::string name;
  int major = 0, minor = 0;
  if (!platform::system_version(&name, &major, &minor)) return;
  g_major = static_cast<uint8_t>(major);
  g_minor = static_cast<uint8_t>(minor);
  set_os_version(g_major, g_minor, name.c_str());
}

uint8_t os_version_major() { return g_major; }
uint8_t os_version_minor() { return g_minor; }

// The lambda runs on the first call only. A failed query or an empty name leaves kind 0, and
// release_timeslice then returns at once.
const multitasker& the_multitasker() {
  static const multitasker m = [] {
    multitasker found;
    std::string name;
    int major = 0, minor = 0;
    if (platform::system_version(&name, &major, &minor) && !name.empty()) {
      found.kind = 1;
      found.name = name;
    }
    return found;
  }();
  return m;
}

void release_timeslice(const multitasker& m) {
  if (m.kind != 0) platform::clock_sleep_ms(5);
}

void signal_beep() { platform::console().beep(); }
