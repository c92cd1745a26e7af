// MaximusUser: the USER.BBS of a Maximus system, shared by the Squish and
// *.MSG drivers.
#pragma once

#include "msgbase/users/kuser.h"

// Records whose length the file states: byte 161 of each record is the
// length divided by 20 (0 means the 180 bytes of old files). The name is
// NUL-terminated text at 0, the user number (uint16) at 108, the password
// NUL-terminated in 16 bytes at 112, the privilege word at 140, the flag word
// at 164 (bit 0: deleted). The user number of a found user is the one stored
// in its record, not the record number.
class MaximusUser : public KUser {
 public:
  static constexpr uint32_t kDefaultLength = 240;
  static constexpr uint32_t kOldLength = 180;
  MaximusUser();

  // The highest user number seen in any record read so far.
  uint32_t highest_user_number() const { return highest_; }

  bool is_valid() const override { return (get16(164) & 1) == 0; }
  // Also raises the highest user number seen.
  bool read_next() override;
  void found() override;
  // Zeroes, the name, user number = highest seen + 1, the length byte, the
  // flag word 2 and the privilege 0xFFFE.
  void init_record(const char* name) override;
  // Reads every record first, so the new user number is above all others.
  bool add(const char* name) override;

 protected:
  // Learns the record length from the first record, once per object.
  bool prepare() override;
  void take_name() override { name_ = get_cstring(0, 35); }
  bool put_new_password() override;

 private:
  uint32_t highest_ = 0;
  bool first_read_ = true;
};
