// Region locks and share modes as other processes see them: a tosser's
// classic POSIX record locks (Python's fcntl.lockf stands in for it) and a
// second instance of this program (the file_holder helper).
#include <fcntl.h>
#include <sys/stat.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "child_process.h"
#include "platform/file.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace platform;

using ktr_test::TempDir;

void write_text(const std::string& path, const std::string& text) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_NE(fd, -1);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

std::string read_text(const std::string& path) {
  std::string out;
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd == -1) return out;
  char buf[256];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(n));
  ::close(fd);
  return out;
}

// Python's lockf is fcntl(F_SETLK) on the process: the lock a Linux tosser
// takes on byte 0 of a ".jhr" file.
const char kPyTryLock[] =
    "import fcntl,sys\n"
    "f=open(sys.argv[1],'r+b')\n"
    "try:\n"
    "  fcntl.lockf(f,fcntl.LOCK_EX|fcntl.LOCK_NB,int(sys.argv[3]),int(sys.argv[2]),0)\n"
    "  print('locked')\n"
    "except OSError:\n"
    "  print('busy')\n";

const char kPyHoldLock[] =
    "import fcntl,sys\n"
    "f=open(sys.argv[1],'r+b')\n"
    "fcntl.lockf(f,fcntl.LOCK_EX|fcntl.LOCK_NB,int(sys.argv[3]),int(sys.argv[2]),0)\n"
    "print('locked',flush=True)\n"
    "sys.stdin.read()\n";

std::string python_try_lock(const std::string& path, int offset, int length) {
  ChildProcess py({"python3", "-c", kPyTryLock, path, std::to_string(offset), std::to_string(length)});
  return py.first_line();
}

std::string holder() { return BinaryDir() + "/file_holder"; }

TEST(RegionLock, OurLockStopsATossersRecordLockOnExactlyThatRange) {
  TempDir dir;
  std::string jhr = dir.file("area.jhr");
  write_text(jhr, std::string(1024, 'x'));

  ChildProcess ours({holder(), jhr, "rw", "none", "0", "1"});
  ASSERT_EQ(ours.first_line(), "ready");
  EXPECT_EQ(python_try_lock(jhr, 0, 1), "busy");
  EXPECT_EQ(python_try_lock(jhr, 1, 1), "locked");  // the very next byte is free
  EXPECT_EQ(ours.finish(), 0);
  EXPECT_EQ(python_try_lock(jhr, 0, 1), "locked");  // gone with the process
}

TEST(RegionLock, ATossersRecordLockStopsOurs) {
  TempDir dir;
  std::string jhr = dir.file("area.jhr");
  write_text(jhr, std::string(1024, 'x'));

  ChildProcess py({"python3", "-c", kPyHoldLock, jhr, "0", "1"});
  ASSERT_EQ(py.first_line(), "locked");
  int fd = open_file(jhr.c_str(), open_rdwr, share_deny_none, perm_rw);
  ASSERT_NE(fd, -1);
  errno = 0;
  EXPECT_EQ(lock_region(fd, 0, 1), -1);
  EXPECT_TRUE(errno == EAGAIN || errno == EACCES) << std::strerror(errno);
  EXPECT_EQ(region_is_locked(fd, 0, 1), 1);
  EXPECT_EQ(lock_region(fd, 1, 10), 0);
  EXPECT_EQ(py.finish(), 0);
  EXPECT_EQ(lock_region(fd, 0, 1), 0);
  close_file(fd);
}

TEST(RegionLock, TwoHandlesOfOneProcessExcludeEachOther) {
  TempDir dir;
  std::string f = dir.file("msginfo.bbs");
  write_text(f, std::string(500, 'x'));
  int a = open_file(f.c_str(), open_rdwr, share_deny_none, perm_rw);
  int b = open_file(f.c_str(), open_rdwr, share_deny_none, perm_rw);
  ASSERT_NE(a, -1);
  ASSERT_NE(b, -1);
  ASSERT_EQ(lock_region(a, 407, 1), 0);
  EXPECT_EQ(lock_region(b, 407, 1), -1);
  EXPECT_EQ(lock_region(b, 406, 1), 0);
  EXPECT_EQ(unlock_region(a, 407, 1), 0);
  EXPECT_EQ(lock_region(b, 407, 1), 0);
  close_file(b);  // closing releases every lock of the handle
  EXPECT_EQ(lock_region(a, 406, 2), 0);
  close_file(a);
}

