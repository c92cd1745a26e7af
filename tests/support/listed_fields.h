// Reading what a fixture script printed (tests/support/fixture_script.h):
// "ok" or one line per fault from check, and from list lines of the form
// "kind key=value key=value ...", whose values may hold blanks.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace ktr_test {

struct ScriptOut {
  bool ok = false;  // a check that found nothing wrong
  std::string text;
  std::vector<std::string> lines;

  static ScriptOut of(const std::string& text) {
    ScriptOut r;
    r.text = text;
    r.ok = text == "ok\n";
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) r.lines.push_back(l);
    return r;
  }

  // The value of `key=` on the first line that begins with `prefix` and a
  // blank; a value ends where the next " name=" begins.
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

}  // namespace ktr_test
