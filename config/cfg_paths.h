// How the configuration compiler names files: configured names relative to
// the home directory, Linux paths as they stand, DOS paths converted, and the
// rule that tells an option word from a path.
#pragma once

#include <string>

// The full name of a configured file: a name that is a Linux path (it begins
// with '/') stays as it is, a DOS path from the root gets '/' for its
// backslashes; any other name is joined to the home directory
// (make_pathname). Backslashes become '/', a drive letter goes through the
// drive map; the spelling is never changed.
std::string CfgFullPath(const char* name);
// The same rule with another base directory in place of the home directory.
std::string CfgFullPathIn(const std::string& base, const char* name);

// True when `word` is an option rather than a file name: it begins with '-',
// or it begins with '/', holds no further '/' and names no existing file or
// directory. So "/NOCHK" is an option and "/var/spool/fido/echo" a path.
bool IsOptionWord(const char* word);

// The first word of `text` that is an option word (IsOptionWord) and
// begins with '-' or '/' and `name` ("NOCHK", "S"), ignoring case: a pointer
// to its '-' or '/'. Null when there is none.
const char* FindOptionWord(const char* text, const char* name);

// True when FindOptionWord finds the option.
bool HasOptionWord(const char* text, const char* name);

// The path with a leading drive letter replaced through the drive map of the
// configuration; a path without a drive letter is returned unchanged.
std::string MapPathDrive(const std::string& path);
