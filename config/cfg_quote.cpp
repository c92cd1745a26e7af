/*
 * Wraps a text in the first form whose delimiters don't clash with it, trying bare, double quotes,
 * single quotes and parentheses in turn, with escaped double quotes as the last resort.
 */
#include "config/cfg_quote.h"

namespace {

bool has(const std::string& s, char c) { return s.find(c) != std::string::npos; }

}  // namespace

bool ConfigWordIsBare(const std::string& text) {
  if (text.empty()) return false;
  for (unsigned char c : text)
    if (c <= 32 || c == ';') return false;
  if (text[0] == '"' || text[0] == '\'' || text[0] == '(') return false;
  // A bare word loses the commas it ends with.
  return text.back() != ',';
}

std::string ConfigWord(const std::string& text, bool always) {
  if (!always && ConfigWordIsBare(text)) return text;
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
