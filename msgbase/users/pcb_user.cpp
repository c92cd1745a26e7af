#include "msgbase/users/pcb_user.h"

#include <algorithm>
#include <cstring>

#include "foundation/util/byte_order.h"
#include "platform/file.h"


void PcbUser::take_name() {
  size_t n = 0;
  while (n < 25 && record_[n] != 0) ++n;
  while (n > 0 && record_[n - 1] == ' ') --n;
  name_.assign(reinterpret_cast<const char*>(record_.data()), n);
}

void PcbUser::init_record(const char* name) {
  // This layout keeps the name as plain text, not counted.
  std::fill(record_.begin(), record_.end(), 0);
  put_cstring(0, 24, name);
  record_[224] = 'N';
}

bool PcbUser::put_new_password() {
  std::string pwd = new_user_password(12);
  std::memcpy(&record_[49], pwd.data(), 12);
  return true;
}

bool PcbUser::set_mail_waiting(const char* name, uint32_t conference, bool on) {
  if (!find(name, nullptr, 0, false)) return false;
  if (on)
    record_[100] |= 0x04;
  else
    record_[100] &= static_cast<uint8_t>(~0x04);
  if (!write()) return false;
  if (!inf_header_ || inf_handle < 0) return false;
  uint32_t inf_record = get32(385);
  if (inf_record == 0) return false;  // no companion record: nothing to mark
  // Past the conferences' bits lie other fields of the record, or the next
  // user's record.
  if (conference >= inf_conferences_) return true;
  uint32_t fixed = get_le16(&inf_header_[4]);
  uint32_t whole = get_le32(&inf_header_[12]);
  if (uint64_t{fixed} + conference / 8 >= whole) return false;
  uint64_t off = uint64_t{inf_record - 1} * whole + inf_first_ + fixed + conference / 8;
  int64_t length = platform::handle_length(inf_handle);
  if (length < 0 || off >= uint64_t(length)) return false;
  uint8_t bits = 0;
  read_handle_at(inf_handle, off, &bits, 1);  // nothing there counts as 0
  uint8_t bit = static_cast<uint8_t>(1u << (conference % 8));
  bits = on ? static_cast<uint8_t>(bits | bit) : static_cast<uint8_t>(bits & ~bit);
  return write_handle_at(inf_handle, off, &bits, 1);
}
