#include "msgbase/users/ra2_user.h"

#include <cstring>

#include "foundation/util/crc.h"

bool RA2User::add_posted(uint32_t n) {
  return update_current([&] { put16(448, static_cast<uint16_t>(get16(448) + n)); });
}

uint32_t RA2User::get_lastread() { return read() ? get32(452) : 0; }

bool RA2User::set_lastread(uint32_t value) {
  return update_current([&] { put32(452, value); });
}

void RA2User::init_record(const char* name) {
  KUser::init_record(name);
  put_counted(266, 35, name);
}

bool RA2User::put_new_password() {
  // The layout keeps only the CRC of the upper-cased password, so a random
  // password that nobody is told locks the account until the sysop sets one.
  put32(383, strcrc32(new_user_password(15), true, 0xFFFFFFFFu));
  return true;
}

bool RA2User::add(const char* name) {
  if (!KUser::add(name)) return false;
  bool ok = true;
  if (idx_handle >= 0) {
    uint32_t crc = strcrc32(name_, true, 0xFFFFFFFFu);
    uint8_t rec[kIndexLength];
    for (int i = 0; i < 4; ++i) rec[i] = rec[4 + i] = static_cast<uint8_t>(crc >> (8 * i));
    ok = write_handle_at(idx_handle, uint64_t{current_} * kIndexLength, rec, sizeof rec) && ok;
  }
  if (xi_handle >= 0) {
    uint8_t rec[kExtraLength] = {};
    ok = write_handle_at(xi_handle, uint64_t{current_} * kExtraLength, rec, sizeof rec) && ok;
  }
  if (!ok) problem_ = "a companion record of the new user could not be written";
  return ok;
}
