// kfile: one file as the class library uses it, a system handle, a C stream
// over it, or both, together with the outcome of its last operation.
//
// Every operation stores its outcome in status(): 0 when it succeeded, else
// the errno of the failure. After construction (before anything was tried)
// the status is 6. kfile never reports anything itself: callers look at the
// result of the call and at okay() / status(). The errno that an open refused
// by a share mode leaves is EACCES: platform::is_access_denied(status())
// tells it.
//
// The results a caller must look at are [[nodiscard]]: the opens, reads,
// writes, flushes, locks, commit and fclose. close() and unlock() are not:
// they are the calls for a file only read and for letting go on the way out
// of a failure already dealt with. A writer that must know its data reached
// the file ends with fclose() (a stream) or commit() and looks at it.
//
// Paths may be given DOS-style: they go through native_path (paths.h) and the
// case rule of platform/path_case.h before they reach the system, so
// "C:\MAIL\AREA.JHR" opens "/MAIL/area.jhr" when that is the file there.
//
// A kfile owns what it holds: the destructor closes the stream (and with it
// the handle under it), then the handle when still open. Handles and streams
// attached from outside are owned from then on, too.
//
// A kfile is used by one thread at a time: its stream calls take no stream
// lock, and a stream attached from outside must not be used elsewhere
// while the kfile holds it.
#ifndef KTR_FOUNDATION_UTIL_KFILE_H_
#define KTR_FOUNDATION_UTIL_KFILE_H_

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/file.h"

class kfile {
 public:
  // The status before anything was tried.
  static constexpr int kStatusUnused = 6;

  // Holds nothing; status 6.
  kfile();
  // Takes ownership of an open handle / stream; status 0. A handle given
  // this way keeps whatever share mode it was opened with.
  explicit kfile(int handle);
  explicit kfile(std::FILE* stream);
  // As open(path, access, share, permission).
  kfile(const char* path, int access, int share, int permission = platform::perm_rw);
  // As fopen(path, mode, share).
  kfile(const char* path, const char* mode, int share);
  ~kfile();
  kfile(const kfile&) = delete;
  kfile& operator=(const kfile&) = delete;

  bool okay() const { return status_ == 0; }
  bool isopen() const { return handle_ != -1 || stream_ != nullptr; }
  int status() const { return status_; }
  int handle() const { return handle_; }
  std::FILE* stream() const { return stream_; }

  // Takes ownership of an open handle / stream in place of nothing (whatever
  // was held before is closed first); status 0.
  void attach(int handle);
  void attach(std::FILE* stream);

  // ---- the handle ------------------------------------------------------------

  // Opens with platform open flags (platform::open_rdwr | open_creat ...), a
  // share mode (platform::share_deny_none ...) and the permission of a new
  // file. Whatever was open before is closed first. Returns the handle or -1.
  [[nodiscard]] int open(const char* path, int access, int share, int permission = platform::perm_rw);

  // open, then fdopen(mode) on the new handle; the status is that of the last
  // step. Returns the handle, or -1 when either step failed (a handle whose
  // stream could not be made is closed again).
  [[nodiscard]] int open_with_stream(const char* path, int access, const char* mode, int share,
                       int permission = platform::perm_rw);

  // Closes the handle; the handle is -1 afterwards in any case. 0 or -1.
  // A stream over the handle is closed with it (as fclose does, its buffer
  // written first).
  int close();

  // Reads / writes count bytes on the handle: the count done, or -1. A write
  // that stops short (a full disk) returns the shorter count and sets the
  // status to the errno that stopped it, so callers comparing the count with
  // what they asked never mistake it for success.
  [[nodiscard]] int32_t read(void* buffer, uint32_t count);
  [[nodiscard]] int32_t write(const void* buffer, uint32_t count);

  // Position, seek (origin SEEK_SET / SEEK_CUR / SEEK_END), length (position
  // kept) of the handle: the value, or -1.
  int64_t tell();
  int64_t lseek(int64_t offset, int origin);
  int64_t filelength();
  // 1 when the position is at or past the end, 0 before it, -1 on error.
  int eof();

  // Sets the length / locks / unlocks `length` bytes at `offset` (the exact
  // range, non-blocking; see platform/file.h). 0 or -1.
  [[nodiscard]] int chsize(int64_t length);
  [[nodiscard]] int lock(int64_t offset, int64_t length);
  int unlock(int64_t offset, int64_t length);

  // The last-write stamp of the handle as the two DOS words, date first
  // (pair[0]) and time second (pair[1]), in local time. 0 or -1.
  int getftime(uint16_t pair[2]);
  // Sets it from the two words; 0 or -1.
  [[nodiscard]] int setftime(const uint16_t pair[2]);

  // Writes the file's data through to the disk; 0 or -1.
  [[nodiscard]] int commit();

  // ---- the stream ------------------------------------------------------------

  // Opens a stream with fopen's mode text ("r", "rb", "w+b", "at", "r+" ...;
  // 't' and 'b' name text and binary mode) and a share mode. Whatever was
  // open before is closed first. The handle field takes the stream's handle.
  // Returns the stream or null.
  [[nodiscard]] std::FILE* fopen(const char* path, const char* mode, int share);

  // A stream over the held handle; null on failure (the handle stays).
  [[nodiscard]] std::FILE* fdopen(const char* mode);

  // Closes the stream and the handle under it; both are none afterwards in
  // any case (so the destructor closes nothing more). 0 or EOF. A failed
  // flush of buffered data is a failure here. Without a stream the result is
  // EOF (status EBADF), and a handle held alone is closed all the same.
  [[nodiscard]] int fclose();

  // fread / fwrite: the items done. fread sets the status only when the
  // stream's error flag is set (the end of the file is no error); fwrite
  // sets it whenever fewer items than asked were written.
  [[nodiscard]] size_t fread(void* buffer, size_t size, size_t count);
  // Appends what is left of the stream to `out`; true when it was read to
  // its end without an error.
  [[nodiscard]] bool read_rest(std::string& out);
  [[nodiscard]] size_t fwrite(const void* buffer, size_t size, size_t count);

  // One character: the character or EOF; the status is set from the stream's
  // error flag.
  int fgetc();
  int fputc(int c);

  // Reads a line like fgets. A stream opened in text mode (no 'b' in its
  // mode) reads DOS text as well: the CR of a CR LF pair is dropped and a ^Z
  // ends the text. Null at the end (status = errno, which may be 0, so
  // okay() may still be true) or on error.
  char* fgets(char* buffer, int size);

  // Writes a text; a non-negative value or EOF.
  int fputs(const char* text);

  // Formatted output to the stream; the count written or a negative value.
  // The status is left as it was.
  int printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  [[nodiscard]] int fflush();
  int64_t ftell();
  int fseek(int64_t offset, int origin);
  int setvbuf(char* buffer, int mode, size_t size);

 private:
  void release();
  int fail();  // status = errno; returns -1
  // A stream operation without a stream: status EBADF, the given result.
  template <typename T>
  T no_stream(T result) {
    status_ = EBADF;
    return result;
  }

  int handle_ = -1;
  std::FILE* stream_ = nullptr;
  int status_ = kStatusUnused;
  bool text_mode_ = false;  // the stream reads DOS text
  bool text_ended_ = false; // a ^Z ended the text of a text-mode stream
};

#endif  // KTR_FOUNDATION_UTIL_KFILE_H_
