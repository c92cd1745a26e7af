// Directory search with DOS wildcards, and the file functions on top of it.
#include "foundation/util/kdir.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/util/paths.h"
#include "temp_dir.h"

namespace {

// The mask has to cover the whole name: "*.MSG" refuses "12.MSG.bak" because text is left over
// after the match. A star may stand for nothing, so "SYSTEM*.DAT" takes "SYSTEM.DAT", while "?"
// stands for exactly one character here. The dot in "*.msg" is required; "*.*" is the exception.
TEST(DosWildcards, MatchWithoutCase) {
  struct Case {
    const char* mask;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "README", true},  // "*.*" takes names without a dot too
      {"*.*", "a.b.c", true},
      {"*.MSG", "12.msg", true},
      {"*.MSG", "12.MSG.bak", false},
      {"*.msg", "msg", false},
      {"?.MSG", "1.msg", true},
      {"?.MSG", "12.msg", false},
      {"SYSTEM*.DAT", "system01.dat", true},
      {"SYSTEM*.DAT", "SYSTEM.DAT", true},
      {"*", "anything", true},
      {"A*B*C", "aXbYc", true},
      {"A*B*C", "aXbYcd", false},
      {"AREA.JHR", "area.jhr", true},
      {"*.JHR", "area.jdt", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos_name_matches(c.mask, c.name), c.match) << c.mask << " ~ " << c.name;
  }
}

// The fixture mixes upper and lower case and adds a dot file and a directory whose names both fit
// "*.MSG", so that only their attributes can keep them out of a result.
class SearchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write("1.MSG", "one");
    dir_.write("2.msg", "two!");
    dir_.write("notes", "x");
    dir_.write(".hidden.msg", "h");
    ::mkdir(dir_.file("SUB.MSG").c_str(), 0755);
  }
  // Runs a whole search and returns the names sorted, because a directory gives its entries in no
  // fixed order. widen is called after path() and before first(), so the wider attributes are in
  // force when the search starts. It is a plain function pointer, so the lambdas passed in cannot
  // capture.
  std::vector<std::string> names(const std::string& mask, void (*widen)(kdir&) = nullptr) {
    kdir d;
    d.path(mask.c_str());
    if (widen) widen(d);
    std::vector<std::string> out;
    for (bool ok = d.first(); ok; ok = d.next()) out.push_back(d.name());
    std::sort(out.begin(), out.end());
    return out;
  }
  TempDir dir_;
};

TEST_F(SearchDir, FindsFilesByMaskAndAttributes) {
  using V = std::vector<std::string>;
  EXPECT_EQ(names(dir_.file("*.MSG")), (V{"1.MSG", "2.msg"}));
  EXPECT_EQ(names(dir_.file("*.*")), (V{"1.MSG", "2.msg", "notes"}));
  EXPECT_EQ(names(dir_.file("*.msg"), [](kdir& d) { d.want_directories(); }),
            (V{"1.MSG", "2.msg", "SUB.MSG"}));
  // "." and ".." come with the directories although they begin with a dot; .hidden.msg still stays
  // out, since want_hidden() was not called.
  EXPECT_EQ(names(dir_.file("*.*"), [](kdir& d) { d.want_directories(); }),
            (V{".", "..", "1.MSG", "2.msg", "SUB.MSG", "notes"}));
  EXPECT_EQ(names(dir_.file("*.msg"), [](kdir& d) { d.want_hidden(); }),
            (V{".hidden.msg", "1.MSG", "2.msg"}));
  // Read-only and archive files are always found.
  ::chmod(dir_.file("notes").c_str(), 0444);
  EXPECT_EQ(names(dir_.file("NOTES")), (V{"notes"}));
  // DOS form, directory in another case.
  set_drive_map('X', dir_.path());
  EXPECT_EQ(names("X:\\1.msg"), (V{"1.MSG"}));
  // The drive map outlives the test, so X: must be removed here or later tests in this process
  // would still see it.
  clear_drive_map();
  // A directory that does not exist gives an empty result, just like a mask that matches nothing.
  EXPECT_EQ(names(dir_.file("missing/*.*")), V{});
  EXPECT_EQ(names(dir_.file("*.zip")), V{});
}

