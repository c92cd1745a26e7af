// The configuration reader: conditions, IGNORE stretches, includes, the
// messages and error counts of misplaced and unknown keywords, and text files
// of either line-end convention.
#include <gtest/gtest.h>

#include <string>

#include "config/cfg_reader.h"
#include "config/qwk.h"
#include "foundation/util/crc.h"
#include "tests/config/cfg_test_env.h"

namespace {

// Each line sets AREASORT (an A keyword that keeps its text) so a test can
// see which branch was read: the last line read wins.
std::string sort_after(const std::string& text) {
  CfgEnv env;
  env.compile(text);
  return env.cfg.area_sort;
}

TEST(CfgConditions, ConditionTexts) {
  struct Case {
    const char* text;
    int value;
  } cases[] = {{"OS/2", 1}, {"os2", 1}, {"INOS2", 1}, {"Moonstep", 1}, {"yes", 1}, {"On", 1},  {"TRUE", 1},
               {"5", 1},    {"-3", 1},  {" 7", 1},    {"0", 0},        {"DOS", 0}, {"NT", 0},  {"w32", 0},
               {"WIN32", 0}, {"386", 0}, {"maybe", 0}, {"", 0},         {"OS/2x", 0}};
  for (const Case& c : cases) EXPECT_EQ(EvalIfCondition(c.text), c.value) << c.text;
}

TEST(CfgConditions, BranchesTaken) {
  struct Case {
    const char* text;
    const char* sort;
  } cases[] = {
      {"IF yes\nAREASORT A\nELIF yes\nAREASORT B\nELSE\nAREASORT C\nENDIF\n", "A"},
      {"IF no\nAREASORT A\nELIF yes\nAREASORT B\nELSE\nAREASORT C\nENDIF\n", "B"},
      {"IF no\nAREASORT A\nELSEIF 0\nAREASORT B\nELSE\nAREASORT C\nENDIF\n", "C"},
      {"IF OS/2 \nAREASORT A\nENDIF\n", "A"},
      {"if dos\nAREASORT A\nendif\nAREASORT D\n", "D"},
  };
  // AREASORT is spelled through the table's name for the sort keys.
  for (const Case& c : cases) {
    std::string text = c.text;
    for (size_t p; (p = text.find("AREASORT")) != std::string::npos;) text.replace(p, 8, "AREAORDERKEYS");
    EXPECT_EQ(sort_after(text), c.sort) << c.text;
  }
}

TEST(CfgConditions, MisplacedKeywordsAreReportedAndCounted) {
  struct Case {
    const char* text;
    const char* message;
    int errors;
  } cases[] = {
      {"IF 1\nIF 0\nAREAORDERKEYS X\nENDIF\nAREAORDERKEYS Y\n",
       "\n\376 KESTRO.CFG: Misplaced IF at line 2. IF's cannot be nested.", 1},
      {"ENDIF\nAREAORDERKEYS Y\n", "\n\376 KESTRO.CFG: Misplaced ENDIF at line 1.", 1},
      {"ELSE\n", "\n\376 KESTRO.CFG: Misplaced ELSE at line 1.", 1},
      {"ELIF 1\n", "\n\376 KESTRO.CFG: Misplaced ELIF/ELSEIF at line 1.", 1},
      {"IF 1\nELSE\nELSEIF 1\nENDIF\n", "\n\376 KESTRO.CFG: Misplaced ELIF/ELSEIF at line 3.", 1},
      {"IF 0\nELSE\nELSE\nAREAORDERKEYS X\nENDIF\n", "\n\376 KESTRO.CFG: Misplaced ELSE at line 3.", 1},
  };
  for (const Case& c : cases) {
    CfgEnv env;
    env.compile(c.text);
    EXPECT_NE(CfgEnv::output().find(c.message), std::string::npos) << c.text << CfgEnv::output();
    EXPECT_EQ(CfgErrorCount, c.errors) << c.text;
  }
  // The second IF's condition replaced the first; the ENDIF closed both.
  EXPECT_EQ(sort_after("IF 1\nIF 0\nAREAORDERKEYS X\nENDIF\nAREAORDERKEYS Y\n"), "Y");
  // A second ELSE inverts again: the taken branch W is followed by a skipped X.
  EXPECT_EQ(sort_after("IF 0\nAREAORDERKEYS Q\nELSE\nAREAORDERKEYS W\nELSE\nAREAORDERKEYS X\nENDIF\n"), "W");
}

TEST(CfgIgnore, StretchesAreSkippedAndConditionsCannotEndThem) {
  CfgEnv env;
  env.compile(
      "AREAORDERKEYS A\n"
      "IGNORE\n"
      "NOSUCHKEYWORD here\n"
      "IF 1\n"
      "ENDIF\n"
      "AREAORDERKEYS B\n"
      "IGNORE\n"
      "AREAENTERFIRST start\n");
  EXPECT_EQ(env.cfg.area_sort, "A");
  EXPECT_EQ(env.cfg.start_area, "START");
  EXPECT_EQ(CfgErrorCount, 0) << CfgEnv::output();
  CfgEnv env2;
  env2.compile("IGNORE\nAREAORDERKEYS B\nBOGUS 1\n");
  EXPECT_EQ(env2.cfg.area_sort, "FYTUE");
  EXPECT_EQ(CfgErrorCount, 0);
  // An ENDIF that closes no block ends the stretch (and is reported).
  CfgEnv env3;
  env3.compile("IGNORE\nAREAORDERKEYS B\nENDIF\nAREAORDERKEYS C\n");
  EXPECT_EQ(env3.cfg.area_sort, "C");
  EXPECT_EQ(CfgErrorCount, 1);
  // The ENDIF of a block that encloses the stretch ends it, so the lines
  // after the block are read.
  CfgEnv env4;
  env4.compile("IF 1\nIGNORE\nAREAORDERKEYS X\nENDIF\nAREAORDERKEYS Y\nAREASCANLETTERS Q\n");
  EXPECT_EQ(env4.cfg.area_sort, "Y");
  EXPECT_EQ(env4.cfg.area_scan_letters, "Q");
  EXPECT_EQ(CfgErrorCount, 0);
}

TEST(CfgReader, UnknownKeywordsCommentsAndCase) {
  CfgEnv env;
  env.compile(
      "; a comment\n"
      "1 a line that begins with a digit\n"
      "  # punctuation\n"
      "noopline whatever\n"
      "RemarkLine\n"
      "areaorderkeys eb\n"
      "Bogus value\n"
      "IF 0\nALSOBOGUS\nENDIF\n");
  EXPECT_EQ(env.cfg.area_sort, "EB");
  EXPECT_EQ(CfgErrorCount, 1);
  EXPECT_EQ(CfgEnv::beeps(), 1);
  EXPECT_NE(CfgEnv::output().find("\n\376 KESTRO.CFG: Unknown keyword \"Bogus\" at line 7."), std::string::npos)
      << CfgEnv::output();
  EXPECT_EQ(CfgEnv::output().find("ALSOBOGUS"), std::string::npos);
}

TEST(CfgReader, OldNamesFollowTheSwitch) {
  {
    CfgEnv env;
    env.compile("KESTLANG lang/MYLANG.TXT\nSORTAREALIST E\n");
    EXPECT_EQ(env.cfg.lang_source, "lang/MYLANG.TXT");
    EXPECT_EQ(env.cfg.lang_image, "lang/MYLANG.KSO");
    EXPECT_EQ(env.cfg.area_sort, "E");
    EXPECT_EQ(CfgErrorCount, 0);
  }
  CfgEnv env;
  CfgOptions.old_keywords = 0;
  CfgOptions.mute = 1;
  env.compile("KESTLANG lang/MYLANG.TXT\n");
  EXPECT_EQ(env.cfg.lang_source, "KESTLANG.CFG");
  EXPECT_EQ(CfgErrorCount, 1);
  EXPECT_EQ(CfgEnv::beeps(), 0);
}

TEST(CfgReader, IncludesShareTheConditionalState) {
  CfgEnv env;
  CfgOptions.quiet = 0;
  env.write("sub.cfg", "AREAORDERKEYS S\nIF 0\n");
  env.compile("INCLUDE sub.cfg\nAREAORDERKEYS T\nENDIF\nINCLUDE missing.cfg\n");
  // The IF opened in sub.cfg is still open; the including file's own skip
  // flag starts clear, so T is read, and its ENDIF closes the block.
  EXPECT_EQ(env.cfg.area_sort, "T");
  EXPECT_EQ(CfgErrorCount, 0) << CfgEnv::output();
  const std::string& out = CfgEnv::output();
  EXPECT_NE(out.find("\n\376 Including sub.cfg"), std::string::npos);
  EXPECT_NE(out.find("\n\376 Including missing.cfg\n\376 Resuming " + (env.dir / "KESTRO.CFG").string()),
            std::string::npos)
      << out;
  // A full Linux path is included as it stands.
  CfgEnv env2;
  const std::string abs = env2.write("abs.cfg", "AREAORDERKEYS Z\n");
  env2.compile("INCLUDE " + abs + "\n");
  EXPECT_EQ(env2.cfg.area_sort, "Z");
  // So is a DOS path from the root.
  std::string dos = abs;
  for (char& c : dos)
    if (c == '/') c = '\\';
  env2.write("abs.cfg", "AREAORDERKEYS Y\n");
  env2.compile("INCLUDE " + dos + "\n");
  EXPECT_EQ(env2.cfg.area_sort, "Y");
}

TEST(CfgReader, DosTextReadsLikeLinuxText) {
  const std::string lf = "AREAORDERKEYS EB\nADDRESS 2:1/1\nAREA A.B desc J /tmp/x\nIF 0\nBOGUS\nENDIF\n";
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  crlf += "\x1a";
  for (const std::string& text : {lf, crlf, crlf + "BOGUS after the end of the text\r\n"}) {
    CfgEnv env;
    env.compile(text);
    EXPECT_EQ(env.cfg.area_sort, "EB");
    ASSERT_EQ(AREAS.count(), 1u);
    EXPECT_EQ(AREAS.area_at(0)->driver->base_path(), "/tmp/x");
    EXPECT_EQ(CfgErrorCount, 0) << CfgEnv::output();
  }
}

TEST(CfgReader, OverlongLineIsReportedNotSplit) {
  CfgEnv env;
  // The tail past the buffer would read as a keyword line of its own.
  std::string line = "AREAORDERKEYS X ; " + std::string(1100, 'x') + " AREAENTERFIRST BAD";
  env.compile(line + "\nAREAORDERKEYS Y\n");
  EXPECT_EQ(env.cfg.area_sort, "Y");
  EXPECT_EQ(env.cfg.start_area, "");
  EXPECT_EQ(CfgErrorCount, 1);
  EXPECT_NE(CfgEnv::output().find("KESTRO.CFG: Line 1 is too long"), std::string::npos) << CfgEnv::output();

  // A line that fills the buffer exactly fits, whatever its line end; one
  // character more does not.
  const std::string head = "AREAORDERKEYS EB ;";
  const std::string full = head + std::string(1023 - head.size(), 'c');
  struct Case {
    std::string text;
    const char* sort;
    int errors;
  } cases[] = {
      {full + "\nAREASCANLETTERS Q\n", "EB", 0},
      {full + "\r\nAREASCANLETTERS Q\r\n", "EB", 0},
      {full.substr(0, 1022) + "\r\nAREASCANLETTERS Q\r\n", "EB", 0},
      {full, "EB", 0},
      {full + "c\nAREASCANLETTERS Q\n", "FYTUE", 1},
  };
  for (const Case& c : cases) {
    CfgEnv fit;
    fit.compile(c.text);
    EXPECT_EQ(fit.cfg.area_sort, c.sort) << c.text.size();
    if (c.text.size() > 1030) {
      EXPECT_EQ(fit.cfg.area_scan_letters, "Q") << c.text.size();
    }
    EXPECT_EQ(CfgErrorCount, c.errors) << c.text.size() << CfgEnv::output();
  }
}

TEST(CfgReader, DamagedTextLosesNoLaterLine) {
  CfgEnv env;
  // A NUL inside a line ends that line; the next line is still read.
  env.compile(std::string("AREAORDERKEYS X\0AREAENTERFIRST BAD\nAREASCANLETTERS AB\n", 54));
  EXPECT_EQ(env.cfg.area_sort, "X");
  EXPECT_EQ(env.cfg.start_area, "");
  EXPECT_EQ(env.cfg.area_scan_letters, "AB");
  // The last line may end without a line end, or with a lone CR.
  CfgEnv last;
  last.compile("AREASCANLETTERS AB\nAREAORDERKEYS EB\r");
  EXPECT_EQ(last.cfg.area_sort, "EB");
  EXPECT_EQ(CfgErrorCount, 0);
}

// A file already open in the chain of includes is not read again, however
// it is named: one message per refused line, and no line read twice.
TEST(CfgReader, IncludeCyclesAreRefused) {
  CfgEnv env;
  env.write("B.CFG", "AREA B.ONE b J /b1\nINCLUDE KESTRO.CFG\nINCLUDE b.cfg\nINCLUDE B.CFG\n");
  env.compile("AREA TOP t J /top\nINCLUDE KESTRO.CFG\nINCLUDE B.CFG\nINCLUDE KESTRO.CFG\n");
  EXPECT_EQ(CfgEnv::echo_ids(), "TOP B.ONE");
  const std::string& out = CfgEnv::output();
  size_t refused = 0;
  for (size_t p = out.find("is being read already"); p != std::string::npos;
       p = out.find("is being read already", p + 1))
    ++refused;
  EXPECT_EQ(refused, 5u) << out;
  EXPECT_EQ(CfgErrorCount, 5);
}

// Only plain files are read: a device or a directory named by INCLUDE or an
// echo list is refused (reading /dev/zero would never end).
TEST(CfgReader, DevicesAndDirectoriesAreNeverRead) {
  CfgEnv env;
  env.compile("AREA ONE o J /one\nINCLUDE /dev/zero\nINCLUDE /tmp\nAREAFILE ECHOLIST /dev/zero\n"
              "AREA TWO t J /two\n");
  EXPECT_EQ(CfgEnv::echo_ids(), "ONE TWO");
  EXPECT_NE(CfgEnv::output().find("INCLUDE at line 2 ignored: /dev/zero is not a plain file."), std::string::npos)
      << CfgEnv::output();
  EXPECT_NE(CfgEnv::output().find("INCLUDE at line 3 ignored: /tmp is not a plain file."), std::string::npos);
  EXPECT_NE(CfgEnv::output().find("AREAFILE at line 4 ignored: /dev/zero is not a plain file."), std::string::npos);
  EXPECT_EQ(CfgErrorCount, 3);
}

// A CR alone ends a line as LF and CR LF do: no path keeps a CR.
TEST(CfgReader, ALoneCrEndsALine) {
  CfgEnv env;
  env.write("ECHO.LST", "MAC.ECHO Described here\rOTHER x\r");
  env.compile("AREA MAC.ECHO d J /mac/echo\rAREA DOS.ECHO d J /dos/echo\r\nAREAFILE ECHOLIST ECHO.LST\r");
  ASSERT_NE(AREAS.area_by_echoid("DOS.ECHO"), nullptr) << CfgEnv::output();
  EXPECT_EQ(AREAS.area_by_echoid("MAC.ECHO")->driver->base_path(), "/mac/echo");
  EXPECT_EQ(AREAS.area_by_echoid("DOS.ECHO")->driver->base_path(), "/dos/echo");
  EXPECT_EQ(AREAS.area_by_echoid("MAC.ECHO")->driver->description(), "Described here");
}

TEST(CfgReader, TraceShowsEveryKeywordLine) {
  CfgEnv env;
  CfgOptions.trace = 1;
  env.compile("IF 0\nAREAORDERKEYS X\nENDIF\n");
  const std::string& out = CfgEnv::output();
  EXPECT_NE(out.find("\n -0002: AREAORDERKEYS X"), std::string::npos) << out;
  EXPECT_NE(out.find("\n +0003: ENDIF "), std::string::npos) << out;
}

TEST(CfgReader, RandomSystemFileIsReadWhenNoGroupIsDefined) {
  CfgEnv env;
  env.write("KESTRAND.CFG", "AREAORDERKEYS R\n");
  env.compile("AREAORDERKEYS M\n");
  EXPECT_EQ(env.cfg.area_sort, "R");
  EXPECT_EQ(CfgGroupCount(), -1);
  EXPECT_EQ(env.cfg.rand_source, (env.dir / "KESTRAND.CFG").string());

  CfgEnv grouped;
  grouped.write("KESTRAND.CFG", "AREAORDERKEYS R\n");
  grouped.compile("GROUP MAIL.*\nORIGIN In the group\nENDOFGROUP\nAREAORDERKEYS M\n");
  EXPECT_EQ(grouped.cfg.area_sort, "M");
  EXPECT_EQ(CfgGroupCount(), 1);
  EXPECT_TRUE(grouped.cfg.origins.empty());
  EXPECT_EQ(grouped.grp.group_count(), 1);
}

TEST(CfgReader, SoupAndQwkMarking) {
  CfgEnv env;
  Qwk qwk;
  QWK = &qwk;
  qwk.add_conf("MYBBS", "QWK.AREA", "General", -1);
  env.write("news.rc", "alt.test: 1-200\ncomp.os! 5\nnet.area:\nnocut\nunknown.group: 1\n");
  env.compile("ADDRESS 2:1/1\nSOUPNEWSRC " + (env.dir / "news.rc").string() +
              "\nSOUPEMAILAREA mail.box\n"
              "AREA alt.test x J /b/1\nAREA comp.os x J /b/2\nAREA net.area x JN /b/3\n"
              "AREA MAIL.BOX x JN /b/4\nAREA qwk.area x J /b/5\nAREA nocut x J /b/6\n");
  QWK = nullptr;
  auto kind = [](const char* id) { return AREAS.area_by_echoid(id)->driver->area_kind; };
  EXPECT_EQ(kind("alt.test"), AREA_ECHO | AREA_SOUP | AREA_NEWS);
  EXPECT_EQ(kind("comp.os"), AREA_ECHO | AREA_SOUP | AREA_NEWS);
  EXPECT_EQ(kind("net.area"), AREA_NET | AREA_SOUP | AREA_EMAIL);
  EXPECT_EQ(kind("MAIL.BOX"), AREA_NET | AREA_SOUP | AREA_EMAIL);
  EXPECT_EQ(kind("qwk.area"), AREA_ECHO | AREA_QWK);
  EXPECT_EQ(kind("nocut"), AREA_ECHO);
}

}  // namespace
