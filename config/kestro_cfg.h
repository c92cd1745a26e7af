// KestroCfg: the one record of every setting of the main configuration file
// and the files it includes. The global CFG points to it; every subsystem
// above the foundation reads its settings from there.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "config/key_records.h"
#include "foundation/util/attr.h"
#include "foundation/util/dates.h"
#include "foundation/util/ftn_addr.h"

// One own address (the AKA list). The first entry is the main address: other
// address-taking keywords and the area definitions take zone, net and domain
// from it for the parts an address leaves out.
struct AkaEntry {
  ftn_addr addr{};
  std::string domain;   // at most 40 characters
  uint16_t number = 0;  // the value written after a comma behind the address
};

// An address-book entry: short name, full name, address, subject, attributes.
struct AddressMacroEntry {
  std::string short_name;  // at most 19 characters
  std::string full_name;   // at most 127
  ftn_addr addr{};
  std::string subject;     // at most 127
  Attr attr{};
};

// Destinations that match `pattern` (fields the pattern text leaves out are
// FTN_ANY) are written from the own address `use`.
struct AddressMatchEntry {
  ftn_addr pattern{};
  ftn_addr use{};
};

// An area whose echo id equals `from` (ignoring case) gets `to`.
struct RenameEntry {
  std::string from;  // at most 80 characters
  std::string to;    // at most 80
};

// An event's sound: the CRC-16 of the event name, the action (1 plays), and
// the sound: kind 1 a built-in tune by number, kind 2 a sound file by name.
struct EventEntry {
  uint16_t key = 0;
  int32_t action = 0;
  uint8_t sound_kind = 0;
  uint32_t tune = 0;
  std::string sound_name;  // at most 259 characters
};

// A user name with its address (all fields FTN_ANY when none was given).
struct UserNameEntry {
  std::string name;  // at most 35 characters
  ftn_addr addr{};
};

// The argument of a keyword whose settings are not built yet: kept as given
// so that nothing of the configuration is lost.
struct RecordedArgument {
  uint16_t hash = 0;
  std::string text;
};

// Area-kind rank table slots (indexed by the low byte of area_kind).
inline constexpr size_t kAreaKindSlots = 17;

// Lengths (characters, without the terminator) of the text fields whose
// width the compiled image keeps.
inline constexpr size_t kEchoIdLen = 80;
inline constexpr size_t kPathLen = 259;

// The main configuration record. In memory its texts are std::string, always
// cut to the width their field has in the compiled image, and its lists are
// vectors; the compiled image stores both field by field.
struct KestroCfg {
  // Program identification, set by start-up.
  std::string version;
  std::string program_name = "Kestro/2";

  // The file-name block: names relative to the home directory unless they
  // hold a path.
  std::string cfg_file = "KESTRO.CFG";
  std::string image_file = "KESTRO.KSO";
  std::string help_source = "KESTHELP.CFG";
  std::string help_image = "KESTHELP.KSO";
  std::string key_file = "KESTKEYS.CFG";
  std::string lang_source = "KESTLANG.CFG";
  std::string lang_image = "KESTLANG.KSO";
  std::string rand_source = "KESTRAND.CFG";
  std::string rand_image = "KESTRAND.KSO";
  std::string xlat_image = "KESTXLAT.KSO";
  // The time stamps of the sources whose compilers keep one, as they were
  // when last compiled (0: never); a compiler runs again when a source's
  // stamp differs (FileChanged, source_stamps.h).
  file_stamp help_source_stamp{};
  file_stamp key_file_stamp{};
  file_stamp lang_source_stamp{};

  // The key bindings of every screen and the key macros (key_bindings.h),
  // from the built-in defaults and the key file. The compiled image stores
  // both (SaveKeyBindings, SaveKeyMacros); ReadKeys sorts the bindings and
  // makes the per-screen key tables point into them.
  std::vector<KeyBinding> key_bindings;
  std::vector<KeyMacro> key_macros;

