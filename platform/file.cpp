#include "platform/file.h"

#include <fcntl.h>
#include <pthread.h>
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

// Share claims live in one claims file per user, never on the data files
// themselves: a peer's whole-file record lock (lockf to the end of the
// file) must not meet them. The file lies in a runtime directory only this
// user can write to, so every instance of the program (one user's) meets
// the same file; each process holds it open on one descriptor for the whole
// run and keeps all its claims there as open-file-description locks, which
// go with the process however it ends.
//
// A data file is known by its device and inode, hashed to a slot of
// kSlotBytes bytes in the claims file: kDenyBytes bytes that stand for read
// access, then as many for write access. A handle with read (write) access
// holds the read (write) bytes of its slot shared; a handle that denies
// reading (writing) holds one of those bytes exclusively. So a lock call
// alone both claims and checks: an access is refused while another process
// denies it, a deny while another process has that access, and two
// processes that deny the same access without having it each take a byte
// of their own. Two files whose slots collide can only refuse each other's
// opens, never admit a conflicting one. Between the handles of one process,
// which share the one descriptor, the sharing rule is checked on the file's
// exact identity in memory, and the process's locks on a slot stand for all
// of its handles on it.
constexpr int64_t kDenyBytes = 8;
constexpr int64_t kSlotBytes = 2 * kDenyBytes;
// Slots are numbered in 56 bits, so that collisions of files open at the
// same time are as good as impossible.
constexpr int kSlotBits = 56;

// A DOS lock never reaches this far; ranges that do are refused, so a
// length of "to the end" can never be asked for by mistake.
constexpr int64_t kLockLimit = int64_t{1} << 62;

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

// The directory of the claims file: $XDG_RUNTIME_DIR/ktr2-share when the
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

// What the handles of this process hold of one kind of access (read or
// write) on one slot: how many have the access, how many deny it, and the
// byte the deny is held on (-1 while nobody denies).
struct KindState {
  int access = 0;
  int deny = 0;
  int64_t deny_byte = -1;
};

struct SlotState {
  KindState kind[2];  // read, write
  bool empty() const { return !kind[0].access && !kind[0].deny && !kind[1].access && !kind[1].deny; }
};

// The same per data file, for the sharing rule between our own handles.
struct FileState {
  int access[2] = {0, 0};
  int deny[2] = {0, 0};
};

struct FileKey {
  uint64_t device, inode;
  bool operator==(const FileKey&) const = default;
};
struct FileKeyHash {
  size_t operator()(const FileKey& k) const { return std::hash<uint64_t>()(k.device * 0x9E3779B97F4A7C15ull ^ k.inode); }
};

// The share claim of one open data handle.
struct ShareClaim {
  FileKey file;
  uint64_t slot;
  bool access[2];
  bool deny[2];
};

struct Claims {
  int fd = -1;           // the claims file, or -1
  bool tried = false;    // the open was tried (and failed when fd is -1)
  std::unordered_map<int, ShareClaim> by_handle;
  std::unordered_map<uint64_t, SlotState> slots;
  std::unordered_map<FileKey, FileState, FileKeyHash> files;
};

std::mutex g_claims_mutex;
// Never destroyed: files are still opened and closed by at-exit handlers,
// which may run after the destructors of statics made late in the run.
Claims& claims() {
  static auto* c = new Claims;
  return *c;
}

// A child made by fork shares the parent's descriptor, and with it the
// parent's locks: it starts over with a descriptor of its own, holding no
// claims (the handles it inherited are the parent's to claim).
void forget_claims_in_child() {
  Claims& c = claims();
  if (c.fd >= 0) ::close(c.fd);
  c.fd = -1;
  c.tried = false;
  c.by_handle.clear();
  c.slots.clear();
  c.files.clear();
}

// The claims file's descriptor, opened on first use; -1 when there is none
// to be had (no runtime directory, a file that cannot be opened).
int claims_fd() {
  Claims& c = claims();
  if (c.tried) return c.fd;
  c.tried = true;
  const std::string& dir = runtime_dir();
  if (dir.empty()) return -1;
  static const bool registered = [] { return ::pthread_atfork(nullptr, nullptr, forget_claims_in_child) == 0; }();
  (void)registered;
  const std::string path = dir + "/claims";
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  } while (fd == -1 && errno == EINTR);
  struct stat st;
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())) {
    ::close(fd);
    fd = -1;
  }
  c.fd = fd;
  return fd;
}

