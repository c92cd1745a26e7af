// What every nodelist reader promises, over indexes that our fixture scripts
// build from one generated nodelist: the walk in key order both ways, every
// entry found by its own name and address with its fields, the first of
// several equal names, push/pop, required files, and files that are only
// ever read, while other programs hold them open or locked.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "foundation/util/strings.h"
#include "msgbase/nodelist/nodelist_reader.h"
#include "nodelist_site.h"
#include "platform/file.h"
#include "platform/path_case.h"
#include "tests/platform/files/child_process.h"

namespace {

using nl_test::Expected;
using nl_test::Kind;
using nl_test::Site;

std::string proper(std::string s) {
  strproper(s.data());
  return s;
}

std::string cut(const std::string& s, size_t n) { return s.substr(0, n); }

// A Version 7 record keeps its names in an alphabet of capitals, digits,
// blank, '-' and '\''; everything else comes back as a blank.
std::string v7_text(const std::string& s) {
  static const std::string alphabet = " EANROSTILCHBDMUGPKYWFVJXZQ-'0123456789";
  std::string out;
  for (char c : nl_test::blanks_for_underscores(s)) {
    char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
    out += alphabet.find(u) == std::string::npos ? ' ' : u;
  }
  return proper(out);
}

bool has_flag(const std::string& flags, const std::string& flag) {
  for (const std::string& f : nl_test::split(flags, ','))
    if (f == flag) return true;
  return false;
}

std::string trimmed_name(const std::string& sysop) {
  std::string s = nl_test::blanks_for_underscores(sysop);
  strtrim(s);
  strltrim(s);
  return s;
}

// The fields each kind gives for an entry of the text.
void expect_fields(Kind k, bool by_name, const KNLstEntry& e, const Expected& x) {
  SCOPED_TRACE(x.address + " " + x.sysop);
  EXPECT_EQ(e.address_text, x.address);
  auto blank = nl_test::blanks_for_underscores;
  switch (k) {
    case Kind::frontdoor:
    case Kind::own:
      EXPECT_EQ(e.status, x.keyword);
      EXPECT_EQ(e.system, cut(blank(x.system), 79));
      EXPECT_EQ(e.location, cut(blank(x.location), 79));
      EXPECT_EQ(e.sysop, cut(blank(x.sysop), 79));
      EXPECT_EQ(e.phone, cut(blank(x.phone), 39));
      EXPECT_EQ(e.baud, x.speed);
      EXPECT_EQ(e.flags, cut(blank(x.flags), 79));
      break;
    case Kind::user_list:
      EXPECT_EQ(e.sysop, trimmed_name(x.sysop));
      EXPECT_STREQ(e.status, "");
      EXPECT_STREQ(e.system, "");
      EXPECT_STREQ(e.phone, "");
      break;
    case Kind::version7: {
      const std::string& kw = x.keyword;
      EXPECT_EQ(e.status, kw == "Zone" || kw == "Region" || kw == "Host" || kw == "Hub" ? kw : "");
      EXPECT_EQ(e.flags, std::string(has_flag(x.flags, "CM") ? "CM" : ""));
      EXPECT_EQ(e.system, v7_text(x.system));
      EXPECT_EQ(e.location, v7_text(x.location));
      if (by_name) {
        std::string name = trimmed_name(x.sysop);
        std::replace(name.begin(), name.end(), '.', ' ');
        EXPECT_EQ(e.sysop, proper(name_first_last(name_last_first(name.c_str()).c_str())));
      } else {
        EXPECT_EQ(e.sysop, v7_text(x.sysop));
      }
      EXPECT_EQ(e.phone, cut(x.phone, 39));
      EXPECT_EQ(e.baud, x.speed);
      break;
    }
  }
}

std::vector<std::string> reversed(std::vector<std::string> v) {
  std::reverse(v.begin(), v.end());
  return v;
}

// Deep trees from few entries: FrontDoor blocks of 3 entries, Version 7
// blocks of 4 references.
std::vector<std::string> deep_options(Kind k) {
  if (k == Kind::frontdoor) return {"--fanout", "3"};
  if (k == Kind::version7) return {"--max-refs", "4"};
  return {};
}

// The files a kind cannot do without.
std::vector<std::string> required_files(Kind k) {
  switch (k) {
    case Kind::frontdoor: return {"NODELIST.FDX", "USERLIST.FDX"};
    case Kind::user_list: return {"USERS.LST"};
    case Kind::own: return {"KESTNODE.KXA", "KESTNODE.KXN", "DEVUVUZU.DEV"};
    case Kind::version7: return {"NODEX.NDX", "SYSOP.NDX", "NODEX.DAT"};
  }
  return {};
}

struct Snapshot {
  std::map<std::string, std::string> bytes;
  std::map<std::string, int64_t> mtimes;
  bool operator==(const Snapshot&) const = default;
};

Snapshot snapshot(const Site& site) {
  Snapshot s;
  for (const std::string& name : nl_test::split(site.listing(), '\n')) {
    s.bytes[name] = ktr_test::read_file(site.file(name));
    platform::path_mtime(site.file(name).c_str(), &s.mtimes[name]);
  }
  return s;
}

// The addresses of the entries around the current one that equal the key,
// reached with next() (and, in the user list, which may stop on any of
// them, with previous() too); the reader is left on the last of them.
std::set<std::string> equal_run(KNLst& r) {
  std::set<std::string> out;
  if (!r.found()) return out;
  r.push_state();
  if (dynamic_cast<KNLstFU*>(&r))
    while (r.previous() && r.found()) out.insert(r.entry().address_text);
  r.pop_state();
  do out.insert(r.entry().address_text);
  while (r.next() && r.found());
  if (!r.found()) r.previous();
  return out;
}

class ReaderContract : public ::testing::TestWithParam<Kind> {
 protected:
  void SetUp() override {
    site_.generate("NODELIST.123", 500, 26);
    site_.build(GetParam(), deep_options(GetParam()));
    for (const Expected& x : site_.expected()) by_address_[x.address] = x;
  }
  Site site_;
  std::map<std::string, Expected> by_address_;
};

TEST_P(ReaderContract, WalksEveryEntryOnceInKeyOrderBothWays) {
  auto r = site_.open_reader();
  ASSERT_EQ(r->find_name("Nobody Here"), 0);
  std::vector<std::string> by_name = site_.order("name");
  ASSERT_EQ(by_name.size(), by_address_.size());
  EXPECT_EQ(nl_test::walk(*r, true), by_name);
  EXPECT_EQ(nl_test::walk(*r, false), reversed(by_name));
  if (!r->can_browse_address()) {
    EXPECT_EQ(r->find_address(ftn_addr{1, 100, 0, 0}), 0);
    return;
  }
  r->find_address(ftn_addr{1, 1, 1, 0});
  std::vector<std::string> by_address = site_.order("address");
  EXPECT_EQ(nl_test::walk(*r, true), by_address);
  EXPECT_EQ(nl_test::walk(*r, false), reversed(by_address));
}

// A lookup that lands on the index's very first entry (the lowest address,
// the first name) leaves a position from which next() goes on through the
// whole index, not only to the end of that entry's block.
TEST_P(ReaderContract, NextFromTheFirstEntryFoundByItsKeyReachesEveryOther) {
  auto r = site_.open_reader();
  auto walk_on = [&r] {
    std::vector<std::string> out;
    do out.push_back(r->entry().address_text);
    while (r->next());
    return out;
  };
  std::vector<std::string> by_name = site_.order("name");
  ASSERT_EQ(r->find_name(trimmed_name(by_address_[by_name.front()].sysop).c_str()), 1);
  while (r->previous() && r->found()) {
  }
  if (!r->found()) r->next();
  EXPECT_EQ(walk_on(), by_name);
  if (!r->can_browse_address()) return;
  std::vector<std::string> by_address = site_.order("address");
  ftn_addr lowest;
  lowest.reset_parse(by_address.front().c_str());
  ASSERT_EQ(r->find_address(lowest), 1);
  EXPECT_EQ(walk_on(), by_address);
}

TEST_P(ReaderContract, FindsEveryEntryByItsAddressAndNameWithItsFields) {
  auto r = site_.open_reader();
  for (const auto& [text, x] : by_address_) {
    if (r->can_browse_address()) {
      ftn_addr a;
      a.reset_parse(text.c_str());
      ASSERT_EQ(r->find_address(a), 1) << text;
      expect_fields(GetParam(), false, r->entry(), x);
    }
    std::string name = trimmed_name(x.sysop);
    ASSERT_EQ(r->find_name(name.c_str()), 1) << name;
    EXPECT_EQ(r->found(), 1);
    if (GetParam() == Kind::user_list) {  // which may stop on any of them
      while (r->previous() && r->found()) {
      }
      if (!r->found()) r->next();
    }
    while (text != r->entry().address_text && r->next() && r->found()) {
    }
    ASSERT_EQ(text, r->entry().address_text) << name;
    expect_fields(GetParam(), true, r->entry(), x);
  }
}

TEST_P(ReaderContract, ARepeatedNameIsFoundOnItsFirstEntryAndNextReachesTheOthers) {
  std::map<std::string, std::set<std::string>> nodes_of;
  for (const auto& [text, x] : by_address_) nodes_of[trimmed_name(x.sysop)].insert(text);
  auto r = site_.open_reader();
  int repeated = 0;
  for (const auto& [name, nodes] : nodes_of) {
    if (nodes.size() < 2) continue;
    ++repeated;
    SCOPED_TRACE(name);
    ASSERT_EQ(r->find_name(name.c_str()), 1);
    if (GetParam() != Kind::user_list) {
      // On the first of them: the entry before it has another name.
      r->push_state();
      EXPECT_TRUE(!r->previous() || !r->found());
      r->pop_state();
    }
    EXPECT_EQ(equal_run(*r), nodes);
  }
  EXPECT_GT(repeated, 3);
}

TEST_P(ReaderContract, PushStepsAndPopGiveBackTheSameEntry) {
  auto r = site_.open_reader();
  for (int mode = 0; mode < 2; ++mode) {
    if (mode == 1 && !r->can_browse_address()) break;
    if (mode == 0)
      r->find_name("Jane Smith");
    else
      r->find_address(ftn_addr{2, 300, 40, 0});
    for (int i = 0; i < 7; ++i) r->next();
    KNLstEntry before = r->entry();
    int32_t found = r->found();
    r->push_state();
    for (int i = 0; i < 40; ++i) r->next();
    for (int i = 0; i < 3; ++i) r->previous();
    ASSERT_EQ(r->pop_state(), 1);
    EXPECT_EQ(std::string(r->entry().address_text), before.address_text);
    EXPECT_EQ(std::string(r->entry().sysop), before.sysop);
    EXPECT_EQ(std::string(r->entry().system), before.system);
    EXPECT_EQ(std::string(r->entry().flags), before.flags);
    EXPECT_EQ(r->found(), found);
    // The next entry after the pop is the one after it before the push.
    r->next();
    std::string after_pop = r->entry().address_text;
    r->pop_state();
    r->next();
    EXPECT_EQ(after_pop, r->entry().address_text);
  }
  if (!r->can_browse_address()) return;
  // A pop goes back to the position of the push in the mode of the push.
  r->find_name("Jane Smith");
  r->next();
  std::string pushed = r->entry().address_text;
  r->push_state();
  r->find_address(ftn_addr{1, 100, 1, 0});
  r->next();
  ASSERT_EQ(r->pop_state(), 1);
  EXPECT_EQ(pushed, r->entry().address_text);
  EXPECT_EQ(r->by_name(), 1);
}

TEST_P(ReaderContract, AMissingRequiredFileMakesOpenReturnZero) {
  for (const std::string& name : required_files(GetParam())) {
    SCOPED_TRACE(name);
    std::string moved = site_.file(name) + ".away";
    ASSERT_EQ(std::rename(site_.file(name).c_str(), moved.c_str()), 0);
    auto r = nl_test::make_reader(GetParam());
    r->set_nodelist_path(site_.path());
    EXPECT_EQ(r->open(), 0);
    EXPECT_EQ(r->is_open(), 0);
    EXPECT_EQ(r->find_name("John Doe"), 0);
    EXPECT_EQ(r->first(), 0);
    EXPECT_EQ(r->next(), 0);
    ASSERT_EQ(std::rename(moved.c_str(), site_.file(name).c_str()), 0);
    EXPECT_EQ(r->open(), 1);
  }
}

TEST_P(ReaderContract, FilesAreFoundWhateverTheirCaseAndThePathMayBeDosStyle) {
  for (const std::string& name : nl_test::split(site_.listing(), '\n')) {
    std::string lower = platform::generated_name(name);
    ASSERT_EQ(std::rename(site_.file(name).c_str(), site_.file(lower).c_str()), 0);
  }
  std::string dos = "C:" + site_.path();
  std::replace(dos.begin(), dos.end(), '/', '\\');
  auto r = nl_test::make_reader(GetParam());
  r->set_nodelist_path(dos);
  ASSERT_EQ(r->open(), 1) << dos;
  const Expected& x = by_address_.begin()->second;
  EXPECT_EQ(r->find_name(trimmed_name(x.sysop).c_str()), 1);
  EXPECT_EQ(nl_test::walk(*r, true).size(), by_address_.size());
}

// Another program's handle on each required file: file_holder with the
// access and share mode given, until the test lets it go.
class Holders {
 public:
  Holders(const std::vector<std::string>& paths, const char* access, const char* share) {
    for (const std::string& p : paths)
      held_.push_back(std::make_unique<ChildProcess>(
          std::vector<std::string>{BinaryDir() + "/file_holder", p, access, share}));
  }
  // Each child holds the write ends of the pipes to those started before it,
  // so they are let go from the last one back.
  ~Holders() {
    while (!held_.empty()) held_.pop_back();
  }
  // The first line of each holder: "ready", or "fail <errno>".
  std::vector<std::string> answers() {
    std::vector<std::string> out;
    for (auto& h : held_) out.push_back(h->first_line());
    return out;
  }

