// Table files for the translation compiler's tests: a CP437 to ISO-8859-1
// table made from iconv's own conversion, and the expected output of each
// code.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/process.h"

namespace ktr_test {

// What iconv makes of each CP437 code from 128 on in ISO-8859-1: one byte,
// or nothing where ISO-8859-1 has no such character. Empty when iconv did
// not run.
inline std::vector<std::string> iconv_cp437_to_latin1(const std::string& scratch_dir) {
  std::string input;
  for (int c = 128; c < 256; ++c) {
    input += static_cast<char>(c);
    input += '\n';
  }
  const std::string in = scratch_dir + "/cp437.txt";
  const std::string out = scratch_dir + "/latin1.txt";
  write_file(in, input);
  if (run_program({"iconv", "-c", "-f", "CP437", "-t", "ISO-8859-1", in}, out) < 0) return {};
  std::vector<std::string> lines;
  std::string text = read_file(out);
  size_t start = 0;
  for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
    lines.push_back(text.substr(start, nl - start));
  if (lines.size() != 128) return {};
  return lines;
}

// A level 2 table source (codes from 128 on) with one line per code: "\d"
// and the byte iconv gave, or "\0" for none.
inline std::string latin1_table_source(const std::vector<std::string>& outputs) {
  std::string t = "; CP437 to ISO-8859-1, one line per code from 128\n1\n0\n2\nIBMPC\nLATIN-1\n";
  for (const std::string& o : outputs)
    t += o.empty() ? std::string("\\0\n") : "\\d" + std::to_string(static_cast<unsigned char>(o[0])) + "\n";
  return t + "END\n";
}

}  // namespace ktr_test