TEST(RegionLock, RangesThatAreNoDosLockAreRefused) {
  TempDir dir;
  std::string f = dir.file("x.dat");
  int fd = open_file(f.c_str(), open_rdwr | open_creat, share_deny_none, perm_rw);
  ASSERT_NE(fd, -1);
  struct Case {
    int64_t offset, length;
  } cases[] = {{0, 0}, {0, -1}, {-1, 1}, {int64_t{1} << 62, 1}, {(int64_t{1} << 62) - 1, 2}};
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(lock_region(fd, c.offset, c.length), -1) << c.offset << "," << c.length;
    EXPECT_EQ(errno, EINVAL);
  }
  // A range past the end of the data is fine: DOS programs lock there.
  EXPECT_EQ(lock_region(fd, 1000000, 6), 0);
  close_file(fd);
}

TEST(RegionLock, AReadOnlyHandleStillExcludesWriters) {
  TempDir dir;
  std::string f = dir.file("base.sqd");
  write_text(f, "data");
  int ro = open_file(f.c_str(), open_rdonly, share_deny_none, perm_rw);
  int rw = open_file(f.c_str(), open_rdwr, share_deny_none, perm_rw);
  ASSERT_EQ(lock_region(ro, 0, 1), 0);
  EXPECT_EQ(lock_region(rw, 0, 1), -1);
  close_file(ro);
  close_file(rw);
}

TEST(ShareMode, DenyWriteRefusesASecondWriterInAnotherProcess) {
  TempDir dir;
  std::string f = dir.file("board.hdr");
  write_text(f, "keep me");
  ChildProcess other({holder(), f, "rw", "write"});
  ASSERT_EQ(other.first_line(), "ready");

  errno = 0;
  EXPECT_EQ(open_file(f.c_str(), open_rdwr, share_deny_none, perm_rw), -1);
  EXPECT_TRUE(is_access_denied(errno)) << std::strerror(errno);
  // A refused open never cuts the file it was refused.
  EXPECT_EQ(open_file(f.c_str(), open_wronly | open_trunc, share_deny_none, perm_rw), -1);
  EXPECT_EQ(read_text(f), "keep me");
  // Readers are welcome.
  int r = open_file(f.c_str(), open_rdonly, share_deny_none, perm_rw);
  EXPECT_NE(r, -1);
  close_file(r);

  EXPECT_EQ(other.finish(), 0);
  int w = open_file(f.c_str(), open_rdwr, share_deny_none, perm_rw);
  EXPECT_NE(w, -1);
  close_file(w);
}

TEST(ShareMode, DenyNoneAdmitsBothWriters) {
  TempDir dir;
  std::string f = dir.file("board.hdr");
  ChildProcess other({holder(), f, "rw", "none"});
  ASSERT_EQ(other.first_line(), "ready");
  int w = open_file(f.c_str(), open_rdwr, share_deny_none, perm_rw);
  EXPECT_NE(w, -1);
  close_file(w);
  EXPECT_EQ(other.finish(), 0);
}

TEST(ShareMode, WriterInAnotherProcessMakesDenyWriteFail) {
  TempDir dir;
  std::string f = dir.file("board.hdr");
  ChildProcess other({holder(), f, "w", "none"});
  ASSERT_EQ(other.first_line(), "ready");
  errno = 0;
  EXPECT_EQ(open_file(f.c_str(), open_rdonly, share_deny_write, perm_rw), -1);
  EXPECT_TRUE(is_access_denied(errno));
  EXPECT_EQ(other.finish(), 0);
}

