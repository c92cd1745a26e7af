/*
 * Writes log lines to an append-mode file, laid out in one of several styles with a time stamp.
 * open() closes the previous log, opens the new one, sets its buffering and ends with set_names(),
 * which resets lines_ so that the next printf() puts a header first. printf() passes header and
 * line to write_text(), which does nothing without an open file. Once capture is on, lines are
 * also kept in memory for capture_line() until the table is full.
 */
#include "foundation/util/klog.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "foundation/util/dates.h"

KLog LOG;

namespace {

// The local time of the call, broken down.
std::tm local_now() { return unix_to_tm(unix_now()); }

// Day and month names follow the language's overrides.
std::string time_text(const char* format, const std::tm& t) {
  char buf[64];
  format_time(buf, sizeof buf, format, t);
  return buf;
}

// Declared apart from the definition because GCC takes an attribute behind the parameter list just
// on a declaration; it lets the compiler check the arguments against the format.
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string formatted(const char* format, ...) {
  char buf[512];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n < 0) return std::string();
  // vsnprintf() returns the length the whole text would have had: 600 means that 511 characters
  // are in buf.
  const size_t len = static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1;
  return std::string(buf, len);
}

}  // namespace

KLog::KLog() = default;

KLog::~KLog() { close(); }

int KLog::open(const char* path, const char* program, const char* id, int style,
               int32_t buffer_size, int share_mode) {
  close();
  if (!path || !file_.fopen(path, "at", share_mode)) {
    open_status_ = path ? file_.status() : EINVAL;
    // A failed open must not return 0, which callers would read as success.
    if (open_status_ == 0) open_status_ = EIO;
    return open_status_;
  }
  // Buffering has to be set before the first write to the stream. With a size, lines may wait in
  // memory until the buffer fills or the log is closed; otherwise each write goes out at once.
  if (buffer_size > 0) {
    file_.setvbuf(nullptr, _IOFBF, static_cast<size_t>(buffer_size));
  } else {
    file_.setvbuf(nullptr, _IONBF, 0);
  }
  buffer_size_ = buffer_size;
  path_ = path;
  set_names(program, id, style);
  return open_status_;
}

void KLog::close() {
  if (file_.isopen()) file_.close();
}

bool KLog::is_open() const { return file_.stream() != nullptr; }

void KLog::set_names(const char* program, const char* id, int style) {
  if (program) {
    program_ = program;
    has_program_ = true;
  }
  // The id falls back on the first program name and then stays: "A" and later "B", both given
  // without an id, leave program B with id A.
  if (id) {
    id_ = id;
    has_id_ = true;
  } else if (!has_id_ && has_program_) {
    id_ = program_;
    has_id_ = true;
  }
  if (style != -1) style_ = (style >= LOG_STYLE_FD && style <= LOG_STYLE_DB) ? style : LOG_STYLE_FD;
  lines_ = 0;
}

void KLog::start_capture() {
  if (capture_index_ == -1) capture_index_ = 0;
}

const char* KLog::capture_line(int i) const {
  // The index goes on counting when the table is full, so both upper bounds are needed.
  if (i < 0 || i >= kCaptureLines || i >= capture_index_) return "";
  return capture_[i];
}

void KLog::write_text(const std::string& text) {
  if (!is_open()) return;
  // A log that cannot be written has nowhere to say so.
  (void)file_.fwrite(text.data(), 1, text.size());
}

void KLog::printf(const char* format, ...) {
  // Taken once, so the header and the line below it show the same time.
  const std::tm now = local_now();
  const char* prog = program_.c_str();
  const char* id = id_.c_str();

  if (lines_ == 0) {
    std::string header;
    switch (style_) {
      case LOG_STYLE_MAX:
        // "%4.4s" pads or cuts the id to four columns: "AB" gets two blanks in front, "ABCDEF"
        // becomes "ABCD".
        header = formatted("\n+ %s %4.4s Begin, %s\n", time_text("%d %b %H:%M:%S", now).c_str(), id,
                           prog);
        break;
      case LOG_STYLE_BINK:
        header = formatted("\n> %s %4.4s %s\n", time_text("%d-%b %H:%M:%S", now).c_str(), id, prog);
        break;
      case LOG_STYLE_QBBS: {
        std::string stamp = time_text("%d-%b-%y %H:%M", now);
        header = formatted("\n%s  **************************************************\n%s  %s\n",
                           stamp.c_str(), stamp.c_str(), prog);
        break;
      }
      case LOG_STYLE_DB:
        header = formatted("\n%s  %s\n", time_text("%m/%d/%y %H:%M", now).c_str(), prog);
        break;
      default:
        header = formatted("\n----------  %s, %s\n", time_text("%a %d %b %y", now).c_str(), prog);
        break;
    }
    write_text(header);
  }

  char message[kMessageMax + 1];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(message, sizeof message, format, ap);
  va_end(ap);
  if (n < 0) message[0] = '\0';

  // Comes before the line is built, so the '!' message that turns capture on is itself captured.
  if (message[0] == '!') start_capture();
  const char mark = message[0] ? message[0] : ' ';
  // The mark and the blank behind it are not part of the text; a message
  // shorter than that has no text.
  const char* text = (message[0] && message[1]) ? message + 2 : "";

  std::string line;
  switch (style_) {
    case LOG_STYLE_MAX:
      line = formatted("%c %s %4.4s ", mark, time_text("%d %b %H:%M:%S", now).c_str(), id);
      break;
    case LOG_STYLE_BINK:
      line = formatted("%c %s %4.4s ", mark, time_text("%d-%b %H:%M:%S", now).c_str(), id);
      break;
    case LOG_STYLE_QBBS:
      line = time_text("%d-%b-%y %H:%M", now) + "  ";
      break;
    case LOG_STYLE_DB:
      line = time_text("%m/%d/%y %H:%M", now) + "  ";
      break;
    default:
      line = formatted("%c %s  ", mark, time_text("%H:%M:%S", now).c_str());
      break;
  }
  // Appended outside formatted(), so the 511-character limit there applies to the prefix and not
  // to the message.
  line += text;
  write_text(line + "\n");
  ++lines_;

  if (capture_index_ >= 0) {
    if (capture_index_ < kCaptureLines) {
      std::snprintf(capture_[capture_index_], sizeof capture_[0], "%s", line.c_str());
    }
    ++capture_index_;
  }
}
