// What every posting test needs beside the text model's environment: the
// program's identity texts (version, title, product id) that start-up
// builds and the tearline, PID and tokens show.
#pragma once

#include <unistd.h>

#include <string>
#include <vector>

#include "config/key_bindings.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kwin.h"
#include "reader/reader_loop.h"
#include "services/build_info.h"
#include "tests/message/message_test_env.h"

namespace ktr_test {

class ComposeEnv : public ReaderEnv {
 public:
  ComposeEnv() { BuildTexts(); }
};

// The headless screen a test drives the editor or a whole posting on: the
// default keys, an empty key queue and the reader's views. Keys that do not
// lead where a test expects leave a screen waiting for ever (the headless
// keyboard offers Esc): such a run ends soon, by the alarm.
inline void OpenPostingScreen() {
  ReadKeys(0, 1);
  BuildTexts();
  kbd_clear_stuffed();
  kkbd.quit = 0;
  alarm(120);
  OpenReaderViews();
}

// The lines of a stored text (ended by CR; the last one may lack it).
inline std::vector<std::string> lines_of(const std::string& raw) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < raw.size()) {
    size_t e = raw.find('\r', at);
    if (e == std::string::npos) e = raw.size();
    out.push_back(raw.substr(at, e - at));
    at = e + 1;
  }
  return out;
}

// The first line of a stored text that starts with `prefix`, or "".
inline std::string line_starting(const std::string& raw, const std::string& prefix) {
  for (const std::string& l : lines_of(raw))
    if (l.rfind(prefix, 0) == 0) return l;
  return "";
}

inline void ClosePostingScreen() {
  alarm(0);
  CloseReaderViews();
  kbd_clear_stuffed();
  kkbd.quit = 0;
  win_close_all();
}

}  // namespace ktr_test
