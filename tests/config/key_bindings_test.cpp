// Key names, the built-in bindings, the key file with its macros, the key
// tables and their image form.
#include <gtest/gtest.h>
#include <utime.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "config/key_bindings.h"
#include "foundation/ui/kkbd.h"
#include "foundation/util/crc.h"
#include "foundation/util/kfile.h"
#include "tests/config/cfg_test_env.h"
#include "tests/support/file_bytes.h"

namespace {

// A clean keyboard (no stuffed keys, no hot keys) around each test.
class KeyTest : public ::testing::Test {
 protected:
  void SetUp() override { clear_keyboard(); }
  void TearDown() override { clear_keyboard(); }
  static void clear_keyboard() {
    kbd_clear_stuffed();
    kbd_free_hotkeys();
  }
  static std::vector<kkey> stuffed() {
    std::vector<kkey> keys;
    for (kbd_stuff_rec* n = kkbd.queue_head; n; n = n->next) keys.push_back(n->key);
    return keys;
  }
  // Sets the file's modification time, so that its stamp differs for sure.
  static void set_mtime(const std::string& path, time_t t) {
    utimbuf b{t, t};
    ASSERT_EQ(::utime(path.c_str(), &b), 0);
  }
  static const KeyBinding* find(uint32_t category, kkey key) {
    for (const KeyBinding& b : CFG->key_bindings)
      if (b.category == category && b.key == key) return &b;
    return nullptr;
  }
  // No (key, category) twice, the tables cover the sorted list, and the
  // binary search finds every binding of every table.
  static void expect_tables_consistent() {
    std::set<std::pair<uint32_t, kkey>> seen;
    for (const KeyBinding& b : CFG->key_bindings)
      EXPECT_TRUE(seen.insert({b.category, b.key}).second) << "key " << std::hex << b.key << " twice";
    size_t covered = 0;
    for (uint32_t c : {KC_AREA_LIST, KC_EDITOR, KC_LISTER, KC_NODE_BROWSER, KC_READER, KC_FILE_LIST}) {
      const KeyTable& t = *KeyTableOf(c);
      covered += t.count;
      for (uint32_t i = 0; i < t.count; ++i) {
        EXPECT_EQ(t.first[i].category, c);
        EXPECT_EQ(LookupKey(t, t.first[i].key), t.first[i].command) << std::hex << t.first[i].key;
      }
    }
    EXPECT_EQ(covered, CFG->key_bindings.size());
  }
};

TEST(KeyNames, EveryNameHasItsOwnHashAndTheTablesHoldTheirCodes) {
  size_t n = 0;
  const KeyNameTable* tables = KeyNameTables(&n);
  ASSERT_EQ(n, 8u);
  const size_t expected[] = {156, 24, 59, 18, 19, 13, 77, 24};
  std::set<uint16_t> crcs;
  size_t total = 0;
  for (size_t t = 0; t < n; ++t) {
    EXPECT_EQ(tables[t].count, expected[t]) << tables[t].title;
    for (size_t i = 0; i < tables[t].count; ++i) {
      const KeyNameEntry& e = tables[t].entries[i];
      EXPECT_EQ(e.crc, keyword_hash(e.name));
      EXPECT_TRUE(crcs.insert(e.crc).second) << e.name << " shares its hash";
      // Every name reaches its own entry, in any case.
      std::string lower = e.name;
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const KeyLookup k = KeyCommandLookup(keyword_hash(lower));
      EXPECT_EQ(k.code, e.code) << e.name;
      EXPECT_EQ(k.category, tables[t].category) << e.name;
      if (t > 0) {
        EXPECT_GE(e.code, CMD_FIRST) << e.name;
      }
      ++total;
    }
  }
  EXPECT_EQ(total, 390u);
}

TEST(KeyNames, DocumentationListsEveryName) {
  const std::string doc = ktr_test::read_file(std::string(KTR_SOURCE_DIR) + "/docs/keys.md");
  ASSERT_FALSE(doc.empty());
  size_t n = 0;
  const KeyNameTable* tables = KeyNameTables(&n);
  for (size_t t = 0; t < n; ++t)
    for (size_t i = 0; i < tables[t].count; ++i)
      EXPECT_NE(doc.find(std::string("`") + tables[t].entries[i].name + "`"), std::string::npos)
          << tables[t].entries[i].name;
}

TEST(KeyNames, LookupCases) {
  struct Case {
    const char* word;
    uint16_t code;
    uint32_t category;
  };
  const Case cases[] = {
      {"ENTER", 0x1C0D, KC_NONE},          {"enter", 0x1C0D, KC_NONE},
      {"Ctrl-Q", 0x1011, KC_NONE},         {"SHIFT-F1", 0x5400, KC_NONE},
      {"BACKSPACE", 0x0E08, KC_NONE},      {"AUTO", 0xFD00, KC_NONE},
      {"MACROEVERYWHERE", 0xFE00, KC_NONE}, {"EDITABORT", 0xFF0D, KC_EDITOR},
      {"AREASCAN", 0xFF07, KC_AREA_LIST},  {"READERNEXTMSG", 0xFF88, KC_READER},
      {"READERREPLIES", 0xFF8B, KC_READER}, {"READERUTILITY24", 0xFEF8, KC_READER},
      {"LISTERTOGGLETO", 0xFFB5, KC_LISTER}, {"NODELISTSELECT", 0xFF6F, KC_NODE_BROWSER},
      {"FILELISTACCEPT", 0xFF52, KC_FILE_LIST}, {"NOSUCHWORD", 0, KC_NONE},
  };
  for (const Case& c : cases) {
    const KeyLookup k = KeyCommandLookup(keyword_hash(c.word));
    EXPECT_EQ(k.code, c.code) << c.word;
    EXPECT_EQ(k.category, c.category) << c.word;
  }
  EXPECT_STREQ(KeyCodeName(0xFF8B, KC_READER), "READERPICKREPLY");
  EXPECT_STREQ(KeyCodeName(0x3B00, KC_NONE), "F1");
  EXPECT_EQ(KeyCodeName(0xFF8B, KC_EDITOR), nullptr);
}

TEST_F(KeyTest, DefaultsGiveEveryScreenOneBindingPerKey) {
  CfgEnv env;
  EXPECT_EQ(DefaultKeyRows().size(), 245u);
  EXPECT_EQ(ReadKeys(0, 1), 0);  // no key file, never read: the defaults
  expect_tables_consistent();
  EXPECT_EQ(AreaListKeys.count, 22u);
  EXPECT_EQ(EditorKeys.count, 67u);
  EXPECT_EQ(FileListKeys.count, 12u);
  EXPECT_EQ(ListerKeys.count, 14u);
  EXPECT_EQ(NodeBrowserKeys.count, 6u);
  EXPECT_EQ(ReaderKeys.count, 123u);  // the stray Alt-F9 row gave way to the reader's own
  struct Case {
    const KeyTable* table;
    kkey key;
    CmdCode command;
  };
  const Case cases[] = {
      {&ReaderKeys, KEY_ALT_F9, CMD_READER_MARK_MENU},
      {&ReaderKeys, 0x2D78, CMD_READER_ASK_QUIT},  // the letter x with its scan code
      {&ReaderKeys, 0x0078, 0},                    // the character alone is not what is bound
      {&ReaderKeys, 0x2D58, 0},                    // X is not folded here; the screens fold first
      {&ReaderKeys, 0x333C, CMD_READER_FIRST_MSG},  // <
      {&ReaderKeys, KEY_CTRL_I, CMD_READER_PICK_TAGLINE},
      {&ReaderKeys, KEY_TAB, CMD_READER_TOGGLE_BOOKMARK},
      {&EditorKeys, KEY_CTRL_BACKSPACE, CMD_EDIT_DEL_LT_WORD},  // the key 0x7F with its scan code
      {&EditorKeys, KEY_BACKSPACE, CMD_EDIT_DEL_LEFT},
      {&EditorKeys, KEY_CTRL_H, 0},  // what a ^H terminal sends when its layer does not map it
      {&ListerKeys, 0x1F73, CMD_LISTER_MARK_MENU},
      {&AreaListKeys, KEY_ESC, CMD_AREALIST_ASK_QUIT},
  };
  for (const Case& c : cases) EXPECT_EQ(LookupKey(*c.table, c.key), c.command) << std::hex << c.key;
}

// A key file of our own for all six screens, with macros.
const char* const kKeyFile =
    "; KESTKEYS.CFG of a point system\n"
    ";   all six screens, and macros\n"
    "\n"
    "ESC          EDITSAVEMSG\n"               // 4: replaces a default
    "  ctrl-k     EDITDELLINE\n"               // 5: leading blanks, lower case
    "Q            READERQUOTEREPLY\n"          // 6: one character, upper case
    "q            READERREPLY\n"               // 7: the same key: replaces line 6
    "$2C1A        AREALISTQUITNOW\n"           // 8: hex, Ctrl-Z
    "F9           LISTERTOGGLETO\n"            // 9
    "ALT-N        NODELISTSELECT\n"            // 10
    "INS          FILELISTTOGGLE\n"            // 11
    "EDITABORT    READERNEXTMSG\n"             // 12: a command as key: invalid
    "F3           F4\n"                        // 13: a key as command: invalid
    "F3           NOSUCHCOMMAND\n"             // 14: invalid
    "$XYZ         READERNEXTMSG\n"             // 15: invalid hex
    "F5 MACROEVERYWHERE \"hi there\" ENTER\n"  // 16: an everywhere macro
    "AUTO MACROEVERYWHERE READERLISTER\n"      // 17: played at start-up
    "F6 MACROREADER \"open quote\n"            // 18: unclosed quote, reported, kept
    "F7 MACROEDITOR BOGUS \"x\"\n"             // 19: one invalid item
    "\x84         READERNEXTAREA\n"            // 20: a national letter has no scan code
    "F8 MACROLISTER ";                         // 21: followed by a long line
const int kKeyFileErrors = 7;

TEST_F(KeyTest, KeyFileBindsReportsAndDefinesMacros) {
  CfgEnv env;
  std::string text = kKeyFile;
  text += "\"" + std::string(100, 'a') + "\"\n";  // a 100-key macro keeps 79
  // A line of 1023 characters is taken; a longer one is refused as a
  // whole: its tail would bind F12 if it were taken as a line.
  text += "F11 READERNEXTMSG" + std::string(1023 - 17, ' ') + "\n";
  text += ";" + std::string(1022, 'x') + "F12 READERNEXTAREA\n";
  const std::string path = env.write("KESTKEYS.CFG", text);
  EXPECT_EQ(ReadKeys(0, 1), 1);
  expect_tables_consistent();
  const std::string& out = CfgEnv::output();
  for (const char* want : {"KESTKEYS.CFG: Invalid key \"EDITABORT\" in line 12.",
                           "KESTKEYS.CFG: Invalid key command \"F4\" in line 13.",
                           "KESTKEYS.CFG: Invalid key command \"NOSUCHCOMMAND\" in line 14.",
                           "KESTKEYS.CFG: Invalid key \"$XYZ\" in line 15.",
                           "KESTKEYS.CFG: Unclosed quote in line 18; the macro takes the text to the line end.",
                           "KESTKEYS.CFG: Invalid key command \"BOGUS\" in line 19.",
                           "KESTKEYS.CFG: Line 23 is too long"})
    EXPECT_NE(out.find(want), std::string::npos) << want << "\n" << out;
  EXPECT_EQ(CfgErrorCount, kKeyFileErrors);
  EXPECT_EQ(CfgEnv::beeps(), kKeyFileErrors);

  EXPECT_EQ(LookupKey(EditorKeys, KEY_ESC), CMD_EDIT_SAVE_MSG);
  EXPECT_EQ(LookupKey(EditorKeys, KEY_CTRL_K), CMD_EDIT_DEL_LINE);
  EXPECT_EQ(LookupKey(EditorKeys, KEY_ALT_S), CMD_EDIT_SAVE_MSG);  // defaults stay
  EXPECT_EQ(LookupKey(ReaderKeys, 0x1071), CMD_READER_REPLY);      // q with its scan code
  EXPECT_EQ(LookupKey(AreaListKeys, KEY_CTRL_Z), CMD_AREALIST_QUIT_NOW);
  EXPECT_EQ(LookupKey(ListerKeys, KEY_F9), CMD_LISTER_TOGGLE_TO);
  EXPECT_EQ(LookupKey(NodeBrowserKeys, KEY_ALT_N), CMD_NODELIST_SELECT);
  EXPECT_EQ(LookupKey(FileListKeys, KEY_INS), CMD_FILELIST_TOGGLE);
  EXPECT_EQ(LookupKey(ReaderKeys, KEY_F11), CMD_READER_NEXT_MSG);
  EXPECT_EQ(LookupKey(ReaderKeys, KEY_F12), 0);
  EXPECT_EQ(LookupKey(ReaderKeys, 0x2884), CMD_READER_NEXT_AREA);  // found by its character

  const std::vector<KeyMacro>& m = env.cfg.key_macros;
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[0].category, KC_NONE);
  EXPECT_EQ(m[0].key, KEY_F5);
  const std::vector<kkey> hi = {0x2368, 0x1769, 0x3920, 0x1474, 0x2368, 0x1265, 0x1372, 0x1265, KEY_ENTER};
  std::vector<kkey> hi_ended = hi;
  hi_ended.push_back(0);
  EXPECT_EQ(std::vector<kkey>(m[0].keys.begin(), m[0].keys.begin() + 10), hi_ended);
  EXPECT_EQ(m[2].category, KC_READER);
  EXPECT_EQ(m[2].keys[0], 0x186F);  // o: the unclosed text is kept
  EXPECT_EQ(m[3].category, KC_EDITOR);
  EXPECT_EQ(m[3].keys[0], 0x2D78);  // BOGUS skipped, "x" kept
  EXPECT_EQ(m[3].keys[1], 0);
  EXPECT_EQ(m[4].category, KC_LISTER);
  EXPECT_EQ(m[4].keys[78], 0x1E61);
  EXPECT_EQ(m[4].keys[79], 0);

