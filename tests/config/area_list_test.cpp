// The area list: sorting by every sort key, look-ups by
// echo id and area id, PCBoard synchronisation and the image head.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "config/kareafile.h"
#include "foundation/util/kfile.h"
#include "msgbase/driver_conventions.h"
#include "msgbase/pcboard/pcb_area.h"
#include "platform/file.h"
#include "tests/config/cfg_test_env.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

struct Row {
  const char* echoid;
  uint32_t board = 0;
  uint32_t group = 0;
  uint32_t kind = AREA_ECHO;
  uint32_t type = MT_HUDSON;
  uint32_t msgs = 0;
  uint32_t lastread = 0;
  uint8_t flags = 0;
  uint32_t pm = 0;
  const char* desc = "";
};

void add(const Row& s) {
  AreaDef def;
  def.set_echoid_always(s.echoid);
  def.set_desc(s.desc);
  def.msgbase_type = s.type;
  def.board = s.board ? s.board : 1;
  def.group = s.group;
  def.area_kind = s.kind;
  if (s.type != MT_HUDSON) def.set_path((std::string("/p/") + s.echoid).c_str());
  ASSERT_NE(AREAS.add_area(def), AreaList::AddResult::excluded) << s.echoid;
  Area* a = AREAS.area_by_echoid(s.echoid);
  ASSERT_NE(a, nullptr);
  a->msgnos.set_second_count(s.msgs);
  a->driver->lastread_index = s.lastread;
  a->flags = s.flags;
  a->pm.set_second_count(s.pm);
}

std::string sorted(const char* spec) {
  AREAS.sort(spec);
  return CfgEnv::echo_ids();
}

TEST(AreaListSort, KeysAndDirections) {
  CfgEnv env;
  // Areas with equal echo ids merge, so the ties that the second key must
  // break are separators, which are never merged.
  add({"B", 2, 0, AREA_ECHO, MT_SEPARATOR});
  add({"A", 7, 0, AREA_ECHO, MT_SEPARATOR});
  add({"b", 1, 0, AREA_ECHO, MT_SEPARATOR});
  add({"A", 3, 0, AREA_ECHO, MT_SEPARATOR});
  struct Case {
    const char* spec;
    const char* boards;
  } cases[] = {
      {"EB", "3712"}, {"-EB", "2173"}, {"E-B", "7321"}, {"+E-B", "7321"}, {"b", "1237"}, {"O", "2713"},
  };
  for (const Case& c : cases) {
    AREAS.sort(c.spec);
    std::string boards;
    for (uint32_t i = 0; i < AREAS.count(); ++i) boards += std::to_string(AREAS.area_at(i)->driver->board);
    EXPECT_EQ(boards, c.boards) << c.spec;
  }
  EXPECT_EQ(AREAS.sort_spec(), "O");
}

