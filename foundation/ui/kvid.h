// The screen layer: cells, strings and runs at absolute screen positions,
// cell reads, scrolling, the cursor, saved screen boxes, box frames from the
// eight border sets, and the display settings, over the platform console.
//
// A cell is 16 bits: the code page 437 character in the low byte, the
// attribute in the high byte (foreground bits 0-2, intensity bit 3,
// background bits 4-6, bit 7 blink or bright background by the intensity
// mode). Coordinates are 0-based rows and columns of the whole screen. The
// layer checks none of them: the console clips every write to the screen
// and gives a blank cell (0x0720) for every read outside it.
//
// Start-up: the program calls kvid.start() once before drawing (it opens the
// console and takes the start-up state). Until then the calls draw into a
// headless 80 x 25 console, which is what tests use.
//
// Drawing changes cells only; the terminal is updated in one piece where the
// program waits: every key read or key test, the idle wait, a sleep,
// kvid.suspend() and kvid.stop(). Code that draws and then works without
// reading keys (progress windows, "please wait") calls kvid.flush().
#pragma once

#include <cstdint>
#include <vector>

#include "platform/console.h"

// One snapshot of the display.
struct vid_state {
  int32_t mode_type = 0;
  int32_t rows = 0, cols = 0;
  int32_t reserved1 = 0, reserved2 = 0;
  int32_t cursor_col = 0, cursor_row = 0;
  int32_t cursor_start = 0, cursor_end = 0;
  uint16_t cursor_attr = 0;
  int32_t attr_under_cursor = 0;
  int32_t overscan = 0;
  int32_t intensity = 0;  // 1: attribute bit 7 is a bright background; 0: blink
  int32_t palette[16] = {};
};

// A saved screen box: its corners (inclusive) and its cells row by row.
// Made by vid_save_box, owned by the caller, freed by vid_restore_free (or
// delete). The box size is fixed when it is saved.
struct vid_save {
  int32_t row1 = 0, col1 = 0, row2 = 0, col2 = 0;
  int32_t height = 0, width = 0;  // 0 for an empty box
  std::vector<uint16_t> cells;
};

// The eight border sets: upper-left, top, upper-right, left, right,
// lower-left, bottom, lower-right, cross, left tee, right tee, top tee,
// bottom tee. Set 5 holds the single-line characters (windows of border
// type 5 have no border).
enum {
  BS_UL = 0, BS_TOP, BS_UR, BS_LEFT, BS_RIGHT, BS_LL, BS_BOTTOM, BS_LR,
  BS_CROSS, BS_LTEE, BS_RTEE, BS_TTEE, BS_BTEE,
};
extern const uint8_t vid_border_sets[8][13];

// The video object: the start-up state (for the restore at exit), the
// current state and the screen size every screen reads. One global
// instance, `kvid`; it owns its two line buffers.
class KVid {
 public:
  KVid();
  ~KVid() = default;
  KVid(const KVid&) = delete;
  KVid& operator=(const KVid&) = delete;

  // Opens the console (platform::ConsoleKind::kAuto: the terminal when there
  // is one), then detect_adapter, the start-up state, the current state,
  // access mode 4 and the line buffers. Registers the terminal restore as an
  // exit hook. Returns false when a terminal was required and none could be
  // opened (the console is then headless).
  bool start(platform::ConsoleKind kind = platform::ConsoleKind::kAuto);

  // Gives the terminal back (also done at exit, on the signals that end the
  // program and on an uncaught exception).
  void stop();

  // Registers now, before start(), what start() registers to give the
  // terminal back at exit (the exit hook and the console's guards), so that
  // an at-exit handler the program registers after this call runs while the
  // terminal is still taken: such a handler draws its last screen steps and
  // then gives the terminal back itself (RunExitHooks) before it writes to
  // the console. Harmless to call more than once.
  void register_exit_order();

  // Sends what was drawn since the last update to the terminal now (one
  // update: the changed cells, then the cursor). Headless: nothing.
  void flush();

  // Around running another program on the terminal (a shell, an external
  // editor): suspend gives the terminal back as it was at start-up and keeps
  // every cell; resume takes it again and repaints the cells. Both do
  // nothing on a headless console. resume returns false when the terminal
  // cannot be taken again (the console then stays headless). With
  // `keep_screen` the other program runs on the program's own (alternate)
  // screen, cleared, so that nothing it writes stays on the main screen.
  void suspend(bool keep_screen = false);
  bool resume();

  int32_t detect_adapter();
  void get_state(vid_state& state);
  void resize_buffers();
  // Takes the current state again; the screen size follows the terminal
  // when it was resized since the last call.
  void refresh_state();
  // Records the row count asked for and takes the state again; a terminal's
  // size cannot be forced, so the screen size stays the terminal's.
  void set_rows(int32_t rows);
  void set_overscan(int32_t colour);
  void set_intensity(int32_t flag);
  void get_palette(int32_t values[16]);
  // Replaces every register whose value is not -1.
  void set_palette(const int32_t values[16]);
  // Start-up cursor shape, cursor shown, at column 0 of the row above the
  // start-up cursor row.
  void restore_cursor();

