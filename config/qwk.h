// Qwk: the QWK exchange settings (global QWK): the bad-conference area, the
// packet directories, the command run after an import, the toss log, and the
// table of BBSes with their conferences. The configuration fills it; the
// QWK import and export read it.
//
// The configuration compiles these settings and stores them in the compiled
// image, so the record lives with the configuration; the packet imports and
// exports above it read it. Its calls are defined in this header.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <cstring>

#include "foundation/util/kfile.h"
#include "foundation/util/store_io.h"

class Qwk {
 public:
  // A conference of a BBS: the QWK conference name, the echo id of the area
  // it is read into, the conference number (-1 until a packet maps it).
  struct Conf {
    std::string name;    // at most 20 characters
    std::string echoid;  // at most 80
    int32_t number = -1;
  };
  // A BBS: its id, option bits (0 kludges, 1 mixed case, 2 receipt), the
  // line limit (-1: none) and its conferences.
  struct Bbs {
    std::string id;  // at most 8 characters
    uint32_t options = 0;
    int32_t max_lines = -1;
    std::vector<Conf> confs;
  };

  Qwk() = default;
  Qwk(const Qwk&) = delete;
  Qwk& operator=(const Qwk&) = delete;

  void bad_echo(const char* echoid) { bad_echo_ = cut(echoid, 80); }
  // The directories are kept with a trailing separator; an empty one stays
  // empty.
  void reply_path(const char* dir) { reply_path_ = dir_of(dir); }
  void import_path(const char* dir) { import_path_ = dir_of(dir); }
  void reply_linker(const char* command) { reply_linker_ = cut(command, 259); }
  void tosslog(const char* file) { tosslog_ = cut(file, 259); }

  // Makes the BBS with this id (ignoring case) current, adding it when new.
  void find_add_bbs(const char* id) {
    // Compared as stored: an id longer than a record holds must find the
    // BBS it made before, not add another one.
    const std::string key = cut(id, 8);
    for (size_t i = 0; i < bbs_.size(); ++i)
      if (equal_nocase(bbs_[i].id, key.c_str())) {
        current_bbs_ = static_cast<int>(i);
        return;
      }
    Bbs b;
    b.id = key;
    bbs_.push_back(std::move(b));
    current_bbs_ = static_cast<int>(bbs_.size()) - 1;
    current_conf_ = -1;
  }
  // Adds a conference to the BBS `id` (found or added), which becomes current.
  void add_conf(const char* id, const char* echoid, const char* conf_name, int32_t number) {
    find_add_bbs(id);
    Conf c;
    c.name = cut(conf_name, 20);
    c.echoid = cut(echoid, 80);
    c.number = number;
    bbs_[current_bbs_].confs.push_back(std::move(c));
  }
  // Option bits of the current BBS from the value's lowest bit; nothing
  // when no BBS is current.
  void kludges(int value) { set_option(0, value); }
  void mixcase(int value) { set_option(1, value); }
  void receipt(int value) { set_option(2, value); }
  void maxlines(int value) {
    if (Bbs* b = current()) b->max_lines = value;
  }

  // Iteration over the BBSes and the current BBS's conferences: each call
  // makes the next one current and returns non-zero, or returns 0 when there
  // is none.
  int first_bbs() {
    current_bbs_ = -1;
    return next_bbs();
  }
  int next_bbs() {
    if (current_bbs_ + 1 >= static_cast<int>(bbs_.size())) {
      current_bbs_ = static_cast<int>(bbs_.size());
      return 0;
    }
    ++current_bbs_;
    current_conf_ = -1;
    return 1;
  }
  int first_conf() {
    current_conf_ = -1;
    return next_conf();
  }
  int next_conf() {
    Bbs* b = current();
    if (!b || current_conf_ + 1 >= static_cast<int>(b->confs.size())) return 0;
    ++current_conf_;
    return 1;
  }
  // The echo id of the current conference; "" when there is none.
  const char* conf_echo() const {
    const Bbs* b = current_const();
    if (!b || current_conf_ < 0 || current_conf_ >= static_cast<int>(b->confs.size())) return "";
    return b->confs[current_conf_].echoid.c_str();
  }

  const std::string& bad_echo() const { return bad_echo_; }
  const std::string& reply_path() const { return reply_path_; }
  const std::string& import_path() const { return import_path_; }
  const std::string& reply_linker() const { return reply_linker_; }
  const std::string& tosslog() const { return tosslog_; }
  const std::vector<Bbs>& bbs() const { return bbs_; }

  // Exchanges every setting and the BBS table with `other`.
  void swap(Qwk& other) noexcept {
    bad_echo_.swap(other.bad_echo_);
    reply_path_.swap(other.reply_path_);
    import_path_.swap(other.import_path_);
    reply_linker_.swap(other.reply_linker_);
    tosslog_.swap(other.tosslog_);
    bbs_.swap(other.bbs_);
    std::swap(current_bbs_, other.current_bbs_);
    std::swap(current_conf_, other.current_conf_);
  }
  // The stored form inside the compiled configuration: the settings block,
  // the BBS count, the BBS records, then each BBS's conference records.
  // True when all was written.
  bool save(kfile& f) const;
  // Reads what save wrote in place of the current settings; anything but ok
  // leaves them as they were.
  load_result load(kfile& f);

