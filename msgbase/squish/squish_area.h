// The Squish message-base driver: one area is three files sharing a base
// path ("base.sqd" with the base header and the message frames, ".sqi" the
// index, ".sql" the last-read numbers), used at the same time by tossers
// that lock byte 0 of ".sqd" while they write. Message numbers are the
// UMSGIDs of the base, not positions.
//
// While an area is open its base header and index live in memory: a lock
// re-reads them, the saver and the delete change them, and the unlock
// writes them back while the lock is still held. A save that finds damage
// inside a lock bracket first writes back what the bracket's earlier saves
// did (their frames are on the chains already) and then refuses, as does
// every later save of the bracket; damage found by the lock itself is
// refused before anything is written. Frames are chained through
// their headers, and every link the driver follows or writes is checked
// first. A base that looks damaged is reported (once per open) and not
// written to; each lock reads it again and judges it anew, since what was
// seen without the lock may have been another program's work in progress.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/base_file.h"
#include "msgbase/driver_area.h"
#include "msgbase/kmb_area.h"
#include "msgbase/squish/squish_format.h"
#include "msgbase/users/maximus_user.h"

// SquishWide: the state shared by all Squish areas, from SquishInit to
// SquishExit. Owns the user-file object.
struct SquishWide {
  uint32_t user_number = 0;  // our uint32 in each ".sql" is at user_number * 4
  std::unique_ptr<MaximusUser> user;  // USER.BBS in system_path
  std::string system_path;            // directory of USER.BBS
  int32_t direct_as_crash_hold = 0;   // the saver stores DIR as crash + hold
  int32_t reuse_mode = 1;             // how the saver reuses free frames, 0..3
};

// SquishSlot: one area's open state from its attach to its detach. The
// positioned file of the JAM driver serves here as well.
struct SquishSlot {
  BaseFile sqd, sqi;
  SquishBaseHeader base;
  std::vector<SquishIndexRec> index;  // the working copy of ".sqi"
  // Leading index records with ascending UMSGIDs: the messages of the area.
  uint32_t valid = 0;
  int32_t locked = 0;  // inside a lock bracket (the region lock is held
                       // when locking is on)
  // The copies hold what saves and deletes of this bracket did, which the
  // files' frames already show: they must be written back, also when the
  // bracket finds damage later on.
  bool changed = false;
  bool damaged = false;
  bool damage_reported = false;
  // Not 0 when the base could only be opened for reading (a read-only
  // disk): the error that refused the writing. Its messages are read,
  // nothing is written to it.
  int read_only = 0;
};

// Starts the Squish kind: `system_path` is the directory of USER.BBS,
// `user_number` the configured user (-1: look the main user name up in
// USER.BBS, created when missing, and add it when it is not there),
// `direct_as_crash_hold` the DIR option, `reuse_mode` the frame reuse mode
// (0 and 3 take a free frame whole, 1 merges and splits, 2 merges). Calling
// it again restarts the kind.
void SquishInit(const char* system_path, int32_t user_number, int direct_as_crash_hold,
                int reuse_mode);

// Ends the kind; harmless when it was never started. Areas must not be used
// after it until SquishInit runs again.
void SquishExit();

// The state of the kind, or null before SquishInit.
SquishWide* SquishWideState();

// Where a chained frame lies in ".sqd": its header's offset and the end of
// the bytes its frame length claims.
struct SquishFrameSpan {
  uint32_t offset = 0;
  uint64_t end = 0;
};

// SquishArea: the kmb_area of a Squish area. Its slot is held while open
// or while a scan of the closed area runs; the lists are the Area's.
class SquishArea : public kmb_driver_area<SquishArea, SquishWide, SquishSlot> {
 public:
  SquishArea() = default;

