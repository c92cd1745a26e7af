/*
 * Checks how a table of groups is built, stored, loaded and queried. A helper writes the item
 * bytes to one file and the table to another; the fixture repeats this before each of its tests
 * and keeps the item file open for reading. A test loads the table into a new object, attaches the
 * item file if it wants texts, and selects a group by name before it asks for items, because
 * get_item answers for the group last selected. The damage test rewrites the table file and
 * expects a refused load to leave its target alone.
 */
#include "foundation/util/grp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/util/kfile.h"
#include "foundation/util/klog.h"
#include "foundation/util/store_io.h"
#include "platform/file.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_dir.h"

namespace {

// Two groups as a configuration defines them, their items written to
// `item_path` and the table itself saved to `table_path`.
void BuildGroups(const std::string& item_path, const std::string& table_path) {
  kfile items;
  ASSERT_NE(nullptr, items.fopen(item_path.c_str(), "wb", platform::share_deny_none));
  Grp g(53, 81);
  g.set_file(&items);
  g.add_group("MAIL.*");
  // The size includes the terminating NUL: "origin one" has 10 characters and goes in as 11 bytes,
  // so a reader gets a complete C string back.
  ASSERT_TRUE(g.add_item(2, "origin one", 11));
  g.add_member("LOCAL.?");
  ASSERT_TRUE(g.add_item(5, "tmpl", 5));
  // A type 5 item was added in between, yet the type 2 items of this group must still be numbered
  // 0, 1 and 2 when read.
  ASSERT_TRUE(g.add_item(2, "origin two", 11));
  ASSERT_TRUE(g.add_item(2, "origin three", 13));
  g.add_group("*");
  ASSERT_TRUE(g.add_item(2, "catch-all", 10));
  const std::string big(100, 'B');
  // These 100 bytes hold no NUL, so whoever reads them has to compare by length.
  ASSERT_TRUE(g.add_item(7, big.data(), 100));
  g.prepare();
  ASSERT_EQ(0, items.fclose());

  kfile table;
  ASSERT_NE(nullptr, table.fopen(table_path.c_str(), "wb", platform::share_deny_none));
  ASSERT_TRUE(g.save(table));
  ASSERT_EQ(0, table.fclose());
}

class GrpStored : public testing::Test {
 protected:
  void SetUp() override {
    BuildGroups(item_path_, table_path_);
    ASSERT_NE(nullptr, items_.fopen(item_path_.c_str(), "rb", platform::share_deny_none));
  }

  load_result Load(Grp& g) {
    kfile t;
    // EXPECT is used here because a fatal ASSERT needs a function that returns void.
    EXPECT_NE(nullptr, t.fopen(table_path_.c_str(), "rb", platform::share_deny_none));
    return g.load(t);
  }

