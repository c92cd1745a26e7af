// RA2User: the USERS.BBS of a Hudson message base in the RemoteAccess 2
// layout, with its companions USERSXI.BBS and USERSIDX.BBS.
#pragma once

#include "msgbase/users/kuser.h"

// 1016-byte records: the name as a counted string at 0, the handle in the
// same form at 266, the password's CRC-32 (uint32) at 383, the attribute
// byte at 434 (bit 0: deleted), messages posted (uint16) at 448, last read
// (uint32) at 452. USERSIDX.BBS holds an 8-byte record per user (the CRC-32
// of the upper-cased name and of the handle), USERSXI.BBS a 200-byte one.
// The two handles are the driver's, like `handle`.
class RA2User : public KUser {
 public:
  static constexpr uint32_t kRecordLength = 1016;
  static constexpr uint32_t kIndexLength = 8;
  static constexpr uint32_t kExtraLength = 200;
  RA2User() : KUser(kRecordLength) {}

  int xi_handle = -1;   // USERSXI.BBS, -1 when closed
  int idx_handle = -1;  // USERSIDX.BBS, -1 when closed

  bool is_valid() const override { return (record_[434] & 1) == 0; }
  bool add_posted(uint32_t n) override;
  uint32_t get_lastread() override;
  bool set_lastread(uint32_t value) override;
  void init_record(const char* name) override;
  // KUser::add, then the user's records of the open companion files. False
  // when the main record or a companion record could not be written.
  bool add(const char* name) override;

 protected:
  bool put_new_password() override;
};
