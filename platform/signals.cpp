#include "platform/signals.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>

namespace platform {

namespace {

void (*g_restore)(bool) = nullptr;
bool g_installed = false;
std::terminate_handler g_next_terminate = nullptr;

// Saved before the terminal was changed, read by the handlers; plain
// storage so a handler needs no allocation.
struct termios g_modes;
int g_fd = -1;
char g_reset[256];
size_t g_reset_len = 0;

// A handler for a stack overflow cannot run on the stack that overflowed.
alignas(16) char g_alt_stack[64 * 1024];

volatile sig_atomic_t g_restored = 0;

void restore_once() {
  if (g_restored) return;
  g_restored = 1;
  if (g_restore) g_restore(true);
}

void on_signal(int sig) {
  restore_once();
  // End the way the signal asked, so the shell sees what ended the program
  // and a fault still leaves its core dump.
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  _exit(128 + sig);
}

// An exception nobody caught: the terminal first, so the C++ library's
// report of it lands on the user's screen, then that report and abort.
void on_terminate() {
  restore_once();
  if (g_next_terminate) g_next_terminate();
  std::abort();
}

void at_exit() {
  if (g_restore) g_restore(false);
}

}  // namespace

void install_terminal_guards(void (*restore)(bool)) {
  g_restore = restore;
  g_restored = 0;
  if (g_installed) return;
  g_installed = true;
  stack_t ss;
  std::memset(&ss, 0, sizeof ss);
  ss.ss_sp = g_alt_stack;
  ss.ss_size = sizeof g_alt_stack;
  sigaltstack(&ss, nullptr);
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_signal;
  sa.sa_flags = SA_ONSTACK;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    struct sigaction old;
    sigaction(sig, nullptr, &old);
    // A signal the program was started with ignored (nohup) stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
  g_next_terminate = std::set_terminate(on_terminate);
  std::atexit(at_exit);
}

void save_terminal_modes(int fd) {
  if (tcgetattr(fd, &g_modes) == 0) g_fd = fd;
}

void set_terminal_reset_text(const char* text) {
  size_t n = std::strlen(text);
  if (n >= sizeof g_reset) n = sizeof g_reset - 1;
  std::memcpy(g_reset, text, n);
  g_reset_len = n;
}

void restore_terminal_modes_from_signal() {
  if (g_reset_len) {
    ssize_t w = write(STDOUT_FILENO, g_reset, g_reset_len);
    (void)w;
  }
  if (g_fd >= 0) tcsetattr(g_fd, TCSAFLUSH, &g_modes);
}

}  // namespace platform
