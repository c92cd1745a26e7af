// The PCBoard system files that the PCBoard message base and the PCBoard
// area importer both read, each read in one place: PCBOARD.DAT, the
// numbered lines of the board's set-up, and the conference list (the file
// that line 31 names, with ".@@@"), one record per conference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class kfile;

// The lines of PCBOARD.DAT by number.
class PcbDatLines {
 public:
  // PCBOARD.DAT is a few kilobytes; what lies past this much is not read.
  static constexpr size_t kMaxBytes = size_t(1) << 20;

  // Reads every line of the open file (stream or handle) to its end, at
  // most kMaxBytes. A line ends at LF, CR LF or a CR alone, a ^Z ends the
  // text and a NUL the text of its line. Each line counts as one however
  // long it is, so a long line never moves the numbers of the lines behind
  // it.
  void read(kfile& f);
  // Line n, counted from 1, without its leading and trailing characters of
  // code 32 or below and cut to 259 characters; "" past the last line.
  std::string line(size_t n) const;
  size_t count() const { return lines_.size(); }

 private:
  std::vector<std::string> lines_;
};

// One record of the conference list.
struct PcbConference {
  std::string name;           // at 0 (the field ends at 18); empty: no conference
  bool private_flag = false;  // byte 18
  bool echo_flag = false;     // byte 19
  std::string path;           // at 27 to the record's end: the message base; empty: none
  bool text_cut = false;      // the name or the path filled its field without an end
};

// The conference list: a 16-bit record length, then the records. The file
// may be open as a stream or as a handle.
class PcbConferenceList {
 public:
  // The shortest record that holds a path (at 27).
  static constexpr size_t kMinRecord = 28;

  enum class Status { ok, cut, short_records };
  // Reads the record length from the start of the open file: ok, cut when
  // the file holds no length, short_records when the length is below 28
  // (0 included), so that no path fits in a record.
  Status start(kfile& f);
  size_t record_length() const { return length_; }
  // Reads the next record: 1 for a whole one, 0 at the end of the file, -1
  // when the file ends inside it. Only after start() gave ok.
  int next(kfile& f, PcbConference& c);

 private:
  size_t length_ = 0;
  std::vector<unsigned char> buf_;
};
