// The program's entry: start-up to the first screen, the reader until the
// user leaves, then the exit code. Everything that has to be tidied up is
// done by the at-exit handlers start-up registers (Shutdown first).
#include "app/shutdown.h"
#include "app/startup.h"
#include "reader/reader_loop.h"
#include "services/build_info.h"
#include "services/fatal_exit.h"
#include "services/globals.h"

int main(int argc, char** argv) {
  SetBuildNumberFromDate(BUILD);
  StartUp(argc, argv);
  Reader();
  NoteExitStarted();
  return errorlevel;
}