uint64_t slot_of(const FileKey& k) {
  uint64_t x = k.device * 0x9E3779B97F4A7C15ull + k.inode;
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  x ^= x >> 31;
  return x >> (64 - kSlotBits);
}

int64_t kind_start(uint64_t slot, int kind) {
  return static_cast<int64_t>(slot) * kSlotBytes + kind * kDenyBytes;
}

// The lock calls that follow from what the process holds. Each returns 0,
// or -1 when another process's claim stands in the way (errno EAGAIN or
// EACCES) or the system failed otherwise.
//
// The access bytes of a kind, shared, around the process's deny byte.
int hold_access(int fd, int64_t start, const KindState& k, short type) {
  if (k.deny_byte < 0) return ofd_lock(fd, type, start, kDenyBytes);
  const int64_t j = k.deny_byte;
  if (j > 0 && ofd_lock(fd, type, start, j) != 0) return -1;
  if (j + 1 < kDenyBytes && ofd_lock(fd, type, start + j + 1, kDenyBytes - j - 1) != 0) {
    const int e = errno;
    if (type != F_UNLCK && j > 0) ofd_lock(fd, F_UNLCK, start, j);
    errno = e;
    return -1;
  }
  return 0;
}

// A deny of a kind: one of its bytes exclusively, the first that no other
// process holds, starting at a byte of the process's own so that
// instances seldom try the same one first.
int take_deny(int fd, int64_t start, KindState& k) {
  const int64_t first = static_cast<int64_t>(::getpid()) % kDenyBytes;
  for (int64_t i = 0; i < kDenyBytes; ++i) {
    const int64_t j = (first + i) % kDenyBytes;
    if (ofd_lock(fd, F_WRLCK, start + j, 1) == 0) {
      k.deny_byte = j;
      return 0;
    }
    if (errno != EAGAIN && errno != EACCES) return -1;
    // With the access held by this process, no byte can be had while
    // another process has the access too.
    if (k.access) break;
  }
  errno = EACCES;
  return -1;
}

// Gives back the deny byte: kept shared while the process still has the
// access, released otherwise.
void drop_deny(int fd, int64_t start, KindState& k) {
  if (k.deny_byte < 0) return;
  ofd_lock(fd, k.access ? F_RDLCK : F_UNLCK, start + k.deny_byte, 1);
  k.deny_byte = -1;
}

// Adds one handle's wishes of one kind to the slot; on failure the slot is
// as it was.
int add_kind(int fd, uint64_t slot, int kind, KindState& k, bool access, bool deny) {
  const int64_t start = kind_start(slot, kind);
  bool took_access = false;
  if (access && k.access == 0) {
    if (hold_access(fd, start, k, F_RDLCK) != 0) return -1;
    took_access = true;
  }
  if (access) ++k.access;
  if (deny && k.deny == 0 && take_deny(fd, start, k) != 0) {
    const int e = errno;
    if (access) --k.access;
    if (took_access) hold_access(fd, start, k, F_UNLCK);
    errno = e;
    return -1;
  }
  if (deny) ++k.deny;
  return 0;
}

// Takes one handle's part of one kind out of the slot.
void remove_kind(int fd, uint64_t slot, int kind, KindState& k, bool access, bool deny) {
  const int64_t start = kind_start(slot, kind);
  if (deny && --k.deny == 0) {
    drop_deny(fd, start, k);
  }
  if (access && --k.access == 0) hold_access(fd, start, k, F_UNLCK);
}

// True when a claim of both accesses and no deny is the only one of the
// process on its slot (the common open for reading and writing): then
// both kinds' bytes are one range, taken or given back in one call.
bool only_plain_access(const SlotState& slot) {
  for (const KindState& k : slot.kind)
    if (k.access != 0 || k.deny != 0 || k.deny_byte >= 0) return false;
  return true;
}

