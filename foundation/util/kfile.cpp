/*
 * Opens files through the platform layer with a share mode and DOS-style paths, and runs either
 * direct handle calls or C stream calls on them. handle_ and stream_ may refer to the same open
 * file; closing the stream then closes both, so the two are cleared together. attach(), open() and
 * fopen() first release what was held. Outcomes go into status_, often through fail(), which takes
 * them from errno. fgets() also turns DOS text into plain lines, guided by text_mode_ and
 * text_ended_, while fsopen() repeats the opening steps for a bare stream and reports through
 * errno.
 */
#include "foundation/util/kfile.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <string>

#include "foundation/util/dates.h"
#include "foundation/util/paths.h"

namespace {

// The open flags of an fopen mode text; false for a mode that is not one.
bool mode_to_access(const char* mode, int* access, bool* text) {
  // The first letter picks the base access; '+', 'b' and 'x' count wherever they stand. "w+b"
  // gives read-write, create and truncate, with text false.
  if (mode == nullptr) return false;
  bool plus = std::strchr(mode, '+') != nullptr;
  *text = std::strchr(mode, 'b') == nullptr;
  int a;
  switch (mode[0]) {
    case 'r':
      a = plus ? platform::open_rdwr : platform::open_rdonly;
      break;
    case 'w':
      a = (plus ? platform::open_rdwr : platform::open_wronly) | platform::open_creat |
          platform::open_trunc;
      break;
    case 'a':
      a = (plus ? platform::open_rdwr : platform::open_wronly) | platform::open_creat |
          platform::open_append;
      break;
    default:
      return false;
  }
  if (std::strchr(mode, 'x') != nullptr) a |= platform::open_excl;
  *access = a;
  return true;
}

// The mode as the C library's fdopen takes it: 't' (DOS text) and 'x' (used
// at the open) are not its business.
std::string stream_mode(const char* mode) {
  // "at" becomes "a" and "w+bx" becomes "w+b"; the other characters keep their order.
  std::string out;
  for (const char* p = mode; *p; ++p) {
    if (*p != 't' && *p != 'x') out += *p;
  }
  return out;
}

}  // namespace

kfile::kfile() = default;

kfile::kfile(int handle) : handle_(handle), status_(0) {}

kfile::kfile(std::FILE* stream)
    : handle_(-1), stream_(stream), status_(0) {}

// The outcome stays in the object (isopen(), status()).
kfile::kfile(const char* path, int access, int share, int permission) {
  (void)open(path, access, share, permission);
}

kfile::kfile(const char* path, const char* mode, int share) { (void)fopen(path, mode, share); }

kfile::~kfile() { release(); }

int kfile::fail() {
  // Must run before any other call that could change errno.
  status_ = errno;
  return -1;
}

void kfile::release() {
  // The stream goes first because fclose() also closes the handle under it. Clearing handle_ then
  // keeps the second step from closing a number that may already belong to another file.
  if (stream_ != nullptr) {
    std::fclose(stream_);
    stream_ = nullptr;
    handle_ = -1;  // the stream closed the handle under it
  }
  if (handle_ != -1) {
    platform::close_file(handle_);
    handle_ = -1;
  }
  text_mode_ = false;
  text_ended_ = false;
}

// The old file is closed before the new handle is stored, so the handle passed in must not be the
// one already held.
void kfile::attach(int handle) {
  release();
  handle_ = handle;
  status_ = 0;
}

// handle_ stays -1 although the stream has a descriptor of its own, so handle calls such as lock()
// and commit() do not reach the file of an attached stream.
void kfile::attach(std::FILE* stream) {
  release();
  stream_ = stream;
  handle_ = -1;
  status_ = 0;
}

int kfile::open(const char* path, int access, int share, int permission) {
  release();
  if (path == nullptr) {
    status_ = ENOENT;
    return -1;
  }
  std::string name = native_path(path);
  int fd = platform::open_file(name.c_str(), access, share, permission);
  if (fd == -1) return fail();
  handle_ = fd;
  status_ = 0;
  return fd;
}

