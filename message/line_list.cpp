#include "message/line_list.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "foundation/util/hexdump.h"
#include "foundation/util/mem_alloc.h"
#include "message/body_colours.h"
#include "msgbase/driver_conventions.h"

using namespace line_type;

namespace {

// A text block with the room the editor counts on behind the text.
char* copy_text(const char* text) {
  const size_t n = text ? std::strlen(text) : 0;
  char* t = static_cast<char*>(mem_malloc(n + 10, __FILE__, __LINE__));
  if (n) std::memcpy(t, text, n);
  t[n] = '\0';
  return t;
}

Line* new_line(const char* text, uint32_t type, int32_t color) {
  Line* line = new (plain_calloc(1, sizeof(Line), __FILE__, __LINE__)) Line{};
  line->type = type;
  line->color = color;
  line->txt = copy_text(text);
  return line;
}

void free_line(Line* line) {
  mem_free(line->txt, __FILE__, __LINE__);
  line->~Line();
  plain_free(line);
}

Line* dump_add_line(Line* after, const char* text) { return AddLine(after, text); }

}  // namespace

Line* InsertLine(Line* line, Line* position, int direction) {
  if (!line || !position) return line;
  if (direction > 0) {
    line->prev = position;
    line->next = position->next;
    if (position->next) position->next->prev = line;
    position->next = line;
  } else {
    line->next = position;
    line->prev = position->prev;
    if (position->prev) position->prev->next = line;
    position->prev = line;
  }
  return line;
}

Line* AddLineAt(Line* position, const char* text, int direction) {
  return InsertLine(new_line(text, LINE_TXT, BodyColour(SLOT_WINDOW)), position, direction);
}

Line* AddLine(Line* position, const char* text) { return AddLineAt(position, text, 1); }

Line* AddKludge(Line* position, const char* text, int direction) {
  return InsertLine(new_line(text, LINE_TXT | LINE_KLUD, BodyColour(SLOT_KLUDGE)), position, direction);
}

Line* AddLinef(Line** last, const char* format, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  *last = AddLine(*last, buf);
  return *last;
}

Line* AddHexDump(Line** last, const void* data, size_t count) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  for (size_t at = 0; at < count; at += 16) {
    const size_t n = count - at < 16 ? count - at : 16;
    char head[16];
    std::snprintf(head, sizeof head, "%04X   ", static_cast<unsigned>(at));
    const std::string text = head + hex_dump_line(p + at, n, nullptr, kHexDumpBytes);
    *last = AddLine(*last, text.c_str());
  }
  return *last;
}

Line* DeleteLine(Line* line) {
  if (!line) return nullptr;
  Line* next = line->next;
  Line* prev = line->prev;
  if (prev) prev->next = next;
  if (next) next->prev = prev;
  free_line(line);
  return next ? next : prev;
}

Line* FirstLine(Line* line) {
  while (line && line->prev) line = line->prev;
  return line;
}

Line* LastLine(Line* line) {
  while (line && line->next) line = line->next;
  return line;
}

void FreeLines(Line* line) {
  line = FirstLine(line);
  while (line) {
    Line* next = line->next;
    free_line(line);
    line = next;
  }
}

size_t CountLines(const Line* first) {
  size_t n = 0;
  for (; first; first = first->next) ++n;
  return n;
}

void SetLineText(Line* line, const char* text) {
  char* t = copy_text(text);
  mem_free(line->txt, __FILE__, __LINE__);
  line->txt = t;
}

void InstallDumpLineBuilder() { kmb_set_add_line(dump_add_line); }
