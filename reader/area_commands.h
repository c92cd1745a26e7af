// The reader commands that leave the area or the reader: the next and the
// previous area, the area selection, leaving the reader and quitting.
#pragma once

class Area;

// Tells the user that `area` cannot be used and why (Area::unusable), in a
// window that stays until a key; the job-failed sound plays.
void ShowAreaUnusable(const Area& area);

// Leaves the area for the next (previous) area of the list that is no
// separator. At the last (first) one the end-of-messages event plays and
// the same area is opened again where it was.
void NextArea();
void PrevArea();
// The area selection screen; the area chosen there becomes current (the
// reader enters it next). When the area list asked to quit (or timed
// out), the reader is left.
void ChangeArea();
// Leaves the reader (also the reader's time-out command).
void LeaveReader();
// " Quit Kestro? ": Yes leaves the reader and the program.
void ConfirmQuit();
