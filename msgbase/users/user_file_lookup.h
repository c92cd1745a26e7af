// The two ways a driver reaches the user's record in a BBS user file by
// name: at start, to learn (or make) the user number of the main user, and
// from the header editor, to complete a name typed with wildcards. The file
// is opened for the one call and closed again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "msgbase/users/kuser.h"

// Opens the user file `path` (DOS-style or not; read-write, created when
// missing, with the settings' share mode) and finds `name` exactly. When it
// is not there, logs "* User "<name>" not found in <path>.", adds it through
// `user.add` (a new record with a random password) and logs "* Now added
// with user number <n>.". Damage the user object finds is logged, and a
// refused add too. Returns the found or added user's number; 0 when the file
// did not open, `name` is empty or the user could not be added.
uint32_t kuser_find_or_add(KUser& user, const std::string& path, const std::string& name);

// Opens `path` read-only and looks `name` up with wildcards; on a match the
// found record's name is copied into `name` (`size` bytes, terminated).
// Returns true on a match; false when there is none or the file did not
// open.
bool kuser_complete_name(KUser& user, const std::string& path, char* name, size_t size);
