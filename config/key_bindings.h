// Key bindings, the key file "KESTKEYS.CFG" and key macros.
//
// Every screen with its own keys (area list, editor, lister, nodelist
// browser, reader, file list) looks a key up in its KeyTable and acts on the
// command code it finds. The bindings come from 245 built-in defaults and
// from the key file, in which each line binds a key to a command or defines
// a macro of up to 79 keys. Bindings and macros live in the configuration
// record (CFG->key_bindings, CFG->key_macros) and are stored with the
// compiled image, so the key file is read again only when its time stamp
// changed.
//
// Within one screen a key has one binding: a later binding of the same key
// replaces the earlier one, whatever the default-keys switch says, so the
// binary search of LookupKey always finds the binding that was given last.
//
// The image writer stores the two lists with SaveKeyBindings and
// SaveKeyMacros (their counts are fields of the record) and the reader
// loads them back with LoadKeyBindings and LoadKeyMacros; start-up then
// calls ReadKeys, which reads the key file when it changed and in any case
// sorts the bindings, sets the six tables and starts the macros.
#pragma once

#include <cstdint>
#include <vector>

#include "config/key_names.h"
#include "config/key_records.h"
#include "foundation/util/store_io.h"

class kfile;

// The bindings of one screen: a run of the sorted binding list (ascending
// by key) and its length. Points into CFG->key_bindings; valid until that
// list changes (ReadKeys sets the tables again).
struct KeyTable {
  const KeyBinding* first = nullptr;
  uint32_t count = 0;
};

extern KeyTable AreaListKeys;     // category 1
extern KeyTable EditorKeys;       // category 2
extern KeyTable ListerKeys;       // category 8
extern KeyTable NodeBrowserKeys;  // category 16
extern KeyTable ReaderKeys;       // category 32
extern KeyTable FileListKeys;     // category 64

// The macro commands: 0xFE00 (everywhere) to 0xFE06.
inline bool IsMacroCommand(CmdCode code) { return code >= CMD_MACRO_EVERYWHERE && code <= CMD_MACRO_READER; }

// The category of the macros a macro command defines: 0 for the everywhere
// macro, else the screen's.
uint32_t MacroCategory(CmdCode code);

// Loads or compiles the key set-up of CFG. Unless `force` is set the key
// file (CFG->key_file, resolved against the home directory) is read only
// when its time stamp differs from CFG->key_file_stamp; otherwise the
// bindings and macros are those already in CFG (from the compiled image).
// Reading the key file starts from the built-in defaults when
// `default_keys` (the default-keys switch) is set, else from nothing.
// Unknown keys and commands are reported with file and line, beep and count
// as configuration errors. Whatever was read, an empty binding list gets
// the defaults, the bindings are sorted, the six tables set, everywhere
// macros bound as hot keys and start-up macros played into the keyboard
// queue. Returns 1 when the key file was to be read anew (the compiled
// image must then be written again), else 0.
int ReadKeys(int force, int default_keys);

// Binds `key` to `command` on the screen of `category` in CFG: a key of at
// most 255 gets the scan code of its character (kbd_scancode) in the high
// byte; a binding of the same key and category is replaced, else the
// binding is appended.
void AddKeyBinding(CmdCode command, kkey key, uint32_t category);

// AddKeyBinding for each of the 245 built-in default rows in order, letter
// keys lower-cased.
void SetDefaultKeys();

// The built-in default rows (letters as upper-case characters, as stored).
const std::vector<KeyBinding>& DefaultKeyRows();

// Orders bindings by category (signed), then by key (unsigned), both
// ascending: -1, 0 or 1.
int CompareKeyBindings(const KeyBinding& a, const KeyBinding& b);

// The command bound to `key` in `table`: a binary search for the whole
// 16-bit key, then, when the key has a character, for the character alone.
// 0 when neither is bound.
CmdCode LookupKey(const KeyTable& table, kkey key);

// What a key read on a screen stands for: a command code (0xFEE0 and up)
// as it is; any other key folded to lower case, then the command bound to
// it in `table`, or the folded key itself when none is.
CmdCode KeyCommand(const KeyTable& table, kkey key);

// The table of a screen's category; null for any other category.
const KeyTable* KeyTableOf(uint32_t category);

// True when CFG holds a macro with exactly this key and category.
bool FindMacro(kkey key, uint32_t category);
// Plays the first macro with this key and category into the keyboard
// queue; false when there is none, or when the key being handled comes from
// that macro's own play (kbd_stuff_play), so that a macro that reaches its
// own key again is played once, not for ever.
bool RunMacro(kkey key, uint32_t category);

// Pushes the macro's keys, in order, up to the first 0, into the keyboard
// queue (kbd_stuff).
void PlayKeyMacro(const KeyMacro& macro);

// The hot-key handler of an everywhere macro: plays the macro that the hot
// key being run stands for.
void OnMacroKey();

// The image form of the lists: SaveKeyBindings writes 8 bytes per binding
// (key, command as uint16, category as uint32, little-endian), SaveKeyMacros
// 262 bytes per macro (category uint32, key uint16, 128 keys uint16). True
// when everything was written.
[[nodiscard]] bool SaveKeyBindings(kfile& f, const std::vector<KeyBinding>& bindings);
[[nodiscard]] bool SaveKeyMacros(kfile& f, const std::vector<KeyMacro>& macros);

// Read `count` entries as the Save functions wrote them. A binding must
// name one of the six screens, a macro one of them or 0, with no key past
// the 79th; anything else is `damaged`. Anything but ok leaves `out` as it
// was. The count comes from the record and is trusted no further than the
// bytes the file holds.
load_result LoadKeyBindings(kfile& f, uint32_t count, std::vector<KeyBinding>& out);
load_result LoadKeyMacros(kfile& f, uint32_t count, std::vector<KeyMacro>& out);
