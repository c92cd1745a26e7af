// kfile: the status after each kind of operation, DOS text through streams,
// file times, and DOS-style and case-insensitive names.
#include "foundation/util/kfile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "foundation/util/paths.h"
#include "temp_dir.h"

namespace {

using namespace platform;

TEST(Kfile, StatusAndOwnershipRules) {
  TempDir dir;
  kfile f;
  EXPECT_EQ(f.status(), 6);
  EXPECT_FALSE(f.okay());
  EXPECT_FALSE(f.isopen());

  EXPECT_EQ(f.open(dir.file("missing").c_str(), open_rdonly, share_deny_none), -1);
  EXPECT_EQ(f.status(), ENOENT);
  EXPECT_FALSE(f.isopen());

  ASSERT_NE(f.open(dir.file("data").c_str(), open_rdwr | open_creat, share_deny_none), -1);
  EXPECT_TRUE(f.okay());
  EXPECT_EQ(f.write("0123456789", 10), 10);
  EXPECT_EQ(f.filelength(), 10);
  EXPECT_EQ(f.tell(), 10);
  EXPECT_EQ(f.eof(), 1);
  EXPECT_EQ(f.lseek(4, SEEK_SET), 4);
  EXPECT_EQ(f.eof(), 0);
  char buf[8] = {};
  EXPECT_EQ(f.read(buf, 3), 3);
  EXPECT_STREQ(buf, "456");
  EXPECT_EQ(f.chsize(5), 0);
  EXPECT_EQ(f.filelength(), 5);
  EXPECT_EQ(f.lock(0, 1), 0);
  EXPECT_EQ(f.unlock(0, 1), 0);
  EXPECT_EQ(f.lock(0, 0), -1);  // no "to the end of the file" locks
  EXPECT_EQ(f.status(), EINVAL);

  // A stream made on the handle: fclose takes both, and the destructor
  // has nothing left to close.
  ASSERT_NE(f.fdopen("r+b"), nullptr);
  EXPECT_EQ(f.fclose(), 0);
  EXPECT_EQ(f.handle(), -1);
  EXPECT_EQ(f.stream(), nullptr);
  EXPECT_EQ(f.close(), -1);
  EXPECT_EQ(f.status(), EBADF);
  // Stream calls without a stream are errors, not crashes.
  EXPECT_EQ(f.fgets(buf, sizeof buf), nullptr);
  EXPECT_EQ(f.fputs("x"), EOF);
  EXPECT_EQ(f.fwrite("x", 1, 1), 0u);
  EXPECT_EQ(f.status(), EBADF);
  EXPECT_EQ(dir.read("data"), "01234");

  // fclose of a handle without a stream still lets go of the file: its
  // deny-all share mode must not outlive the object's hold on it.
  ASSERT_NE(f.open(dir.file("data").c_str(), open_rdwr, share_deny_all), -1);
  EXPECT_EQ(f.fclose(), EOF);
  EXPECT_EQ(f.status(), EBADF);
  EXPECT_EQ(f.handle(), -1);
  kfile other;
  EXPECT_NE(other.open(dir.file("data").c_str(), open_rdwr, share_deny_none), -1);
  other.close();

  // close with a stream over the handle takes the stream too: its buffered
  // text reaches this file, not whichever file gets the handle's number next.
  ASSERT_NE(f.open(dir.file("one").c_str(), open_rdwr | open_creat, share_deny_none), -1);
  ASSERT_NE(f.fdopen("wb"), nullptr);
  EXPECT_GE(f.fputs("text of one"), 0);
  EXPECT_EQ(f.close(), 0);
  EXPECT_EQ(f.stream(), nullptr);
  EXPECT_EQ(f.handle(), -1);
  ASSERT_NE(other.open(dir.file("two").c_str(), open_rdwr | open_creat, share_deny_none), -1);
  f.attach(static_cast<std::FILE*>(nullptr));  // what f still held is let go here
  EXPECT_EQ(other.write("two", 3), 3);
  other.close();
  EXPECT_EQ(dir.read("one"), "text of one");
  EXPECT_EQ(dir.read("two"), "two");
}

TEST(Kfile, FailuresOfAReadOnlyFileAreReported) {
  TempDir dir;
  dir.write("ro.dat", "abc");
  ::chmod(dir.file("ro.dat").c_str(), 0444);
  kfile f;
  if (::geteuid() != 0) {
    EXPECT_EQ(f.open(dir.file("ro.dat").c_str(), open_rdwr, share_deny_none), -1);
    EXPECT_TRUE(is_access_denied(f.status()));
  }
  ASSERT_NE(f.open(dir.file("ro.dat").c_str(), open_rdonly, share_deny_none), -1);
  EXPECT_EQ(f.write("x", 1), -1);
  EXPECT_EQ(f.status(), EBADF);
  EXPECT_EQ(f.chsize(0), -1);
  EXPECT_FALSE(f.okay());
  EXPECT_EQ(dir.read("ro.dat"), "abc");
}

TEST(Kfile, AFullDiskIsNeverSilentSuccess) {
  kfile f;
  if (f.fopen("/dev/full", "wb", share_deny_none) == nullptr) GTEST_SKIP() << "no /dev/full";
  char block[8192] = {};
  size_t n = f.fwrite(block, 1, sizeof block);  // a full buffer has to reach the device
  int flushed = n == sizeof block ? f.fflush() : -1;
  EXPECT_TRUE(n < sizeof block || flushed != 0);
  EXPECT_EQ(f.status(), ENOSPC);
  f.fputs("more");
  EXPECT_EQ(f.fclose(), EOF);
  EXPECT_EQ(f.status(), ENOSPC);

  kfile h;
  ASSERT_NE(h.open("/dev/full", open_wronly, share_deny_none), -1);
  EXPECT_EQ(h.write(block, 10), -1);
  EXPECT_EQ(h.status(), ENOSPC);
}

TEST(Kfile, TextStreamsReadDosText) {
  TempDir dir;
  dir.write("dos.cfg", "first\r\nsecond\nthird\r\n\x1A" "garbage after eof\n");
  kfile f("dummy", "r", share_deny_none);  // a failed open leaves a usable object
  EXPECT_FALSE(f.okay());
  ASSERT_NE(f.fopen(dir.file("dos.cfg").c_str(), "rt", share_deny_none), nullptr);
  char line[64];
  ASSERT_NE(f.fgets(line, sizeof line), nullptr);
  EXPECT_STREQ(line, "first\n");
  ASSERT_NE(f.fgets(line, sizeof line), nullptr);
  EXPECT_STREQ(line, "second\n");
  ASSERT_NE(f.fgets(line, sizeof line), nullptr);
  EXPECT_STREQ(line, "third\n");
  EXPECT_EQ(f.fgets(line, sizeof line), nullptr);  // ^Z ends the text
  EXPECT_TRUE(f.okay());                            // the end is no error

  // A CR LF split by a full buffer still gives one line end.
  dir.write("split.txt", "abcdefg\r\nx");
  ASSERT_NE(f.fopen(dir.file("split.txt").c_str(), "r", share_deny_none), nullptr);
  char small[9];
  ASSERT_NE(f.fgets(small, sizeof small), nullptr);
  EXPECT_STREQ(small, "abcdefg\n");
  ASSERT_NE(f.fgets(small, sizeof small), nullptr);
  EXPECT_STREQ(small, "x");
  EXPECT_EQ(f.fgets(small, sizeof small), nullptr);

  // Binary mode hands over the bytes as they are.
  ASSERT_NE(f.fopen(dir.file("dos.cfg").c_str(), "rb", share_deny_none), nullptr);
  ASSERT_NE(f.fgets(line, sizeof line), nullptr);
  EXPECT_STREQ(line, "first\r\n");
}

TEST(Kfile, WriteModesOfFopen) {
  TempDir dir;
  kfile f;
  ASSERT_NE(f.fopen(dir.file("log.txt").c_str(), "at", share_deny_none), nullptr);
  EXPECT_GT(f.printf("%s %d\n", "line", 1), 0);
  EXPECT_EQ(f.fclose(), 0);
  ASSERT_NE(f.fopen(dir.file("log.txt").c_str(), "a", share_deny_none), nullptr);
  EXPECT_GE(f.fputs("line 2\n"), 0);
  EXPECT_EQ(f.fclose(), 0);
  EXPECT_EQ(dir.read("log.txt"), "line 1\nline 2\n");
  ASSERT_NE(f.fopen(dir.file("log.txt").c_str(), "w+b", share_deny_none), nullptr);
  EXPECT_EQ(f.fwrite("new", 1, 3), 3u);
  EXPECT_EQ(f.fseek(0, SEEK_SET), 0);
  EXPECT_EQ(f.fgetc(), 'n');
  EXPECT_EQ(f.ftell(), 1);
  EXPECT_EQ(f.fclose(), 0);
  EXPECT_EQ(dir.read("log.txt"), "new");
  EXPECT_EQ(f.fopen(dir.file("log.txt").c_str(), "q", share_deny_none), nullptr);
  EXPECT_EQ(f.status(), EINVAL);
}

TEST(Kfile, FileTimeAsDosWords) {
  TempDir dir;
  kfile f(dir.file("stamp").c_str(), open_rdwr | open_creat, share_deny_none);
  ASSERT_TRUE(f.okay());
  // 2031-07-15 13:45:58 local time.
  const uint16_t set[2] = {static_cast<uint16_t>((2031 - 1980) * 512 + 7 * 32 + 15),
                           static_cast<uint16_t>(13 * 2048 + 45 * 32 + 58 / 2)};
  ASSERT_EQ(f.setftime(set), 0);
  uint16_t got[2] = {};
  ASSERT_EQ(f.getftime(got), 0);
  EXPECT_EQ(got[0], set[0]);
  EXPECT_EQ(got[1], set[1]);
  const uint16_t bad[2] = {0, 0};
  EXPECT_EQ(f.setftime(bad), -1);
}

TEST(Kfile, DosPathsAndTheCaseOfNames) {
  TempDir dir;
  ::mkdir(dir.file("Base").c_str(), 0755);
  dir.write("Base/AREA.JHR", "existing header");
  set_drive_map('C', dir.path());

  // A configured DOS path with a name in another case opens the file there.
  kfile f;
  ASSERT_NE(f.open("c:\\BASE\\area.jhr", open_rdwr | open_creat, share_deny_none), -1);
  char buf[32] = {};
  EXPECT_EQ(f.read(buf, 8), 8);
  EXPECT_STREQ(buf, "existing");
  f.close();

  // A new base: the configured part as spelled, the made-up part lower case.
  std::string jdt = add_path("C:\\Base\\MyEcho", generated_name(".JDT").c_str());
  ASSERT_NE(f.open(jdt.c_str(), open_rdwr | open_creat, share_deny_none), -1);
  f.close();
  // A configured file name keeps its spelling.
  ASSERT_NE(f.open("C:\\Base\\LastRead.DAT", open_rdwr | open_creat, share_deny_none), -1);
  f.close();
  clear_drive_map();

  std::string inside;
  std::string cmd = "LC_ALL=C ls '" + dir.file("Base") + "'";
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char line[128];
    while (::fgets(line, sizeof line, p)) inside += line;
    ::pclose(p);
  }
  EXPECT_EQ(inside, "AREA.JHR\nLastRead.DAT\nMyEcho.jdt\n");
}

}  // namespace
