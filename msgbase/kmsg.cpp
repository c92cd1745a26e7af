/*
 * Manages a message record's owned text, its bounded text fields and the scratch bytes that carry
 * driver values from load to save. Scratch texts are written through the same bounded copy as the
 * record's fields. Marking a cut text stores its length and CRC, which the later check recomputes
 * from the current text.
 */
#include "msgbase/kmsg.h"

#include <cassert>
#include <cstring>

#include "foundation/util/byte_order.h"
#include "foundation/util/crc.h"
#include "foundation/util/mem_alloc.h"

// Message texts are tracked blocks, so a text left behind shows in the
// allocator's exit report with the line that loaded it.
char* kmsg_alloc_text(size_t size) {
  return static_cast<char*>(mem_calloc(size ? size : 1, 1, __FILE__, __LINE__));
}

void kmsg_free_text(char* text) {
  if (text) mem_free(text, __FILE__, __LINE__);
}

void kmsg_reset(KMsg& msg) {
  kmsg_free_text(msg.text);
  // Zeroing must follow the free, because it wipes the text pointer.
  std::memset(static_cast<void*>(&msg), 0, sizeof msg);
}

size_t kmsg_copy_field(char* dst, size_t size, const char* src, size_t len) {
  assert(size > 0);
  // With size 5 and len 9, n is 4 and the NUL lands in dst[4]; size 0 would wrap around.
  size_t n = len < size - 1 ? len : size - 1;
  if (n) std::memcpy(dst, src, n);
  dst[n] = '\0';
  return n;
}

uint32_t kmsg_scratch_u32(const KMsg& msg, size_t offset) {
  assert(offset + 4 <= sizeof msg.scratch);
  return get_le32(msg.scratch + offset);
}

void kmsg_set_scratch_u32(KMsg& msg, size_t offset, uint32_t value) {
  assert(offset + 4 <= sizeof msg.scratch);
  put_le32(msg.scratch + offset, value);
}

std::string kmsg_scratch_text(const KMsg& msg, size_t offset, size_t size) {
  assert(size > 0 && offset + size <= sizeof msg.scratch);
  const char* p = reinterpret_cast<const char*>(msg.scratch + offset);
  size_t n = 0;
  while (n < size - 1 && p[n]) ++n;
  return std::string(p, n);
}

void kmsg_set_scratch_text(KMsg& msg, size_t offset, size_t size, const std::string& text) {
  assert(size > 0 && offset + size <= sizeof msg.scratch);
  kmsg_copy_field(reinterpret_cast<char*>(msg.scratch + offset), size, text.data(), text.size());
}

void kmsg_mark_cut(KMsg& msg, size_t len_at, size_t crc_at) {
  const size_t n = msg.text ? std::strlen(msg.text) : 0;
  msg.attr.word[1] |= ATTR1_CUT;
  kmsg_set_scratch_u32(msg, len_at, uint32_t(n));
  // The flag and seed must match those in kmsg_cut_text_kept, or an unchanged text would count as
  // edited.
  kmsg_set_scratch_u32(msg, crc_at, strcrc32(std::string_view(msg.text ? msg.text : "", n), false,
                                             0xFFFFFFFFu));
}

bool kmsg_cut_text_kept(const KMsg& msg, size_t len_at, size_t crc_at) {
  if (!(msg.attr.word[1] & ATTR1_CUT) || !msg.text) return false;
  const size_t n = std::strlen(msg.text);
  // A differing length settles it without computing the CRC, which catches edits that keep the
  // length.
  return n == kmsg_scratch_u32(msg, len_at) &&
         strcrc32(std::string_view(msg.text, n), false, 0xFFFFFFFFu) ==
             kmsg_scratch_u32(msg, crc_at);
}
