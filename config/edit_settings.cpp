/*
 * Packs the editor settings into a head of fixed offsets followed by four string bags, and moves
 * them to and from a file or between two objects. The head stores item numbers, not texts, so it
 * has meaning only with the texts bag saved after it. write_cfg, read_cfg and swap each name the
 * fields one by one, so a new setting has to be added to all three, and the head size adjusted.
 */
#include "config/edit_settings.h"

#include <cstring>
#include <utility>
#include <vector>

#include "foundation/util/kfile.h"

KestroCfgEdit* EDIT = nullptr;

// The order of these calls gives the items their numbers, 0 to 3, which the defaults of
// editor_cmd, msg_file, hardline_mark and spellcheck_cmd refer to; another order would pair them
// with the wrong texts.
KestroCfgEdit::KestroCfgEdit() {
  texts.add("");
  texts.add("KESTRO.MSG");
  texts.add("<<");
  texts.add("");
}

void KestroCfgEdit::swap(KestroCfgEdit& o) noexcept {
  std::swap(flags, o.flags);
  std::swap(save_interval, o.save_interval);
  std::swap(lineend_char, o.lineend_char);
  std::swap(blank_char, o.blank_char);
  std::swap(name_field, o.name_field);
  std::swap(address_field, o.address_field);
  std::swap(message_kinds, o.message_kinds);
  std::swap(margin, o.margin);
  std::swap(text_limit, o.text_limit);
  std::swap(quote_margin, o.quote_margin);
  std::swap(softcr_char, o.softcr_char);
  std::swap(undelete_size, o.undelete_size);
  std::swap(editor_cmd, o.editor_cmd);
  std::swap(msg_file, o.msg_file);
  std::swap(hardline_mark, o.hardline_mark);
  std::swap(spellcheck_cmd, o.spellcheck_cmd);
  texts.swap(o.texts);
  comment_triggers.swap(o.comment_triggers);
  completion_triggers.swap(o.completion_triggers);
  save_items.swap(o.save_items);
}

namespace {

// Low byte first whatever the host's byte order: the default flags 0x09DB are stored as DB 09.
void put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

bool KestroCfgEdit::write_cfg(kfile& f) const {
  uint8_t head[kHeadSize];
  put16(head, flags);
  store_put_i32(head + 2, save_interval);
  head[6] = static_cast<uint8_t>(lineend_char);
  head[7] = static_cast<uint8_t>(blank_char);
  store_put_i32(head + 8, name_field[0]);
  store_put_i32(head + 12, name_field[1]);
  store_put_i32(head + 16, address_field[0]);
  store_put_i32(head + 20, address_field[1]);
  store_put_i32(head + 24, message_kinds);
  store_put_i32(head + 28, margin);
  store_put_i32(head + 32, text_limit);
  store_put_i32(head + 36, quote_margin);
  // One byte wide, so the fields after it start at odd offsets, 41 to 57; the last ends at 57 + 4
  // = 61, the head size.
  head[40] = static_cast<uint8_t>(softcr_char);
  store_put_i32(head + 41, undelete_size);
  store_put_i32(head + 45, editor_cmd);
  store_put_i32(head + 49, msg_file);
  store_put_i32(head + 53, hardline_mark);
  store_put_i32(head + 57, spellcheck_cmd);
  // The chain stops at the first failure, which can leave a partial record in f; the bags must
  // keep the order in which read_cfg loads them.
  return store_write_bytes(f, head, sizeof head) && texts.save(f) && comment_triggers.save(f) &&
         completion_triggers.save(f) && save_items.save(f);
}

load_result KestroCfgEdit::read_cfg(kfile& f) {
  std::vector<char> raw;
  load_result r = store_read_bytes(f, raw, kHeadSize);
  if (r != load_result::ok) return r;
  // head points into raw, so raw must stay unchanged until the last field is decoded.
  const uint8_t* head = reinterpret_cast<const uint8_t*>(raw.data());
  // The four bags first: the head is taken only when all of them loaded.
  if ((r = texts.load(f)) != load_result::ok) return r;
  if ((r = comment_triggers.load(f)) != load_result::ok) return r;
  if ((r = completion_triggers.load(f)) != load_result::ok) return r;
  if ((r = save_items.load(f)) != load_result::ok) return r;
  flags = get16(head);
  save_interval = store_get_i32(head + 2);
  lineend_char = static_cast<char>(head[6]);
  blank_char = static_cast<char>(head[7]);
  name_field[0] = store_get_i32(head + 8);
  name_field[1] = store_get_i32(head + 12);
  address_field[0] = store_get_i32(head + 16);
  address_field[1] = store_get_i32(head + 20);
  message_kinds = store_get_i32(head + 24);
  margin = store_get_i32(head + 28);
  text_limit = store_get_i32(head + 32);
  quote_margin = store_get_i32(head + 36);
  softcr_char = static_cast<char>(head[40]);
  undelete_size = store_get_i32(head + 41);
  editor_cmd = store_get_i32(head + 45);
  msg_file = store_get_i32(head + 49);
  hardline_mark = store_get_i32(head + 53);
  spellcheck_cmd = store_get_i32(head + 57);
  return load_result::ok;
}
