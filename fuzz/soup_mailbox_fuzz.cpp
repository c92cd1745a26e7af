// libFuzzer target: a SOUP message file of format 'm' of hostile bytes
// (fuzz/soup_reader_fuzz.h says what is checked).
// fuzz-max-len: 8192
#include <cstddef>
#include <cstdint>

#include "fuzz/soup_reader_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return ktr_fuzz::run_soup_reader(data, size, 'm');
}
