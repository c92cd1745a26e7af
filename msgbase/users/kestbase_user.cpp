/*
 * Keeps a 32-bit last-read pointer at 72; the password's length byte and 9 characters fill 62 to
 * 71, just before it.
 */
#include "msgbase/users/kestbase_user.h"

bool KestbaseUser::add_posted(uint32_t n) {
  return update_current([&] { put16(128, static_cast<uint16_t>(get16(128) + n)); });
}

uint32_t KestbaseUser::get_lastread() { return read() ? get32(72) : 0; }

bool KestbaseUser::set_lastread(uint32_t value) {
  return update_current([&] { put32(72, value); });
}

bool KestbaseUser::put_new_password() {
  put_counted(62, 9, new_user_password(9));
  return true;
}
