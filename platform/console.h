// The text console: a grid of 16-bit cells (code page 437 character in the
// low byte, PC attribute in the high byte) that this layer owns, with a
// cursor, the recorded display settings and the key input.
//
// Everything above platform/ draws into the console and reads it back; the
// console is shown on a real terminal through ncursesw by the terminal
// backend, or not shown at all by the headless backend (tests, runs without a
// terminal). Both backends keep the same cells, so reading gives back
// exactly what was written.
//
// Every write is clipped to the grid: positions outside it are ignored, and
// reads outside it give a blank cell (0x0720). Nothing here writes past the
// grid, whatever the coordinates.
//
// Drawing only changes the cells; the terminal sees them at the points where
// the program waits or asks: every key read, key test and wait for a key
// (so the idle ticks too), every sleep through platform/clock.h, flush(),
// and close() (before another program runs and at exit). Then the changed
// cells and the cursor go out together, once, in as few writes as curses
// can make them; a drawing call never writes to the terminal. A screen that
// draws and then works for a while without reading keys (a progress or
// "please wait" window) calls flush() to show what it drew.
//
// Bytes of the console never reach the terminal as themselves: each becomes
// the Unicode glyph of its code page character (outside a UTF-8 locale, the
// terminal's line-drawing character or '?'), so no text on the screen can
// send the terminal a control sequence.
//
// One console per process, reached through console(). Single-threaded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace platform {

enum class ConsoleKind {
  kHeadless,  // no terminal; the same cells, input only from push_input
  kTerminal,  // the controlling terminal through ncursesw
  kAuto,      // the terminal when stdin and stdout are terminals, else headless
};

class Console {
 public:
  static constexpr uint16_t kBlank = 0x0720;

  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  // Opens the console. kTerminal fails (returns false and stays headless)
  // when there is no usable terminal. A headless console takes rows x cols;
  // the terminal console takes the terminal's size. Opening again closes the
  // previous backend first (its cells are kept where they fit).
  bool open(ConsoleKind kind, int rows = 25, int cols = 80);

  // Gives the terminal back (modes, cursor, main screen). Safe to call more
  // than once, and after a failed open. Also runs at exit and on every
  // signal that ends the process once a terminal was opened. A SIGTERM or
  // SIGHUP held by an end hook (platform/signals.h) is carried out at the
  // next key read, key test or key wait.
  void close();
  // Gives the terminal to another program for a while: its modes as they
  // were, the alternate screen kept and cleared (terminal::close). open()
  // takes it again. Headless: nothing.
  void hand_over();

  // Installs now the guards that open() installs with the first terminal:
  // the signal handlers and the at-exit handler that give the terminal
  // back. At-exit handlers run newest first, so a handler the program
  // registers after this call runs while the terminal is still taken.
  // Harmless to call again; until a terminal is open the guards do nothing.
  void install_guards();

  bool is_terminal() const { return terminal_; }
  int rows() const { return rows_; }
  int cols() const { return cols_; }

  // Makes the grid rows x cols (each at least 1), keeping what fits at the
  // top left; new cells are blank. The resize listener, when set, runs
  // first with `before` true (the old grid still there), then with false on
  // the new grid; not when the size stays.
  void resize(int rows, int cols);
  // One listener: the window layer, which keeps the cells of windows that
  // leave the grid and lays them back where the grid grows again.
  using ResizeListener = void (*)(bool before);
  void set_resize_listener(ResizeListener listener) { resize_listener_ = listener; }

  // Resizes the grid to the terminal's present size (after the user resized
  // the terminal). Headless: nothing. Returns true when the size changed.
  bool adopt_terminal_size();

  // While set, a resize of the terminal ends a key wait at once, as a
  // time-out, without showing the cells (drawn for the old size, they
  // would be a wrong picture): a screen that lays itself out again for the
  // new size draws that at the next wait, once. While clear (screens that
  // do not lay themselves out again) the cells are shown at the new size as
  // they are. take_resize_note() is true once after each resize seen.
  void set_wake_on_resize(bool on) { wake_on_resize_ = on; }
  bool take_resize_note() {
    const bool noted = resize_noted_;
    resize_noted_ = false;
    return noted;
  }

  // Cells. Clipped; n <= 0 does nothing.
  void put(int row, int col, const uint16_t* cells, int n);
  void fill(int row, int col, uint16_t cell, int n);
  uint16_t get(int row, int col) const;
  void get(int row, int col, uint16_t* out, int n) const;

  // Scrolls the box (inclusive, clipped to the grid) up by n lines (n > 0)
  // or down by -n lines (n < 0); the uncovered lines get `fill`.
  void scroll(int row1, int col1, int row2, int col2, int n, uint16_t fill);

