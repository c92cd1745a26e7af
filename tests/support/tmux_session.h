// A program run in a real terminal for a test: a private tmux server on a
// socket in a scratch directory of its own, one pane of a given size, keys
// sent with send-keys and the screen read back with capture-pane.
//
// The session sets everything the program inside needs (TERM, a UTF-8 or
// other locale) and never relies on the caller's environment: tests run
// without a terminal, without TERM and with stdin closed. The server is
// killed and its socket and directory removed when the object goes.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace ktr_test {

class TmuxSession {
 public:
  TmuxSession() {
    // A short fixed base: a socket path must stay under about 100 bytes.
    std::string tmpl = "/tmp/ktr-tmux-XXXXXX";
    if (::mkdtemp(tmpl.data()) != nullptr) dir_ = tmpl;
  }
  // Starts `command` (a shell command line) at once; see start().
  explicit TmuxSession(const std::string& command) : TmuxSession() { start(command); }
  ~TmuxSession() {
    if (started_) run("kill-server");
    std::error_code ec;
    if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
  }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  // Whether tmux is there to run a session at all.
  static bool available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

  // Starts `command` in a detached session of cols x rows, with TERM for
  // tmux and the locale given (C.UTF-8 for box characters as Unicode).
  // False when the server or the session could not be started.
  bool start(const std::string& command, const std::string& locale = "C.UTF-8", int cols = 80,
             int rows = 25) {
    if (dir_.empty() || started_) return false;
    std::string env = "env LANG=" + locale + " LC_ALL=" + locale + " TERM=tmux-256color ";
    started_ = true;
    ok_ = run("new-session -d -s t -x " + std::to_string(cols) + " -y " + std::to_string(rows) + " " +
              quote(env + command)) == 0;
    if (ok_) run("set-option -g escape-time 0");
    return ok_;
  }
  bool ok() const { return ok_; }

  // A tmux command on this server; its exit status. Output is dropped.
  int run(const std::string& args) const { return std::system((tmux() + args + " >/dev/null 2>&1").c_str()); }
  // A tmux command on this server; what it printed.
  std::string output(const std::string& args) const {
    std::string out;
    if (FILE* p = ::popen((tmux() + args + " 2>/dev/null </dev/null").c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      ::pclose(p);
    }
    return out;
  }

  // Key names as tmux knows them ("Down", "Enter", "Escape", "IC", "F2",
  // several separated by blanks), then a pause of settle_ms so that the
  // program has read them before the next keys (an Esc followed at once by
  // another key would read as Alt and that key).
  void keys(const std::string& names, int settle_ms = 150) const {
    run("send-keys -t t " + names);
    pause(settle_ms);
  }
  // Text typed as it stands.
  void type(const std::string& text, int settle_ms = 150) const {
    run("send-keys -t t -l " + quote(text));
    pause(settle_ms);
  }

  // The pane as text (UTF-8), with colour escapes when asked.
  std::string capture(bool escapes = false) const {
    return output(std::string("capture-pane -p -t t") + (escapes ? " -e" : ""));
  }
  // The pane's text, one string per row.
  std::vector<std::string> screen() const {
    std::vector<std::string> rows;
    std::istringstream in(capture());
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
  }
  // A tmux format expanded for the pane ("#{cursor_x}").
  std::string display(const std::string& format) const {
    std::string s = output("display -p -t t " + quote(format));
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }
  // The cursor as "row,col".
  std::string cursor() const { return display("#{cursor_y},#{cursor_x}"); }

  // Waits until the pane shows `text`; false after ten seconds (a loaded
  // machine running sanitized builds in parallel starts programs slowly).
  bool wait_for(const std::string& text) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    do {
      if (capture().find(text) != std::string::npos) return true;
      pause(20);
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
  }

  // `s` quoted for the shell.
  static std::string quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
      if (c == '\'')
        q += "'\\''";
      else
        q += c;
    }
    return q + "'";
  }

 private:
  std::string tmux() const { return "tmux -S " + quote(dir_ + "/socket") + " -u -f /dev/null "; }
  static void pause(int ms) {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  }

  std::string dir_;
  bool started_ = false;
  bool ok_ = false;
};

// Asks `done` again and again until it holds; false when it still does not
// after `seconds`. For the states of a pane or a program that come when
// they come: a loaded machine delivers them late, a fixed pause would guess.
template <class Done>
bool wait_until(Done done, int seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  do {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// Waits up to `seconds` for a helper's result file, a line ending in a
// newline, and returns its contents ("" when it never came).
inline std::string wait_for_file(const std::string& path, int seconds = 10) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream in(path);
    if (in) {
      std::stringstream ss;
      ss << in.rdbuf();
      std::string s = ss.str();
      if (!s.empty() && s.back() == '\n') return s;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return "";
}

// The exit status a pane's command wrote into `path` with "echo rc=$?";
// -1 when it did not end within `seconds`.
inline int wait_exit_status(const std::string& path, int seconds = 20) {
  const std::string s = wait_for_file(path, seconds);
  return s.size() > 3 ? std::atoi(s.c_str() + 3) : -1;
}

// The path of a helper program built beside the tests.
inline std::string helper_path(const char* name) {
  const char* dir = std::getenv("KTR_BINARY_DIR");
  return std::string(dir ? dir : KTR_BINARY_DIR) + "/" + name;
}

// The screen column at which `text` starts on a captured row (UTF-8: a box
// character takes several bytes but one column); -1 when absent.
inline int column_of(const std::string& row, const std::string& text) {
  size_t at = row.find(text);
  if (at == std::string::npos) return -1;
  int col = 0;
  for (size_t i = 0; i < at; ++i)
    if ((static_cast<unsigned char>(row[i]) & 0xC0) != 0x80) ++col;
  return col;
}

}  // namespace ktr_test
