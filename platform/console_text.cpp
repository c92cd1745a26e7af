/*
 * Converts code page 437 text to the locale's character set for standard output, and takes single
 * keys from standard input. Writing goes through the conversion, which looks up the locale once
 * and keeps the answer in two shared flags. The key wait flushes standard output first, so a
 * prompt is visible, and changes the terminal modes only while it waits.
 */
#include "platform/console_text.h"

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "platform/cp437.h"

namespace platform {

namespace {

bool g_locale_read = false;
bool g_utf8 = false;

void read_locale() {
  if (g_locale_read) return;
  g_locale_read = true;
  // Must precede nl_langinfo, which reports the codeset of the locale now set. Only LC_CTYPE
  // changes, so number formatting stays as it was.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  g_utf8 = codeset && std::strcmp(codeset, "UTF-8") == 0;
}

// Handles code points up to 0xFFFF, in at most three bytes: 0x25A0 becomes E2 96 A0.
void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool passes_as_is(unsigned char c) { return (c >= 0x20 && c < 0x7F) || c == '\n' || c == '\r' || c == '\t' || c == 7; }

}  // namespace

std::string console_text_bytes(const char* text) {
  read_locale();
  std::string out;
  if (!text) return out;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
    if (passes_as_is(*p)) {
      out += static_cast<char>(*p);
      continue;
    }
    const uint32_t cp = cp437_to_unicode(*p);
    if (g_utf8) {
      append_utf8(out, cp);
      continue;
    }
    char mb[MB_LEN_MAX];
    std::mbstate_t st{};
    const size_t n = std::wcrtomb(mb, static_cast<wchar_t>(cp), &st);
    // Besides a failed conversion, a single-byte result that is an ASCII control is refused, so
    // the locale's encoder cannot let one through.
    if (n == static_cast<size_t>(-1) || n == 0 || (n == 1 && !passes_as_is(static_cast<unsigned char>(mb[0])) &&
                                                   static_cast<unsigned char>(mb[0]) < 0x80))
      out += '?';
    else
      out.append(mb, n);
  }
  return out;
}

void write_console_text(const char* text) {
  const std::string bytes = console_text_bytes(text);
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fflush(stdout);
}

bool wait_plain_key() {
  std::fflush(stdout);
  if (!isatty(STDIN_FILENO)) return false;
  struct termios saved;
  if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
  struct termios raw = saved;
  // With ISIG off, Ctrl-C arrives as a byte and counts as the key, instead of raising a signal
  // while the modes are changed.
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG));
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char c;
  bool got = false;
  for (;;) {
    ssize_t n = read(STDIN_FILENO, &c, 1);
    if (n == 1) {
      got = true;
      break;
    }
    if (n < 0 && errno == EINTR) continue;
    break;  // end of input, or the terminal is gone
  }
  // The rest of a key that sends a sequence of bytes arrives at once.
  while (got) {
    struct pollfd p{STDIN_FILENO, POLLIN, 0};
    // An arrow sent as ESC [ A leaves two bytes after the first read; left unread, they would pass
    // for further keys. A 30 ms silence ends the key.
    if (poll(&p, 1, 30) <= 0 || !(p.revents & POLLIN)) break;
    if (read(STDIN_FILENO, &c, 1) != 1) break;
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return got;
}

}  // namespace platform
