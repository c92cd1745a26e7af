/*
 * Makes no sound; PlayEventSound only compares the id with kEventIdleSound.
 */
#include "reader/event_sounds.h"

void InitEventSounds() {}

int PlayEventSound(uint16_t id) { return id >= kEventIdleSound ? 0 : -1; }

void PlayTune(int) {}

void ErrorBeep() {}
