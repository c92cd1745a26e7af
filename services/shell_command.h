// Running another program on the terminal: a configured command line
// through the command interpreter, a program with its own argument vector
// (no interpreter sees outside input), or the interactive shell. The
// current area's files are closed while it runs and the screen is handed
// back to the terminal, then everything is taken again as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class kmb_area;

// The command interpreter: COMSPEC when set, else SHELL, else /bin/sh.
std::string CommandInterpreter();

// The command line as the interpreter gets it: a command beginning with
// "/c" (any case) is a blank and the rest with its leading blanks removed;
// any other is split at its first blank into program and arguments (the
// arguments' leading blanks removed) and joined with one blank.
std::string ShellCommandLine(const char* command);

// A configured command split into words before anything is put into them:
// blanks part the words, double or single quotes keep blanks inside one
// (the quotes themselves go), so a value put into a word later never
// becomes a word, an option or a command of its own.
std::vector<std::string> CommandWords(const std::string& command);

// Runs a configured command line (`command`; empty or blank: the
// interactive shell, started bare) through the interpreter with "-c".
// `text`, when not empty, is printed first (with a line end); a non-zero
// `clear_attr` clears the screen in that attribute first; with
// `cursor_flag` the cursor is shown while the command runs; `swap_flag` has
// no effect. `wait_mode`: 0 no wait; above 0 a key is awaited afterwards;
// below 0 only when the result is -1.
//
// Returns 0 when the command ran; -1 when the interpreter could not be
// started or could not run the command (its status 126 or 127). Any other
// non-zero status is written to the log. The child alone sees the prompt
// variables PROMPT and PS1 (when the shell-prompt setting is on): the text
// telling how to return, then the old value.
int RunShellCommand(const char* command, const char* text, int32_t clear_attr, int32_t cursor_flag,
                    int32_t swap_flag, int32_t wait_mode);

// The same for a program and its arguments, run directly, without any
// interpreter (argv[0] looked up in PATH). -1 when it could not be started.
int RunShellCommand(const std::vector<std::string>& argv, const char* text, int32_t clear_attr,
                    int32_t cursor_flag, int32_t swap_flag, int32_t wait_mode);

// The exit status of the program the last RunShellCommand ran: 0 when it
// ended well, 128 + the signal when a signal ended it, -1 when it could
// not be started.
int LastCommandStatus();

// Where the command finds the current area's driver, to close its files
// while another program runs; none until the area operations install it.
void SetShellAreaSource(kmb_area* (*current)());
