// KUser: the reader and updater of a BBS user file of fixed-length records,
// through which the drivers keep the user's number, last-read pointer and
// messages-posted count in the BBS's own user file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The abstract user file. One kind derives from it per record layout
// (EzycomUser, KestbaseUser, HudsonUser, RA2User, MaximusUser, PcbUser,
// XbbsUser).
//
// The object never opens, creates or closes a file: the driver opens the
// user file, stores the handle in `handle`, calls the operations and closes
// the file again, setting `handle` back to -1. The object owns only its
// record buffer. It keeps the stored record exactly as read: the name is
// taken out into name() rather than converted in place, so a record written
// back holds every byte as it was except the fields an operation changes.
//
// Damage (a file that is not a whole number of records, a record length the
// file states that cannot hold the fields) is described by problem(); the
// drivers write it to the log. No operation writes into a damaged file.
class KUser {
 public:
  virtual ~KUser();
  KUser(const KUser&) = delete;
  KUser& operator=(const KUser&) = delete;

  // The driver's open handle of the user file; -1 when none is open.
  int handle = -1;

  // True after found() ran (a find that matched, or an add).
  bool is_found() const { return found_; }
  // The record number of the found user (Maximus: the user number stored in
  // the record).
  uint32_t user_number() const { return user_number_; }
  // The name of the record last read, as text (at most 35 characters).
  const std::string& name() const { return name_; }
  // The record that read(), write() and seek() address, counted from 0.
  uint32_t current_record() const { return current_; }
  // Whole records in the file, as counted by the last find (raised by add).
  uint32_t record_count() const { return count_; }
  uint32_t record_length() const { return static_cast<uint32_t>(record_.size()); }
  // The record buffer (record_length() bytes), as stored.
  const std::vector<uint8_t>& record() const { return record_; }
  // What is wrong with the file, for the log ("" when nothing is); set by
  // find() and by a refused add().
  const std::string& problem() const { return problem_; }

  // True when the record in the buffer is in use (not deleted).
  virtual bool is_valid() const = 0;
  // Reads the record at the current file position into the buffer and moves
  // the position past it; takes the name out. Returns is_valid(), and false
  // at once when no file is open or no whole record could be read.
  virtual bool read_next();
  // Makes the current record the found user.
  virtual void found();
  // Adds n to the user's messages-posted counter in the current record.
  // Returns false when the kind keeps no count or the record could not be
  // read or written.
  virtual bool add_posted(uint32_t n);
  // The last-read value of the current record; 0 when the kind keeps none.
  virtual uint32_t get_lastread();
  // Stores the last-read value into the current record. Returns false when
  // the kind keeps none or the record could not be read or written.
  virtual bool set_lastread(uint32_t value);
  // Fills the buffer with a new record for `name`: zero bytes, the name, and
  // the kind's own fields of a new user.
  virtual void init_record(const char* name);

  // Positions at record n (n equal to the count is the end of the file).
  // Returns false, with current record = record count, when no file is open
  // or n is beyond the count.
  bool seek(uint32_t n);
  bool next() { return seek(current_ + 1); }
  bool previous() { return seek(current_ - 1); }
  // Reads or writes the current record from or to the buffer. Return true
  // when the whole record was transferred. write() refuses, with problem()
  // set, while the file is not a whole number of records or the last find
  // found it unusable: a record placed by our reckoning would then land
  // across another layout's data or a record still being written.
  bool read();
  bool write();

  // Searches the file from its start for the first record in use whose name
  // equals `name` (ASCII case ignored) or, with `wildcard`, matches it as a
  // pattern with '*' and '?'. On a match calls found() and, when `copy` is
  // given, copies the record's name into it (`copy_size` bytes, terminated).
  // Returns the found flag; false when no file is open.
  bool find(const char* name, char* copy, size_t copy_size, bool wildcard);
  // find() with wildcard matching on.
  bool find_name(const char* name, char* copy, size_t copy_size);

  // Appends a record for `name` after the last whole record and makes it the
  // found user. Never leaves a login open: the new record carries an
  // unguessable random password in the form the layout stores passwords.
  // Refuses, with problem() set and nothing written, when no file is open,
  // when the last find() found the file damaged, or when the kind has no
  // known password field. Returns true when the record was written.
  virtual bool add(const char* name);

 protected:
  // A kind with records of `length` bytes.
  explicit KUser(uint32_t length);

  // Runs before find() counts the records; the Maximus kind learns its
  // record length here. Returns false (with problem() set) when the file
  // cannot be used.
  virtual bool prepare();
  // Takes the name out of the record buffer into name().
  virtual void take_name();
  // Writes a new random password into the buffer of a new record; false when
  // the kind does not know where its layout keeps the password.
  virtual bool put_new_password() = 0;

  // Positional transfer on `handle`; true when `n` bytes moved.
  bool read_at(uint64_t offset, void* buf, size_t n) const;
  bool write_at(uint64_t offset, const void* buf, size_t n) const;
  // The length of the open file; -1 when it cannot be had.
  int64_t file_length() const;
  // True when the open file may be written: the last find found it usable
  // and it now holds a whole number of records. Sets problem() when not.
  bool file_is_whole();
  // The same on any handle (the companion files): the bytes read (fewer at
  // the end of the file) or -1; true when all `n` bytes were written.
  static int64_t read_handle_at(int fd, uint64_t offset, void* buf, size_t n);
  static bool write_handle_at(int fd, uint64_t offset, const void* buf, size_t n);

  // Field helpers on the record buffer (offsets are the layout's; every
  // caller's offset lies inside the record).
  uint16_t get16(size_t off) const;
  uint32_t get32(size_t off) const;
  void put16(size_t off, uint16_t v);
  void put32(size_t off, uint32_t v);
  // A counted string of at most `max` characters at `off` to text, and back.
  std::string get_counted(size_t off, size_t max) const;
  void put_counted(size_t off, size_t max, const std::string& text);
  // A NUL-terminated text of at most `max` characters at `off`.
  std::string get_cstring(size_t off, size_t max) const;
  void put_cstring(size_t off, size_t max, const std::string& text);
  // Replaces the record buffer by one of `length` zero bytes.
  void set_record_length(uint32_t length);

  // Reads the current record, applies `change` to the buffer, writes it back.
  template <class F>
  bool update_current(F change) {
    if (!read()) return false;
    change();
    return write();
  }

  std::vector<uint8_t> record_;
  std::string name_;
  std::string problem_;
  uint64_t position_ = 0;  // where read_next reads
  uint32_t user_number_ = 0;
  uint32_t current_ = 0;
  uint32_t count_ = 0;
  bool found_ = false;
  bool damaged_ = false;  // the last find could not learn the file's layout
};

// An unguessable password of `length` characters from A-Z and 0-9, drawn
// from the system's random source, for records that a driver adds.
std::string new_user_password(size_t length);
