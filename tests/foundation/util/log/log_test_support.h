// Shared by the log, tracker and fatal-exit tests: a fixed clock, scratch
// files and reading a log back.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/util/dates.h"

#include "tests/support/temp_dir.h"

namespace logtest {

// Saturday 26 December 2026, 04:05:06.
inline date_time_rec fixed_clock() { return date_time_rec{2026, 12, 26, 4, 5, 6, 0}; }

// A fresh directory for one test; removed with its files.
using ScratchDir = ktr_test::TempDir;

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The lines of a file, without their line ends.
inline std::vector<std::string> read_lines(const std::string& path) {
  std::vector<std::string> out;
  std::istringstream in(read_file(path));
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The texts of the FD-style lines of a log (mark, blank, then the text after
// the time), skipping the header and empty lines: "! text".
inline std::vector<std::string> fd_messages(const std::string& path) {
  std::vector<std::string> out;
  for (const std::string& line : read_lines(path)) {
    if (line.size() < 12 || line.rfind("----------", 0) == 0) continue;
    out.push_back(line.substr(0, 2) + line.substr(12));
  }
  return out;
}

inline bool contains(const std::vector<std::string>& lines, const std::string& want) {
  for (const auto& l : lines)
    if (l == want) return true;
  return false;
}

}  // namespace logtest
