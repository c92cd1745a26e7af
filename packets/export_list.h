// The export lists the exports read: "ZODIVIR.LST" (QWK) and "DEDOVUVO.LST"
// (SOUP) in the home directory, to which every save of an unsent message
// in a QWK, e-mail or news area appends "<echo id> <number>"
// (message/side_files.h). An export takes the lines it dealt with out of
// the list and leaves the others (and any appended meanwhile) for the
// next one, so a reply file that could not be written, or a conference
// that no packet has mapped yet, loses no waiting message.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "message/side_files.h"

// One line of a list: the echo id and the message number behind its first
// blank.
struct ExportListLine {
  std::string echoid;
  uint32_t msgno = 0;
};

// The lines of a list's text (LF or CR LF ended). A line without a blank,
// one of more than 255 characters, and one whose number is no number above
// 0 are passed over.
std::vector<ExportListLine> ParseExportList(std::string_view text);

// The list's path in the home directory (as spelled on disk when it
// exists); "" without a configuration.
std::string ExportListPath(ExportList which);

// Reads the whole list into `text` (empty when there is none). False when
// the file exists but cannot be read.
bool ReadExportListFile(const std::string& path, std::string& text);

// The lines an export dealt with: (echo id as the line holds it, number).
using ExportListDone = std::set<std::pair<std::string, uint32_t>>;

// Rewrites the list as it stands now less every line that `done` names and
// every line ParseExportList passes over (the rest keep their order and
// spelling), written beside and renamed over it; a list left empty is
// deleted. True when the list says so now.
bool SettleExportList(const std::string& path, const ExportListDone& done);
