#include "config/edit_settings.h"

#include <cstring>
#include <vector>

#include "foundation/util/kfile.h"

KestroCfgEdit* EDIT = nullptr;

KestroCfgEdit::KestroCfgEdit() {
  texts.add("");
  texts.add("KESTRO.MSG");
  texts.add("<<");
  texts.add("");
}

namespace {

void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool KestroCfgEdit::write_cfg(kfile& f) const {
  uint8_t head[kHeadSize];
  put16(head, flags);
  store_put_i32(head + 2, number_a);
  head[6] = static_cast<uint8_t>(char_a);
  head[7] = static_cast<uint8_t>(char_b);
  store_put_i32(head + 8, pair_a[0]);
  store_put_i32(head + 12, pair_a[1]);
  store_put_i32(head + 16, pair_b[0]);
  store_put_i32(head + 20, pair_b[1]);
  store_put_i32(head + 24, kind_mask);
  store_put_i32(head + 28, margin_a);
  store_put_i32(head + 32, number_b);
  store_put_i32(head + 36, margin_b);
  head[40] = static_cast<uint8_t>(char_c);
  store_put_i32(head + 41, undelete_size);
  store_put_i32(head + 45, editor_cmd);
  store_put_i32(head + 49, recovery_file);
  store_put_i32(head + 53, text_c);
  store_put_i32(head + 57, spellcheck_cmd);
  return store_write_bytes(f, head, sizeof head) && texts.save(f) && comment_triggers.save(f) &&
         triggers_b.save(f) && save_items.save(f);
}

load_result KestroCfgEdit::read_cfg(kfile& f) {
  std::vector<char> raw;
  load_result r = store_read_bytes(f, raw, kHeadSize);
  if (r != load_result::ok) return r;
  const uint8_t* head = reinterpret_cast<const uint8_t*>(raw.data());
  // The four bags first: the head is taken only when all of them loaded.
  if ((r = texts.load(f)) != load_result::ok) return r;
  if ((r = comment_triggers.load(f)) != load_result::ok) return r;
  if ((r = triggers_b.load(f)) != load_result::ok) return r;
  if ((r = save_items.load(f)) != load_result::ok) return r;
  flags = get16(head);
  number_a = store_get_i32(head + 2);
  char_a = static_cast<char>(head[6]);
  char_b = static_cast<char>(head[7]);
  pair_a[0] = store_get_i32(head + 8);
  pair_a[1] = store_get_i32(head + 12);
  pair_b[0] = store_get_i32(head + 16);
  pair_b[1] = store_get_i32(head + 20);
  kind_mask = store_get_i32(head + 24);
  margin_a = store_get_i32(head + 28);
  number_b = store_get_i32(head + 32);
  margin_b = store_get_i32(head + 36);
  char_c = static_cast<char>(head[40]);
  undelete_size = store_get_i32(head + 41);
  editor_cmd = store_get_i32(head + 45);
  recovery_file = store_get_i32(head + 49);
  text_c = store_get_i32(head + 53);
  spellcheck_cmd = store_get_i32(head + 57);
  return load_result::ok;
}
