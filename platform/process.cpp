/*
 * Starts a child program with its own argument list, environment and signal state, blocks until it
 * ends and folds its fate into one int. The other two functions ask the system for a directory and
 * give it with a trailing slash, or an empty string on failure. They share no state.
 */
#include "platform/process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

extern char** environ;

namespace platform {

namespace {

// The variable name of a "NAME=value" entry, with its '='.
std::string name_part(const std::string& entry) {
  // The '=' stays in the result, so "PATH=/bin" and a bare "PATH" both give "PATH=" and compare
  // equal.
  size_t eq = entry.find('=');
  return eq == std::string::npos ? entry + "=" : entry.substr(0, eq + 1);
}

}  // namespace

int run_process(const std::vector<std::string>& argv, const std::vector<std::string>& env_set, int* error) {
  if (error) *error = 0;
  if (argv.empty() || argv[0].empty()) {
    if (error) *error = ENOENT;
    return -1;
  }
  std::vector<std::string> vars;
  for (char** e = environ; e && *e; ++e) {
    std::string v = *e;
    bool replaced = false;
    for (const std::string& s : env_set)
      if (name_part(s) == name_part(v)) replaced = true;
    if (!replaced) vars.push_back(v);
  }
  for (const std::string& s : env_set) vars.push_back(s);
  // The pointers lead into the strings of vars, so vars must be complete first: growing it later
  // could move them.
  std::vector<char*> envp;
  for (std::string& v : vars) envp.push_back(v.data());
  envp.push_back(nullptr);
  std::vector<std::string> args_copy = argv;
  std::vector<char*> args;
  for (std::string& a : args_copy) args.push_back(a.data());
  args.push_back(nullptr);

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  // These two signals cannot have their handling changed, so they are left out of the set.
  sigdelset(&all, SIGKILL);
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], nullptr, &attr, args.data(), envp.data());
  posix_spawnattr_destroy(&attr);
  // posix_spawnp returns the error number itself rather than setting errno.
  if (rc != 0) {
    if (error) *error = rc;
    return -1;
  }
  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, 0);
    if (r == pid) break;
    // A signal handled here can interrupt the wait; the child still runs, so wait again.
    if (r < 0 && errno != EINTR) {
      if (error) *error = errno;
      return -1;
    }
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  // A child ended by SIGTERM (15) gives 143.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return -1;
}

std::string executable_directory() {
  char buf[PATH_MAX + 1];
  ssize_t n = readlink("/proc/self/exe", buf, PATH_MAX);
  if (n <= 0) return "";
  // readlink writes no terminating zero, so the length must come from n.
  std::string path(buf, static_cast<size_t>(n));
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash + 1);
}

std::string current_directory() {
  char buf[PATH_MAX + 1];
  if (!getcwd(buf, sizeof buf)) return "";
  std::string dir = buf;
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

}  // namespace platform
