/*
 * Splits a character stream into lines: read collects what get delivers, and get serves the one
 * character put back before it reads the file. Once the end has been met, ended_ makes each
 * further get return EOF.
 */
#include "foundation/util/text_lines.h"

#include <cstdio>
#include <cstring>

#include "foundation/util/kfile.h"

TextLineReader::TextLineReader(kfile& file, int max_chars) : file_(file), max_(max_chars) {}

int TextLineReader::get() {
  if (pending_ != kNone) {
    int c = pending_;
    pending_ = kNone;
    return c;
  }
  if (ended_) return EOF;
  int c = file_.fgetc();
  if (c == EOF || c == 0x1A) {  // a ^Z ends a DOS text
    ended_ = true;
    return EOF;
  }
  return c;
}

int TextLineReader::read(std::string& line) {
  line.clear();
  int c = get();
  if (c == EOF) return 0;
  bool too_long = false;
  bool nul = false;
  for (; c != EOF; c = get()) {
    if (c == '\n') break;
    if (c == '\r') {
      // CR LF, or a CR alone: both end the line.
      int next = get();
      // In "ab\rcd" the 'c' already belongs to the next line, so it waits for the next get.
      if (next != '\n' && next != EOF) pending_ = next;
      break;
    }
    if (c == '\0') nul = true;  // the rest of the line is dropped
    if (nul) continue;
    // Reading goes on to the line end without storing, so the next call starts on a fresh line.
    if (static_cast<int>(line.size()) >= max_) {
      too_long = true;
      continue;
    }
    line += static_cast<char>(c);
  }
  return too_long ? -1 : 1;
}

int TextLineReader::read(char* buf, int size) {
  const int got = read(line_);
  const size_t n = std::min(line_.size(), static_cast<size_t>(size - 1));
  std::memcpy(buf, line_.data(), n);
  buf[n] = '\0';
  return got;
}
