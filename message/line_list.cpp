/*
 * Builds, links and frees the doubly linked display lines. A line is either made alone, with its
 * record and text allocated separately, or carved by LineCarver from a block that many lines
 * share. Both kinds may stand in one list, because free_line reads carved_text and block to decide
 * how each text and record is given back. A block counts its records and the carver still working
 * in it, and is freed when that count falls to zero.
 */
#include "message/line_list.h"

#include <cstdarg>
#include <cstdio>
#include <algorithm>
#include <cstddef>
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
  // The record comes from the plain allocator and the text from the tracking one, so free_line
  // must give each back to its own.
  Line* line = new (plain_calloc(1, sizeof(Line), __FILE__, __LINE__)) Line{};
  line->type = type;
  line->color = color;
  line->txt = copy_text(text);
  return line;
}

}  // namespace

// One allocation that lines are carved from: this head, then records and
// texts one after the other. `live` counts the records carved from it that
// still exist, and the carver while it carves there.
struct LineBlock {
  size_t live;
  size_t used;
  size_t size;
};

namespace {

constexpr size_t kAlign = alignof(Line);
constexpr size_t kRoom = 10;  // behind every text, as copy_text gives

// Works because an alignment is a power of two: with kAlign 8, 13 becomes 20 and, with the low
// three bits cleared, 16.
size_t round_up(size_t n) { return (n + kAlign - 1) & ~(kAlign - 1); }

// The head is rounded up too, so the first record behind it is aligned.
unsigned char* block_data(LineBlock* b) { return reinterpret_cast<unsigned char*>(b) + round_up(sizeof(LineBlock)); }

void release_block(LineBlock* b) {
  if (--b->live == 0) plain_free(b);
}

void free_line(Line* line) {
  if (!line->carved_text) mem_free(line->txt, __FILE__, __LINE__);
  // Read before the destructor ends the record, and released last, since the release may free the
  // memory the record lies in.
  LineBlock* block = line->block;
  line->~Line();
  if (block)
    release_block(block);
  else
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
    // Set last: the lines above still need the old position->next.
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
    // Eight hex digits, three blanks and the NUL make 12 bytes, so even the largest 32-bit offset
    // fits.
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
  // Goes back to the head first, so a pointer to any line of the list frees the whole list.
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
  // Copied before the old text is freed, so `text` may point into the line's present text.
  char* t = copy_text(text);
  if (!line->carved_text) mem_free(line->txt, __FILE__, __LINE__);
  line->txt = t;
  line->carved_text = 0;
}

void OwnLineText(Line* line) {
  if (!line || !line->carved_text) return;
  // The carved text is not freed: its bytes stay in the block, which lives on because the record
  // is still counted there.
  line->txt = copy_text(line->txt);
  line->carved_text = 0;
}

LineCarver::LineCarver(size_t expected_bytes) {
  // The texts, a record per line of some forty characters, and a little
  // over, so that most messages need one block.
  const size_t lines = expected_bytes / 40 + 8;
  // With a 48-byte record and alignment 8, 4000 expected bytes count as 108 lines and give 4000 +
  // 108 * 66 + 256 = 11384.
  next_size_ = expected_bytes + lines * (sizeof(Line) + kRoom + kAlign) + 256;
  if (next_size_ < 1024) next_size_ = 1024;
}

LineCarver::~LineCarver() {
  if (block_) release_block(block_);
}

void LineCarver::new_block(size_t at_least) {
  // Drops the carver's own hold. The old block stays while lines carved from it exist, and goes at
  // once if there are none.
  if (block_) release_block(block_);
  const size_t size = std::max(next_size_, round_up(at_least));
  void* raw = plain_malloc(round_up(sizeof(LineBlock)) + size, __FILE__, __LINE__);
  block_ = raw ? new (raw) LineBlock{} : nullptr;
  if (!block_) return;
  // The carver's hold, which keeps the block alive even if its lines are deleted while carving
  // goes on.
  block_->live = 1;
  block_->used = 0;
  block_->size = size;
  // Further blocks grow, so a message of any length needs few.
  next_size_ = size * 2;
}

Line* LineCarver::new_line() {
  const size_t need = round_up(sizeof(Line));
  if (!block_ || block_->size - block_->used < need) new_block(need);
  if (!block_) return nullptr;
  Line* line = new (block_data(block_) + block_->used) Line{};
  // `used` grows by rounded amounts, so the next record starts aligned.
  block_->used += need;
  ++block_->live;
  line->block = block_;
  return line;
}

Line* LineCarver::new_line_with_room(size_t room, char** text) {
  const size_t need = round_up(sizeof(Line)) + round_up(room);
  // Asks for record and room together, so that new_line below finds space in this block and the
  // text lands right behind its record.
  if (!block_ || block_->size - block_->used < need) new_block(need);
  if (!block_) return nullptr;
  Line* line = new_line();
  *text = reinterpret_cast<char*>(block_data(block_) + block_->used);
  return line;
}

void LineCarver::finish_text(Line* line, char* text, size_t n) {
  line->txt = text;
  line->carved_text = 1;
  // Counts from the start of the text, as the room was not yet added to `used`: with alignment 8,
  // a text of 5 characters takes 16 bytes, however large the room was.
  block_->used = static_cast<size_t>(reinterpret_cast<unsigned char*>(text) - block_data(block_)) + round_up(n + kRoom);
}

void LineCarver::set_text(Line* line, const char* text, size_t n) {
  const size_t need = round_up(n + kRoom);
  // A text goes into the block of its own record, or it is made alone: a
  // block lives exactly as long as the records carved from it.
  if (line->block && line->block == block_ && block_->size - block_->used >= need) {
    char* t = reinterpret_cast<char*>(block_data(block_) + block_->used);
    block_->used += need;
    std::memcpy(t, text, n);
    t[n] = '\0';
    line->txt = t;
    line->carved_text = 1;
    return;
  }
  char* t = static_cast<char*>(mem_malloc(n + kRoom, __FILE__, __LINE__));
  if (t) {
    std::memcpy(t, text, n);
    t[n] = '\0';
  }
  line->txt = t;
  line->carved_text = 0;
}

void InstallDumpLineBuilder() { kmb_set_add_line(dump_add_line); }
