// Language texts: the id table, language lines, the conversion check, the
// compiled file and the run-time language files.
#include <gtest/gtest.h>
#include <utime.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "config/language.h"
#include "foundation/ui/kkbd.h"
#include "foundation/util/app_hooks.h"
#include "foundation/util/crc.h"
#include "foundation/util/dates.h"
#include "tests/config/cfg_test_env.h"
#include "tests/support/file_bytes.h"

namespace {

// Gives each test the default texts, records the info windows instead of showing them, and
// replaces the clock. The texts, hooks and clock are shared by the whole process, so TearDown puts
// them back.
class LangTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InitLanguage();
    // The hooks must be saved before one is replaced, or TearDown would put the recording one
    // back.
    saved_hooks_ = app_hooks();
    // The list is static and would still hold what an earlier test recorded.
    shown().clear();
    // The hook captures nothing, so it can reach the list only through the static shown().
    app_hooks().show_info_window = [](const char* t) {
      if (t) shown().push_back(t);
    };
    // The ten-second wait after a run-time report passes at once.
    kbd_set_clock([] {
      // Each call moves the time on by 20000, so the second reading is already past the end of a
      // ten-second wait.
      static int32_t t = 0;
      return t += 20000;
    });
  }
  void TearDown() override {
    app_hooks() = saved_hooks_;
    kbd_set_clock(nullptr);
    LangCleanup();
  }
  static std::vector<std::string>& shown() {
    static std::vector<std::string> v;
    return v;
  }
  // Returns a copy, so a value taken here does not change when the slot is set later.
  static std::string text(int slot) { return (*LANG)[slot]; }
  // Sets the stamp of a source file to a chosen time, so that a test can make it differ without
  // waiting. A failed ASSERT leaves only this helper, not the calling test.
  static void set_mtime(const std::string& path, time_t t) {
    utimbuf b{t, t};
    ASSERT_EQ(::utime(path.c_str(), &b), 0);
  }
  AppHooks saved_hooks_;
};

// Identifiers are compared as 16-bit hashes, so two names with the same hash could not be told
// apart. A new identifier has to keep the names, hashes and slots unique, and its default text
// must pass the check that language files go through.
TEST_F(LangTest, EveryIdHasItsOwnHashAndEverySlotAText) {
  std::set<uint16_t> crcs;
  std::set<int> slots;
  for (const LangIdEntry& e : kLangIdTable) {
    EXPECT_TRUE(crcs.insert(keyword_hash(e.name)).second) << e.name;
    EXPECT_TRUE(slots.insert(e.slot).second) << e.slot;
    EXPECT_TRUE(LangTextFits(e.slot, e.text)) << e.name;  // every default passes its own check
    EXPECT_EQ(text(e.slot), e.text);
  }
  // The slots run from 0 to 368 with 335 left out, which makes 369 less one.
  EXPECT_EQ(slots.size(), 368u);
  EXPECT_EQ(slots.count(335), 0u);
  EXPECT_EQ(*slots.rbegin(), 368);
  // The gap, the first slot after the last identifier and the indexes outside the table all read
  // as an empty text, so a wrong slot number still gives a string.
  for (int s : {335, 369}) EXPECT_STREQ((*LANG)[s], "");
  EXPECT_STREQ((*LANG)[-1], "");
  EXPECT_STREQ((*LANG)[kLangSlots], "");
  EXPECT_EQ(text(LANG_OUT_OF_MEMORY), "Out of memory!");
  EXPECT_EQ(text(92), "");
  EXPECT_EQ(text(LANG_COPYING_PROGRESS), "Copying Msg %u of %u to %s");
}

