// The menus of the area selection screen that choose which areas to scan,
// heat or zap, and the packet runs.
#pragma once

#include <cstdint>

class KMnu;

// The scan menu at row 1, column 2: `title`, the three items `all`,
// `marked` and `current`; with `full` also matching, unscanned, group, one
// item per configured scan list, the QWK items (when the QWK import path is
// set) and the SOUP items (when a SOUP packet directory is set); last
// `last`. Starts on "Scan Matching" while the area list has a typed search
// text. Returns the scan kind of AreaList::scan: 1 all, 2 marked, 3
// current, 4 matching, 5 unscanned, 11 group, 10 for a scan list (which
// becomes the current pair of the area list's scan bag), 7 QWK import, 6
// QWK export, 9 SOUP import, 8 SOUP export; 99 for the last item and Esc.
int32_t AreaScanMenu(KMnu& menu, const char* title, const char* all, const char* marked, const char* current,
                     bool full, const char* last, int32_t help_category);

// The full scan menu, titled " Scan PM " for a personal-mail scan.
int32_t ScanAreasMenu(KMnu& menu, bool personal);
// The heat and zap menus (all, marked, current and none only).
int32_t HeatAreasMenu(KMnu& menu);
int32_t ZapAreasMenu(KMnu& menu);
