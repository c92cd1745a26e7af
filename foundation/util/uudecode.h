// The decoder for a uuencoded file inside a message written to a text file.
#ifndef KTR_FOUNDATION_UTIL_UUDECODE_H_
#define KTR_FOUNDATION_UTIL_UUDECODE_H_

#include <string>

// Decodes the first uuencoded file found in the text file `file` into
// `directory`. Returns the path of the file written, or "" when nothing was
// decoded: the text file does not open, holds no "begin" line with a name,
// the name is not one a file may be given, the file cannot be created or
// written, or no "end" line closes the data (a partial file then stays).
// A "table" line before the "begin" line gives the alphabet on the lines
// after it.
//
// The name comes from the message, so it is made safe: any drive and
// directory in front of it are dropped (the file lands in `directory` under
// its bare name); a name that tries to climb out with "..", or that is "." or
// ".." itself, empty, or holds control characters, is refused. The file is
// created exclusively and never follows a symbolic link, so an existing file
// of that name (in any case) is never overwritten. The mode on the "begin"
// line is not applied.
std::string uudecode_file(const char* file, const char* directory);

#endif  // KTR_FOUNDATION_UTIL_UUDECODE_H_
