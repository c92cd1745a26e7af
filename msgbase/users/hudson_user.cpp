/*
 * Serves the last-read value from a fresh read of the current record, 0 when that fails, and makes
 * changes through update_current.
 */
#include "msgbase/users/hudson_user.h"

bool HudsonUser::add_posted(uint32_t n) {
  return update_current([&] { put16(128, static_cast<uint16_t>(get16(128) + n)); });
}

uint32_t HudsonUser::get_lastread() { return read() ? get16(130) : 0; }

bool HudsonUser::set_lastread(uint32_t value) {
  return update_current([&] { put16(130, static_cast<uint16_t>(value)); });
}

bool HudsonUser::put_new_password() {
  put_counted(62, 15, new_user_password(15));
  return true;
}
