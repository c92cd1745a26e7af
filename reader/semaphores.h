// The semaphore files through which other programs ask for work while the
// area selection screen is idle: scans of all areas or of listed areas,
// with or without personal mail, and offline-packet imports and exports.
#pragma once

#include <cstdint>

// One poll (the idle handler calls it while the area selection screen is
// up and the semaphore idle time has passed). In this order, each
// configured file that exists is acted on:
//   SCANALL     deleted, then every area but the excluded ones is scanned;
//   SCANTHIS    its lines name the areas (echo-id patterns) to scan; the
//               file read is deleted;
//   PMSCANALL   as SCANALL, with personal mail;
//   PMSCANTHIS  as SCANTHIS, with personal mail;
//   QWKIMPORT, QWKEXPORT, SOUPIMPORT, SOUPEXPORT: deleted, then the packet
//               run of reader/packet_entries.h. While that entry is not
//               installed, the file stays where it is for a program that
//               can act on it, and the log says so once per run and file.
// When a scan changed anything, or an import ran, the area list is sorted
// by the configured keys and the area selection screen repainted.
void CheckSemaphores();

// Makes CheckSemaphores the idle handler's semaphore poll.
void InstallSemaphoreCheck();

// Forgets which unacted semaphores the log has named (tests).
void ResetSemaphoreNotes();

// Creates (or empties) the NETSCAN semaphore through the shared open; a file
// that cannot be made is passed over. With `tell` set the file name is shown
// in the information window (the JobDone event plays) until a key or ten
// seconds have passed.
void TouchNetscan(int32_t tell);
