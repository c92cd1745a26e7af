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
#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/path_case.h"

namespace platform {

namespace {

// Share claims live in a lock file of our own per data file, never on the
// data file itself: a peer's whole-file record lock (lockf to the end of the
// file) must not meet them. The lock file is named by the data file's device
// and inode, in a runtime directory only this user can write to, so every
// instance of the program (one user's) meets the same file whatever path it
// opened the data file by. Byte kGuard of a lock file holds a shared lock
// for as long as a handle uses it; whoever can take it exclusively is the
// last user and may delete the file.
constexpr int64_t kAccessRead = 0;
constexpr int64_t kAccessWrite = 1;
constexpr int64_t kDenyRead = 2;
constexpr int64_t kDenyWrite = 3;
constexpr int64_t kShareBytes = 4;
constexpr int64_t kGuard = 8;

// A DOS lock never reaches this far; ranges that do are refused, so a
// length of "to the end" can never be asked for by mistake.
constexpr int64_t kLockLimit = int64_t{1} << 62;

int ofd_lock(int fd, short type, int64_t offset, int64_t length, bool wait = false) {
  struct flock fl = {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = length;
  int r;
  do {
    r = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &fl);
  } while (r == -1 && errno == EINTR);
  return r;
}

// 1 when another open file description (a handle of ours, here or in
// another instance) holds a share claim on the byte; 0 when not; -1 when
// the system cannot tell.
int share_byte_claimed(int fd, int64_t offset) {
  struct flock fl = {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = offset;
  fl.l_len = 1;
  if (::fcntl(fd, F_OFD_GETLK, &fl) == -1) return -1;
  return fl.l_type == F_UNLCK ? 0 : 1;
}

// The directory of the lock files: $XDG_RUNTIME_DIR/ktr2-share when the
// session has a runtime directory, else /tmp/ktr2-<uid>; made 0700 when
// missing and used only when it is a real directory of ours that nobody
// else can write to. Empty when there is none (no claims are made then).
const std::string& runtime_dir() {
  static const std::string dir = [] {
    auto usable = [](const std::string& path, bool create) {
      if (create) ::mkdir(path.c_str(), 0700);
      struct stat st;
      return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
             (st.st_mode & 077) == 0;
    };
    const char* xdg = ::getenv("XDG_RUNTIME_DIR");
    if (xdg && *xdg == '/') {
      std::string base = xdg;
      struct stat st;
      if (::stat(base.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid()) {
        std::string d = base + "/ktr2-share";
        if (usable(d, true)) return d;
      }
    }
    std::string d = "/tmp/ktr2-" + std::to_string(static_cast<unsigned long>(::geteuid()));
    return usable(d, true) ? d : std::string();
  }();
  return dir;
}

// The share lock of one open data file: its lock file's handle.
struct ShareClaim {
  int lock_fd = -1;
  std::string lock_path;
};

std::mutex g_claims_mutex;
// Never destroyed: files are still opened and closed by at-exit handlers,
// which may run after the destructors of statics made late in the run.
std::unordered_map<int, ShareClaim>& claims() {
  static auto* m = new std::unordered_map<int, ShareClaim>;
  return *m;
}

// Opens (creating it when missing) the lock file of the data file open as
// `fd` and takes the guard byte shared. -1 when there is no lock file to be
// had (no runtime directory, a file system that cannot lock).
int open_lock_file(int fd, std::string* path_out) {
  const std::string& dir = runtime_dir();
  if (dir.empty()) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0) return -1;
  char name[64];
  std::snprintf(name, sizeof name, "/%llx-%llx.lck", static_cast<unsigned long long>(st.st_dev),
                static_cast<unsigned long long>(st.st_ino));
  std::string path = dir + name;
  for (int attempt = 0; attempt < 100; ++attempt) {
    int lfd;
    do {
      lfd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (lfd == -1 && errno == EINTR);
    if (lfd == -1) return -1;
    if (ofd_lock(lfd, F_RDLCK, kGuard, 1, true) != 0) {
      ::close(lfd);
      return -1;
    }
    // The last user of the file may have deleted it between our open and
    // our guard: then the name is another file's now, or nobody's.
    struct stat a, b;
    if (::fstat(lfd, &a) == 0 && ::stat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
        a.st_ino == b.st_ino) {
      *path_out = path;
      return lfd;
    }
    ::close(lfd);
  }
  return -1;
}

// Gives a lock file back; deletes it when no handle of any instance uses it.
void release_lock_file(ShareClaim& c) {
  if (c.lock_fd < 0) return;
  if (ofd_lock(c.lock_fd, F_WRLCK, kGuard, 1) == 0) ::unlink(c.lock_path.c_str());
  ::close(c.lock_fd);
  c.lock_fd = -1;
}

// Handles whose claim is still registered but that were closed by a stream
// (fclose) or reused: their lock files go.
void drop_claim_locked(int fd) {
  auto& m = claims();
  auto it = m.find(fd);
  if (it == m.end()) return;
  release_lock_file(it->second);
  m.erase(it);
}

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

// Claims the share bytes in the lock file `lfd` and checks the claims of
// the others. Both claims being made before either is checked means two
// conflicting openers can never both pass; at worst both fail and try again.
// Returns 0 when admitted, -1 with EACCES when refused.
int claim_share(int lfd, bool want_read, bool want_write, bool deny_read, bool deny_write) {
  for (int attempt = 0; attempt < 4; ++attempt) {
    const int64_t mine[4] = {want_read ? kAccessRead : -1, want_write ? kAccessWrite : -1,
                             deny_read ? kDenyRead : -1, deny_write ? kDenyWrite : -1};
    for (int64_t byte : mine) {
      if (byte < 0) continue;
      // Only claims of our own are ever taken there, and they are all shared.
      if (ofd_lock(lfd, F_RDLCK, byte, 1) != 0 && errno != EAGAIN && errno != EACCES) return 0;
    }
    int conflict = 0;
    auto check = [&](bool wanted, int64_t byte) {
      if (!wanted || conflict) return;
      if (share_byte_claimed(lfd, byte) == 1) conflict = 1;
    };
    check(want_read, kDenyRead);
    check(want_write, kDenyWrite);
    check(deny_read, kAccessRead);
    check(deny_write, kAccessWrite);
    if (!conflict) return 0;
    ofd_lock(lfd, F_UNLCK, 0, kShareBytes);
    if (attempt < 3) short_sleep_ms(1 + static_cast<long>(random_small() % 4));
  }
  errno = EACCES;
  return -1;
}

// Registers the share claims of a newly opened data handle. 0 admitted,
// -1 with EACCES refused.
int register_share(int fd, bool want_read, bool want_write, bool deny_read, bool deny_write) {
  std::lock_guard<std::mutex> guard(g_claims_mutex);
  // A handle number that comes back from the system is free: whatever claim
  // was registered under it belonged to a handle closed by its stream.
  drop_claim_locked(fd);
  ShareClaim c;
  c.lock_fd = open_lock_file(fd, &c.lock_path);
  if (c.lock_fd < 0) return 0;  // nowhere to claim: admitted, as DOS without SHARE
  if (claim_share(c.lock_fd, want_read, want_write, deny_read, deny_write) != 0) {
    release_lock_file(c);
    errno = EACCES;
    return -1;
  }
  claims().emplace(fd, std::move(c));
  return 0;
}

void unregister_share(int fd) {
  std::lock_guard<std::mutex> guard(g_claims_mutex);
  drop_claim_locked(fd);
}

// Streams made by stream_on_handle close through here, so that fclose gives
// back the share claims with the handle. The cookie is the handle itself
// (nothing to allocate, so nothing is left over by a process that ends with
// a stream open).
int cookie_fd(void* c) { return static_cast<int>(reinterpret_cast<intptr_t>(c)); }

ssize_t cookie_read(void* c, char* buf, size_t n) {
  ssize_t r;
  do {
    r = ::read(cookie_fd(c), buf, n);
  } while (r == -1 && errno == EINTR);
  return r;
}

ssize_t cookie_write(void* c, const char* buf, size_t n) {
  ssize_t r;
  do {
    r = ::write(cookie_fd(c), buf, n);
  } while (r == -1 && errno == EINTR);
  return r == -1 ? 0 : r;  // 0 tells the stream the write failed; errno stays
}

int cookie_seek(void* c, off64_t* pos, int whence) {
  off64_t r = ::lseek64(cookie_fd(c), *pos, whence);
  if (r == -1) return -1;
  *pos = r;
  return 0;
}

int cookie_close(void* c);

std::mutex g_streams_mutex;
std::unordered_map<std::FILE*, int>& streams() {
  static auto* m = new std::unordered_map<std::FILE*, int>;  // never destroyed, as claims()
  return *m;
}

int cookie_close(void* c) {
  int fd = cookie_fd(c);
  {
    std::lock_guard<std::mutex> guard(g_streams_mutex);
    auto& m = streams();
    for (auto it = m.begin(); it != m.end(); ++it)
      if (it->second == fd) {
        m.erase(it);
        break;
      }
  }
  return close_file(fd);
}

// Writes all count bytes, resuming interrupted and partial writes, at the
// position (offset -1) or at offset. The count written, short only when the
// disk is full or another error stopped it; -1 when nothing was written.
int64_t write_all(int fd, const void* buffer, size_t count, int64_t offset) {
  const char* p = static_cast<const char*>(buffer);
  size_t done = 0;
  while (done < count) {
    ssize_t r = offset < 0 ? ::write(fd, p + done, count - done)
                           : ::pwrite(fd, p + done, count - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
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

bool handle_writable(int fd) {
  int fl = ::fcntl(fd, F_GETFL);
  if (fl == -1) return false;
  int acc = fl & O_ACCMODE;
  return acc == O_WRONLY || acc == O_RDWR;
}

bool valid_range(int64_t offset, int64_t length) {
  return offset >= 0 && length >= 1 && offset < kLockLimit && length <= kLockLimit - offset;
}

}  // namespace

bool is_access_denied(int error) { return error == EACCES; }

// ENODEV: no open of ours fails with it otherwise (a device that is missing
// is no plain file either).
bool is_not_plain_file(int error) { return error == ENODEV; }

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
  // A write-only open reads as well where the file allows it, so that its
  // region locks can be shared ones when asked on a read-only view.
  int sys_access = acc == open_rdonly ? O_RDONLY : O_RDWR;
  const bool nowait = (access & open_nowait) != 0;
  if (nowait) {
    flags |= O_NONBLOCK | O_NOCTTY;
    if (acc == open_wronly) sys_access = O_WRONLY;
  }

  std::string name = resolve_path_case(path);
  const bool plain_only = (access & open_plain) != 0;
  if (plain_only) {
    // Looked at before the open, so a device is never opened at all; the
    // open itself does not wait for a FIFO's writer, and what it opened is
    // looked at again (the name may have changed in between).
    struct stat before;
    if (::stat(name.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
      errno = ENODEV;
      return -1;
    }
    flags |= O_NONBLOCK;
  }
  int fd;
  do {
    fd = ::open(name.c_str(), flags | sys_access, permission);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1 && acc == open_wronly && errno == EACCES) {
    do {
      fd = ::open(name.c_str(), flags | O_WRONLY, permission);
    } while (fd == -1 && errno == EINTR);
  }
  if (fd == -1) return -1;
  if (nowait) {
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl == -1 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == -1) {
      const int e = errno;
      ::close(fd);
      errno = e;
      return -1;
    }
  }
  if (plain_only) {
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
      ::close(fd);
      errno = ENODEV;
      return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  }

  if (register_share(fd, want_read, want_write, deny_read, deny_write) != 0) {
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
    unregister_share(fd);
    ::close(fd);
    errno = e;
    return -1;
  }
  return fd;
}

int close_file(int handle) {
  unregister_share(handle);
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
  return write_all(handle, buffer, count, -1);
}

int64_t seek_file(int handle, int64_t offset, int origin) {
  return ::lseek(handle, static_cast<off_t>(offset), origin);
}

int64_t handle_length(int handle) {
  struct stat st;
  if (::fstat(handle, &st) != 0) return -1;
  return st.st_size;
}

int64_t next_data_offset(int handle, int64_t offset) {
  const off_t at = ::lseek(handle, static_cast<off_t>(offset), SEEK_DATA);
  if (at >= 0) return at;
  return errno == ENXIO ? -1 : offset;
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

namespace {

int describe_path(const char* path, path_info* info, bool follow) {
  *info = path_info{};
  if (path == nullptr || *path == '\0') {
    errno = ENOENT;
    return -1;
  }
  std::string name = resolve_path_case(path);
  struct stat st;
  if ((follow ? ::stat(name.c_str(), &st) : ::lstat(name.c_str(), &st)) != 0) return -1;
  info->exists = true;
  info->is_directory = S_ISDIR(st.st_mode);
  info->is_regular = S_ISREG(st.st_mode);
  info->is_link = S_ISLNK(st.st_mode);
  info->read_only = (st.st_mode & S_IWUSR) == 0;
  info->size = st.st_size;
  info->mtime = st.st_mtim.tv_sec;
  info->mtime_nsec = st.st_mtim.tv_nsec;
  info->ctime = st.st_ctim.tv_sec;
  info->ctime_nsec = st.st_ctim.tv_nsec;
  info->device = static_cast<uint64_t>(st.st_dev);
  info->inode = static_cast<uint64_t>(st.st_ino);
  return 0;
}

}  // namespace

int stat_path(const char* path, path_info* info) { return describe_path(path, info, true); }

int lstat_path(const char* path, path_info* info) { return describe_path(path, info, false); }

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
  return create_unique(directory, prefix, suffix, path_out, perm_rw);
}

int create_unique(const std::string& directory, const char* prefix, const char* suffix,
                  std::string* path_out, int permission) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string dir = resolve_path_case(directory.empty() ? std::string(".") : directory);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = dir + (prefix ? prefix : "");
    for (int i = 0; i < 8; ++i) name += kLetters[random_small() % (sizeof kLetters - 1)];
    name += suffix ? suffix : "";
    int fd;
    do {
      fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, permission);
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

int link_path(const char* from, const char* to) {
  std::string a = resolve_path_case(from);
  std::string b = resolve_path_case(to);
  return ::link(a.c_str(), b.c_str());
}

int commit_directory(const char* path) {
  std::string name = resolve_path_case(path && *path ? path : ".");
  int fd;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd == -1 && errno == EINTR);
  if (fd == -1) return -1;
  const int r = ::fsync(fd);
  ::close(fd);
  return r;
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

std::FILE* stream_on_handle(int handle, const char* mode) {
  if (handle < 0 || ::fcntl(handle, F_GETFD) == -1) {
    errno = EBADF;
    return nullptr;
  }
  cookie_io_functions_t io = {cookie_read, cookie_write, cookie_seek, cookie_close};
  std::FILE* f = ::fopencookie(reinterpret_cast<void*>(static_cast<intptr_t>(handle)), mode, io);
  if (f == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(g_streams_mutex);
  streams()[f] = handle;
  return f;
}

int stream_handle(std::FILE* stream) {
  if (stream == nullptr) return -1;
  std::lock_guard<std::mutex> guard(g_streams_mutex);
  auto it = streams().find(stream);
  if (it != streams().end()) return it->second;
  return ::fileno(stream);
}

int64_t read_file_at(int handle, void* buffer, size_t count, int64_t offset) {
  ssize_t r;
  do {
    r = ::pread(handle, buffer, count, static_cast<off_t>(offset));
  } while (r == -1 && errno == EINTR);
  return r;
}

int64_t write_file_at(int handle, const void* buffer, size_t count, int64_t offset) {
  return write_all(handle, buffer, count, offset < 0 ? 0 : offset);
}

std::string share_lock_directory() { return runtime_dir(); }

}  // namespace platform
