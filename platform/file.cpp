#include "platform/file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/path_case.h"

namespace platform {

namespace {

// The share region: one byte per kind of claim, far beyond any data a file
// of ours or of a tosser could hold. Every handle holds a shared lock on the
// bytes of what it does (read, write) and of what it refuses others (deny
// read, deny write); an opener checks the bytes its own wishes conflict with.
constexpr int64_t kShareBase = int64_t{1} << 62;
constexpr int64_t kAccessRead = kShareBase + 0;
constexpr int64_t kAccessWrite = kShareBase + 1;
constexpr int64_t kDenyRead = kShareBase + 2;
constexpr int64_t kDenyWrite = kShareBase + 3;
constexpr int64_t kShareBytes = 4;

int ofd_lock(int fd, short type, int64_t offset, int64_t length) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  int r;
  do {
    r = ::fcntl(fd, F_OFD_SETLK, &fl);
  } while (r == -1 && errno == EINTR);
  return r;
}

// 1 when a lock on the byte by another open file description (one of our
// own handles, here or in another process) would stop a write lock there;
// 0 when not; -1 when the system cannot tell. Classic record locks of other
// programs that happen to reach this far (a lock "to the end of the file")
// are not share claims and do not count.
int share_byte_claimed(int fd, int64_t offset) {
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &fl) == -1) return -1;
  if (fl.l_type == F_UNLCK) return 0;
  return fl.l_pid == -1 ? 1 : 0;
}

// Only the sharing field of a DOS open mode counts (bits 4-6): the access
// and inheritance bits that a configured number may carry are not ours to
// judge here.
bool decode_share(int share, bool* deny_read, bool* deny_write) {
  switch (share & 0x70) {
    case share_compat:
    case share_deny_none:
      *deny_read = *deny_write = false;
      return true;
    case share_deny_all:
      *deny_read = *deny_write = true;
      return true;
    case share_deny_write:
      *deny_read = false;
      *deny_write = true;
      return true;
    case share_deny_read:
      *deny_read = true;
      *deny_write = false;
      return true;
    default:
      return false;
  }
}

void short_sleep_ms(long ms) {
  struct timespec ts = {0, ms * 1000000L};
  while (::nanosleep(&ts, &ts) == -1 && errno == EINTR) {
  }
}

unsigned random_small() {
  unsigned v = 0;
  if (::getrandom(&v, sizeof v, GRND_NONBLOCK) != sizeof v) {
    v = static_cast<unsigned>(::getpid()) ^ static_cast<unsigned>(::time(nullptr));
  }
  return v;
}

// Claims the share bytes for this handle and checks the claims of the others.
// Both claims being made before either is checked means two conflicting
// openers can never both pass; at worst both fail and try again.
// Returns 0 when admitted, -1 with EACCES when refused. A file system that
// cannot lock at all admits everything, as DOS did without SHARE.
int claim_share(int fd, bool readable, bool want_read, bool want_write, bool deny_read,
                bool deny_write) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    if (readable) {
      const int64_t claims[4] = {want_read ? kAccessRead : -1, want_write ? kAccessWrite : -1,
                                 deny_read ? kDenyRead : -1, deny_write ? kDenyWrite : -1};
      for (int64_t byte : claims) {
        if (byte < 0 || ofd_lock(fd, F_RDLCK, byte, 1) == 0) continue;
        // A refusal here comes from another program's lock that reaches this
        // far; it is no share claim. Anything else means no locks at all.
        if (errno != EAGAIN && errno != EACCES) {
          ofd_lock(fd, F_UNLCK, kShareBase, kShareBytes);
          return 0;
        }
      }
    }
    int conflict = 0;
    auto check = [&](bool wanted, int64_t byte) {
      if (!wanted || conflict) return;
      int r = share_byte_claimed(fd, byte);
      if (r == 1) conflict = 1;
    };
    check(want_read, kDenyRead);
    check(want_write, kDenyWrite);
    check(deny_read, kAccessRead);
    check(deny_write, kAccessWrite);
    if (!conflict) return 0;
    if (readable) ofd_lock(fd, F_UNLCK, kShareBase, kShareBytes);
    if (attempt < 3) short_sleep_ms(1 + static_cast<long>(random_small() % 4));
  }
  errno = EACCES;
  return -1;
}

bool handle_writable(int fd) {
  int fl = ::fcntl(fd, F_GETFL);
  if (fl == -1) return false;
  int acc = fl & O_ACCMODE;
  return acc == O_WRONLY || acc == O_RDWR;
}

