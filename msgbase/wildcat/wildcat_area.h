// The WildCat! message-base driver: one conference is three files sharing a
// base path: "base.ix" (a 6-byte header and one 6-byte record per message:
// its number and where its header lies), "base.dat" (each message a 348-byte
// header followed by its text) and "base.lrd" (the users' last-read
// numbers). A message whose text grows is written again at the end of
// ".dat" and its old header is marked as moved. Writers lock byte 0 of
// ".ix".
//
// The last-read file holds one uint32 per WildCat! user, at user number * 4;
// the scan reads and the close writes that one layout.
//
// While an area is open its index header and records live in memory; they
// are read again at every lock, and the saver changes them under the lock.
// Numbers, text lengths and the record count are 16-bit fields: a save that
// would need more is refused with a report. A base that looks damaged (an
// index header counting more records than the file holds, a partial record,
// numbers out of order, a next number not above the highest) is reported
// once per open and not written to while it looks so; each lock judges it
// anew. A damaged message (a header past the end of ".dat", without the
// message magic or moved, or holding another number) does not load and is
// not rewritten.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/base_file.h"
#include "msgbase/driver_area.h"
#include "msgbase/kmb_area.h"
#include "msgbase/wildcat/wildcat_format.h"

// WCatWide: the state shared by all WildCat! areas, from WCatInit to WCatExit.
struct WCatWide {
  uint32_t user_number = 0;  // our last-read entry is at user_number * 4
};

// WCatSlot: one area's state from its attach to its detach: the open files
// (positioned reads through the JAM driver's file), the index header and the
// index records as the last refresh read them.
struct WCatSlot {
  BaseFile ix, dat;
  WCatIndexHeader header;
  std::vector<WCatIndexRec> index;  // at most header.count records
  // Leading records with ascending numbers: the messages of the area.
  uint32_t valid = 0;
  int32_t locked = 0;  // inside a lock bracket (the lock byte is held when
                       // locking is on)
  bool damaged = false;
  bool damage_reported = false;
  // Not 0 when the conference could only be opened for reading (a
  // read-only disk): the error that refused the writing. Its messages are
  // read, nothing is written to it.
  int read_only = 0;
};

// Starts the WildCat! kind with the configured user number (a negative one,
// the request to look the user up, means 0: WildCat! keeps no user file of
// its own). Calling it again restarts the kind.
void WCatInit(int32_t user_number);

// Ends the kind; harmless when it was never started. Areas must not be used
// after it until WCatInit runs again.
void WCatExit();

// The state of the kind, or null before WCatInit.
WCatWide* WCatWideState();

// WCatArea: the kmb_area of a WildCat! conference. Its slot is held while
// open or while a scan of the closed area runs; the lists are the Area's.
class WCatArea : public kmb_driver_area<WCatArea, WCatWide, WCatSlot> {
 public:
  WCatArea() = default;

  void open() override;
  void close() override;
  // Writes the last-read value; the files stay open.
  void suspend() override;
  void resume() override {}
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
  char* user_lookup(char*) override { return nullptr; }
  [[nodiscard]] int renumber() override { return 0; }
  Line* make_dump_msg(Line** head, KMsg* msg) override;

  // The diagnostic text of make_dump_msg as plain lines; the stored text is
  // left in msg->text. Empty when the area is not open.
  std::vector<std::string> dump_lines(KMsg* msg);

  // True while the open area has been found damaged.
  bool damaged() const { return data && data->damaged; }

 private:
  friend kmb_driver_area;

  std::string file_name(const char* ext) const;
  bool attach();
  bool raw_open();
  void raw_close();
  // Opens both files and reads the index when the base is not locked;
  // false after a fatal report.
  bool first_open();
  void last_close();
  // Reads the index header and records of the open ".ix" again (an empty
  // file gets the header of a new index) and judges them.
  void refresh();
  // Takes the index bytes (`size` the length of ".ix"; `head` its first six
  // bytes, `records` what follows) into the slot and judges them.
  void take_index(uint64_t size, const uint8_t* head, const std::vector<uint8_t>& records);
  void save_lastread();
  uint32_t read_lastread() const;
  // Fills msgno_list when `full`, else only its second count; a closed
  // area is read in a slot of its own, given back at the end.
  void raw_scan(bool full);
  // The position of `number` among the valid index records, or -1.
  int64_t find(uint32_t number) const;
  // Reads and checks the stored header of index position `p`; false (with a
  // report) when the message is damaged.
  bool read_header(size_t p, uint8_t raw[WCAT_HEADER_SIZE], WCatHeader& h, bool* text_cut);
  int load(KMsg* msg, int mode, uint8_t* raw_header);
  int save(int mode, KMsg* msg);
  int save_locked(int mode, KMsg* msg);
  // The header `msg` is saved as, without placement and text length.
  WCatHeader header_of(int mode, KMsg* msg, uint32_t number);

  // Reports damage of the base once per open and marks it damaged.
  void report_damage(const std::string& file, const std::string& what);
  // Reports a damaged message (every time it is met).
  void report_message(const std::string& what);
  void report_write_error(const std::string& file);
  // Reports a save that was refused.
  void refuse(const std::string& why);
};
