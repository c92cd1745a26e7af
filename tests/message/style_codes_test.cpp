// Style-code runs of a display line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/colours.h"
#include "message/style_codes.h"
#include "tests/config/cfg_test_env.h"

namespace {

// The colour table and the style settings live in the configuration record.
class StyleCodesTest : public ::testing::Test {
 protected:
  CfgEnv env_;
  // Declared after env_ because members initialise in declaration order and this reference binds
  // to env_.cfg.
  KestroCfg& cfg_ = env_.cfg;
};

struct StyleRun {
  // The defaulted comparison covers these fields too, so EXPECT_EQ on two vectors checks column,
  // colour and text together.
  int32_t col, colour;
  std::string text;
  bool operator==(const StyleRun&) const = default;
};

std::vector<StyleRun> runs(const char* text) {
  std::vector<StyleRun> out;
  // Painting starts at column 10, so a run's column is 10 plus its offset: /italic/ stands at
  // offset 7 of its line and is reported at 17.
  PaintStyleCodes(text, 3, 10, [&out](int32_t row, int32_t col, int32_t colour, const std::string& t) {
    EXPECT_EQ(row, 3);
    out.push_back({col, colour, t});
  });
  return out;
}

TEST_F(StyleCodesTest, StyleCodeRuns) {
  // A distinct colour for each index shows which code was chosen: * gives 101, / gives 102, and
  // both nested give 103 in either order.
  for (int i = 1; i <= 15; ++i) cfg_.colours[StyleColourIndex(i)] = 100 + i;
  struct Case {
    const char* text;
    std::vector<StyleRun> want;
  };
  const Case cases[] = {
      {"*bold* /italic/", {{10, 101, "*bold*"}, {17, 102, "/italic/"}}},
      {"**twice**", {}},
      {"x*not* after a letter", {}},
      {"*starts_ ends differ", {}},
      {"*/both/* and /*mixed*/", {{10, 103, "*/both/*"}, {23, 103, "/*mixed*/"}}},
      {"(_under_) #rev#.", {{11, 104, "_under_"}, {20, 108, "#rev#"}}},
      {"**", {}},
      {"*", {}},
      {"a */ b", {}},
      {"*two words*", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(runs(c.text), c.want) << c.text;
}

TEST_F(StyleCodesTest, AnExcludedCharacterDropsTheRun) {
  cfg_.colours[StyleColourIndex(1)] = 101;
  cfg_.style_exclude = "@";
  // The dropped run still takes its place on the line: five characters and a blank put *ok* at 10
  // + 6 = 16.
  EXPECT_EQ(runs("*a@b* *ok*"), (std::vector<StyleRun>{{16, 101, "*ok*"}}));
}

}  // namespace
