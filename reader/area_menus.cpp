#include "reader/area_menus.h"

#include "compose/qwk.h"
#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/menu_builder.h"
#include "foundation/ui/menu_records.h"
#include "foundation/util/app_hooks.h"
#include "reader/lang_text.h"
#include "reader/prompts.h"

namespace {

constexpr int32_t kHelpQuit = 1002;
constexpr int32_t kHelpScan = 2002;
constexpr int32_t kHelpHeat = 2004;
constexpr int32_t kHelpZap = 2005;
constexpr int32_t kHelpChangeMsg = 3001;
constexpr int32_t kHelpReceipt = 3014;
constexpr int32_t kHelpReadOnly = 4002;

// The tags of the scan menu.
enum : int32_t {
  kTagAll = 100,
  kTagMarked = 101,
  kTagCurrent = 102,
  kTagMatching = 103,
  kTagUnscanned = 104,
  kTagGroup = 105,
  kTagQwk = 106,
  kTagQwkImport = 107,
  kTagQwkExport = 108,
  kTagSoup = 109,
  kTagSoupExport = 110,
  kTagSoupImport = 111,
  kTagLast = 112,
  kTagScanList = 1000,
};

int32_t yes_no_after_notice(KMnu& menu, const char* notice, const char* question, const char* yes,
                            const char* no, int32_t help) {
  ShowInfoWindow(notice);
  const int32_t r = YesNoMenu(menu, 6, 0, question, yes, no, help, true);
  ShowInfoWindow(nullptr);
  return r;
}

}  // namespace

int32_t AskQuit(KMnu& menu) {
  return YesNoMenu(menu, 1, 2, LangText(LANG_ASK_QUIT), LangText(LANG_ASK_QUIT_YES), LangText(LANG_ASK_QUIT_NO),
                   kHelpQuit, true)
             ? 2048
             : 0;
}

int32_t AreaScanMenu(KMnu& menu, const char* title, const char* all, const char* marked, const char* current,
                     bool full, const char* last, int32_t help_category) {
  MenuSetup(menu, 1, 2, title, help_category);
  menu.begin(MENU_VERTICAL);
  menu.item(kTagAll, all);
  menu.item(kTagMarked, marked);
  menu.item(kTagCurrent, current);
  const int32_t lists = AREAS.scan_bag.count();
  if (full) {
    menu.item(kTagMatching, LangText(LANG_SCAN_MATCHING));
    menu.item(kTagUnscanned, LangText(LANG_SCAN_UNSCANNED));
    menu.item(kTagGroup, LangText(LANG_SCAN_GROUP));
    for (int32_t n = 0; n < lists; ++n) {
      const char* text = AREAS.scan_bag.get(2 * n);
      menu.item(kTagScanList + n, text ? text : "");
    }
    if (QWK && !QWK->import_path().empty()) {
      menu.item(kTagQwk, LangText(LANG_SCAN_QWK));
      menu.set_title_text(LangText(LANG_QWK_STATUS));
      menu.begin(MENU_VERTICAL);
      menu.item_flags(kTagQwkImport, LangText(LANG_PACKET_IMPORT), ITEM_CLOSES_TREE);
      menu.item_flags(kTagQwkExport, LangText(LANG_PACKET_EXPORT), ITEM_CLOSES_TREE);
      menu.end();
    }
    if (CFG && (!CFG->soup_import_path.empty() || !CFG->soup_export_path.empty())) {
      menu.item(kTagSoup, LangText(LANG_SCAN_SOUP));
      menu.set_title_text(LangText(LANG_SOUP_TITLE));
      menu.begin(MENU_VERTICAL);
      menu.item_flags(kTagSoupImport, LangText(LANG_PACKET_IMPORT), ITEM_CLOSES_TREE);
      menu.item_flags(kTagSoupExport, LangText(LANG_PACKET_EXPORT), ITEM_CLOSES_TREE);
      menu.end();
    }
  }
  menu.item(kTagLast, last);
  if (full && !AREAS.search_text.empty()) menu.set_initial(kTagMatching);
  menu.end();
  const int32_t tag = menu.start();
  if (full && tag >= kTagScanList && tag < kTagScanList + lists) {
    AREAS.scan_bag.set_current(tag - kTagScanList);
    return 10;
  }
  switch (tag) {
    case kTagAll: return 1;
    case kTagMarked: return 2;
    case kTagCurrent: return 3;
    case kTagMatching: return 4;
    case kTagUnscanned: return 5;
    case kTagGroup: return 11;
    case kTagQwkImport: return 7;
    case kTagQwkExport: return 6;
    case kTagSoupExport: return 8;
    case kTagSoupImport: return 9;
    default: return 99;
  }
}

int32_t ScanAreasMenu(KMnu& menu, int32_t personal) {
  return AreaScanMenu(menu, LangText(personal ? LANG_SCAN_PM_TITLE : LANG_SCAN_MENU_TITLE), LangText(LANG_SCAN_ALL),
                      LangText(LANG_SCAN_MARKED), LangText(LANG_SCAN_CURRENT), true, LangText(LANG_SCAN_NONE),
                      kHelpScan);
}

int32_t HeatAreasMenu(KMnu& menu) {
  return AreaScanMenu(menu, LangText(LANG_HEAT_MENU_TITLE), LangText(LANG_HEAT_ALL), LangText(LANG_HEAT_MARKED),
                      LangText(LANG_HEAT_CURRENT), false, LangText(LANG_HEAT_NONE), kHelpHeat);
}

int32_t ZapAreasMenu(KMnu& menu) {
  return AreaScanMenu(menu, LangText(LANG_ZAP_MENU_TITLE), LangText(LANG_ZAP_ALL), LangText(LANG_ZAP_MARKED),
                      LangText(LANG_ZAP_CURRENT), false, LangText(LANG_ZAP_NONE), kHelpZap);
}

int32_t AskReadOnly(KMnu& menu) {
  // No setting forbids writing into read-only areas: the question is always
  // asked.
  return yes_no_after_notice(menu, LangText(LANG_READ_ONLY_NOTICE), LangText(LANG_ASK_WRITE_ANYWAY),
                             LangText(LANG_ASK_WRITE_ANYWAY_YES), LangText(LANG_ASK_WRITE_ANYWAY_NO), kHelpReadOnly);
}

int32_t AskChangeMsg(KMnu& menu, const char* text) {
  return yes_no_after_notice(menu, text, LangText(LANG_ASK_CHANGE_MSG), LangText(LANG_ASK_CHANGE_MSG_YES),
                             LangText(LANG_ASK_CHANGE_MSG_NO), kHelpChangeMsg);
}

int32_t AskReceipt(KMnu& menu) {
  return yes_no_after_notice(menu, LangText(LANG_RECEIPT_REQUEST_NOTICE), LangText(LANG_ASK_RECEIPT),
                             LangText(LANG_ASK_RECEIPT_YES), LangText(LANG_ASK_RECEIPT_NO), kHelpReceipt);
}
