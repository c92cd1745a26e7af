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
// blanks. Every token of a line runs this over the rest behind it, so it
// jumps from one quote or ';' to the next rather than looking at each
// character (a node list can make the rest long).
void cut_comment(char* rest) {
  bool quoted = false;
  char* p = rest;
  for (;;) {
    char* hit = quoted ? std::strchr(p, '"') : std::strpbrk(p, "\";");
    if (!hit) {
      p += std::strlen(p);
      break;
    }
    p = hit;
    if (*p == ';') {
      *p = '\0';
      break;
    }
    if (!(p > rest && p[-1] == '\\')) quoted = !quoted;
    ++p;
  }
  size_t n = static_cast<size_t>(p - rest);
  while (n > 0 && blank_or_ctl(rest[n - 1])) --n;
  rest[n] = '\0';
}

// The token at cursor; the rest begins behind it and its blanks (and, with
// `split`, an '=' and the blanks behind that).
void take_token(char*& token, char*& cursor, bool split) {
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
  cursor = p;
}

}  // namespace

void get_keyval_token(char*& token, char*& cursor, bool split) {
  take_token(token, cursor, split);
  cut_comment(cursor);
}

void get_token_in_cut_rest(char*& token, char*& cursor) { take_token(token, cursor, false); }

void get_token(char*& token, char*& cursor) { get_keyval_token(token, cursor, false); }

uint16_t get_token_crc(char*& token, char*& cursor) {
  get_token(token, cursor);
  return keyword_hash(token);
}
