// KestroCfg: the one record of every setting of the main configuration file
// and the files it includes. The global CFG points to it; every subsystem
// above the foundation reads its settings from there.
//
// Layout rules, so that the compiled image can store the record field by
// field: texts are std::string, always cut to the width their stored field
// has ("at most N" characters, without the terminator); numbers and yes/no
// values are int32_t unless a comment gives another width; every list is a
// std::vector of a plain entry struct, in the order of the lines that added
// the entries. Each field names its keyword and its default (what
// ResetCfgDefaults gives it; no default named means 0 or empty). "grp n"
// marks a per-area default whose keyword, inside a GROUP block, stores group
// item n instead (GrpItemType, config/keyword_handlers.h).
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
  bool operator==(const AkaEntry&) const = default;
};

// An address-book entry: short name, full name, address, subject, attributes.
struct AddressMacroEntry {
  std::string short_name;  // at most 19 characters
  std::string full_name;   // at most 127
  ftn_addr addr{};
  std::string subject;     // at most 127
  Attr attr{};
  bool operator==(const AddressMacroEntry&) const = default;
};

// Destinations that match `pattern` (fields the pattern text leaves out are
// FTN_ANY) are written from the own address `use`.
struct AddressMatchEntry {
  ftn_addr pattern{};
  ftn_addr use{};
  bool operator==(const AddressMatchEntry&) const = default;
};

// An area whose echo id equals `from` (ignoring case) gets `to`.
struct RenameEntry {
  std::string from;  // at most 80 characters
  std::string to;    // at most 80
  bool operator==(const RenameEntry&) const = default;
};

// What to play: kind 1 a built-in tune by number (0xFFFF for a name that is
// no tune), kind 2 a sound file by name; kind 0 nothing. The name keeps the
// text as written in both cases (stored as 265 bytes: kind, tune, name of
// 260).
struct SoundAction {
  uint8_t kind = 0;
  uint32_t tune = 0;
  std::string name;  // at most 259 characters
  bool operator==(const SoundAction&) const = default;
};

// An event's sound: the keyword hash of the event name, the action (1 plays,
// anything else keeps silent) and the sound (stored as 271 bytes).
struct EventEntry {
  uint16_t key = 0;
  int32_t action = 0;
  SoundAction sound;
  bool operator==(const EventEntry&) const = default;
};

// A name with an address: user names (all address fields FTN_ANY when none
// was given), twit names (likewise) and the internet gate (stored as 44
// bytes: name of 36, address of 8).
struct UserNameEntry {
  std::string name;  // at most 35 characters
  ftn_addr addr{};
  bool operator==(const UserNameEntry&) const = default;
};

// A program the reader's run-program command starts by number (stored as
// 264 bytes). The command is kept exactly as written; docs/keywords.md says
// how it must be started.
struct ExternalProgramEntry {
  int32_t number = 0;
  uint32_t options = 0;  // EXTOPTIONS bits (config/keywords_e.h)
  std::string command;   // at most 255 characters
  bool operator==(const ExternalProgramEntry&) const = default;
};

// A short name for a path, offered by the write-to-file and import commands
// (stored as 269 bytes).
struct FileAliasEntry {
  std::string short_name;  // at most 8 characters
  std::string path;        // at most 259
  bool operator==(const FileAliasEntry&) const = default;
};

// File requests to `from` go to `to` (stored as 16 bytes).
struct AddressPairEntry {
  ftn_addr from{};
  ftn_addr to{};
  bool operator==(const AddressPairEntry&) const = default;
};

// A mailing list: the area of that echo id gets the two texts (stored as 337
// bytes).
struct MailingListEntry {
  std::string echoid;  // at most 80 characters
  std::string first;   // at most 127
  std::string second;  // at most 127
  bool operator==(const MailingListEntry&) const = default;
};

// A message template: its file, the name the picker shows and the address
// it is meant for (all fields 0 when none was given; stored as 313 bytes).
struct TemplateEntry {
  std::string file;  // at most 259 characters
  std::string name;  // at most 44
  ftn_addr addr{};
  bool operator==(const TemplateEntry&) const = default;
};

