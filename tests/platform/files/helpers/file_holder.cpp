// Holds a file open (and optionally a region locked) through the platform
// layer until its standard input closes, so tests can check what another
// process sees meanwhile.
//   file_holder <path> <r|w|rw> <none|read|write|all> [<offset> <length>]
// Prints "ready" once it holds everything, or "fail <errno>" and exits 1.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/file.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) {
    std::fprintf(stderr, "usage: file_holder path r|w|rw none|read|write|all [offset length]\n");
    return 2;
  }
  int access = std::strcmp(argv[2], "r") == 0   ? platform::open_rdonly
               : std::strcmp(argv[2], "w") == 0 ? platform::open_wronly
                                                : platform::open_rdwr;
  int share = std::strcmp(argv[3], "read") == 0    ? platform::share_deny_read
              : std::strcmp(argv[3], "write") == 0 ? platform::share_deny_write
              : std::strcmp(argv[3], "all") == 0   ? platform::share_deny_all
                                                   : platform::share_deny_none;
  int fd = platform::open_file(argv[1], access | platform::open_creat, share, platform::perm_rw);
  if (fd == -1) {
    std::printf("fail %d\n", errno);
    return 1;
  }
  if (argc == 6 && platform::lock_region(fd, std::atoll(argv[4]), std::atoll(argv[5])) != 0) {
    std::printf("fail %d\n", errno);
    return 1;
  }
  std::printf("ready\n");
  std::fflush(stdout);
  char c;
  while (::read(0, &c, 1) > 0) {
  }
  platform::close_file(fd);
  return 0;
}
