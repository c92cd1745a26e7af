/*
 * Turns start-up arguments into settings, and keystroke texts into queued keys. ParseCommandLine
 * feeds the tokens of the environment value and then the program's arguments to ParseOption, which
 * either changes a field of the shared OPTIONS or adds the token to its keystroke text. Because
 * the arguments come last, they win over the environment where both set the same field.
 * StackKeystrokes is a separate, later step that translates such a text into key codes, so nothing
 * reaches the keyboard queue while options are being parsed.
 */
#include "services/options.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "config/cfg_paths.h"
#include "config/keyword_args.h"
#include "foundation/ui/kkbd.h"
#include "foundation/util/tokens.h"

StartOptions OPTIONS;

namespace {

constexpr size_t kTokenMax = 255;
constexpr size_t kKeystrokeMax = 79;

bool begins_with_minus(const std::string& v) { return !v.empty() && v[0] == '-'; }

void add_keystrokes(const char* token) {
  std::string& k = OPTIONS.keystrokes;
  // The blank keeps tokens apart for StackKeystrokes, where a number or "@" swallows everything up
  // to the next blank. It counts towards the limit, and text past the limit is dropped, even in
  // the middle of a token.
  k += token;
  k += ' ';
  if (k.size() > kKeystrokeMax) k.resize(kKeystrokeMax);
}


}  // namespace

void ParseOption(const char* token) {
  if (!token || !*token) return;
  std::string buf(token);
  if (buf.size() > kTokenMax) buf.resize(kTokenMax);
  // A leading '/' is ambiguous, so IsOptionWord decides; a token such as a path then counts as
  // keystrokes.
  if (buf[0] != '-' && !(buf[0] == '/' && IsOptionWord(buf.c_str()))) {
    add_keystrokes(buf.c_str());
    return;
  }
  // The word ends at the first character below '!' or at '='.
  std::string scratch = buf;
  // The tokenizer gets a writable copy, past the option character, so that `buf` stays whole for
  // the search for '=' below.
  char* cursor = scratch.data() + 1;
  char* word = nullptr;
  get_keyval_token(word, cursor, true);
  const std::string w = word ? word : "";
  if (w.empty()) return;
  const size_t eq = buf.find('=', 1);
  // The '=' counts only when it directly follows the word: in "-INSTALL=/x" the word has 7
  // characters and the '=' is at index 8. Without one the value is the rest of the word, so "-T60"
  // and "-T=60" both give "60".
  const bool has_value = eq != std::string::npos && eq <= static_cast<size_t>(1 + w.size());
  const std::string value = has_value ? buf.substr(eq + 1) : w.substr(1);
  const char second = w.size() > 1 ? static_cast<char>(std::toupper(static_cast<unsigned char>(w[1]))) : '\0';

  switch (std::toupper(static_cast<unsigned char>(w[0]))) {
    case '?':
    case 'H':
      OPTIONS.help = 1;
      break;
    case 'C':
      OPTIONS.config_path = value.substr(0, 259);
      break;
    case 'D':
      // A value that begins with '-' reverses a switch: "-D" stores 0 and "-D-" stores 1. For the
      // other switches tested this way, the plain form stores 1 and the minus form 0.
      OPTIONS.old_keywords = begins_with_minus(value) ? 1 : 0;
      break;
    case 'E':
      OPTIONS.start_echoid = value.substr(0, 80);
      break;
    case 'F':
      OPTIONS.force = begins_with_minus(value) ? 0 : 1;
      // "-FF" has the value "F", which first sets 1, and the second letter then raises it to 2.
      if (second == 'F') ++OPTIONS.force;
      break;
    case 'I':
      // The "I" words are compared whole, so an abbreviation such as "-INST" does nothing.
      if (CfgEqualNoCase(w.c_str(), "INSTALL")) {
        OPTIONS.install = 1;
        OPTIONS.force = 1;
        if (has_value) {
          // Cutting at 258 leaves room for the added '/', which keeps the path within 259
          // characters. An empty path stays empty and does not turn into the root directory.
          OPTIONS.install_path = value.substr(0, 258);
          if (!OPTIONS.install_path.empty() && OPTIONS.install_path.back() != '/' &&
              OPTIONS.install_path.back() != '\\')
            OPTIONS.install_path += '/';
        }
      } else if (CfgEqualNoCase(w.c_str(), "IMPORTSOUP")) {
        OPTIONS.import_soup = 1;
      }
      break;
    case 'M':
      OPTIONS.mute = begins_with_minus(value) ? 0 : 1;
      break;
    case 'N':
      OPTIONS.no_share = 1;
      break;
    case 'Q':
      OPTIONS.quiet = 1;
      break;
    case 'S':
      OPTIONS.sort_spec = value.substr(0, 19);
      break;
    case 'T':
      // Text that is no number gives 0, which differs from the -1 of an option not given.
      OPTIONS.timeout = std::atoi(value.c_str());
      break;
    case 'V':
      OPTIONS.quiet = 0;
      // Both fields are written each time, so a later "-V" takes back an earlier "-VV".
      OPTIONS.very_verbose = second == 'V' ? 1 : 0;
      break;
    case 'W':
      OPTIONS.write_areas = begins_with_minus(value) ? 0 : 1;
      break;
    case 'X':
      OPTIONS.trace = begins_with_minus(value) ? 0 : 1;
      break;
    case 'Y':
      OPTIONS.heavy = begins_with_minus(value) ? 0 : 1;
      break;
    case 'Z':
      OPTIONS.ring_size = std::atoi(value.c_str());
      break;
    default:
      break;
  }
}