  void open() override;
  void close() override;
  void suspend() override;
  void resume() override;
  void lock() override;
  void unlock() override;
  void scan() override;
  void scan_area() override;
  void scan_area_pm() override;
  [[nodiscard]] int load_hdr(KMsg* msg) override;
  [[nodiscard]] int load_msg(KMsg* msg) override;
  [[nodiscard]] int save_hdr(int mode, KMsg* msg) override;
  [[nodiscard]] int save_msg(int mode, KMsg* msg) override;
  [[nodiscard]] int del_msg(KMsg* msg) override;
  void new_msgno(KMsg* msg) override;
  char* user_lookup(char* name) override;
  [[nodiscard]] int renumber() override { return 0; }
  Line* make_dump_msg(Line** head, KMsg* msg) override;

  // The diagnostic text of make_dump_msg as plain lines; the stored text is
  // left in msg->text. Empty when the area is not open.
  std::vector<std::string> dump_lines(KMsg* msg);

  // True while the open area has been found damaged.
  bool damaged() const { return data && data->damaged; }

 private:
  friend kmb_driver_area;
  struct FrameChoice;

  std::string file_name(const char* ext) const;
  bool attach();
  bool raw_open();
  void raw_close();
  // Opens both files and reads the base header and the index copy when the
  // base is not locked; false after a fatal report.
  bool first_open();
  // Writes the last-read value, ends a lock bracket and closes the files
  // (the last close, and suspend).
  void last_close();
  // Re-reads the base header and index copy from the files (a new base gets
  // its header). Damage found is reported and marks the area.
  void refresh();
  // Walks both chains (every frame checked, links agreeing both ways),
  // compares the message chain with the index and checks that no frame
  // reaches over another; damage is reported.
  void verify_chains();
  bool walk_chain(uint32_t first, uint32_t last, uint16_t type, std::vector<SquishFrameSpan>& out);
  void save_lastread();
  uint32_t read_lastread() const;
  void raw_scan(bool fill, bool personal);
  // The 0-based index position of `umsgid` among the valid records, or -1.
  int64_t find_umsgid(uint32_t umsgid) const;
  // The number the next new message gets; 0 when none is left.
  uint32_t next_number() const;
  int load(KMsg* msg, int mode, uint8_t* raw_header);
  int save(int mode, KMsg* msg);
  int save_locked(int mode, KMsg* msg);
  // Deletes the message at index position q (the area locked). False when
  // the base was found damaged or a write failed.
  bool delete_at(uint32_t q);

  // Frame operations on ".sqd", each checking what it follows.
  bool read_frame(uint32_t offset, uint16_t type, SquishFrameHeader& out, const char* what);
  bool write_frame(uint32_t offset, const SquishFrameHeader& f);
  bool set_next(uint32_t offset, uint32_t value, uint16_t type);
  bool set_prev(uint32_t offset, uint32_t value, uint16_t type);
  // Puts the frame at `offset` (its header `f`) at the tail of the free chain.
  bool free_frame(uint32_t offset, SquishFrameHeader f);
  // Finds a frame of at least `need` bytes: from the free chain (merged and
  // split as the reuse mode says) or at the end frame.
  bool choose_frame(uint32_t need, FrameChoice& out);
  // Takes the chosen free frame out of the free chain.
  bool unlink_free(const FrameChoice& c);
  // A frame header a message may be read from: lengths that nest.
  static bool frame_nests(const SquishFrameHeader& f);
  // Writes the base header and index copies to the files.
  bool write_back();
  // After an operation that found damage inside a lock bracket: writes back
  // what the bracket changed before, so that the messages it reported saved
  // stay, and nothing from then on.
  void keep_bracket_saves();
  // True when the message frame at `offset` (header `f`) and its chain
  // neighbours point at each other.
  bool neighbours_agree(uint32_t offset, const SquishFrameHeader& f);
  // Reports a write that failed after the chains began to change.
  void broken_midway();

  // Reports damage once per open and marks the base damaged.
  void report_damage(const std::string& file, const std::string& what);
  void report_write_error(const std::string& file);
};
