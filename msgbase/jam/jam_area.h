// The JAM message-base driver: one area is four files sharing a base path
// ("base.jhr", ".jdx", ".jlr", ".jdt"), used at the same time by tossers and
// news servers that lock byte 0 of ".jhr" while they write.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/base_file.h"
#include "msgbase/driver_area.h"
#include "msgbase/jam/jam_format.h"
#include "msgbase/kmb_area.h"

// JamWide: the state shared by all JAM areas, from JamInit to JamExit.
struct JamWide {
  uint32_t user_crc = 0;  // name checksum of the main user name
  uint32_t user_id = 0;   // the same value; JAM has no user file
  int32_t follow_replies = 1;
  std::string log_dir;    // where ECHOMAIL.JAM and NETMAIL.JAM are appended
  int32_t hard_delete = 0;  // a deleted message also loses its index entry
};

// JamSlot: one area's open state, owned by its area from its attach (first
// open, or an area-list scan of a closed area) to its detach. Each area owns
// its own, so areas may close in any order and outlive JamExit.
struct JamSlot {
  BaseFile jhr, jdt, jdx, jlr;
  int32_t locked = 0;        // byte 0 of ".jhr" is held
  uint32_t new_count = 0;    // new messages since the last last-read write
  int32_t lastread_pos = 0;  // record index of the user in ".jlr"
  JamLastread lastread;
  JamBaseHeader base;
  // Set when damage was found (a foreign header, data pointing past the end
  // of its file); the area is then never written to until it is reopened.
  bool damaged = false;
  bool damage_reported = false;
  // Not 0 when the base could only be opened for reading (a read-only
  // disk): the error that refused the writing. Its messages are read,
  // nothing is written to it.
  int read_only = 0;
};

// Starts the JAM kind: `log_dir` is the directory of the export lists (with
// or without a trailing separator; may be empty; DOS-style paths go through
// the drive map), `hard_delete` the delete option. Takes the main user name
// from kmb_settings. Calling it again restarts the kind; areas attached to
// the old state keep it until they detach.
void JamInit(const char* log_dir, int hard_delete);

// Ends the JAM kind; harmless when it was never started. Open areas keep
// the state they attached to until they close.
void JamExit();

// The state of the kind, or null before JamInit.
JamWide* JamWideState();

// JamArea: the kmb_area of a JAM area. Owns its slot while attached; the
// lists are the Area's. Damaged data never crashes it: a damaged message is
// skipped with a report, and a base found damaged is not written to.
class JamArea : public kmb_driver_area<JamArea, JamWide, JamSlot> {
 public:
  JamArea() = default;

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
  char* user_lookup(char*) override { return nullptr; }
  [[nodiscard]] int renumber() override { return 0; }
  Line* make_dump_msg(Line** head, KMsg* msg) override;

  // The diagnostic text of make_dump_msg as plain lines (the message must
  // exist; the raw stored body is left in msg->text). Empty when the area
  // is not open.
  std::vector<std::string> dump_lines(KMsg* msg);

  // True while the open area has been found damaged.
  bool damaged() const { return data && data->damaged; }

  uint32_t scan_only = 0;   // a scan of a closed area that needs no ".jdt"

 private:
  friend kmb_driver_area;

  std::string file_name(const char* ext) const;
  bool attach();
  bool raw_open();
  void raw_close();
  // Opens the files, reads the base header (a new base gets one) and finds
  // the user's last-read record; false after a fatal report.
  bool first_open();
  void last_close();
  // Finds the user's record in ".jlr" and sets lastread_pos to it (or to the
  // record count when there is none). Returns the position or -1; copies the
  // record into `found_record` when found.
  int32_t find_lastread(JamLastread* found_record);
  void save_lastread();
  void raw_scan(bool fill, bool personal);
  int load(KMsg* msg, int mode);
  int save(int mode, KMsg* msg);
  // Reports the header file and the index as damage when one of them is
  // empty and the other holds messages.
  void check_index_beside_headers();
  // Reports damage once per open and marks the base damaged. `what` says
  // what is wrong, `file` names the file.
  void report_damage(const std::string& file, const std::string& what);
  // Reads the index record of `msgno`; false when it lies outside the index.
  bool read_index(uint32_t msgno, JamIndexRec& rec);
  // True when a header at `offset` lies inside ".jhr" past the base header.
  bool header_in_file(uint32_t offset);
  // Reads the header at `hdr_offset` for its Attribute and the recipient
  // name of its subfields; false when there is no header there.
  bool read_to_name(uint32_t hdr_offset, uint32_t* attribute, std::string* to);
  void append_export_list(uint32_t msgno);

  bool pm_by_headers_logged_ = false;
};