int kfile::open_with_stream(const char* path, int access, const char* mode, int share,
                            int permission) {
  if (open(path, access, share, permission) == -1) return -1;
  if (fdopen(mode) == nullptr) {
    // Closed through the platform call, not close(), which would put its own outcome in place of
    // the fdopen() failure.
    int e = status_;
    platform::close_file(handle_);
    handle_ = -1;
    status_ = e;
    return -1;
  }
  return handle_;
}

int kfile::close() {
  // A stream over the handle goes with it: left behind, it would later flush
  // its buffer into, and close, whatever file reuses the handle's number.
  if (stream_ != nullptr) return fclose() == 0 ? 0 : -1;
  if (handle_ == -1) {
    status_ = EBADF;
    return -1;
  }
  int r = platform::close_file(handle_);
  // The handle is given up even when closing fails, so the destructor does not close the number a
  // second time.
  handle_ = -1;
  if (r != 0) return fail();
  status_ = 0;
  return 0;
}

// The handle calls go past the buffer of a stream over the same handle: bytes given to fwrite()
// and not yet flushed are not in the file for them.
int32_t kfile::read(void* buffer, uint32_t count) {
  int64_t r = platform::read_file(handle_, buffer, count);
  if (r == -1) return fail();
  status_ = 0;
  return static_cast<int32_t>(r);
}

int32_t kfile::write(const void* buffer, uint32_t count) {
  int64_t r = platform::write_file(handle_, buffer, count);
  if (r == -1) return fail();
  // A short count comes with the errno that stopped the write.
  status_ = r < static_cast<int64_t>(count) ? errno : 0;
  return static_cast<int32_t>(r);
}

int64_t kfile::tell() {
  int64_t r = platform::seek_file(handle_, 0, SEEK_CUR);
  if (r == -1) return fail();
  status_ = 0;
  return r;
}

int64_t kfile::lseek(int64_t offset, int origin) {
  int64_t r = platform::seek_file(handle_, offset, origin);
  if (r == -1) return fail();
  status_ = 0;
  return r;
}

int64_t kfile::filelength() {
  int64_t r = file_length(handle_);
  if (r == -1) return fail();
  status_ = 0;
  return r;
}

int kfile::eof() {
  // A position equal to the length is the end, so an empty file gives 1 at once. A failed seek
  // skips the length call, which leaves the errno of the seek for fail().
  int64_t pos = platform::seek_file(handle_, 0, SEEK_CUR);
  int64_t len = pos == -1 ? -1 : platform::handle_length(handle_);
  if (len == -1) return fail();
  status_ = 0;
  return pos >= len ? 1 : 0;
}

int kfile::chsize(int64_t length) {
  if (platform::truncate_file(handle_, length) != 0) return fail();
  status_ = 0;
  return 0;
}

int kfile::lock(int64_t offset, int64_t length) {
  if (platform::lock_region(handle_, offset, length) != 0) return fail();
  status_ = 0;
  return 0;
}

int kfile::unlock(int64_t offset, int64_t length) {
  if (platform::unlock_region(handle_, offset, length) != 0) return fail();
  status_ = 0;
  return 0;
}

int kfile::getftime(uint16_t pair[2]) {
  int64_t seconds = 0;
  if (platform::handle_mtime(handle_, &seconds) != 0) return fail();
  file_stamp stamp = unix_to_file_stamp(platform::utc_to_local_seconds(seconds));
  pair[0] = stamp.date();
  pair[1] = stamp.time();
  status_ = 0;
  return 0;
}

int kfile::setftime(const uint16_t pair[2]) {
  int64_t local = file_stamp_to_unix(file_stamp::from_words(pair[0], pair[1]));
  // A DOS date starts in 1980, so a real stamp lies far above 0. Words that yield 0 become -1 and
  // take the same EINVAL exit as a negative conversion result.
  int64_t utc = local == 0 ? -1 : platform::local_to_utc_seconds(local);
  if (utc < 0) {
    status_ = EINVAL;
    return -1;
  }
  if (platform::set_handle_mtime(handle_, utc) != 0) return fail();
  status_ = 0;
  return 0;
}

