// The reader's main loop. Until the area selection screen and the reader
// are built, this is their stand-in: it scans the areas once (the start-up
// scan) and shows the area list with the message and unread counts, and
// leaves on the area list's quit keys, on the inactivity time-out and when
// the terminal's input has ended.
#pragma once

// Runs until the user leaves; then the program ends.
void Reader();

// The start-up scan: the counts of every area that is not a separator.
// Sets startup_scanned.
void StartupScan();
