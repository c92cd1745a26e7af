/*
 * Turns the letters of a message's body lines by thirteen places, directly in the stored line text
 * and without keeping a copy.
 */
#include "message/rot13.h"

#include "message/line_list.h"
#include "message/reader_msg.h"

using namespace line_type;

namespace {

// 'M' becomes 'Z' and 'N' becomes 'A'; digits and bytes above 0x7F pass unchanged.
unsigned char rot13(unsigned char c) {
  if ((c >= 'A' && c <= 'M') || (c >= 'a' && c <= 'm')) return static_cast<unsigned char>(c + 13);
  if ((c >= 'N' && c <= 'Z') || (c >= 'n' && c <= 'z')) return static_cast<unsigned char>(c - 13);
  return c;
}

}  // namespace

void Rot13Body(ReaderMsg& msg) {
  for (Line* l = msg.line_list; l; l = l->next) {
    if ((l->type & (LINE_TEAR | LINE_ORIG | LINE_HIDD | LINE_KLUD)) || !l->txt) continue;
    for (unsigned char* p = reinterpret_cast<unsigned char*>(l->txt); *p; ++p) *p = rot13(*p);
  }
}
