// Resizing the pane of a program that follows the terminal's size (see
// follow_terminal_size.h) and checking what it shows at each size.
#pragma once

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/tmux_session.h"

namespace ktr_test {

// A captured row as its screen cells (one UTF-8 character each), trailing
// blanks dropped.
inline std::vector<std::string> row_cells(const std::string& row) {
  std::vector<std::string> cells;
  for (size_t i = 0; i < row.size();) {
    size_t n = 1;
    while (i + n < row.size() && (static_cast<unsigned char>(row[i + n]) & 0xC0) == 0x80) ++n;
    cells.push_back(row.substr(i, n));
    i += n;
  }
  while (!cells.empty() && cells.back() == " ") cells.pop_back();
  return cells;
}

// Resizes the pane to rows x cols and waits until the program has taken
// that size (its size report ends in it); false after ten seconds.
inline bool resize_pane(const TmuxSession& t, int rows, int cols, const std::string& sizes_file) {
  std::string size = std::to_string(rows) + "x" + std::to_string(cols) + "\n";
  t.run("resize-window -t t -x " + std::to_string(cols) + " -y " + std::to_string(rows));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(sizes_file);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string last;
    for (std::string line; std::getline(ss, line);) last = line + "\n";
    if (last == size) {
      // The repaint goes out with the program's next wait.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// Where the pane differs from `full` (rows of a capture at the starting
// size) cut to rows x cols: "" when it shows exactly that, with nothing
// beyond the new edges.
inline std::string differs_from_cut(const TmuxSession& t, const std::vector<std::string>& full, int rows,
                                    int cols) {
  std::vector<std::string> shown = t.screen();
  if (static_cast<int>(shown.size()) > rows) return "more rows than " + std::to_string(rows);
  for (int r = 0; r < rows; ++r) {
    std::vector<std::string> want = r < static_cast<int>(full.size()) ? row_cells(full[r]) : std::vector<std::string>{};
    if (static_cast<int>(want.size()) > cols) want.resize(static_cast<size_t>(cols));
    while (!want.empty() && want.back() == " ") want.pop_back();
    std::vector<std::string> got = r < static_cast<int>(shown.size()) ? row_cells(shown[r]) : std::vector<std::string>{};
    if (got != want)
      return "row " + std::to_string(r) + " is \"" + (r < static_cast<int>(shown.size()) ? shown[r] : "") + "\"";
  }
  return "";
}

// Shrinks the pane step by step down to one cell, grows it past where it
// started and brings it back to rows x cols; after each step the program
// must have taken the size and the pane must show `full` (captured at
// rows x cols before) cut to it. "" when all held, else the first fault.
// No step is one column wide with more than one row: curses cannot write
// the last cell of such a screen without scrolling it.
inline std::string check_resizes(const TmuxSession& t, const std::string& sizes_file, int rows, int cols) {
  std::vector<std::string> full = t.screen();
  const struct {
    int rows, cols;
  } steps[] = {{rows / 2, cols / 2}, {3, 7}, {1, 1}, {3, 2}, {1, 3}, {rows + 10, cols + 30}, {rows, cols}};
  for (auto z : steps) {
    std::string at = std::to_string(z.rows) + "x" + std::to_string(z.cols);
    if (!resize_pane(t, z.rows, z.cols, sizes_file)) return "the program never took " + at;
    // A loaded machine may take a moment to show the repaint.
    std::string fault = differs_from_cut(t, full, z.rows, z.cols);
    for (int i = 0; i < 100 && !fault.empty(); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
      fault = differs_from_cut(t, full, z.rows, z.cols);
    }
    if (!fault.empty()) return "at " + at + ": " + fault;
  }
  return "";
}

}  // namespace ktr_test
