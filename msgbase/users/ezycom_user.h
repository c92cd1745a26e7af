// EzycomUser: the USERS.BBS of an Ezycom system with its extension file
// USERSEXT.BBS.
#pragma once

#include "msgbase/users/kuser.h"

// 128-byte USERS.BBS records: the name as a counted string at 0, the
// password as a counted string of at most 15 characters at 72, the attribute
// byte at 90 (bit 0: deleted). USERSEXT.BBS holds one extension record per
// user, 192 bytes before format version 110 and 320 bytes from 110 on, with
// the messages-posted count (uint16) at 34. `ext_handle` is the driver's
// handle of USERSEXT.BBS, like `handle`.
class EzycomUser : public KUser {
 public:
  static constexpr uint32_t kRecordLength = 128;
  EzycomUser() : KUser(kRecordLength) {}

  int version = 102;    // the driver sets 110 for Ezycom 1.10 and later
  int ext_handle = -1;  // USERSEXT.BBS, -1 when closed

  // The extension record's length for the current version.
  uint32_t ext_length() const { return version < 110 ? 192u : 320u; }

  bool is_valid() const override { return (record_[90] & 1) == 0; }
  // Adds n to the count in the current user's extension record (a missing
  // record counts from 0). False when USERSEXT.BBS is not open, USERS.BBS
  // is not a whole number of records, or the record could not be written.
  bool add_posted(uint32_t n) override;
  // KUser::add, then a zeroed extension record when USERSEXT.BBS is open.
  bool add(const char* name) override;

 protected:
  bool put_new_password() override;
};
