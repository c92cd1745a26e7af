// HudsonUser: the USERS.BBS of a Hudson message base in the Hudson layout.
#pragma once

#include "msgbase/users/kuser.h"

// 158-byte records: the name as a counted string at 0, the password as a
// counted string of at most 15 characters at 62, the attribute byte at 119
// (bit 0: deleted), messages posted (uint16) at 128, last read (uint16) at
// 130. Owns nothing beyond the base's record buffer.
class HudsonUser : public KUser {
 public:
  static constexpr uint32_t kRecordLength = 158;
  HudsonUser() : KUser(kRecordLength) {}

  bool is_valid() const override { return (record_[119] & 1) == 0; }
  bool add_posted(uint32_t n) override;
  uint32_t get_lastread() override;
  bool set_lastread(uint32_t value) override;

 protected:
  bool put_new_password() override;
};
