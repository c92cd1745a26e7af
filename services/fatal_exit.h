// The fatal error exit that the whole program uses, and the note that the
// process is ending, through which an error raised from the exit itself
// returns instead of exiting a second time.
#pragma once

// The fatal error exit as the program installs it (app_hooks error_exit;
// ErrorExit calls it once its first-call guard has passed): kind 0 ends the
// process with exit code 0; any other kind plays the error event, tells
// where the editor's recovery file is while a message is written, writes
// the function-track dump and ends the process with exit code 33 (kind 9)
// or 34, so that Shutdown runs. Raised while the process is already ending
// (from Shutdown, or from an at-exit handler), it sets the exit code and
// returns: the caller goes on with what it can.
void AppErrorExit(int kind);

// Shutdown (or start-up, for an exit it begins) tells the error exit that
// the process is ending: errors then set the exit code and return.
void NoteExitStarted();
bool ExitStarted();
