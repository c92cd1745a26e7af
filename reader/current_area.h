// The current area (AA) and the area the text model works for.
#pragma once

#include <cstdint>

class Area;
class AreaList;

// The current area, where messages are read and written; null before the
// first area is entered. The area list's set_current is its one setter in
// the program; tests set it directly.
extern Area* AA;

// The id of the current area (AA, where a message is written) and of the
// area the reader itself entered; they differ while an answer is written
// into another area.
extern uint32_t current_area_id;
extern uint32_t reader_area_id;

// AreaList::set_current: the area at `index` (below list.count()) becomes
// AA, its origin line the one chosen for new messages and its id the
// current area id, which is returned.
uint32_t AreaListSetCurrent(AreaList& list, uint32_t index);

// The area whose message the text model is formatting or classifying: the
// area of the innermost TextAreaScope, else AA. May be null.
Area* TextArea();

// Makes `area` the text model's area for the scope's lifetime (a load from
// an area that is not AA formats with that area's settings). Nests.
class TextAreaScope {
 public:
  explicit TextAreaScope(Area* area);
  ~TextAreaScope();
  TextAreaScope(const TextAreaScope&) = delete;
  TextAreaScope& operator=(const TextAreaScope&) = delete;

 private:
  Area* saved_;
  bool saved_set_;
};
