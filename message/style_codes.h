// Style codes in message text: a word between markers is shown in a style
// colour: *bold*, /italic/, _underline_ and #reverse#, and combinations
// (*/both/*). The body view and the editor paint the runs this finds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// Called for each run: its row, the column of its first leading marker,
// its style colour and its text with the markers.
using StyleRunFn = std::function<void(int32_t row, int32_t col, int32_t colour, const std::string& run)>;

// Finds the style-code runs of one display line written at (row, col) and
// calls `paint` for each, left to right. A run starts at a marker whose
// preceding character (a blank before the text) is a separator
// (CFG->style_separators); its leading markers (each kind at most once)
// and its trailing markers (the same kinds, any order) enclose at least one
// character, the word ending before the next separator; a word holding a
// character of CFG->style_exclude is no run. The colour is the style colour
// of the combination (bold 1, italic 2, underline 4, reverse 8). The text
// is only read.
void PaintStyleCodes(const char* text, int32_t row, int32_t col, const StyleRunFn& paint);
