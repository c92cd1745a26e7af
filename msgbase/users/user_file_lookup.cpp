/*
 * Lends a KUser the handle of a file opened for one call, either to find or add a user or to
 * complete a name. The local kfile owns the handle, so each function sets it back to -1 before
 * returning.
 */
#include "msgbase/users/user_file_lookup.h"

#include "foundation/util/kfile.h"
#include "msgbase/driver_conventions.h"

uint32_t kuser_find_or_add(KUser& user, const std::string& path, const std::string& name) {
  kfile f;
  if (f.open(path.c_str(), platform::open_rdwr | platform::open_creat | platform::open_binary,
             kmb_settings.share_mode) < 0 || name.empty())
    return 0;
  user.handle = f.handle();
  bool found = user.find(name.c_str(), nullptr, 0, false);
  // Logged before add(), which may set a problem of its own.
  if (!user.problem().empty()) kmb_log("! " + path + ": " + user.problem() + ".");
  if (!found) {
    kmb_log("* User \"" + name + "\" not found in " + path + ".");
    if (user.add(name.c_str()))
      kmb_log("* Now added with user number " + std::to_string(user.user_number()) + ".");
    else
      kmb_log("! The user could not be added: " + user.problem() + ".");
  }
  user.handle = -1;
  // The found flag covers both a match and a successful add.
  return user.is_found() ? user.user_number() : 0;
}

bool kuser_complete_name(KUser& user, const std::string& path, char* name, size_t size) {
  if (!name) return false;
  kfile f;
  if (f.open(path.c_str(), platform::open_rdonly | platform::open_binary, kmb_settings.share_mode) < 0)
    return false;
  user.handle = f.handle();
  // The same buffer is pattern and destination, so a match overwrites what was typed.
  bool found = user.find_name(name, name, size);
  user.handle = -1;
  return found;
}
