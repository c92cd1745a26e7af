// The message-base driver interface: one object per configured area, whose
// concrete class knows one storage format.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "foundation/util/attr.h"
#include "foundation/util/ftn_addr.h"
#include "msgbase/kmsg.h"

class KTag;
struct Line;  // a display line of the reader; built by make_dump_msg

// Message-base type bits (kmb_area::msgbase_type): exactly one per area.
enum : uint32_t {
  MT_HUDSON = 1,
  MT_KESTBASE = 2,
  MT_JAM = 4,
  MT_SQUISH = 8,
  MT_OPUS = 16,
  MT_FTS1 = 32,
  MT_EZYCOM = 64,
  MT_PCBOARD = 128,
  MT_WILDCAT = 256,
  MT_XBBS = 512,
  MT_SEPARATOR = 0x8000,
};

// Area kind bits (kmb_area::area_kind). Drivers test only AREA_NET and
// AREA_ECHO; QWK and SOUP are set after the configuration is read.
enum : uint32_t {
  AREA_NET = 1,
  AREA_EMAIL = 2,
  AREA_ECHO = 4,
  AREA_NEWS = 8,
  AREA_LOCAL = 0x10,
  AREA_QWK = 0x1000,
  AREA_SOUP = 0x2000,
};

// kmb_area: the abstract driver of one area. The area factory creates one per
// configured area; it lives until the program ends. The area definition head
// is copied in by the factory; `msgno_list` and `pm_list` point at lists owned
// by the Area, which sets them before every open and scan. A driver owns only
// its own per-area state (files, slot), never the lists.
//
// Errors from the outside world end in the drivers' fatal reports (log lines,
// then ErrorExit) or, for damaged data, in a report and a refusal to write;
// the operations return no error codes besides those stated below.
class kmb_area {
 public:
  // Indices into `strings`.
  enum { STR_ECHO_ID = 0, STR_DESCRIPTION = 1, STR_PATH = 2 };

  kmb_area();
  virtual ~kmb_area();
  kmb_area(const kmb_area&) = delete;
  kmb_area& operator=(const kmb_area&) = delete;

  // Opens the area. The first opener opens its files, attaches its state and
  // scans; a second open only counts. A third nested open is a fatal
  // programming error (kind Test).
  virtual void open() = 0;
  // The last closer writes the last-read mark (the number at lastread_index),
  // closes the files, empties msgno_list and detaches. Closing a closed area
  // is a fatal programming error.
  virtual void close() = 0;
  // Writes the last-read mark and closes the files, keeping all state
  // (around an external program). Only while open.
  virtual void suspend() = 0;
  // Reopens the files after suspend().
  virtual void resume() = 0;
  // Takes the base's write lock (when locking is on) and re-reads the
  // base's control data. Only while open.
  virtual void lock() = 0;
  // Writes back control data held in memory and releases the lock.
  virtual void unlock() = 0;
  // Rebuilds msgno_list (ascending), lastread_index and lastread_msgno of an
  // open area.
  virtual void scan() = 0;
  // For the area list, on an area that is not open: counts the messages into
  // msgno_list's second count (entries not written) and sets the two
  // last-read members; opens and closes what it needs.
  virtual void scan_area() = 0;
  // scan_area() plus the numbers of personal unread messages in pm_list.
  virtual void scan_area_pm() = 0;
  // Loads the header of message msg->msgno into a record the caller has just
  // reset. Returns 1 when loaded, 0 when no such message exists (deleted
  // meanwhile, or the stored message is damaged). msg->text stays null.
  [[nodiscard]] virtual int load_hdr(KMsg* msg) = 0;
  // The same with the text: msg->text is a fresh NUL-terminated buffer from
  // kmsg_alloc_text, owned by the record.
  [[nodiscard]] virtual int load_msg(KMsg* msg) = 0;
  // Saves with mode | KMSG_HDR. Returns 1 when written, 0 when nothing was
  // written (the message no longer exists, or the base was found damaged and
  // a report was logged). The record's text is read, never freed.
  [[nodiscard]] virtual int save_hdr(int mode, KMsg* msg) = 0;
  // Saves with mode | KMSG_HDR | KMSG_TXT; with KMSG_NEW the new number is
  // stored in msg->msgno. Result as save_hdr.
  [[nodiscard]] virtual int save_msg(int mode, KMsg* msg) = 0;
  // Deletes the message (a save with KMSG_HDR | KMSG_DELETE); the caller has
  // set DEL in msg->attr and removes the number from its own lists.
  [[nodiscard]] virtual int del_msg(KMsg* msg) = 0;
  // Puts the number the next new message will get into msg->msgno.
  virtual void new_msgno(KMsg* msg) = 0;
  // Looks a name (wildcards allowed) up in the base's BBS user file; returns
  // `name`, now holding the found name, or null. Formats without a user file
  // return null.
  virtual char* user_lookup(char* name) = 0;
  // Renumbers the messages 1..n. Returns 0 when the format cannot.
  [[nodiscard]] virtual int renumber() = 0;
  // Builds a diagnostic text of the message's stored form as a line list:
  // the first line is stored through `head`, the last is returned (null when
  // nothing was built). May leave the raw stored text in msg->text.
  virtual Line* make_dump_msg(Line** head, KMsg* msg) = 0;
  // High-water mark of an echo area; only the *.MSG driver has one.
  virtual void set_highwater() {}
  virtual void reset_highwater() {}