  // The start-up macro was played, the everywhere macro is a hot key.
  EXPECT_EQ(stuffed(), (std::vector<kkey>{CMD_READER_LISTER}));
  kbd_clear_stuffed();
  ASSERT_NE(kkbd.hotkeys, nullptr);
  EXPECT_EQ(kkbd.hotkeys->key, KEY_F5);
  EXPECT_EQ(kkbd.hotkeys->next, nullptr);
  // Pressing it types the macro and the hot key itself is consumed.
  kbd_stuff(KEY_F5);
  std::vector<kkey> typed;
  for (size_t i = 0; i < hi.size(); ++i) typed.push_back(kbd_read(0));
  EXPECT_EQ(typed, hi);
  EXPECT_EQ(kkbd.queue_head, nullptr);
  EXPECT_TRUE(RunMacro(KEY_F6, KC_READER));
  EXPECT_FALSE(RunMacro(KEY_F6, KC_EDITOR));
  EXPECT_FALSE(FindMacro(KEY_F5, KC_READER));
}

// Macros that reach their own key again, directly, twice, through another
// macro or through the start-up macro, and a screen's macro that does: each
// plays once, its key then comes as the plain key (or, on the screen, as a
// key with no macro), and nothing is left to play.
TEST_F(KeyTest, AMacroThatReachesItsOwnKeyPlaysOnce) {
  CfgEnv env;
  env.write("KESTKEYS.CFG",
            "F5 MACROEVERYWHERE F5\n"
            "F6 MACROEVERYWHERE F6 F6\n"
            "F7 MACROEVERYWHERE \"a\" F8\n"
            "F8 MACROEVERYWHERE \"b\" F7\n"
            "AUTO MACROEVERYWHERE F5\n"
            "F9 MACROREADER F9 \"c\"\n");
  EXPECT_EQ(ReadKeys(0, 1), 1);
  EXPECT_EQ(CfgErrorCount, 0) << CfgEnv::output();
  // The start-up macro's F5 plays F5's macro, whose F5 is the plain key.
  EXPECT_EQ(stuffed(), (std::vector<kkey>{KEY_F5}));
  EXPECT_EQ(kbd_read(0), KEY_F5);
  const struct {
    kkey pressed;
    std::vector<kkey> read;
  } cases[] = {
      {KEY_F5, {KEY_F5}},
      {KEY_F6, {KEY_F6, KEY_F6}},
      {KEY_F7, {0x1E61, 0x3062, KEY_F7}},
      {KEY_F8, {0x3062, 0x1E61, KEY_F8}},
  };
  for (const auto& c : cases) {
    kbd_stuff(c.pressed);
    std::vector<kkey> read;
    for (size_t i = 0; i < c.read.size(); ++i) read.push_back(kbd_read(0));
    EXPECT_EQ(read, c.read) << std::hex << c.pressed;
    EXPECT_EQ(kkbd.queue_head, nullptr);
  }
  // The reader runs its macro on F9; the F9 it plays finds no macro.
  kbd_stuff(KEY_F9);
  ASSERT_EQ(kbd_read(0), KEY_F9);
  EXPECT_TRUE(RunMacro(KEY_F9, KC_READER));
  ASSERT_EQ(kbd_read(0), KEY_F9);
  EXPECT_FALSE(RunMacro(KEY_F9, KC_READER));
  EXPECT_EQ(kbd_read(0), 0x2E63);
  EXPECT_EQ(kkbd.queue_head, nullptr);
}

