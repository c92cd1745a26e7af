// The files a save leaves for the other programs of the system: the
// process exit code's mail bits, the echo-toss list for the tosser, the QWK
// and SOUP export lists, outbound file requests and flow files.
//
// None of them is essential to the save: a file that cannot be read,
// created or written is passed over without a message. Every file is
// written whole beside its place and renamed over it, so a crash or a full
// disk never leaves another program a cut copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/util/attr.h"
#include "foundation/util/ftn_addr.h"

class Area;

// The process exit code that main returns: the OR of 1 (local mail), 2
// (netmail) and 4 (echo, news or e-mail) after normal work; 32 noted at the
// start-up stops (the process still ends with 0); 33 and 34 after a fatal
// error.
extern int32_t errorlevel;

// The new messages written in this run, by kind.
struct NewMailCounts {
  uint32_t local = 0;
  uint32_t netmail = 0;
  uint32_t echo = 0;  // every other kind
};
extern NewMailCounts new_mail;

// The echo ids of the echo-toss list as read at start-up and extended by
// this run. Start-up fills it (ReadEcholistFiles, app/startup_files.h).
extern std::vector<std::string> EchoTossList;

// The echo-toss list file: the EXPORTLIST semaphore setting resolved
// against AREAPATH; empty when none is set.
std::string EchoTossListPath();

// Reads the echo ids of `path` into `list`: each line that is not blank,
// read whole (a long line is one entry, not several), cut to 80 characters
// and stripped of trailing white space. A file that does not open leaves
// the list empty.
void ReadEchoIdList(const std::string& path, std::vector<std::string>& list);

// The new-mail bookkeeping of a saved local message of `area`: the exit-code
// bit and counter of its kind, and for echo, news and e-mail areas its echo
// id in the echo-toss list: added in memory, and appended to the file
// unless the file names it already (read again each time, so the ids that
// the tosser or another program put there since start-up stay).
void NoteNewMail(Area& area);

// Appends "<echo id> <number>" to the QWK export list "ZODIVIR.LST" or the
// SOUP export list "DEDOVUVO.LST" in the home directory.
enum class ExportList { kQwk, kSoup };
void AppendExportList(ExportList which, const char* echoid, uint32_t msgno);

// The outbound base name of `dest` (without extension): the outbound
// directory, ".%03x" of the zone when it is not the main address's zone,
// "%04x%04x" of net and node, and for a point ".pnt" and "%08x" of the
// point; the zone and point directories are created when missing. Empty
// when no outbound directory is configured.
std::string OutboundBaseName(const ftn_addr& dest);

// Writes the request text (the subject of a file-request message: names
// separated by blanks, each optionally followed by a blank, "!" and its
// password) as one name per line to the .req file of `dest`; control
// characters are dropped, and a text over 255 characters is cut at the last
// whole name. With the file-request option USEFLOWFILE the flow file of the
// attributes is touched (IMM ".ilo", else CRA ".clo", else HLD ".hlo", else
// ".flo"). True when the request line was written.
[[nodiscard]] bool WriteOutboundRequest(const char* text, const ftn_addr& dest, const Attr& attr);

// Appends `line` and a line feed to the text file `path`: the file is read,
// written anew beside its place with the line at its end, and renamed over
// it. A file that exists but cannot be read is left alone. True when the
// line was written.
[[nodiscard]] bool AppendLineToFile(const std::string& path, const std::string& line);
