/*
 * Builds the menus that ask which areas to work on and turns the chosen item's tag into a scan
 * kind. The scan, heat and zap menus all go through AreaScanMenu, differing in their texts, help
 * category and whether the full set of items is offered. The tags are private to that function;
 * callers see just the scan kind, and for a scan list also the bag's current pair.
 */
#include "reader/area_menus.h"

#include <string>
#include <vector>

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "config/lang_text.h"
#include "config/qwk.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/menu_records.h"
#include "services/prompts.h"

int32_t AreaScanMenu(KMnu& menu, const char* title, const char* all, const char* marked, const char* current,
                     bool full, const char* last, int32_t help_category) {
  MenuSetup(menu, 1, 2, title, help_category);
  menu.begin(MENU_VERTICAL);
  menu.item(100, all);
  menu.item(101, marked);
  menu.item(102, current);
  // Without the full set this is 0, which leaves the tag range for scan lists below empty.
  const int32_t lists = full ? AREAS.scan_bag.count() : 0;
  if (full) {
    menu.item(103, LangText(LANG_SCAN_MATCHING));
    menu.item(104, LangText(LANG_SCAN_UNSCANNED));
    menu.item(105, LangText(LANG_SCAN_GROUP));
    for (int32_t n = 0; n < lists; ++n) {
      // The bag holds pairs, and the first half is the item's text: list 2 is read from entry 4,
      // gets tag 1002 and is later selected as pair 2. A missing or empty text becomes a blank.
      const char* text = AREAS.scan_bag.get(2 * n);
      menu.item(1000 + n, text && *text ? text : " ");
    }
    if (QWK && !QWK->import_path().empty()) {
      menu.item(106, LangText(LANG_SCAN_QWK));
      menu.set_title_text(LangText(LANG_QWK_STATUS));
      // Opens a submenu under the item just added; its own end must come before the outer menu
      // goes on.
      menu.begin(MENU_VERTICAL);
      menu.item_flags(107, LangText(LANG_PACKET_IMPORT), ITEM_CLOSES_TREE);
      menu.item_flags(108, LangText(LANG_PACKET_EXPORT), ITEM_CLOSES_TREE);
      menu.end();
    }
    if (CFG && (!CFG->soup_import_path.empty() || !CFG->soup_export_path.empty())) {
      menu.item(109, LangText(LANG_SCAN_SOUP));
      menu.set_title_text(LangText(LANG_SOUP_TITLE));
      menu.begin(MENU_VERTICAL);
      menu.item_flags(111, LangText(LANG_PACKET_IMPORT), ITEM_CLOSES_TREE);
      menu.item_flags(110, LangText(LANG_PACKET_EXPORT), ITEM_CLOSES_TREE);
      menu.end();
    }
  }
  menu.item(112, last);
  // Item 103 exists only in the full menu, hence the test of both.
  if (full && !AREAS.search_text.empty()) menu.set_initial(103);
  menu.end();
  const int tag = menu.start();
  if (tag >= 1000 && tag < 1000 + lists) {
    // Select the pair before returning, since the result 10 does not say which list was chosen.
    AREAS.scan_bag.set_current(tag - 1000);
    return 10;
  }
  switch (tag) {
    case 100: return 1;
    case 101: return 2;
    case 102: return 3;
    case 103: return 4;
    case 104: return 5;
    case 105: return 11;
    case 107: return 7;
    case 108: return 6;
    case 110: return 8;
    case 111: return 9;
    // Covers the last item, 112, and every other tag without a case of its own.
    default: return 99;
  }
}

int32_t ScanAreasMenu(KMnu& menu, bool personal) {
  return AreaScanMenu(menu, LangText(personal ? LANG_SCAN_PM_TITLE : LANG_SCAN_MENU_TITLE), LangText(LANG_SCAN_ALL),
                      LangText(LANG_SCAN_MARKED), LangText(LANG_SCAN_CURRENT), true, LangText(LANG_SCAN_NONE), 2002);
}

// Without the full set the result can only be 1, 2, 3 or 99.
int32_t HeatAreasMenu(KMnu& menu) {
  return AreaScanMenu(menu, LangText(LANG_HEAT_MENU_TITLE), LangText(LANG_HEAT_ALL), LangText(LANG_HEAT_MARKED),
                      LangText(LANG_HEAT_CURRENT), false, LangText(LANG_HEAT_NONE), 2004);
}

int32_t ZapAreasMenu(KMnu& menu) {
  return AreaScanMenu(menu, LangText(LANG_ZAP_MENU_TITLE), LangText(LANG_ZAP_ALL), LangText(LANG_ZAP_MARKED),
                      LangText(LANG_ZAP_CURRENT), false, LangText(LANG_ZAP_NONE), 2005);
}
