// Writing a whole file so that a crash, a full disk or a failed write never
// leaves the only copy cut short: the new contents go into a file beside the
// old one, which is renamed over it only when everything was written.
#pragma once

#include <cstddef>

// Replaces (or creates) the file `path` (DOS-style paths allowed; an
// existing file is found without regard to case) by the `n` bytes at
// `data`. Returns true when the new file is in place. On failure the old
// file, if any, is untouched, no scratch file is left behind, and `*error`
// (when given) holds the errno of the step that failed. The new file gets
// `permission` less the umask (0666 by default; 0600 for a secret). With
// `sync` (the default) the data is on the disk before the rename; a file
// that can always be made again may skip the wait.
[[nodiscard]] bool replace_file(const char* path, const void* data, size_t n, int* error = nullptr,
                  int permission = 0666, bool sync = true);
