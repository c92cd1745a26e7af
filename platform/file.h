// The file services of the system: open with a DOS share mode, read, write,
// seek, size, byte-range locks, file times, rename, delete, exclusive create
// and free disk space, on native (slash-separated) paths.
//
// What a caller must look at is [[nodiscard]]; close_file and unlock_region
// are not (see kfile.h), nor the deletes and directory makes that callers
// use as "gone" and "there" whatever they report.
//
// Message bases are shared with tossers and BBS programs that run at the same
// time, so two things here must be exact:
//  - A region lock is a non-blocking open-file-description lock (fcntl
//    F_OFD_SETLK) on exactly the bytes asked for. Such locks conflict with the
//    classic POSIX record locks (F_SETLK, lockf) that other Linux FidoNet
//    programs take, and with the region locks of another handle of our own.
//  - A share mode (deny none / read / write / all) is honoured between every
//    handle this program opens, in this process or another instance run by
//    the same user. The claims are open-file-description locks on byte
//    ranges of one claims file per user, never on the data file: a peer's
//    whole-file record lock (lockf(fd, F_LOCK, 0)) on a message base works
//    while we have it open, and only our region locks meet theirs. A data
//    file's claims lie at a slot of the claims file hashed from its device
//    and inode, so every instance meets them whatever path it opened the
//    file by; two files whose slots collide can only refuse each other's
//    opens (a busy file, retried), never admit a conflicting one. Each
//    process keeps the file open on one descriptor for its whole run, so an
//    open costs no file of its own: the open, one fstat and a lock call,
//    and a close a lock call and the close. The claims file is "claims" in
//    the runtime directory $XDG_RUNTIME_DIR/ktr2-share, or /tmp/ktr2-<uid>
//    when the session has none; the directory is made with mode 0700 and
//    used only when it is a real directory owned by the user that nobody
//    else can write to (root and users alike; instances of one user must
//    agree on XDG_RUNTIME_DIR). Where no such directory can be had, every
//    open is admitted, as DOS without SHARE. An open that a share mode
//    refuses fails with errno EACCES ("access denied"), the one error the
//    drivers retry an open on.
//
// Every function that takes a path looks the name up without regard to case
// first (see path_case.h): an existing file is found however its name is
// spelled, a new one is created as spelled. Paths are native here; the
// conversion of DOS-style paths happens above (foundation/util/paths.h).
//
// Errors are reported C-library style: the result says failure (-1, unless
// stated otherwise) and errno holds the reason. Every handle is close-on-exec,
// so the programs we start never inherit our files or our locks.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace platform {

// ---- open flags -------------------------------------------------------------
// Access: exactly one of the first three, plus any of the others.
inline constexpr int open_rdonly = 0x0000;
inline constexpr int open_wronly = 0x0001;
inline constexpr int open_rdwr = 0x0002;
inline constexpr int open_access_mask = 0x0003;
inline constexpr int open_append = 0x0008;    // every write goes to the end
inline constexpr int open_creat = 0x0100;     // create when missing
inline constexpr int open_trunc = 0x0200;     // cut to 0 once the share check passed
inline constexpr int open_excl = 0x0400;      // with open_creat: fail when it exists
inline constexpr int open_nofollow = 0x0800;  // a symbolic link as last part fails
// The open itself never waits: a FIFO that no program reads fails with
// ENXIO instead of blocking until one does. Later writes wait as usual, and
// a write-only handle then writes only (never opened for reading too), so
// a FIFO stays without a reader of ours and a terminal device does not
// become the controlling terminal.
inline constexpr int open_nowait = 0x1000;
// Only a plain file opens: a device, FIFO, socket or directory fails with
// the error is_not_plain_file tells, without waiting for a FIFO's writer and
// without reading a device (which may never end).
inline constexpr int open_plain = 0x2000;
// The share claim of another handle that the caller holds open covers this
// one, so the open makes no claim of its own and costs no lock calls: for
// the other files of a message base whose first file is opened first with
// the same share mode, held open for as long, and always opened with them
// by every opener of the base (another instance meets its claim there).
inline constexpr int open_claim_covered = 0x10000;
// Text and binary mode make no difference to a handle; they are accepted so
// that callers can say what they mean. (Streams read in text mode drop the CR
// of CR LF and stop at ^Z: see foundation/util/kfile.h.)
inline constexpr int open_binary = 0x8000;
inline constexpr int open_text = 0x4000;

