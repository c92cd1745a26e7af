// Starting other programs from a test, with argument vectors (never a
// shell, so no path or name in an argument can change the command) and
// time limits, their output kept in a file the test reads back.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace ktr_test {

// Whether `program` is an executable file in one of the PATH directories.
inline bool have_program(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "";
  size_t at = 0;
  for (;;) {
    size_t end = dirs.find(':', at);
    std::string d = dirs.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (d.empty()) d = ".";
    if (::access((d + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) return false;
    at = end + 1;
  }
}

// A started program; killed (and reaped) when this object ends.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }

  // Starts argv[0] (looked up in PATH) with stdout and stderr into `out_file`
  // and, when `stdin_pipe`, a pipe on stdin that close_stdin() closes (else
  // /dev/null). Each "NAME=value" of `env` replaces or adds that variable.
  bool start(const std::vector<std::string>& argv, const std::string& out_file,
             bool stdin_pipe = false, const std::vector<std::string>& env = {}) {
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&fa, 1, 2);
    int p[2] = {-1, -1};
    if (stdin_pipe) {
      if (pipe(p) != 0) {
        posix_spawn_file_actions_destroy(&fa);
        return false;
      }
      posix_spawn_file_actions_adddup2(&fa, p[0], 0);
      posix_spawn_file_actions_addclose(&fa, p[1]);
    } else {
      posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> vars = environment(env);
    std::vector<char*> envp;
    for (std::string& v : vars) envp.push_back(v.data());
    envp.push_back(nullptr);
    int rc = posix_spawnp(&pid_, args[0], &fa, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&fa);
    if (stdin_pipe) {
      ::close(p[0]);
      stdin_ = p[1];
    }
    if (rc != 0) pid_ = -1;
    return rc == 0;
  }

  // The process id while the program runs (for signals); -1 otherwise.
  pid_t pid() const { return pid_; }

  void close_stdin() {
    if (stdin_ >= 0) ::close(stdin_);
    stdin_ = -1;
  }

  // Waits up to `seconds` for the end; returns the exit code, or -1 after a
  // kill at the time limit or an end by a signal.
  int wait(double seconds) {
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (pid_ > 0) {
      int status = 0;
      pid_t r = waitpid(pid_, &status, WNOHANG);
      if (r == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      if (std::chrono::steady_clock::now() > until) {
        stop();
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return -1;
  }

  void stop() {
    close_stdin();
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }

 private:
  // This process's environment with the entries of `env` put over it.
  static std::vector<std::string> environment(const std::vector<std::string>& env) {
    std::vector<std::string> out;
    for (char** e = environ; e && *e; ++e) {
      std::string v = *e;
      bool replaced = false;
      for (const std::string& n : env)
        if (n.compare(0, n.find('=') + 1, v, 0, v.find('=') + 1) == 0) replaced = true;
      if (!replaced) out.push_back(v);
    }
    out.insert(out.end(), env.begin(), env.end());
    return out;
  }

  pid_t pid_ = -1;
  int stdin_ = -1;
};

// Runs a program to its end (at most `seconds`) with its output in
// `out_file`; returns its exit code, -1 when it did not start, ended by a
// signal or was killed at the time limit.
inline int run_program(const std::vector<std::string>& argv, const std::string& out_file,
                       double seconds = 60, const std::vector<std::string>& env = {}) {
  Child c;
  if (!c.start(argv, out_file, false, env)) return -1;
  return c.wait(seconds);
}

}  // namespace ktr_test
