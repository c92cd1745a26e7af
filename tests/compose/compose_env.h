// What every posting test needs beside the text model's environment: the
// program's identity texts (version, title, product id) that start-up
// builds and the tearline, PID and tokens show.
#pragma once

#include "reader/build_info.h"
#include "tests/reader/reader_test_env.h"

namespace ktr_test {

class ComposeEnv : public ReaderEnv {
 public:
  ComposeEnv() { BuildTexts(); }
};

}  // namespace ktr_test
