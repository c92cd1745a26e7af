// The prompts and menus of the area selection screen and of the reader
// commands built here: the quit question, the scan, heat and zap menus, and
// the questions before writing into a read-only area, changing another's
// message and sending a receipt.
#pragma once

#include <cstdint>

class KMnu;

// " Quit Kestro? " at row 1, column 2, Yes first: 2048 for Yes, else 0.
int32_t AskQuit(KMnu& menu);

// The scan menu of the area selection screen at row 1, column 2: the three
// given items (tags 100-102); with `full` also "t Scan Matching  ",
// "U Scan Unscanned ", "G Scan Group", one item per configured scan list,
// and the QWK and SOUP packet submenus where their directories are set; the
// last item. With a typed search text the bar starts on Scan Matching.
// Returns the scan kind: 1 all, 2 marked, 3 current, 4 matching,
// 5 unscanned, 11 group, 10 a scan list (made the scan-list bag's current
// pair), 7 QWK import, 6 QWK export, 9 SOUP import, 8 SOUP export; 99 for
// the last item and Esc.
int32_t AreaScanMenu(KMnu& menu, const char* title, const char* all, const char* marked, const char* current,
                     bool full, const char* last, int32_t help_category);
// " Scan PM " (personal-mail flag set) or " Scan Areas ", full.
int32_t ScanAreasMenu(KMnu& menu, int32_t personal);
// " Heat Areas " and " Zap Areas ": 1 all, 2 marked, 3 current, 99 nothing.
int32_t HeatAreasMenu(KMnu& menu);
int32_t ZapAreasMenu(KMnu& menu);

// " This area is READ ONLY! ", then " Write msg anyway? " (Yes first): 1 for
// Yes. No setting forbids writing into read-only areas altogether, so the
// question is always asked.
int32_t AskReadOnly(KMnu& menu);
// The notice `text`, then " Change this msg? " (Yes first): 1 for Yes.
int32_t AskChangeMsg(KMnu& menu, const char* text);
// The notice of a receipt request, then " Honor receipt request? " (Yes
// first): 1 for Yes.
int32_t AskReceipt(KMnu& menu);