// ---- share modes (the DOS numbers, as configurations store them) -------------
// Only bits 4-6 are read, as in a DOS open mode; 0x50, 0x60 and 0x70 there
// are no share mode and make the open fail with EINVAL.
inline constexpr int share_compat = 0x00;      // treated as deny none
inline constexpr int share_deny_all = 0x10;    // deny read and write
inline constexpr int share_deny_write = 0x20;
inline constexpr int share_deny_read = 0x30;
inline constexpr int share_deny_none = 0x40;

// ---- permissions of a created file (the umask still applies) -----------------
inline constexpr int perm_read = 0444;
inline constexpr int perm_write = 0222;
inline constexpr int perm_rw = 0666;  // "read and write permission"
// A file created without write permission is the DOS read-only file.

// True for the errno of an open refused by a share mode or by permissions
// (the error the drivers retry an open on).
bool is_access_denied(int error);

// True for the errno of an open with open_plain that met something other
// than a plain file.
bool is_not_plain_file(int error);

// Opens `path` with `access` flags, `share` mode and, when it creates the
// file, `permission`. Returns the handle, or -1 with errno set: EACCES when a
// handle open elsewhere denies the access asked for, or this share mode
// denies an access another handle holds. Truncation happens only after the
// share check passed, so a refused open never cuts the file.
[[nodiscard]] int open_file(const char* path, int access, int share, int permission);

struct path_info;
// The same, and what the open handle names (as stat_path would describe
// it) into *info, at no further cost.
int open_file(const char* path, int access, int share, int permission, path_info* info);

// Closes a handle from open_file; its locks and its share mode go with it.
// 0, or -1 with errno.
int close_file(int handle);

// Reads at most count bytes at the position: the count read (0 at the end),
// or -1.
[[nodiscard]] int64_t read_file(int handle, void* buffer, size_t count);

// Reads at most count bytes at `offset` without moving the position (one
// system call): the count read (short only at the end), or -1.
[[nodiscard]] int64_t read_file_at(int handle, void* buffer, size_t count, int64_t offset);

// Writes count bytes at `offset` without moving the position; results as
// write_file.
[[nodiscard]] int64_t write_file_at(int handle, const void* buffer, size_t count, int64_t offset);

// Writes count bytes at the position (interrupted writes are resumed). The
// count written, which is less than count only when the disk is full or
// another error stopped it (errno says why); -1 when nothing was written.
[[nodiscard]] int64_t write_file(int handle, const void* buffer, size_t count);

// Moves the position (origin SEEK_SET, SEEK_CUR or SEEK_END); the new
// position or -1.
int64_t seek_file(int handle, int64_t offset, int origin);

// The length of the open file, or -1. The position is not moved.
int64_t handle_length(int handle);

// Sets the length (cuts, or extends with zeros); 0 or -1.
[[nodiscard]] int truncate_file(int handle, int64_t length);

// The offset of the first byte at or after `offset` that the file system
// keeps as data rather than as a hole: `offset` itself where it cannot tell;
// -1 when only a hole is left up to the end.
int64_t next_data_offset(int handle, int64_t offset);

// Writes the file's data through to the disk; 0 or -1.
[[nodiscard]] int commit_file(int handle);

// Locks `length` bytes at `offset` at once or fails (never waits): 0, or -1
// with errno EAGAIN (or EACCES) while another handle or another program holds
// a lock that overlaps. A handle open for writing takes an exclusive lock; a
// read-only one a shared lock, which still excludes every writer's lock.
// A length below 1, or a range that reaches the reserved share region, is
// EINVAL: a DOS lock never means "to the end of the file".
[[nodiscard]] int lock_region(int handle, int64_t offset, int64_t length);

// Releases bytes locked by this handle; 0 or -1. Releasing bytes that are not
// locked is not an error.
int unlock_region(int handle, int64_t offset, int64_t length);

// Tests, without taking anything, whether a lock on the range would be
// refused now (used by tests and diagnostics): 1 refused, 0 free, -1 error.
int region_is_locked(int handle, int64_t offset, int64_t length);

