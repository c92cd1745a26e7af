// Whole-file reads and writes for tests that compare or plant the bytes a
// program stores.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace ktr_test {

// The whole content of `path`; empty when it cannot be read.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the content of `path` with `bytes`; false when it cannot be
// opened or written.
inline bool write_file(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return !out.fail();
}

// The same for tests that keep bytes in a vector.
inline std::vector<char> read_bytes(const std::string& path) {
  std::string s = read_file(path);
  return std::vector<char>(s.begin(), s.end());
}

inline bool write_bytes(const std::string& path, const std::vector<char>& bytes) {
  return write_file(path, std::string_view(bytes.data(), bytes.size()));
}

}  // namespace ktr_test
