/*
 * Runs outside commands while the program steps aside. Both forms of RunShellCommand build an
 * argument list and hand it to run_child, which releases the message area and the screen, waits
 * for the child and takes everything back in reverse order. The return value tells only whether
 * the command could be run; its exit status is kept in a shared variable for LastCommandStatus
 * until the next run.
 */
#include "services/shell_command.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "config/kestro_cfg.h"
#include "config/language.h"
#include "foundation/ui/kkbd.h"
#include "foundation/ui/kvid.h"
#include "foundation/util/klog.h"
#include "msgbase/kmb_area.h"
#include "platform/console_text.h"
#include "platform/process.h"
#include "services/event_sounds.h"
#include "services/main_windows.h"

namespace {

// Asked anew for each run, so the area current at that moment is the one suspended. While it is
// null, no area is touched.
kmb_area* (*g_current_area)() = nullptr;
int g_last_status = 0;

std::string env_value(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// The prompt variables the child sees.
std::vector<std::string> prompt_environment() {
  std::vector<std::string> env;
  if (!CFG || !CFG->shell_prompt || !LANG) return env;
  const std::string hint = (*LANG)[LANG_SHELL_EXIT_HINT];
  // The hint is put in front of the user's own prompt, so that prompt still shows. PS1 gets "$ "
  // when the variable is not set at all.
  env.push_back("PROMPT=" + hint + env_value("PROMPT"));
  const char* ps1 = std::getenv("PS1");
  env.push_back("PS1=" + hint + (ps1 ? ps1 : "$ "));
  return env;
}

// A null pointer counts as blank.
bool blank(const char* s) {
  for (; s && *s; ++s)
    if (*s != ' ' && *s != '\t') return false;
  return true;
}

// Everything around the run of the child: the area's files closed, the
// screen handed back, the text printed; afterwards all taken again.
int run_child(const std::vector<std::string>& argv, const char* text, int32_t clear_attr, int32_t cursor_flag,
              int32_t wait_mode, bool through_shell) {
  kmb_area* area = g_current_area ? g_current_area() : nullptr;
  // Only an area that is in use is suspended, and the flag makes sure that resume is called just
  // for an area suspended here.
  const bool suspended = area && area->refcount > 0;
  if (suspended) area->suspend();
  PlayEventSound(kEventShellOut);
  // The whole screen comes back as it was, whichever screen ran the
  // command: the area list, a menu, the reader.
  vid_save* saved = vid_save_box(-1, -1, -1, -1);
  // The clearing must follow the save, or the saved copy would be an empty screen.
  if (clear_attr) vid_clear(clear_attr);
  int32_t row = 0, col = 0;
  // The position is read before the screen layer is suspended, as the child may move the cursor.
  if (cursor_flag) vid_get_cursor(row, col);
  kvid.suspend(true);
  if (text && *text) {
    platform::write_console_text(text);
    platform::write_console_text("\n");
  }
  PlayEventSound(kEventWaitSound);
  int err = 0;
  int status = platform::run_process(argv, prompt_environment(), &err);
  g_last_status = status;
  int result = 0;
  // A shell reports 127 for a command not found and 126 for one it cannot execute. Without a shell
  // these numbers are the program's own exit status and count as a normal end.
  if (status < 0 || (through_shell && (status == 126 || status == 127))) {
    result = -1;
    LOG.printf("+ %s could not be run (%s).", argv[0].c_str(),
               status < 0 ? std::strerror(err) : (status == 127 ? "command not found" : "not executable"));
  } else if (status != 0) {
    // A failing command is logged, but the result stays 0.
    LOG.printf("+ %s ended with exit status %d.", argv[0].c_str(), status);
  }
  // Above 0 waits in every case, below 0 only when the command could not be run, and 0 not at all.
  // The wait comes before the screen is taken back, so the child's output can still be read.
  if (wait_mode > 0 || (wait_mode < 0 && result == -1)) platform::wait_plain_key();
  kvid.resume();
  ApplyScreenRowsSetting();
  if (cursor_flag) {
    vid_goto(row + 1, 0);
    vid_hide_cursor();
  }
  // If no copy of the screen could be made, clearing at least removes what the child left behind.
  if (saved)
    vid_restore_free(saved, -1, -1, -1, -1);
  else if (clear_attr)
    vid_clear(clear_attr);
  if (suspended) area->resume();
  // The time spent in the child must not count as time without a key.
  kbd_note_keytime();
  kbd_reset_idle();
  return result;
}

}  // namespace

int LastCommandStatus() { return g_last_status; }

void SetShellAreaSource(kmb_area* (*current)()) { g_current_area = current; }

std::string CommandInterpreter() {
  for (const char* v : {"COMSPEC", "SHELL"}) {
    const std::string s = env_value(v);
    // A variable that is set but blank is passed over like a missing one.
    if (!blank(s.c_str())) return s;
  }
  return "/bin/sh";
}

std::vector<std::string> CommandWords(const std::string& command) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < command.size()) {
    while (i < command.size() && static_cast<unsigned char>(command[i]) <= ' ') ++i;
    if (i >= command.size()) break;
    std::string w;
    while (i < command.size() && static_cast<unsigned char>(command[i]) > ' ') {
      const char c = command[i];
      if (c != '"' && c != '\'') {
        w += c;
        ++i;
        continue;
      }
      const size_t close = command.find(c, i + 1);
      const size_t end = close == std::string::npos ? command.size() : close;
      // Quoted text joins the word around it: ed "a b"c gives the words ed and a bc. An empty pair
      // of quotes yields an empty word, and an unclosed quote takes the rest of the command.
      w.append(command, i + 1, end - i - 1);
      i = close == std::string::npos ? end : close + 1;
    }
    words.push_back(w);
  }
  return words;
}

std::string ShellCommandLine(const char* command) {
  std::string c = command ? command : "";
  if (c.size() >= 2 && c[0] == '/' && (c[1] == 'c' || c[1] == 'C')) {
    size_t at = 2;
    while (at < c.size() && c[at] == ' ') ++at;
    // "/c dir" becomes " dir": the switch goes, because the caller passes "-c" itself.
    std::string line(1, ' ');
    line.append(c, at, std::string::npos);
    return line;
  }
  const size_t blank_at = c.find(' ');
  if (blank_at == std::string::npos) return c;
  size_t args = blank_at;
  while (args < c.size() && c[args] == ' ') ++args;
  // Only the blanks after the first word shrink to one; those between later arguments stay, so "ls
  // -l  x" gives "ls -l  x".
  return c.substr(0, blank_at) + " " + c.substr(args);
}

int RunShellCommand(const char* command, const char* text, int32_t clear_attr, int32_t cursor_flag,
                    int32_t swap_flag, int32_t wait_mode) {
  (void)swap_flag;
  std::vector<std::string> argv{CommandInterpreter()};
  // With a blank command the interpreter is started without "-c", which gives the user an
  // interactive shell.
  if (!blank(command)) {
    argv.push_back("-c");
    argv.push_back(ShellCommandLine(command));
  }
  return run_child(argv, text, clear_attr, cursor_flag, wait_mode, true);
}

int RunShellCommand(const std::vector<std::string>& argv, const char* text, int32_t clear_attr,
                    int32_t cursor_flag, int32_t swap_flag, int32_t wait_mode) {
  (void)swap_flag;
  // run_child reads argv[0] for its log lines, so an empty list is turned away before the screen
  // or the last status is touched.
  if (argv.empty()) return -1;
  return run_child(argv, text, clear_attr, cursor_flag, wait_mode, false);
}
