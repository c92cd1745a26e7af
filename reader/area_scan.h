// Area scanning: bringing an area's message count, last-read position and,
// when asked, its personal-mail list up to date from its message base
// without entering it, one area or many areas chosen by a scan kind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Area;
class AreaList;

// Scan kinds of AreaListScan: which areas are scanned.
enum : int32_t {
  SCAN_STARTUP = 0,    // the areas of the scan lists, less the excluded ones
  SCAN_ALL = 1,        // every area but the excluded ones
  SCAN_MARKED = 2,     // the areas flagged as having unread mail
  SCAN_CURRENT = 3,    // the area at the given index
  SCAN_MATCHING = 4,   // the areas whose echo id holds the typed search text
  SCAN_UNSCANNED = 5,  // the areas not scanned yet
  SCAN_LIST_FILE = 10, // the areas matching a pattern of a list file
  SCAN_GROUP = 11,     // the areas of the group of the area at the given index
};

// Area::scan_area through the driver: the area's message count and
// last-read position, then its unread count (Area::update_unread); the area counts
// as scanned. An area whose files are open (the reader stands in it) is
// rescanned in place instead, so its message list stays whole. With the -X
// option the log gets "- ScanArea: <echo id>".
void ScanArea(Area& area);

// The same with the personal-mail list (Area::scan_area_pm); the area also
// counts as personal-mail scanned. Logs "- ScanAreaPM: <echo id>".
void ScanAreaPM(Area& area);

// AreaList::scan: scans the areas of `list` that `kind` selects (separators
// never), in list order after sorting the list by the scan sort keys
// (AREASCANLETTERS), with the whole-base files of PCBoard, Kestbase, Hudson
// and AdeptXBBS opened once around the run. `index` names the area of kinds
// 3 and 11. With `pm` set the personal-mail lists are scanned too, for the
// areas the personal-mail scan lists select; the number of personal
// messages found and of areas holding them are added to `*pm_total` and
// `*pm_areas` (either may be null), and with the LISTONLY option the lists
// are emptied again, keeping only their counts. `command` is kind 10's list
// file (a file name resolved against the home directory, optionally
// followed by "-delete", which deletes that file after reading it); null or
// empty takes the list of the current entry of the area list's scan-list
// bag.
//
// A scanned area's message, marks and personal-mail lists are emptied
// first. Esc typed during the run ends it after the area in hand (other
// keys are kept for later); the status line names the area being scanned.
// Afterwards the current area (AA) is the last area visited: callers make
// their own current again.
//
// Returns 1 when any area was scanned or the list was sorted, else 0.
int32_t AreaListScan(AreaList& list, int32_t kind, int32_t index, int32_t pm, int32_t* pm_total,
                     int32_t* pm_areas, const char* command);

// The echo-id patterns of a scan list file: every line (at most 512
// characters taken; leading and trailing blanks removed) split at commas,
// blanks and tabs. Empty when the file cannot be read. `path` is used as it
// stands.
std::vector<std::string> ReadScanListFile(const std::string& path);

// Kind 10 over an already resolved list file: scans the areas whose echo id
// matches one of its patterns (wildcards) and, with `delete_after`, deletes
// exactly that file once read. Returns as AreaListScan; 0 when the file
// could not be read (nothing is then deleted).
int32_t AreaListScanFile(AreaList& list, const std::string& path, bool delete_after, int32_t pm,
                         int32_t* pm_total, int32_t* pm_areas);

// The scan of the reader's start: kind 0 (the scan lists), with personal
// mail when the personal-mail option STARTUP is set; the list is in the
// configured order again afterwards. Sets startup_scanned.
void StartupScan();
