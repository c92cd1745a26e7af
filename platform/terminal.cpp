#include "platform/terminal.h"

#include <curses.h>
#include <term.h>
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cwchar>
#include <langinfo.h>
#include <cstring>
#include <string>

#include "platform/cp437.h"
#include "platform/signals.h"

// term.h defines macros named after capabilities (lines, columns, ...).
#undef lines
#undef columns

namespace platform::terminal {

namespace {

SCREEN* g_screen = nullptr;
volatile sig_atomic_t g_resized = 0;
struct sigaction g_old_winch;
int g_rows = 0, g_cols = 0;
bool g_repaint = true;
int g_last_cursor_mode = -1;

// Curses colour numbers of the eight PC colours (black, blue, green, cyan,
// red, magenta, brown, grey).
constexpr short kCursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

// Colour pairs are made as combinations appear; index fg * 16 + bg.
short g_pair[256];
int g_next_pair = 1;
bool g_colour = false;
bool g_bright = false;  // the terminal has 16 colours
bool g_utf8 = true;     // the locale's character set is UTF-8
int g_erase = -1;       // the tty's erase character; -1 when none
// The code page characters of the bytes 0x80-0xFF in an 8-bit locale.
bool g_eight_bit = false;
int16_t g_high_bytes[128];

// In a locale of one byte per character, the typed bytes from 0x80 up are
// that character set's letters. Plain ASCII names no character for them:
// guessing UTF-8 or a meta-bit Alt there turned typed letters into other
// keys, so each such byte is the code page character of the same code, and
// nothing typed is lost or becomes a command.
void read_locale_charset(const char* codeset) {
  g_eight_bit = false;
  if (g_utf8 || MB_CUR_MAX != 1 || !codeset) return;
  g_eight_bit = true;
  if (std::strcmp(codeset, "ANSI_X3.4-1968") == 0) {
    for (int b = 0x80; b <= 0xFF; ++b) g_high_bytes[b - 0x80] = static_cast<int16_t>(b);
    return;
  }
  for (int b = 0x80; b <= 0xFF; ++b) {
    char c = static_cast<char>(b);
    wchar_t wc;
    std::mbstate_t st{};
    size_t n = std::mbrtowc(&wc, &c, 1, &st);
    if (n != 1) {
      g_high_bytes[b - 0x80] = KeyDecoder::kMetaBit;
      continue;
    }
    int ch = unicode_to_cp437(static_cast<uint32_t>(wc));
    g_high_bytes[b - 0x80] = static_cast<int16_t>(ch < 0 ? KeyDecoder::kNoChar : ch);
  }
}

// Where the locale cannot spell a glyph, the terminal's own line-drawing
// set stands in (double lines become single ones), else a question mark.
const cchar_t* fallback_glyph(uint8_t b) {
  switch (b) {
    case 0xB3: case 0xBA: return WACS_VLINE;
    case 0xC4: case 0xCD: return WACS_HLINE;
    case 0xDA: case 0xC9: case 0xD5: case 0xD6: return WACS_ULCORNER;
    case 0xBF: case 0xBB: case 0xB8: case 0xB7: return WACS_URCORNER;
    case 0xC0: case 0xC8: case 0xD4: case 0xD3: return WACS_LLCORNER;
    case 0xD9: case 0xBC: case 0xBE: case 0xBD: return WACS_LRCORNER;
    case 0xC3: case 0xCC: case 0xC6: case 0xC7: return WACS_LTEE;
    case 0xB4: case 0xB9: case 0xB5: case 0xB6: return WACS_RTEE;
    case 0xC2: case 0xCB: case 0xD1: case 0xD2: return WACS_TTEE;
    case 0xC1: case 0xCA: case 0xCF: case 0xD0: return WACS_BTEE;
    case 0xC5: case 0xCE: case 0xD8: case 0xD7: return WACS_PLUS;
    case 0xB0: case 0xB1: case 0xB2: return WACS_CKBOARD;
    case 0xDB: case 0xDC: case 0xDD: case 0xDE: case 0xDF: return WACS_BLOCK;
    case 0x18: return WACS_UARROW;
    case 0x19: return WACS_DARROW;
    case 0x1A: return WACS_RARROW;
    case 0x1B: return WACS_LARROW;
    case 0xF8: return WACS_DEGREE;
    case 0xF1: return WACS_PLMINUS;
    case 0xF2: return WACS_GEQUAL;
    case 0xF3: return WACS_LEQUAL;
    case 0xE3: return WACS_PI;
    case 0x9C: return WACS_STERLING;
    case 0x07: case 0xF9: case 0xFA: case 0xFE: return WACS_BULLET;
    default: return nullptr;
  }
}

// The glyph of a code page byte in this locale, with attributes and colour.
void make_glyph(cchar_t& cc, uint8_t b, attr_t at, short pair) {
  wchar_t wc[2] = {static_cast<wchar_t>(cp437_to_unicode(b)), 0};
  if (!g_utf8 && wc[0] >= 0x80) {
    char mb[MB_LEN_MAX];
    std::mbstate_t st{};
    if (std::wcrtomb(mb, wc[0], &st) == static_cast<size_t>(-1)) {
      if (const cchar_t* acs = fallback_glyph(b)) {
        wchar_t w[CCHARW_MAX + 1] = {};
        attr_t a = 0;
        short p = 0;
        getcchar(acs, w, &a, &p, nullptr);
        setcchar(&cc, w, a | at, pair, nullptr);
        return;
      }
      wc[0] = L'?';
    }
  }
  setcchar(&cc, wc, at, pair, nullptr);
}

void on_winch(int) { g_resized = 1; }

// How light a PC colour looks (0 black to 15 bright white): a terminal
// without colours shows a cell in reverse video where its background is
// lighter than its text, so that a bar of dark text on grey stands out
// from rows of white text on blue, as it does in colour.
int lightness(int colour) {
  static constexpr int kBase[8] = {0, 1, 5, 6, 3, 4, 6, 7};  // black blue green cyan red magenta brown grey
  return kBase[colour & 7] + ((colour & 8) ? 8 : 0);
}

void query_size(int& rows, int& cols) {
  struct winsize ws;
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  } else {
    rows = LINES;
    cols = COLS;
  }
}

short pair_for(int fg, int bg) {
  int idx = fg * 16 + bg;
  if (g_pair[idx] >= 0) return g_pair[idx];
  // Grey on black, the PC's plain text, is curses' pair 0: the terminal's
  // own default colours (use_default_colors), which a cleared screen and a
  // cleared line end show already, so that blank plain cells cost no bytes
  // even on a terminal that cannot clear in a colour (tmux, screen). It
  // also leaves one more pair where pairs are scarce (64 on an 8-colour
  // terminal, for 64 combinations).
  if (fg == 7 && bg == 0) return g_pair[idx] = 0;
  if (g_next_pair >= COLOR_PAIRS) return 0;
  short fc = kCursesColour[fg & 7], bc = kCursesColour[bg & 7];
  if (g_bright) {
    if (fg & 8) fc = static_cast<short>(fc + 8);
    if (bg & 8) bc = static_cast<short>(bc + 8);
  }
  short p = static_cast<short>(g_next_pair++);
  init_pair(p, fc, bc);
  g_pair[idx] = p;
  return p;
}

// The reset text a signal handler writes: attributes off, cursor visible,
// keypad mode off, main screen back.
void prepare_reset_text() {
  std::string t;
  for (const char* cap : {"sgr0", "cnorm", "rmkx", "rmcup"}) {
    const char* s = tigetstr(cap);
    if (s && s != reinterpret_cast<const char*>(-1)) t += s;
  }
  set_terminal_reset_text(t.c_str());
}

}  // namespace