// A character-set table (XLATTABLE: from set, to set) or an escape table
// (XLATESCAPE: two set names). `source` is the full path of the table file,
// read only by the translation compiler; `record` is the entry's record
// number within its own series of KESTXLAT.KSO (config/xlat_compiler.h),
// which is how the text model finds its compiled table (stored as 38
// bytes: two names of 17, the record number as uint32).
struct XlatEntry {
  std::string first_set;   // at most 16 characters, upper case, '_' made blank
  std::string second_set;  // at most 16
  std::string source;      // compile time only
  uint32_t record = 0;
  bool operator==(const XlatEntry&) const = default;
};

// A drive letter of configured paths that stands for a directory on Linux
// (MAPDRIVELETTER with a directory; stored as 261 bytes).
struct DriveDirEntry {
  char letter = 0;   // upper case
  std::string dir;   // at most 259 characters
  bool operator==(const DriveDirEntry&) const = default;
};

// Area-kind rank table slots (indexed by the low byte of area_kind).
inline constexpr size_t kAreaKindSlots = 17;
// The colour table (config/colours.h gives its groups and slots).
inline constexpr size_t kColourCount = 224;
// The semaphore files, by kind (SEMAPHORE).
enum SemaphoreKind : int {
  SEM_NETSCAN,
  SEM_ECHOSCAN,
  SEM_EXPORTLIST,
  SEM_IMPORTLIST,
  SEM_SCANALL,
  SEM_SCANTHIS,
  SEM_PMSCANALL,
  SEM_PMSCANTHIS,
  SEM_QWKIMPORT,
  SEM_QWKEXPORT,
  SEM_SOUPIMPORT,
  SEM_SOUPEXPORT,
  SEM_COUNT,
};

