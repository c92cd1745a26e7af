/*
 * Runs a key-reading session on standard input. Starting it saves the terminal modes, prepares a
 * decoder and switches to raw input; reading then feeds bytes to that decoder until a key comes
 * out, and ending it puts the saved modes back. The active flag ties these together: without it
 * reading fails and ending does nothing. Output goes straight to the descriptor, unbuffered.
 */
#include "platform/raw_keys.h"

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstring>

#include "platform/cp437.h"
#include "platform/signals.h"

namespace platform::raw_keys {

namespace {

bool g_active = false;
struct termios g_saved;
KeyDecoder* g_decoder = nullptr;
bool g_utf8 = true;

constexpr int kEscapeDelayMs = 50;

// In a signal handler the modes come from the copy kept by the signal code; at exit the normal
// end() does the work.
void restore(bool from_signal) {
  if (from_signal) {
    if (g_active) restore_terminal_modes_from_signal();
    return;
  }
  end();
}

void write_bytes(const char* p, size_t n) {
  while (n > 0) {
    // A write may take only part of the bytes, so the loop goes on with the rest.
    const ssize_t w = ::write(STDOUT_FILENO, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

}  // namespace

bool begin() {
  if (g_active) return true;
  if (!::isatty(STDIN_FILENO)) return false;
  struct termios t;
  if (::tcgetattr(STDIN_FILENO, &t) != 0) return false;
  g_saved = t;
  static KeyDecoder decoder;
  // A fresh decoder drops bytes left over from an earlier session.
  decoder = KeyDecoder();
  if (t.c_cc[VERASE] != _POSIX_VDISABLE) decoder.add_backspace_byte(static_cast<unsigned char>(t.c_cc[VERASE]));
  g_decoder = &decoder;
  // The user's character set, as the screen takes it.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = ::nl_langinfo(CODESET);
  g_utf8 = codeset && std::strcmp(codeset, "UTF-8") == 0;
  // The signal handlers give these modes back; nothing of the screen needs
  // resetting, since the screen was never taken.
  save_terminal_modes(STDIN_FILENO);
  set_terminal_reset_text("");
  install_terminal_guards(restore);
  t.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
  // With ICRNL off, Enter arrives as 13 and stays distinct from Ctrl-J, which is 10.
  t.c_iflag &= static_cast<tcflag_t>(~(ICRNL | INLCR | IGNCR | IXON));
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  if (::tcsetattr(STDIN_FILENO, TCSAFLUSH, &t) != 0) return false;
  g_active = true;
  return true;
}

bool read_key(KeyEvent& key) {
  if (!g_active || !g_decoder) return false;
  for (;;) {
    if (g_decoder->next(key, false)) return true;
    struct pollfd p = {STDIN_FILENO, POLLIN, 0};
    // With nothing buffered the wait has no limit; after a lone ESC it lasts 50 ms, then the
    // decoder must settle for what it has.
    const int ready = ::poll(&p, 1, g_decoder->pending() ? kEscapeDelayMs : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (ready == 0) {
      if (g_decoder->next(key, true)) return true;
      continue;
    }
    char buf[64];
    const ssize_t got = ::read(STDIN_FILENO, buf, sizeof buf);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    g_decoder->feed(buf, static_cast<size_t>(got));
  }
}

void echo(uint8_t c) {
  if (c < 0x80 || !g_utf8) {
    const char b = static_cast<char>(c);
    write_bytes(&b, 1);
    return;
  }
  // 0x80 is U+00C7 and goes out as C3 87; 0xC4 is U+2500 and takes three bytes, E2 94 80.
  const uint32_t u = cp437_to_unicode(c);
  char out[4];
  size_t n = 0;
  if (u < 0x800) {
    out[n++] = static_cast<char>(0xC0 | (u >> 6));
  } else {
    out[n++] = static_cast<char>(0xE0 | (u >> 12));
    out[n++] = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
  }
  out[n++] = static_cast<char>(0x80 | (u & 0x3F));
  write_bytes(out, n);
}

void write(const char* text) { write_bytes(text, std::strlen(text)); }

void end() {
  if (!g_active) return;
  g_active = false;
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &g_saved);
}

}  // namespace platform::raw_keys