void remove_from_slot(Claims& c, const ShareClaim& claim, int kinds) {
  auto it = c.slots.find(claim.slot);
  if (it == c.slots.end()) return;
  SlotState& slot = it->second;
  if (kinds == 2 && claim.access[0] && claim.access[1] && !claim.deny[0] && !claim.deny[1] &&
      slot.kind[0].access == 1 && slot.kind[1].access == 1 && slot.kind[0].deny == 0 && slot.kind[1].deny == 0 &&
      slot.kind[0].deny_byte < 0 && slot.kind[1].deny_byte < 0) {
    ofd_lock(c.fd, F_UNLCK, kind_start(claim.slot, 0), kSlotBytes);
    c.slots.erase(it);
    return;
  }
  for (int kind = 0; kind < kinds; ++kind)
    remove_kind(c.fd, claim.slot, kind, it->second.kind[kind], claim.access[kind], claim.deny[kind]);
  if (it->second.empty()) c.slots.erase(it);
}

// Gives back the claim registered under `fd` (a handle closed, or one that
// a stream closed and the system handed out again).
void drop_claim_locked(int fd) {
  Claims& c = claims();
  auto it = c.by_handle.find(fd);
  if (it == c.by_handle.end()) return;
  const ShareClaim claim = it->second;
  c.by_handle.erase(it);
  auto f = c.files.find(claim.file);
  if (f != c.files.end()) {
    for (int kind = 0; kind < 2; ++kind) {
      f->second.access[kind] -= claim.access[kind];
      f->second.deny[kind] -= claim.deny[kind];
    }
    if (!f->second.access[0] && !f->second.access[1] && !f->second.deny[0] && !f->second.deny[1]) c.files.erase(f);
  }
  if (c.fd >= 0) remove_from_slot(c, claim, 2);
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

// Registers the share claims of a newly opened data handle, `st` its
// identity. 0 admitted, -1 with EACCES refused.
int register_share(int fd, const struct stat& st, bool want_read, bool want_write, bool deny_read,
                   bool deny_write) {
  std::lock_guard<std::mutex> guard(g_claims_mutex);
  Claims& c = claims();
  // A handle number that comes back from the system is free: whatever claim
  // was registered under it belonged to a handle closed by its stream.
  drop_claim_locked(fd);
  const int lfd = claims_fd();
  if (lfd < 0) return 0;  // nowhere to claim: admitted, as DOS without SHARE
  ShareClaim claim{{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}, 0,
                   {want_read, want_write}, {deny_read, deny_write}};
  claim.slot = slot_of(claim.file);
  // Our own handles of the same file, by the sharing rule.
  auto f = c.files.find(claim.file);
  if (f != c.files.end()) {
    for (int kind = 0; kind < 2; ++kind)
      if ((claim.access[kind] && f->second.deny[kind]) || (claim.deny[kind] && f->second.access[kind])) {
        errno = EACCES;
        return -1;
      }
  }
  // Other processes, through the locks. Two openers that each claim one
  // kind before the other refuses them both: they try again a few times.
  SlotState& slot = c.slots[claim.slot];
  bool admitted = false;
  for (int attempt = 0; attempt < 4 && !admitted; ++attempt) {
    if (want_read && want_write && !deny_read && !deny_write && only_plain_access(slot)) {
      if (ofd_lock(lfd, F_RDLCK, kind_start(claim.slot, 0), kSlotBytes) == 0) {
        slot.kind[0].access = slot.kind[1].access = 1;
        admitted = true;
        break;
      }
      if (errno != EAGAIN && errno != EACCES) {
        admitted = true;
        claim.access[0] = claim.deny[0] = claim.access[1] = claim.deny[1] = false;
        break;
      }
    } else if (add_kind(lfd, claim.slot, 0, slot.kind[0], want_read, deny_read) != 0) {
      if (errno != EAGAIN && errno != EACCES) {
        admitted = true;  // a file system that cannot lock: as DOS without SHARE
        claim.access[0] = claim.deny[0] = claim.access[1] = claim.deny[1] = false;
        break;
      }
    } else if (add_kind(lfd, claim.slot, 1, slot.kind[1], want_write, deny_write) != 0) {
      const int e = errno;
      remove_kind(lfd, claim.slot, 0, slot.kind[0], want_read, deny_read);
      if (e != EAGAIN && e != EACCES) {
        admitted = true;
        claim.access[0] = claim.deny[0] = claim.access[1] = claim.deny[1] = false;
        break;
      }
    } else {
      admitted = true;
      break;
    }
    // The claim in the way may be one half of another opener's, about to
    // be given back as it is refused in turn.
    if (attempt < 3) short_sleep_ms(1 + static_cast<long>(random_small() % 4));
  }
  if (!admitted) {
    if (slot.empty()) c.slots.erase(claim.slot);
    errno = EACCES;
    return -1;
  }
  if (slot.empty()) c.slots.erase(claim.slot);
  FileState& file = c.files[claim.file];
  for (int kind = 0; kind < 2; ++kind) {
    file.access[kind] += claim.access[kind];
    file.deny[kind] += claim.deny[kind];
  }
  c.by_handle.emplace(fd, claim);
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

int sys_open(const char* name, int flags, int permission) {
  int fd;
  do {
    fd = ::open(name, flags, permission);
  } while (fd == -1 && errno == EINTR);
  return fd;
}

// Opens a file by the case rule (path_case.h): the name as given when it is
// there (one call, the common case); else the spelling of an existing file
// that differs only in case; else, when creating, the name as given. An
// exclusive create counts a file of any spelling as existing.
int open_any_case(const char* path, int flags, int permission) {
  if (flags & O_EXCL) return sys_open(resolve_path_case(path).c_str(), flags, permission);
  int fd = sys_open(path, flags & ~O_CREAT, permission);
  if (fd >= 0 || (errno != ENOENT && errno != ENOTDIR)) return fd;
  const int e = errno;
  const std::string name = resolve_path_case(path);
  if (name == path && !(flags & O_CREAT)) {
    errno = e;
    return -1;
  }
  return sys_open(name.c_str(), flags, permission);
}

void fill_path_info(const struct stat& st, path_info* info) {
  *info = path_info{};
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
}

}  // namespace

bool is_access_denied(int error) { return error == EACCES; }

// ENODEV: no open of ours fails with it otherwise (a device that is missing
// is no plain file either).
bool is_not_plain_file(int error) { return error == ENODEV; }

int open_file(const char* path, int access, int share, int permission) {
  return open_file(path, access, share, permission, nullptr);
}

int open_file(const char* path, int access, int share, int permission, path_info* info) {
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

  const bool plain_only = (access & open_plain) != 0;
  int fd;
  if (plain_only) {
    // Looked at before the open, so a device is never opened at all; the
    // open itself does not wait for a FIFO's writer, and what it opened is
    // looked at again (the name may have changed in between).
    const std::string name = resolve_path_case(path);
    struct stat before;
    if (::stat(name.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
      errno = ENODEV;
      return -1;
    }
    flags |= O_NONBLOCK;
    fd = sys_open(name.c_str(), flags | sys_access, permission);
    if (fd == -1 && acc == open_wronly && errno == EACCES) fd = sys_open(name.c_str(), flags | O_WRONLY, permission);
  } else {
    fd = open_any_case(path, flags | sys_access, permission);
    if (fd == -1 && acc == open_wronly && errno == EACCES) fd = open_any_case(path, flags | O_WRONLY, permission);
  }
  if (fd == -1) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const int e = errno;
    ::close(fd);
    errno = plain_only ? ENODEV : e;
    return -1;
  }
  if (plain_only && !S_ISREG(st.st_mode)) {
    ::close(fd);
    errno = ENODEV;
    return -1;
  }
  // Reads and writes wait as usual again; a plain file never waits, with
  // the flag or without it.
  if ((nowait || plain_only) && !S_ISREG(st.st_mode)) {
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl == -1 || ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK) == -1) {
      const int e = errno;
      ::close(fd);
      errno = e;
      return -1;
    }
  }
  if (register_share(fd, st, want_read, want_write, deny_read, deny_write) != 0) {
    ::close(fd);
    errno = EACCES;
    return -1;
  }
  // Like O_TRUNC, cutting means nothing for devices and fifos (a printer
  // opened for writing is no error).
  if ((access & open_trunc) && S_ISREG(st.st_mode) && ::ftruncate(fd, 0) != 0) {
    int e = errno;
    unregister_share(fd);
    ::close(fd);
    errno = e;
    return -1;
  }
  if (info) fill_path_info(st, info);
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
  auto look = [&](const char* name, struct stat* st) { return follow ? ::stat(name, st) : ::lstat(name, st); };
  struct stat st;
  // The name as given first: only a name that is not there needs the case
  // rule's search.
  if (look(path, &st) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return -1;
    const int e = errno;
    const std::string name = resolve_path_case(path);
    if (name == path) {
      errno = e;
      return -1;
    }
    if (look(name.c_str(), &st) != 0) return -1;
  }
  fill_path_info(st, info);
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
