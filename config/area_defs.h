// Area definitions: AreaDef, the record that every source of areas fills
// (AREA, AREADEF and AREASEP lines, the area-file importers, quick install),
// the handlers of the area lines, and the list of files the compiled
// configuration depends on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/file_dependencies.h"
#include "foundation/util/attr.h"
#include "foundation/util/dates.h"
#include "foundation/util/ftn_addr.h"

class AreaList;

// One area as a definition gives it. AreaList::add_area normalises it in
// place (path, echo id, description, kind, id, address) and copies it into
// the area's driver object.
struct AreaDef {
  uint32_t area_id = 0;
  uint32_t group = 0;         // 0, 'A'..'Z', or 0x8000 + n
  uint32_t area_kind = 0;     // AREA_* bits
  uint32_t msgbase_type = 0;  // one MT_* bit
  uint32_t board = 0;         // board of a shared base
  ftn_addr aka{};             // net 0: none given
  uint32_t origin_index = 0;
  Attr default_attr{};
  uint8_t def_flags = 0;  // area scan flags 1..32
  std::string echoid;     // at most 80 characters
  std::string desc;       // at most 44
  std::string path;       // at most 259; the board number as text for shared bases

  // Clears every field.
  void reset();
  // The description cut to 44 characters.
  void set_desc(const char* text);
  // The echo id cut to 80 characters; left empty when the automatic echo-id
  // style is SHORT or LONG, so that add_area makes one up.
  void set_echoid(const char* text);
  // The echo id cut to 80 characters whatever the style.
  void set_echoid_always(const char* text);
  // The path cut to 259 characters, then one pair of surrounding quotes
  // removed.
  void set_path(const char* text);
  // Sets origin_index to the first configured origin equal to `text`; a text
  // not yet configured is added as an origin first. A blank text changes
  // nothing. Returns the index.
  int set_origin(const char* text);
};

inline constexpr size_t kAreaDescLen = 44;

// The handlers of the area lines; `text` is the writable rest of the line.
void CfgArea(AreaList& list, char* text);
void CfgAreadef(AreaList& list, char* text);
void CfgAreasep(AreaList& list, char* text);
void CfgAreadesc(AreaList& list, char* text);
void CfgAreafile(AreaList& list, char* text);

// AreaList::add_area on AREAS; the definition is normalised in place.
void AddArea(AreaDef& def);
// AreaList::read_echolist on AREAS.
void ReadEchoList(char* text);

// Clears the per-compile state of the area definitions: the area id counter,
// the automatic echo-id counters and the first-net-area flag.
void ResetAreaDefState();
