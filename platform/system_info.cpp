/*
 * Splits the kernel's release string from uname into two leading numbers.
 */
#include "platform/system_info.h"

#include <sys/utsname.h>

#include <cstdlib>

namespace platform {

bool system_version(std::string* name, int* major, int* minor) {
  name->clear();
  *major = *minor = 0;
  struct utsname u;
  if (::uname(&u) != 0) return false;
  *name = u.sysname;
  char* end = nullptr;
  long a = std::strtol(u.release, &end, 10);
  // A release with no dot after its first number, such as "14-x", gives minor 0.
  long b = (end && *end == '.') ? std::strtol(end + 1, nullptr, 10) : 0;
  *major = a < 0 || a > 255 ? 0 : static_cast<int>(a);
  *minor = b < 0 || b > 255 ? 0 : static_cast<int>(b);
  return true;
}

}  // namespace platform
