// The end of the program: the fatal error exit that the whole program uses,
// and Shutdown, the at-exit handler that every end of the process runs once
// start-up has registered it: it saves the marks, closes the message bases,
// releases the configuration, leaves the scan semaphores for the other
// programs, gives the screen back and shows the last error lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KLog;
struct NewMailCounts;

// The fatal error exit as the program installs it (app_hooks error_exit;
// ErrorExit calls it once its first-call guard has passed): kind 0 ends the
// process with exit code 0; any other kind plays the error event, tells
// where the editor's recovery file is while a message is written, writes
// the function-track dump and ends the process with exit code 33 (kind 9)
// or 34, so that Shutdown runs. Raised while the process is already ending
// (from Shutdown, or from an at-exit handler), it sets the exit code and
// returns: the caller goes on with what it can.
void AppErrorExit(int kind);

// The at-exit handler registered by start-up. Its screen steps run only
// when start-up took the screen; it gives the terminal back itself before
// it prints the captured error lines.
void Shutdown();

// The error lines of the log's capture as Shutdown prints them: a line
// end, then the captured lines (at most ten), each with a line end, and
// "(See also <log file>)" when more were captured. "" when none were.
std::string CapturedLinesText(const KLog& log, const std::string& log_file);

// Start-up tells Shutdown that the screen was taken (its screen steps run
// only then) and that the process is ending (errors then return).
void NoteScreenTaken();
void NoteExitStarted();
bool ExitStarted();

// Which scan semaphores Shutdown touches (not after exit code 33): NETSCAN
// when netmail was written, ECHOSCAN when echo, news or e-mail was (the
// counters of this run, new_mail in reader/side_files.h); the paths
// (resolved against AREAPATH) of those to touch.
std::vector<std::string> ScanSemaphoresToTouch(int32_t exit_code, const NewMailCounts& mail);
