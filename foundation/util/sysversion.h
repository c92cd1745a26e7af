// The system version recorded at start-up, the multitasker object that gives
// up the time slice while the keyboard waits, and the beep.
#ifndef KTR_FOUNDATION_UTIL_SYSVERSION_H_
#define KTR_FOUNDATION_UTIL_SYSVERSION_H_

#include <cstdint>
#include <string>

// Records the system's name and version once, at start-up, for the error
// texts (set_os_version, error_text.h): Linux 6.1 is kept as 6 and 1 (a
// Linux major version is not ten times the real one, as OS/2's was).
void get_os_version();

// The version bytes as recorded (0 and 0 until get_os_version ran).
uint8_t os_version_major();
uint8_t os_version_minor();

// How the program gives up its time slice: kind 0 none, 1 the system's
// scheduler (a short sleep). Its name is "" for none, else the system's
// name, which the start-up shows on the console.
struct multitasker {
  int32_t kind = 0;
  std::string name;
};

// The one instance, found the first time it is asked for.
const multitasker& the_multitasker();

// Gives up the time slice: a sleep of 5 ms when the kind is not 0.
void release_timeslice(const multitasker& m = the_multitasker());

// The beep: the terminal bell (counted by a console without a terminal).
void signal_beep();

#endif  // KTR_FOUNDATION_UTIL_SYSVERSION_H_
