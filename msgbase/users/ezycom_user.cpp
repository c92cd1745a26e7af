#include "msgbase/users/ezycom_user.h"

#include <vector>

#include "foundation/util/byte_order.h"

bool EzycomUser::add_posted(uint32_t n) {
  // The extension records follow USERS.BBS record for record; while that
  // file is not whole, the current record may not be the user's.
  if (ext_handle < 0 || (handle >= 0 && !file_is_whole())) return false;
  std::vector<uint8_t> ext(ext_length(), 0);
  uint64_t off = uint64_t{current_} * ext.size();
  read_handle_at(ext_handle, off, ext.data(), ext.size());  // short: counts from 0
  put_le16(&ext[34], static_cast<uint16_t>(get_le16(&ext[34]) + n));
  return write_handle_at(ext_handle, off, ext.data(), ext.size());
}

bool EzycomUser::add(const char* name) {
  if (!KUser::add(name)) return false;
  if (ext_handle < 0) return true;
  std::vector<uint8_t> ext(ext_length(), 0);
  if (!write_handle_at(ext_handle, uint64_t{current_} * ext.size(), ext.data(), ext.size())) {
    problem_ = "the new user's extension record could not be written";
    return false;
  }
  return true;
}

bool EzycomUser::put_new_password() {
  put_counted(72, 15, new_user_password(15));
  return true;
}