// The name of the translation image that no keyword changed.
inline constexpr const char* kDefaultXlatImage = "KESTXLAT.KSO";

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

  // The main configuration file as it was compiled: its time stamp and its
  // full path (the compiled image's header).
  file_stamp compiled_cfg_stamp{};
  std::string compiled_cfg_path;  // at most 260 characters

  // The file-name block: names relative to the home directory unless they
  // hold a path. The old keywords KESTHELP, KESTKEYS, KESTLANG, KESTRAND and
  // KESTXLAT set them.
  std::string cfg_file = "KESTRO.CFG";
  std::string image_file = "KESTRO.KSO";
  std::string help_source = "KESTHELP.CFG";
  std::string help_image = "KESTHELP.KSO";
  std::string key_file = "KESTKEYS.CFG";
  std::string lang_source = "KESTLANG.CFG";
  std::string lang_image = "KESTLANG.KSO";
  std::string rand_source = "KESTRAND.CFG";
  std::string rand_image = "KESTRAND.KSO";
  std::string xlat_image = kDefaultXlatImage;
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
  std::vector<AkaEntry> aka;                   // ADDRESS, AKA (grp 0)
  std::string area_sort = "FYTUE";             // AREAORDERKEYS: at most 19, upper case
  int32_t adept_user = 0;                      // ADEPTUSER
  std::vector<std::string> scan_back;          // AREASCANBACK: scan pattern list 3 (flag 4)
  int32_t freq_direct = 0;                     // AREAFREQDIRECTLY (grp 5)
  Attr attr_local{{ATTR_LOC, 0}};              // ATTRLOCAL: LOC
  int32_t group_column = 1;                    // AREAGROUPCOLUMN: 1
  std::string adept_path;                      // ADEPTPATH
  int32_t ask_delete_original = 1;             // ASKDELETEORIGINAL: 1
  int32_t auto_echoid_style = 0;               // AUTOECHOIDS: 0 verbose, 1 short, 2 long
  Attr attr_receipt{{ATTR_LOC, 0}};            // ATTRRECEIPT: LOC
  std::vector<std::string> scan_skip;          // AREASCANSKIP: scan pattern list 2 (flag 2)
  std::string freq_area;                       // AREAFREQTARGET (grp 6): at most 80
  int32_t best_aka_echo = 0;                   // AKABESTECHO
  std::vector<std::string> news_patterns;      // AREANEWS
  int32_t keep_marks = 1;                      // AREAKEEPMARKS: 1
  int32_t area_board_numbers = 0;              // AREABOARDNUMBERS
  Attr attr_echo{{ATTR_LOC, 0}};               // ATTRECHO: LOC
  int32_t area_scroll_bar = 1;                 // AREASCROLLBAR: 1
  std::string fwd_area;                        // AREAFWDTARGET (grp 8): at most 80
  Attr attr_file_request{{ATTR_LOC, 0}};       // ATTRFILEREQUEST: LOC
  int32_t fwd_direct = 0;                      // AREAFWDDIRECTLY (grp 7)
  std::string start_area;                      // AREAENTERFIRST: at most 80, upper case
  std::string area_layout = "AM D CPUN E G ";  // AREALAYOUT: at most 79
  int32_t echoid_width = 0;                    // AREAECHOIDWIDTH
  std::vector<std::string> pm_scan_back;       // AREAPERSONALBACK (flag 32)
  std::vector<std::string> pm_scan_skip;       // AREAPERSONALSKIP (flag 16)
  Attr attr_attach{{ATTR_LOC, 0}};             // ATTRATTACH: LOC
  int32_t area_kludge = 0;                     // AREAKLUDGEONCOPY (grp 2)
  std::vector<std::string> email_patterns;     // AREAEMAIL
  Attr attr_email{};                           // ATTREMAIL
  Attr attr_carbon_copy{{ATTR_LOC, 0}};        // ATTRCARBONCOPY: LOC
  std::vector<AddressMacroEntry> address_macros;  // ADDRBOOKENTRY
  int32_t copy_direct = 0;                     // AREACOPYDIRECTLY (grp 3)
  std::vector<std::string> include_patterns;   // AREAINCLUDE
  int32_t area_count_kind = 1;                 // AREACOUNT: 1
  std::vector<std::string> pm_scan;            // AREAPERSONALSCAN (flag 8)
  std::string area_scan_letters = "XZBE";        // AREASCANLETTERS: at most 19, upper case
  Attr attr_net{{ATTR_LOC, 0}};                // ATTRNET: LOC
  int32_t area_cmd_mode = 1;                   // AREACMDMODE: 1 Soft, 2 Hard
  std::vector<std::string> exclude_patterns;   // AREAEXCLUDE
  int32_t best_aka_local = 0;                  // AKABESTLOCAL
  int32_t group_by_letter = 1;                 // AREAGROUPBYLETTER: 1
  std::vector<AddressMatchEntry> address_matches;  // ADDRESSMATCH
  int32_t next_unread = 1;                     // AREANEXTUNREAD: 1
  std::vector<RenameEntry> renames;            // AREANEWECHOID
  std::string copy_area;                       // AREACOPYTARGET (grp 4): at most 80
  Attr attr_news{};                            // ATTRNEWS
  std::array<int32_t, kAreaKindSlots> kind_rank{};  // AREAKINDORDER: net 1, e-mail 2, echo 3, news 4, local 5
  int32_t best_aka_net = 1;                    // AKABESTNETMAIL: 1
  std::string area_path;                       // AREAPATH
  std::vector<std::string> scan_select;        // AREASCAN: scan pattern list 1 (flag 1)

  // ---- B ----
  int32_t legacy_number = 5;      // BACKCOMPATNUMBER: 5, stored only
  int32_t sound_local = 0;        // BEEPLOCAL: the MsgIsLocal event plays for local messages
  int32_t beeps_on = 1;           // BEEPS: 1
  int32_t sound_to_you = 1;       // BEEPTOYOU: 1 (0 never, 1 first reading, 2 every reading)
  int32_t edit_triggers_on = 1;   // BINDEDITTRIGGERS: 1

  // ---- C ----
  int32_t cc_mode = 3;                           // CARBONCOPY: 3 (Remove 0 .. Keep 4)
  std::string random_text_path;                  // CHANCETEXTPATH: directory
  std::array<int32_t, kColourCount> colours{};   // COLOURSPEC, COLORSPEC, COLOURSCHEME: the Normal set
  int32_t receipt_mode = 2;                      // CONFIRMRECEIPTS: 2 (2 asks)
  std::string receipt_text_file = "KESTRO.CFM";  // CONFIRMRECEIPTTEXT: at most 259
  int32_t crosspost_mode = 3;                    // CROSSPOSTMODE: 3 (None 0, Verbose 3, Raw 4)
  int32_t ctl_echo = 7;                          // CTLECHO: 7 (bits: 1 tearline, 2 origin, 4)
  int32_t ctl_email = 0;                         // CTLEMAIL
  int32_t ctl_local = 4;                         // CTLLOCAL: 4
  int32_t ctl_net = 5;                           // CTLNET: 5
  int32_t ctl_news = 0;                          // CTLNEWS

  // ---- D ----
  int32_t header_addr_column = 44;  // DISPLAYADDRESSFIELD: 44 (negative counts from the right)
  int32_t header_addr_width = 16;   //   and 16
  int32_t header_board_number = 1;  // DISPLAYBOARDNUMBER: 1 (0 never, 1 when the area has one, 2 always)
  int32_t header_date_column = -20; // DISPLAYDATEFIELD: -20
  int32_t header_date_width = 20;   //   and 20
  int32_t header_file_size = 2;     // DISPLAYFILESIZE: 2 (NO 0, BYTES 1, KBYTES 2)
  int32_t start_after_lastread = 1; // DISPLAYFIRSTUNREAD: 1
  int32_t list_bar_position = 0;    // DISPLAYLISTBAR: 0 (TOP 2 .. BOTTOM -2)
  int32_t highlight_local = 1;      // DISPLAYLOCALHIGHLIGHT: 1
  int32_t display_margin = 0;       // DISPLAYMARGIN: configured display margin
  int32_t display_margin_now = 0;   //   and its effective copy (start-up adds the columns to 0 or less)
  int32_t header_msg_size = 1;      // DISPLAYMSGSIZE: 1 (NO 0, BYTES 1, KBYTES 2, LINES 3)
  int32_t header_name_column = 8;   // DISPLAYNAMEFIELD: 8
  int32_t header_name_width = 36;   //   and 36
  int32_t real_msg_numbers = 0;     // DISPLAYREALMSGNO
  int32_t scroll_bar_column = 1;    // DISPLAYSCROLLBAR: 1 (0 none, 1 when needed, 2 always)
  int32_t shell_prompt = 1;         // DISPLAYSHELLPROMPT: 1
  int32_t show_soft_cr = 0;         // DISPLAYSOFTCR
  int32_t status_update = 1;        // DISPLAYSTATUSUPDATE: 1
  int32_t tab_width = 4;            // DISPLAYTABS: 4
  int32_t list_wrap = 0;            // DISPLAYWRAP

  // ---- E (the editor's own settings live in EDIT, config/edit_settings.h) ----
  int32_t empty_tearlines = 0;                     // EMPTYTEARLINES
  std::vector<EventEntry> events;                  // EVENTSOUND: the ten default events
  uint32_t ext_default_options = 175;              // EXTOPTIONS: 175
  std::vector<ExternalProgramEntry> ext_programs;  // EXTPROGRAM
  std::string ezycom_msgpath;                      // EZYCOMPATH
  int32_t ezycom_user = 0;                         // EZYCOMUSER
  std::string ezycom_userpath;                     // EZYCOMUSERPATH

  // ---- F ----
  int32_t ask_template = 0;                       // FETCHTEMPLATE (grp 13)
  std::string lastread_name = "LASTREAD";         // FIDOLASTREADFILE: at most 259
  int32_t fido_highwater = 0;                     // FIDOHIGHWATER
  int32_t fidomsgtype = 16;                       // FIDOMSGTYPE: 16 (MT_OPUS), or 32 (MT_FTS1)
  int32_t fido_nul_to_lf = 0;                     // FIDONULTOLF
  int32_t fido_user = 0;                          // FIDOUSER
  std::vector<std::string> file_exts;             // FILEEXT: each at most 4; the 17 defaults
  int32_t file_list_scroll_bar = 1;               // FILELISTSCROLLBAR: 1
  std::vector<FileAliasEntry> file_aliases;       // FILESHORTNAME
  std::string free_text;                          // FREETEXT: at most 259, stored only
  int32_t freq_options = 2;                       // FREQOPTIONS: 2
  std::vector<AddressPairEntry> freq_redirects;   // FREQREDIRECT
  std::string frontdoor_nodelist;                 // FRONTDOORNODELIST: at most 259
  int32_t save_option = 0;                        // FSAVEOPTION

  // ---- G ----
  std::vector<std::string> gif_names;  // GIF (grp 14): each at most 8
  std::string gif_path;                // GIFDIRECTORY
  std::string home_dir;                // GLOBALHOME: the configuration file's directory
  std::string kestbase_list_path;      // GLOBALKESTLISTPATH
  int32_t kestbase_user = 0;           // GLOBALKESTUSER

  // ---- H ----
  int32_t hudson_friend = 0;            // HUDSONFRIEND: stored only
  std::string hudson_list_path;         // HUDSONLISTPATH
  std::string hudsonpath;               // HUDSONPATH
  int32_t hudson_user = 0;              // HUDSONUSER
  int32_t hudson_warn_size = 16000000;  // HUDSONWARNSIZE: 16000000

  // ---- I ----
  std::string import_cut_line = "=== Cut ===";  // IMPORTCUTLINE: at most 79
  // IMPORTDISGUISE: the three pairs the import command rewrites (found,
  // replaced by); the origin texts at most 19, the others at most 9.
  std::string disguise_origin_from = " * Origin: ";
  std::string disguise_origin_to = " + Origin: ";
  std::string disguise_tearline_from = "--- ";
  std::string disguise_tearline_to = "-+- ";
  std::string disguise_seenby_from = "SEEN-BY";
  std::string disguise_seenby_to = "SEEN+BY";
  std::string import_end_line;        // IMPORTENDLINE: at most 79
  std::string import_file;            // IMPORTFILE (grp 15): at most 259
  std::string incoming_files;         // INCOMINGFILES: directory
  int32_t include_reply_addr = 1;     // INCLUDEREPLYADDR: 1
  int32_t inet_addr_lookup = 0;       // INETADDRLOOKUP
  std::string inet_address;           // INETADDRESS (grp 16): at most 127
  UserNameEntry inet_gate;            // INETGATE (grp 17): address preset with the main address
  int32_t inet_msgid = 0;             // INETMSGID (grp 18)
  int32_t inet_rfc_plain = 0;         // INETRFCPLAIN (grp 19)
  int32_t intense = 0;                // INTENSEMODE, COLOURSCHEME Intense, bright backgrounds
  // INTERNET: stored only. The POP3 texts hold a password: nothing prints
  // them (no trace line shows an INTERNET argument).
  std::string nntp_server;            // at most 59
  std::string smtp_server;            // at most 59
  std::string pop3_host;              // at most 59
  std::string pop3_user;              // at most 59
  std::string pop3_password;          // at most 59

  // ---- J ----
  std::string jampath;       // JAMPATH
  int32_t jam_hard_delete = 0;  // JAMPURGEDELETED

  // ---- K ----
  std::string kestbasepath;        // KESTBASEPATH
  int32_t keyboard_mode = 1;       // KEYBOARDMODE: 1 Poll, 0 Block
  int32_t default_keys = 1;        // KEYDEFAULTS: 1
  int32_t key_remap = -1;          // KEYREMAPOFF: -1 (not given)
  int32_t start_flush = 0;         // KEYSTARTFLUSH
  std::string start_keys;          // KEYSTROKES: appended, at most 79 in all
  int32_t chrs_word = 1;           // KLUDGECHRSWORD: 1
  std::vector<std::string> kludge_names;  // KLUDGENAME: each at most 39

  // ---- L ----
  std::string language_file;       // LOADLANGUAGE (grp 20): at most 259
  std::string log_file = "KTR2.LOG";  // LOGPATHNAME: at most 259
  int32_t log_style = 0;           // LOGSTYLE: FD 0, MAX 1, BINK 2, QBBS 3, DB 4
  int32_t lookup_echo = 0;         // LOOKUPINECHO
  int32_t lookup_netmail = 1;      // LOOKUPINNETMAIL: 1
  int32_t lookup_others = 0;       // LOOKUPINOTHERS
  int32_t lookup_users = 0;        // LOOKUPUSERS

  // ---- M ----
  std::vector<MailingListEntry> mailing_lists;  // MAILLISTENTRY
  std::array<uint8_t, 256> drive_map{};         // MAPDRIVELETTER: letter -> replacement letter; identity
  std::vector<DriveDirEntry> drive_dirs;        //   and letters that stand for a directory
  int32_t mark_selection = -1;                  // MARKSELECTION: -1 (Marked 1, Current 0, Previous 2)
  int32_t drop_default = 0;                     // MSGDROPDEFAULT
  int32_t list_date = 1;                        // MSGLISTDATEFIELD (grp 21): 1 (Written 1, Arrived 2, Received 3)
  int32_t list_header = 0;                      // MSGLISTHEADERVIEW (grp 24)
  int32_t list_headers_only = 1;                // MSGLISTHEADERSONLY (grp 22): 1
  int32_t list_no_to = 0;                       // MSGLISTNOTO (grp 25)
  int32_t list_first = 0;                       // MSGLISTONENTRY (grp 23)
  int32_t lister_scroll_bar = 1;                // MSGLISTSCROLLBAR: 1
  int32_t lister_title = 1;                     // MSGLISTTITLE: 1
  int32_t legacy_m_flag = 0;                    // MSTOREDFLAG: stored only

  // ---- N ----
  std::string origin_prefix;            // NETADDRESSPREFIX (grp 26): at most 19
  std::string nickname_file = "NAMES.FD";  // NICKNAMEFILE: at most 259
  int32_t nodelist_check = 1;           // NODELISTCHECK: 1
  std::string nodelist_path;            // NODELISTPATH
  std::string node_lookup_path;         // NODELOOKUPPATH, NODEEXTRAPATH: the user list of the lookup, at most 259
  std::string node_v7_path;             // NODEV7PATH
  int32_t legacy_n_flag = 1;            // NSTOREDFLAG: 1, stored only

  // ---- O ----
  std::string organization;    // ORGANIZATION (grp 27): at most 127
  std::vector<std::string> origins;  // ORIGIN (grp 28): each at most 63
  std::string outbound_path;   // OUTBOUNDDIR
  std::string output_file;     // OUTPUTFILENAME (grp 29): at most 259
  int32_t overlay_swap = 1;    // OVERLAYSWAP: 1 (DISK 0, EMS 1, EXT 2), stored only

  // ---- P ----
  int32_t pcboard_kind = 0;     // PCBOARDKIND: 0 for PCBOARD, else 1, stored only
  std::string pcboardpath;      // PCBOARDPATH
  int32_t pcboard_user = 0;     // PCBOARDUSER
  int32_t pm_options = 0;       // PERSONALMAILOPTIONS: STARTUP 1, ALLNAMES 2, LISTONLY 4
  SoundAction play_sound;       // PLAY (grp 30)
  std::string printer = "PRN";  // PRINTER: at most 259
  std::string printer_init;     // PRINTERINIT: bytes, at most 79
  std::string printer_reset;    // PRINTERRESET: bytes, at most 79
  int32_t print_line_width = 80;  // PRINTLINEWIDTH: 80
  int32_t print_page_feed = 1;  // PRINTPAGEFEED: 1
  int32_t print_page_length = 60;  // PRINTPAGELENGTH: 60

  // ---- Q (the QWK settings live in QWK, config/qwk.h) ----
  int32_t legacy_q_flag = 0;        // QSTOREDFLAG: stored only
  int32_t quote_blank_lines = 0;    // QUOTEBLANKLINES
  std::string quote_chars;          // QUOTECHARACTERS (grp 32): at most 10
  std::string quote_file;           // QUOTEFILE (grp 31): at most 259
  int32_t quote_file_mode = 1;      // QUOTEFILEEXISTS: 1 (ASK 1, APPEND 2, OVERWRITE 3)
  std::string quote_string = " FL> ";  // QUOTEPATTERN (grp 33): at most 9 with its closing blank
  int32_t quote_rewrap = 1;         // QUOTEREWRAP (grp 34): 1
  int32_t quote_margin = 70;        // QUOTERIGHTMARGIN: configured quote margin, 70
  int32_t quote_margin_now = 70;    //   and its effective copy

  // ---- R ----
  int32_t hudson_userkind = 0;           // RAUSERFILE: 0 detect, 1 158-byte, 2 1016-byte records
  int32_t reply_link_mode = 0;           // REPLYLINKMODE: Chain 0, Direct 1
  int32_t reply_search = 0;              // REPLYSEARCH: Fast 0, Full 1
  std::vector<std::string> robot_names;  // ROBOTNAMES: each at most 35; the seven defaults

  // ---- S ----
  int32_t screen_cols = 0;                      // SCREENCOLS
  int32_t screen_mode = 0;                      // SCREENMODE
  std::array<int32_t, 16> palette{};            // SCREENPALETTEVALUE: each -1 (keep)
  int32_t palette_set = 0;                      //   and 1 once a value was given
  int32_t screen_rows = 0;                      // SCREENROWS
  int32_t blank_time = 180;                     // SCREENSAVER: 180 seconds
  int32_t blank_style = 1;                      //   and style 1 (BLACK 0)
  std::string search_default;                   // SEARCHDEFAULT (grp 35): at most 63
  std::array<std::string, SEM_COUNT> semaphores;  // SEMAPHORE: each at most 259
  int32_t semaphore_idle = 0;                   //   IDLETIME
  int32_t shadows = 1;                          // SHADOWWINDOWS: 1
  int32_t share_mode = 64;                      // SHAREOPENMODE: 64 (deny none)
  std::string sound_path;                       // SOUNDFILEPATH: directory
  std::string soup_default_area;                // SOUPDEFAULTAREA: at most 80, upper case
  std::string soup_email_area;                  // SOUPEMAILAREA: at most 80, upper case
  std::string soup_import_path;                 // SOUPINBOUNDPATH
  std::string soup_linker;                      // SOUPLINKER: at most 259, kept as written
  std::string soup_newsrc;                      // SOUPNEWSRC: at most 259
  std::string soup_export_path;                 // SOUPOUTBOUNDPATH
  std::string soup_tosslog;                     // SOUPTOSSEDLIST: at most 259
  std::string spare_path_two;                   // SPARETWOPATH: directory, stored only
  int32_t squish_dir_as_crash = 0;              // SQUISHDIRASCRASH
  std::string squish_path;                      // SQUISHPATH: Squish user-file directory
  int32_t squish_reuse = 1;                     // SQUISHREUSE: 1 (MSGAPI1 2, MSGAPI2 3)
  int32_t squish_scan = 2;                      // SQUISHSCAN: 2 (API 1, QUICK 2), stored only
  int32_t squish_user = 0;                      // SQUISHUSER
  int32_t legacy_s_flag1 = 0;                   // SSTOREDFLAG1: stored only
  int32_t legacy_s_flag2 = 0;                   // SSTOREDFLAG2: stored only
  int32_t status_clock = 1;                     // STATUSCLOCK: 1
  int32_t status_logo = 0;                      // STATUSLOGO: 0 name, 1 help text, -1 nothing
  int32_t style_codes = 0;                      // STYLECODESHOW
  std::string style_exclude;                    // STYLEEXCLUDE: at most 39, escapes processed
  std::string style_separators;                 // STYLESEPARATORS: at most 39; 29 defaults

  // ---- T ----
  char tag_char = '.';                         // TAGLINEMARK (grp 38, one byte): '.'
  std::vector<std::string> taglines;           // TAGLINE (grp 37): each at most 75
  int32_t taglines_on = 1;                     // TAGLINESON (grp 40): 1
  std::string tearline = "@longpid @version";  // TEARLINE (grp 41): at most 76
  std::vector<TemplateEntry> templates;        // TEMPLATE (grp 42)
  int32_t template_by_dest = 0;                // TEMPLATEBYDEST (grp 43)
  std::string template_path;                   // TEMPLATEDIR
  int32_t timeout = 0;                         // TIMEOUT: seconds, 0 off
  int32_t timeout_save = 1;                    // TIMEOUTSAVE: 1
  int32_t timezone = 0;                        // TIMEZONEHHMM: signed hhmm
  std::string spare_file;                      // TSPAREFILE (grp 39): at most 259, stored only
  std::string spare_path;                      // TSPAREPATH: directory, stored only
  int32_t twit_mode = 2;                       // TWITACTION (grp 44): 2 (Show 1 .. Kill 5)
  std::vector<UserNameEntry> twit_names;       // TWITSENDER
  std::vector<std::string> twit_subjects;      // TWITSUBJECT: each at most 127
  int32_t twit_to = 0;                         // TWITTOO

  // ---- U ----
  int32_t use_flags = 1;                       // USEFLAGSKLUDGE: 1
  int32_t fwd_kludges = 0;                     // USEFWDKLUDGES (grp 45): 0 no, 1 yes, 2 ask
  int32_t use_intl = 1;                        // USEINTLKLUDGE: 1 (0 never, 1 always, else between zones)
  int32_t use_msgid = 1;                       // USEMSGIDKLUDGE: 1
  std::vector<UserNameEntry> usernames;        // USERNAME (grp 46)
  std::string user_list_file = "KESTRO.LST";   // USERNAMELIST: at most 259
  std::string uudecode_path;                   // UUDECODEDIR

  // ---- V ----
  int32_t view_quotes = 1;   // VIEWALLQUOTES (grp 49): 1
  int32_t view_hidden = 0;   // VIEWHIDDENLINES (grp 47)
  int32_t view_kludges = 0;  // VIEWKLUDGELINES (grp 48)

  // ---- W ----
  int32_t wildcat_option = 0;        // WILDCATOPTION
  std::string default_to = "All";    // WRITETODEFAULT (grp 50): at most 35

  // ---- X ----
  std::string xlat_path;                // XLATDIRECTORY
  std::vector<XlatEntry> xlat_escapes;  // XLATESCAPE
  std::string xlat_export;              // XLATEXPORT (grp 51): at most 16
  std::string xlat_import;              // XLATIMPORT (grp 52): at most 16
  std::string xlat_local = "IBMPC";     // XLATLOCAL: at most 16
  std::vector<XlatEntry> xlat_tables;   // XLATTABLE

  // ---- Z ----
  int32_t zone_gate = 2;  // ZONEGATEMODE: 2 (0 never, 1 always, else ask)

  bool operator==(const KestroCfg&) const = default;
};

// The record of this run; null until start-up creates it.
extern KestroCfg* CFG;

// Gives every field its default: what a fresh KestroCfg holds, plus the
// area-kind ranks (net 1, e-mail 2, echo 3, news 4, local 5), the identity
// drive map, the palette of -1, the Normal colour set and the stylecode
// separators. `home` is the directory of the configuration file.
void ResetCfgDefaults(KestroCfg& cfg, const std::string& home);

// The first own address, or null when none has been configured yet.
const AkaEntry* MainAka();
