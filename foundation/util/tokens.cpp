#include "foundation/util/tokens.h"

#include <cstring>

#include "foundation/util/crc.h"

namespace {

inline bool blank_or_ctl(char c) { return static_cast<unsigned char>(c) <= 32; }

char* skip_blanks(char* p) {
  while (*p && blank_or_ctl(*p)) ++p;
  return p;
}

// The end of a token that opened with `quote` at open: the next quote not
// preceded by a backslash, or the terminator.
char* closing_quote(char* open, char quote) {
  char* q = open + 1;
  while (*q && !(*q == quote && q[-1] != '\\')) ++q;
  return q;
}

// Ends the rest at the first ';' outside double quotes and cuts its trailing
// blanks.
void cut_comment(char* rest) {
  bool quoted = false;
  char* p = rest;
  for (; *p; ++p) {
    if (*p == '"' && !(p > rest && p[-1] == '\\')) quoted = !quoted;
    else if (*p == ';' && !quoted) {
      *p = '\0';
      break;
    }
  }
  size_t n = static_cast<size_t>(p - rest);
  while (n > 0 && blank_or_ctl(rest[n - 1])) --n;
  rest[n] = '\0';
}

}  // namespace

void get_keyval_token(char*& token, char*& cursor, bool split) {
  char* p = skip_blanks(cursor);
  char* stop;
  const char first = *p;
  if (first == '"' || first == '\'' || first == '(') {
    token = p + 1;
    if (first == '(') {
      stop = p + 1;
      while (*stop && *stop != ')') ++stop;
    } else {
      stop = closing_quote(p, first);
    }
    if (*stop) *stop++ = '\0';
    p = stop;
  } else {
    token = p;
    stop = p;
    while (*stop && !blank_or_ctl(*stop) && !(split && *stop == '=')) ++stop;
    if (*stop) {
      // Commas that only separate this token from the next are not part of it.
      for (char* c = stop; c > token && c[-1] == ','; --c) c[-1] = '\0';
      *stop++ = '\0';
    }
    p = stop;
  }
  p = skip_blanks(p);
  if (split && *p == '=') p = skip_blanks(p + 1);
  cut_comment(p);
  cursor = p;
}

void get_token(char*& token, char*& cursor) { get_keyval_token(token, cursor, false); }

uint16_t get_token_crc(char*& token, char*& cursor) {
  get_token(token, cursor);
  return keyword_hash(token);
}
