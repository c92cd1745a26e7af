#include "foundation/util/replace_file.h"

#include <cerrno>
#include <string>

#include "foundation/util/paths.h"
#include "platform/file.h"
#include "platform/path_case.h"

namespace {

bool fail(int* error, int code) {
  if (error) *error = code;
  return false;
}

}  // namespace

bool replace_file(const char* path, const void* data, size_t n, int* error) {
  // The existing spelling of the name, so that the new file replaces it
  // instead of standing beside it under another case.
  const std::string target = platform::resolve_path_case(native_path(path));
  const size_t slash = target.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string scratch;
  const int fd = platform::create_unique(dir, "ktr", ".tmp", &scratch);
  if (fd < 0) return fail(error, errno);
  int code = 0;
  if (n > 0 && platform::write_file(fd, data, n) != static_cast<int64_t>(n)) code = errno ? errno : EIO;
  if (!code && platform::commit_file(fd) != 0) code = errno;
  if (platform::close_file(fd) != 0 && !code) code = errno;
  if (!code && platform::rename_path(scratch.c_str(), target.c_str()) != 0) code = errno;
  if (code) {
    platform::remove_file(scratch.c_str());
    return fail(error, code);
  }
  return true;
}
