// The area list: every configured message area in display order, each an
// Area over the driver object of its message-base format, and the area
// factory that makes those driver objects.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/area_index.h"
#include "config/edit_settings.h"
#include "foundation/util/ktag.h"
#include "msgbase/kmb_area.h"

struct AreaDef;
class kfile;

// One configured area over its driver. The Area owns its number lists and
// hands them to the driver; it never owns the driver, which the factory made
// and which lives until the program ends.
class Area {
 public:
  // `driver` must not be null.
  explicit Area(kmb_area* driver);
  virtual ~Area();
  Area(const Area&) = delete;
  Area& operator=(const Area&) = delete;

  kmb_area* driver;
  void* work = nullptr;  // the application's per-area settings while open
  KTag msgnos;           // message numbers; the driver's msgno_list
  KTag marks;
  KTag pm;               // personal mail; the driver's pm_list
  KTag reader_a;
  KTag reader_b;
  uint32_t bookmark = 0;
  uint32_t scan_count = 0;
  uint32_t unread = 0;
  uint8_t flags = 0;  // AREA_FLAG_* below
  // Why the area cannot be used (its base could not be opened: the lines
  // of the driver's report), empty while it can; set and cleared by the
  // area's open and scan.
  std::string unusable;

  // Brings the unread count up to date, only for a scanned area (flag 0x10;
  // else it returns 0 and changes nothing): the new count is the message
  // count (msgnos' working count while the area is open, its second count
  // otherwise) less the driver's lastread_index, 0 when that lies above it;
  // on the first update the old count is taken to be the new one. Counts
  // the update in scan_count, sets flag 0x01 when the count changed (clears
  // it otherwise) and flag 0x08 when any message is unread. Returns the
  // flag 0x08 value.
  uint8_t update_unread();
};

// Flags of Area::flags.
enum : uint8_t {
  AREA_FLAG_UNREAD_CHANGED = 0x01,  // the last update changed the unread count
  AREA_FLAG_READ_MARKED = 0x02,     // the reader is in read-marked mode
  AREA_FLAG_PERSONAL = 0x04,        // the reader is in personal-mail mode
  AREA_FLAG_HAS_UNREAD = 0x08,      // messages after the last-read position
  AREA_FLAG_SCANNED = 0x10,         // counted by a scan (or by the marks file)
  AREA_FLAG_PM_SCANNED = 0x20,      // personal mail counted
  AREA_FLAG_GOT_MAIL = 0x40,        // the tosser's import list named it
};

// Memory for objects made by the thousand (the areas of a list and their
// drivers): large blocks handed out in pieces and given back together, so
// a list of 100,000 areas costs a few allocations, and its objects lie
// side by side for the walks over the list. The objects are destroyed by
// their owner before release().
class ObjectBlocks {
 public:
  ObjectBlocks() = default;
  ObjectBlocks(const ObjectBlocks&) = delete;
  ObjectBlocks& operator=(const ObjectBlocks&) = delete;

  // Room for `size` bytes at `alignment` (at most that of max_align_t).
  void* allocate(size_t size, size_t alignment);
  // Gives every block back.
  void release();

 private:
  std::vector<std::unique_ptr<unsigned char[]>> blocks_;
  size_t used_ = 0;      // of the last block
  size_t capacity_ = 0;  // of the last block
};

// The list of areas. Owns its Area objects; searches take the first hit and
// compare echo ids ignoring ASCII case.
class AreaList {
 public:
  AreaList();
  ~AreaList();
  AreaList(const AreaList&) = delete;
  AreaList& operator=(const AreaList&) = delete;

  // Empties the scan bag and deletes every Area (their driver objects stay).
  void reset();
  // Deletes the driver objects as well; only after reset(), when nothing
  // refers to them any more (a second compile in one process).
  void release_drivers();

  // What add_area did with a definition.
  enum class AddResult { added, merged, excluded, bad_board, no_path, bad_type };

  // Normalises, filters and merges a definition and adds or updates its area
  // (the definition is changed in place). A definition that fails its tests
  // is dropped; the result says why, and add_area itself reports nothing.
  AddResult add_area(AreaDef& def);

  // Reads an echo list: every line whose first word is the echo id of an
  // area gives that area its description. `text` holds the file name and
  // options.
  void read_echolist(char* text);

  // Makes the driver object for a message-base type bit and an Area over it.
  Area* new_area(uint32_t msgbase_type);

  // Writes the list in its stored form: the scan bag, the count, the types
  // in use, then each area's 41-byte head and its three texts. True when all
  // was written.
  bool write_cfg(kfile& f) const;
  // Replaces the list by a stored one. Every area's type is checked, and the
  // areas are taken only when the whole list was read; anything but ok leaves
  // the list empty. The stream is left behind the list.
  load_result read_cfg(kfile& f);
  // The same from the `size` bytes at `data` (the list and perhaps more
  // behind it); on ok *used says how many bytes the list took.
  load_result read_cfg(const uint8_t* data, size_t size, size_t* used);

  // ---- the last-read marks file and the area-list export ----

