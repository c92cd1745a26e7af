#include "config/cfg_quote.h"

namespace {

bool has(const std::string& s, char c) { return s.find(c) != std::string::npos; }

}  // namespace

std::string ConfigWord(const std::string& text, bool always) {
  bool bare = !always && !text.empty();
  for (unsigned char c : text)
    if (c <= 32 || c == ';') bare = false;
  if (!text.empty() && (text[0] == '"' || text[0] == '\'' || text[0] == '(')) bare = false;
  // A bare word loses the commas it ends with.
  if (!text.empty() && text.back() == ',') bare = false;
  if (bare) return text;
  const bool ends_in_backslash = !text.empty() && text.back() == '\\';
  if (!has(text, '"') && !ends_in_backslash) return '"' + text + '"';
  if (!has(text, '\'') && !has(text, ';') && !ends_in_backslash) return '\'' + text + '\'';
  if (!has(text, ')') && !has(text, ';')) return '(' + text + ')';
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '\\';
    out += c;
  }
  return out + '"';
}
