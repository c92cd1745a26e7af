/*
 * Turns the area-list format string into a start column and a width for each column of the area
 * screen. LayOutAreaList collects the settings and what the areas need, then LayoutAreaListColumns
 * walks the format twice. The first walk settles the widths, because D can fill the row only once
 * the other widths and the separators are summed; the second places the columns, which needs D's
 * final width.
 */
#include "reader/area_columns.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "config/area_list.h"
#include "config/kestro_cfg.h"
#include "foundation/ui/kvid.h"

AreaListLayout AreaListColumns = InitialAreaListLayout();

namespace {

constexpr const char kLetters[] = "AMDCPUNEG";

// strchr also finds the string's terminating zero, so a zero character must be turned away first.
bool is_column_letter(char c) { return c && std::strchr(kLetters, c) != nullptr; }

}  // namespace

AreaListColumn* AreaListLayout::find(char letter) {
  for (AreaListColumn& c : columns)
    if (c.letter == letter) return &c;
  return nullptr;
}

const AreaListColumn* AreaListLayout::find(char letter) const {
  return const_cast<AreaListLayout*>(this)->find(letter);
}

AreaListLayout InitialAreaListLayout() {
  AreaListLayout l;
  l.columns = {{{'A', -1, 4, 0},
                {'M', -1, 1, 16},
                {'D', -1, -1, 0},
                {'C', -1, 6, 0},
                {'P', -1, 1, '+'},
                {'U', -1, 6, 0},
                {'N', -1, 1, '*'},
                {'E', -1, 0, 0},
                {'G', -1, 0, 0}}};
  return l;
}

void LayoutAreaListColumns(AreaListLayout& layout, const AreaLayoutInputs& in) {
  AreaListColumn& e = *layout.find('E');
  if (in.longest_echoid > e.width) e.width = in.longest_echoid;
  layout.grouped_areas = in.grouped_areas;
  layout.hash_groups = in.hash_groups;
  if (in.echoid_width != 0) {
    // With a longest id of 20, a setting of -5 gives 15, -30 gives 0 and 100 gives 80.
    const int32_t w = std::min(in.echoid_width, 80);
    if (w < 0)
      e.width += w;
    else
      e.width = w;
    if (e.width < 0) e.width = 0;
  }
  // Set before the format is read, so that digits after G override it and a format without G puts
  // it back to 0.
  if (in.grouped_areas > 0 && in.group_column) layout.find('G')->width = in.hash_groups ? 3 : 1;

  // First pass: which columns the format names, their widths, the
  // separators.
  bool used[9] = {};
  int32_t separators = 0;
  const std::string& f = in.format;
  for (size_t i = 0; i < f.size();) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(f[i])));
    ++i;
    if (std::isalpha(static_cast<unsigned char>(c))) {
      size_t digits = i;
      while (digits < f.size() && std::isdigit(static_cast<unsigned char>(f[digits]))) ++digits;
      if (is_column_letter(c)) {
        AreaListColumn* col = layout.find(c);
        used[col - layout.columns.data()] = true;
        if (digits > i) col->width = std::atoi(f.substr(i, digits - i).c_str());
      }
      i = digits;
    } else {
      ++separators;
    }
  }
  int32_t others = 0;
  for (size_t k = 0; k < layout.columns.size(); ++k) {
    // This also turns the -1 of an unnamed D into 0, so the fill below passes it by.
    if (!used[k]) layout.columns[k].width = 0;
    if (layout.columns[k].letter != 'D') others += layout.columns[k].width;
  }
  AreaListColumn& d = *layout.find('D');
  // The default format has 5 separators; with no echo id or group width the others sum to 19, so
  // 80 columns leave D 80 - 2 - 5 - 19 = 54.
  if (d.width == -1) d.width = std::max<int32_t>(0, in.screen_cols - 2 - separators - others);

  // Second pass: the start columns.
  int32_t at = 0;
  for (size_t i = 0; i < f.size();) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(f[i])));
    ++i;
    if (std::isalpha(static_cast<unsigned char>(c))) {
      while (i < f.size() && std::isdigit(static_cast<unsigned char>(f[i]))) ++i;
      if (is_column_letter(c)) {
        AreaListColumn* col = layout.find(c);
        col->start = at;
        at += col->width;
        continue;
      }
    }
    ++at;
  }
}

void LayOutAreaList() {
  AreaLayoutInputs in;
  in.format = CFG->area_layout;
  in.echoid_width = CFG->echoid_width;
  in.group_column = CFG->group_column != 0;
  in.screen_cols = kvid.screen_cols;
  for (uint32_t i = 0; i < AREAS.count(); ++i) {
    const kmb_area* a = AREAS.area_at(i)->driver;
    in.longest_echoid = std::max<int32_t>(in.longest_echoid, static_cast<int32_t>(a->echo_id().size()));
    if (a->group != 0) {
      ++in.grouped_areas;
      if (a->group & 0x8000) in.hash_groups = true;
    }
  }
  // Start from a fresh layout: a finished one has lost D's -1, and its E width could only grow
  // with the longest id.
  AreaListColumns = InitialAreaListLayout();
  LayoutAreaListColumns(AreaListColumns, in);
}