  // Writes the marks file "KESTLAST.LST" in the home directory (spelled
  // "kestlast.lst" unless a file of another case exists): one line per area
  // that is no separator, "echoid lastread count unread scans changed pm"
  // (an echo id with a blank in double quotes; scans -1 when the counts are
  // not known). The new file is written beside the old one and synced; only
  // then do the generations move: KESTLAST.BK1 becomes KESTLAST.BK2, the old
  // KESTLAST.LST becomes KESTLAST.BK1 and the new file KESTLAST.LST. A crash
  // at any moment leaves the last good marks readable under one of the
  // three names. Returns true when the new marks are in place; on failure
  // (reported in the log) the files are as they were.
  bool write_last_list();
  // Reads "KESTLAST.LST" of the home directory back, whole lines however
  // long: each line's echo id (quotes removed) finds its area by a hashed
  // look-up (ignoring case, separators passed over; lines of areas that no
  // longer exist are passed over) and gives it its lastread_index, message
  // count, unread count and scan count (-1: counts not known), then the
  // unread count is brought up to date; a sixth field sets the changed flag,
  // a seventh the personal-mail count. A line without four numbers after
  // its echo id is passed over; an area without a line keeps its values.
  // Returns false when there is no marks file to read.
  bool read_last_list();
  // Writes the area-list export: one AREADEF line per area and one AREASEP
  // line per separator, in list order, aligned in columns, such that the
  // file read back as configuration lines defines the same areas. Echo ids,
  // paths and (always) descriptions and origins are written as words the
  // configuration reads back whole (ConfigWord, config/cfg_quote.h).
  // Written beside and renamed over `file_name` (a DOS or Linux path, used
  // as given). Returns true when in place; a failure is logged.
  bool write_areadef_file(const char* file_name);

  // Sorts areas [first, end) by `spec` (null: the configured sort keys; end
  // -1: the count). The keys are kept, at most 19 characters.
  void sort(const char* spec, int first = 0, int end = -1);

  int find_echoid(const char* echoid) const;
  Area* area_by_echoid(const char* echoid) const;
  // `index` must be below count().
  uint32_t area_id(uint32_t index) const;
  Area* area_at(uint32_t index) const;
  int find_area_id(uint32_t id) const;
  Area* area_by_id(uint32_t id) const;
  // The first area with that echo id gets the description.
  void set_area_desc(const char* echoid, const char* desc);

  uint32_t count() const { return static_cast<uint32_t>(items_.size()); }

  // The one setter of the current area (AA, message/current_area.h), which
  // the application defines (message/current_area.cpp): the area at `index`
  // (below count()) becomes AA, its origin the origin in use for new
  // messages and its id the current area id, which is returned.
  uint32_t set_current(uint32_t index);
  // set_current for the area with that id. Returns its index, or -1 (and
  // changes nothing) when no area has the id.
  int set_current_id(uint32_t id);

  // The first/next walk over the list in list order (the image writer's):
  // first_area() starts it at index 0, next_area() moves on; each returns
  // the area now at iter_index, kept in iter_area, or null past the end.
  Area* first_area();
  Area* next_area();
  uint32_t iter_index = 0;
  Area* iter_area = nullptr;
  const std::string& sort_spec() const { return sort_spec_; }
  void set_sort_spec(const char* spec);

  // The search text of the area selection screen, read by sort key F.
  std::string search_text;

  uint32_t types_in_use = 0;
  KAreaListScan scan_bag;

 // Rebuilds the hashed look-ups after paths, boards or echo ids of listed
  // areas were changed from outside.
  void reindex() { index_rebuild(); }

 private:
  void index_add(uint32_t position);
  // As index_add(position), with the hashes of its echo id and of its path
  // and board already known.
  void index_add(uint32_t position, uint64_t echoid_hash, uint64_t path_and_board_hash);
  // Takes the keys the area at `position` has now out of the look-ups.
  void index_remove(uint32_t position);
  void index_rebuild();
  int find_same_area(const AreaDef& def) const;
  // The first position of an area (`any`: or separator) with that echo id,
  // ignoring case; AreaIndex::kNone when there is none.
  uint32_t echoid_position(std::string_view echoid, bool any) const;
  // The same with the echo id's hash (AreaKeyHash) known.
  uint32_t echoid_position(std::string_view echoid, uint64_t hash, bool any) const;

  // The blocks go after the objects in them (members end in reverse).
  ObjectBlocks driver_blocks_;
  ObjectBlocks area_blocks_;
  std::vector<Area*> items_;  // in area_blocks_
  // Every driver object the factory made for this list, in driver_blocks_;
  // they outlive the Area objects (reset() keeps them) and go only with the
  // list.
  struct DestroyInPlace {
    void operator()(kmb_area* d) const { d->~kmb_area(); }
  };
  std::vector<std::unique_ptr<kmb_area, DestroyInPlace>> drivers_;
  kmb_area* new_driver(uint32_t msgbase_type);
  std::string sort_spec_;
  // Hashed look-ups, kept current per added or redefined area and
  // renumbered whenever the order changes: the positions, ascending, of
  // each echo id ignoring case (separators among them, passed over where
  // only areas count) and of each (path ignoring case, board) pair of the
  // areas that are no separators.
  AreaIndex by_echoid_;
  AreaIndex by_path_;
};

// The one area list of the program, for the whole run (never destroyed).
extern AreaList& AREAS;

// The full name start-up gives AreaList::write_areadef_file on -W:
// "KESTAREA.INC" in the home directory ("kestarea.inc" unless a file of
// another case exists).
std::string AreaExportPath();

// PCBoard start-up: a PCBoard area with this board and no path takes the
// path; otherwise one with this path takes the board.
void SyncPcbBoard(uint32_t board, const char* path);

// Sets an area's description for an importer (AREAS.set_area_desc).
void SetAreaDesc(const char* echoid, const char* desc);
