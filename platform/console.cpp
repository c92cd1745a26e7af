#include "platform/console.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/signals.h"
#include "platform/terminal.h"

namespace platform {

namespace {

// How long the bytes of one escape sequence may take to arrive; after it a
// lone ESC is the Esc key.
constexpr int kEscapeDelayMs = 50;
// A console whose terminal's input ended offers an Esc this often; one that
// never had a terminal answers this many waits in quick succession at once,
// then one an interval.
constexpr int kDryEscIntervalMs = 100;
constexpr int kDryEscBurst = 32;

int64_t now_ms() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void restore_terminal(bool from_signal) {
  if (!from_signal)
    console().close();
  else if (terminal::is_open())  // not while another program has the terminal
    restore_terminal_modes_from_signal();
}

}  // namespace

Console& console() {
  static Console* c = new Console();  // never destroyed: at-exit handlers use it
  return *c;
}

Console::Console() { resize(25, 80); }

bool Console::open(ConsoleKind kind, int rows, int cols) {
  close();
  esc_when_dry_ = false;
  bool want_terminal = kind == ConsoleKind::kTerminal || kind == ConsoleKind::kAuto;
  if (want_terminal && terminal::open()) {
    terminal_ = true;
    input_gone_ = false;
    install_terminal_guards(restore_terminal);
    decoder_ = KeyDecoder();
    terminal::add_described_keys(decoder_);
    int r, c;
    terminal::size(r, c);
    resize(r, c);
    // The first picture goes out with the first wait for a key, in one
    // piece with what the program draws before it.
    all_dirty_ = true;
    cursor_dirty_ = true;
    return true;
  }
  resize(rows, cols);
  esc_when_dry_ = kind != ConsoleKind::kHeadless;
  return kind != ConsoleKind::kTerminal;
}

void Console::install_guards() { install_terminal_guards(restore_terminal); }

void Console::close() {
  if (!terminal_) return;
  flush();
  terminal::close();
  terminal_ = false;
}

void Console::hand_over() {
  if (!terminal_) return;
  flush();
  terminal::close(true);
  terminal_ = false;
}

void Console::resize(int rows, int cols) {
  rows = std::max(rows, 1);
  cols = std::max(cols, 1);
  if (rows == rows_ && cols == cols_) return;
  if (resize_listener_) resize_listener_(true);
  std::vector<uint16_t> cells(static_cast<size_t>(rows) * cols, kBlank);
  for (int r = 0; r < std::min(rows, rows_); ++r)
    for (int c = 0; c < std::min(cols, cols_); ++c) cells[r * cols + c] = cells_[r * cols_ + c];
  cells_.swap(cells);
  rows_ = rows;
  cols_ = cols;
  dirty_.assign(rows, 1);
  all_dirty_ = true;
  any_dirty_ = true;
  if (resize_listener_) resize_listener_(false);
}

bool Console::adopt_terminal_size() {
  if (!terminal_) return false;
  if (terminal::take_resize(true)) all_dirty_ = any_dirty_ = true;
  int r, c;
  terminal::size(r, c);
  if (r == rows_ && c == cols_) return false;
  resize(r, c);
  return true;
}

void Console::mark(int row) {
  dirty_[row] = 1;
  any_dirty_ = true;
}

void Console::put(int row, int col, const uint16_t* cells, int n) {
  if (row < 0 || row >= rows_ || n <= 0) return;
  int skip = col < 0 ? -col : 0;
  if (skip >= n) return;
  col += skip;
  if (col >= cols_) return;
  int count = std::min(n - skip, cols_ - col);
  std::copy(cells + skip, cells + skip + count, cells_.begin() + row * cols_ + col);
  mark(row);
}

void Console::fill(int row, int col, uint16_t cell, int n) {
  if (row < 0 || row >= rows_ || n <= 0) return;
  if (col < 0) {
    n += col;
    col = 0;
  }
  if (n <= 0 || col >= cols_) return;
  int count = std::min(n, cols_ - col);
  std::fill_n(cells_.begin() + row * cols_ + col, count, cell);
  mark(row);
}

uint16_t Console::get(int row, int col) const {
  if (row < 0 || row >= rows_ || col < 0 || col >= cols_) return kBlank;
  return cells_[row * cols_ + col];
}

void Console::get(int row, int col, uint16_t* out, int n) const {
  for (int i = 0; i < n; ++i) out[i] = get(row, col + i);
}

void Console::scroll(int row1, int col1, int row2, int col2, int n, uint16_t fill) {
  row1 = std::max(row1, 0);
  col1 = std::max(col1, 0);
  row2 = std::min(row2, rows_ - 1);
  col2 = std::min(col2, cols_ - 1);
  if (row1 > row2 || col1 > col2 || n == 0) return;
  int height = row2 - row1 + 1, width = col2 - col1 + 1;
  int lines = std::min(n > 0 ? n : -n, height);
  auto line = [&](int r) { return cells_.begin() + r * cols_ + col1; };
  if (n > 0) {
    for (int r = row1; r + lines <= row2; ++r) std::copy(line(r + lines), line(r + lines) + width, line(r));
    for (int r = row2 - lines + 1; r <= row2; ++r) std::fill_n(line(r), width, fill);
  } else {
    for (int r = row2; r - lines >= row1; --r) std::copy(line(r - lines), line(r - lines) + width, line(r));
    for (int r = row1; r < row1 + lines; ++r) std::fill_n(line(r), width, fill);
  }
  for (int r = row1; r <= row2; ++r) mark(r);
}

void Console::set_cursor(int row, int col) {
  if (row == cur_row_ && col == cur_col_) return;
  cursor_dirty_ = true;
  cur_row_ = row;
  cur_col_ = col;
}

void Console::set_cursor_shape(int start, int end) {
  cur_start_ = start;
  cur_end_ = end;
  cursor_dirty_ = true;
}

void Console::set_intensity(int flag) {
  int v = flag ? 1 : 0;
  if (v != intensity_) all_dirty_ = any_dirty_ = true;
  intensity_ = v;
}

void Console::set_palette(const int32_t values[16]) { std::copy(values, values + 16, palette_); }

void Console::get_palette(int32_t values[16]) const { std::copy(palette_, palette_ + 16, values); }

void Console::flush() {
  if (!terminal_) {
    any_dirty_ = false;
    return;
  }
  if (!any_dirty_ && !cursor_dirty_ && !all_dirty_) return;
  bool visible = cur_end_ != 0;
  bool block = cur_end_ - cur_start_ >= 3;
  terminal::draw(cells_.data(), rows_, cols_, dirty_.data(), all_dirty_, cur_row_, cur_col_, visible,
                 block, intensity_);
  std::fill(dirty_.begin(), dirty_.end(), 0);
  any_dirty_ = all_dirty_ = cursor_dirty_ = false;
}

void Console::beep() {
  ++beeps_;
  terminal::beep();
}

void Console::push_input(const std::string& bytes) {
  decoder_.feed(bytes);
  if (pending_since_ms_ < 0) pending_since_ms_ = now_ms();
}

// Moves decoded keys into the queue; reads the terminal for up to
// timeout_ms when nothing is decoded yet. Returns true when a key waits.
bool Console::pump(int timeout_ms) {
  // A SIGTERM or SIGHUP noted while the program keeps work to save is
  // carried out here, between keys, where the program's state is whole.
  run_pending_end_signal();
  auto decode_all = [&](bool timed_out) {
    KeyEvent ev;
    while (q_len_ < 64 && decoder_.next(ev, timed_out)) {
      queue_[(q_head_ + q_len_) % 64] = ev;
      ++q_len_;
    }
    pending_since_ms_ = decoder_.pending() ? (pending_since_ms_ < 0 ? now_ms() : pending_since_ms_) : -1;
  };
  decode_all(false);
  if (q_len_) return true;
  // A lone ESC or half a sequence: without a terminal no more bytes come.
  if (!terminal_) {
    decode_all(true);
    if (q_len_) return true;
    if (esc_when_dry_) return answer_wait_without_input(timeout_ms);
    if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
    return false;
  }
  int64_t deadline = timeout_ms < 0 ? -1 : now_ms() + timeout_ms;
  for (;;) {
    run_pending_end_signal();
    if (terminal::take_resize()) {
      all_dirty_ = any_dirty_ = true;
      resize_noted_ = true;
      if (wake_on_resize_) return false;
    }
    flush();
    if (input_gone_) return offer_dry_esc(timeout_ms);
    int wait = timeout_ms < 0 ? -1 : static_cast<int>(std::max<int64_t>(deadline - now_ms(), 0));
    if (decoder_.pending()) {
      // Half a key is in: wait for the rest of it (at most the escape delay),
      // even past the caller's time-out.
      int esc_left = static_cast<int>(pending_since_ms_ + kEscapeDelayMs - now_ms());
      wait = esc_left < 0 ? 0 : esc_left;
    }
    char buf[256];
    int n = terminal::read_bytes(buf, sizeof buf, wait);
    if (n < 0) {
      // The terminal hung up or its input ended: what came before it still
      // counts, then one event says so; from now on the console offers Esc
      // now and then like one that never had input, and never spins.
      input_gone_ = true;
      decode_all(true);
      if (q_len_ < 64) {
        queue_[(q_head_ + q_len_) % 64] = KeyEvent{kInputGoneRaw, 0};
        ++q_len_;
      }
      last_dry_esc_ms_ = now_ms();
      return true;
    }
    if (n > 0) {
      decoder_.feed(buf, static_cast<size_t>(n));
      if (pending_since_ms_ < 0) pending_since_ms_ = now_ms();
      decode_all(false);
    } else if (decoder_.pending() && now_ms() - pending_since_ms_ >= kEscapeDelayMs) {
      decode_all(true);
    }
    if (q_len_) return true;
    if (deadline >= 0 && now_ms() >= deadline && !decoder_.pending()) return false;
  }
}

// An Esc waits now and then once the terminal's input has ended, so loops
// that drain waiting keys end and screens still unwind, without ever
// turning the wait into a busy loop.
bool Console::offer_dry_esc(int timeout_ms) {
  int64_t now = now_ms();
  if (now - last_dry_esc_ms_ < kDryEscIntervalMs) {
    int left = static_cast<int>(last_dry_esc_ms_ + kDryEscIntervalMs - now);
    if (timeout_ms < 0 || timeout_ms >= left) {
      std::this_thread::sleep_for(std::chrono::milliseconds(left));
    } else {
      if (timeout_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
      return false;
    }
  }
  last_dry_esc_ms_ = now_ms();
  queue_[q_head_] = KeyEvent{0x011B, 0};
  q_len_ = 1;
  return true;
}

// Without a terminal no key can ever come: a wait for one is answered with
// an Esc at once, so screens unwind and questions are answered without
// waiting for nobody, while a test for a waiting key (timeout 0) finds
// none, so work that stops on a typed Esc runs to its end. Should a screen
// keep asking, the answers are slowed to one an interval, so the wait never
// turns into a busy loop.
bool Console::answer_wait_without_input(int timeout_ms) {
  if (timeout_ms == 0) return false;
  int64_t now = now_ms();
  if (now - last_dry_esc_ms_ >= kDryEscIntervalMs) dry_escs_in_a_row_ = 0;
  if (dry_escs_in_a_row_ >= kDryEscBurst) {
    int left = static_cast<int>(last_dry_esc_ms_ + kDryEscIntervalMs - now);
    if (timeout_ms >= 0 && timeout_ms < left) {
      std::this_thread::sleep_for(std::chrono::milliseconds(timeout_ms));
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(left));
  }
  ++dry_escs_in_a_row_;
  last_dry_esc_ms_ = now_ms();
  queue_[q_head_] = KeyEvent{0x011B, 0};
  q_len_ = 1;
  return true;
}

bool Console::key_ready() {
  run_pending_end_signal();
  if (q_len_) return true;
  return pump(0);
}

bool Console::wait_key(int timeout_ms) {
  if (q_len_) return true;
  return pump(timeout_ms);
}

bool Console::peek_key(KeyEvent& out) {
  if (!key_ready()) return false;
  out = queue_[q_head_];
  return true;
}

KeyEvent Console::read_key() {
  run_pending_end_signal();
  if (!q_len_) {
    bool got = (terminal_ || esc_when_dry_) ? pump(-1) : pump(0);
    if (!got) {
      last_shift_ = 0;
      return KeyEvent{0x011B, 0};
    }
  }
  KeyEvent ev = queue_[q_head_];
  q_head_ = (q_head_ + 1) % 64;
  --q_len_;
  last_shift_ = ev.shift;
  return ev;
}

}  // namespace platform
