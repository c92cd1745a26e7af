// The current area (AA) and the area the text model works for.
#pragma once

#include <cstdint>

class Area;

// The current area, where messages are read and written; null before the
// first area is entered. AreaList::set_current and set_current_id (defined
// here) are its one setter in the program; tests set it directly.
extern Area* AA;
// The id of AA, the area where messages are written; set with AA.
extern uint32_t current_area_id;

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
