// The name and version of the running system, as the start-up records them.
#pragma once

#include <string>

namespace platform {

// The system's name ("Linux") and the first two numbers of its release
// ("6.1.0-13-amd64" gives 6 and 1). False (name empty, numbers 0) when the
// system will not say.
bool system_version(std::string* name, int* major, int* minor);

}  // namespace platform