// Looks for each table row by slot and name exactly as written in Markdown, so renaming or
// renumbering an identifier means changing the document as well.
TEST(LangDocs, DocumentationListsEveryIdentifier) {
  const std::string doc = ktr_test::read_file(std::string(KTR_SOURCE_DIR) + "/docs/language.md");
  // Stops here when the document could not be read, instead of reporting every identifier as
  // missing.
  ASSERT_FALSE(doc.empty());
  for (const LangIdEntry& e : kLangIdTable)
    EXPECT_NE(doc.find("| " + std::to_string(e.slot) + " | `" + e.name + "` |"), std::string::npos) << e.name;
}

// These texts serve as printf formats, so a translation must ask for the same arguments, of the
// same size and in the same order. A doubled percent sign takes no argument and may be added
// freely. Width and precision may be changed up to 255. Texts meant for the time formatter or
// printed as plain words, such as the day names, follow their own rules.
TEST_F(LangTest, ConversionsMustStayThoseOfTheDefault) {
  struct Case {
    int slot;
    const char* text;
    bool fits;
  };
  const Case cases[] = {
      {LANG_COPYING_PROGRESS, "Kopiere Nachricht %u von %u nach %s", true},
      {LANG_COPYING_PROGRESS, "%5u/%-3u -> %.20s", true},  // flags, width and precision are free
      {LANG_COPYING_PROGRESS, "%255u of %u to %.255s", true},  // up to the widest line
      {LANG_COPYING_PROGRESS, "%256u of %u to %s", false},
      {LANG_COPYING_PROGRESS, "%u of %u to %.999999999s", false},
      {LANG_COPYING_PROGRESS, "%u of %-0000000000000000000000000000000099999u to %s", false},
      {LANG_COPYING_PROGRESS, "100%% done: %u of %u to %s", true},
      {LANG_COPYING_PROGRESS, "%s%n%999999d", false},
      {LANG_COPYING_PROGRESS, "%u of %u", false},
      {LANG_COPYING_PROGRESS, "%s of %u to %u", false},  // the order counts
      {LANG_COPYING_PROGRESS, "%lu of %u to %s", false},
      {LANG_COPYING_PROGRESS, "%*u of %u to %s", false},  // a width argument is one more
      {LANG_COPYING_PROGRESS, "%u of %u to %s %", false},
      {LANG_COPYING_PROGRESS, "%u of %u to %s %y", false},
      {LANG_SAVE_QUOTE_RATIO, "Zitate: %i%%%s", true},
      {LANG_SAVE_QUOTE_RATIO, "Zitate: %d%%%s", true},  // %d and %i take the same
      {LANG_RETRY_STATUS, "%s (%lu)", true},
      {LANG_RETRY_STATUS, "%s (%u)", false},
      {LANG_ASK_QUIT, " Beenden? ", true},
      {LANG_ASK_QUIT, " 100% sure? ", false},  // "% s" would read an argument
      {LANG_DATE_TIME_FORMAT, "%A, %d. %B %Y %H:%M", true},  // the time formatter is bounded
      {LANG_TIME_FORMAT, "%s%n%999999d", true},
      {LANG_DAY_LONG_SUNDAY, "Sonntag", true},
  };
  for (const Case& c : cases) EXPECT_EQ(LangTextFits(c.slot, c.text), c.fits) << c.slot << " " << c.text;
}