TEST_F(KeyTest, WithoutTheDefaultsOnlyTheFileBindsAndALaterLineReplaces) {
  CfgEnv env;
  env.write("KESTKEYS.CFG",
            "ALT-F9 READERNEXTMSG\n"
            "ALT-F9 READERPREVMSG\n"
            "ENTER  EDITNEWLINE\n");
  EXPECT_EQ(ReadKeys(0, 0), 1);
  ASSERT_EQ(env.cfg.key_bindings.size(), 2u);
  EXPECT_EQ(LookupKey(ReaderKeys, KEY_ALT_F9), CMD_READER_PREV_MSG);
  EXPECT_EQ(LookupKey(EditorKeys, KEY_ENTER), CMD_EDIT_NEWLINE);
  EXPECT_EQ(AreaListKeys.count, 0u);
  expect_tables_consistent();

  // A file with macros only, switch off: the defaults after all.
  CfgEnv env2;
  env2.write("KESTKEYS.CFG", "F5 MACROEVERYWHERE ENTER\n");
  EXPECT_EQ(ReadKeys(0, 0), 1);
  EXPECT_EQ(ReaderKeys.count, 123u);
  expect_tables_consistent();
}

TEST_F(KeyTest, UnchangedKeyFileIsNotReadAgainButTheTablesAreSetUp) {
  CfgEnv env;
  const std::string path = env.write("KESTKEYS.CFG", "F5 MACROEVERYWHERE \"x\"\nAUTO MACROEVERYWHERE F1\nF2 EDITDELLINE\n");
  set_mtime(path, 1700000000);
  ASSERT_EQ(ReadKeys(0, 1), 1);
  const std::vector<KeyBinding> bindings = env.cfg.key_bindings;
  const std::vector<KeyMacro> macros = env.cfg.key_macros;
  EXPECT_NE(env.cfg.key_file_stamp.raw, 0u);

  // The image round trip: a later run gets the lists and the stamp from it.
  const std::string image = (env.dir / "keys.bin").string();
  {
    kfile f;
    ASSERT_TRUE(f.fopen(image.c_str(), "wb", 0x40));
    ASSERT_TRUE(SaveKeyBindings(f, env.cfg.key_bindings));
    ASSERT_TRUE(SaveKeyMacros(f, env.cfg.key_macros));
    ASSERT_EQ(f.fclose(), 0);
  }
  const file_stamp stamp = env.cfg.key_file_stamp;
  clear_keyboard();
  ResetCfgDefaults(env.cfg, env.dir.string() + "/");
  env.cfg.key_file_stamp = stamp;
  {
    kfile f;
    ASSERT_TRUE(f.fopen(image.c_str(), "rb", 0x40));
    ASSERT_EQ(LoadKeyBindings(f, static_cast<uint32_t>(bindings.size()), env.cfg.key_bindings), load_result::ok);
    ASSERT_EQ(LoadKeyMacros(f, static_cast<uint32_t>(macros.size()), env.cfg.key_macros), load_result::ok);
  }
  // The file changes now but keeps its stamp: it must not be read.
  env.write("KESTKEYS.CFG", "F2 EDITDUPLINE\n");
  set_mtime(path, 1700000000);
  CfgEnv::output().clear();
  CfgOptions.quiet = 0;
  EXPECT_EQ(ReadKeys(0, 1), 0);
  EXPECT_EQ(CfgEnv::output().find("Reading"), std::string::npos);
  EXPECT_EQ(LookupKey(EditorKeys, KEY_F2), CMD_EDIT_DEL_LINE);
  expect_tables_consistent();
  EXPECT_EQ(stuffed(), (std::vector<kkey>{KEY_F1}));  // steps 4 to 7 ran all the same
  ASSERT_NE(kkbd.hotkeys, nullptr);
  EXPECT_EQ(kkbd.hotkeys->key, KEY_F5);

  // A new stamp (an older copy restored counts too) reads it again.
  clear_keyboard();
  set_mtime(path, 1600000000);
  EXPECT_EQ(ReadKeys(0, 1), 1);
  EXPECT_NE(CfgEnv::output().find("Reading"), std::string::npos);
  EXPECT_EQ(LookupKey(EditorKeys, KEY_F2), CMD_EDIT_DUP_LINE);
  EXPECT_TRUE(env.cfg.key_macros.empty());
  // A forced compile reads it whatever the stamp.
  EXPECT_EQ(ReadKeys(1, 1), 1);
}

