// KestroCfgEdit: the settings of the internal message editor and of the
// text-file functions (global EDIT), and the three pair-bag classes of the
// configuration: string bags whose items belong together in pairs.
#pragma once

#include <cstdint>

#include "foundation/util/store_io.h"
#include "foundation/util/strbag.h"

class kfile;

// Pairs (echo-id pattern, rest of the configuration line): the area list's
// scan list.
class KAreaListScan : public KStrBag2 {};
// Pairs (trigger text, replacement or action text): the editor's triggers.
class KEditTrigger : public KStrBag2 {};
// Pairs (a 4-byte number stored as a 4-byte item, a text): save-menu entries.
class KSaveUtil : public KStrBag2 {};

// The editor settings. Owns its four bags. The text settings are item
// numbers into `texts`; the numbers never change, the keywords replace the
// text of their item.
class KestroCfgEdit {
 public:
  // Every member at its default; `texts` holds "", "KESTRO.MSG", "<<", "".
  KestroCfgEdit();
  KestroCfgEdit(const KestroCfgEdit&) = delete;
  KestroCfgEdit& operator=(const KestroCfgEdit&) = delete;

  // Writes the 61-byte head and the four bags. True when all was written.
  bool write_cfg(kfile& f) const;
  // Reads what write_cfg wrote over the current values. Anything but ok
  // leaves the head as it was (a bag read before the failure keeps its new
  // contents).
  load_result read_cfg(kfile& f);

  // The stored head's size.
  static constexpr size_t kHeadSize = 61;

  uint16_t flags = 0x09DB;
  int32_t number_a = 30;
  char char_a = ' ';
  char char_b = ' ';
  int32_t pair_a[2] = {8, 36};
  int32_t pair_b[2] = {44, 36};
  int32_t kind_mask = 15;
  int32_t margin_a = 80;
  int32_t number_b = 512000;
  int32_t margin_b = 75;
  char char_c = '\0';
  int32_t undelete_size = 50;
  int32_t editor_cmd = 0;
  int32_t recovery_file = 1;
  int32_t text_c = 2;
  int32_t spellcheck_cmd = 3;
  KStrBag texts;
  KEditTrigger comment_triggers;
  KEditTrigger triggers_b;
  KSaveUtil save_items;
};

// The editor settings of this run; null until start-up creates them.
extern KestroCfgEdit* EDIT;
