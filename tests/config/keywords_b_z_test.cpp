// The keywords B to Z: the default lists and the lines that extend them,
// the word, list and option forms as tables of cases, and the lines whose
// argument would break a field as written.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "config/edit_settings.h"
#include "config/ext_options.h"
#include "config/keyword_handlers.h"
#include "config/sound_action.h"
#include "foundation/util/crc.h"
#include "foundation/util/paths.h"
#include "msgbase/nodelist/node_flag_names.h"
#include "tests/config/cfg_test_env.h"

namespace {

// The default lists hold 7, 17 and 10 entries, and the lines compiled afterwards extend or change
// them. Of the six EVENTSOUND lines, MsgToYou and JobDone meet a default entry and the other four
// add one, which gives 14 events.
TEST(CfgDefaultLists, DefaultsAndLinesThatExtendThem) {
  CfgEnv env;
  // The call takes no argument yet fills env.cfg, so the CfgEnv must exist before it. It must also
  // come before the compile, as the indexes checked below count from the end of the defaults.
  CfgDefaultLists();
  EXPECT_EQ(env.cfg.robot_names.size(), 7u);
  EXPECT_EQ(env.cfg.file_exts.size(), 17u);
  ASSERT_EQ(env.cfg.events.size(), 10u);
  env.compile(
      "ROBOTNAMES areafix NewBot\n"  // a listed name is skipped, the rest still counts
      "ROBOTNAMES NewBot areafix Other\n"
      "FILEEXT .7Z .TXT .XZ\n"
      "EVENTSOUND MsgToYou PLAY chime.wav\n"
      "EVENTSOUND JobDone NOPLAY TheEnd\n"
      "EVENTSOUND Startup PLAY SOS\n"
      "EVENTSOUND MsgByYou\n"
      "EVENTSOUND TwitFound PLAY /usr/share/sounds.d/buzz\n"
      "EVENTSOUND MenuShown PLAY /usr/share/sounds/buzz.ogg\n");
  // NewBot stands on both lines but is added once, so 7 grows by two.
  ASSERT_EQ(env.cfg.robot_names.size(), 9u);
  EXPECT_EQ(env.cfg.robot_names[7], "NewBot");
  EXPECT_EQ(env.cfg.robot_names[8], "Other");
  // Of the three extensions only .TXT is already listed, so 17 grows to 19.
  ASSERT_EQ(env.cfg.file_exts.size(), 19u);
  EXPECT_EQ(env.cfg.file_exts[17], ".7Z");
  EXPECT_EQ(env.cfg.file_exts[18], ".XZ");
  ASSERT_EQ(env.cfg.events.size(), 14u);
  // The default events are looked up by key, so the test does not depend on their order in the
  // list.
  for (const EventEntry& e : env.cfg.events) {
    if (e.key == keyword_hash("MsgToYou")) {
      EXPECT_EQ(e.sound.kind, 2);
      EXPECT_EQ(e.sound.name, "chime.wav");
    }
    if (e.key == keyword_hash("JobDone")) {
      EXPECT_EQ(e.sound.tune, 1u);  // kept
    }
  }
  // New events are appended in the order of their lines, so they take the indexes 10 to 13. The
  // line says Startup and the hash is taken of STARTUP, so the key ignores case.
  EXPECT_EQ(env.cfg.events[10].key, keyword_hash("STARTUP"));
  EXPECT_EQ(env.cfg.events[10].sound.tune, 4u);
  // A new event without PLAY has no sound.
  EXPECT_EQ(env.cfg.events[11], (EventEntry{keyword_hash("MsgByYou"), 0, SoundAction{}}));
  // Only the name part of a path tells a sound file from a tune.
  EXPECT_EQ(env.cfg.events[12].sound, (SoundAction{1, TUNE_NONE, "/usr/share/sounds.d/buzz"}));
  // The dot in buzz.ogg makes this a sound file, kind 2. The path before it has a dot only in its
  // directory, sounds.d, so it stays kind 1 with TUNE_NONE and keeps its text as the name.
  EXPECT_EQ(env.cfg.events[13].sound, (SoundAction{2, 0, "/usr/share/sounds/buzz.ogg"}));
}

TEST(CfgOtherKeywords, NamesOriginsAndSettings) {
  CfgEnv env;
  env.compile(
      "ADDRESS 2:1/1\n"
      "USERNAME \"Joe Bloggs, 2:1/5\"\n"
      "USERNAME joe bloggs\n"
      "USERNAME Ann Other 3/4\n"
      "USERNAME Room 0\n"
      "ORIGIN \"My BBS, somewhere\"\n"
      "ORIGIN\n"
      "SHAREOPENMODE 18\n"
      "FIDOMSGTYPE fts-1\n"
      "RAUSERFILE no\n"
      "GLOBALHOME /srv/Fido/Home\n"
      "JAMPATH C:\\FIDO\\JAM\n"
      "MAPDRIVELETTER F /srv/fido/F drive\n"
      "QWKBBS MYBBS KLUDGES RECEIPT\n"
      "QWKBBS OTHER KLUDGES\n"
      "QWKBBS mybbs NOKLUDGES\n");
  // Four USERNAME lines give three entries, because joe bloggs repeats the first name in another
  // case. The repeated line has no address, and the first entry keeps its own.
  ASSERT_EQ(env.cfg.usernames.size(), 3u);
  EXPECT_EQ(env.cfg.usernames[0].name, "Joe Bloggs");
  EXPECT_EQ(env.cfg.usernames[0].addr, (ftn_addr{2, 1, 5, 0}));
  EXPECT_EQ(env.cfg.usernames[1].name, "Ann Other");
  // 3/4 has no zone and takes zone 2 from the main address, so the ADDRESS line must come first.
  EXPECT_EQ(env.cfg.usernames[1].addr, (ftn_addr{2, 3, 4, 0}));
  EXPECT_EQ(env.cfg.usernames[2].name, "Room 0");  // a last word with net 0 stays in the name
  EXPECT_EQ(env.cfg.usernames[2].addr.net, FTN_ANY);
  // An ORIGIN line without text adds no empty origin.
  EXPECT_EQ(env.cfg.origins, (std::vector<std::string>{"My BBS, somewhere"}));
  EXPECT_EQ(env.cfg.share_mode, 18);
  EXPECT_EQ(env.cfg.fidomsgtype, 32);
  EXPECT_EQ(env.cfg.hudson_userkind, 1);
  // A directory gets a closing slash and keeps its upper and lower case. In the next check
  // backslashes turn into slashes too, and C: stays because no line maps that letter.
  EXPECT_EQ(env.cfg.home_dir, "/srv/Fido/Home/");
  EXPECT_EQ(env.cfg.jampath, "C:/FIDO/JAM/");
  // The mapped path is the whole rest of the line, including its blank. It replaces F: and the
  // backslashes after it are turned round.
  EXPECT_EQ(native_path("F:\\MAIL\\ECHO"), "/srv/fido/F drive/MAIL/ECHO");
  // The drive map is not held in env, so it is emptied here. Otherwise a later test in the same
  // process would still find F mapped.
  clear_drive_map();
  // Three QWKBBS lines give two entries, since mybbs finds MYBBS. KLUDGES is 1 and RECEIPT is 4,
  // so the first entry goes from 5 to 4 when the last line clears the 1, and OTHER keeps its 1.
  ASSERT_EQ(env.qwk.bbs().size(), 2u);
  EXPECT_EQ(env.qwk.bbs()[0].options, 4u);  // NOKLUDGES cleared that BBS's bit only
  EXPECT_EQ(env.qwk.bbs()[1].options, 1u);
  EXPECT_EQ(CfgErrorCount, 0) << CfgEnv::output();
}

// A number is stored as it stands and no gives 0. Both yes and an empty argument choose 64, so a
// bare keyword turns sharing on.
TEST(CfgOtherKeywords, ShareModeWords) {
  struct Case {
    const char* arg;
    int mode;
  } cases[] = {{"0", 0}, {"no", 0}, {"18", 18}, {"yes", 64}, {"", 64}};
  for (const Case& c : cases) {
    CfgEnv env;
    env.compile(std::string("SHAREOPENMODE ") + c.arg + "\n");
    EXPECT_EQ(env.cfg.share_mode, c.mode) << c.arg;
  }
}

// One line and what it must leave in a field.
struct LineCase {
  const char* line;
  // Reads the tested field once the line is compiled. The common result type lets fields of
  // different types share one table.
  std::function<int32_t(const CfgEnv&)> field;
  int32_t want;
};

// Compiles each line in a CfgEnv of its own, so a case starts from the defaults and not from what
// the case before it left. That is what lets a case check that a field stayed unchanged. No line
// in these tables may raise the error count, not even one with an unknown word.
void run_cases(const char* what, const std::vector<LineCase>& cases) {
  for (const LineCase& c : cases) {
    CfgEnv env;
    env.compile(std::string(c.line) + "\n");
    EXPECT_EQ(c.field(env), c.want) << what << ": " << c.line;
    EXPECT_EQ(CfgErrorCount, 0) << c.line;
  }
}

// The argument is pasted after e.cfg, so it may be an element such as palette[15] as well as a
// plain member. It must not contain a comma outside parentheses, which the preprocessor would take
// as a second argument.
#define FIELD(f) [](const CfgEnv& e) { return static_cast<int32_t>(e.cfg.f); }

// TEARLINE is bit 1, ORIGIN is bit 2, and yes sets both, giving 3. A CTL line builds its value
// anew: CTLNET origin gives 2, without the 4 the field held before. NETTEARLINE changes bit 1
// alone and leaves that 4, giving 4 or 5. NO is looked for inside words, so nothing also clears
// the field, and a word named beside NO is still added: NO TEARLINE gives 1.
TEST(CfgKeywordsBToZ, ControlInformationWords) {
  run_cases("control information",
            {
                {"CTLECHO TEARLINE", FIELD(ctl_echo), 1},  // the default's third bit is gone
                {"CTLECHO NO TEARLINE", FIELD(ctl_echo), 1},
                {"CTLECHO KNOWN", FIELD(ctl_echo), 0},  // KNOWN holds NO
                {"CTLECHO yes", FIELD(ctl_echo), 3},
                {"CTLNET origin", FIELD(ctl_net), 2},
                {"CTLLOCAL YES ORIGIN", FIELD(ctl_local), 3},
                {"CTLNEWS tearline, origin", FIELD(ctl_news), 3},
                {"CTLEMAIL nothing", FIELD(ctl_email), 0},
                {"NETTEARLINE no", FIELD(ctl_net), 4},  // the old name clears only its bit
                {"NETTEARLINE yes", FIELD(ctl_net), 5},
            });
}

// Words match in either case. What an unknown word does depends on the keyword: DISPLAYFILESIZE
// BYTE leaves the 2 that was there and LOGSTYLE other gives 0. For yes and no a keyword may have
// its own meaning, as with CARBONCOPY, where yes is the same as Keep, 4. OVERLAYSWAP, SWAPEMS and
// SWAPEXT all write overlay_swap, so a change to one of them has to respect the others.
TEST(CfgKeywordsBToZ, WordsAndTheirFallbacks) {
  run_cases("words",
            {
                {"CARBONCOPY hidden", FIELD(cc_mode), 1},
                {"CARBONCOPY Keep", FIELD(cc_mode), 4},
                {"CARBONCOPY yes", FIELD(cc_mode), 4},
                {"CARBONCOPY no", FIELD(cc_mode), 0},
                {"CARBONCOPY Names", FIELD(cc_mode), 3},
                {"CROSSPOSTMODE raw", FIELD(crosspost_mode), 4},
                {"CROSSPOSTMODE yes", FIELD(crosspost_mode), 3},
                {"CROSSPOSTMODE off", FIELD(crosspost_mode), 0},
                {"DISPLAYFILESIZE bytes", FIELD(header_file_size), 1},
                {"DISPLAYFILESIZE BYTE", FIELD(header_file_size), 2},  // no such word: unchanged
                {"DISPLAYFILESIZE NO", FIELD(header_file_size), 0},
                {"DISPLAYMSGSIZE lines", FIELD(header_msg_size), 3},
                {"DISPLAYLISTBAR BOTTOM", FIELD(list_bar_position), -2},
                {"DISPLAYLISTBAR low", FIELD(list_bar_position), 0},
                {"TWITACTION yes", FIELD(twit_mode), 1},
                {"TWITACTION no", FIELD(twit_mode), 2},
                {"TWITACTION ignore", FIELD(twit_mode), 4},
                {"MSGLISTDATEFIELD Maybe", FIELD(list_date), 1},  // yes/no kept as 0 or 1
                {"MSGLISTDATEFIELD no", FIELD(list_date), 0},
                {"MARKSELECTION Current", FIELD(mark_selection), 0},
                {"MARKSELECTION none", FIELD(mark_selection), -1},
                {"SQUISHREUSE MSGAPI1", FIELD(squish_reuse), 2},
                {"SQUISHREUSE Maybe", FIELD(squish_reuse), 3},
                {"STATUSLOGO NOLOGO", FIELD(status_logo), -1},
                {"STATUSLOGO yes", FIELD(status_logo), 1},
                {"LOGSTYLE qbbs", FIELD(log_style), 3},
                {"LOGSTYLE other", FIELD(log_style), 0},
                {"KEYBOARDMODE block", FIELD(keyboard_mode), 0},
                {"KEYBOARDMODE polling", FIELD(keyboard_mode), 1},
                {"OVERLAYSWAP DISK", FIELD(overlay_swap), 0},
                {"SWAPEMS no", FIELD(overlay_swap), 0},
                {"SWAPEXT yes", FIELD(overlay_swap), 2},
                {"PCBOARDKIND pcboard", FIELD(pcboard_kind), 0},
                {"HUDSONFRIEND friends", FIELD(hudson_friend), 0},
                {"RAUSERFILE no", FIELD(hudson_userkind), 1},
                {"RAUSERFILE yes", FIELD(hudson_userkind), 2},
                {"FIDOMSGTYPE fts0001", FIELD(fidomsgtype), 32},
                {"FIDOMSGTYPE opus", FIELD(fidomsgtype), 16},
                {"ZONEGATEMODE yes", FIELD(zone_gate), 1},
                {"DISPLAYSCROLLBAR 7", FIELD(scroll_bar_column), 1},
                {"DISPLAYSCROLLBAR always", FIELD(scroll_bar_column), 2},
                {"DISPLAYSCROLLBAR no", FIELD(scroll_bar_column), 0},
            });
}

// Words change single bits and are applied in turn: listonly sets 4, notlistonly clears it and
// startup adds 1, which leaves 1. For EXTOPTIONS the default is 175. NOREADBACK takes 8 away,
// WIPEFILE adds 64, and the unknown NOSUCH changes nothing, which gives 231. A leading dash or
// slash is accepted. The palette has the indexes 0 to 15, so index 16 is dropped and palette_set
// stays 0. Three colour parts of 3 fill six bits, 63. SCREENMODE mode 3 stores the 3 in the high
// byte, 0x300.
TEST(CfgKeywordsBToZ, OptionWordsAndBits) {
  run_cases("options",
            {
                {"PERSONALMAILOPTIONS STARTUP", FIELD(pm_options), 1},
                {"PERSONALMAILOPTIONS NOTSTARTUP", FIELD(pm_options), 0},  // STARTUP first sets it
                {"PERSONALMAILOPTIONS ALLNAMES, LISTONLY", FIELD(pm_options), 6},
                {"PERSONALMAILOPTIONS listonly notlistonly startup", FIELD(pm_options), 1},
                {"FREQOPTIONS NOTFROMTOP", FIELD(freq_options), 0},
                {"FREQOPTIONS sort usEFLOWFILE", FIELD(freq_options), 2 | 1 | 32},
                {"EXTOPTIONS NOREADBACK -WIPEFILE /NOSUCH", FIELD(ext_default_options), 175 - 8 + 64},
                {"EXTOPTIONS KEEPSCREEN NOSWAPOUT HIDECURSOR DONTPAUSE", FIELD(ext_default_options), 175 - 7},
                {"SCREENPALETTEVALUE 16 5", FIELD(palette_set), 0},
                {"SCREENPALETTEVALUE 15 (3 3 3)", FIELD(palette[15]), 63},
                {"SCREENPALETTEVALUE 2 21", FIELD(palette[2]), 21},
                {"SCREENSAVER BLACK", FIELD(blank_time), 180},
                {"SCREENSAVER BLACK", FIELD(blank_style), 0},
                {"SCREENSAVER 30", FIELD(blank_style), 1},
                {"SCREENMODE 4350", FIELD(screen_mode), 50},
                {"SCREENMODE mode 3", FIELD(screen_mode), 0x300},
                {"SEMAPHORE IDLETIME 30", FIELD(semaphore_idle), 30},
                {"SEMAPHORE IDLETIME 30", [](const CfgEnv& e) {
                   // The filled names are counted over the whole list, because IDLETIME carries a
                   // number for semaphore_idle and must not be stored as a file name in any place.
                   int32_t names = 0;
                   for (const std::string& n : e.cfg.semaphores) names += n.empty() ? 0 : 1;
                   return names;
                 }, 0},
                {"SEMAPHORE NOSUCH file", [](const CfgEnv& e) { return static_cast<int32_t>(e.cfg.semaphores[0].size()); }, 0},
            });
}

// These cases read the editor settings in env.edit, not env.cfg. The kinds are bits: NEW and
// REPLIES give 1 and 4, so 5. A no in the middle clears what came before it, so forwards, no,
// changes leaves only the 2 of changes. A bare EDITSOFTCRCHAR stores a zero character, and EDITOR
// keeps its quotes because the text is a whole command.
TEST(CfgKeywordsBToZ, EditorFlagsAndKinds) {
  const struct Case {
    const char* lines;
    // Takes the whole settings object, as the cases look at flags, single characters and stored
    // text.
    std::function<bool(const KestroCfgEdit&)> check;
  } cases[] = {
      // "Adds" is a bit OR: a word after a yes value keeps 15.
      {"EDITKINDS NEW yes", [](const KestroCfgEdit& e) { return e.message_kinds == 15; }},
      {"EDITKINDS yes NEW", [](const KestroCfgEdit& e) { return e.message_kinds == 15; }},
      {"EDITKINDS NEW,REPLIES", [](const KestroCfgEdit& e) { return e.message_kinds == 5; }},
      {"EDITKINDS forwards, no, changes", [](const KestroCfgEdit& e) { return e.message_kinds == 2; }},
      // A flag takes the lowest bit: ALways (2) clears it, Maybe (3) sets it.
      {"EDITPREFERINTERNAL ALways", [](const KestroCfgEdit& e) { return !(e.flags & EDIT_PREFER_INTERNAL); }},
      {"EDITREPREFIX Maybe", [](const KestroCfgEdit& e) { return (e.flags & EDIT_RE_PREFIX) != 0; }},
      {"EDITSAVELF 1", [](const KestroCfgEdit& e) { return e.flags == (0x09DB | EDIT_SAVE_LF); }},
      {"EDITLINEENDCHAR \"\xFA\"", [](const KestroCfgEdit& e) { return e.lineend_char == '\xFA'; }},
      {"EDITSOFTCRCHAR", [](const KestroCfgEdit& e) { return e.softcr_char == '\0'; }},
      {"EDITOR 'vi' -c @file", [](const KestroCfgEdit& e) { return std::string(e.texts.get(e.editor_cmd)) == "'vi' -c @file"; }},
  };
  for (const Case& c : cases) {
    CfgEnv env;
    env.compile(std::string(c.lines) + "\n");
    EXPECT_TRUE(c.check(env.edit)) << c.lines;
  }
}

// Options are read from the start of the command until a word that is not one. An unknown option
// such as -nosuch is dropped, and the command begins at vim with its inner quotes kept. Each
// program starts from the default options in force at its own line, so the order of the EXTOPTIONS
// lines matters: programs 1 to 3 lack the raw text bit and program 4 has it again.
TEST(CfgKeywordsBToZ, ExternalProgramsKeepTheirCommand) {
  CfgEnv env;
  env.compile(
      "EXTOPTIONS NORAWTEXT\n"
      "EXTPROGRAM 1 /usr/bin/less @file\n"  // a path, not an option
      "EXTPROGRAM 2 /PAUSE -nosuch vim \"@file\"\n"
      "EXTPROGRAM 3\n"
      "EXTOPTIONS RAWTEXT\n"
      "EXTPROGRAM 4 -KEEPFILE ./check.sh  ; a comment\n");
  ASSERT_EQ(env.cfg.ext_programs.size(), 4u);
  // The 175 of the defaults without the bit that NORAWTEXT cleared, which holds for the first
  // three programs.
  const uint32_t base = 175 & ~EXT_RAW_TEXT;
  EXPECT_EQ(env.cfg.ext_programs[0], (ExternalProgramEntry{1, base, "/usr/bin/less @file"}));
  EXPECT_EQ(env.cfg.ext_programs[1], (ExternalProgramEntry{2, base | EXT_PAUSE, "vim \"@file\""}));
  EXPECT_EQ(env.cfg.ext_programs[2], (ExternalProgramEntry{3, base, ""}));
  // KEEPFILE is already part of 175, so the value does not change. The comment after the semicolon
  // is cut off together with the blanks before it.
  EXPECT_EQ(env.cfg.ext_programs[3], (ExternalProgramEntry{4, 175, "./check.sh"}));
  EXPECT_EQ(env.cfg.ext_default_options, 175u);  // the options of a line never change the default
}

// A bit is given either as b and its number or as its value: b15 names bit 15, and 16384 names bit
// 14. Flags have places up to b15 and modems up to b7. A line stores nothing when its number is
// past the table, when it is b0, 4096 or 100, or when it has no value at all.
TEST(CfgKeywordsBToZ, NodelistFlagNames) {
  CfgEnv env;
  env.compile(
      "NODEFLAGNAME LongFlagName b6\n"
      "NODEFLAGNAME Bit15 b15\n"
      "NODEFLAGNAME Far b16\n"     // past the table: nothing
      "NODEFLAGNAME Far2 b99\n"
      "NODEFLAGNAME Zero b0\n"
      "NODEFLAGNAME Gap 4096\n"
      "NODEFLAGNAME Top 16384\n"
      "NODEFLAGNAME Odd 100\n"
      "NODEMODEMNAME Last b7\n"
      "NODEMODEMNAME Far b8\n"
      "NODEMODEMNAME Value 128\n"
      "NODEMODEMNAME One\n");
  // Starts as a fresh table and gets only the expected changes. Comparing the whole table then
  // also fails if an ignored line wrote somewhere.
  NodeFlagNames want;
  // A name keeps at most seven characters, and a comma is added as the eighth.
  want.flags[6] = "LongFla,";
  want.flags[15] = "Bit15,";
  want.flags[14] = "Top,";
  // 128 is bit 7, the same place as b7, so the later line replaces Last.
  want.modems[7] = "Value,";
  EXPECT_EQ(NODE_FLAG_NAMES, want);
}

// An empty argument, quoted or not, gives the default. A text without a closing blank is cut to
// eight characters before the blank is added, so ABCDEFGHI loses its I. Eight characters that
// already end in a blank fill the nine exactly and stay as they are.
TEST(CfgKeywordsBToZ, QuoteStringAlwaysEndsInABlankWithinItsField) {
  const struct {
    const char* arg;
    const char* want;
  } cases[] = {
      {"", " > "},
      {"\"\"", " > "},
      {"\" FL> \"", " FL> "},
      {"AB>", "AB> "},
      {"ABCDEFGHI", "ABCDEFGH "},  // nine characters and the blank would not fit
      {"\"ABCDEFGH \"", "ABCDEFGH "},
      {"ABCDEFGHIJKL", "ABCDEFGH "},
  };
  for (const auto& c : cases) {
    CfgEnv env;
    env.compile(std::string("QUOTEPATTERN ") + c.arg + "\n");
    EXPECT_EQ(env.cfg.quote_string, c.want) << c.arg;
    EXPECT_LE(env.cfg.quote_string.size(), 9u);
  }
}

// The address may follow a comma or be the last word, and the quotes may enclose both. A name
// without an address gets FTN_ANY in each part. When a name comes twice the first entry holds, so
// JOE with 2:1/9 does not give Joe that address. A name of blanks makes no entry, and a long one
// is cut at 35 characters.
TEST(CfgKeywordsBToZ, UserNames) {
  const struct Case {
    const char* lines;
    std::vector<UserNameEntry> want;
  } cases[] = {
      {"USERNAME Joe Bloggs, 2:1/5", {{"Joe Bloggs", {2, 1, 5, 0}}}},
      {"USERNAME \"Joe Bloggs, 3/4\"", {{"Joe Bloggs", {2, 3, 4, 0}}}},
      {"USERNAME Ann Other 3/4", {{"Ann Other", {2, 3, 4, 0}}}},
      {"USERNAME Room 0", {{"Room 0", {FTN_ANY, FTN_ANY, FTN_ANY, FTN_ANY}}}},
      {"USERNAME Ann,", {{"Ann", {FTN_ANY, FTN_ANY, FTN_ANY, FTN_ANY}}}},
      {"USERNAME Joe\nUSERNAME JOE, 2:1/9", {{"Joe", {FTN_ANY, FTN_ANY, FTN_ANY, FTN_ANY}}}},
      {"USERNAME \"  \"\nUSERNAME", {}},
      {"USERNAME A name that is far too long for its field of 35", {{"A name that is far too long for its", {FTN_ANY, FTN_ANY, FTN_ANY, FTN_ANY}}}},
  };
  for (const Case& c : cases) {
    CfgEnv env;
    // The main address goes first, so that 3/4 can take zone 2 from it.
    env.compile(std::string("ADDRESS 2:1/1\n") + c.lines + "\n");
    EXPECT_EQ(env.cfg.usernames, c.want) << c.lines;
  }
}

// The lines here fill many small lists, and most of them stand for an edge: a part left out, a
// text too long for its field, or a second line for the same setting.
TEST(CfgKeywordsBToZ, OtherListsAndTheirEdges) {
  CfgEnv env;
  env.compile(
      "ADDRESS 2:1/1\n"
      "TEMPLATE plain.tpl\n"
      "TEMPLATE named.tpl 'Friendly' 3:4/5\n"
      "TWITSENDER Joe 0\n"  // read over the main address: node 0 of its net
      "TWITSENDER Spam King 9/9\n"
      "XLATTABLE IBMPC LATIN-1\n"  // two pieces: no entry
      "IMPORTDISGUISE KLUDGE a b\n"
      "IMPORTDISGUISE ORIGIN \" * Origin: \" \" # Origin: \"\n"
      "GIF picture.of.me.gif\n"
      "GIF averylongpicturename\n"
      "KESTHELP /srv/help/Manual.txt\n"
      "KEYSTROKES 0123456789012345678901234567890123456789\n"
      "KEYSTROKES 0123456789012345678901234567890123456789\n"
      "FREQREDIRECT 1:2/3\n");
  ASSERT_EQ(env.cfg.templates.size(), 2u);
  // Without a description the file name serves as one, and without an address the entry keeps a
  // default address, not the FTN_ANY parts that a name gets.
  EXPECT_EQ(env.cfg.templates[0], (TemplateEntry{"plain.tpl", "plain.tpl", ftn_addr{}}));
  EXPECT_EQ(env.cfg.templates[1], (TemplateEntry{"named.tpl", "Friendly", {3, 4, 5, 0}}));
  ASSERT_EQ(env.cfg.twit_names.size(), 2u);
  // TWITSENDER accepts a bare node number when there is a main address, so Joe 0 becomes Joe at
  // 2:1/0. USERNAME keeps such a word in the name.
  EXPECT_EQ(env.cfg.twit_names[0], (UserNameEntry{"Joe", {2, 1, 0, 0}}));
  EXPECT_EQ(env.cfg.twit_names[1], (UserNameEntry{"Spam King", {2, 9, 9, 0}}));
  EXPECT_TRUE(env.cfg.xlat_tables.empty());
  EXPECT_EQ(env.cfg.disguise_origin_from, " * Origin: ");
  EXPECT_EQ(env.cfg.disguise_origin_to, " # Origin: ");
  // No line here sets the tearline, so its default must survive the ORIGIN and KLUDGE lines.
  EXPECT_EQ(env.cfg.disguise_tearline_to, "-+- ");
  // A picture name ends at its first dot and is cut to eight characters.
  EXPECT_EQ(env.cfg.gif_names, (std::vector<std::string>{"picture", "averylon"}));
  EXPECT_EQ(env.cfg.help_source, "/srv/help/Manual.txt");
  // The compiled help file gets the path of the source, with the extension replaced by KSO.
  EXPECT_EQ(env.cfg.help_image, "/srv/help/Manual.KSO");
  // The second line is appended to the first. Together they have 80 characters, of which 79 are
  // kept.
  EXPECT_EQ(env.cfg.start_keys.size(), 79u);
  ASSERT_EQ(env.cfg.freq_redirects.size(), 1u);
  // A redirect without a second address is kept, with a default address as its target.
  EXPECT_EQ(env.cfg.freq_redirects[0].to, ftn_addr{});

  // Without a main address a last word must give a net of its own.
  CfgEnv bare;
  bare.compile("TWITSENDER Joe 0\nTWITSENDER Ann 2:3/4\n");
  ASSERT_EQ(bare.cfg.twit_names.size(), 2u);
  EXPECT_EQ(bare.cfg.twit_names[0], (UserNameEntry{"Joe 0", {FTN_ANY, FTN_ANY, FTN_ANY, FTN_ANY}}));
  EXPECT_EQ(bare.cfg.twit_names[1], (UserNameEntry{"Ann", {2, 3, 4, 0}}));
}

// The arguments of INTERNET are replaced in the trace by a fixed text, while the configuration
// still receives the password.
TEST(CfgKeywordsBToZ, TheTraceNeverShowsTheInternetPassword) {
  CfgEnv env;
  // Without the trace the password would be missing from the output in any case. The check for
  // TIMEOUT 5 at the end proves that the trace was written and that ordinary lines appear in full.
  CfgOptions.trace = 1;
  env.compile("INTERNET POP3 pop.example.org ada s3cret\nTIMEOUT 5\n");
  EXPECT_EQ(env.cfg.pop3_password, "s3cret");
  EXPECT_EQ(CfgEnv::output().find("s3cret"), std::string::npos) << CfgEnv::output();
  EXPECT_NE(CfgEnv::output().find("INTERNET (not shown)"), std::string::npos) << CfgEnv::output();
  EXPECT_NE(CfgEnv::output().find("TIMEOUT 5"), std::string::npos);
}

}  // namespace
