// PcbUser: the USERS file of a PCBoard system with its USERS.INF-style
// companion, which holds the per-conference mail-waiting bits.
#pragma once

#include <cstdint>

#include "msgbase/users/kuser.h"

// 400-byte USERS records: the name in the first 25 bytes (blank-padded; it
// is compared without its trailing blanks), the password blank-padded in 12
// bytes at 49, the flag byte at 100 (bit 2: mail waiting), the delete flag at
// 224 ('N' for a record in use) and at 385 the uint32 number, from 1, of the
// user's record in the companion file. `inf_handle` is the driver's handle
// of the companion; its 16-byte header is read and owned by the driver and
// handed over with set_inf_header.
class PcbUser : public KUser {
 public:
  static constexpr uint32_t kRecordLength = 400;
  PcbUser() : KUser(kRecordLength) {}

  int inf_handle = -1;

  // Hands over the companion's 16-byte header (kept alive by the driver),
  // the offset of its first user record and the number of conferences of
  // the installation (the bit arrays hold no others).
  void set_inf_header(const uint8_t* header, uint32_t first_record_offset,
                      uint32_t conferences = UINT32_MAX) {
    inf_header_ = header;
    inf_first_ = first_record_offset;
    inf_conferences_ = conferences;
  }

  bool is_valid() const override { return record_[224] == 'N'; }
  // The base's new record, marked in use (a record without the mark would
  // be a user nobody can find).
  void init_record(const char* name) override;

  // Sets (on) or clears the mail-waiting mark of the user `name`: the flag
  // bit of the USERS record and, when the companion is there, the bit of
  // `conference` in the user's bit array. False when the user is not found,
  // a record could not be written, the companion is not there or the user's
  // companion record number is 0. A conference the installation does not
  // have, or a bit that would lie outside the user's companion record or
  // the file, is not written (the flag bit is).
  bool set_mail_waiting(const char* name, uint32_t conference, bool on);

 protected:
  void take_name() override;
  bool put_new_password() override;

 private:
  const uint8_t* inf_header_ = nullptr;
  uint32_t inf_first_ = 0;
  uint32_t inf_conferences_ = UINT32_MAX;
};