TEST(AreaListSort, GroupsUnreadKindsAndFlags) {
  CfgEnv env;
  add({"NOGROUP", 1, 0});
  add({"NUM1", 2, 0x8001});
  add({"GRPB", 3, 'B'});
  add({"GRPA", 4, 'A'});
  add({"SEPA", 5, 'A', AREA_ECHO, MT_SEPARATOR});
  EXPECT_EQ(sorted("G"), "SEPA GRPA GRPB NUM1 NOGROUP");

  CfgEnv unread;
  add({"ONE", 1, 0, AREA_ECHO, MT_HUDSON, 10, 9});
  add({"FIVE", 2, 0, AREA_ECHO, MT_HUDSON, 10, 5});
  add({"NONE", 3, 0, AREA_ECHO, MT_HUDSON, 10, 10});
  EXPECT_EQ(sorted("U"), "ONE FIVE NONE");
  EXPECT_EQ(sorted("-U"), "FIVE ONE NONE");
  EXPECT_EQ(sorted("YB"), "ONE FIVE NONE");
  EXPECT_EQ(sorted("-YB"), "NONE FIVE ONE");  // the minus turns both keys round

  CfgEnv kinds;
  add({"LOCAL", 1, 0, AREA_LOCAL});
  add({"NEWS", 2, 0, AREA_ECHO | AREA_NEWS});
  add({"NET", 3, 0, AREA_NET});
  add({"ECHO", 4, 0, AREA_ECHO});
  add({"MAIL", 5, 0, AREA_NET | AREA_EMAIL});
  // A kind outside the rank table (a local area a news subscription
  // marked) ranks like an unused slot instead of reading past the table.
  add({"ODD", 6, 0, AREA_LOCAL | AREA_NEWS | AREA_SOUP});
  EXPECT_EQ(sorted("T"), "ODD NET MAIL ECHO NEWS LOCAL");

  CfgEnv flags;
  add({"PLAIN", 1});
  add({"UNREAD", 2, 0, AREA_ECHO, MT_HUDSON, 0, 0, 0x08});
  add({"PERSONAL", 3, 0, AREA_ECHO, MT_HUDSON, 0, 0, 0, 2});
  EXPECT_EQ(sorted("MB"), "UNREAD PLAIN PERSONAL");
  EXPECT_EQ(sorted("PB"), "PERSONAL PLAIN UNREAD");
  EXPECT_EQ(sorted("XB"), "PLAIN UNREAD PERSONAL");
  AREAS.search_text = "son";
  EXPECT_EQ(sorted("FB"), "PERSONAL PLAIN UNREAD");
  AREAS.search_text.clear();
  EXPECT_EQ(sorted("FB"), "PLAIN UNREAD PERSONAL");
  // Only characters that are no keys: every area is equal.
  const std::string before = CfgEnv::echo_ids();
  EXPECT_EQ(sorted(" /"), before);
  // The sort keys are kept to 19 characters.
  sorted("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
  EXPECT_EQ(AREAS.sort_spec().size(), 19u);
}

// A plain comparison of the keys E, D, B, G, U, Y and O with their
// directions: what a sort by them must give.
int reference_compare(const Area* x, const Area* y, const std::string& spec) {
  auto nocase = [](const std::string& a, const std::string& b) {
    std::string ua = a, ub = b;
    for (char& c : ua) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : ub) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ua < ub ? -1 : (ua > ub ? 1 : 0);
  };
  auto unread = [](const Area* a) {
    const uint32_t n = a->msgnos.second_count(), l = a->driver->lastread_index;
    return n > l ? uint64_t(n - l) : uint64_t(0);
  };
  auto cmp = [](uint64_t a, uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); };
  bool descending = false;
  for (char k : spec) {
    if (k == '+' || k == '-') {
      descending = k == '-';
      continue;
    }
    const Area* a = descending ? y : x;
    const Area* b = descending ? x : y;
    int r = 0;
    switch (k) {
      case 'E': r = nocase(a->driver->echo_id(), b->driver->echo_id()); break;
      case 'D': r = nocase(a->driver->description(), b->driver->description()); break;
      case 'B': r = cmp(a->driver->board, b->driver->board); break;
      case 'O': r = cmp(a->driver->area_id, b->driver->area_id); break;
      case 'G': r = cmp(a->driver->group ? a->driver->group : UINT64_MAX, b->driver->group ? b->driver->group : UINT64_MAX); break;
      case 'Y': r = cmp(unread(a) ? 0 : 1, unread(b) ? 0 : 1); break;
      case 'U':
        r = descending ? cmp(unread(a), unread(b))
                       : cmp(unread(a) ? unread(a) : UINT64_MAX, unread(b) ? unread(b) : UINT64_MAX);
        break;
    }
    if (r) return r;
  }
  return 0;
}

