// Command-line options, the KTRCMD variable and keystroke stacking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/ui/kkbd.h"
#include "services/build_info.h"
#include "services/options.h"
#include "tests/services/program_fixture.h"

namespace {

using ktr_test::ReaderTest;

// Starts from default options each time, so the cases cannot affect each other. The first argument
// is the program name and is not parsed as an option; the null stands for an unset KTRCMD.
StartOptions parse(const std::vector<const char*>& args) {
  OPTIONS = StartOptions{};
  std::vector<const char*> argv{"ktr2"};
  argv.insert(argv.end(), args.begin(), args.end());
  ParseCommandLine(nullptr, static_cast<int>(argv.size()), argv.data());
  return OPTIONS;
}

TEST(Options, EachLetterSetsItsVariable) {
  // The arguments, a check of the resulting options and the text shown on failure. The lambdas
  // capture nothing, which is what lets them be stored as plain function pointers.
  struct Case {
    std::vector<const char*> args;
    bool (*check)(const StartOptions&);
    const char* what;
  };
  // Letters count in either case, after a dash or a slash. A value must be attached to its letter:
  // in "-c my.cfg" the file is a word of its own and joins the keystrokes, with a blank after it.
  const Case cases[] = {
      {{"-?"}, [](const StartOptions& o) { return o.help == 1; }, "-?"},
      {{"/h"}, [](const StartOptions& o) { return o.help == 1; }, "/h"},
      {{"-Cmy.cfg"}, [](const StartOptions& o) { return o.config_path == "my.cfg"; }, "-Cmy.cfg"},
      {{"/c=my.cfg"}, [](const StartOptions& o) { return o.config_path == "my.cfg"; }, "/c=my.cfg"},
      {{"-c", "my.cfg"}, [](const StartOptions& o) { return o.config_path.empty() && o.keystrokes == "my.cfg "; },
       "-c my.cfg: an empty value, the file stacked"},
      {{"-D"}, [](const StartOptions& o) { return o.old_keywords == 0; }, "-D"},
      {{"-D-"}, [](const StartOptions& o) { return o.old_keywords == 1; }, "-D-"},
      {{"-eNET.MAIL"}, [](const StartOptions& o) { return o.start_echoid == "NET.MAIL"; }, "-E"},
      {{"-F"}, [](const StartOptions& o) { return o.force == 1; }, "-F"},
      {{"-F-"}, [](const StartOptions& o) { return o.force == 0; }, "-F-"},
      {{"-FF"}, [](const StartOptions& o) { return o.force == 2; }, "-FF"},
      {{"-install=c:\\mail"},
       [](const StartOptions& o) { return o.install == 1 && o.force == 1 && o.install_path == "c:\\mail/"; },
       "-install=c:\\mail"},
      {{"-INSTALL"}, [](const StartOptions& o) { return o.install == 1 && o.install_path.empty(); }, "-INSTALL"},
      {{"-IMPORTSOUP"}, [](const StartOptions& o) { return o.import_soup == 1 && o.install == 0; }, "-IMPORTSOUP"},
      {{"-Ixyz"}, [](const StartOptions& o) { return o.install == 0 && o.import_soup == 0; }, "-I other word"},
      {{"-M"}, [](const StartOptions& o) { return o.mute == 1; }, "-M"},
      {{"-N"}, [](const StartOptions& o) { return o.no_share == 1; }, "-N"},
      {{"-V", "-Q"}, [](const StartOptions& o) { return o.quiet == 1; }, "-V -Q"},
      {{"-V"}, [](const StartOptions& o) { return o.quiet == 0 && o.very_verbose == 0; }, "-V"},
      {{"-vv"}, [](const StartOptions& o) { return o.quiet == 0 && o.very_verbose == 1; }, "-vv"},
      {{"-SFEY"}, [](const StartOptions& o) { return o.sort_spec == "FEY"; }, "-S"},
      {{"-T60"}, [](const StartOptions& o) { return o.timeout == 60; }, "-T60"},
      {{"-Tx"}, [](const StartOptions& o) { return o.timeout == 0; }, "-Tx: a number that does not parse"},
      {{"-W"}, [](const StartOptions& o) { return o.write_areas == 1; }, "-W"},
      {{"-X", "-Y"}, [](const StartOptions& o) { return o.trace == 1 && o.heavy == 1; }, "-X -Y"},
      {{"-Z40"}, [](const StartOptions& o) { return o.ring_size == 40; }, "-Z40"},
      {{"-K", "-9"}, [](const StartOptions& o) { return o.keystrokes.empty() && o.help == 0; }, "unknown letters"},
      {{"ab", "cd"}, [](const StartOptions& o) { return o.keystrokes == "ab cd "; }, "ab cd"},
      {{"/usr/bin/x"}, [](const StartOptions& o) { return o.keystrokes == "/usr/bin/x "; }, "a Linux path is no option"},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.check(parse(c.args))) << c.what;
}

TEST(Options, KtrcmdComesFirstAndAnInternalEditorIgnoresTheCommandLine) {
  OPTIONS = StartOptions{};
  const char* args[] = {"/opt/DBEDIT.EXE", "internal", "-T5", "keys"};
  // The variable is split at blanks and tabs, and runs of them give no empty words.
  ParseCommandLine(" -M\t-W  hello", 4, args);
  EXPECT_EQ(OPTIONS.mute, 1);
  EXPECT_EQ(OPTIONS.write_areas, 1);
  // Still the default: the program name DBEDIT.EXE with "internal" as first argument makes the
  // parser leave the whole command line alone, so neither -T5 nor "keys" arrives.
  EXPECT_EQ(OPTIONS.timeout, -1);
  EXPECT_EQ(OPTIONS.keystrokes, "hello ");

  OPTIONS = StartOptions{};
  const char* plain[] = {"/opt/ktr2", "internal", "-T5"};
  ParseCommandLine(nullptr, 3, plain);
  EXPECT_EQ(OPTIONS.timeout, 5);
  // Under another program name the same word has no special meaning and is stacked like other
  // text.
  EXPECT_EQ(OPTIONS.keystrokes, "internal ");
}

TEST(Options, LongInputIsCut) {
  OPTIONS = StartOptions{};
  const std::string many(100, 'k');
  ParseOption(many.c_str());
  // 100 letters and the added blank do not fit, so the stack stops at 79 characters. The sort
  // specification below has its own limit of 19.
  EXPECT_EQ(OPTIONS.keystrokes.size(), 79u);
  ParseOption(("-S" + std::string(30, 'E')).c_str());
  EXPECT_EQ(OPTIONS.sort_spec.size(), 19u);
}

TEST(Options, UsageTextLayout) {
  // The version text is built at run time, so this has to come before the usage text that contains
  // it.
  BuildTexts();
  const std::string u = UsageText(VersionText);
  const std::string first = u.substr(0, u.find('\n'));
  EXPECT_EQ(first, "Kestro/2 3.00.Alpha5, Mail Editor.       ");
  // The title itself has 34 characters and is filled with seven blanks to 41.
  EXPECT_EQ(first.size(), 41u);
  EXPECT_NE(u.find("\n" + std::string(79, '-') + "\n\nCommandline syntax: KTR2 [-options] [keystacking]\n\n-C"),
            std::string::npos);
  EXPECT_NE(u.find("-X,  -Y,  -Z    Reserved for debugging purposes.\n\nAny non-option"), std::string::npos);
  EXPECT_EQ(u.substr(u.size() - 2), "\n\n");
}

TEST_F(ReaderTest, KeystrokesBecomeKeys) {
  struct Case {
    const char* text;
    std::vector<kkey> keys;
  };
  // A key has the scan code in its high byte and the character in its low byte. Blanks count only
  // inside quotes. "@" takes a letter for Alt or a scan code, so @59 is 0x3B00; a plain number is
  // a whole key code. Whatever follows a number up to the next blank is skipped, and "^@" gives no
  // key.
  const Case cases[] = {
      {"!'hello'@59", {0x2368, 0x1265, 0x266C, 0x266C, 0x186F, 0x3B00}},
      {"ab cd ", {0x1E61, 0x3062, 0x2E63, 0x2064}},
      {"65418", {65418}},
      {"65418xyz a", {65418, 0x1E61}},
      {"@a", {0x1E00}},
      {"@59rest x", {0x3B00, 0x2D78}},
      {"^A~m^@", {1, 13}},
      {"\"un t", {0x1675, 0x316E, 0x3920, 0x1474}},  // to the end when unclosed
      {"\t'a b'", {0x1E61, 0x3920, 0x3062}},
  };
  for (const Case& c : cases) {
    // Keys left from the case before would otherwise come first, since most of the texts do not
    // begin with an exclamation mark.
    kbd_clear_stuffed();
    StackKeystrokes(c.text);
    EXPECT_EQ(stuffed(), c.keys) << c.text;
  }
}

TEST_F(ReaderTest, AnExclamationMarkEmptiesWhatWasStackedBefore) {
  kbd_stuff(0x1111);
  StackKeystrokes("x ! y");
  // Both the key that was in the queue before the call and the x of the same text are gone; only
  // what follows the mark remains.
  EXPECT_EQ(stuffed(), (std::vector<kkey>{0x1579}));
}

TEST(BuildInfo, TextsOfTheBuild) {
  BuildTexts();
  EXPECT_EQ(VersionText, "3.00.Alpha5");
  EXPECT_EQ(ProgramTitle, "Kestro/2 3.00.Alpha5");
  EXPECT_EQ(ProductId, "KTR2 3.0.a5");
  // Works on a copy, so the changes below do not reach the global record.
  BuildInfo b = BUILD;
  b.release_word = "";
  // Without a release word the suffix is the version's letter in upper case and the build number
  // filled to four digits.
  EXPECT_EQ(MakeVersionText(b), "3.00.A0408");
  b.version = "3.00g1";
  EXPECT_EQ(MakeProductId(b), "KTR2 3.0.g5");
  b.version = "3.00x1";
  // The letter x gets the digit 0, unlike a and g, and a version without a letter, as in the next
  // case, gets no suffix.
  EXPECT_EQ(MakeProductId(b), "KTR2 3.0.x0");
  b.version = "3.00";
  EXPECT_EQ(MakeProductId(b), "KTR2 3.0");
  // Cleared first, so that the 408 can only come from the date.
  b.build_number = 0;
  SetBuildNumberFromDate(b);
  EXPECT_EQ(b.build_number, 408);
}

}  // namespace
