// The editor settings and the pair bags: defaults, pair counts and the
// stored form read back, also from a damaged file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "config/edit_settings.h"
#include "foundation/util/kfile.h"
#include "platform/file.h"

namespace {

TEST(EditSettings, DefaultsAndPairs) {
  KestroCfgEdit e;
  EXPECT_EQ(e.flags, 0x09DB);
  ASSERT_EQ(e.texts.count(), 4);
  EXPECT_STREQ(e.texts.get(0), "");
  EXPECT_STREQ(e.texts.get(e.msg_file), "KESTRO.MSG");
  EXPECT_STREQ(e.texts.get(e.hardline_mark), "<<");
  EXPECT_STREQ(e.texts.get(3), "");
  KEditTrigger t;
  for (const char* s : {"a", "b", "c", "d", "e"}) t.add(s);
  EXPECT_EQ(t.count(), 2);
  KStrBag& as_bag = t;
  EXPECT_EQ(as_bag.count(), 2);  // the pair count is what every user of the bag sees
}

TEST(EditSettings, StoredFormRoundTripsAndRefusesDamage) {
  const std::string path = (std::filesystem::temp_directory_path() / "ktr_edit_settings.bin").string();
  KestroCfgEdit a;
  a.flags = 0x0123;
  a.save_interval = -7;
  a.lineend_char = 'x';
  a.address_field[1] = 99;
  a.softcr_char = '#';
  a.spellcheck_cmd = 3;
  a.texts.change(0, "vi %s");
  a.comment_triggers.add("FIXME");
  a.comment_triggers.add("note");
  const int32_t seven = 7;
  a.save_items.add_bytes(&seven, 4);
  a.save_items.add("Save as text");
  {
    kfile f;
    ASSERT_NE(f.fopen(path.c_str(), "wb", platform::share_deny_none), nullptr);
    ASSERT_TRUE(a.write_cfg(f));
    ASSERT_EQ(f.fclose(), 0);
  }
  const auto size = std::filesystem::file_size(path);
  KestroCfgEdit b;
  {
    kfile f;
    ASSERT_NE(f.fopen(path.c_str(), "rb", platform::share_deny_none), nullptr);
    ASSERT_EQ(b.read_cfg(f), load_result::ok);
  }
  EXPECT_EQ(b.flags, 0x0123);
  EXPECT_EQ(b.save_interval, -7);
  EXPECT_EQ(b.lineend_char, 'x');
  EXPECT_EQ(b.address_field[1], 99);
  EXPECT_EQ(b.softcr_char, '#');
  EXPECT_STREQ(b.texts.get(0), "vi %s");
  EXPECT_STREQ(b.comment_triggers.get(1), "note");
  EXPECT_EQ(b.save_items.count(), 1);
  EXPECT_STREQ(b.save_items.get(1), "Save as text");

  // Cut inside the last bag: the head stays as it was.
  std::filesystem::resize_file(path, size - 3);
  KestroCfgEdit c;
  {
    kfile f;
    ASSERT_NE(f.fopen(path.c_str(), "rb", platform::share_deny_none), nullptr);
    EXPECT_NE(c.read_cfg(f), load_result::ok);
  }
  EXPECT_EQ(c.flags, 0x09DB);
  std::filesystem::remove(path);
}

}  // namespace
