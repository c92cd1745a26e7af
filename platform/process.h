// Running another program, and what the process knows about itself: where
// its executable lies and its current directory.
#pragma once

#include <string>
#include <vector>

namespace platform {

// Runs argv[0] (looked up in PATH when it holds no '/') with the arguments
// argv[1..] as they stand: no shell sees them. The child inherits standard
// input, output and error and the environment, with each "NAME=value" of
// `env_set` replacing or adding that variable in the child's environment
// alone. Signals this process ignores or blocks are reset to their default
// handling in the child. Waits for it to end.
//
// Returns its exit status (0-255), 128 + the signal number when a signal
// ended it, or -1 when it could not be started (no such program, not
// executable, no memory); then `*error` (when given) holds the errno.
int run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env_set,
                int* error = nullptr);

// The directory of the running executable with a trailing '/', symbolic
// links resolved; "" when the system will not say.
std::string executable_directory();

// The current directory with a trailing '/'; "" when it cannot be read.
std::string current_directory();

}  // namespace platform