TEST_F(LangTest, LanguageLinesOfTheSourceFile) {
  CfgEnv env;
  CfgOptions.old_keywords = 0;
  env.write("KESTLANG.CFG",
            "; a comment\n"
            "  ask_quit \" Quit now? \"\n"         // 2: lower case, quoted: one pair goes
            "WORD_VIA \\\"x\\\"\n"                 // 3: \"x\": the quotes stay
            "WORD_OF \"\\\"y\\\"\"\n"              // 4: "\"y\"": the outer pair goes
            "1WORD_MSG digit first\n"              // 5: ignored
            "-WORD_MSG punctuation first\n"        // 6: ignored
            "AREAS_COL_AREA Bereich\n"             // 7
            "AREAS_COL_AREA Gebiet   \n"           // 8: given twice, the last one holds
            "SHELL_EXIT_HINT Type EXIT.\\r\\n\n"  // 9: escapes
            "NO_SUCH_ID text\n"                    // 10: unknown
            "COPYING_PROGRESS %s%n%999999d\n"      // 11: refused
            "DAY_LONG_SUNDAY Sonntag\n"
            "DELETING_PROGRESS %999999999u of %u\n");  // 13: too wide

  // The result 1 means that the source was compiled; 0 would mean that the compiled file was
  // loaded.
  EXPECT_EQ(ReadLanguage(0), 1);
  EXPECT_EQ(text(LANG_ASK_QUIT), " Quit now? ");
  EXPECT_EQ(text(LANG_WORD_VIA), "\"x\"");
  EXPECT_EQ(text(LANG_WORD_OF), "\"y\"");
  // Both WORD_MSG lines begin with a character no identifier starts with, so they are passed over
  // without a report and the default stays.
  EXPECT_EQ(text(LANG_WORD_MSG), "msg");
  EXPECT_EQ(text(LANG_AREAS_COL_AREA), "Gebiet");
  EXPECT_EQ(text(LANG_SHELL_EXIT_HINT), "Type EXIT.\r\n");
  EXPECT_EQ(text(LANG_COPYING_PROGRESS), "Copying Msg %u of %u to %s");
  const std::string& out = CfgEnv::output();
  EXPECT_NE(out.find("KESTLANG.CFG line 10: \"NO_SUCH_ID text\" is obsolete or unknown."), std::string::npos) << out;
  EXPECT_NE(out.find("KESTLANG.CFG line 11: \"COPYING_PROGRESS %s%n%999999d\" does not keep"), std::string::npos)
      << out;
  EXPECT_NE(out.find("KESTLANG.CFG line 13: \"DELETING_PROGRESS %999999999u of %u\" has a field width or precision "
                     "above 255."),
            std::string::npos)
      << out;
  // A refused line leaves the text its slot had before, here the default.
  EXPECT_EQ(text(LANG_DELETING_PROGRESS), "Deleting Msg %u of %u");
  EXPECT_EQ(CfgErrorCount, 3);
  // The day names reach the date formatter.
  std::tm t{};
  // Day 0 is Sunday, the name the file has changed.
  t.tm_wday = 0;
  char buf[32];
  format_time(buf, sizeof buf, "%A", t);
  EXPECT_STREQ(buf, "Sonntag");

  // With old keywords allowed an unknown id passes in silence.
  CfgEnv env2;
  env2.write("KESTLANG.CFG", "NO_SUCH_ID text\n");
  EXPECT_EQ(ReadLanguage(1), 1);
  EXPECT_EQ(CfgErrorCount, 0);
}

