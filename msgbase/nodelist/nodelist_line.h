// Reading the fields of a raw nodelist line, which the FrontDoor and the
// own-kind readers take straight from the nodelist text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "msgbase/nodelist/knlst.h"

// The text of a raw line as the readers split it: the bytes read (n of
// them) cut at the first CR, LF or NUL, trailing blanks and control
// characters removed, every '_' a blank. Empty when the text begins with
// ';' (a comment is not parsed).
std::string nodelist_line_text(const char* data, size_t n);

// Walks the comma-separated fields of such a text. A field with no comma
// after it is the last one: the walk ends there, so a line cut short leaves
// the fields after it empty.
class NodelistFields {
 public:
  explicit NodelistFields(std::string_view text) : rest_(text), more_(!text.empty()) {}
  // The next field into *field: false (field untouched) when none is left.
  bool next(std::string_view* field);
  // Everything after the fields taken so far (the flags); "" when the walk
  // has ended.
  std::string_view rest() const { return more_ ? rest_ : std::string_view(); }

 private:
  std::string_view rest_;
  bool more_;
};

// The speed field as decimal text: its leading number (an optional sign,
// then digits; 0 when there is none) printed signed, or printed as an
// unsigned 32-bit number when `as_unsigned`.
std::string nodelist_speed_text(std::string_view field, bool as_unsigned);

// Takes system name, location, sysop, phone, speed and flags (everything
// after the speed's comma) from the walk into the entry, each cut to its
// field, and stops where the fields end. The speed is printed signed, or
// unsigned when `unsigned_speed`.
void nodelist_take_node_fields(NodelistFields& fields, KNLstEntry& entry, bool unsigned_speed);

// How many bytes of a line the readers read: enough for every field they
// keep.
inline constexpr size_t kNodelistLineRead = 255;
