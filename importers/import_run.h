// ImportRun: the conventions every area-file importer follows, built once.
// An importer makes one ImportRun from the argument text of its AREAFILE
// line and goes through it for each step; it then only decodes the other
// program's records (through ForeignRecord, importers/foreign_record.h, for
// binary files, or TextLines for text) and fills area definitions.
//
//  1. Arguments: the text is kept unchanged for the dependency test and
//     split at blanks and tabs. A word is a switch when IsOptionWord says so
//     ('-' in front, or '/' in front with no further '/' and no such file),
//     so a Linux path is never taken for one. has_switch() finds the ones an
//     importer understands; the others are passed over.
//  2. Directory: directory() gives the first word that is no switch, else
//     the first of the importer's environment variables that is set (names
//     compared with case), either ending in a separator, else AREAPATH as it
//     stands. DOS and Linux forms both work: files are joined to it with
//     join() and opened through the path layer, which maps the drive letter
//     and finds each name whatever its case.
//  3. and 4. Files: open() opens read-only with the configured share mode,
//     plain files only, buffers a stream by 8192 bytes, prints "\n\376
//     Reading %s" unless quiet and records the file as a dependency of the
//     compiled configuration (unless NOCHK stands in the text), also when it
//     is missing or refused. A file that does not open is passed over
//     silently: open() returns false and prints nothing; a device or FIFO in
//     its place is reported and passed over.
//  5. Versions: an importer that meets a version it does not know prints its
//     own line (through say()) and adds nothing of that program.
//  6. Base paths: fill_base_path() copies a directory into one of the
//     program's path settings only when that setting is empty, through the
//     drive map and with a trailing separator.
//  7. Foreign texts are cut to their field by ForeignRecord; area paths go
//     through area_path() (the drive map) before AreaDef::set_path. A path
//     with a control character is reported and its area (or base path)
//     left out; behind a mapped drive ".." never climbs above the drive's
//     folder (apply_drive_map).
//  8. One area: new_area() gives a reset definition of a kind with that
//     kind's default attributes; set_attr() sets or clears one bit of them;
//     add() hands the definition to AddArea (or to the object's sink).
//     Built-in areas are added before the program's own list.
//
// Damaged input (records cut short, counts that cannot be right, texts past
// their field) is reported by damaged(): one line naming the file and the
// fault, counted as a configuration error; the importer keeps what it had
// and goes on where it can. damaged_once() says only the first fault of a
// file, for faults that repeat record after record (a file of 0xFF bytes).
// read_records() walks a file of fixed-size records and reports a cut one
// itself; read_block() reads a file of one fixed size and reports a short
// one, whose missing fields then read as zero and empty. A number that
// points past a table (an address or origin number) gives none, silently.
//
// An importer, in outline:
//
//   void kareafile::read_example(char* text) {
//     ImportRun run(*this, "Example", text);
//     const std::string path = ImportRun::join(run.directory({"EXAMPLE"}), "AREAS.DAT");
//     kfile f;
//     if (!run.open(f, path, "rb")) return;
//     ForeignRecord rec(128);
//     run.read_records(f, path, rec, "area", [&](const ForeignRecord& r, size_t) {
//       AreaDef def = run.new_area(AREA_ECHO);
//       def.msgbase_type = MT_JAM;
//       def.set_path(ImportRun::area_path(r.counted(0, 61)).c_str());
//       def.set_echoid_always(r.counted(61, 41).c_str());
//       run.add(def);
//       return true;
//     });
//   }
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "config/area_defs.h"
#include "config/kareafile.h"
#include "importers/foreign_record.h"
#include "msgbase/kmb_area.h"

class kfile;

class ImportRun {
 public:
  // `program` names the other program in messages; `text` is the argument
  // text of the line (null is empty). The run refers to `af` and must not
  // outlive it.
  ImportRun(kareafile& af, const char* program, const char* text);
  ImportRun(const ImportRun&) = delete;
  ImportRun& operator=(const ImportRun&) = delete;

  kareafile& af;

  // ---- arguments (rule 1) ----
  // The argument text as it was given.
  const std::string& args() const { return args_; }
  // The words that are no switches, in order.
  const std::vector<std::string>& words() const { return words_; }
  // True when a switch "-name" or "/name" (any case) stands in the text.
  bool has_switch(const char* name) const;

  // ---- directory and files (rules 2 to 4) ----
  // The program's directory: see rule 2. `env` names the variables to try.
  std::string directory(std::initializer_list<const char*> env) const;
  // The directory when the line names none: the first of the variables that
  // is set, ending in a separator, else AREAPATH as it stands.
  std::string default_directory(std::initializer_list<const char*> env) const;
  // The directory of a line whose other words name AREAS.BBS-format files
  // (the board programs, FrontDoor): the first word that names an existing
  // directory, ending in a separator; every other word is read into the
  // echo list at once (load_areas_bbs), its origin line into `origin`. With
  // no directory word, default_directory(env).
  std::string directory_and_area_files(std::initializer_list<const char*> env, std::string& origin);
  // A file of the directory: make_pathname(directory, name), except that a
  // name from the root stands as it is, as one with a drive does: a Linux
  // file name (one that begins with '/') exactly as it is given, a DOS one
  // without its drive ('\\' in front) with '/' for its separators.
  static std::string join(const std::string& directory, const char* name);
  // True when the file exists (any case, DOS or Linux form).
  static bool exists(const std::string& path);
  // Opens the file for reading ("rb" or "rt", or a plain handle when `mode`
  // is null) with the share mode; see rules 3 and 4. Only a plain file is
  // opened (OpenPlainFile): a device, FIFO or directory in its place is
  // reported on one line ("<cfg>: AREAFILE at line <n> ignored: <path> is
  // not a plain file.") and never read or waited for. Whether it opened, was
  // refused or is missing, the file is recorded as a dependency (unless
  // NOCHK), so that putting it in place or changing it compiles again.
  // False when it did not open; a missing file prints nothing. `announce`
  // false leaves out the progress line (an importer that looks at a file
  // before it knows it will read it, or reads it without progress lines).
  // `share` is the share mode, -1 for the configured one.
  [[nodiscard]] bool open(kfile& f, const std::string& path, const char* mode, bool announce = true, int share = -1);
  // Records the file as a dependency (rule 4) without a progress line.
  void depend(const std::string& path) const;
  // Reads rec.size() bytes from the file's position into rec. A file that
  // ends before them is reported ("the file ends at byte n, inside its m
  // bytes"); the record keeps what was read. Returns the bytes read.
  size_t read_block(kfile& f, const std::string& path, ForeignRecord& rec) const;