// The DOS sharing rule between two handles: the second open fails when
// either one denies what the other does.
TEST(ShareMode, SharingRuleBetweenTwoHandles) {
  struct Case {
    int access1, share1, access2, share2;
    bool admitted;
  } cases[] = {
      {open_rdonly, share_deny_none, open_rdwr, share_deny_none, true},
      {open_rdonly, share_deny_write, open_rdonly, share_deny_write, true},
      {open_rdonly, share_deny_write, open_wronly, share_deny_none, false},
      {open_rdwr, share_deny_none, open_rdonly, share_deny_write, false},
      {open_rdonly, share_deny_read, open_rdonly, share_deny_none, false},
      {open_wronly, share_deny_read, open_wronly, share_deny_none, true},
      {open_rdonly, share_deny_none, open_wronly, share_deny_read, false},
      {open_rdwr, share_deny_all, open_rdonly, share_deny_none, false},
      {open_rdonly, share_deny_none, open_rdonly, share_deny_all, false},
      {open_rdwr, share_compat, open_rdwr, share_deny_none, true},
      // A configured number with access bits beside the sharing field.
      {open_rdwr, share_deny_write | 0x02, open_rdwr, share_deny_none | 0x80, false},
  };
  TempDir dir;
  std::string f = dir.file("shared.dat");
  write_text(f, "x");
  for (const Case& c : cases) {
    int first = open_file(f.c_str(), c.access1, c.share1, perm_rw);
    ASSERT_NE(first, -1);
    int second = open_file(f.c_str(), c.access2, c.share2, perm_rw);
    EXPECT_EQ(second != -1, c.admitted)
        << "first " << c.access1 << "/" << std::hex << c.share1 << " second " << c.access2
        << "/" << c.share2;
    if (second != -1) close_file(second);
    close_file(first);
    // The claims go with the handle: the next pair starts clean.
    int check = open_file(f.c_str(), open_rdwr, share_deny_all, perm_rw);
    EXPECT_NE(check, -1);
    close_file(check);
  }
}

// The same rule between two instances: the first handle is another
// process's (file_holder), the second ours, and the other way round.
TEST(ShareMode, SharingRuleBetweenTwoInstances) {
  struct Case {
    const char *access1, *share1;
    int access2, share2;
    bool admitted;
  } cases[] = {
      {"r", "none", open_rdwr, share_deny_none, true},
      {"r", "write", open_rdonly, share_deny_write, true},
      {"w", "read", open_wronly, share_deny_read, true},
      {"r", "write", open_wronly, share_deny_none, false},
      {"rw", "none", open_rdonly, share_deny_write, false},
      {"r", "read", open_rdonly, share_deny_none, false},
      {"r", "none", open_wronly, share_deny_read, false},
      {"rw", "all", open_rdonly, share_deny_none, false},
      {"r", "none", open_rdonly, share_deny_all, false},
      {"rw", "write", open_rdwr, share_deny_write, false},
  };
  auto access_of = [](int a) { return a == open_rdonly ? "r" : a == open_wronly ? "w" : "rw"; };
  auto share_of = [](int s) {
    return s == share_deny_read ? "read" : s == share_deny_write ? "write" : s == share_deny_all ? "all" : "none";
  };
  TempDir dir;
  std::string f = dir.file("shared.dat");
  write_text(f, "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.access1) + "/" + c.share1 + " then " + access_of(c.access2) + "/" +
                 share_of(c.share2));
    {
      ChildProcess other({holder(), f, c.access1, c.share1});
      ASSERT_EQ(other.first_line(), "ready");
      int second = open_file(f.c_str(), c.access2, c.share2, perm_rw);
      EXPECT_EQ(second != -1, c.admitted);
      if (second != -1) close_file(second);
      EXPECT_EQ(other.finish(), 0);
    }
    // The rule holds whichever instance opens first.
    int first = open_file(f.c_str(), c.access2, c.share2, perm_rw);
    ASSERT_NE(first, -1);
    ChildProcess other({holder(), f, c.access1, c.share1});
    EXPECT_EQ(other.first_line() == "ready", c.admitted);
    other.finish();
    close_file(first);
  }
}

TEST(ShareMode, BadArgumentsAreErrorsNotCrashes) {
  TempDir dir;
  std::string f = dir.file("x");
  errno = 0;
  EXPECT_EQ(open_file(f.c_str(), open_rdwr | open_creat, 0x50, perm_rw), -1);
  EXPECT_EQ(errno, EINVAL);
  EXPECT_EQ(open_file(f.c_str(), 3, share_deny_none, perm_rw), -1);
  EXPECT_EQ(open_file("", open_rdonly, share_deny_none, perm_rw), -1);
  EXPECT_EQ(open_file(dir.file("missing").c_str(), open_rdonly, share_deny_none, perm_rw), -1);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(is_access_denied(errno));
}