  // Cursor position (may lie outside the grid; it is then not shown) and
  // shape in scan lines: end 0 hides it; a shape of more than three lines is
  // shown as a block where the terminal can.
  void set_cursor(int row, int col);
  int cursor_row() const { return cur_row_; }
  int cursor_col() const { return cur_col_; }
  void set_cursor_shape(int start, int end);
  int cursor_start() const { return cur_start_; }
  int cursor_end() const { return cur_end_; }

  // Display settings a PC can change. They are recorded and given back;
  // the terminal applies what it can (the intensity flag decides whether
  // attribute bit 7 is a bright background or blink).
  void set_intensity(int flag);
  int intensity() const { return intensity_; }
  void set_overscan(int colour) { overscan_ = colour; }
  int overscan() const { return overscan_; }
  void set_palette(const int32_t values[16]);
  void get_palette(int32_t values[16]) const;
  // Rows asked for by the program; a terminal cannot be switched, so this
  // is only recorded.
  void set_requested_rows(int rows) { requested_rows_ = rows; }
  int requested_rows() const { return requested_rows_; }

  // Sends the changed cells and the cursor to the terminal now, in one
  // update (headless: nothing). Cheap when nothing changed.
  void flush();

  // The terminal bell, counted (beep_count); without the terminal taken
  // it rings only where standard output or error is a terminal.
  void beep();
  int beep_count() const { return beeps_; }

  // Keys. A key read from the terminal is decoded (keys.h) and queued.
  // key_ready: true when a key waits; does not block (beyond completing an
  // escape sequence whose bytes are already in flight).
  bool key_ready();
  // Waits up to timeout_ms (negative: no limit) for a key; true when one
  // waits. Flushes the output first.
  bool wait_key(int timeout_ms);
  // The waiting key without taking it; false when none waits.
  bool peek_key(KeyEvent& out);
  // Takes the waiting key, waiting without limit when none waits. A
  // headless console without input gives Esc (0x011B) rather than blocking
  // for ever. A console that fell back to headless because no terminal
  // could be used answers every wait for a key at once with an Esc once its
  // input is used up (read_key, and wait_key with a time-out other than 0),
  // so no wait can hang and nobody waits for an answer that cannot come;
  // a test for a waiting key (key_ready, peek_key, wait_key(0)) finds none,
  // so draining loops end and work that stops on a typed Esc runs to its
  // end. Only a long run of such answers in quick succession (a screen that
  // keeps asking) is slowed to one every 100 ms, so it never spins.
  //
  // When the terminal's input ends (the terminal hung up: a closed window,
  // a dropped line, with SIGHUP ignored as under nohup or a mailer that
  // starts the program), the keys read before are handed out first, then
  // one event with the raw code kInputGoneRaw (the keyboard layer reads it
  // as 0xFFFF, its time-out code), once; input_gone() is true from then on.
  // After it an Esc waits every 100 ms (a test for a key finds it too), and
  // every wait sleeps instead of spinning.
  KeyEvent read_key();
  static constexpr uint16_t kInputGoneRaw = 0;
  bool input_gone() const { return input_gone_; }
  // The shift state of the key last read.
  uint8_t shift_state() const { return last_shift_; }
  // Bytes as a terminal would have sent them; they are decoded like typed
  // input (tests, and scripted runs).
  void push_input(const std::string& bytes);

  // The console of the process; headless 80 x 25 until opened.
  friend Console& console();

 private:
  Console();
  void mark(int row);
  bool pump(int timeout_ms);
  bool offer_dry_esc(int timeout_ms);
  bool answer_wait_without_input(int timeout_ms);

  int rows_ = 0, cols_ = 0;
  ResizeListener resize_listener_ = nullptr;
  std::vector<uint16_t> cells_;
  std::vector<uint8_t> dirty_;  // one flag per row
  bool all_dirty_ = true;
  bool any_dirty_ = false;
  int cur_row_ = 0, cur_col_ = 0, cur_start_ = 11, cur_end_ = 12;
  bool cursor_dirty_ = true;
  int intensity_ = 0, overscan_ = 0, requested_rows_ = 0;
  int32_t palette_[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
  int beeps_ = 0;
  bool terminal_ = false;
  KeyDecoder decoder_;
  int64_t pending_since_ms_ = -1;
  KeyEvent queue_[64];
  int q_head_ = 0, q_len_ = 0;
  uint8_t last_shift_ = 0;
  bool input_gone_ = false;
  bool wake_on_resize_ = false;
  bool resize_noted_ = false;
  bool esc_when_dry_ = false;  // headless for lack of a terminal
  int64_t last_dry_esc_ms_ = -1000000;
  int dry_escs_in_a_row_ = 0;  // answers given less than 100 ms apart
};

Console& console();

}  // namespace platform