  // The outcome of read_records.
  struct Records {
    size_t whole = 0;  // whole records handed over
    bool cut = false;  // the file ended inside one (reported)
  };
  // Reads whole records of rec.size() bytes from the file's position on and
  // hands each to take(rec, n) with its number n from 1, until the file ends
  // or take returns false. A record the file cuts short is reported ("<what>
  // record n is cut short ...") and ends the reading.
  template <class Take>
  Records read_records(kfile& f, const std::string& path, ForeignRecord& rec, const char* what, Take take) const {
    Records r;
    for (size_t n = 1;; ++n) {
      const size_t got = rec.read(f);
      if (got == 0) break;
      if (!rec.whole()) {
        damaged(path, "%s record %zu is cut short (%zu of %zu bytes); the records before it are read", what, n, got,
                rec.size());
        r.cut = true;
        break;
      }
      ++r.whole;
      if (!take(static_cast<const ForeignRecord&>(rec), n)) break;
    }
    return r;
  }

  // ---- messages ----
  // Prints `text` as it stands (a version error line of the importer's own).
  void say(const char* format, ...) const __attribute__((format(printf, 2, 3)));
  // Reports damage: "\n\376 <program>: <file>: <fault>", a configuration
  // error.
  void damaged(const std::string& path, const char* format, ...) const
      __attribute__((format(printf, 3, 4)));
  // The same, only for the first fault reported this way for the file.
  void damaged_once(const std::string& path, const char* format, ...) const
      __attribute__((format(printf, 3, 4)));

  // ---- settings and areas (rules 6 to 8) ----
  // Copies `dir` into *setting when the setting exists and is empty; a
  // directory that holds a control character is reported and not used.
  void fill_base_path(std::string* setting, const std::string& dir) const;
  // The path of an area through the drive map.
  static std::string area_path(const std::string& path);
  // A reset definition of `kind` (AREA_NET, AREA_ECHO, AREA_LOCAL, ...)
  // with that kind's default attributes.
  AreaDef new_area(uint32_t kind) const;
  // Sets (on) or clears one bit of word 0 or 1 of the definition's
  // attributes.
  static void set_attr(AreaDef& def, int word, uint32_t bit, bool on);
  // Hands the definition over; it is changed in place. An area whose path
  // holds a control character (codes below 32, and 127) is reported and
  // left out.
  void add(AreaDef& def) const;
  // Passes over `record` n of the file (an area record, a board record...)
  // because a text of it had to be cut: a tag or path cut short names
  // another area. Reported once per file, as damaged_once does ("... holds
  // a text longer than its field; such records are passed over").
  void pass_over_cut(const std::string& path, const char* record, size_t n) const;
  // Hands over the area that record n of the file gives, unless a text of
  // the record had to be cut: pass_over_cut(path, "area record", n).
  void add_record_area(const ForeignRecord& rec, const std::string& path, size_t n, AreaDef& def) const;

 private:
  void report(const std::string& path, const std::string& fault) const;

  std::string program_;
  std::string args_;
  std::vector<std::string> words_;
  mutable std::vector<std::string> reported_;  // files damaged_once has named
};

// The lines of a text file, each whole however long, without its line end
// (LF, or CR LF). A NUL ends the text of its line (the rest of that line is
// dropped, never joined to the next). With `to_ctrl_z` a ^Z ends the text,
// as in a file opened "rt"; without, it is a character like any other. The
// file must stay open while the reader is used.
class TextLines {
 public:
  TextLines(kfile& f, bool to_ctrl_z) : f_(f), to_ctrl_z_(to_ctrl_z) {}
  TextLines(const TextLines&) = delete;
  TextLines& operator=(const TextLines&) = delete;

  // The next line into `line`; false at the end of the text.
  bool next(std::string& line);

 private:
  bool fill();

  kfile& f_;
  bool to_ctrl_z_;
  bool ended_ = false;
  std::string buf_;
  size_t pos_ = 0;
};

// The directory part of a file name, up to and including its last separator
// ('\\' or '/'); empty when it has none.
std::string directory_part(const std::string& name);

// The directory of the file that the environment variable `name` names (up
// to and including its last separator), or the variable's value itself when
// that names a directory; empty when the variable is not set.
std::string directory_of_env_file(const char* name);

// The next line of another program's text configuration: at most `limit`
// characters (the rest of a longer line is no line of its own), without the
// characters of code 32 or below at either end (so also without the CR of a
// CR LF end or a ^Z of a file read as bytes); empty lines and lines whose
// first character is one of `comments` are passed over. False at the end.
bool next_config_line(TextLines& lines, std::string& line, size_t limit, const char* comments);

// The words of a text, separated by blanks and tabs.
std::vector<std::string> split_words(const std::string& text);

// The text without leading and trailing characters of code 32 or below.
std::string trim_controls(const std::string& text);
