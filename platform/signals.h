// Giving the terminal back on the ways out that skip normal clean-up:
// SIGINT, SIGTERM and SIGHUP, and the C library's exit.
#pragma once

namespace platform {

// Installs handlers for SIGINT, SIGTERM and SIGHUP that give the terminal
// back and then end the process by the same signal (so the parent sees how
// it ended), and an at-exit handler that closes the console. `restore` must
// be async-signal-safe when called from a handler (it is given a flag).
// Installing again replaces the function.
void install_terminal_guards(void (*restore)(bool from_signal));

// Restores the terminal modes saved by save_terminal_modes and writes the
// given reset text (main screen, cursor visible, colours off), using only
// async-signal-safe calls.
void save_terminal_modes(int fd);
void set_terminal_reset_text(const char* text);
void restore_terminal_modes_from_signal();

}  // namespace platform
