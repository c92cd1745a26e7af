/*
 * Builds the texts of a fatal report from an error kind, a source position and the last saved
 * system error. save_os_error translates errno into the DOS-style number that indexes the
 * description table, and os_error_text later reads that saved pair instead of errno. Because
 * error_exit_text refreshes the pair for some kinds, it has to run before os_error_text when both
 * texts are wanted. The saved pair and the system's name and version are process-wide.
 */
#include "foundation/util/error_text.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// Indexed by the value of err_kind, so the order must follow that enum.
const char* const kind_texts[16] = {
    "No",    "Open",   "Read",  "Seek",   "Memory", "Index", "Write",       "Tell",
    "Close", "Config", "Break", "Unknown", "Test",  "Environment", "Lock", "Pointer",
};

// The DOS/OS/2 extended error descriptions; the numbering is the one the
// logs of existing installations show, so it is kept.
const char* const os_texts[91] = {
    "No error",
    "Function number invalid",
    "File not found",
    "Path not found",
    "Too many open files (no handles available)",
    "Access denied",
    "Invalid handle",
    "Memory control block destroyed",
    "Insufficient memory",
    "Memory block address invalid",
    "Environment invalid",
    "Format invalid",
    "Access code invalid",
    "Data invalid",
    "Reserved",
    "Invalid drive",
    "Attempted to remove current directory",
    "Not same device",
    "No more files",
    "Disk write-protected",
    "Unknown unit",
    "Not ready",
    "Unknown command",
    "Data error (CRC)",
    "Bad request structure length",
    "Seek error",
    "Unknown media type (non-DOS disk)",
    "Sector not found",
    "Printer out of paper",
    "Write fault",
    "Read fault",
    "General failure",
    "Sharing violation",
    "Lock violation",
    "Disk change invalid",
    "FCB unavailable",
    "Sharing buffer overflow",
    "Code page mismatch",
    "Cannot complete file operation (out of input)",
    "Insufficient disk space",
    "Reserved", "Reserved", "Reserved", "Reserved", "Reserved",
    "Reserved", "Reserved", "Reserved", "Reserved", "Reserved",
    "Network request not supported",
    "Remote computer not listening",
    "Duplicate name on network",
    "Network path not found",
    "Network busy",
    "Network device no longer exists",
    "Network BIOS command limit exceeded",
    "Network adapter hardware error",
    "Incorrect response from network",
    "Unexpected network error",
    "Incompatible remote adapter",
    "Print queue full",
    "No spool space",
    "Print cancelled",
    "Network name was deleted",
    "Network access denied",
    "Network device type incorrect",
    "Network name not found",
    "Network name limit exceeded",
    "Network BIOS session limit exceeded",
    "Temporarily paused",
    "Network request not accepted",
    "Network print/disk redirection paused",
    "Network software not installed / invalid network version",
    "Unexpected adapter close / account expired",
    "Password expired",
    "Login attempt invalid at this time",
    "Disk limit exceeded on network node",
    "Not logged in to network node",
    "Reserved",
    "File exists",
    "Reserved",
    "Cannot make directory",
    "Fail on INT 24h",
    "Too many redirections",
    "Duplicate redirection",
    "Invalid password",
    "Invalid parameter",
    "Network write fault",
    "Function not supported on network",
    "Unknown error",
};

// Holds one error only: each save overwrites the one before.
os_error_pair saved;
uint8_t version_major = 0;
uint8_t version_minor = 0;
char version_name[32] = "Linux";

}  // namespace

const char* err_kind_text(int kind) {
  if (kind < 0 || kind > 15) return "Unknown";
  return kind_texts[kind];
}

// Every number returned is an index into os_texts, and several errno values may share one. ENOSPC,
// for instance, gives 39, "Insufficient disk space".
int32_t os_error_from_errno(int e) {
  switch (e) {
    case 0: return 0;
    case ENOSYS: return 1;
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    case EBADF: return 6;
    case ENOMEM: return 8;
    case ENODEV:
    case ENXIO: return 15;
    case EXDEV: return 17;
    case EROFS: return 19;
    case EIO: return 31;
    case ESPIPE: return 25;
    case EBUSY:
    case ETXTBSY: return 32;
    case EAGAIN:
    case EDEADLK: return 33;
    case ENOSPC:
    case EDQUOT: return 39;
    case EEXIST: return 80;
    case EINVAL: return 87;
    default: return 90;
  }
}

void save_os_error() {
  // errno is read once and before anything else, so both members describe the same failure. Call
  // this right after the failing operation, as later library calls may change errno.
  const int e = errno;
  saved.c_errno = e;
  saved.os_error = os_error_from_errno(e);
}

os_error_pair saved_os_error() { return saved; }

const char* os_error_string(int64_t number) {
  // The last entry, 90, doubles as the answer for numbers out of range.
  if (number < 0 || number > 89) return os_texts[90];
  return os_texts[number];
}

std::string error_exit_text(int kind, const char* file, unsigned line) {
  // The remaining kinds, such as memory or config, leave the saved pair untouched, so
  // os_error_text would then describe whichever error was saved earlier.
  const bool file_kind = (kind >= 0 && kind <= 3) || (kind >= 6 && kind <= 8) || kind == 14 || kind > 15;
  // Saved before the formatting below, since snprintf may itself change errno.
  if (file_kind) save_os_error();
  // A null file gives an empty name, and the loop below moves name past each separator it meets,
  // so the last one decides.
  const char* name = file ? file : "";
  // __FILE__ carries '/' here, names from old configurations '\'.
  for (const char* p = name; *p; ++p)
    if (*p == '/' || *p == '\\') name = p + 1;
  char buf[320];
  // Kind 1 in "src/log.cpp" at 42 gives "Open error exit at [log.cpp,42]."; a text too long for
  // buf is cut.
  std::snprintf(buf, sizeof buf, "%s error exit at [%s,%u].", err_kind_text(kind), name, line);
  return buf;
}

std::string os_error_text() {
  char buf[160];
  // With error 2 saved and no version recorded, this reads "Linux 0.00 reports error 2: File not
  // found."
  std::snprintf(buf, sizeof buf, "%s %d.%02d reports error %u: %s.", version_name, version_major,
                version_minor, static_cast<unsigned>(saved.os_error), os_error_string(saved.os_error));
  return buf;
}

// The major number is stored and printed as given, so the caller must already have divided it by
// 10.
void set_os_version(uint8_t major_div10, uint8_t minor, const char* name) {
  version_major = major_div10;
  version_minor = minor;
  // The name is copied and cut to 31 characters; null stores an empty name.
  std::snprintf(version_name, sizeof version_name, "%s", name ? name : "");
}