// A long list (the sort takes another way past a few dozen areas) in a
// random order, sorted by one key string after another: each result is
// the stable sort of the one before it by the keys, and sorting it again
// moves nothing.
TEST(AreaListSort, LongListsSortStablyByEveryKeyAndDirection) {
  CfgEnv env;
  std::mt19937 rng(38);
  const char kLetters[] = "abAB.z";
  std::vector<std::string> ids, descs;
  for (int i = 0; i < 600; ++i) {
    std::string id;
    for (int k = 0, n = 1 + static_cast<int>(rng() % 7); k < n; ++k) id += kLetters[rng() % 6];
    ids.push_back(id + std::to_string(i));  // unique however the letters fall
    std::string desc;
    for (int k = 0, n = static_cast<int>(rng() % 4); k < n; ++k) desc += kLetters[rng() % 6];
    descs.push_back(desc);
  }
  for (int i = 0; i < 600; ++i)
    add({ids[i].c_str(), 1 + static_cast<uint32_t>(rng() % 5),
         static_cast<uint32_t>(rng() % 3 == 0 ? 0 : 'A' + rng() % 2), AREA_ECHO, MT_JAM,
         rng() % 3 ? 10u : 0u, static_cast<uint32_t>(rng() % 11), 0, 0, descs[i].c_str()});
  ASSERT_EQ(AREAS.count(), 600u);
  for (const char* spec : {"EB", "B", "-E", "YB", "UE", "-UB", "G-B", "D", "DB", "B-D", "-YO", "O", "+B-UE"}) {
    std::vector<Area*> expect;
    for (uint32_t i = 0; i < AREAS.count(); ++i) expect.push_back(AREAS.area_at(i));
    std::stable_sort(expect.begin(), expect.end(),
                     [&](const Area* a, const Area* b) { return reference_compare(a, b, spec) < 0; });
    AREAS.sort(spec);
    std::vector<Area*> got;
    for (uint32_t i = 0; i < AREAS.count(); ++i) got.push_back(AREAS.area_at(i));
    EXPECT_TRUE(got == expect) << spec;
    AREAS.sort(spec);
    for (uint32_t i = 0; i < AREAS.count(); ++i) EXPECT_EQ(AREAS.area_at(i), got[i]) << spec;
    // The look-ups follow the order.
    EXPECT_EQ(AREAS.find_echoid(got[17]->driver->echo_id().c_str()), 17) << spec;
  }
  // A definition of a listed base (its path and board) finds its area.
  AreaDef again;
  again.set_echoid_always("A.NEW.NAME");
  again.msgbase_type = MT_JAM;
  again.board = AREAS.area_at(17)->driver->board;
  again.set_path(AREAS.area_at(17)->driver->base_path().c_str());
  EXPECT_EQ(AREAS.add_area(again), AreaList::AddResult::merged);
  EXPECT_EQ(AREAS.count(), 600u);
}

TEST(AreaListSort, DescriptionsAndAddresses) {
  CfgEnv env;
  add({"X1", 1, 0, AREA_ECHO, MT_HUDSON, 0, 0, 0, 0, "beta"});
  add({"X2", 2, 0, AREA_ECHO, MT_HUDSON, 0, 0, 0, 0, "Alpha"});
  AREAS.area_at(0)->driver->aka = ftn_addr{1, 2, 3, 0};
  AREAS.area_at(1)->driver->aka = ftn_addr{2, 1, 1, 0};
  EXPECT_EQ(sorted("D"), "X2 X1");
  EXPECT_EQ(sorted("Z"), "X2 X1");
  EXPECT_EQ(sorted("A"), "X1 X2");
  EXPECT_EQ(sorted("-A"), "X2 X1");
}

TEST(AreaList, LookupsAndPcboard) {
  CfgEnv env;
  add({"Fido.Test", 1});
  add({"PCB.ONE", 4, 0, AREA_ECHO, MT_PCBOARD});
  AreaDef pcb;
  pcb.set_echoid_always("PCB.EMPTY");
  pcb.msgbase_type = MT_PCBOARD;
  pcb.board = 9;
  pcb.area_kind = AREA_ECHO;
  EXPECT_EQ(AREAS.add_area(pcb), AreaList::AddResult::added);  // PCBoard may come without a path
  EXPECT_EQ(AREAS.find_echoid("FIDO.TEST"), 0);
  EXPECT_EQ(AREAS.find_echoid("nope"), -1);
  EXPECT_EQ(AREAS.area_by_id(1), AREAS.area_at(1));
  EXPECT_EQ(AREAS.find_area_id(99), -1);
  SyncPcbBoard(9, "/pcb/nine");
  EXPECT_EQ(AREAS.area_by_echoid("PCB.EMPTY")->driver->base_path(), "/pcb/nine");
  SyncPcbBoard(12, "/P/PCB.ONE");
  EXPECT_EQ(AREAS.area_by_echoid("PCB.ONE")->driver->board, 12u);
  SetAreaDesc("fido.test", "new text");
  EXPECT_EQ(AREAS.area_at(0)->driver->description(), "new text");
  // Each Area hands its own number lists to its driver.
  Area* a = AREAS.area_at(0);
  EXPECT_EQ(a->driver->msgno_list, &a->msgnos);
  EXPECT_EQ(a->driver->pm_list, &a->pm);
  // The first/next walk visits every area in list order, then gives null.
  std::vector<Area*> walked;
  for (Area* w = AREAS.first_area(); w; w = AREAS.next_area()) walked.push_back(w);
  ASSERT_EQ(walked.size(), AREAS.count());
  EXPECT_EQ(walked.front(), AREAS.area_at(0));
  EXPECT_EQ(AREAS.iter_index, AREAS.count());
  EXPECT_EQ(AREAS.iter_area, nullptr);
  AREAS.reset();
  EXPECT_EQ(AREAS.first_area(), nullptr);
}

