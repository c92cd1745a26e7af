/*
 * Stores the QWK settings as fixed-width records and reads them back. Conference records carry no
 * mark of their BBS: load assigns them purely by order and by the counts in the BBS records, so
 * both methods must change together. Loading builds everything in local variables and touches the
 * object only after the last read succeeded.
 */
#include "compose/qwk.h"

#include <cstring>

#include "foundation/util/kfile.h"

namespace {

// 1121 bytes, with the paths at offsets 81, 341, 601 and 861.
constexpr size_t kTextBlock = 81 + 4 * 260;  // bad echo, then four paths
// 9 for the id, 1 for the options and three 4 byte integers.
constexpr size_t kBbsRecord = 22;
constexpr size_t kConfRecord = 106;

// Copies at most width - 1 bytes into a zeroed field, so a terminating zero always remains.
void put_text(uint8_t* p, size_t width, const std::string& s) {
  std::memset(p, 0, width);
  std::memcpy(p, s.data(), s.size() < width - 1 ? s.size() : width - 1);
}
// Stops at the field's width even when no zero is found.
std::string get_text(const char* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n]) ++n;
  return std::string(p, n);
}

}  // namespace

bool Qwk::save(kfile& f) const {
  uint8_t block[kTextBlock];
  put_text(block, 81, bad_echo_);
  put_text(block + 81, 260, reply_path_);
  put_text(block + 341, 260, import_path_);
  put_text(block + 601, 260, reply_linker_);
  put_text(block + 861, 260, tosslog_);
  if (!store_write_bytes(f, block, sizeof block)) return false;
  if (!store_write_i32(f, static_cast<int32_t>(bbs_.size()))) return false;
  for (const Bbs& b : bbs_) {
    uint8_t rec[kBbsRecord];
    put_text(rec, 9, b.id);
    rec[9] = static_cast<uint8_t>(b.options);
    store_put_i32(rec + 10, b.max_lines);
    store_put_i32(rec + 14, static_cast<int32_t>(b.confs.size()));
    store_put_i32(rec + 18, 0);  // where the table pointer was
    if (!store_write_bytes(f, rec, sizeof rec)) return false;
  }
  for (const Bbs& b : bbs_)
    for (const Conf& c : b.confs) {
      uint8_t rec[kConfRecord];
      put_text(rec, 21, c.name);
      put_text(rec + 21, 81, c.echoid);
      store_put_i32(rec + 102, c.number);
      if (!store_write_bytes(f, rec, sizeof rec)) return false;
    }
  return true;
}

load_result Qwk::load(kfile& f) {
  std::vector<char> raw;
  load_result r = store_read_bytes(f, raw, kTextBlock);
  if (r != load_result::ok) return r;
  std::vector<Bbs> table;
  int32_t count = 0;
  if ((r = store_read_i32(f, count)) != load_result::ok) return r;
  // The count is only checked for sign and reserves no memory; one that is too large ends at the
  // first read that fails.
  if (count < 0) return load_result::damaged;
  std::vector<int32_t> conf_counts;
  for (int32_t i = 0; i < count; ++i) {
    std::vector<char> rec;
    if ((r = store_read_bytes(f, rec, kBbsRecord)) != load_result::ok) return r;
    Bbs b;
    b.id = get_text(rec.data(), 9);
    // The cast keeps a byte above 127 from being sign-extended into the higher option bits.
    b.options = static_cast<uint8_t>(rec[9]);
    b.max_lines = store_get_i32(rec.data() + 10);
    int32_t n = store_get_i32(rec.data() + 14);
    if (n < 0) return load_result::damaged;
    conf_counts.push_back(n);
    table.push_back(std::move(b));
  }
  for (size_t i = 0; i < table.size(); ++i)
    for (int32_t k = 0; k < conf_counts[i]; ++k) {
      std::vector<char> rec;
      if ((r = store_read_bytes(f, rec, kConfRecord)) != load_result::ok) return r;
      Conf c;
      c.name = get_text(rec.data(), 21);
      c.echoid = get_text(rec.data() + 21, 81);
      c.number = store_get_i32(rec.data() + 102);
      table[i].confs.push_back(std::move(c));
    }
  bad_echo_ = get_text(raw.data(), 81);
  reply_path_ = get_text(raw.data() + 81, 260);
  import_path_ = get_text(raw.data() + 341, 260);
  reply_linker_ = get_text(raw.data() + 601, 260);
  tosslog_ = get_text(raw.data() + 861, 260);
  bbs_ = std::move(table);
  // The old positions belong to the replaced table, so no BBS or conference is current afterwards.
  current_bbs_ = -1;
  current_conf_ = -1;
  return load_result::ok;
}
