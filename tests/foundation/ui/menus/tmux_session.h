// A helper program run in a real terminal: a private tmux server (its own
// socket, killed when the session object goes), one 80 x 25 pane, keys sent
// with send-keys and the screen read back with capture-pane.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

class TmuxSession {
 public:
  // Starts `command` (a shell command line) in a detached session.
  explicit TmuxSession(const std::string& command) {
    static int counter = 0;
    socket_ = "ktr-ui-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    ok_ = run("tmux -L " + socket_ + " -f /dev/null new-session -d -x 80 -y 25 " +
              quote("env LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=tmux-256color " + command)) == 0;
    if (ok_) run("tmux -L " + socket_ + " set-option -g escape-time 0");
  }
  ~TmuxSession() { run("tmux -L " + socket_ + " kill-server 2>/dev/null"); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool ok() const { return ok_; }

  // Key names as tmux knows them ("Down", "Enter", "Escape", "IC", "F2")
  // or, with literal, text typed as it stands.
  void keys(const std::string& names, bool literal = false) {
    run("tmux -L " + socket_ + " send-keys -t 0 " + (literal ? "-l " + quote(names) : names));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }

  // The pane's text, one string per row (UTF-8).
  std::vector<std::string> screen() {
    std::string out = capture("tmux -L " + socket_ + " capture-pane -p -t 0");
    std::vector<std::string> rows;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) rows.push_back(line);
    return rows;
  }

  std::string cursor() {
    std::string s = capture("tmux -L " + socket_ + " display -p -t 0 '#{cursor_y},#{cursor_x}'");
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
  }

  // Waits until some row holds `text`; false after about five seconds.
  bool wait_for(const std::string& text) {
    for (int i = 0; i < 100; ++i) {
      for (const std::string& r : screen())
        if (r.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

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
  static int run(const std::string& cmd) { return std::system(cmd.c_str()); }
  static std::string capture(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
      pclose(p);
    }
    return out;
  }

  std::string socket_;
  bool ok_ = false;
};

// Waits up to about five seconds for a helper's result file and returns its
// contents ("" when it never came).
inline std::string wait_for_file(const std::string& path) {
  for (int i = 0; i < 100; ++i) {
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

inline std::string helper_path(const char* name) {
  const char* dir = std::getenv("KTR_BINARY_DIR");
  return std::string(dir ? dir : KTR_BINARY_DIR) + "/" + name;
}
