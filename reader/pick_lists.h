// The configured pick lists of the reader and the header editor. Their own
// part of the program builds them; until it does, the bodies in pick_lists_stub.cpp stand in: nothing is chosen and nothing
// changes.
#pragma once

#include <cstdint>

struct ReaderMsg;

// Choose the area's tagline, origin, user name, own address or import
// character set: PickTagline and PickOrigin give 1 only when something was
// chosen.
int PickTagline();
int PickOrigin();
int PickUserName();
int PickAka();
int PickXlatImport();
// The chosen template's index, or -1.
int PickTemplate();
