// The start of the message-base drivers: the settings they share, taken
// from the configuration, and the whole-base start of each format in use.
// Start-up runs it once the area list is built; the tests of the screens
// that open areas run it after building theirs.
#pragma once

// Fills the settings the drivers share (share mode, locking, user names,
// personal-mail mode, the log) and calls the start entry of each format
// whose type bit the area list holds, in their order, each after its
// status text "Checking <format>".
void StartDrivers();