void ParseCommandLine(const char* ktrcmd, int argc, const char* const* argv) {
  if (ktrcmd && *ktrcmd) {
    std::string v(ktrcmd);
    if (v.size() > kTokenMax) v.resize(kTokenMax);
    size_t i = 0;
    while (i < v.size()) {
      while (i < v.size() && static_cast<unsigned char>(v[i]) < '!') ++i;
      size_t start = i;
      while (i < v.size() && static_cast<unsigned char>(v[i]) >= '!') ++i;
      // Tokens are split at blanks even inside quotes. Keystroke tokens are joined again with one
      // blank each, so a longer run of blanks shrinks to one.
      if (i > start) ParseOption(v.substr(start, i - start).c_str());
    }
  }
  bool internal_editor = false;
  if (argc > 0 && argv[0] && CfgContainsNoCase(argv[0], "DBEDIT.EXE")) {
    for (int i = 1; i < argc; ++i)
      if (argv[i] && CfgContainsNoCase(argv[i], "INTERNAL")) internal_editor = true;
  }
  // Only the arguments are passed over here; options from the environment value have already taken
  // effect.
  if (internal_editor) return;
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    std::string a(argv[i]);
    if (a.size() > kTokenMax) a.resize(kTokenMax);
    ParseOption(a.c_str());
  }
}

std::string UsageText(const std::string& version_text) {
  static const char* const kLines[] = {
      "Commandline syntax: KTR2 [-options] [keystacking]",
      "",
      "-C<configfile>  Use a different configuration file.",
      "-D              Disable old obsolete configuration keywords.",
      "-E<echoid>      Start directly in the specified mail area.",
      "-F  or  -FF     Force recompile of most (or all with -FF) configuration files.",
      "-INSTALL[=path] Start the quick install procedure. Look in path, if given.",
      "-IMPORTSOUP     Import SOUP packets during startup.",
      "-M              Mute sounds. Disables all noises in Kestro.",
      "-N              Disable share-compatible file opens during startup.",
      "-S<sortspec>    Sorts all mail areas according to the sort specs.",
      "-T<seconds>     Set a timeout value. Kestro will auto-exit after timeout.",
      "-V  or  -VV     Verbose or Very verbose (-VV) config compile. Use -VV to debug.",
      "-W              Write a KESTAREA.INC file with AREADEF's of all mail areas.",
      "-X,  -Y,  -Z    Reserved for debugging purposes.",
      "",
      "Any non-option parameter is stuffed into the keyboard buffer.",
      "",
  };
  char first[128];
  char title[96];
  std::snprintf(title, sizeof title, "%s %s, Mail Editor.", "Kestro/2", version_text.c_str());
  // The title is padded to at least 41 columns; a longer one is kept as it is.
  std::snprintf(first, sizeof first, "%-41s", title);
  std::string out = first;
  out += '\n';
  out += std::string(79, '-');
  out += "\n\n";
  for (const char* l : kLines) {
    out += l;
    out += '\n';
  }
  return out;
}

void StuffChar(uint8_t c) { kbd_stuff(static_cast<kkey>((kbd_scancode(c) << 8) | c)); }

void StackKeystrokes(const char* text) {
  if (!text) return;
  const char* p = text;
  auto skip_to_blank = [&p] {
    while (*p && *p != ' ' && *p != '\t') ++p;
  };
  while (*p) {
    const unsigned char c = static_cast<unsigned char>(*p);
    if (c == ' ' || c == '\t') {
      ++p;
    } else if (c == '!') {
      // Both queues are emptied, so keys stacked earlier from this same text are lost as well.
      kbd_flush();
      kbd_clear_stuffed();
      ++p;
    } else if (c == '"' || c == '\'') {
      ++p;
      while (*p && static_cast<unsigned char>(*p) != c) StuffChar(static_cast<uint8_t>(*p++));
      // Steps over the closing quote; an unclosed run has already stopped at the end of the text.
      if (*p) ++p;
    } else if (std::isdigit(c)) {
      // Only the low 16 bits are kept, so 65537 stacks the code 1.
      kbd_stuff(static_cast<kkey>(std::strtoul(p, nullptr, 10) & 0xFFFF));
      skip_to_blank();
    } else if (c == '@') {
      ++p;
      // A number of 0 counts as no number: "@0" goes on to give the scan code of the character
      // '0', while "@30" gives 0x1E00.
      const unsigned long n = std::isdigit(static_cast<unsigned char>(*p)) ? std::strtoul(p, nullptr, 10) : 0;
      if (n != 0) {
        kbd_stuff(static_cast<kkey>((n & 0xFF) << 8));
      } else if (*p) {
        kbd_stuff(static_cast<kkey>(kbd_scancode(static_cast<uint8_t>(*p)) << 8));
      }
      skip_to_blank();
    } else if (c == '^' || c == '~') {
      ++p;
      if (!*p) break;
      // '^A' gives 65 - 64 = 1. Only one character is consumed, so "^A^B" stacks two keys without
      // a blank between them.
      const int key = std::toupper(static_cast<unsigned char>(*p)) - 64;
      ++p;
      if (key != 0) kbd_stuff(static_cast<kkey>(key & 0xFFFF));
    } else {
      StuffChar(c);
      ++p;
    }
  }
}