  std::string item_path_ = ktr_test::process_temp_path("items");
  std::string table_path_ = ktr_test::process_temp_path("table");
  kfile items_;
};

TEST_F(GrpStored, SelectByFirstMatchingMember) {
  Grp g(53, 81);
  ASSERT_EQ(load_result::ok, Load(g));
  EXPECT_EQ(2, g.group_count());
  EXPECT_EQ(3, g.member_count());
  EXPECT_EQ(6, g.item_count());

  // The group's own name is a member pattern.
  EXPECT_STREQ("MAIL.*", g.select("mail.fido"));
  EXPECT_EQ(0, g.current_group());
  // The result is the member pattern that matched, not the group's name: group 0 is called MAIL.*,
  // but LOCAL.? comes back. The "*" of group 1 would match too and loses because it was added
  // later.
  EXPECT_STREQ("LOCAL.?", g.select("LOCAL.A"));
  EXPECT_EQ(0, g.current_group());
  // Both groups match; the member added first wins.
  EXPECT_STREQ("*", g.select("LOCAL.AB"));
  // LOCAL.AB has one character too many for LOCAL.?, so the search runs on to the catch-all of the
  // second group.
  EXPECT_EQ(1, g.current_group());

  Grp lonely(53, 81);
  lonely.add_group("ECHO.*");
  EXPECT_EQ(nullptr, lonely.select("MAIL.X"));
  EXPECT_EQ(-1, lonely.current_group());
  // Without a selected group the answer is -1, which differs from the 0 given for a selected group
  // that has no item of the type.
  EXPECT_EQ(-1, lonely.get_item(0, nullptr, 0, -1));
}

TEST_F(GrpStored, GetItem) {
  Grp g(53, 81);
  ASSERT_EQ(load_result::ok, Load(g));
  // The table holds only records about the items; their bytes come from this file, so it must be
  // attached before a text can be read.
  g.set_file(&items_);
  ASSERT_NE(nullptr, g.select("MAIL.X"));

  char buf[81];
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(0, g.get_item(3, buf, sizeof buf, -1));  // a type without items
  EXPECT_EQ('#', buf[0]);
  EXPECT_EQ(0, g.get_item(999, buf, sizeof buf, 0));  // no such type

  // The return value is the number of items of that type, not a byte count; the last argument
  // picks the item, counted from 0.
  EXPECT_EQ(3, g.get_item(2, buf, sizeof buf, 1));
  EXPECT_STREQ("origin two", buf);  // items of a type keep their order
  EXPECT_EQ(1, g.get_item(5, buf, sizeof buf, 0));
  EXPECT_STREQ("tmpl", buf);

  const std::vector<std::string> origins = {"origin one", "origin two", "origin three"};
  for (int i = 0; i < 20; ++i) {
    std::memset(buf, 0, sizeof buf);
    // With -1 the object picks the item itself, so the test can't know the text beforehand and
    // looks it up through last_chosen().
    ASSERT_EQ(3, g.get_item(2, buf, sizeof buf, -1));
    EXPECT_EQ(origins[static_cast<size_t>(g.last_chosen())], buf);
  }

  // A number beyond the items reads nothing.
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(3, g.get_item(2, buf, sizeof buf, 3));
  EXPECT_EQ('#', buf[0]);
}

TEST_F(GrpStored, OversizedItemIsCutAndLogged) {
  Grp g(53, 81);
  ASSERT_EQ(load_result::ok, Load(g));
  g.set_file(&items_);
  ASSERT_STREQ("*", g.select("NEWS.X"));
  char buf[100];
  std::memset(buf, '#', sizeof buf);
  // The log may already hold lines, so success is measured as growth from here; a negative index
  // counts as 0.
  const int32_t before = LOG.capture_index() < 0 ? 0 : LOG.capture_index();
  // Only 80 of the 100 bytes in buf are offered, which leaves room to see a write past the limit.
  // The 100-byte item loses 100 - 80 = 20 bytes, the number expected in the warning.
  EXPECT_EQ(1, g.get_item(7, buf, 80, 0));
  EXPECT_EQ(std::string(80, 'B'), std::string(buf, 80));
  EXPECT_EQ('#', buf[80]);
  ASSERT_GT(LOG.capture_index(), before);
  const int idx = before < KLog::kCaptureLines ? before : KLog::kCaptureLines - 1;
  EXPECT_NE(nullptr, std::strstr(LOG.capture_line(idx), "Warning: 20 bytes overflow in group *, item type 7"))
      << LOG.capture_line(idx);
}

TEST_F(GrpStored, SaveLoadReproducesTheTable) {
  Grp g(53, 81);
  ASSERT_EQ(load_result::ok, Load(g));
  const std::string again = ktr_test::process_temp_path("again");
  {
    kfile t;
    ASSERT_NE(nullptr, t.fopen(again.c_str(), "wb", platform::share_deny_none));
    ASSERT_TRUE(g.save(t));
    ASSERT_EQ(0, t.fclose());
  }
  EXPECT_EQ(ktr_test::read_bytes(table_path_), ktr_test::read_bytes(again));
  // Stored form: four counts, 81-byte names, members, group names, cells, items.
  const std::vector<char> raw = ktr_test::read_bytes(again);
  // The sum is 16 + 243 + 24 + 8 + 848 + 96 = 1235 bytes. Each group has a cell of 8 bytes for
  // every one of the 53 types, used or not.
  ASSERT_EQ(16u + 3 * 81 + 3 * 8 + 2 * 4 + 2 * 53 * 8 + 6 * 16, raw.size());
  EXPECT_EQ(3, store_get_i32(raw.data()));  // names: two groups and one more member
  EXPECT_STREQ("LOCAL.?", raw.data() + 16 + 81);
  EXPECT_STREQ("*", g.group_name(1));
}

TEST_F(GrpStored, DamagedTableIsRefused) {
  const std::vector<char> good = ktr_test::read_bytes(table_path_);
  const size_t names_at = 16, members_at = names_at + 3 * 81, groups_at = members_at + 3 * 8;
  const size_t cells_at = groups_at + 2 * 4, items_at = cells_at + 2 * 53 * 8;
  // Works on a copy, so each case differs from the good table in a single field.
  auto with_i32 = [&good](size_t at, int32_t v) {
    std::vector<char> b = good;
    store_put_i32(b.data() + at, v);
    return b;
  };
  std::vector<char> long_name = good;
  std::memset(long_name.data() + names_at, 'N', 81);
  // Counts that are plausible but need more bytes than the file has give truncated; values that
  // contradict the table give damaged. For example, the type 2 cell of group 0 counts 3 items, so
  // a first item of 5 would reach item 7 while the last one is 5.
  struct Case {
    const char* name;
    std::vector<char> bytes;
    load_result want;
  } cases[] = {
      {"empty", {}, load_result::truncated},
      {"cut in the counts", std::vector<char>(good.begin(), good.begin() + 10), load_result::truncated},
      {"cut in the items", std::vector<char>(good.begin(), good.end() - 3), load_result::truncated},
      {"huge name count", with_i32(0, 0x7FFFFFFF), load_result::damaged},
      {"huge group count", with_i32(8, 0x7FFFFFFF), load_result::damaged},
      {"item count beyond the file", with_i32(12, 1000000), load_result::truncated},
      {"negative member count", with_i32(4, -2), load_result::damaged},
      {"unterminated name", long_name, load_result::damaged},
      {"member names no name", with_i32(members_at + 8, 50), load_result::damaged},
      {"member of no group", with_i32(members_at + 4, 9), load_result::damaged},
      {"group name out of range", with_i32(groups_at + 4, -1), load_result::damaged},
      {"cell count beyond the items", with_i32(cells_at + 2 * 8, 7), load_result::damaged},
      {"cell first beyond the items", with_i32(cells_at + 2 * 8 + 4, 5), load_result::damaged},
      {"cell of another type's items", with_i32(cells_at + 5 * 8 + 4, 0), load_result::damaged},
      {"item of no group", with_i32(items_at, 3), load_result::damaged},
      {"item type out of range", with_i32(items_at + 4, 53), load_result::damaged},
      {"negative item size", with_i32(items_at + 12, -1), load_result::damaged},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(ktr_test::write_bytes(table_path_, c.bytes));
    Grp g(53, 81);
    // The group added before the load shows whether a refused table has changed anything in the
    // object.
    g.add_group("KEPT");
    EXPECT_EQ(c.want, Load(g));
    EXPECT_EQ(1, g.group_count());  // left as it was
    EXPECT_STREQ("KEPT", g.group_name(0));
  }
}

TEST(Grp, BuildingRules) {
  Grp g(4, 8);
  EXPECT_FALSE(g.add_member("X*"));        // no group yet
  EXPECT_FALSE(g.add_item(0, "a", 1));     // no group yet
  g.add_group("A-VERY-LONG-NAME");
  // An entry of 8 bytes keeps 7 characters and the NUL.
  EXPECT_STREQ("A-VERY-", g.group_name(0));  // cut to the entry size
  EXPECT_FALSE(g.add_item(4, "a", 1));     // type out of range
  EXPECT_TRUE(g.add_item(3, "a", 1));      // no file: only recorded
  g.prepare();
  ASSERT_NE(nullptr, g.select("A-VERY-"));
  char c = '#';
  // The item is counted although no file is attached, and the buffer stays untouched.
  EXPECT_EQ(1, g.get_item(3, &c, 1, 0));
  EXPECT_EQ('#', c);  // nothing to read from

  // A stored name given back as a new one, while the name table grows.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(g.add_member(g.group_name(0)));
  EXPECT_STREQ("A-VERY-", g.select("A-VERY-"));
  // One member came from add_group and 20 from the loop; equal names are not merged.
  EXPECT_EQ(21, g.member_count());
}

}  // namespace