 private:
  static std::string cut(const char* text, size_t n) {
    std::string s = text ? text : "";
    if (s.size() > n) s.resize(n);
    return s;
  }
  static std::string dir_of(const char* dir) {
    std::string s = cut(dir, 258);
    for (char& c : s)
      if (c == '\\') c = '/';
    // No directory is no directory, never the root.
    if (!s.empty() && s.back() != '/') s += '/';
    return s;
  }
  static bool equal_nocase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
      char x = a[i], y = b[i];
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
      if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
      if (x != y) return false;
    }
    return i == a.size() && b[i] == '\0';
  }
  Bbs* current() {
    return current_bbs_ >= 0 && current_bbs_ < static_cast<int>(bbs_.size()) ? &bbs_[current_bbs_] : nullptr;
  }
  const Bbs* current_const() const {
    return current_bbs_ >= 0 && current_bbs_ < static_cast<int>(bbs_.size()) ? &bbs_[current_bbs_] : nullptr;
  }
  void set_option(int bit, int value) {
    if (Bbs* b = current()) b->options = (b->options & ~(1u << bit)) | ((value & 1u) << bit);
  }

  std::string bad_echo_;
  std::string reply_path_;
  std::string import_path_;
  std::string reply_linker_;
  std::string tosslog_;
  std::vector<Bbs> bbs_;
  int current_bbs_ = -1;
  int current_conf_ = -1;
};

namespace qwk_detail {

inline constexpr size_t kTextBlock = 81 + 4 * 260;  // bad echo, then four paths
inline constexpr size_t kBbsRecord = 22;
inline constexpr size_t kConfRecord = 106;

inline void put_text(uint8_t* p, size_t width, const std::string& s) {
  std::memset(p, 0, width);
  std::memcpy(p, s.data(), s.size() < width - 1 ? s.size() : width - 1);
}
inline std::string get_text(const char* p, size_t width) {
  size_t n = 0;
  while (n < width && p[n]) ++n;
  return std::string(p, n);
}

}  // namespace qwk_detail

inline bool Qwk::save(kfile& f) const {
  uint8_t block[qwk_detail::kTextBlock];
  qwk_detail::put_text(block, 81, bad_echo_);
  qwk_detail::put_text(block + 81, 260, reply_path_);
  qwk_detail::put_text(block + 341, 260, import_path_);
  qwk_detail::put_text(block + 601, 260, reply_linker_);
  qwk_detail::put_text(block + 861, 260, tosslog_);
  if (!store_write_bytes(f, block, sizeof block)) return false;
  if (!store_write_i32(f, static_cast<int32_t>(bbs_.size()))) return false;
  for (const Bbs& b : bbs_) {
    uint8_t rec[qwk_detail::kBbsRecord];
    qwk_detail::put_text(rec, 9, b.id);
    rec[9] = static_cast<uint8_t>(b.options);
    store_put_i32(rec + 10, b.max_lines);
    store_put_i32(rec + 14, static_cast<int32_t>(b.confs.size()));
    store_put_i32(rec + 18, 0);  // where the table pointer was
    if (!store_write_bytes(f, rec, sizeof rec)) return false;
  }
  for (const Bbs& b : bbs_)
    for (const Conf& c : b.confs) {
      uint8_t rec[qwk_detail::kConfRecord];
      qwk_detail::put_text(rec, 21, c.name);
      qwk_detail::put_text(rec + 21, 81, c.echoid);
      store_put_i32(rec + 102, c.number);
      if (!store_write_bytes(f, rec, sizeof rec)) return false;
    }
  return true;
}

inline load_result Qwk::load(kfile& f) {
  std::vector<char> raw;
  load_result r = store_read_bytes(f, raw, qwk_detail::kTextBlock);
  if (r != load_result::ok) return r;
  std::vector<Bbs> table;
  int32_t count = 0;
  if ((r = store_read_i32(f, count)) != load_result::ok) return r;
  if (count < 0) return load_result::damaged;
  std::vector<int32_t> conf_counts;
  for (int32_t i = 0; i < count; ++i) {
    std::vector<char> rec;
    if ((r = store_read_bytes(f, rec, qwk_detail::kBbsRecord)) != load_result::ok) return r;
    Bbs b;
    b.id = qwk_detail::get_text(rec.data(), 9);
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
      if ((r = store_read_bytes(f, rec, qwk_detail::kConfRecord)) != load_result::ok) return r;
      Conf c;
      c.name = qwk_detail::get_text(rec.data(), 21);
      c.echoid = qwk_detail::get_text(rec.data() + 21, 81);
      c.number = store_get_i32(rec.data() + 102);
      table[i].confs.push_back(std::move(c));
    }
  bad_echo_ = qwk_detail::get_text(raw.data(), 81);
  reply_path_ = qwk_detail::get_text(raw.data() + 81, 260);
  import_path_ = qwk_detail::get_text(raw.data() + 341, 260);
  reply_linker_ = qwk_detail::get_text(raw.data() + 601, 260);
  tosslog_ = qwk_detail::get_text(raw.data() + 861, 260);
  bbs_ = std::move(table);
  current_bbs_ = -1;
  current_conf_ = -1;
  return load_result::ok;
}

// The QWK settings of this run; null until start-up creates them.
inline Qwk* QWK = nullptr;
