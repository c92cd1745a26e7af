// Whether a source file changed since it was compiled: its time stamp now
// against the one kept in the configuration record or a dependency entry.
#pragma once

#include "foundation/util/dates.h"

// 1 when the file_stamp of `path` now (0 when the file is not found)
// differs from `stored`, else 0. A file that no longer exists counts as
// changed unless 0 was stored.
int FileChanged(file_stamp stored, const char* path);