int kfile::commit() {
  if (platform::commit_file(handle_) != 0) return fail();
  status_ = 0;
  return 0;
}

std::FILE* kfile::fopen(const char* path, const char* mode, int share) {
  // Runs before the arguments are checked, so a null path or a bad mode also closes the file held
  // so far.
  release();
  int access = 0;
  bool text = false;
  if (path == nullptr || !mode_to_access(mode, &access, &text)) {
    status_ = EINVAL;
    return nullptr;
  }
  std::string name = native_path(path);
  int fd = platform::open_file(name.c_str(), access, share, platform::perm_rw);
  if (fd == -1) {
    fail();
    return nullptr;
  }
  std::FILE* f = platform::stream_on_handle(fd, stream_mode(mode).c_str());
  if (f == nullptr) {
    // The errno of the failed stream is stored before close_file() can change it. The members
    // still hold nothing, since fd stays local until the stream exists.
    fail();
    platform::close_file(fd);
    return nullptr;
  }
  stream_ = f;
  handle_ = fd;
  text_mode_ = text;
  status_ = 0;
  return f;
}

std::FILE* kfile::fdopen(const char* mode) {
  if (handle_ == -1 || mode == nullptr) {
    status_ = EBADF;
    return nullptr;
  }
  std::FILE* f = platform::stream_on_handle(handle_, stream_mode(mode).c_str());
  if (f == nullptr) {
    fail();
    return nullptr;
  }
  stream_ = f;
  text_mode_ = std::strchr(mode, 'b') == nullptr;
  text_ended_ = false;
  status_ = 0;
  return f;
}

int kfile::fclose() {
  if (stream_ == nullptr) {
    // Forgetting a handle that is still open would keep its share mode and
    // its locks on the file for the rest of the run.
    if (handle_ != -1) platform::close_file(handle_);
    handle_ = -1;
    status_ = EBADF;
    return EOF;
  }
  // Closing writes out the remaining buffer, so a late write error such as a full disk shows up
  // here. The members are cleared whatever the result, because a stream cannot be used after
  // fclose().
  int r = std::fclose(stream_);
  stream_ = nullptr;
  handle_ = -1;
  text_mode_ = false;
  text_ended_ = false;
  if (r != 0) {
    fail();
    return EOF;
  }
  status_ = 0;
  return 0;
}

// A kfile and its stream belong to one thread, so the byte and block calls
// below take no stream lock: the stored objects are read field by field, a
// call for every few bytes.
size_t kfile::fread(void* buffer, size_t size, size_t count) {
  if (stream_ == nullptr) return no_stream(size_t{0});
  size_t n = ::fread_unlocked(buffer, size, count, stream_);
  status_ = ::ferror_unlocked(stream_) ? errno : 0;
  return n;
}

bool kfile::read_rest(std::string& out) {
  char buf[8192];
  // A short count does not end the loop, a zero does. Bytes read before an error are already in
  // out when the result is false.
  for (size_t n; (n = fread(buf, 1, sizeof buf)) > 0;) out.append(buf, n);
  return stream_ != nullptr && okay();
}

size_t kfile::fwrite(const void* buffer, size_t size, size_t count) {
  if (stream_ == nullptr) return no_stream(size_t{0});
  size_t n = ::fwrite_unlocked(buffer, size, count, stream_);
  // EIO stands in when errno is 0, so a short count never passes as okay(). A full count may mean
  // just that the bytes reached the stream's buffer; a disk error can still come up in fflush() or
  // fclose().
  status_ = n < count ? (errno ? errno : EIO) : 0;
  return n;
}

int kfile::fgetc() {
  if (stream_ == nullptr) return no_stream(EOF);
  int c = ::fgetc_unlocked(stream_);
  status_ = ::ferror_unlocked(stream_) ? errno : 0;
  return c;
}

