#include "platform/signals.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace platform {

namespace {

void (*g_restore)(bool) = nullptr;
bool g_installed = false;

// Saved before the terminal was changed, read by the handlers; plain
// storage so a handler needs no allocation.
struct termios g_modes;
int g_fd = -1;
char g_reset[256];
size_t g_reset_len = 0;

volatile sig_atomic_t g_in_handler = 0;

void on_signal(int sig) {
  if (!g_in_handler) {
    g_in_handler = 1;
    if (g_restore) g_restore(true);
  }
  // End the way the signal asked, so the shell sees what ended the program.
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

void at_exit() {
  if (g_restore) g_restore(false);
}

}  // namespace

void install_terminal_guards(void (*restore)(bool)) {
  g_restore = restore;
  if (g_installed) return;
  g_installed = true;
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_signal;
  sigemptyset(&sa.sa_mask);
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old;
    sigaction(sig, nullptr, &old);
    // A signal the program chose to ignore stays ignored.
    if (old.sa_handler == SIG_IGN) continue;
    sigaction(sig, &sa, nullptr);
  }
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
