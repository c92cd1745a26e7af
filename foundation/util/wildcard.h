// Name matching with '*' and '?' for echo-id patterns, group members and user
// names.
#pragma once

// True when the whole text matches the pattern, ignoring ASCII case. '?'
// takes one character; '*' takes a run up to the first occurrence of the
// literal text after it (the first one: there is no backtracking, so
// "ab-cd-xe" does not match "*-?e"), and a final '*' takes the rest.
bool strwildmatch(const char* text, const char* pattern);
