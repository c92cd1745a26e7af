// Whole programs run by the benchmarks that time processes: ktr2 itself,
// `cat` of the files a run reads (the side no program can beat by much),
// with standard input and output on /dev/null or on a pseudo terminal of
// 80 x 25 whose other end is read and dropped, as a terminal emulator
// would. Also the count of system calls of one such run, through strace
// when it is installed.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"

extern char** environ;

namespace ktr_bench {

// A program built beside the benchmark ("ktr2", "ktr2_demo_setup").
inline std::string built_program(const char* name) { return platform::executable_directory() + name; }

inline std::vector<char*> arg_vector(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  return args;
}

// Runs argv (argv[0] looked up in PATH when it holds no '/') with stdin,
// stdout and stderr on /dev/null; its exit status, -1 when it did not exit.
inline int run_quiet(const std::vector<std::string>& argv) {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> args = arg_vector(argv);
  pid_t pid;
  const int r = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (r != 0) return -1;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs argv on a new pseudo terminal of 80 x 25 (TERM=xterm-256color, a
// UTF-8 locale) as its controlling terminal, reading and dropping all it
// writes until it ends; its exit status, -1 when it did not exit.
inline int run_in_pty(const std::vector<std::string>& argv) {
  struct winsize ws = {25, 80, 0, 0};
  int master = -1;
  std::vector<char*> args = arg_vector(argv);
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return -1;
  if (pid == 0) {
    setenv("TERM", "xterm-256color", 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    execvp(args[0], args.data());
    _exit(127);
  }
  char buf[65536];
  for (;;) {
    struct pollfd p = {master, POLLIN, 0};
    if (poll(&p, 1, -1) < 0) continue;
    if (read(master, buf, sizeof buf) <= 0) break;  // EIO once the program is gone
  }
  close(master);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `cat` of the files, its output to /dev/null.
inline int run_cat(const std::vector<std::string>& files) {
  std::vector<std::string> argv{"cat"};
  argv.insert(argv.end(), files.begin(), files.end());
  return run_quiet(argv);
}

// The first `bytes` of each file, as `head -q -c` reads them.
inline int run_head(const std::vector<std::string>& files, int bytes) {
  std::vector<std::string> argv{"head", "-q", "-c", std::to_string(bytes)};
  argv.insert(argv.end(), files.begin(), files.end());
  return run_quiet(argv);
}

inline bool have_strace() { return access("/usr/bin/strace", X_OK) == 0; }

// The system calls of one run of argv and every process it starts, as
// strace counts them; -1 without strace or when the count cannot be read.
inline int64_t count_system_calls(const std::vector<std::string>& argv, bool in_pty) {
  if (!have_strace()) return -1;
  char tmpl[] = "/tmp/ktr_bench_strace_XXXXXX";
  const int fd = mkstemp(tmpl);
  if (fd < 0) return -1;
  close(fd);
  std::vector<std::string> traced{"/usr/bin/strace", "-f", "-c", "-o", tmpl, "--"};
  traced.insert(traced.end(), argv.begin(), argv.end());
  if (in_pty)
    run_in_pty(traced);
  else
    run_quiet(traced);
  std::ifstream in(tmpl);
  std::string line;
  int64_t total = -1;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string x; words >> x;) w.push_back(x);
    // "100.00  0.001  3  4567  12 total": the calls are the fourth column.
    if (w.size() >= 5 && w.back() == "total") total = std::atoll(w[3].c_str());
  }
  unlink(tmpl);
  return total;
}

}  // namespace ktr_bench