bool open() {
  if (g_screen) return true;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
  // Wide output needs the user's character set; the program's own text
  // stays in code page 437 whatever the locale.
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  g_utf8 = codeset && std::strcmp(codeset, "UTF-8") == 0;
  read_locale_charset(codeset);
  struct termios tio;
  g_erase = -1;
  if (tcgetattr(STDIN_FILENO, &tio) == 0 && tio.c_cc[VERASE] != _POSIX_VDISABLE) g_erase = tio.c_cc[VERASE];
  save_terminal_modes(STDIN_FILENO);
  g_screen = newterm(nullptr, stdout, stdin);
  if (!g_screen) return false;
  set_term(g_screen);
  // A terminal that cannot place the cursor cannot show a screen of cells.
  const char* cup = tigetstr("cup");
  if (!cup || cup == reinterpret_cast<const char*>(-1)) {
    endwin();
    delscreen(g_screen);
    g_screen = nullptr;
    return false;
  }
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, TRUE);  // sends the keypad-transmit mode; keys are decoded by us
  if (has_colors()) {
    start_color();
    // Pair 0 becomes the terminal's default colours: grey on black.
    use_default_colors();
    g_colour = true;
    g_bright = COLORS >= 16;
  }
  for (short& p : g_pair) p = -1;
  g_next_pair = 1;
  prepare_reset_text();
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = on_winch;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, &g_old_winch);
  query_size(g_rows, g_cols);
  if (g_rows != LINES || g_cols != COLS) resizeterm(g_rows, g_cols);
  g_repaint = true;
  g_last_cursor_mode = -1;
  return true;
}

