// A disk that fills at one chosen step, for a child process: a seccomp
// filter makes the kernel refuse the writes to one open file (ENOSPC), the
// creation of new files (ENOSPC), or every rename or delete (EIO) for the
// rest of the process's life. A file-size limit cannot stand in for these,
// since it stops a write by its offset, whatever the file: the small
// parallel index files lie far below the offsets of the header file.
// Also the child itself: a body run in a forked process, whose findings
// come back as text.
#pragma once

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace hudtest {

enum class Refuse { kWritesTo, kNewFiles, kRenames, kDeletes };

#if defined(__x86_64__)
inline constexpr uint32_t kSeccompArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
inline constexpr uint32_t kSeccompArch = AUDIT_ARCH_AARCH64;
#else
inline constexpr uint32_t kSeccompArch = 0;
#endif

// Makes the kernel refuse `what` in this process from now on (`fd`: the
// file whose writes fail). False when the filter could not be installed.
inline bool refuse_from_now_on(Refuse what, int fd = -1) {
  std::vector<uint32_t> calls;
  int arg = -1;        // the argument tested; -1 none
  uint32_t value = 0;  // equal to it (kWritesTo) or bits set in it (kNewFiles)
  int error = ENOSPC;
  switch (what) {
    case Refuse::kWritesTo:
      calls = {SYS_write, SYS_pwrite64, SYS_writev, SYS_pwritev};
      arg = 0;
      value = uint32_t(fd);
      break;
    case Refuse::kNewFiles:
      calls = {SYS_openat};
      arg = 2;
      value = O_EXCL;
      break;
    case Refuse::kRenames:
      calls = {SYS_renameat, SYS_renameat2};
#ifdef SYS_rename
      calls.push_back(SYS_rename);
#endif
      error = EIO;
      break;
    case Refuse::kDeletes:
      calls = {SYS_unlinkat};
#ifdef SYS_unlink
      calls.push_back(SYS_unlink);
#endif
      error = EIO;
      break;
  }
  const auto n = uint8_t(calls.size());
  std::vector<sock_filter> f;
  f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)));
  f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kSeccompArch, 1, 0));
  f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
  for (uint8_t i = 0; i < n; ++i)  // a match jumps past the others and the allow below
    f.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, calls[i], uint8_t(n - i), 0));
  f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  if (arg >= 0) {
    // The low half of the argument (little-endian): a descriptor or flags.
    f.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, uint32_t(offsetof(seccomp_data, args) + 8 * arg)));
    f.push_back(BPF_JUMP(BPF_JMP | (what == Refuse::kWritesTo ? BPF_JEQ : BPF_JSET) | BPF_K, value, 0, 1));
  }
  f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | uint32_t(error)));
  f.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog prog{uint16_t(f.size()), f.data()};
  return kSeccompArch != 0 && prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
         prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &prog) == 0;
}

// Runs `body` in a forked child, which ends as soon as it returns; gives
// back what the body wrote into its string (its findings: empty when it
// found nothing amiss), and a line more when the child did not end normally.
// What the child changed in memory stays in the child; what it wrote to
// files is there for the caller to look at.
inline std::string in_child(const std::function<void(std::string& findings)>& body) {
  int p[2];
  if (pipe(p) != 0) return "no pipe to the child\n";
  const pid_t pid = fork();
  if (pid < 0) {
    close(p[0]);
    close(p[1]);
    return "no child\n";
  }
  if (pid == 0) {
    close(p[0]);
    std::string findings;
    body(findings);
    for (size_t at = 0; at < findings.size();) {
      const ssize_t n = write(p[1], findings.data() + at, findings.size() - at);
      if (n <= 0) _exit(3);
      at += size_t(n);
    }
    _exit(0);
  }
  close(p[1]);
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(p[0], buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    out.append(buf, size_t(n));
  }
  close(p[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    out += "the child ended with status " + std::to_string(status) + "\n";
  return out;
}

// True where refuse_from_now_on works: tried once in a child, since a
// kernel or container may refuse the filter itself.
inline bool can_refuse_calls() {
  static const bool can =
      kSeccompArch != 0 && in_child([](std::string& out) {
        if (!refuse_from_now_on(Refuse::kRenames)) out = "no filter";
      }).empty();
  return can;
}

}  // namespace hudtest