// Each text used as a printf format must still match its arguments after a file full of unsuitable
// ones. The four printf lines are refused, while the time format and the very long day and month
// names raise no error and are held in check by the formatter's buffer size.
TEST_F(LangTest, HostileLanguageFileNeverReachesAFormat) {
  CfgEnv env;
  std::string src;
  src += "COPYING_PROGRESS %s%n%999999d\n";
  src += "DELETING_PROGRESS %s %s %s %s\n";
  src += "STATUS_READING_MSG " + std::string(2000, '%') + "\n";  // too long: never taken
  src += "CC_STATUS %n\n";
  src += "TIME_FORMAT %H:%M:%S %A %A %A %B %B\n";
  for (const char* day : {"DAY_LONG_SUNDAY", "DAY_LONG_MONDAY", "MONTH_LONG_JANUARY"})
    src += std::string(day) + " " + std::string(900, 'D') + "\n";
  env.write("KESTLANG.CFG", src);
  EXPECT_EQ(ReadLanguage(0), 1);
  EXPECT_EQ(CfgErrorCount, 4);
  // Every printf text still takes the arguments its callers pass.
  char buf[128];
  // The refused text would have made printf read a number as a pointer. The default still fits the
  // arguments given here.
  std::snprintf(buf, sizeof buf, (*LANG)[LANG_COPYING_PROGRESS], 1u, 2u, "AREA");
  EXPECT_STREQ(buf, "Copying Msg 1 of 2 to AREA");
  std::snprintf(buf, sizeof buf, (*LANG)[LANG_DELETING_PROGRESS], 3u, 4u);
  EXPECT_STREQ(buf, "Deleting Msg 3 of 4");
  std::snprintf(buf, sizeof buf, (*LANG)[LANG_STATUS_READING_MSG], 5u, 6u);
  EXPECT_STREQ(buf, "Reading Msg 5 of 6");
  // Long names through the time formatter stay inside its buffer.
  std::tm t{};
  // Monday and January are among the names set to 900 characters, so %A and %B expand far beyond
  // the 40 bytes of small.
  t.tm_wday = 1;
  t.tm_mon = 0;
  t.tm_hour = 12;
  char small[40];
  format_time(small, sizeof small, (*LANG)[LANG_TIME_FORMAT], t);
  // The time comes first in the format, so it appears whole and the cut falls in the names behind
  // it.
  EXPECT_EQ(std::string(small).substr(0, 9), "12:00:00 ");
  EXPECT_LT(std::strlen(small), sizeof small);
}

// The compiled file is used only if the source has the stamp it was compiled from and its own
// contents fit the identifier table. Otherwise the source is compiled again and the file
// rewritten.
TEST_F(LangTest, CompiledFileIsLoadedOnlyWhenItFitsThisTable) {
  CfgEnv env;
  const std::string src = env.write("KESTLANG.CFG", "ASK_QUIT \" Beenden? \"\nWORD_VIA ueber\n");
  // A fixed stamp, so the source counts as unchanged until the test sets another one.
  set_mtime(src, 1700000000);
  ASSERT_EQ(ReadLanguage(0), 1);
  const std::string kso = (env.dir / "KESTLANG.KSO").string();
  ASSERT_TRUE(std::filesystem::exists(kso));
  const std::string good = ktr_test::read_file(kso);
  // The texts start at byte 12, each ended by a zero byte. Before them stand the mark KLNG, the
  // identity of the table at byte 4 and the count at byte 8.
  EXPECT_EQ(good.substr(0, 4), "KLNG");
  // Nothing but the two files in the home directory: no scratch file left.
  size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(env.dir)) files += e.is_regular_file();
  EXPECT_EQ(files, 2u);

  // Unchanged source: the compiled file is loaded, over texts changed since.
  LANG->set(LANG_ASK_QUIT, "changed");
  // The result 0 together with the restored text shows that the file was loaded, since the slot
  // had been overwritten just before.
  EXPECT_EQ(ReadLanguage(0), 0);
  EXPECT_EQ(text(LANG_ASK_QUIT), " Beenden? ");
  EXPECT_EQ(text(LANG_WORD_VIA), "ueber");

  auto patched = [&](size_t at, char c) {
    std::string b = good;
    b[at] = c;
    return b;
  };
  // The end of the first text. One case puts %n in its place and keeps the rest, so only the check
  // of the text itself can refuse that file.
  const size_t first_nul = good.find('\0', 12);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      {"another id table", patched(4, static_cast<char>(good[4] ^ 1))},
      {"another count", patched(8, 0x6D)},
      {"no identity", "KESTLANG"},
      {"cut short", good.substr(0, good.size() - 5)},
      {"one text short (the old layout)", good.substr(12)},
      {"bytes after the last text", good + "extra"},
      {"a text that does not fit", good.substr(0, 12) + "%n" + good.substr(first_nul)},
  };
  // The source and its stamp stay the same throughout, so what makes the difference is the
  // contents of the compiled file. Each round must also write the good file back byte for byte.
  for (const Case& c : cases) {
    env.write("KESTLANG.KSO", c.bytes);
    LANG->set(LANG_ASK_QUIT, "changed");
    EXPECT_EQ(ReadLanguage(0), 1) << c.what;  // compiled again
    EXPECT_EQ(text(LANG_ASK_QUIT), " Beenden? ") << c.what;
    EXPECT_EQ(ktr_test::read_file(kso), good) << c.what;
  }
  // A new stamp on the source compiles again; so does a forced start.
  env.write("KESTLANG.CFG", "ASK_QUIT \" Ende? \"\n");
  // This stamp is older than the first one, so a source counts as changed when its stamp differs,
  // not only when it is newer.
  set_mtime(src, 1600000000);
  EXPECT_EQ(ReadLanguage(0), 1);
  EXPECT_EQ(text(LANG_ASK_QUIT), " Ende? ");
  EXPECT_EQ(text(LANG_WORD_VIA), "via");  // a compile starts from the defaults
  // The argument 1 forces a compile although nothing has changed since the call before.
  EXPECT_EQ(ReadLanguage(1), 1);
}