void close(bool keep_alternate_screen) {
  if (!g_screen) return;
  std::string stay;
  if (keep_alternate_screen) {
    for (const char* cap : {"smcup", "clear"}) {
      const char* s = tigetstr(cap);
      if (s && s != reinterpret_cast<const char*>(-1)) stay += s;
    }
  }
  curs_set(1);
  endwin();
  if (!stay.empty()) {
    std::fputs(stay.c_str(), stdout);
    std::fflush(stdout);
  }
  delscreen(g_screen);
  g_screen = nullptr;
  sigaction(SIGWINCH, &g_old_winch, nullptr);
  std::fflush(stdout);
}

bool is_open() { return g_screen != nullptr; }

void size(int& rows, int& cols) {
  rows = g_rows;
  cols = g_cols;
}

bool take_resize(bool ask) {
  if (!g_screen || (!g_resized && !ask)) return false;
  g_resized = 0;
  int r, c;
  query_size(r, c);
  if (r == g_rows && c == g_cols) return false;
  g_rows = r;
  g_cols = c;
  resizeterm(r, c);
  g_repaint = true;
  return true;
}

void draw(const uint16_t* cells, int rows, int cols, const uint8_t* dirty, bool all, int cur_row,
          int cur_col, bool show_cursor, bool block_shape, int intensity) {
  if (!g_screen) return;
  // A resize signalled meanwhile is taken by the key wait (Console::pump),
  // which lets the program lay itself out for the new size first: taken
  // here, the old layout would go out at the new size, a picture too many.
  if (g_repaint) {
    erase();
    all = true;
    g_repaint = false;
  }
  int show_rows = rows < g_rows ? rows : g_rows;
  int show_cols = cols < g_cols ? cols : g_cols;
  for (int r = 0; r < show_rows; ++r) {
    if (!all && !dirty[r]) continue;
    for (int c = 0; c < show_cols; ++c) {
      uint16_t cell = cells[r * cols + c];
      int a = cell >> 8;
      int fg = a & 0x0F, bg = (a >> 4) & 7;
      attr_t at = A_NORMAL;
      if (a & 0x80) {
        if (intensity)
          bg |= 8;
        else
          at |= A_BLINK;
      }
      short pair = 0;
      if (g_colour) {
        if (!g_bright) {
          if (fg & 8) at |= A_BOLD;
          fg &= 7;
          bg &= 7;
        }
        pair = pair_for(fg, bg);
      } else {
        if (lightness(bg) > lightness(fg)) at |= A_REVERSE;
        if (fg & 8) at |= A_BOLD;
      }
      cchar_t cc;
      make_glyph(cc, static_cast<uint8_t>(cell & 0xFF), at, pair);
      // The last cell of the screen cannot be written without scrolling
      // on some terminals; curses handles it but reports an error we ignore.
      mvadd_wch(r, c, &cc);
    }
  }
  bool visible = show_cursor && cur_row >= 0 && cur_row < show_rows && cur_col >= 0 &&
                 cur_col < show_cols;
  int mode = visible ? (block_shape ? 2 : 1) : 0;
  if (mode != g_last_cursor_mode) {
    if (curs_set(mode) == ERR && mode == 2) curs_set(1);
    g_last_cursor_mode = mode;
  }
  if (visible) move(cur_row, cur_col);
  refresh();
}

