// Damaged and hostile indexes, one table per reader: truncated files, roots
// and children past the end, counts that do not fit a block, children and
// leaf links that point back, bad key offsets. open() or the lookup returns
// 0 and nothing crashes or hangs (the sanitizers watch every read). Also the
// faults of the layouts as written, each with the case that shows it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <set>

#include "foundation/util/byte_order.h"
#include "nodelist_site.h"

namespace {

using nl_test::Kind;
using nl_test::Site;

ftn_addr addr(const char* s) {
  ftn_addr a;
  a.reset_parse(s);
  return a;
}

std::string text(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\r\n";
  return out;
}

// The bytes of a file, changed in place by a test.
class Bytes {
 public:
  explicit Bytes(std::string path) : path_(std::move(path)), data_(ktr_test::read_file(path_)) {}
  ~Bytes() { ktr_test::write_file(path_, data_); }
  uint8_t* at(size_t offset) { return reinterpret_cast<uint8_t*>(data_.data()) + offset; }
  size_t size() const { return data_.size(); }
  void put16(size_t offset, uint16_t v) { put_le16(at(offset), v); }
  void put32(size_t offset, uint32_t v) { put_le32(at(offset), v); }
  void cut(size_t length) { data_.resize(length); }
  std::string& data() { return data_; }