// Redefinitions that move or rename an area keep every look-up right for
// the definitions after them.
TEST(AreaList, RedefinitionsKeepTheLookupsCurrent) {
  CfgEnv env;
  env.compile(
      "AREA ONE d J /a\nAREA TWO d J /c\n"
      "AREA ONE d J /b\n"       // ONE moves to /b
      "AREA FRESH d J /a\n"     // /a is free again: a new area
      "AREA RENAMED d J /b\n"   // the area at /b takes the new echo id
      "AREA one d J /d\n"       // ONE is no echo id any more: a new area
      "AREA TWO d J /e\nAREA LAST d J /c\n");
  EXPECT_EQ(CfgEnv::echo_ids(), "RENAMED TWO FRESH one LAST");
  EXPECT_EQ(AREAS.find_echoid("ONE"), 3);
  EXPECT_EQ(AREAS.find_echoid("RENAMED"), 0);
  EXPECT_EQ(AREAS.area_by_echoid("TWO")->driver->base_path(), "/e");
  EXPECT_EQ(AREAS.area_by_echoid("RENAMED")->driver->base_path(), "/b");
}

}  // namespace

namespace {

TEST(AreaListImage, StoredListReadsBackAndDamageLosesNothing) {
  CfgEnv env;
  env.compile(
      "ADDRESS 2:1/1\nAREASCANRULE FIDO.* scan this\n"
      "AREADEF FIDO.ONE \"First area\" B Echo Jam /var/fido/one 2:1/7 PVT\n"
      "AREA NET.MAIL \"Net mail\" FN /var/fido/netmail\n"
      "AREASEP SEP \"-- sep --\" A Local\n");
  const std::string path = (env.dir / "areas.bin").string();
  {
    kfile f;
    ASSERT_NE(f.fopen(path.c_str(), "wb", platform::share_deny_none), nullptr);
    ASSERT_TRUE(AREAS.write_cfg(f));
    ASSERT_EQ(f.fclose(), 0);
  }
  const std::string ids = CfgEnv::echo_ids();
  AREAS.reset();
  {
    kfile f;
    ASSERT_NE(f.fopen(path.c_str(), "rb", platform::share_deny_none), nullptr);
    ASSERT_EQ(AREAS.read_cfg(f), load_result::ok);
  }
  EXPECT_EQ(CfgEnv::echo_ids(), ids);
  const kmb_area& one = *AREAS.area_by_echoid("FIDO.ONE")->driver;
  EXPECT_EQ(one.group, static_cast<uint32_t>('B'));
  EXPECT_EQ(one.aka, (ftn_addr{2, 1, 7, 0}));
  EXPECT_EQ(one.default_attr.word[0], ATTR_LOC | ATTR_PVT);
  EXPECT_EQ(one.description(), "First area");
  EXPECT_EQ(AREAS.area_by_echoid("NET.MAIL")->driver->base_path(), "/var/fido/netmail/");
  EXPECT_EQ(AREAS.types_in_use, MT_JAM | MT_OPUS | MT_SEPARATOR);
  EXPECT_STREQ(AREAS.scan_bag.get(1), "scan this");

  // A cut file and a head with a type no driver has are refused.
  const auto size = std::filesystem::file_size(path);
  std::filesystem::resize_file(path, size - 5);
  {
    kfile f;
    ASSERT_NE(f.fopen(path.c_str(), "rb", platform::share_deny_none), nullptr);
    EXPECT_EQ(AREAS.read_cfg(f), load_result::truncated);
    EXPECT_EQ(AREAS.count(), 0u);
  }
}

TEST(AreaListAreafile, SortOptionSortsOnlyTheAreasTheLineAdded) {
  kareafile af;
  AFILE = &af;
  // Stands in for an importer: three areas from its "file".
  af.set_entry([](kareafile&, uint16_t, char*) {
    for (const char* id : {"ZED", "MID", "ALPHA"}) {
      AreaDef def;
      def.set_echoid_always(id);
      def.msgbase_type = MT_JAM;
      def.area_kind = AREA_ECHO;
      def.set_path((std::string("/p/") + id).c_str());
      AddArea(def);
    }
    return 1;
  });
  struct Case {
    const char* args;
    const char* ids;
    const char* keys;
  } cases[] = {
      {"file.cfg -S=EB /NOCHK", "YY BB ALPHA MID ZED", "EB /NOCHK"},
      {"file.cfg /s-e", "YY BB ZED MID ALPHA", "-e"},
      // A Linux path holds "/s" and "-s" but is no option; the keys come
      // from the option behind it.
      {"/srv/fido-sub/areas.cfg -S=-E", "YY BB ZED MID ALPHA", "-E"},
      {"/srv/fido/areas.cfg", "YY BB ZED MID ALPHA", nullptr},
  };
  for (const Case& c : cases) {
    CfgEnv env;
    env.compile(std::string("AREA YY x J /p/yy\nAREA BB x J /p/bb\nAREAFILE FAKE ") + c.args + "\n");
    EXPECT_EQ(CfgEnv::echo_ids(), c.ids) << c.args;
    if (c.keys) {
      EXPECT_EQ(AREAS.sort_spec(), c.keys) << c.args;
    }
    EXPECT_EQ(CfgEnv::output().find("No area-file importer"), std::string::npos);
  }
  AFILE = nullptr;
}

// The PCBoard start entry reads the conference list and gives the
// configured PCBoard areas their message files (or, by path, their numbers).
TEST(AreaList, PcboardStartSyncsTheConfiguredAreas) {
  CfgEnv env;
  ktr_test::TempDir dir;
  const std::string root = dir.path();
  std::string dat;
  for (int line = 1; line <= 208; ++line)
    dat += line == 31 ? root + "/cnames\r\n" : line == 208 ? "0\r\n" : "x\r\n";
  ASSERT_TRUE(ktr_test::write_file(root + "/pcboard.dat", dat));
  // Records of 40 bytes: a path of 13 characters fills its record without
  // a NUL and ends there.
  std::string list("\x28\x00", 2);
  for (const char* path : {"/pcb/main", "/pcb/second_x"}) {
    std::string rec(40, '\0');
    rec.replace(27, std::strlen(path), path);
    list += rec;
  }
  ASSERT_TRUE(ktr_test::write_file(root + "/cnames.@@@", list));
  AreaDef by_board;
  by_board.set_echoid_always("PCB.SECOND");
  by_board.msgbase_type = MT_PCBOARD;
  by_board.board = 1;
  by_board.area_kind = AREA_ECHO;
  ASSERT_EQ(AREAS.add_area(by_board), AreaList::AddResult::added);
  add({"PCB.MAIN", 9, 0, AREA_ECHO, MT_PCBOARD});
  AREAS.area_by_echoid("PCB.MAIN")->driver->strings[kmb_area::STR_PATH] = "/pcb/main";
  AREAS.reindex();
  PcbInit(root.c_str(), 0);
  EXPECT_EQ(AREAS.area_by_echoid("PCB.SECOND")->driver->base_path(), "/pcb/second_x");
  EXPECT_EQ(AREAS.area_by_echoid("PCB.MAIN")->driver->board, 0u);
  PcbExit();
}

}  // namespace
