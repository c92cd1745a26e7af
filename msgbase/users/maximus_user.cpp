/*
 * Adapts the shared user-file code to records whose length the file itself states and whose user
 * number is stored in the record. prepare() has to settle the length before records are read or
 * appended, since it resizes the buffer. read_next() notes the highest number on the way, and
 * add() reads through the file so that init_record() can number the new user from it.
 */
#include "msgbase/users/maximus_user.h"

MaximusUser::MaximusUser() : KUser(kDefaultLength) {
  record_[161] = static_cast<uint8_t>(kDefaultLength / 20);
}

bool MaximusUser::prepare() {
  if (!first_read_ || handle < 0) return true;
  first_read_ = false;
  int64_t length = file_length();
  if (length < static_cast<int64_t>(kOldLength)) return true;
  std::vector<uint8_t> first(record_.size(), 0);
  // A first record shorter than the buffer still holds byte 161.
  if (!read_at(0, first.data(), kOldLength)) {
    problem_ = "its first record cannot be read";
    first_read_ = true;
    return false;
  }
  // A byte of 12 gives 240 bytes and 0 gives 180, while 1 to 8 give at most 160 and are refused
  // below.
  uint32_t stated = first[161] ? first[161] * 20u : kOldLength;
  if (stated < kOldLength) {
    problem_ = "its first record states a record length of " + std::to_string(stated) +
               " bytes, too short for a user record";
    first_read_ = true;  // look again next time: the file may be repaired
    return false;
  }
  if (stated != record_.size()) {
    set_record_length(stated);
    // The resized buffer is all zeros, so the length byte must be put back.
    record_[161] = static_cast<uint8_t>(stated / 20);
  }
  return true;
}

bool MaximusUser::read_next() {
  if (first_read_ && !prepare()) return false;
  if (!KUser::read_next()) return false;
  uint32_t number = get16(108);
  if (number > highest_) highest_ = number;
  return true;
}

void MaximusUser::found() {
  user_number_ = get16(108);
  found_ = true;
}

void MaximusUser::init_record(const char* name) {
  uint32_t length = record_length();
  std::fill(record_.begin(), record_.end(), 0);
  put_cstring(0, 35, name);
  put16(108, static_cast<uint16_t>(highest_ + 1));
  record_[161] = static_cast<uint8_t>(length / 20);
  put16(164, 2);
  put16(140, 0xFFFE);
}

bool MaximusUser::add(const char* name) {
  if (handle >= 0 && prepare()) {
    int64_t length = file_length();
    uint32_t whole = length > 0 ? static_cast<uint32_t>(length / record_length()) : 0;
    position_ = 0;
    for (uint32_t i = 0; i < whole; ++i) read_next();
  }
  return KUser::add(name);
}

bool MaximusUser::put_new_password() {
  // Fifteen characters leave the last of the field's 16 bytes for the NUL.
  put_cstring(112, 15, new_user_password(15));
  return true;
}
