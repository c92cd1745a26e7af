// Qwk: the QWK exchange settings (global QWK): the bad-conference area, the
// packet directories, the command run after an import, the toss log, and the
// table of BBSes with their conferences. The configuration fills it; the
// QWK import and export read it.
//
// The configuration compiler sits below this subsystem and reaches these
// settings without linking to it, so the calls it makes are defined here.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/util/store_io.h"

class kfile;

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
  // The directories are kept with a trailing separator.
  void reply_path(const char* dir) { reply_path_ = dir_of(dir); }
  void import_path(const char* dir) { import_path_ = dir_of(dir); }
  void reply_linker(const char* command) { reply_linker_ = cut(command, 259); }
  void tosslog(const char* file) { tosslog_ = cut(file, 259); }

  // Makes the BBS with this id (ignoring case) current, adding it when new.
  void find_add_bbs(const char* id) {
    for (size_t i = 0; i < bbs_.size(); ++i)
      if (equal_nocase(bbs_[i].id, id)) {
        current_bbs_ = static_cast<int>(i);
        return;
      }
    Bbs b;
    b.id = cut(id, 8);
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
    if (s.empty() || s.back() != '/') s += '/';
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

// The QWK settings of this run; null until start-up creates them.
inline Qwk* QWK = nullptr;
