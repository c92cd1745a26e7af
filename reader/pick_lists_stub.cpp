// Stand-ins for the pick lists and the attribute editor until their own
// part of the program replaces this file.
#include "reader/pick_lists.h"

int PickTagline() { return 0; }
int PickOrigin() { return 0; }
int PickUserName() { return 1; }
int PickAka() { return 1; }
int PickXlatImport() { return 1; }
int PickTemplate() { return -1; }
