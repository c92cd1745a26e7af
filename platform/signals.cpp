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

// SIGTERM or SIGHUP held while an end hook is set: the signal's number.
volatile sig_atomic_t g_end_pending = 0;
EndSignalHook volatile g_end_hook = nullptr;

// The signals whose default action ends the process (SIGKILL cannot be
// caught; the stop signals only stop it). Each leaves the terminal as the
// program took it unless the guard gives it back first.
void for_each_ending_signal(void (*fn)(int)) {
  for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGUSR1, SIGSEGV, SIGUSR2,
                  SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO, SIGPWR,
                  SIGSYS})
    fn(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) fn(sig);
}

void restore_once() {
  if (g_restored) return;
  g_restored = 1;
  if (g_restore) g_restore(true);
}

[[noreturn]] void end_by(int sig) {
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

void on_signal(int sig) {
  // A closed terminal or a shutdown while the program holds work in
  // memory: noted, and ended from the key wait once the hook has kept the
  // work. A second such signal ends the program at once.
  if ((sig == SIGTERM || sig == SIGHUP) && g_end_hook && !g_end_pending) {
    g_end_pending = sig;
    return;
  }
  end_by(sig);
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
  static struct sigaction s_action;
  s_action = sa;
  for_each_ending_signal([](int sig) {
    struct sigaction old;
    sigaction(sig, nullptr, &old);
    // A signal the program was started with ignored (nohup) stays ignored.
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
    // The faults and the usual ways to end are ours whatever was there; any
    // other signal with a handler of its own (a test's, a library's) keeps it.
    const bool ours = sig == SIGINT || sig == SIGTERM || sig == SIGHUP || sig == SIGQUIT || sig == SIGABRT ||
                      sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
    const bool default_action = !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL;
    if (!ours && !default_action) return;
    sigaction(sig, &s_action, nullptr);
  });
  g_next_terminate = std::set_terminate(on_terminate);
  std::atexit(at_exit);
}

EndSignalHook set_end_signal_hook(EndSignalHook hook) {
  EndSignalHook before = g_end_hook;
  g_end_hook = hook;
  return before;
}

void run_pending_end_signal() {
  const int sig = g_end_pending;
  if (!sig) return;
  if (void (*hook)(int) = g_end_hook) {
    g_end_hook = nullptr;
    hook(sig);
  }
  end_by(sig);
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