int read_bytes(char* buf, int max, int timeout_ms) {
  struct pollfd pfd;
  pfd.fd = STDIN_FILENO;
  pfd.events = POLLIN;
  pfd.revents = 0;
  int r = poll(&pfd, 1, timeout_ms);
  if (r < 0) return errno == EINTR ? 0 : -1;
  if (r == 0) return 0;
  if (pfd.revents & (POLLERR | POLLNVAL)) return -1;
  ssize_t n = ::read(STDIN_FILENO, buf, static_cast<size_t>(max));
  if (n < 0) return (errno == EINTR || errno == EAGAIN) ? 0 : -1;
  if (n == 0) return -1;  // the terminal hung up
  return static_cast<int>(n);
}

void beep() {
  if (g_screen) {
    ::beep();
    return;
  }
  // Before the screen is taken and after it is given back the bell goes
  // to whichever of standard output and error is a terminal, and to
  // nothing when both are redirected: a BEL byte has no place in a file,
  // a pipe or a log.
  for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
    if (::isatty(fd)) {
      ssize_t n;
      do n = ::write(fd, "\a", 1);
      while (n < 0 && errno == EINTR);
      return;
    }
  }
}

void add_described_keys(KeyDecoder& decoder) {
  if (!g_screen) return;
  // A capability counts only for the key it names, and only where the
  // built-in table does not already read those bytes: descriptions give
  // keypad keys as F5-F10 (vt100), Shift-F3 as "F13" (rxvt, linux) and
  // Alt-Tab as back-tab (linux), and the higher function keys mean other
  // modifiers on every family, so those are left to the table altogether.
  auto add = [&](const char* cap, KeyEvent ev) {
    const char* s = tigetstr(cap);
    if (!s || s == reinterpret_cast<const char*>(-1)) return;
    if (!KeyDecoder::builtin_reads_one_key(s)) decoder.add_sequence(s, ev);
  };
  for (int i = 0; i < 12; ++i) {
    std::string cap = "kf" + std::to_string(i + 1);
    add(cap.c_str(), KeyEvent{pc_key_code(static_cast<TermKey>(static_cast<int>(TermKey::kF1) + i), 0), 0});
  }
  const struct {
    const char* cap;
    TermKey key;
  } kNamed[] = {
      {"khome", TermKey::kHome}, {"kend", TermKey::kEnd},   {"kpp", TermKey::kPgUp},
      {"knp", TermKey::kPgDn},   {"kich1", TermKey::kIns},  {"kdch1", TermKey::kDel},
      {"kcuu1", TermKey::kUp},   {"kcud1", TermKey::kDown}, {"kcub1", TermKey::kLeft},
      {"kcuf1", TermKey::kRight}, {"kb2", TermKey::kCentre},
  };
  for (const auto& n : kNamed) add(n.cap, KeyEvent{pc_key_code(n.key, 0), 0});
  add("kcbt", KeyEvent{0x0F00, kShiftLeft});
  // The erase character, from the description and from the tty: whichever
  // byte the user's Backspace sends is Backspace.
  const char* bs = tigetstr("kbs");
  if (bs && bs != reinterpret_cast<const char*>(-1) && std::strlen(bs) == 1)
    decoder.add_backspace_byte(static_cast<unsigned char>(bs[0]));
  if (g_erase >= 0) decoder.add_backspace_byte(static_cast<unsigned char>(g_erase));
  if (!g_utf8 && g_eight_bit) decoder.use_eight_bit_charset(g_high_bytes);
}

}  // namespace platform::terminal