bool valid_range(int64_t offset, int64_t length) {
  return offset >= 0 && length >= 1 && offset < kShareBase && length <= kShareBase - offset;
}

}  // namespace

bool is_access_denied(int error) { return error == EACCES; }

int open_file(const char* path, int access, int share, int permission) {
  if (path == nullptr || *path == '\0') {
    errno = ENOENT;
    return -1;
  }
  int acc = access & open_access_mask;
  bool deny_read = false, deny_write = false;
  if (acc == open_access_mask || !decode_share(share, &deny_read, &deny_write)) {
    errno = EINVAL;
    return -1;
  }
  bool want_read = acc != open_wronly;
  bool want_write = acc != open_rdonly;

  int flags = O_CLOEXEC;
  if (access & open_creat) flags |= O_CREAT;
  if (access & open_excl) flags |= O_EXCL;
  if (access & open_append) flags |= O_APPEND;
  if (access & open_nofollow) flags |= O_NOFOLLOW;
  // The share bytes take shared locks, which need a readable handle, so a
  // write-only open reads as well where the file allows it.
  int sys_access = acc == open_rdonly ? O_RDONLY : O_RDWR;

  std::string name = resolve_path_case(path);
  int fd;
  do {
    fd = ::open(name.c_str(), flags | sys_access, permission);
  } while (fd == -1 && errno == EINTR);
  bool readable = true;
  if (fd == -1 && acc == open_wronly && errno == EACCES) {
    do {
      fd = ::open(name.c_str(), flags | O_WRONLY, permission);
    } while (fd == -1 && errno == EINTR);
    readable = false;
  }
  if (fd == -1) return -1;

  if (claim_share(fd, readable, want_read, want_write, deny_read, deny_write) != 0) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  // Like O_TRUNC, cutting means nothing for devices and fifos (a printer
  // opened for writing is no error).
  struct stat st;
  bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if ((access & open_trunc) && regular && ::ftruncate(fd, 0) != 0) {
    int e = errno;
    ::close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

int close_file(int handle) {
  int r = ::close(handle);
  if (r == -1 && errno == EINTR) return 0;  // Linux closes the handle anyway
  return r;
}

int64_t read_file(int handle, void* buffer, size_t count) {
  ssize_t r;
  do {
    r = ::read(handle, buffer, count);
  } while (r == -1 && errno == EINTR);
  return r;
}

int64_t write_file(int handle, const void* buffer, size_t count) {
  const char* p = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t r = ::write(handle, p + done, count - done);
    if (r == -1) {
      if (errno == EINTR) continue;
      return done == 0 ? -1 : static_cast<int64_t>(done);
    }
    if (r == 0) {
      errno = ENOSPC;
      return done == 0 ? -1 : static_cast<int64_t>(done);
    }
    done += static_cast<size_t>(r);
  }
  return static_cast<int64_t>(done);
}

int64_t seek_file(int handle, int64_t offset, int origin) {
  return ::lseek(handle, static_cast<off_t>(offset), origin);
}

int64_t handle_length(int handle) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return -1;
  return st.st_size;
}

int truncate_file(int handle, int64_t length) {
  if (length < 0) {
    errno = EINVAL;
    return -1;
  }
  int r;
  do {
    r = ::ftruncate(handle, static_cast<off_t>(length));
  } while (r == -1 && errno == EINTR);
  return r;
}

int commit_file(int handle) { return ::fsync(handle); }

int lock_region(int handle, int64_t offset, int64_t length) {
  if (!valid_range(offset, length)) {
    errno = EINVAL;
    return -1;
  }
  return ofd_lock(handle, handle_writable(handle) ? F_WRLCK : F_RDLCK, offset, length);
}

int unlock_region(int handle, int64_t offset, int64_t length) {
  if (!valid_range(offset, length)) {
    errno = EINVAL;
    return -1;
  }
  return ofd_lock(handle, F_UNLCK, offset, length);
}

int region_is_locked(int handle, int64_t offset, int64_t length) {
  if (!valid_range(offset, length)) {
    errno = EINVAL;
    return -1;
  }
  struct flock fl = {};
  fl.l_type = handle_writable(handle) ? F_WRLCK : F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  if (::fcntl(handle, F_OFD_GETLK, &fl) == -1) return -1;
  return fl.l_type == F_UNLCK ? 0 : 1;
}

int handle_mtime(int handle, int64_t* seconds) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return -1;
  *seconds = st.st_mtim.tv_sec;
  return 0;
}