  const std::string& echo_id() const { return strings[STR_ECHO_ID]; }
  const std::string& description() const { return strings[STR_DESCRIPTION]; }
  // JAM and Squish: the area's files without extension; *.MSG: the
  // directory of the message files, ending in a separator.
  const std::string& base_path() const { return strings[STR_PATH]; }

  // The head of the area definition, copied unchanged by the factory.
  uint32_t area_id = 0;
  uint32_t group = 0;
  uint32_t area_kind = 0;
  uint32_t msgbase_type = 0;
  uint32_t board = 0;  // board inside a shared base; 0 for single-area formats
  ftn_addr aka{};
  uint32_t origin_index = 0;
  Attr default_attr{};
  uint8_t def_flags = 0;

  std::array<std::string, 3> strings;  // echo id, description, base path

  KTag* msgno_list = nullptr;  // the Area's; message numbers ascending
  KTag* pm_list = nullptr;     // the Area's; personal unread messages
  // 1-based position in msgno_list of the last message read; 0 before the first.
  uint32_t lastread_index = 0;
  // First existing number at or above the stored last-read number; 0 when none.
  uint32_t lastread_msgno = 0;
  int32_t refcount = 0;  // open depth: 0, 1 or 2
};

// SepArea: a separator line of the area list. It has no storage and answers
// every operation without effect: loads return 0, user_lookup null,
// renumber 0, saves 0, the dump builds nothing.
class SepArea : public kmb_area {
 public:
  void open() override {}
  void close() override {}
  void suspend() override {}
  void resume() override {}
  void lock() override {}
  void unlock() override {}
  void scan() override {}
  void scan_area() override {}
  void scan_area_pm() override {}
  [[nodiscard]] int load_hdr(KMsg*) override { return 0; }
  [[nodiscard]] int load_msg(KMsg*) override { return 0; }
  [[nodiscard]] int save_hdr(int, KMsg*) override { return 0; }
  [[nodiscard]] int save_msg(int, KMsg*) override { return 0; }
  [[nodiscard]] int del_msg(KMsg*) override { return 0; }
  void new_msgno(KMsg*) override {}
  char* user_lookup(char*) override { return nullptr; }
  [[nodiscard]] int renumber() override { return 0; }
  Line* make_dump_msg(Line**, KMsg*) override { return nullptr; }
};