  // ---- A keywords ----
  std::vector<AkaEntry> aka;
  std::string area_sort = "FYTUE";  // at most 19 characters, upper case
  int32_t adept_user = 0;
  std::vector<std::string> scan_back;  // scan pattern list 3 (flag 4)
  int32_t area_flag5 = 0;
  Attr attr_local{{ATTR_LOC, 0}};
  int32_t at_startup1 = 1;
  std::string adept_path;
  int32_t at_posting = 1;
  int32_t auto_echoid_style = 0;  // 0 verbose, 1 short, 2 long
  Attr attr_added1{{ATTR_LOC, 0}};
  std::vector<std::string> scan_skip;  // scan pattern list 2 (flag 2)
  std::string area_net_text1;          // at most 80
  int32_t area_option1 = 0;
  std::vector<std::string> news_patterns;
  int32_t keep_marks = 1;
  int32_t area_board_numbers = 0;
  Attr attr_echo{{ATTR_LOC, 0}};
  int32_t area_scroll_bar = 1;
  std::string area_net_text2;  // at most 80
  Attr attr_added2{{ATTR_LOC, 0}};
  int32_t area_flag7 = 0;
  std::string start_area;  // at most 80, upper case
  std::string area_layout = "AM D CPUN E G ";  // at most 79
  int32_t area_width = 0;
  std::vector<std::string> pm_scan_back;  // flag 32
  std::vector<std::string> pm_scan_skip;  // flag 16
  Attr attr_attach{{ATTR_LOC, 0}};
  int32_t area_flag2 = 0;
  std::vector<std::string> email_patterns;
  Attr attr_email{};
  Attr attr_carbon_copy{{ATTR_LOC, 0}};
  std::vector<AddressMacroEntry> address_macros;
  int32_t area_flag3 = 0;
  std::vector<std::string> include_patterns;
  int32_t area_count_kind = 1;
  std::vector<std::string> pm_scan;     // flag 8
  std::string area_scan_letters = "XZBE";  // at most 19, upper case
  Attr attr_net{{ATTR_LOC, 0}};
  int32_t area_cmd_mode = 1;
  std::vector<std::string> exclude_patterns;
  int32_t area_option2 = 0;
  int32_t area_resolve = 1;
  std::vector<AddressMatchEntry> address_matches;
  int32_t at_startup2 = 1;
  std::vector<RenameEntry> renames;
  std::string area_text4;  // at most 80
  Attr attr_news{};
  std::array<int32_t, kAreaKindSlots> kind_rank{};  // defaults set by ResetCfgDefaults
  int32_t area_option3 = 1;
  std::string area_path;  // AREAPATH
  std::vector<std::string> scan_select;  // AREASCAN, scan pattern list 1 (flag 1)

  // ---- settings of later letters that the compiler itself reads ----
  std::string ezycom_msgpath;
  std::string ezycom_userpath;
  std::vector<EventEntry> events;
  int32_t fidomsgtype = 16;  // MT_OPUS, or 32 (MT_FTS1)
  std::vector<std::string> file_exts;  // each at most 4 characters
  std::string lastread_name = "LASTREAD";
  std::string home_dir;  // the directory relative names are resolved against
  std::string hudsonpath;
  std::string jampath;
  std::string kestbasepath;
  std::array<uint8_t, 256> drive_map{};  // letter -> replacement letter
  std::vector<std::string> origins;  // each at most 63 characters
  std::string pcboardpath;
  int32_t hudson_userkind = 0;
  std::vector<std::string> robot_names;  // each at most 35 characters
  int32_t share_mode = 64;
  std::string soup_email_area;  // at most 80, upper case
  int32_t squish_user = 0;
  std::string soup_newsrc;
  std::string squish_path;
  std::vector<UserNameEntry> usernames;

  // Arguments of the keywords whose settings are not built yet, in file
  // order.
  std::vector<RecordedArgument> recorded;
};

// The record of this run; null until start-up creates it.
extern KestroCfg* CFG;

// Gives every field its default: what a fresh KestroCfg holds, plus the
// area-kind ranks (net 1, e-mail 2, echo 3, news 4, local 5) and the identity
// drive map. `home` is the directory of the configuration file.
void ResetCfgDefaults(KestroCfg& cfg, const std::string& home);

// The first own address, or null when none has been configured yet.
const AkaEntry* MainAka();
