// A scratch nodelist directory for the reader tests: the nodelist text and
// the indexes come from the scripts of tests/fixtures/nodelist, which were
// written from the index layouts without our readers in view.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "msgbase/nodelist/frontdoor_reader.h"
#include "msgbase/nodelist/own_index_reader.h"
#include "msgbase/nodelist/user_list_reader.h"
#include "msgbase/nodelist/version7_reader.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"
#include "tests/support/temp_dir.h"

namespace nl_test {

inline std::string fixture_script(const std::string& name) {
  return std::string(KTR_SOURCE_DIR) + "/tests/fixtures/nodelist/" + name;
}

// Runs a fixture script; its output is returned, and a failure fails the
// test with that output.
inline std::string run_script(const std::string& script, std::vector<std::string> args,
                              const std::string& scratch, int* rc_out = nullptr) {
  args.insert(args.begin(), {"python3", fixture_script(script)});
  std::string out_file = scratch + "/.script-out";
  int rc = ktr_test::run_program(args, out_file, 300);
  std::string out = ktr_test::read_file(out_file);
  std::remove(out_file.c_str());
  if (rc_out)
    *rc_out = rc;
  else
    EXPECT_EQ(rc, 0) << script << ": " << out;
  return out;
}

// One nodelist entry as the text gives it ('_' still in the names).
struct Expected {
  std::string address, keyword, system, location, sysop, phone, speed, flags;
};

inline std::vector<std::string> split(const std::string& text, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(text);
  while (std::getline(in, item, sep)) out.push_back(item);
  return out;
}

inline std::string blanks_for_underscores(std::string s) {
  for (char& c : s)
    if (c == '_') c = ' ';
  return s;
}

enum class Kind { frontdoor, user_list, own, version7 };

inline const char* kind_name(Kind k) {
  switch (k) {
    case Kind::frontdoor: return "FrontDoor";
    case Kind::user_list: return "UserList";
    case Kind::own: return "Own";
    case Kind::version7: return "Version7";
  }
  return "?";
}

inline std::unique_ptr<KNLst> make_reader(Kind k) {
  switch (k) {
    case Kind::frontdoor: return std::make_unique<KNLstFD>();
    case Kind::user_list: return std::make_unique<KNLstFU>();
    case Kind::own: return std::make_unique<KNLstKT>();
    case Kind::version7: return std::make_unique<KNLstV7>();
  }
  return nullptr;
}

// A directory holding one nodelist text and the index of one kind over it.
class Site {
 public:
  const std::string& dir() const { return tmp_.path(); }
  std::string file(const std::string& name) const { return tmp_.file(name); }

  // Writes a nodelist with make_nodelist.py under `name` (e.g. NODELIST.123).
  void generate(const std::string& name, int entries, int seed, const char* eol = "crlf",
                bool points = true) {
    std::vector<std::string> args = {file(name), "--entries", std::to_string(entries), "--seed",
                                     std::to_string(seed), "--eol", eol};
    if (points) args.push_back("--points");
    run_script("make_nodelist.py", args, dir());
    nodelist_ = name;
  }
  // Takes a nodelist text written by the test.
  void write_nodelist(const std::string& name, const std::string& text) {
    ktr_test::write_file(file(name), text);
    nodelist_ = name;
  }
  const std::string& nodelist() const { return nodelist_; }

  // Builds the index of kind k over the nodelist, with extra options for the
  // writer. Returns the reader's nodelist path.
  std::string build(Kind k, std::vector<std::string> options = {}) {
    kind_ = k;
    std::vector<std::string> args;
    std::string script;
    switch (k) {
      case Kind::frontdoor:
        script = "make_fd_index.py";
        args = {file(nodelist_), dir()};
        break;
      case Kind::user_list:
        script = "make_userlist.py";
        args = {file(nodelist_), file("USERS.LST")};
        break;
      case Kind::own:
        script = "make_kt_index.py";
        args = {dir(), file(nodelist_)};
        break;
      case Kind::version7:
        script = "make_v7_index.py";
        args = {file(nodelist_), dir()};
        break;
    }
    args.insert(args.end(), options.begin(), options.end());
    run_script(script, args, dir());
    return path();
  }
  std::string path() const { return kind_ == Kind::user_list ? file("USERS.LST") : dir(); }

  // The entries of the nodelist text, in file order.
  std::vector<Expected> expected() const {
    std::vector<Expected> out;
    for (const std::string& line : split(run_script("nodelist_text.py", {file(nodelist_)}, dir()), '\n')) {
      std::vector<std::string> f = split(line, '\t');
      f.resize(8);
      out.push_back({f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
    }
    return out;
  }

  // The addresses in the order of the index of this kind (`order` "name" or
  // "address"), as the checker script reads the files.
  std::vector<std::string> order(const std::string& order) const {
    static const char* names[] = {"fd", "userlist", "kt", "v7"};
    std::string target = kind_ == Kind::user_list ? file("USERS.LST") : dir();
    return split(run_script("check_indexes.py",
                            {"--order", order, names[static_cast<int>(kind_)], target, file(nodelist_)},
                            dir()),
                 '\n');
  }

  std::unique_ptr<KNLst> open_reader() const {
    auto r = make_reader(kind_);
    r->set_nodelist_path(path());
    EXPECT_EQ(r->open(), 1) << kind_name(kind_) << " at " << path();
    return r;
  }

  Kind kind() const { return kind_; }

  // The names of the files in the directory, one a line (the scripts'
  // scratch output left out).
  std::string listing() const {
    std::string out;
    for (const std::string& n : split(tmp_.listing(), '\n'))
      if (!n.empty() && n[0] != '.') out += n + "\n";
    return out;
  }

 private:
  ktr_test::TempDir tmp_;
  std::string nodelist_;
  Kind kind_ = Kind::own;
};

// The addresses a reader walks from first() with next() (or from last()
// with previous()), at most `limit` of them.
inline std::vector<std::string> walk(KNLst& r, bool forward, size_t limit = 1000000) {
  std::vector<std::string> out;
  if (!(forward ? r.first() : r.last())) return out;
  do out.push_back(r.entry().address_text);
  while (out.size() < limit && (forward ? r.next() : r.previous()));
  return out;
}

}  // namespace nl_test