int path_mtime(const char* path, int64_t* seconds) {
  path_info info;
  if (stat_path(path, &info) != 0) return -1;
  *seconds = info.mtime;
  return 0;
}

int set_handle_mtime(int handle, int64_t seconds) {
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = 0;
  times[1] = times[0];
  return ::futimens(handle, times);
}

int64_t utc_to_local_seconds(int64_t utc_seconds) {
  time_t t = static_cast<time_t>(utc_seconds);
  struct tm tm;
  if (::localtime_r(&t, &tm) == nullptr) return utc_seconds;
  return static_cast<int64_t>(::timegm(&tm));
}

int64_t local_to_utc_seconds(int64_t local_seconds) {
  time_t t = static_cast<time_t>(local_seconds);
  struct tm tm;
  if (::gmtime_r(&t, &tm) == nullptr) return -1;
  tm.tm_isdst = -1;
  time_t r = ::mktime(&tm);
  return r == static_cast<time_t>(-1) ? -1 : static_cast<int64_t>(r);
}

int stat_path(const char* path, path_info* info) {
  *info = path_info{};
  if (path == nullptr || *path == '\0') {
    errno = ENOENT;
    return -1;
  }
  std::string name = resolve_path_case(path);
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return -1;
  info->exists = true;
  info->is_directory = S_ISDIR(st.st_mode);
  info->is_regular = S_ISREG(st.st_mode);
  info->read_only = (st.st_mode & S_IWUSR) == 0;
  info->size = st.st_size;
  info->mtime = st.st_mtim.tv_sec;
  return 0;
}

bool path_exists(const char* path) {
  path_info info;
  return stat_path(path, &info) == 0;
}

int rename_path(const char* from, const char* to) {
  std::string a = resolve_path_case(from);
  std::string b = resolve_path_case(to);
  return ::rename(a.c_str(), b.c_str());
}

int rename_noreplace(const char* from, const char* to) {
  std::string a = resolve_path_case(from);
  std::string b = resolve_path_case(to);
  if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag: a hard link fails on an existing name
  // just as well.
  if (::link(a.c_str(), b.c_str()) != 0) return -1;
  return ::unlink(a.c_str());
}

int remove_file(const char* path) {
  std::string name = resolve_path_case(path);
  return ::unlink(name.c_str());
}

int make_directory(const char* path) {
  std::string name = resolve_path_case(path);
  return ::mkdir(name.c_str(), 0777);
}

int create_exclusive(const char* path, int permission) {
  if (path == nullptr || *path == '\0') {
    errno = ENOENT;
    return -1;
  }
  std::string name = resolve_path_case(path);
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permission);
  } while (fd == -1 && errno == EINTR);
  return fd;
}

int create_unique(const std::string& directory, const char* prefix, const char* suffix,
                  std::string* path_out) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string dir = resolve_path_case(directory.empty() ? std::string(".") : directory);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = dir + (prefix ? prefix : "");
    for (int i = 0; i < 8; ++i) name += kLetters[random_small() % (sizeof kLetters - 1)];
    name += suffix ? suffix : "";
    int fd;
    do {
      fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, perm_rw);
    } while (fd == -1 && errno == EINTR);
    if (fd != -1) {
      if (path_out) *path_out = name;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

int set_read_only(const char* path, bool read_only) {
  std::string name = resolve_path_case(path);
  struct stat st;
  if (::stat(name.c_str(), &st) != 0) return -1;
  mode_t mode = st.st_mode & 07777;
  if (read_only) {
    mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
  } else {
    // Writable for the owner, and for those who may read it as far as the
    // umask allows.
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode_t extra = 0;
    if (mode & S_IRGRP) extra |= S_IWGRP;
    if (mode & S_IROTH) extra |= S_IWOTH;
    mode |= S_IWUSR | (extra & ~mask);
  }
  return ::chmod(name.c_str(), mode);
}

int64_t free_disk_space(const char* path) {
  std::string name = resolve_path_case(path && *path ? path : ".");
  struct statvfs vfs;
  if (::statvfs(name.c_str(), &vfs) != 0) return -1;
  return static_cast<int64_t>(vfs.f_bavail) * static_cast<int64_t>(vfs.f_frsize);
}

std::FILE* stream_on_handle(int handle, const char* mode) { return ::fdopen(handle, mode); }

int stream_handle(std::FILE* stream) { return stream ? ::fileno(stream) : -1; }

}  // namespace platform
