// The small centred windows the whole program uses to say what it does and
// to ask for one line: the one-line information window, the progress window
// with its bar, the one-line input box and the retry window of a busy file.
// Each opens on the information row (info_row, globals.h) in the configured
// colours and leaves the window that was active before active again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The information window behind ShowInfoWindow and ShowInfoWindowf
// (foundation/util/app_hooks.h), which start-up points at it: shows `text`,
// opening the window centred for the text's width, reopening it when the
// width changed, repainting only when the text changed; null closes it. A
// text wider than the screen is cut to what fits inside the border.
void InfoWindowShow(const char* text);

// A window of several lines in the information colours, centred on the
// screen with `title` on its top border, that stays until a key is pressed
// (the key is taken). Lines wider than the screen are cut. Leaves the window
// that was active before active again.
void ShowNoticeWindow(const char* title, const std::vector<std::string>& lines);

// Progress modes.
enum : int32_t { PROGRESS_OPEN = 256, PROGRESS_DRAW = 1024, PROGRESS_CLOSE = 2048 };

// The progress window: PROGRESS_OPEN opens it (when not open, with `title`
// on its top border) and draws the bar; PROGRESS_DRAW draws the bar,
// opening the window first when needed; PROGRESS_CLOSE closes it. The bar
// of 59 cells in `bar_colour` is filled up to its thumb at
// position * 58 / total (the last cell at position == total; a total of 0
// or less draws the thumb at the start).
void ShowProgress(int32_t mode, int32_t bar_colour, int32_t position, int32_t total, const char* title);

// The progress window's title: stored (the text is kept by pointer),
// drawn, and drawn with the window's shadow.
void SetProgressTitle(const char* text, int32_t position, int32_t colour);
void PaintProgressTitle();
void RefreshProgressTitle();

// A one-line input box titled `title` for `buffer`, which holds at most
// `max_length` characters (and its terminator: max_length + 1 bytes). The
// field starts with the buffer's text (input_field_mode). Returns 1 when
// the user accepted a text that is not blank (trailing blanks removed), 0
// when cancelled (buffer unchanged) or when only blanks were given (buffer
// then empty).
int32_t InputString(char* buffer, int32_t max_length, const char* title, int32_t help_category);

// The retry window of a driver's open or lock loop (attempt counting from
// 1; kind 1 a lock, 0 an open); attempt 0 only closes the window and gives
// 1. Shows " Wait: %s is locked " with the file name (a name longer than
// the screen width less 25 as "[..]" and its first width-less-30
// characters) and the status "%s retry (%lu). Press ESC to exit Kestro.";
// when Esc waits and the user confirms " Really exit? ", closes the window
// and gives 0 (the driver then ends the program); otherwise sleeps a second
// and gives 1.
int RetryLockedFileWindow(uint32_t attempt, int kind, const char* name);

// The first 127 characters of `text` in one static buffer (reused by the
// next call).
const char* CopyToTemp(const char* text);

// Gives the active window a shadow in the shadow colour when shadows are on.
void ShowWindowShadow();

// The handles of the information and progress windows (0 while closed).
int32_t InfoWindowHandle();
int32_t ProgressWindowHandle();
