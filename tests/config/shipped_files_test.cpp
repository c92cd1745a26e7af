// The files shipped in share/ for a set-up to use: the translation tables
// and the help source are what their scripts make (so they follow Python's
// codec tables and docs/keys.md), and they compile into working tables and
// help categories.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "config/help_compiler.h"
#include "config/xlat_compiler.h"
#include "foundation/ui/help_window.h"
#include "foundation/ui/kkbd.h"
#include "tests/config/cfg_test_env.h"
#include "tests/support/file_bytes.h"
#include "tests/support/process.h"

namespace {

namespace fs = std::filesystem;
using ktr_test::read_file;

std::string share() { return std::string(KTR_SOURCE_DIR) + "/share"; }

TEST(ShippedFiles, AreWhatTheirScriptsMake) {
  CfgEnv env;
  const std::string out = (env.dir / "xlat").string();
  ASSERT_EQ(ktr_test::run_program({"python3", share() + "/make_xlat_tables.py", out}, (env.dir / "log").string()), 0)
      << read_file((env.dir / "log").string());
  size_t tables = 0;
  for (const auto& e : fs::directory_iterator(out)) {
    ++tables;
    const std::string shipped = share() + "/xlat/" + e.path().filename().string();
    EXPECT_EQ(read_file(shipped), read_file(e.path().string())) << shipped << " differs from the script's output";
  }
  EXPECT_EQ(tables, 13u);
  size_t shipped = 0;
  for (const auto& e : fs::directory_iterator(share() + "/xlat")) shipped += e.path().extension() == ".xlt";
  EXPECT_EQ(shipped, tables) << "a table in share/xlat that the script does not make";

  const std::string help = (env.dir / "kesthelp.cfg").string();
  ASSERT_EQ(ktr_test::run_program({"python3", share() + "/make_help.py", help}, (env.dir / "log").string()), 0)
      << read_file((env.dir / "log").string());
  EXPECT_EQ(read_file(share() + "/kesthelp.cfg"), read_file(help)) << "share/kesthelp.cfg is not make_help.py's output";
}

// Each table compiled; a few codes of each kind: a letter both sets hold,
// one only one of them holds (the nearest plain letter, or '?'), a line of
// a box, and the charset kludge the export tables give.
TEST(ShippedFiles, TheTablesTranslateBothWays) {
  CfgEnv env;
  std::string lines = "XLATDIRECTORY " + share() + "/xlat/\n";
  const struct {
    const char* from;
    const char* to;
    const char* file;
    int code;
    std::string want;
    const char* kludge;
  } cases[] = {
      {"LATIN-1", "IBMPC", "latin1_ibmpc.xlt", 0xFC, "\x81", "IBMPC 2"},    // u-umlaut
      {"LATIN-1", "IBMPC", "latin1_ibmpc.xlt", 0xC3, "A", "IBMPC 2"},       // A-tilde: no such letter
      {"IBMPC", "LATIN-1", "ibmpc_latin1.xlt", 0x81, "\xFC", "LATIN-1 2"},  // u-umlaut
      {"IBMPC", "LATIN-1", "ibmpc_latin1.xlt", 0xC4, "-", "LATIN-1 2"},     // a box's line
      {"IBMPC", "LATIN-1", "ibmpc_latin1.xlt", 0xC9, "+", "LATIN-1 2"},     // a box's corner
      {"CP850", "IBMPC", "cp850_ibmpc.xlt", 0x81, "\x81", "IBMPC 2"},
      {"IBMPC", "CP850", "ibmpc_cp850.xlt", 0xE1, "\xE1", "CP850 2"},       // sharp s
      {"CP866", "IBMPC", "cp866_ibmpc.xlt", 0x80, "?", "IBMPC 2"},          // Cyrillic A
      {"IBMPC", "CP866", "ibmpc_cp866.xlt", 0xB3, "\xB3", "CP866 2"},       // the boxes are shared
      {"KOI8-R", "IBMPC", "koi8r_ibmpc.xlt", 0xC1, "?", "IBMPC 2"},
      {"IBMPC", "KOI8-R", "ibmpc_koi8r.xlt", 0xC4, "\x80", "KOI8-R 2"},
      {"ISO-8859-5", "IBMPC", "iso8859_5_ibmpc.xlt", 0xB0, "?", "IBMPC 2"},
      {"IBMPC", "ISO-8859-5", "ibmpc_iso8859_5.xlt", 0xE1, "?", "ISO-8859-5 2"},
      {"CP1251", "IBMPC", "cp1251_ibmpc.xlt", 0xE0, "?", "IBMPC 2"},
      {"IBMPC", "CP1251", "ibmpc_cp1251.xlt", 0x84, "a", "CP1251 2"},       // a-umlaut without its dots
      {"IBMPC", "IBMPC", "ibmpc_ibmpc.xlt", 0x81, "\x81", "IBMPC 2"},
  };
  std::vector<std::string> files;
  for (const auto& c : cases)
    if (std::find(files.begin(), files.end(), c.file) == files.end()) {
      files.push_back(c.file);
      lines += std::string("XLATTABLE ") + c.from + " " + c.to + " " + c.file + "\n";
    }
  env.compile(lines);
  ASSERT_EQ(env.cfg.xlat_tables.size(), files.size());
  ASSERT_TRUE(CompileXlat());
  const std::string image = read_file((env.dir / "kestxlat.kso").string());
  ASSERT_EQ(image.size(), files.size() * kXlatTableRecordSize);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const size_t record = static_cast<size_t>(std::find(files.begin(), files.end(), c.file) - files.begin());
    const size_t at = record * kXlatTableRecordSize;
    const size_t entry = at + 46 + 4 * static_cast<size_t>(c.code);
    EXPECT_EQ(image.substr(entry + 1, static_cast<unsigned char>(image[entry])), c.want) << "code " << c.code;
    EXPECT_EQ(std::string(image.c_str() + at + 29), c.kludge);
    // Below 128 every code stays itself.
    EXPECT_EQ(image.substr(at + 46 + 4 * 'a', 2), std::string("\x01" "a", 2));
  }
}

TEST(ShippedFiles, TheHelpSourceHasACategoryForEveryScreen) {
  CfgEnv env;
  env.cfg.help_source = share() + "/kesthelp.cfg";
  env.cfg.help_image = (env.dir / "kesthelp.kso").string();
  CompileHelp(2);
  const std::string file = read_file(env.cfg.help_image);
  ASSERT_EQ(file.rfind("*I\r\n", 0), 0u);
  std::map<int, std::string> categories;
  for (size_t at = 4; at + 36 <= file.size(); at += 36) {
    const unsigned char* r = reinterpret_cast<const unsigned char*>(file.data() + at);
    if (static_cast<int32_t>(r[32] | r[33] << 8 | r[34] << 16 | static_cast<uint32_t>(r[35]) << 24) == -1) break;
    categories[r[0] | r[1] << 8] = reinterpret_cast<const char*>(r + 2);
  }
  for (const auto& [number, name] : std::map<int, std::string>{{1000, "Kestro"}, {1010, "Area kinds"},
                                                                {2000, "Area list"}, {3000, "Reader"},
                                                                {4000, "Header form"}, {5000, "Editor"},
                                                                {4008, "Save menu"}, {4010, "Save again"}})
    EXPECT_EQ(categories[number], name) << number;
  // The keys of a screen come from docs/keys.md.
  EXPECT_NE(file.find("  Alt-S, Ctrl-Z, F2     Ends editing and saves the message"), std::string::npos);
  help_define(nullptr, 0, 0, 0, 0, 0, nullptr);
  kbd_free_hotkeys();
}

}  // namespace