TEST_F(SearchDir, EntryDetails) {
  struct tm tm = {};
  tm.tm_year = 2040 - 1900;  // past 2038 on purpose
  tm.tm_mon = 1;
  tm.tm_mday = 29;
  tm.tm_hour = 23;
  tm.tm_min = 59;
  tm.tm_sec = 31;
  // With -1 mktime works out daylight saving time itself, so the local hour read back below is
  // still 23.
  tm.tm_isdst = -1;
  struct timeval tv[2] = {{std::mktime(&tm), 0}, {std::mktime(&tm), 0}};
  ASSERT_EQ(::utimes(dir_.file("2.msg").c_str(), tv), 0);
  ::chmod(dir_.file("2.msg").c_str(), 0444);

  kdir d;
  EXPECT_STREQ(d.mask(), "");
  // close() returns 0 when no search was started. At the end of the test it returns 1, although
  // next() has already run out of entries.
  EXPECT_EQ(d.close(), 0);
  std::string mask = dir_.file("2.MSG");
  d.path(mask.c_str());
  ASSERT_TRUE(d.first());
  EXPECT_STREQ(d.mask(), mask.c_str());
  EXPECT_STREQ(d.name(), "2.msg");
  EXPECT_EQ(d.size(), 4);
  EXPECT_TRUE(d.is_readonly());
  EXPECT_TRUE(d.is_archive());
  EXPECT_FALSE(d.is_directory());
  EXPECT_FALSE(d.is_hidden());
  EXPECT_FALSE(d.is_system());
  EXPECT_EQ(d.year(), 2040);
  EXPECT_EQ(d.month(), 2);
  EXPECT_EQ(d.day(), 29);
  EXPECT_EQ(d.hour(), 23);
  EXPECT_EQ(d.minute(), 59);
  EXPECT_EQ(d.second(), 30);  // DOS keeps two-second steps
  EXPECT_FALSE(d.next());
  EXPECT_EQ(d.close(), 1);
}

TEST_F(SearchDir, SizeStampAndComparison) {
  EXPECT_EQ(file_size(dir_.file("2.MSG").c_str()), 4);
  EXPECT_EQ(file_size(dir_.file("nothing").c_str()), -1);
  EXPECT_EQ(file_size(dir_.file("SUB.MSG").c_str()), -1);  // directories are not files
  // A missing file has stamp 0, which is why it compares as older than an existing file further
  // down.
  EXPECT_EQ(get_file_stamp(dir_.file("nothing").c_str()).raw, 0u);

  // This moves 1.MSG back to 2023, while 2.msg keeps the time at which SetUp wrote it, so their
  // order is certain without waiting between two writes.
  struct timeval old_time[2] = {{1700000000, 0}, {1700000000, 0}};
  ASSERT_EQ(::utimes(dir_.file("1.MSG").c_str(), old_time), 0);
  EXPECT_GT(compare_file_time(dir_.file("2.msg").c_str(), dir_.file("1.msg").c_str()), 0);
  EXPECT_LT(compare_file_time(dir_.file("1.msg").c_str(), dir_.file("2.msg").c_str()), 0);
  EXPECT_LT(compare_file_time(dir_.file("nothing").c_str(), dir_.file("1.msg").c_str()), 0);
  EXPECT_EQ(compare_file_time(dir_.file("1.msg").c_str(), dir_.file("1.MSG").c_str()), 0);

  // Stamps after 2043 have the top bit set; the difference keeps its sign.
  struct timeval late[2] = {{2600000000LL, 0}, {2600000000LL, 0}};
  // 2600000000 falls in 2052. DOS counts years from 1980 in the top seven bits, and 2052 - 1980 =
  // 72 is past 63, so the highest bit is set. Taken as a signed 32-bit number, this stamp would
  // seem older than the one from 2023.
  ASSERT_EQ(::utimes(dir_.file("notes").c_str(), late), 0);
  EXPECT_GT(compare_file_time(dir_.file("notes").c_str(), dir_.file("1.msg").c_str()), 0);
  EXPECT_LT(compare_file_time(dir_.file("1.msg").c_str(), dir_.file("notes").c_str()), 0);
}

}  // namespace