TEST_F(KeyTest, ImageFormIsCheckedWhenRead) {
  CfgEnv env;
  const std::string path = (env.dir / "keys.bin").string();
  auto write = [&](const std::string& bytes) { env.write("keys.bin", bytes); };
  auto load_bindings = [&](uint32_t count, std::vector<KeyBinding>& out) {
    kfile f;
    EXPECT_TRUE(f.fopen(path.c_str(), "rb", 0x40));
    return LoadKeyBindings(f, count, out);
  };
  auto load_macros = [&](uint32_t count, std::vector<KeyMacro>& out) {
    kfile f;
    EXPECT_TRUE(f.fopen(path.c_str(), "rb", 0x40));
    return LoadKeyMacros(f, count, out);
  };
  // key 0x3B00, command 0xFF88, category 32
  const std::string good("\x00\x3B\x88\xFF\x20\x00\x00\x00", 8);
  const std::vector<KeyBinding> keep = {KeyBinding{1, 2, KC_READER}};
  std::vector<KeyBinding> out = keep;
  write(good);
  ASSERT_EQ(load_bindings(1, out), load_result::ok);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].key, 0x3B00);
  EXPECT_EQ(out[0].command, 0xFF88);
  EXPECT_EQ(out[0].category, KC_READER);

  struct Case {
    std::string bytes;
    uint32_t count;
    load_result want;
  };
  const Case cases[] = {
      {good.substr(0, 5), 1, load_result::truncated},
      {good, 0x20000000, load_result::truncated},  // a huge count from a damaged record
      {std::string("\x00\x3B\x88\xFF\x03\x00\x00\x00", 8), 1, load_result::damaged},  // category 3
      {std::string("\x00\x3B\x88\xFF\x00\x00\x00\x00", 8), 1, load_result::damaged},  // category 0
  };
  for (const Case& c : cases) {
    write(c.bytes);
    out = keep;
    EXPECT_EQ(load_bindings(c.count, out), c.want);
    EXPECT_EQ(out.size(), 1u);  // unchanged
    EXPECT_EQ(out[0].key, 1);
  }

  KeyMacro m;
  m.category = KC_EDITOR;
  m.key = KEY_F5;
  for (size_t i = 0; i < kMacroMaxKeys; ++i) m.keys[i] = static_cast<kkey>(0x1E61 + i);
  {
    kfile f;
    ASSERT_TRUE(f.fopen(path.c_str(), "wb", 0x40));
    ASSERT_TRUE(SaveKeyMacros(f, {m, m}));
    ASSERT_EQ(f.fclose(), 0);
  }
  std::vector<KeyMacro> macros;
  ASSERT_EQ(load_macros(2, macros), load_result::ok);
  ASSERT_EQ(macros.size(), 2u);
  EXPECT_EQ(macros[1].keys, m.keys);
  EXPECT_EQ(macros[1].key, KEY_F5);
  EXPECT_EQ(load_macros(3, macros), load_result::truncated);
  EXPECT_EQ(macros.size(), 2u);
  std::string image(262, '\0');
  image[0] = 2;           // editor
  image[6 + 2 * 79] = 1;  // an 80th key
  write(image);
  EXPECT_EQ(load_macros(1, macros), load_result::damaged);
  image[6 + 2 * 79] = 0;
  image[0] = 5;  // no such screen
  write(image);
  EXPECT_EQ(load_macros(1, macros), load_result::damaged);
  EXPECT_EQ(macros.size(), 2u);
}

}  // namespace
