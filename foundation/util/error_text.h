// The fatal error kinds and the two texts that begin every fatal report: the
// kind with its source position, and the system's description of the last
// saved error.
#pragma once

#include <cstdint>
#include <string>

// The kind passed to ErrorExit and error_exit_text. The numbers are fixed:
// they decide the exit code and appear in logs.
enum class err_kind : int {
  no = 0,
  open = 1,
  read = 2,
  seek = 3,
  memory = 4,
  index = 5,
  write = 6,
  tell = 7,
  close = 8,
  config = 9,
  user_break = 10,
  unused11 = 11,
  test = 12,
  environment = 13,
  lock = 14,
  pointer = 15,
};

// The short text of a kind ("No", "Open", ... "Pointer"); kind 11 and kinds
// outside 0-15 give "Unknown".
const char* err_kind_text(int kind);

// The errno and the system error number (the DOS/OS/2 numbering that
// os_error_string describes) as saved by save_os_error.
struct os_error_pair {
  int32_t c_errno = 0;
  int32_t os_error = 0;
};

// Copies the current errno into the saved pair, with the system error number
// that corresponds to it (90, "Unknown error", when none does).
void save_os_error();

// The pair as last saved.
os_error_pair saved_os_error();

// The system error number that corresponds to an errno value (0 for 0, 90
// when there is no counterpart).
int32_t os_error_from_errno(int e);

// The description of a system error number: 91 texts for 0-90, "Unknown
// error" for every number above 89 and for negative numbers.
const char* os_error_string(int64_t number);

// "%s error exit at [%s,%u]." with the kind's text, the file name without its
// directory (after the last '/' or '\') and the line. For the file and lock
// kinds (0-3, 6-8, 14) and kinds above 15 it first saves the current error
// (save_os_error), so the report's detail lines describe the failure.
std::string error_exit_text(int kind, const char* file, unsigned line);
inline std::string error_exit_text(err_kind kind, const char* file, unsigned line) {
  return error_exit_text(static_cast<int>(kind), file, line);
}

// "<system> <major>.<minor> reports error <n>: <text>." for the saved error:
// the system name and version as recorded by set_os_version.
std::string os_error_text();

// Records the system's name and version for os_error_text (major / 10 and
// minor, as get_os_version finds them at start-up). Until called, the name is
// "Linux" and the version 0.00.
void set_os_version(uint8_t major_div10, uint8_t minor, const char* name = "Linux");