int kfile::fputc(int c) {
  if (stream_ == nullptr) return no_stream(EOF);
  int r = ::fputc_unlocked(c, stream_);
  status_ = ::ferror_unlocked(stream_) ? errno : 0;
  return r;
}

char* kfile::fgets(char* buffer, int size) {
  if (stream_ == nullptr || buffer == nullptr || size < 1) return no_stream<char*>(nullptr);
  if (text_ended_) {
    status_ = 0;
    return nullptr;
  }
  // std::fgets() returns null both at the end and on an error; zeroing errno first lets a plain
  // end leave status 0.
  errno = 0;
  char* r = std::fgets(buffer, size, stream_);
  if (r == nullptr) {
    status_ = errno;
    return nullptr;
  }
  status_ = 0;
  if (!text_mode_) return r;
  size_t len = std::strlen(buffer);
  // "ab^Zcd" returns "ab" and the next call returns null. With nothing before the ^Z, this call
  // already returns null.
  if (char* z = static_cast<char*>(std::memchr(buffer, 0x1A, len))) {
    *z = '\0';
    len = static_cast<size_t>(z - buffer);
    text_ended_ = true;
    if (len == 0) return nullptr;
  }
  // "hi" CR LF, length 4, becomes "hi" LF, length 3.
  if (len >= 2 && buffer[len - 2] == '\r' && buffer[len - 1] == '\n') {
    buffer[len - 2] = '\n';
    buffer[len - 1] = '\0';
  } else if (len >= 1 && buffer[len - 1] == '\r' && !text_ended_) {
    // The buffer filled up between CR and LF: the LF belongs to this line.
    int c = std::fgetc(stream_);
    if (c == '\n') {
      buffer[len - 1] = '\n';
    } else if (c != EOF) {
      // A CR without an LF is ordinary text: it stays in the buffer, and the character read ahead
      // goes back for the next call.
      std::ungetc(c, stream_);
    }
  }
  return r;
}

int kfile::fputs(const char* text) {
  if (stream_ == nullptr || text == nullptr) return no_stream(EOF);
  int r = std::fputs(text, stream_);
  status_ = r == EOF ? errno : 0;
  return r;
}

int kfile::printf(const char* format, ...) {
  if (stream_ == nullptr) return -1;
  va_list ap;
  va_start(ap, format);
  int r = std::vfprintf(stream_, format, ap);
  va_end(ap);
  return r;
}

int kfile::fflush() {
  if (stream_ == nullptr) return no_stream(EOF);
  int r = std::fflush(stream_);
  status_ = r != 0 ? errno : 0;
  return r;
}

int64_t kfile::ftell() {
  if (stream_ == nullptr) return no_stream(int64_t{-1});
  long r = std::ftell(stream_);
  if (r == -1) return fail();
  status_ = 0;
  return r;
}

int kfile::fseek(int64_t offset, int origin) {
  if (stream_ == nullptr) return no_stream(-1);
  int r = std::fseek(stream_, static_cast<long>(offset), origin);
  status_ = r != 0 ? errno : 0;
  return r;
}

int kfile::setvbuf(char* buffer, int mode, size_t size) {
  if (stream_ == nullptr) return no_stream(-1);
  int r = std::setvbuf(stream_, buffer, mode, size);
  // setvbuf() may fail without setting errno, so EINVAL fills in and the failure still shows in
  // the status.
  status_ = r != 0 ? (errno ? errno : EINVAL) : 0;
  return r;
}

std::FILE* fsopen(const char* path, const char* mode, int share) {
  int access = 0;
  bool text = false;
  if (path == nullptr || !mode_to_access(mode, &access, &text)) {
    errno = EINVAL;
    return nullptr;
  }
  int fd = platform::open_file(native_path(path).c_str(), access, share, platform::perm_rw);
  if (fd == -1) return nullptr;
  std::FILE* f = platform::stream_on_handle(fd, stream_mode(mode).c_str());
  if (f == nullptr) {
    // The caller learns the reason from errno, which closing the handle could overwrite.
    int e = errno;
    platform::close_file(fd);
    errno = e;
  }
  return f;
}
