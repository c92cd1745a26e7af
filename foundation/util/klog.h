// KLog: the program's log file writer.
//
// The log can share one file with the logs of the mail tools around it, so it
// writes in one of five layouts (log_style). Every message starts with a level
// mark and a blank: '!' error or warning, '+' information or advice, ':'
// detail, '-' trace. From the first '!' message on, the formatted lines are
// also kept in memory (ten lines of at most 78 characters) so that the
// program can show them on the console after the screen is given back.
//
// One global instance, LOG, lives for the whole run; the program opens it
// once the configuration is known and the at-exit handlers may still write
// to it. Lines are captured even while no file is open.
#ifndef KTR_FOUNDATION_UTIL_KLOG_H_
#define KTR_FOUNDATION_UTIL_KLOG_H_

#include <cstdint>
#include <string>

#include "foundation/util/kfile.h"

// The layouts, by the numbers the configuration compiler gives the style
// names "FD", "MAX", "BINK", "QBBS" and "DB".
enum log_style : int32_t {
  LOG_STYLE_FD = 0,
  LOG_STYLE_MAX = 1,
  LOG_STYLE_BINK = 2,
  LOG_STYLE_QBBS = 3,
  LOG_STYLE_DB = 4,
};

class KLog {
 public:
  static constexpr int kCaptureLines = 10;   // lines kept for the console
  static constexpr int kCaptureWidth = 78;   // characters kept per line
  static constexpr int kMessageMax = 255;    // characters of one message

  // Closed, capture off.
  KLog();
  // Closes the file.
  ~KLog();
  KLog(const KLog&) = delete;
  KLog& operator=(const KLog&) = delete;

  // Opens `path` for appending as text with `share_mode` (platform::share_*)
  // and gives the stream a full buffer of `buffer_size`
  // bytes (0: unbuffered). On success runs set_names(program, id, style) and
  // returns the status of the most recent open that failed before (0 when
  // none did). On failure returns the error number and keeps it as that
  // status; the log stays closed. A log that is already open is closed first.
  int open(const char* path, const char* program, const char* id, int style,
           int32_t buffer_size, int share_mode);

  // Flushes and closes the file; harmless when it is not open.
  void close();

  // A null `program` keeps the old name; a null `id` keeps the old id, or
  // takes the program name when there is none; `style` -1 keeps the old
  // style (other values outside 0..4 are taken as 0). The header of the
  // layout is written again before the next line.
  void set_names(const char* program, const char* id, int style);

  // Formats one message (cut at 255 characters) and writes it as one line
  // of the current layout, preceded by the layout's header when it is due.
  // The first character of the message is the level mark, the second is
  // dropped. A message starting with '!' starts the capture.
  void printf(const char* format, ...) __attribute__((format(printf, 2, 3)));

  // Starts capturing lines when the capture is off.
  void start_capture();

  // True while the file is open.
  bool is_open() const;

  // The path given to the last successful open ("" before one).
  const std::string& path() const { return path_; }

  // The number of lines captured so far (also beyond kCaptureLines), or -1
  // while capture is off.
  int32_t capture_index() const { return capture_index_; }

  // Captured line `i` (0 <= i < min(capture_index(), kCaptureLines)); "" for
  // any other index.
  const char* capture_line(int i) const;

  int32_t style() const { return style_; }

 private:
  void write_text(const std::string& text);

  kfile file_;
  int32_t buffer_size_ = 0;
  int32_t style_ = LOG_STYLE_FD;
  std::string program_;
  std::string id_;
  bool has_program_ = false;
  bool has_id_ = false;
  int32_t lines_ = 0;          // since the names were set; 0: header due
  int32_t open_status_ = 0;    // of the most recent failed open
  char capture_[kCaptureLines][kCaptureWidth + 1] = {};
  int32_t capture_index_ = -1;
  std::string path_;
};

// The program's log, to which the allocator, the function tracker, the fatal
// exit and the drivers write.
extern KLog LOG;

#endif  // KTR_FOUNDATION_UTIL_KLOG_H_