 private:
  std::string path_;
  std::string data_;
};

// Every kind of call a browser makes, in both modes; each walk is bounded so
// that a reader that went round in circles would be seen, not waited for.
// Returns how many entries the name walk reached.
size_t exercise(KNLst& r) {
  for (const char* name : {"John Doe", "Zora Zed", "A", "\xff\xff"}) r.find_name(name);
  size_t walked = nl_test::walk(r, true, 5000).size();
  nl_test::walk(r, false, 5000);
  r.push_state();
  r.next();
  r.pop_state();
  if (r.can_browse_address()) {
    for (const char* a : {"1:100/1", "3:300/0", "0:0/0", "65535:65535/65535"}) r.find_address(addr(a));
    nl_test::walk(r, true, 5000);
    nl_test::walk(r, false, 5000);
  }
  return walked;
}

struct Damage {
  const char* what;
  std::function<void(Site&)> harm;
  // What open() must return; -1: either (the damage shows in the lookups).
  int open = 1;
};

void run_damage_table(Kind kind, std::vector<std::string> build_options,
                      const std::vector<Damage>& rows, int entries = 500) {
  for (const Damage& row : rows) {
    SCOPED_TRACE(row.what);
    Site site;
    site.generate("NODELIST.123", entries, 77);
    site.build(kind, build_options);
    row.harm(site);
    auto r = nl_test::make_reader(kind);
    r->set_nodelist_path(site.path());
    int opened = r->open();
    if (row.open >= 0) {
      EXPECT_EQ(opened, row.open);
    }
    if (opened) exercise(*r);
    EXPECT_EQ(r->close(), 0);
  }
}

// ---- FrontDoor ----------------------------------------------------------------

constexpr size_t kFdAddressBlock = 741, kFdNameBlock = 1061;

TEST(FrontDoorDamage, AnyDamageEndsTheLookupNotTheProgram) {
  auto fdx = [](Site& s) { return s.file("NODELIST.FDX"); };
  auto udx = [](Site& s) { return s.file("USERLIST.FDX"); };
  std::vector<Damage> rows = {
      {"counts above 32", [&](Site& s) {
         for (const std::string& p : {fdx(s), udx(s)}) {
           Bytes b(p);
           size_t size = p == fdx(s) ? kFdAddressBlock : kFdNameBlock;
           for (size_t n = 1; n * size < b.size(); ++n) *b.at(n * size) = 255;
         }
       }},
      {"a root with no entries", [&](Site& s) {
         Bytes(fdx(s)).at(kFdAddressBlock)[0] = 0;
         Bytes(udx(s)).at(kFdNameBlock)[0] = 0;
       }},
      {"a root past the file", [&](Site& s) {
         Bytes(fdx(s)).put16(8, 0xFFFF);
         Bytes(udx(s)).put16(8, 60000);
       }},
      {"root 0 (the header)", [&](Site& s) {
         Bytes(fdx(s)).put16(8, 0);
         Bytes(udx(s)).put16(8, 0);
       }},
      {"truncated inside a block", [&](Site& s) {
         Bytes(fdx(s)).cut(kFdAddressBlock * 3 + 100);
         Bytes(udx(s)).cut(kFdNameBlock * 2 + 7);
       }},
      {"children pointing back at the root", [&](Site& s) {
         for (const std::string& p : {fdx(s), udx(s)}) {
           Bytes b(p);
           size_t size = p == fdx(s) ? kFdAddressBlock : kFdNameBlock;
           size_t entry = p == fdx(s) ? 23 : 33;
           for (size_t n = 2; (n + 1) * size <= b.size(); ++n) {
             b.put16(n * size + 1, 1);
             for (size_t i = 0; i < 32; ++i) b.put16(n * size + 5 + i * entry + 4, static_cast<uint16_t>(n));
           }
         }
       }},
      {"a header shorter than 260 bytes", [&](Site& s) { Bytes(fdx(s)).cut(100); }, 0},
      {"an empty name index", [&](Site& s) { Bytes(udx(s)).cut(0); }},
      {"locations far past the nodelist", [&](Site& s) {
         Bytes b(udx(s));
         for (size_t n = 1; (n + 1) * kFdNameBlock <= b.size(); ++n)
           for (size_t i = 0; i < 32; ++i) b.put32(n * kFdNameBlock + 5 + i * 33, 0x0FFFFFF0u);
       }},
  };
  run_damage_table(Kind::frontdoor, {"--fanout", "5"}, rows);
}

// A block holds at most 32 entries: a count above that is damage, never 32
// entries of which the unused slots come out as blank nodes.
TEST(FrontDoorDamage, ABlockCountAbove32IsDamageNotBlankEntries) {
  for (uint8_t count : {uint8_t(33), uint8_t(255)}) {
    SCOPED_TRACE(int(count));
    Site site;
    site.generate("NODELIST.126", 200, 26);
    site.build(Kind::frontdoor, {"--fanout", "5"});
    std::set<std::string> known;
    for (const nl_test::Expected& x : site.expected()) known.insert(x.address);
    for (const char* name : {"NODELIST.FDX", "USERLIST.FDX"}) {
      Bytes b(site.file(name));
      const size_t size = std::string(name) == "NODELIST.FDX" ? kFdAddressBlock : kFdNameBlock;
      for (size_t n = 1; (n + 1) * size <= b.size(); n += 3) *b.at(n * size) = count;
    }
    auto r = site.open_reader();
    for (bool by_name : {true, false}) {
      if (by_name)
        r->find_name("x");
      else
        r->find_address(addr("1:1/0"));
      std::vector<std::string> walked = nl_test::walk(*r, true, 1000);
      for (const std::string& a : walked) EXPECT_TRUE(known.count(a)) << a;
      EXPECT_EQ(std::set<std::string>(walked.begin(), walked.end()).size(), walked.size());
    }
  }
}

// The path of a walk holds 8 levels; a deeper tree is not followed past them.
TEST(FrontDoorDamage, ATreeDeeperThanEightLevelsIsNotFollowedPastThem) {
  Site site;
  site.generate("NODELIST.124", 20000, 24, "crlf", false);
  site.build(Kind::frontdoor, {"--fanout", "2"});  // ten levels of 2 entries
  auto r = site.open_reader();
  size_t found = 0, tried = 0;
  std::vector<nl_test::Expected> all = site.expected();
  for (size_t i = 0; i < all.size(); i += 97, ++tried)
    found += r->find_address(addr(all[i].address.c_str())) == 1;
  EXPECT_LT(found, tried);  // the deep ones are out of reach ...
  EXPECT_GT(found, 0u);     // ... the upper levels are not
  exercise(*r);
}

// A node that FDNODE.FDA does not hold, or with no FDNODE.FDA at all, shows
// empty texts, never the previous node's sysop, phone and system.
TEST(FrontDoorDamage, ANodeMissingFromFdnodeFdaShowsNoOtherNodesTexts) {
  for (bool remove : {true, false}) {
    SCOPED_TRACE(remove ? "no FDNODE.FDA" : "node absent from it");
    Site site;
    site.generate("NODELIST.125", 200, 25);
    site.build(Kind::frontdoor, {"--fda-every", "3"});
    if (remove)
      std::remove(site.file("FDNODE.FDA").c_str());
    else
      Bytes(site.file("FDNODE.FDA")).cut(178 * 2);  // the first node's pair only
    auto r = site.open_reader();
    int checked = 0;
    std::vector<nl_test::Expected> all = site.expected();
    for (size_t i = 1; i < all.size(); ++i) {
      ASSERT_EQ(r->find_address(addr(all[i - 1].address.c_str())), 1);
      if (std::strcmp(r->nodelist_name(), "FDNODE.FDA") == 0) continue;
      ASSERT_STRNE(r->entry().sysop, "");  // a node from the raw nodelist
      ASSERT_EQ(r->find_address(addr(all[i].address.c_str())), 1);
      if (std::strcmp(r->nodelist_name(), "FDNODE.FDA") != 0 || i == 2) continue;
      ++checked;
      EXPECT_STREQ(r->entry().address_text, all[i].address.c_str());
      EXPECT_STREQ(r->entry().sysop, "");
      EXPECT_STREQ(r->entry().system, "");
      EXPECT_STREQ(r->entry().phone, "");
      EXPECT_STREQ(r->entry().location, "");
      EXPECT_EQ(r->entry().status, all[i].keyword);  // the index still says it
    }
    EXPECT_GT(checked, 10);
  }
}

// ---- user list ------------------------------------------------------------------

// The search halves with signed bounds: a key before record 1 sets the upper
// bound to -1, which as an unsigned number would send the reads anywhere.
TEST(UserListDamage, KeysBeforeTheFirstAndAfterTheLastRecordLandOnThem) {
  const char* names[] = {"Alf_Alpha", "Bob_Beta", "Gus_Gamma", "Dan_Delta"};
  for (size_t n = 1; n <= 4; ++n) {
    SCOPED_TRACE(n);
    std::string nl = "Zone,2,Z,L," + std::string(names[0]) + ",-,300\r\nHost,240,H,L," +
                     std::string(names[1]) + ",-,300\r\n";
    for (size_t i = 2; i < n; ++i) nl += "," + std::to_string(i) + ",N,L," + names[i] + ",-,300\r\n";
    Site site;
    site.write_nodelist("NODELIST.130", n == 1 ? "Zone,2,Z,L,Alf_Alpha,-,300\r\n" : nl);
    site.build(Kind::user_list);
    auto r = site.open_reader();
    ASSERT_EQ(r->first(), 1);
    std::string first = r->entry().address_text;
    ASSERT_EQ(r->last(), 1);
    std::string last = r->entry().address_text;
    EXPECT_EQ(r->find_name("Aaron Aa"), 0);
    EXPECT_EQ(first, r->entry().address_text);
    EXPECT_EQ(r->find_name("Zeta Z"), 0);
    EXPECT_EQ(last, r->entry().address_text);
    EXPECT_EQ(r->find_name("\xff"), 0);
    EXPECT_EQ(last, r->entry().address_text);
  }
}

TEST(UserListDamage, AnyDamageEndsTheLookupNotTheProgram) {
  auto lst = [](Site& s) { return s.file("USERS.LST"); };
  std::vector<Damage> rows = {
      {"cut inside a record", [&](Site& s) { Bytes(lst(s)).cut(62 * 10 + 30); }},
      {"empty", [&](Site& s) { Bytes(lst(s)).cut(0); }},
      {"records without blanks", [&](Site& s) {
         Bytes b(lst(s));
         for (size_t i = 0; i < b.size(); i += 62 * 3) std::memset(b.at(i), 'x', 60);
       }},
      {"NULs in records", [&](Site& s) {
         Bytes b(lst(s));
         for (size_t i = 0; i < b.size(); i += 62 * 2) std::memset(b.at(i), 0, 60);
       }},
  };
  run_damage_table(Kind::user_list, {}, rows);
  Site site;
  site.generate("NODELIST.131", 40, 31);
  site.build(Kind::user_list);
  Bytes(site.file("USERS.LST")).cut(62 * 10 + 30);
  auto r = site.open_reader();
  EXPECT_EQ(nl_test::walk(*r, true).size(), 10u);  // the part record is no record
}

// ---- own kind ---------------------------------------------------------------------

TEST(OwnIndexDamage, ANameFillingAll36BytesEndsThereAndIsFound) {
  Site site;
  site.write_nodelist("NODELIST.140",
                      text({"Zone,2,Z,L,Zed_Zone,-,300", "Host,240,H,L,Hal_Host,-,300",
                            ",1,Long_Box,Kiel,Maximilian_Alexander_Bartholomew_Featherstonehaugh,49-1,"
                            "9600"}));
  site.build(Kind::own, {"--full-names"});
  auto r = site.open_reader();
  // The record holds "Featherstonehaugh, Maximilian Alexan" and no NUL.
  EXPECT_EQ(r->find_name("Maximilian Alexan Featherstonehaugh"), 1);
  EXPECT_STREQ(r->entry().address_text, "2:240/1");
  EXPECT_STREQ(r->entry().sysop, "Maximilian Alexander Bartholomew Featherstonehaugh");
  EXPECT_EQ(r->find_name("Maximilian Alexander Featherstonehaugh"), 0);
  EXPECT_STREQ(r->entry().address_text, "2:240/1");
  r->close();
  std::remove(site.file("NODELIST.140").c_str());  // now the record is all there is
  r = site.open_reader();
  ASSERT_EQ(r->find_address(addr("2:240/1")), 1);
  EXPECT_STREQ(r->entry().sysop, "Maximilian Alexan Featherstonehaugh");
  EXPECT_STREQ(r->entry().system, "");
}

// KESTNODE.KXA says how many records there are, but neither it nor its
// values may take a read past the records KESTNODE.KXN holds.
TEST(OwnIndexDamage, TheCountAndEveryAddressNumberStayWithinKestnodeKxn) {
  Site site;
  site.generate("NODELIST.141", 60, 41);
  site.build(Kind::own);
  {
    Bytes kxa(site.file("KESTNODE.KXA"));
    kxa.put16(2 * 3, 0xFFFF);  // the fourth address names no record
  }
  auto r = site.open_reader();
  r->find_address(addr("1:1/0"));
  ASSERT_EQ(r->first(), 1);
  ASSERT_EQ(r->next(), 1);
  ASSERT_EQ(r->next(), 1);
  std::string third = r->entry().address_text;
  EXPECT_EQ(r->next(), 0);
  EXPECT_EQ(third, r->entry().address_text);
  r->close();
  Bytes(site.file("KESTNODE.KXN")).cut(48 * 10 + 20);
  KNLstKT kt;
  kt.set_nodelist_path(site.dir());
  ASSERT_EQ(kt.open(), 1);
  EXPECT_EQ(kt.record_count(), 10);
  kt.find_name("x");
  EXPECT_EQ(nl_test::walk(kt, true).size(), 10u);
  exercise(kt);
}

TEST(OwnIndexDamage, AnyDamageEndsTheLookupNotTheProgram) {
  auto f = [](Site& s, const char* n) { return s.file(n); };
  std::vector<Damage> rows = {
      {"KESTNODE.KXA of odd length", [&](Site& s) { Bytes(f(s, "KESTNODE.KXA")).cut(33); }},
      {"KESTNODE.KXA values all past the count", [&](Site& s) {
         Bytes b(f(s, "KESTNODE.KXA"));
         for (size_t i = 0; i + 1 < b.size(); i += 2) b.put16(i, 0xFFF0);
       }},
      {"empty KESTNODE.KXN", [&](Site& s) { Bytes(f(s, "KESTNODE.KXN")).cut(0); }},
      {"lines past DEVUVUZU.DEV", [&](Site& s) {
         Bytes b(f(s, "KESTNODE.KXN"));
         for (size_t i = 0; i + 48 <= b.size(); i += 48) *b.at(i + 3) = 200;
       }},
      {"offsets past the nodelist", [&](Site& s) {
         Bytes b(f(s, "KESTNODE.KXN"));
         for (size_t i = 0; i + 48 <= b.size(); i += 48) b.put16(i, 0xFFFF), *b.at(i + 2) = 0xFF;
       }},
      {"names without NUL, all 36 bytes", [&](Site& s) {
         Bytes b(f(s, "KESTNODE.KXN"));
         for (size_t i = 0; i + 48 <= b.size(); i += 48) std::memset(b.at(i + 12), 'Q', 36);
       }},
      {"an empty DEVUVUZU.DEV", [&](Site& s) { Bytes(f(s, "DEVUVUZU.DEV")).cut(0); }},
      {"a DEVUVUZU.DEV line of 5000 bytes", [&](Site& s) {
         Bytes(f(s, "DEVUVUZU.DEV")).data() = std::string(5000, 'n') + " 1\n";
       }},
      {"the raw nodelist gone", [&](Site& s) { std::remove(s.file("NODELIST.123").c_str()); }},
  };
  run_damage_table(Kind::own, {}, rows);
  // Without the raw nodelist only the sysop and the address are left.
  Site site;
  site.generate("NODELIST.142", 50, 42);
  site.build(Kind::own);
  {
    Bytes b(site.file("KESTNODE.KXN"));
    *b.at(3) = 9;  // record 1 names line 10 of a one-line DEVUVUZU.DEV
  }
  auto r = site.open_reader();
  r->find_name("x");
  ASSERT_EQ(r->first(), 1);
  EXPECT_STRNE(r->entry().sysop, "");
  EXPECT_STRNE(r->entry().address_text, "");
  EXPECT_STREQ(r->entry().system, "");
  EXPECT_STREQ(r->entry().status, "");
  EXPECT_EQ(r->nodelist_name(), nullptr);
  ASSERT_EQ(r->next(), 1);
  EXPECT_STREQ(r->nodelist_name(), "NODELIST.142");
  EXPECT_STRNE(r->entry().system, "");
}

// ---- Version 7 ------------------------------------------------------------------

TEST(Version7Damage, V7UnpackGivesAQuestionMarkForDigitsWithoutACharacter) {
  struct Row {
    uint16_t value;
    const char* text;
  } rows[] = {
      {0, "   "},
      {1 * 1600 + 2 * 40 + 3, "EAN"},
      {39, "  ?"},            // digit 39: the alphabet has 39 characters
      {39 * 40, " ? "},
      {63999, "???"},         // 39, 39, 39
      {64000, "?  "},         // a top digit of 40
      {65535, "?9U"},         // 40, 38, 15
      {27 * 1600 + 28 * 40 + 38, "-'9"},
  };
  for (const Row& row : rows) {
    uint8_t b[2] = {static_cast<uint8_t>(row.value), static_cast<uint8_t>(row.value >> 8)};
    EXPECT_EQ(V7Unpack(b, 2), row.text) << row.value;
  }
  const uint8_t odd[3] = {1, 0, 7};  // an odd last byte is ignored
  EXPECT_EQ(V7Unpack(odd, 3), "  E");
}

// A key equal to the first reference of an inner block lies in that
// reference's child, not in the first child left of it.
TEST(Version7Damage, AKeyEqualToTheFirstReferenceOfAnInnerBlockIsFound) {
  Site site;
  site.write_nodelist("NODELIST.150",
                      text({"Zone,2,Z,L,Al_Aaa,-,300", "Host,240,H,L,Bo_Bbb,-,300",
                            ",1,N,L,Cy_Ccc,-,300", ",2,N,L,Di_Ddd,-,300", ",3,N,L,Ed_Eee,-,300"}));
  site.build(Kind::version7, {"--max-refs", "2"});  // leaves of 2, 2 and 1
  auto r = site.open_reader();
  for (const char* a : {"2:2/0", "2:240/0", "2:240/1", "2:240/2", "2:240/3"})
    EXPECT_EQ(r->find_address(addr(a)), 1) << a;
  for (const char* n : {"Al Aaa", "Bo Bbb", "Cy Ccc", "Di Ddd", "Ed Eee"}) EXPECT_EQ(r->find_name(n), 1) << n;
}

// The names follow the whole stored phone and the password, not the 39
// phone characters kept.
TEST(Version7Damage, ALongPhoneIsSkippedWholeBeforeThePassword) {
  Site site;
  site.write_nodelist("NODELIST.151",
                      text({"Zone,2,Zone_Box,Brussels,Zed_Zone,"
                            "000-32-11-22-33-44-55-66-77-88-99-00-11-22-33,9600,CM",
                            "Host,240,Net_Box,Hamburg,Hal_Host,49-40-1,2400"}));
  site.build(Kind::version7);  // the first record has a password
  auto r = site.open_reader();
  ASSERT_EQ(r->find_address(addr("2:2/0")), 1);
  EXPECT_STREQ(r->entry().phone, "000-32-11-22-33-44-55-66-77-88-99-00-11");
  EXPECT_STREQ(r->entry().system, "Zone Box");
  EXPECT_STREQ(r->entry().sysop, "Zed Zone");
  EXPECT_STREQ(r->entry().location, "Brussels");
}

TEST(Version7Damage, AnyDamageEndsTheLookupNotTheProgram) {
  auto each_index = [](Site& s, const std::function<void(Bytes&, uint32_t)>& f) {
    for (const char* n : {"NODEX.NDX", "SYSOP.NDX"}) {
      uint32_t root_block;
      {
        Bytes b(s.file(n));
        root_block = get_le32(b.at(2));
      }
      Bytes b(s.file(n));
      f(b, root_block);
    }
  };
  std::vector<Damage> rows = {
      {"a reference count of 1000", [&](Site& s) {
         each_index(s, [](Bytes& b, uint32_t r) { b.put16(r * 512 + 12, 1000); });
       }},
      {"a negative reference count", [&](Site& s) {
         each_index(s, [](Bytes& b, uint32_t r) { b.put16(r * 512 + 12, 0xFFF0); });
       }},
      {"key offsets past the block", [&](Site& s) {
         each_index(s, [](Bytes& b, uint32_t r) { b.put16(r * 512 + 16, 600); });
       }},
      {"key lengths past the block", [&](Site& s) {
         each_index(s, [](Bytes& b, uint32_t r) { b.put16(r * 512 + 18, 0xFFFF); });
       }},
      {"block size 0", [&](Site& s) { each_index(s, [](Bytes& b, uint32_t) { b.put16(0, 0); }); }},
      {"a root past the file", [&](Site& s) {
         each_index(s, [](Bytes& b, uint32_t) { b.put32(2, 0x7FFFFFFF); });
       }},
      {"children pointing back at the root", [&](Site& s) {
         each_index(s, [](Bytes& b, uint32_t r) {
           for (size_t n = 1; (n + 1) * 512 <= b.size(); ++n) {
             if (get_le32s(b.at(n * 512)) == -1) continue;
             b.put32(n * 512, r);
             for (int i = 0; i < 4; ++i) b.put32(n * 512 + 16 + i * 12 + 8, r);
           }
         });
       }},
      {"leaves linked to themselves", [&](Site& s) {
         each_index(s, [](Bytes& b, uint32_t) {
           for (size_t n = 1; (n + 1) * 512 <= b.size(); ++n)
             if (get_le32s(b.at(n * 512)) == -1) {
               b.put32(n * 512 + 4, static_cast<uint32_t>(n));
               b.put32(n * 512 + 8, static_cast<uint32_t>(n));
             }
         });
       }},
      {"leaves linked in a ring", [&](Site& s) {
         each_index(s, [](Bytes& b, uint32_t) {
           b.put32(512 + 4, 2);  // leaf 1 and leaf 2 point at each other
           b.put32(2 * 512 + 8, 1);
         });
       }},
      {"leaves with no references", [&](Site& s) {
         each_index(s, [](Bytes& b, uint32_t) {
           for (size_t n = 1; (n + 1) * 512 <= b.size(); ++n)
             if (get_le32s(b.at(n * 512)) == -1) b.put16(n * 512 + 12, 0);
         });
       }},
      {"cut inside a block", [&](Site& s) {
         each_index(s, [](Bytes& b, uint32_t) { b.cut(512 * 3 + 200); });
       }},
      {"a control block of 4 bytes", [&](Site& s) {
         each_index(s, [](Bytes& b, uint32_t) { b.cut(4); });
       }},
      {"NODEX.DAT cut short", [&](Site& s) { Bytes(s.file("NODEX.DAT")).cut(1000); }},
      {"lengths in NODEX.DAT of 255", [&](Site& s) {
         Bytes b(s.file("NODEX.DAT"));
         std::memset(b.at(15), 255, 6);
       }},
  };
  run_damage_table(Kind::version7, {"--max-refs", "4"}, rows);
}

// With every leaf linked to itself the walk of names stops at the end of
// its first leaf instead of going round it for ever.
TEST(Version7Damage, ALeafLinkedToItselfEndsTheStep) {
  Site site;
  site.generate("NODELIST.152", 40, 52);
  site.build(Kind::version7, {"--max-refs", "4"});
  {
    Bytes b(site.file("SYSOP.NDX"));
    for (size_t n = 1; (n + 1) * 512 <= b.size(); ++n)
      if (get_le32s(b.at(n * 512)) == -1) b.put32(n * 512 + 8, static_cast<uint32_t>(n));
  }
  auto r = site.open_reader();
  r->find_name("x");
  EXPECT_EQ(nl_test::walk(*r, true).size(), 4u);
}

// Leaf links that lead back into the leaves already walked (the last leaf
// to the first, or to the one before it) end the walk there: every entry
// comes once, and the walk ends. Single steps always returned; the walk of
// the browser did not.
TEST(Version7Damage, LeafLinksInARingEndTheWalk) {
  struct Ring {
    const char* what;
    bool forward;
    int back_to;  // the leaf the end links to, counted from the far end of the walk
  };
  const Ring rings[] = {
      {"the last leaf to the first", true, 0},
      {"the last leaf to the one before it", true, 1},
      {"the first leaf to the last", false, 0},
      {"the first leaf to the second", false, 1},
  };
  for (const Ring& ring : rings) {
    SCOPED_TRACE(ring.what);
    Site site;
    site.generate("NODELIST.153", 40, 53);
    site.build(Kind::version7, {"--max-refs", "4"});
    std::vector<std::string> by_name = site.order("name");
    {
      Bytes b(site.file("SYSOP.NDX"));
      // The leaves in their linked order, from the one with no previous.
      std::vector<uint32_t> leaves;
      for (size_t n = 1; (n + 1) * 512 <= b.size(); ++n)
        if (get_le32s(b.at(n * 512)) == -1 && get_le32(b.at(n * 512 + 4)) == 0) leaves.push_back(uint32_t(n));
      ASSERT_EQ(leaves.size(), 1u);
      while (uint32_t next = get_le32(b.at(leaves.back() * 512 + 8))) leaves.push_back(next);
      ASSERT_GT(leaves.size(), 4u);
      if (ring.forward)
        b.put32(leaves.back() * 512 + 8, leaves[size_t(ring.back_to)]);
      else
        b.put32(leaves.front() * 512 + 4, leaves[leaves.size() - 1 - size_t(ring.back_to)]);
    }
    auto r = site.open_reader();
    r->find_name("x");
    std::vector<std::string> walked = nl_test::walk(*r, ring.forward, 10000);
    if (!ring.forward) std::reverse(walked.begin(), walked.end());
    EXPECT_EQ(walked, by_name);
    // Back and forth inside what was walked still works.
    ASSERT_EQ(ring.forward ? r->first() : r->last(), 1);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(ring.forward ? r->next() : r->previous(), 1);
    for (int i = 0; i < 10; ++i) ASSERT_EQ(ring.forward ? r->previous() : r->next(), 1);
    EXPECT_EQ(r->entry().address_text, ring.forward ? by_name.front() : by_name.back());
  }
}

}  // namespace

namespace {

// Both index kinds that keep 24-bit offsets (FrontDoor with its flag in bit
// 24, the own kind in bits 0-23) cannot point past 16 MiB of text, so our
// fixture writers refuse a nodelist that would need it rather than write a
// wrong index.
TEST(NodelistFixtures, TheWritersRefuseOffsetsAt16MiB) {
  Site site;
  std::string big = ";" + std::string((1u << 24) + 10, 'c') + "\r\n" +
                    "Zone,2,Z,L,Zed_Zone,-,300\r\n";
  site.write_nodelist("NODELIST.160", big);
  for (const char* script : {"make_fd_index.py", "make_kt_index.py"}) {
    int rc = 0;
    std::vector<std::string> args = std::string(script) == "make_fd_index.py"
                                        ? std::vector<std::string>{site.file("NODELIST.160"), site.dir()}
                                        : std::vector<std::string>{site.dir(), site.file("NODELIST.160")};
    std::string out = nl_test::run_script(script, args, site.dir(), &rc);
    EXPECT_NE(rc, 0) << script;
    EXPECT_NE(out.find("16 MiB"), std::string::npos) << out;
  }
}

}  // namespace
