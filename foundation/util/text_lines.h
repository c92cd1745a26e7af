// Reading the lines of a configuration-style text file, one at a time, where
// a line too long for its caller is refused as a whole, so that its tail is
// never taken for a line of its own.
#pragma once

#include <string>

class kfile;

// TextLineReader: the lines of a text stream (text or binary mode). A line
// ends at LF, CR LF or a CR alone (so no name or path ever keeps a CR), a ^Z
// ends the text, and a NUL ends its line (the rest of that line is dropped,
// never read as a line). The reader keeps one character of look-ahead: read
// a file through one reader from start to end.
class TextLineReader {
 public:
  // `max_chars`: the longest line taken; a longer one is passed over whole.
  // `file` must outlive the reader.
  TextLineReader(kfile& file, int max_chars);
  TextLineReader(const TextLineReader&) = delete;
  TextLineReader& operator=(const TextLineReader&) = delete;

  // The next line into `line`: 1, 0 at the end of the text, -1 for a line
  // longer than max_chars (`line` then holds its first max_chars).
  int read(std::string& line);
  // The same into `buf` of `size` bytes (more than max_chars), terminated.
  int read(char* buf, int size);

 private:
  static constexpr int kNone = -2;
  int get();
  kfile& file_;
  int max_;
  int pending_ = kNone;
  bool ended_ = false;
  std::string line_;
};
