// The file size limit of the process, standing in for a full disk: while
// one of these lives, a write that would take a file past `bytes` fails
// (with EFBIG, the signal it would raise ignored).
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ktr_test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    old_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit r = saved_;
    r.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &r);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, old_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t old_handler_;
};

// Runs `work` in a child process under a FileSizeLimit of `bytes` and
// returns the child's exit status, which is what `work` returned (0-255);
// -1 when the child could not start or did not end by itself. The limit
// holds for the child alone, so no write of the test itself can hit it,
// and whatever `work` changes in memory goes with the child: the caller
// sees only the files it left.
template <class Work>
int exit_status_under_file_size_limit(rlim_t bytes, Work work) {
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    FileSizeLimit limit(bytes);
    _exit(work());
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace ktr_test