  int32_t adapter = 0;
  vid_state startup;
  vid_state current;
  int32_t access_mode = 4;
  std::vector<char> char_line;       // one byte per screen column
  std::vector<uint16_t> cell_line;   // one cell per screen column (scratch)
  int32_t cursor_row = 0, cursor_col = 0;
  int32_t screen_rows = 25, screen_cols = 80;
  int32_t cursor_hidden = 0;

 private:
  bool suspended_terminal_ = false;
};

extern KVid kvid;

// The cell of character ch in attribute attr.
inline uint16_t vid_make_cell(int32_t attr, uint8_t ch) { return static_cast<uint16_t>(((attr & 0xFF) << 8) | ch); }

// Foreground and background colours exchanged, bits 3 and 7 kept.
int32_t vid_reverse_attr(int32_t attr);

void vid_put_cell(int32_t row, int32_t col, uint16_t cell);
void vid_put_cells(int32_t row, int32_t col, const uint16_t* cells, int32_t n);
void vid_putc(int32_t row, int32_t col, int32_t attr, uint8_t ch);
// Writes the whole NUL-terminated text in one attribute. Every byte is a
// character: control bytes show as their code page glyphs.
void vid_print(int32_t row, int32_t col, int32_t attr, const char* text);
// The first min(length, width) characters, then blanks up to width.
void vid_print_width(int32_t row, int32_t col, int32_t attr, const char* text, int32_t width);
void vid_hrun(int32_t row, int32_t col, int32_t attr, uint8_t ch, int32_t n);
void vid_vrun(int32_t row, int32_t col, int32_t attr, uint8_t ch, int32_t n);
// The cell; 0x0720 (a blank in grey on black) outside the screen.
uint16_t vid_get_cell(int32_t row, int32_t col);
// Whether (row, col) lies on the screen (writes elsewhere are dropped).
bool vid_on_screen(int32_t row, int32_t col);
void vid_get_char_attr(int32_t row, int32_t col, int32_t& attr, uint8_t& ch);
// n > 0 scrolls the box up n lines, n <= 0 down -n lines; the uncovered
// lines get blanks in attr.
void vid_scroll(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t attr, int32_t n);
// The whole screen blank in attr, cursor to (0, 0).
void vid_clear(int32_t attr);
void vid_clear_cursor_attr();
void vid_fill_box(int32_t row1, int32_t col1, int32_t row2, int32_t col2, uint8_t ch, int32_t attr);
// The attribute vid_box gives the upper-right corner, the right side, the
// bottom and the lower-right corner: attr2, or attr for -1, or attr with the
// intensity bit toggled for -2.
int32_t vid_second_attr(int32_t attr, int32_t attr2);
// A frame from border set `set` (0-7; other values draw nothing): the upper-
// left corner, top, left side and lower-left corner in attr, the rest in
// attr2 (-1: attr; -2: attr with the intensity bit toggled).
void vid_box(int32_t row1, int32_t col1, int32_t row2, int32_t col2, int32_t set, int32_t attr,
             int32_t attr2);

void vid_get_cursor(int32_t& row, int32_t& col);
void vid_goto(int32_t row, int32_t col);
void vid_get_cursor_type(int32_t& start, int32_t& end);
// End 0 hides the cursor; any other shape is remembered for vid_show_cursor.
void vid_set_cursor_type(int32_t start, int32_t end);
void vid_hide_cursor();
void vid_show_cursor();
int32_t vid_cursor_hidden();
void vid_block_cursor();
void vid_line_cursor();

// Saves a box (-1: row 0, column 0, last row, last column). Cells outside
// the screen are saved as blanks. Never null; the caller owns the block.
vid_save* vid_save_box(int32_t row1, int32_t col1, int32_t row2, int32_t col2);
// Writes the block back. Coordinates that are not -1 move the picture: a new
// row1 (or, without one, a new row2) places it, keeping the size it was
// saved with, and the block's header is updated; it is never resized.
void vid_restore(vid_save* block, int32_t row1, int32_t col1, int32_t row2, int32_t col2);
// The same without the -1 shorthands, for boxes that may lie partly off the
// screen (row or column -1 is then a real position): saves exactly the box,
// and writes the block back with its upper-left corner at (row1, col1).
vid_save* vid_save_box_exact(int32_t row1, int32_t col1, int32_t row2, int32_t col2);
void vid_restore_at(vid_save* block, int32_t row1, int32_t col1);
// vid_restore, then frees the block. A null block does nothing.
void vid_restore_free(vid_save* block, int32_t row1, int32_t col1, int32_t row2, int32_t col2);

// The cell of a saved block at absolute screen position (row, col); the
// caller makes sure the block holds it.
inline uint16_t& vid_save_cell(vid_save* b, int32_t row, int32_t col) {
  return b->cells[static_cast<size_t>(row - b->row1) * b->width + (col - b->col1)];
}