// The last-write time of an open file / of a path (seconds since 1970, UTC);
// 0 or -1.
int handle_mtime(int handle, int64_t* seconds);
int path_mtime(const char* path, int64_t* seconds);
// Sets the last-write (and access) time of an open file; 0 or -1.
[[nodiscard]] int set_handle_mtime(int handle, int64_t seconds);

// Local wall-clock seconds of a UTC count: the count that, read as if it were
// UTC, shows the local date and time (what DOS stamps store).
int64_t utc_to_local_seconds(int64_t utc_seconds);
// The inverse, through the local zone rules (-1 when it cannot be done).
int64_t local_to_utc_seconds(int64_t local_seconds);

// What a path names, following symbolic links (stat_path) or not
// (lstat_path).
struct path_info {
  bool exists = false;
  bool is_directory = false;
  bool is_regular = false;  // a plain file (not a device, fifo or socket)
  bool read_only = false;   // no write permission for its owner
  int64_t size = 0;
  int64_t mtime = 0;        // UTC seconds
  int64_t mtime_nsec = 0;   // and the nanoseconds within that second
  int64_t ctime = 0;        // the last change of the file or its inode, UTC
  int64_t ctime_nsec = 0;   // seconds and nanoseconds (nobody can set it)
  bool is_link = false;     // lstat_path only: the name is a symbolic link
  uint64_t device = 0;      // with inode: the file's identity, whatever its name
  uint64_t inode = 0;
};
// Fills info (exists false and -1 with errno when the path names nothing).
int stat_path(const char* path, path_info* info);
// The same for the name itself: a symbolic link is described, not followed.
int lstat_path(const char* path, path_info* info);

// True when the path exists (a dangling link does not).
bool path_exists(const char* path);

// Renames from to to, replacing an existing `to` (atomically); 0 or -1.
[[nodiscard]] int rename_path(const char* from, const char* to);
// Renames only when `to` does not exist (EEXIST otherwise); 0 or -1.
[[nodiscard]] int rename_noreplace(const char* from, const char* to);

// Deletes a file (not a directory); 0 or -1.
int remove_file(const char* path);

// Creates a directory (permission 0777 less the umask); 0 or -1.
int make_directory(const char* path);

// Creates a new file exclusively (O_CREAT|O_EXCL|O_NOFOLLOW, read and write,
// deny none): fails with EEXIST when the name exists in any form, a symbolic
// link included. The handle or -1.
[[nodiscard]] int create_exclusive(const char* path, int permission);

// Creates and opens a file with a new unique name in `directory` (which must
// exist), made of prefix, random letters and suffix, exclusively as
// create_exclusive does, with read and write permission (less the umask), so
// that it can be renamed into place for the tossers to read. Stores the full
// path in *path_out. The handle or -1.
int create_unique(const std::string& directory, const char* prefix, const char* suffix,
                  std::string* path_out);
// The same with the permission of the new file (less the umask), e.g. 0600
// for a file that holds a secret.
int create_unique(const std::string& directory, const char* prefix, const char* suffix,
                  std::string* path_out, int permission);

// Makes `to` a second name of the file `from` (a hard link); fails with
// EEXIST when `to` exists. 0 or -1.
[[nodiscard]] int link_path(const char* from, const char* to);

// Writes the directory's entries through to the disk, so that a rename
// into it outlives a crash; 0 or -1.
[[nodiscard]] int commit_directory(const char* path);

// Sets or clears the read-only state (the owner's write permission, and the
// group's and others' where they had it); 0 or -1.
int set_read_only(const char* path, bool read_only);

// Free bytes for an unprivileged user on the file system that holds path,
// or -1.
int64_t free_disk_space(const char* path);

// A C stream over an open handle (mode as fopen takes it), or null. The
// stream owns the handle from then on: fclose closes both, and with them the
// handle's share mode and locks.
std::FILE* stream_on_handle(int handle, const char* mode);

// The handle under a stream, or -1.
int stream_handle(std::FILE* stream);

// The directory of the share-mode claims file (see the top of this file),
// or "" when there is none.
std::string share_lock_directory();

}  // namespace platform
