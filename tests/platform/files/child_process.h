// A program started by a test with a pipe to its standard input and one from
// its standard output: the test waits for its first line, then closes its
// input to let it finish.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

class ChildProcess {
 public:
  explicit ChildProcess(const std::vector<std::string>& argv) {
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[0]);
      ::close(in[1]);
      ::close(out[0]);
      ::close(out[1]);
      std::vector<char*> args;
      for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execvp(args[0], args.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_child_ = in[1];
    from_child_ = out[0];
  }
  ~ChildProcess() {
    finish();
    if (from_child_ != -1) ::close(from_child_);
  }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The first line the child wrote ("" when it ended without one).
  std::string first_line() {
    std::string line;
    char c;
    while (::read(from_child_, &c, 1) == 1 && c != '\n') line += c;
    return line;
  }

  // Ends it at once (SIGKILL) and reaps it.
  void kill() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    finish();
  }

  // Closes its input and waits; the exit status, or -1.
  int finish() {
    if (to_child_ != -1) {
      ::close(to_child_);
      to_child_ = -1;
    }
    if (pid_ <= 0) return -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
};

inline std::string BinaryDir() {
  const char* env = ::getenv("KTR_BINARY_DIR");
  return env ? env : KTR_BINARY_DIR;
}
