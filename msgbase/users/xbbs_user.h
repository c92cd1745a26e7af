// XbbsUser: the "Users" file of an AdeptXBBS system.
#pragma once

#include "msgbase/users/kuser.h"

// 1266-byte records: the name as NUL-terminated text at 0, the flag word
// (uint32) at 642 (bit 0x400: deleted). The drivers only read this file;
// the layout of its password is not known here, so add() refuses rather
// than write a record with an open login.
class XbbsUser : public KUser {
 public:
  static constexpr uint32_t kRecordLength = 1266;
  XbbsUser() : KUser(kRecordLength) {}

  bool is_valid() const override { return (get32(642) & 0x400) == 0; }
  void init_record(const char* name) override;

 protected:
  void take_name() override { name_ = get_cstring(0, 35); }
  bool put_new_password() override { return false; }
};
