// The fixture scripts of the formats no Debian program reads: each one
// writes installations ("write DIR SCENARIO ..."), checks what a driver left
// ("check DIR ...": "ok" or one line per fault) and lists it ("list DIR").
#pragma once

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/process.h"

namespace ktr_test {

// One script working on one installation directory; its output goes to
// `out_file`.
class FixtureScript {
 public:
  FixtureScript() = default;
  FixtureScript(std::string script, std::string target, std::string out_file)
      : script_(std::move(script)), target_(std::move(target)), out_file_(std::move(out_file)) {}

  // Runs the script with `args`; its exit code, its output in *out.
  int run(const std::vector<std::string>& args, std::string* out = nullptr) const {
    std::vector<std::string> argv{"python3", script_};
    argv.insert(argv.end(), args.begin(), args.end());
    int rc = run_program(argv, out_file_, 300);
    if (out) *out = read_file(out_file_);
    return rc;
  }
  // Writes `scenario` into the directory; true when the script succeeded.
  bool write(const std::string& scenario, const std::vector<std::string>& extra = {},
             std::string* out = nullptr) const {
    return run(with({"write", target_, scenario}, extra), out) == 0;
  }
  std::string check(const std::vector<std::string>& extra = {}) const {
    std::string out;
    run(with({"check", target_}, extra), &out);
    return out;
  }
  std::string list() const {
    std::string out;
    run({"list", target_}, &out);
    return out;
  }
  const std::string& script() const { return script_; }

 private:
  static std::vector<std::string> with(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  }
  std::string script_, target_, out_file_;
};

// True once `file` holds `text`; false after about ten seconds.
inline bool wait_for_text(const std::string& file, const std::string& text) {
  for (int i = 0; i < 1000; ++i) {
    if (read_file(file).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace ktr_test
