// What the tests of drivers whose formats only our own fixture scripts know
// share: running a script's write, check and list commands over a scratch
// directory and reading back what it printed, and a retry prompt that
// records what it was asked and gives up after a set number of attempts.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"
#include "tests/support/process.h"

namespace ktr_test {

// The output of a script's check or list: its lines and its verdict.
struct ScriptOut {
  bool ok = false;
  std::string text;
  std::vector<std::string> lines;

  // The value of `key=` on the first line that begins with `prefix` and a
  // blank; a value ends where the next " name=" begins (values may hold
  // blanks).
  std::string field(const std::string& prefix, const std::string& key) const {
    for (const std::string& l : lines) {
      if (l.rfind(prefix + " ", 0) != 0) continue;
      size_t at = l.find(" " + key + "=");
      if (at == std::string::npos) return "";
      at += key.size() + 2;
      size_t end = at;
      for (; end < l.size(); ++end) {
        if (l[end] != ' ') continue;
        size_t k = end + 1;
        while (k < l.size() && l[k] >= 'a' && l[k] <= 'z') ++k;
        if (k > end + 1 && k < l.size() && l[k] == '=') break;
      }
      return l.substr(at, end - at);
    }
    return "";
  }
  // Every line that begins with `prefix`.
  std::vector<std::string> starting(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
  }
};

// Runs `python3 script cmd dir extra...` with its output in `dir`/<cmd>.out.
inline ScriptOut run_fixture_script(const std::string& script, const std::string& cmd,
                                    const std::string& dir, const std::vector<std::string>& extra = {}) {
  std::vector<std::string> argv = {"python3", script, cmd, dir};
  argv.insert(argv.end(), extra.begin(), extra.end());
  const std::string out = dir + "/" + cmd + ".out";
  ScriptOut r;
  r.ok = run_program(argv, out) == 0;
  r.text = read_file(out);
  std::istringstream in(r.text);
  for (std::string l; std::getline(in, l);) r.lines.push_back(l);
  return r;
}

// The retry prompt of these tests: counts the attempts and their kinds, and
// answers "retry" for the first `g_retry_give_up_after` of a loop.
inline int g_retry_give_up_after = 0;  // 0: give up at once
inline int g_retry_attempts = 0;
inline std::vector<int> g_retry_kinds;

inline int record_retry(uint32_t attempt, int kind, const char*) {
  if (attempt == 0) return 1;
  ++g_retry_attempts;
  g_retry_kinds.push_back(kind);
  return int(attempt) <= g_retry_give_up_after ? 1 : 0;
}

inline void reset_retry_record(int give_up_after = 0) {
  g_retry_give_up_after = give_up_after;
  g_retry_attempts = 0;
  g_retry_kinds.clear();
}

}  // namespace ktr_test
