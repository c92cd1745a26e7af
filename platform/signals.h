// Giving the terminal back on the ways out that skip normal clean-up: every
// signal whose default action ends a program (SIGINT, SIGTERM, SIGHUP, the
// faults, SIGUSR1, SIGPIPE, SIGALRM, the real-time signals...), an
// exception that nobody catches, and the C library's exit.
#pragma once

namespace platform {

// Installs handlers for those signals that give the terminal back and then
// end the process by the same signal with its default action (so the
// parent sees how it ended, and a core dump is still written where one is
// due), a terminate handler that gives the terminal back before the usual
// report of the uncaught exception, and an at-exit handler that closes the
// console. `restore` is called with from_signal true from the handlers and
// the terminate handler (it must then be async-signal-safe) and false from
// the at-exit handler. Installing again replaces the function. A signal
// that was ignored when the guards were first installed stays ignored; one
// beyond the nine usual ones (INT, TERM, HUP, QUIT, ABRT, SEGV, BUS, FPE,
// ILL) that already had a handler keeps it.
void install_terminal_guards(void (*restore)(bool from_signal));

// While a hook is set, SIGTERM and SIGHUP (a shutdown, a closed terminal)
// do not end the program at once: the signal is noted, and the next key
// wait of the console calls run_pending_end_signal, which calls the hook
// with the signal (in the program's normal flow, so it may write files)
// and then ends the process as the signal would have, the terminal given
// back. A second SIGTERM or SIGHUP while one is noted ends the program at
// once. Null (the default) clears the hook. Returns the hook set before,
// so a caller can put it back.
using EndSignalHook = void (*)(int sig);
EndSignalHook set_end_signal_hook(EndSignalHook hook);

// Carries out a noted SIGTERM or SIGHUP (above) and does not return; does
// nothing when none is noted.
void run_pending_end_signal();

// save_terminal_modes keeps the modes of the terminal on fd (before the
// program changes them) and set_terminal_reset_text the bytes that put the
// terminal's screen back (main screen, cursor visible, colours off; at most
// 255 bytes); restore_terminal_modes_from_signal writes those bytes and sets
// the saved modes again, using only async-signal-safe calls.
void save_terminal_modes(int fd);
void set_terminal_reset_text(const char* text);
void restore_terminal_modes_from_signal();

}  // namespace platform
