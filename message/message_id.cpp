#include "message/message_id.h"

#include <cstdio>
#include <cstring>

#include "foundation/util/convert.h"
#include "foundation/util/crc.h"
#include "foundation/util/strings.h"

namespace {

}  // namespace

std::string MessageIdToMsgid(const char* id, const char* echoid, const char* kludge_name) {
  if (!id) id = "";
  if (!echoid) echoid = "";
  std::string out = "\x01";
  out += kludge_name;
  out += ": ";
  const size_t n = std::strlen(id);
  if (n >= 7 && strnicmpw("<MSGID_", id, 7) == 0) {
    for (size_t i = 7; i < n && id[i] != '@'; ++i) {
      const unsigned char c = static_cast<unsigned char>(id[i]);
      if (c == '=') {
        // An escape cut short by the end of the id ends the value.
        if (i + 2 >= n) break;
        const int hi = hex_digit_value(id[i + 1]);
        const int lo = hex_digit_value(id[i + 2]);
        if (hi >= 0 && lo >= 0) {
          out += static_cast<char>(hi * 16 + lo);
          i += 2;
          continue;
        }
        out += '=';
      } else {
        out += c == '_' ? ' ' : static_cast<char>(c);
      }
    }
    return out;
  }
  if (std::strchr(id, ' ')) {
    out += '"';
    for (const char* p = id; *p; ++p) {
      if (*p == '"') out += '"';
      out += *p;
    }
    out += '"';
  } else {
    out += id;
  }
  const uint32_t reg = strcrc32(echoid, true, strcrc32(id, false, 0xFFFFFFFFu));
  char crc[16];
  std::snprintf(crc, sizeof crc, " %08lx", static_cast<unsigned long>(~reg));
  out += crc;
  return out;
}
