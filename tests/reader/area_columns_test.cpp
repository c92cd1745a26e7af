// The column layout of the area selection screen.
#include <gtest/gtest.h>

#include <string>

#include "reader/area_columns.h"

namespace {

// Feeds layout inputs to the column code and compares the start and width each column letter ends
// up with. Both tests build their layout through laid_out() and read it through col(). One checks
// the default format column by column, the other a table of formats and settings, looking at one
// column per case.
struct Col {
  int32_t start, width;
};

// The layout must hold an entry for c even when the format omits it; such a column reads as start
// -1, width 0.
Col col(const AreaListLayout& l, char c) { return {l.find(c)->start, l.find(c)->width}; }

AreaListLayout laid_out(const AreaLayoutInputs& in) {
  // A fresh layout each time, so no case inherits widths from the one before.
  AreaListLayout l = InitialAreaListLayout();
  LayoutAreaListColumns(l, in);
  return l;
}

TEST(AreaColumns, TheDefaultFormatOnEightyColumns) {
  AreaLayoutInputs in;
  in.longest_echoid = 20;
  const AreaListLayout l = laid_out(in);
  // A blank in the format takes one column: D ends at 6 + 34 = 40, so C starts at 41.
  const struct {
    char c;
    int32_t start, width;
  } want[] = {{'A', 0, 4}, {'M', 4, 1}, {'D', 6, 34}, {'C', 41, 6}, {'P', 47, 1},
              {'U', 48, 6}, {'N', 54, 1}, {'E', 56, 20}, {'G', 77, 0}};
  for (const auto& w : want) {
    EXPECT_EQ(col(l, w.c).start, w.start) << w.c;
    EXPECT_EQ(col(l, w.c).width, w.width) << w.c;
  }
  EXPECT_EQ(l.find('M')->marker, 16);
  EXPECT_EQ(l.find('P')->marker, '+');
  EXPECT_EQ(l.find('N')->marker, '*');
}

TEST(AreaColumns, FormatsAndSettings) {
  struct Case {
    const char* what;
    AreaLayoutInputs in;
    char column;
    int32_t start, width;
  };
  auto with = [](const char* format, int32_t longest, int32_t echo_width = 0, int32_t groups = 0,
                 bool hash = false, bool group_col = true) {
    AreaLayoutInputs in;
    in.format = format;
    in.longest_echoid = longest;
    // 0 keeps the width of the longest echo id, a negative value shortens it: 10 - 4 = 6.
    in.echoid_width = echo_width;
    in.grouped_areas = groups;
    in.hash_groups = hash;
    in.group_column = group_col;
    return in;
  };
  // Where D has no digits it takes up the slack, so the last column ends at 78: E at 48 + 30, or G
  // at 75 + 3.
  const Case cases[] = {
      {"digits after a letter set its width", with("A6 D", 10), 'A', 0, 6},
      {"D with digits is not filled", with("AD10 E", 10), 'D', 4, 10},
      {"a format without D leaves it at 0", with("AM CPUN E", 10), 'D', -1, 0},
      {"a column the format omits is 0 wide", with("AM D E", 10), 'C', -1, 0},
      {"an echo-id width replaces the longest id", with("AM D E", 10, 30), 'E', 48, 30},
      {"a negative echo-id width is added", with("AM D E", 10, -4), 'E', 72, 6},
      {"echo-id widths stop at 80", with("E", 10, 200), 'E', 0, 80},
      {"groups give G 1", with("AM D E G", 10, 0, 2), 'G', 77, 1},
      {"numbered groups give G 3", with("AM D E G", 10, 0, 2, true), 'G', 75, 3},
      {"no group column: G stays 0", with("AM D E G", 10, 0, 2, true, false), 'G', 78, 0},
      {"other letters add a column", with("AXM", 0), 'M', 5, 1},
      // Echo ids longer than the row leaves room for: D keeps width 0.
      {"long echo ids never make D negative", with("AM D CPUN E G ", 60), 'D', 6, 0},
  };
  for (const Case& c : cases) {
    const AreaListLayout l = laid_out(c.in);
    // A start also depends on the widths to its left.
    EXPECT_EQ(col(l, c.column).start, c.start) << c.what;
    EXPECT_EQ(col(l, c.column).width, c.width) << c.what;
  }
}

}  // namespace
