// The windows start-up opens: the status line on the bottom row, the
// background over the rest of the screen, and the logo shown while the
// start-up runs.
#pragma once

#include <cstdint>

// Opens the status-line window (the bottom row, in the status-line colour,
// its separator the vertical line of the status line's border set; the
// status text emptied) and the background window (rows 0 to rows - 2,
// filled with the light shade in the background colour).
void OpenMainWindows();

// Opens and fills the logo window (rows 1 to rows - 4, columns 2 to
// cols - 4, in the logo's border type and colours, with a shadow when
// shadows are on): the banner, the program title, the release line, the
// name of the program; then the status text "Initializing ...".
void ShowLogo();

// The logo window (0 while none). Start-up removes it at its end without
// restoring the screen under it.
extern int32_t logo_window;
void RemoveLogo();

// The banner: six lines of the program's name, drawn with `ch` (or, for 0,
// double-line box characters).
extern const char* const kLogoBanner[6];

// The screen-rows setting: 1-255 rows asked of the screen layer, a video
// mode (above 255) re-reads the state, 0 leaves the screen as it is. Also
// after a shell-out.
void ApplyScreenRowsSetting();
