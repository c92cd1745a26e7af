#include "message/message_id.h"

#include <cstdio>
#include <cstring>

#include "foundation/util/convert.h"
#include "foundation/util/crc.h"
#include "foundation/util/strings.h"

namespace {

// A byte that would end or start a line of the stored text, or hide in it.
bool is_control(unsigned char c) { return c < 0x20 || c == 0x7F; }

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
        // A control character stays as its escape: decoded, a CR would
        // end the control line and let the rest stand as a line of its own.
        if (hi >= 0 && lo >= 0 && !is_control(static_cast<unsigned char>(hi * 16 + lo))) {
          out += static_cast<char>(hi * 16 + lo);
          i += 2;
          continue;
        }
        out += '=';
      } else if (!is_control(c)) {
        out += c == '_' ? ' ' : static_cast<char>(c);
      }
    }
    return out;
  }
  // What a line of the stored text cannot hold never reaches it, nor the
  // checksum, so the same id gives the same value however it arrived.
  std::string clean;
  for (const char* p = id; *p; ++p)
    if (!is_control(static_cast<unsigned char>(*p))) clean += *p;
  if (clean.find(' ') != std::string::npos) {
    out += '"';
    for (char c : clean) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  } else {
    out += clean;
  }
  const uint32_t reg = strcrc32(echoid, true, strcrc32(clean, false, 0xFFFFFFFFu));
  char crc[16];
  std::snprintf(crc, sizeof crc, " %08lx", static_cast<unsigned long>(~reg));
  out += crc;
  return out;
}