TEST(ExclusiveCreate, NeverOpensWhatIsThereNorFollowsALink) {
  TempDir dir;
  std::string target = dir.file("target");
  write_text(target, "precious");
  std::string link = dir.file("probe");
  ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(create_exclusive(link.c_str(), perm_rw), -1);
  EXPECT_EQ(create_exclusive(dir.file("TARGET").c_str(), perm_rw), -1);  // any case
  EXPECT_EQ(read_text(target), "precious");

  std::string made;
  int fd = create_unique(dir.path(), "ktmp", ".tmp", &made);
  ASSERT_NE(fd, -1);
  EXPECT_EQ(made.rfind(dir.path() + "/ktmp", 0), 0u);
  close_file(fd);
  std::string other;
  fd = create_unique(dir.path(), "ktmp", ".tmp", &other);
  EXPECT_NE(other, made);
  close_file(fd);
}

// An open that asks for a plain file never waits on a FIFO nor reads a
// device; a plain file (also by a link) opens as usual.
TEST(PlainOpen, RefusesFifosDevicesAndDirectoriesWithoutWaiting) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  write_text(dir.file("plain"), "text");
  ASSERT_EQ(::symlink(dir.file("plain").c_str(), dir.file("link").c_str()), 0);
  for (const std::string& path : {dir.file("fifo"), std::string("/dev/zero"), dir.path()}) {
    SCOPED_TRACE(path);
    errno = 0;
    EXPECT_EQ(open_file(path.c_str(), open_rdonly | open_plain, share_deny_none, perm_rw), -1);
    EXPECT_TRUE(is_not_plain_file(errno));
  }
  for (const char* name : {"plain", "LINK"}) {
    const int fd = open_file(dir.file(name).c_str(), open_rdonly | open_plain, share_deny_none, perm_rw);
    ASSERT_NE(fd, -1) << name;
    char buf[8] = {};
    EXPECT_EQ(read_file(fd, buf, sizeof buf), 4);
    close_file(fd);
  }
  errno = 0;
  EXPECT_EQ(open_file(dir.file("missing").c_str(), open_rdonly | open_plain, share_deny_none, perm_rw), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(Rename, NoReplaceKeepsTheExistingFile) {
  TempDir dir;
  write_text(dir.file("new.tmp"), "new");
  write_text(dir.file("LASTREAD.LST"), "old");
  errno = 0;
  EXPECT_EQ(rename_noreplace(dir.file("new.tmp").c_str(), dir.file("lastread.lst").c_str()), -1);
  EXPECT_EQ(errno, EEXIST);
  // Replacing takes the existing spelling, so one file stays one file.
  EXPECT_EQ(rename_path(dir.file("new.tmp").c_str(), dir.file("lastread.lst").c_str()), 0);
  EXPECT_EQ(read_text(dir.file("LASTREAD.LST")), "new");
  EXPECT_FALSE(path_exists(dir.file("new.tmp").c_str()));
}

TEST(Write, AFullDiskIsAShortCountWithItsError) {
  int fd = open_file("/dev/full", open_wronly, share_deny_none, perm_rw);
  if (fd == -1) GTEST_SKIP() << "no /dev/full";
  char buf[64] = {};
  errno = 0;
  EXPECT_EQ(write_file(fd, buf, sizeof buf), -1);
  EXPECT_EQ(errno, ENOSPC);
  close_file(fd);
}

}  // namespace

