// The columns of the area selection screen: nine, named by the letters of
// the area-list format (A area number, M unread mark, D description,
// C count, P personal-mail mark, U unread count, N new-mail mark, E echo
// id, G group), each a start column and a width; three carry a marker.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct AreaListColumn {
  char letter;
  int32_t start = -1;  // -1: not shown
  int32_t width = 0;   // D: -1 fills the rest of the row
  char marker = 0;
};

struct AreaListLayout {
  std::array<AreaListColumn, 9> columns;
  int32_t grouped_areas = 0;  // areas whose driver carries a group
  bool hash_groups = false;   // some area's group has bit 0x8000
  // The column of a letter (A M D C P U N E G), or null.
  AreaListColumn* find(char letter);
  const AreaListColumn* find(char letter) const;
};

// The initial layout: A 4, M 1 (marker 16), D -1, C 6, P 1 ('+'), U 6,
// N 1 ('*'), E 0, G 0; no column placed.
AreaListLayout InitialAreaListLayout();

// The inputs of the layout.
struct AreaLayoutInputs {
  std::string format = "AM D CPUN E G ";  // the area-list format setting
  int32_t echoid_width = 0;                // 0 none, <0 added to E, >0 replaces E (cut to 80)
  bool group_column = true;
  int32_t longest_echoid = 0;
  int32_t grouped_areas = 0;
  bool hash_groups = false;
  int32_t screen_cols = 80;
};

// Lays the columns out: E gets the longest echo id (when longer), then the
// echo-id width setting; G 3 (numbered groups) or 1 when areas have groups
// and the group column is on; the format names the columns used (digits
// after a letter set its width; other characters are separators) and every
// other column gets width 0; a D of -1 fills the rest of the row, never
// less than 0 (long echo ids would make it negative); then the start
// columns, left to right, one column per separator.
void LayoutAreaListColumns(AreaListLayout& layout, const AreaLayoutInputs& in);

// The layout of this run, made at start-up from the area list.
extern AreaListLayout AreaListColumns;

// Start-up step: the inputs from CFG and AREAS, then the layout.
void LayOutAreaList();
