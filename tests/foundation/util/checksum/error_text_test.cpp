/*
 * Checks the wording of error messages and the link between errno and the DOS-style error numbers
 * they report. The first tests cover the plain lookups from number to text. The later ones follow
 * the saved error, which is state shared by the whole process: saving copies errno into it, some
 * error exits refresh it, and the system error text is built from it. Each of those tests
 * therefore sets errno itself before anything is saved.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "foundation/util/error_text.h"

namespace {

TEST(ErrorKind, Texts) {
  struct Row { int kind; const char* text; };
  // Kind 11 is a gap inside the range and reads "Unknown", just like numbers past either end.
  const Row rows[] = {
      {0, "No"},      {1, "Open"},   {2, "Read"},   {3, "Seek"},         {4, "Memory"}, {5, "Index"},
      {6, "Write"},   {7, "Tell"},   {8, "Close"},  {9, "Config"},       {10, "Break"}, {12, "Test"},
      {13, "Environment"}, {14, "Lock"}, {15, "Pointer"},
      {11, "Unknown"}, {16, "Unknown"}, {-1, "Unknown"},
  };
  for (const Row& r : rows) EXPECT_STREQ(err_kind_text(r.kind), r.text) << r.kind;
  EXPECT_EQ(static_cast<int>(err_kind::lock), 14);
}

TEST(OsErrorString, Texts) {
  struct Row { int64_t number; const char* text; };
  // 89 is the last number with its own text. From 90 on, and below zero, the answer is the unknown
  // text.
  const Row rows[] = {
      {0, "No error"},
      {2, "File not found"},
      {4, "Too many open files (no handles available)"},
      {32, "Sharing violation"},
      {33, "Lock violation"},
      {39, "Insufficient disk space"},
      {40, "Reserved"},
      {49, "Reserved"},
      {50, "Network request not supported"},
      {73, "Network software not installed / invalid network version"},
      {80, "File exists"},
      {89, "Function not supported on network"},
      {90, "Unknown error"},
      {200, "Unknown error"},
      {-5, "Unknown error"},
  };
  for (const Row& r : rows) EXPECT_STREQ(os_error_string(r.number), r.text) << r.number;
}

TEST(ErrorExitText, FormatsKindFileAndLine) {
  struct Row { err_kind kind; const char* file; unsigned line; const char* text; };
  // Both slash styles end the directory part, so only the name after the last one is printed.
  const Row rows[] = {
      {err_kind::open, "C:\\SRC\\MSGBASE\\JAM.CPP", 412, "Open error exit at [JAM.CPP,412]."},
      {err_kind::memory, "/work/msgbase/jam/jam_loader.cpp", 7, "Memory error exit at [jam_loader.cpp,7]."},
      {err_kind::config, "plain.cpp", 0, "Config error exit at [plain.cpp,0]."},
  };
  for (const Row& r : rows) EXPECT_EQ(error_exit_text(r.kind, r.file, r.line), r.text);
}

TEST(ErrorExitText, FileKindsRefreshTheSavedErrorOthersKeepIt) {
  errno = ENOENT;
  save_os_error();
  errno = EACCES;
  // A memory error is no file kind: the saved ENOENT survives although errno now holds EACCES.
  error_exit_text(err_kind::memory, "x.cpp", 1);
  EXPECT_EQ(saved_os_error().c_errno, ENOENT);
  EXPECT_EQ(saved_os_error().os_error, 2);
  // Set again because the calls and checks in between may have changed errno.
  errno = EACCES;
  error_exit_text(err_kind::open, "x.cpp", 1);
  EXPECT_EQ(saved_os_error().c_errno, EACCES);
  EXPECT_EQ(saved_os_error().os_error, 5);
  errno = ENOSPC;
  error_exit_text(99, "x.cpp", 1);  // unknown kinds count as file kinds
  EXPECT_EQ(saved_os_error().os_error, 39);
}

TEST(OsErrorText, DescribesTheSavedError) {
  // A fixed version keeps the expected text independent of the running kernel. The minor number is
  // padded to two digits, so 6 and 1 print as 6.01.
  set_os_version(6, 1);
  errno = ENOENT;
  save_os_error();
  EXPECT_EQ(os_error_text(), "Linux 6.01 reports error 2: File not found.");
  errno = EAGAIN;  // a lock held by another program
  save_os_error();
  EXPECT_EQ(os_error_text(), "Linux 6.01 reports error 33: Lock violation.");
  // The reported number becomes 90, but the original errno value is still kept beside it.
  errno = EOVERFLOW;  // no counterpart
  save_os_error();
  EXPECT_EQ(os_error_text(), "Linux 6.01 reports error 90: Unknown error.");
  EXPECT_EQ(saved_os_error().c_errno, EOVERFLOW);
}

}  // namespace