namespace {

// A tosser that locks a whole file (lockf to the end: length 0) is never
// refused because we hold the file open, whatever our share mode: our
// claims are kept in a lock file of our own.
TEST(ShareMode, APeersWholeFileLockWorksWhileWeHoldTheFile) {
  TempDir dir;
  std::string f = dir.file("area.jhr");
  write_text(f, std::string(2048, 'x'));
  for (int share : {share_deny_none, share_deny_write, share_deny_all}) {
    int fd = open_file(f.c_str(), open_rdwr, share, perm_rw);
    ASSERT_NE(fd, -1);
    EXPECT_EQ(python_try_lock(f, 0, 0), "locked") << "share " << share;
    // Our region lock still keeps it out of the byte we hold.
    ASSERT_EQ(lock_region(fd, 0, 1), 0);
    EXPECT_EQ(python_try_lock(f, 0, 0), "busy");
    close_file(fd);
  }
}

// The claims go with the handle however it is closed; two names of one
// file meet one claim; an open makes no file of its own, all claims lie in
// the one claims file of the user.
TEST(ShareMode, ClaimsFollowTheHandleAndTheFileNotItsName) {
  TempDir dir;
  std::string f = dir.file("board.dat");
  write_text(f, "data");
  std::string alias = dir.file("alias.dat");
  ASSERT_EQ(::link(f.c_str(), alias.c_str()), 0);
  ASSERT_FALSE(share_lock_directory().empty());
  path_info info;
  ASSERT_EQ(stat_path(f.c_str(), &info), 0);
  char name[64];
  std::snprintf(name, sizeof name, "/%llx-%llx.lck", static_cast<unsigned long long>(info.device),
                static_cast<unsigned long long>(info.inode));

  int a = open_file(f.c_str(), open_rdwr, share_deny_write, perm_rw);
  ASSERT_NE(a, -1);
  EXPECT_TRUE(path_exists((share_lock_directory() + "/claims").c_str()));
  EXPECT_FALSE(path_exists((share_lock_directory() + name).c_str()));
  EXPECT_EQ(open_file(alias.c_str(), open_rdwr, share_deny_none, perm_rw), -1);
  {
    ChildProcess other({holder(), alias, "rw", "none"});
    EXPECT_NE(other.first_line(), "ready");
    other.finish();
  }
  // A stream over the handle gives the claim back when it is closed.
  std::FILE* s = stream_on_handle(a, "r+b");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(stream_handle(s), a);
  char buf[4];
  EXPECT_EQ(std::fread(buf, 1, 4, s), 4u);
  EXPECT_EQ(std::fclose(s), 0);
  int b = open_file(alias.c_str(), open_rdwr, share_deny_none, perm_rw);
  EXPECT_NE(b, -1);
  close_file(b);
  ChildProcess other({holder(), alias, "rw", "all"});
  EXPECT_EQ(other.first_line(), "ready");
  EXPECT_EQ(other.finish(), 0);
  path_info dir_info;
  ASSERT_EQ(lstat_path(share_lock_directory().c_str(), &dir_info), 0);
  EXPECT_TRUE(dir_info.is_directory);
  EXPECT_FALSE(dir_info.is_link);
}

// The claims of a process go with it however it ends, and a child made by
// fork (which shares the descriptor of the claims file) neither takes over
// nor gives back its parent's claims.
TEST(ShareMode, ClaimsOutliveNoProcessAndSurviveAForkedChild) {
  TempDir dir;
  std::string f = dir.file("area.jdx");
  write_text(f, "index");
  {
    ChildProcess other({holder(), f, "rw", "all"});
    ASSERT_EQ(other.first_line(), "ready");
    EXPECT_EQ(open_file(f.c_str(), open_rdonly, share_deny_none, perm_rw), -1);
    other.kill();
  }
  int mine = open_file(f.c_str(), open_rdonly, share_deny_write, perm_rw);
  ASSERT_NE(mine, -1);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child's close of the handle it inherited, and its own open and
    // close of the file, must leave the parent's deny in place.
    close_file(mine);
    int fd = open_file(f.c_str(), open_rdonly, share_deny_write, perm_rw);
    if (fd != -1) close_file(fd);
    ::_exit(fd == -1 ? 1 : 0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  {
    ChildProcess writer({holder(), f, "rw", "none"});
    EXPECT_NE(writer.first_line(), "ready");
    writer.finish();
  }
  close_file(mine);
  ChildProcess writer({holder(), f, "rw", "none"});
  EXPECT_EQ(writer.first_line(), "ready");
  EXPECT_EQ(writer.finish(), 0);
}

}  // namespace
