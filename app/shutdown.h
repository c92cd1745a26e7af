// The end of the program: Shutdown, the at-exit handler that every end of the process runs once
// start-up has registered it: it saves the marks, closes the message bases,
// releases the configuration, leaves the scan semaphores for the other
// programs, gives the screen back and shows the last error lines.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class KLog;
struct NewMailCounts;

// The at-exit handler registered by start-up. Its screen steps run only
// when start-up took the screen; it gives the terminal back itself before
// it prints the captured error lines.
void Shutdown();

// The error lines of the log's capture as Shutdown prints them: a line
// end, then the captured lines (at most ten), each with a line end, and
// "(See also <log file>)" when more were captured. "" when none were.
std::string CapturedLinesText(const KLog& log, const std::string& log_file);

// Start-up tells Shutdown that the screen was taken (its screen steps run
// only then).
void NoteScreenTaken();

// Which scan semaphores Shutdown touches (not after exit code 33): NETSCAN
// when netmail was written, ECHOSCAN when echo, news or e-mail was (the
// counters of this run, new_mail in message/side_files.h); the paths
// (resolved against AREAPATH) of those to touch.
std::vector<std::string> ScanSemaphoresToTouch(int32_t exit_code, const NewMailCounts& mail);
