// The colour table: the three built-in sets, colour specifications, the
// colour keywords, and the word tables they are read with.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "config/colours.h"
#include "foundation/util/crc.h"
#include "tests/config/cfg_test_env.h"
#include "tests/config/foreign_hashes.h"

namespace {

TEST(Colours, BuiltinSetsKeepEveryTextReadable) {
  for (ColourSet set : {ColourSet::Normal, ColourSet::Intense, ColourSet::Mono}) {
    const auto& c = BuiltinColours(set);
    // In intense mode bit 7 is a bright background, else blink.
    const int bg_mask = set == ColourSet::Intense ? 0xF0 : 0x70;
    for (int i = 0; i < static_cast<int>(kColourCount); ++i) {
      if (IsBorderTypeEntry(i)) {
        EXPECT_TRUE(c[i] >= 0 && c[i] <= 7) << static_cast<int>(set) << " entry " << i;
        continue;
      }
      ASSERT_TRUE(c[i] >= 0 && c[i] <= 0xFF) << i;
      EXPECT_NE(c[i] & 0x0F, (c[i] & bg_mask) >> 4) << static_cast<int>(set) << " entry " << i;
      if (set == ColourSet::Mono) {
        // Black, grey and white only: a terminal without colours shows them.
        for (int part : {c[i] & 0x0F, (c[i] >> 4) & 0x07})
          EXPECT_TRUE(part == 0 || part == 7 || part == 8 || part == 15) << "entry " << i;
      }
    }
  }
  EXPECT_EQ(BuiltinColours(ColourSet::Normal)[COLOUR_BODY + SLOT_QUOTE] & 0x70, 0);  // text on black
}

TEST(Colours, SpecificationsCarryTheBackgroundAndBlink) {
  CfgEnv env;
  const struct Case {
    const char* text;
    int32_t attr;
  } cases[] = {
      {"yellow on blue", 0x1E},
      {"white", 0x1F},  // the background of the line before
      {"BLINKING red on black", 0x84},
      {"red blinking on black", 0x84},
      {"red on bLiNkInG black", 0x84},
      {"chartreuse on cyan", 0x30},  // an unknown word is black
      {"lightgrey and red", 0x47},
      {"white on inverse", 0x7F},  // black on light grey lends its grey
      {"inverse", 0x70},
      {"", 0x70},
  };
  for (const Case& c : cases) EXPECT_EQ(ColorSpec(c.text), c.attr) << c.text;
  EXPECT_EQ(env.cfg.intense, 0);
  EXPECT_EQ(ColorSpec("white on lightblue"), 0x9F);
  EXPECT_EQ(env.cfg.intense, 1);  // a bright background turns bright backgrounds on
  ResetColourSpecState();
  EXPECT_EQ(ColorSpec("white"), 0x0F);
}

TEST(Colours, KeywordsChangeTheirEntriesOnly) {
  CfgEnv env;
  const auto before = env.cfg.colours;
  env.compile(
      "COLOURSPEC SHADOW darkgray\n"               // no item: its second word is a colour
      "COLOURSPEC BODY QUOTE yellow on black\n"
      "COLORSPEC header window white on blue\n"    // also from, to and subject
      "COLOURSPEC BODY WINDOW lightgray on black\n"  // also the tagline and the stylecodes
      "COLOURSPEC STYLECOLOURS B+I+U+R lightred\n"
      "COLOURSPEC MENUS BORDERTYPE 3\n"
      "COLOURSPEC AREA BORDERTYPE 9\n"             // no such border set
      "COLOURSPEC AREA BORDERTYPE -1\n"
      "COLOURSPEC MENUS B+U+R red\n"               // slot 14 is the next group's
      "COLOURSPEC BODY ALL red\n"                  // ALL only in the stylecode group
      "COLOURSPEC NOSUCH WINDOW red\n"
      "COLOURSPEC BODY NOSUCH red\n"
      "COLOURSPEC HELP\n");
  std::map<int, int32_t> changed;
  for (int i = 0; i < static_cast<int>(kColourCount); ++i)
    if (env.cfg.colours[i] != before[i]) changed[i] = env.cfg.colours[i];
  std::map<int, int32_t> want = {
      {COLOUR_SHADOW, 0x08},
      {COLOUR_BODY + SLOT_QUOTE, 0x0E},
      {COLOUR_HEADER + SLOT_WINDOW, 0x1F},
      {COLOUR_HEADER + SLOT_FROM, 0x1F},
      {COLOUR_HEADER + SLOT_TO, 0x1F},
      {COLOUR_HEADER + SLOT_SUBJECT, 0x1F},
      {COLOUR_BODY + SLOT_WINDOW, 0x07},
      {COLOUR_BODY + SLOT_TAGLINE, 0x07},
      {COLOUR_MENUS + SLOT_BORDER_TYPE, 3},
  };
  for (int combination = 1; combination <= 15; ++combination) want[StyleColourIndex(combination)] = 0x07;
  want[StyleColourIndex(15)] = 0x0C;
  // Entries that already held the new value do not show as changed.
  for (auto it = want.begin(); it != want.end();)
    it = before[it->first] == it->second ? want.erase(it) : std::next(it);
  EXPECT_EQ(changed, want);
  EXPECT_EQ(CfgErrorCount, 0);
}

TEST(Colours, SchemesAndIntenseMode) {
  const struct Case {
    const char* lines;
    ColourSet set;
    int intense;
  } cases[] = {
      {"COLOURSCHEME Mono\n", ColourSet::Mono, 0},
      {"COLOURSCHEME intense\n", ColourSet::Intense, 1},
      {"COLOURSCHEME Mono\nCOLOURSCHEME Other\n", ColourSet::Mono, 0},
      {"COLOURSCHEME Mono\nCOLOURSCHEME normal\n", ColourSet::Normal, 0},
      {"INTENSEMODE yes\n", ColourSet::Intense, 1},
      {"COLOURSCHEME Mono\nINTENSEMODE no\n", ColourSet::Mono, 0},
  };
  for (const Case& c : cases) {
    CfgEnv env;
    env.compile(c.lines);
    EXPECT_EQ(env.cfg.colours, BuiltinColours(c.set)) << c.lines;
    EXPECT_EQ(env.cfg.intense, c.intense) << c.lines;
  }
}

TEST(Colours, WordTablesHaveOneHashPerWord) {
  const struct {
    const char* table;
    ColourWordList words;
    bool ours;  // named by us: must not take a foreign value
  } tables[] = {{"colours", ColourNames(), false}, {"groups", ColourGroupWords(), true}, {"items", ColourItemWords(), true}};
  const char* const kGiven[] = {"STATUS", "AREA", "HEADER", "ASK", "HELP", "INFO", "SHADOW"};
  for (const auto& t : tables) {
    std::map<uint16_t, std::string> seen;
    for (const ColourWord& w : t.words) {
      const uint16_t h = keyword_hash(w.word);
      auto [it, fresh] = seen.emplace(h, w.word);
      EXPECT_TRUE(fresh) << t.table << ": " << w.word << " collides with " << it->second;
      bool given = false;
      for (const char* g : kGiven) given = given || std::string(g) == w.word;
      if (t.ours && !given) {
        EXPECT_FALSE(ktr_test::is_foreign_hash(ktr_test::kForeignColourHashes, h)) << w.word;
      }
    }
  }
  EXPECT_EQ(ColorByName("Blue"), 1);
  EXPECT_EQ(ColorByName("WHITE"), 15);
  EXPECT_EQ(ColorByName("Normal"), 7);
  EXPECT_EQ(ColorByName("Reverse"), 112);
  EXPECT_EQ(ColorByName("mauve"), 0);
}

}  // namespace
