/*
 * Runs a table of texts and patterns through a wildcard match that ignores case and has to cover
 * the whole text.
 */
#include <gtest/gtest.h>

#include "foundation/util/wildcard.h"

namespace {

TEST(WildMatch, Cases) {
  struct Row { const char* text; const char* pattern; bool match; };
  // MAIL.ECHO has nine characters, so nine question marks match and ten do not. An empty text is
  // matched by one star but not by two.
  const Row rows[] = {
      {"MAIL.ECHO", "mail.*", true},
      {"MAIL.ECHO", "*.ECHO", true},
      {"MAIL.ECHO", "M?IL*", true},
      {"MAIL.ECHO", "*AIL*O", true},
      {"MAIL.ECHO", "MAIL", false},
      {"MAIL.ECHO", "mail.echo", true},
      {"MAIL.ECHO", "MAIL.ECHO.X", false},
      {"MAIL.ECHO", "*", true},
      {"MAIL.ECHO", "?????????", true},
      {"MAIL.ECHO", "??????????", false},
      {"MAIL.ECHO", "*X*", false},
      {"", "*", true},
      {"", "", true},
      {"", "?", false},
      {"", "**", false},
      {"A", "", false},
      {"ab-cd-xe", "*-?e", false},  // the first '-' is taken: no backtracking
      {"ab-xe", "*-?e", true},
      {"FIDO.SYSOP", "*.sys*", true},
      {"Joe User", "joe*", true},
  };
  for (const Row& r : rows) EXPECT_EQ(strwildmatch(r.text, r.pattern), r.match) << r.text << " ~ " << r.pattern;
}

}  // namespace
