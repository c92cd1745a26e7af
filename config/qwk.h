// Qwk: the QWK exchange settings (global QWK): the bad-conference area, the
// packet directories, the command run after an import, the toss log, and the
// table of BBSes with their conferences. The configuration fills it and
// stores it in the compiled image, so the record lives with the
// configuration; the packet imports and exports (packets/) walk it through
// its two cursors, a current BBS and a current conference.
//
// Every getter answers "", 0 or -1 while there is no current BBS or
// conference, so callers need not test first. The directories are kept as
// configured (a DOS drive letter included): whoever opens files in them
// takes them through the path layer (native_path, foundation/util/paths.h).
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
  // A BBS: its id, option bits (kKludges, kMixcase, kReceipt), the line
  // limit (-1: none; stored, used by nothing else) and its conferences in
  // the order they were configured.
  struct Bbs {
    std::string id;  // at most 8 characters
    uint32_t options = 0;
    int32_t max_lines = -1;
    std::vector<Conf> confs;
  };
  static constexpr uint32_t kKludges = 0x01;  // control lines are exported
  static constexpr uint32_t kMixcase = 0x02;  // names keep their case on export
  static constexpr uint32_t kReceipt = 0x04;  // receipt requests go out as "RRR" subjects

  Qwk() = default;
  ~Qwk() { reset(); }
  Qwk(const Qwk&) = delete;
  Qwk& operator=(const Qwk&) = delete;

  // Empties both tables; no current BBS or conference. The five settings
  // stay.
  void reset();

  // ---- the five settings: each copies a given text (null: none) and
  // returns the field ----
  const std::string& bad_echo(const char* echoid);        // at most 80
  // The directories get a trailing separator ('\' becomes '/'); an empty
  // one stays empty, never the root.
  const std::string& reply_path(const char* dir);
  const std::string& import_path(const char* dir);
  const std::string& reply_linker(const char* command);   // at most 259
  const std::string& tosslog(const char* file);           // at most 259
  const std::string& bad_echo() const { return bad_echo_; }
  const std::string& reply_path() const { return reply_path_; }
  const std::string& import_path() const { return import_path_; }
  const std::string& reply_linker() const { return reply_linker_; }
  const std::string& tosslog() const { return tosslog_; }

  // ---- the BBS table ----

  // Appends a BBS (id cut to 8 characters, options clear, no line limit, no
  // conferences) and makes it current, with no current conference.
  Bbs& add_bbs(const char* id);
  // Makes the BBS with this id (compared ignoring case, cut as stored)
  // current and its first conference the current one (none when it has
  // none): 1. Not found: 0, with no current BBS or conference.
  int find_bbs(const char* id);
  // find_bbs, and add_bbs when it finds none. Returns the current BBS.
  Bbs& find_add_bbs(const char* id);
  // find_add_bbs, then appends a conference (name cut to 20 characters, echo
  // id to 80) to it and makes that conference current.
  void add_conf(const char* id, const char* echoid, const char* conf_name, int32_t number);

  // Iteration in table order: first_bbs makes the first BBS current (cursor
  // 1), next_bbs the one after the cursor; each returns 1, or 0 with no
  // current BBS (cursor 0) when there is none.
  int first_bbs();
  int next_bbs();
  // The same over the current BBS's conferences.
  int first_conf();
  int next_conf();
  // In the current BBS, the conference with that name (ignoring case) / the
  // first with that number becomes current: 1; else none is current: 0.
  int find_conf_name(const char* name);
  int find_conf_number(int32_t number);

  // The current BBS's id and the current conference's echo id; "" when
  // there is none.
  const char* bbs_id() const;
  const char* conf_echo() const;
  // The current conference's number, first set to `value` unless it is -2
  // (-1 is a value: unknown); -1 without a current conference.
  int32_t conf_number(int32_t value = -2);
  // Sets the number of every conference of the current BBS (nothing
  // without one).
  void set_conf_numbers(int32_t value);
  // The option bits of the current BBS: each first sets its bit from bit 0
  // of `value` unless it is -1, then answers non-zero while the bit is set;
  // 0 without a current BBS.
  int kludges(int32_t value = -1) { return option(kKludges, value); }
  int mixcase(int32_t value = -1) { return option(kMixcase, value); }
  int receipt(int32_t value = -1) { return option(kReceipt, value); }
  // The line limit, first set to `value` unless it is -1; 0 without a
  // current BBS.
  int32_t maxlines(int32_t value = -1);

  const std::vector<Bbs>& bbs() const { return bbs_; }

  // Exchanges every setting, the tables and the cursors with `other`.
  void swap(Qwk& other) noexcept;

  // The stored form inside the compiled configuration: the settings block
  // (1121 bytes), the BBS count, the BBS records (22 bytes each), then each
  // BBS's conference records (106 bytes each). True when all was written.
  bool save(kfile& f) const;
  // Reads what save wrote in place of the current settings; anything but ok
  // leaves them as they were. No BBS or conference is current afterwards.
  load_result load(kfile& f);

 private:
  static std::string cut(const char* text, size_t n);
  static std::string dir_of(const char* dir);
  Bbs* current();
  const Bbs* current() const;
  int option(uint32_t bit, int32_t value);

  std::string bad_echo_;
  std::string reply_path_;
  std::string import_path_;
  std::string reply_linker_;
  std::string tosslog_;
  std::vector<Bbs> bbs_;
  int current_bbs_ = -1;  // index; -1 none
  int bbs_cursor_ = 0;    // 1-based position during an iteration
  int current_conf_ = -1;
  int conf_cursor_ = 0;
};

namespace qwk_detail {

inline constexpr size_t kTextBlock = 81 + 4 * 260;  // bad echo, then four paths
inline constexpr size_t kBbsRecord = 22;
inline constexpr size_t kConfRecord = 106;

}  // namespace qwk_detail

// The QWK settings of this run; null until start-up creates them.
inline Qwk* QWK = nullptr;