TEST_F(LangTest, SourceIsReadWhenTheCompiledFileCannotBeWritten) {
  CfgEnv env;
  env.write("KESTLANG.CFG", "ASK_QUIT \" Beenden? \"\n");
  // The directory does not exist, so writing the compiled file fails. The texts from the source
  // must take effect all the same.
  env.cfg.lang_image = (env.dir / "no such directory" / "KESTLANG.KSO").string();
  EXPECT_EQ(ReadLanguage(0), 1);
  EXPECT_EQ(text(LANG_ASK_QUIT), " Beenden? ");
  EXPECT_EQ(ReadLanguage(0), 1);  // nothing to load: compiled again
}

// A language file loaded at run time is read directly, and each refusal is shown in a window as
// well as counted. Lines after a refused one are still taken.
TEST_F(LangTest, RunTimeLanguageFileCutsLongLinesAndShowsWhatItRefuses) {
  CfgEnv env;
  CfgOptions.old_keywords = 0;
  // The text of the long line is cut at 255; its tail would set WORD_OF.
  const std::string head = "STATUS_HELP_HINT ";
  // The head has 17 characters and 238 letters follow, so the line reaches 255 exactly where
  // WORD_OF begins. The tail must be thrown away and not read as a line of its own, which the line
  // numbers 2 and 3 in the later reports confirm too.
  env.write("AREA.LNG", head + std::string(255 - head.size(), 'h') + "WORD_OF tail\n" +
                            "NO_SUCH_ID x\n"
                            "COPYING_PROGRESS %n\n"
                            "WORD_VIA per\n");
  LoadLanguage("AREA.LNG");
  EXPECT_EQ(text(LANG_STATUS_HELP_HINT), std::string(255 - head.size(), 'h'));
  EXPECT_EQ(text(LANG_WORD_OF), "of");
  EXPECT_EQ(text(LANG_WORD_VIA), "per");
  EXPECT_EQ(text(LANG_COPYING_PROGRESS), "Copying Msg %u of %u to %s");
  ASSERT_EQ(shown().size(), 3u);
  EXPECT_EQ(shown()[0], " AREA.LNG line 1 is longer than 255 characters and was cut ");
  EXPECT_EQ(shown()[1], " AREA.LNG line 2: \"NO_SUCH_ID x\" is obsolete or unknown ");
  EXPECT_EQ(shown()[2], " AREA.LNG line 3: \"COPYING_PROGRESS %n\" does not keep its % conversions ");
  // Cutting the long line counts as an error like the two refusals.
  EXPECT_EQ(CfgErrorCount, 3);
  LoadLanguage("MISSING.LNG");  // nothing happens
  // A missing file leaves the texts of the one loaded before it in place.
  EXPECT_EQ(text(LANG_WORD_VIA), "per");
}

}  // namespace
