// What the packet imports and exports share around their runs: the toss
// log for the tosser, the reply-linker command, the report of a problem,
// and the export-side translation of a message's lines.
#pragma once

#include <cstdint>
#include <string>

struct ReaderMsg;
struct XlatTable;

// Appends the echo id of every area whose got-mail flag is set, in list
// order, one per line, to the toss log `path` (as configured; written
// beside and renamed), then clears those flags and sets each area's changed
// flag. Nothing happens without a path, and when the file cannot be
// written the flags stay set for the next run. False when it could not be
// written.
[[nodiscard]] bool WriteTossLog(const std::string& path);

// Runs the reply linker `command` (the language text "Replylinker: %s" in
// the status line): split into words as configured, run without a command
// interpreter, so nothing of a packet ever reaches a shell. Nothing for an
// empty command.
void RunReplyLinker(const std::string& command);

// A problem a packet run met that loses nothing but needs the user's eye:
// "! " and the text in the log (so the exit shows it again), and the text
// in the status line.
void ReportPacketProblem(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The translation an export gives a message's lines: the level of the
// table in use before the message (2 when that table gives none, 0 without
// a table), and the table from the local set to the set the message names
// (MNEMONIC escapes, else "LATIN1QP", else "LATIN-1"), loaded when the
// table in use is not already one of that name. `qp` is set for LATIN1QP,
// whose lines the SOUP export breaks with soft line ends.
struct ExportXlat {
  uint32_t level = 0;
  const XlatTable* table = nullptr;
  bool qp = false;
};
ExportXlat ChooseExportXlat(const ReaderMsg& msg);

// One line through that translation.
std::string ExportXlatLine(const char* text, const ExportXlat& xlat);
