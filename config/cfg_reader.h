// The configuration reader: reads a configuration file line by line,
// evaluates the conditional blocks (IF, ELIF, ELSEIF, ELSE, ENDIF) and IGNORE
// stretches, follows INCLUDE lines, hands AREAFILE lines to the area-file
// hand-off and every other keyword line to ProcessKeyword. It runs only while
// a configuration is compiled, on the console, before the user interface
// starts; its messages begin "\n\376 " and never stop the compile.
#pragma once

#include <cstdint>
#include <string>

class kfile;

// Options of the reader, set from the command line before the first file.
struct CfgReaderOptions {
  int quiet = 1;         // no "Reading", "Including", "Handling", "Resuming" lines
  int trace = 0;         // one trace line per keyword line
  int mute = 0;          // no beep on an unknown keyword
  int old_keywords = 1;  // old keyword names are accepted
};
extern CfgReaderOptions CfgOptions;

// The argument of the keyword being handled: the rest of the line after the
// keyword and the blanks behind it, without a trailing comment or blanks.
// Handlers may cut it and advance it.
extern char* KeywordArg;

// The number of configuration errors found in this compile.
extern int CfgErrorCount;

// The keyword hash of the keyword being handled.
extern uint16_t CurrentKeywordHash;

// Where the reader's messages go: by default standard output. Tests install
// a sink of their own; null restores the default.
void SetCfgOutput(void (*sink)(const char* text));
// Writes a printf-style message through the sink.
void CfgPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Sounds the beep of an unknown keyword (a BEL on the output by default).
void SetCfgBeep(void (*beep)());
// Sounds that beep, unless the mute option is set.
void CfgBeep();

// Clears the reader's state (nesting depth, conditional state, error count)
// for a new compile; the options are kept.
void ResetCfgReader();

// Reads one configuration file (resolved against the home directory unless
// it is a full path). CFG must be set. Returns 0 when the file could not be opened (no
// message), else 1. The top-level call also finishes the compile: reads the
// random-system file when no group was defined, finishes the groups and marks
// the SOUP and QWK areas.
int ReadCfgFile(const char* name);

// Runs the handler of a keyword line: `hash` is the keyword hash, `first` the
// keyword's first character, `rest` the writable argument text. Returns 1
// when the keyword was handled, 0 when it is unknown.
int ProcessKeyword(uint16_t hash, char first, char* rest);

// The value of a condition text: 1 for OS/2, OS2, INOS2, MOONSTEP, YES, TRUE,
// ON (any case) or a non-zero number; 0 for NT, W32, WIN32, 386, DOS, 0 and
// any other word.
int EvalIfCondition(const char* text);

// The name of the configuration file being read (without its directory) and
// the number of its current line, for messages of the handlers; "" and 0
// outside a read.
const char* CfgCurrentFile();
unsigned CfgCurrentLine();

// A line that the configuration passes over without counting it as an
// error (a dropped area definition, an address that is no address): said
// only in the trace ("\n  <file>: <what> at line <n>.").
void CfgTraceLine(const char* what);

// Reports a line that could not be used: "\n\376 <file>: <what> at line
// <n>." and counts a configuration error. Outside a read only the text is
// printed.
void CfgReportLine(const char* what);
