// KestbaseUser: the USERS.DAT of a Kestbase message base.
#pragma once

#include "msgbase/users/kuser.h"

// 158-byte records in the Hudson manner: the name as a counted string at 0,
// the attribute byte at 119 (bit 0: deleted), messages posted (uint16) at
// 128, and a 32-bit last-read pointer at 72. The password is a counted
// string at 62 as in the Hudson layout, shortened to 9 characters so that it
// ends before the last-read pointer. Owns nothing beyond the record buffer.
class KestbaseUser : public KUser {
 public:
  static constexpr uint32_t kRecordLength = 158;
  KestbaseUser() : KUser(kRecordLength) {}

  bool is_valid() const override { return (record_[119] & 1) == 0; }
  bool add_posted(uint32_t n) override;
  uint32_t get_lastread() override;
  bool set_lastread(uint32_t value) override;

 protected:
  bool put_new_password() override;
};