 private:
  std::vector<std::unique_ptr<ChildProcess>> held_;
};

std::vector<std::string> paths_of(const Site& site, Kind k) {
  std::vector<std::string> out;
  for (const std::string& name : required_files(k)) out.push_back(site.file(name));
  return out;
}

TEST_P(ReaderContract, OpensReadOnlyDenyNoneAndNeverChangesAFile) {
  Snapshot before = snapshot(site_);
  {
    auto r = site_.open_reader();
    r->find_name("John Doe");
    // While it is open another program may open its files to read and
    // write, denying writes to others: so it neither writes nor denies.
    Holders writers(paths_of(site_, GetParam()), "rw", "write");
    for (const std::string& a : writers.answers()) EXPECT_EQ(a, "ready");
    nl_test::walk(*r, true);
    nl_test::walk(*r, false);
    if (r->can_browse_address()) r->find_address(ftn_addr{1, 100, 1, 0});
  }
  EXPECT_TRUE(snapshot(site_) == before);
}

const char kPyLockWholeFile[] =
    "import fcntl,sys\n"
    "fs=[open(p,'r+b') for p in sys.argv[1:]]\n"
    "[fcntl.lockf(f,fcntl.LOCK_EX|fcntl.LOCK_NB,0,0,0) for f in fs]\n"
    "print('locked',flush=True)\n"
    "sys.stdin.read()\n";

TEST_P(ReaderContract, LooksUpWhileOurHolderDeniesWritesOrATosserLocksTheIndex) {
  const Expected& x = by_address_.rbegin()->second;
  std::string name = trimmed_name(x.sysop);
  {
    Holders readers(paths_of(site_, GetParam()), "r", "write");
    for (const std::string& a : readers.answers()) ASSERT_EQ(a, "ready");
    auto r = site_.open_reader();
    EXPECT_EQ(r->find_name(name.c_str()), 1);
    EXPECT_EQ(nl_test::walk(*r, true).size(), by_address_.size());
  }
  std::vector<std::string> argv = {"python3", "-c", kPyLockWholeFile};
  for (const std::string& p : paths_of(site_, GetParam())) argv.push_back(p);
  ChildProcess locker(argv);
  ASSERT_EQ(locker.first_line(), "locked");
  auto r = site_.open_reader();
  EXPECT_EQ(r->find_name(name.c_str()), 1);
  EXPECT_EQ(nl_test::walk(*r, false).size(), by_address_.size());
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReaderContract,
                         ::testing::Values(Kind::frontdoor, Kind::user_list, Kind::own,
                                           Kind::version7),
                         [](const auto& info) { return nl_test::kind_name(info.param); });

}  // namespace
