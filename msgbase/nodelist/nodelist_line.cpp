/*
 * Turns the raw bytes of a nodelist line into entry fields. A reader cleans the bytes with
 * nodelist_line_text, walks the commas of the result with NodelistFields, and passes the same walk
 * on to nodelist_take_node_fields once the leading fields are taken. The walk holds views into
 * that text, so the text must outlive it.
 */
#include "msgbase/nodelist/nodelist_line.h"

#include <cstdint>
#include <cstdio>

std::string nodelist_line_text(const char* data, size_t n) {
  size_t end = 0;
  // Lines end in CR LF or in LF alone: either ends the text, so the next
  // line never runs into the flags.
  while (end < n && data[end] != '\r' && data[end] != '\n' && data[end] != '\0') ++end;
  while (end > 0 && static_cast<unsigned char>(data[end - 1]) <= 32) --end;
  if (end > 0 && data[0] == ';') return std::string();
  std::string text(data, end);
  // Trimming comes first, so an '_' at the end of a line survives as a blank.
  for (char& c : text)
    if (c == '_') c = ' ';
  return text;
}

bool NodelistFields::next(std::string_view* field) {
  if (!more_) return false;
  size_t comma = rest_.find(',');
  if (comma == std::string_view::npos) {
    *field = rest_;
    rest_ = std::string_view();
    more_ = false;
  } else {
    *field = rest_.substr(0, comma);
    rest_.remove_prefix(comma + 1);
  }
  return true;
}

std::string nodelist_speed_text(std::string_view field, bool as_unsigned) {
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  bool negative = false;
  if (i < field.size() && (field[i] == '-' || field[i] == '+')) negative = field[i++] == '-';
  uint32_t value = 0;  // kept to 32 bits, as the stored speed of a C long
  for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
    value = value * 10 + static_cast<uint32_t>(field[i] - '0');
  // Arithmetic wraps at 32 bits: "-1" becomes 4294967295 here, printed as that when unsigned and
  // as -1 when signed.
  if (negative) value = 0u - value;
  char text[16];
  if (as_unsigned)
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
  else
    std::snprintf(text, sizeof text, "%d", static_cast<int>(static_cast<int32_t>(value)));
  return text;
}

void nodelist_take_node_fields(NodelistFields& fields, KNLstEntry& entry, bool unsigned_speed) {
  std::string_view f;
  char* texts[] = {entry.system, entry.location, entry.sysop, entry.phone};
  size_t sizes[] = {sizeof entry.system, sizeof entry.location, sizeof entry.sysop,
                    sizeof entry.phone};
  for (size_t i = 0; i < 4; ++i) {
    // Fields not reached keep what the entry held, so the caller clears the texts first; a field
    // that is present but empty does overwrite.
    if (!fields.next(&f)) return;
    size_t n = f.size() < sizes[i] - 1 ? f.size() : sizes[i] - 1;
    f.copy(texts[i], n);
    texts[i][n] = '\0';
  }
  if (!fields.next(&f)) return;
  knlst_set(entry.baud, nodelist_speed_text(f, unsigned_speed));
  knlst_set(entry.flags, std::string(fields.rest()));
}
