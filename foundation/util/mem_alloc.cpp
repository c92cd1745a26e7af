#include "foundation/util/mem_alloc.h"

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "foundation/util/app_hooks.h"
#include "foundation/util/error_text.h"
#include "foundation/util/hexdump.h"
#include "foundation/util/klog.h"
#include "foundation/util/paths.h"

namespace {

constexpr uint32_t kGuard = 0x12345678;
constexpr uint32_t kTrailer = 0x87654321;
constexpr uint32_t kReleased = 0xFFFFFFFF;
constexpr int kMemory = 4;
constexpr int kPointer = 15;

// The header in front of every tracked block. Its size is a multiple of 16
// so the data that follows keeps the C library's alignment, and the guard
// word sits directly in front of the data where an underrun hits it first.
struct BlockHeader {
  BlockHeader* next;        // older neighbour on the live list
  BlockHeader** prev_link;  // the link that points at this block
  const char* file;         // caller's source file (not copied)
  int32_t line;
  uint32_t spare;           // unused; the words behind keep their places
  uint32_t size;            // caller's size; kReleased after release
  uint32_t reserved[2];
  uint32_t guard;
};
static_assert(sizeof(BlockHeader) % 16 == 0, "data must stay 16-byte aligned");
static_assert(offsetof(BlockHeader, next) == 0, "a link is the start of its block");
static_assert(offsetof(BlockHeader, guard) + sizeof(uint32_t) == sizeof(BlockHeader),
              "the guard word must touch the data");

constexpr size_t kHeader = sizeof(BlockHeader);
constexpr size_t kOverhead = kHeader + sizeof(uint32_t);

// The size word is 32 bits and its top value marks a released block; on the
// original 32-bit system no request near that size could succeed, and here
// such a size only comes from a damaged or negative length. Requests from
// 2 GiB up are refused as if the C library had failed, so the report (with
// its hint at released or uninitialised data) comes before any harm is done.
constexpr size_t kMaxRequest = 0x7FFFFFFF;

bool g_initialised = false;
KLog* g_log = nullptr;
BlockHeader* g_head = nullptr;
int32_t g_live = 0;

// Every live block and its true size. Whether a pointer is a live block is
// decided here and never by reading the block, which may have been handed
// back to the C library already; the trailer is found from this size, not
// from a header word that an underrun may have overwritten.
//
// An open-addressing table (linear probing, at most half full counting the
// places of removed entries), so adding, finding and removing a block each
// cost a few probes and no allocation of their own: a message shown takes
// two blocks per line. Deliberately never destroyed: blocks may be released
// during the C library's exit processing after static objects are gone.
class LiveIndex {
 public:
  static constexpr size_t kNone = ~size_t{0};
  // The place of `h` in the table, or kNone.
  size_t place(const BlockHeader* h) const {
    if (!slots_) return kNone;
    for (size_t i = home(h);; i = (i + 1) & mask_) {
      if (slots_[i].key == h) return i;
      if (!slots_[i].key) return kNone;
    }
  }
  size_t size_at(size_t place) const { return slots_[place].size; }
  bool find(const BlockHeader* h, size_t* size) const {
    const size_t i = place(h);
    if (i == kNone) return false;
    if (size) *size = slots_[i].size;
    return true;
  }
  // Removes the entry at a place that place() gave and nothing changed since.
  void erase_at(size_t place) {
    slots_[place].key = removed();
    --live_;
  }
  void insert(const BlockHeader* h, size_t size) {
    if ((used_ + 1) * 2 > capacity_) rehash(live_ * 4 > capacity_ ? capacity_ * 2 : capacity_);
    size_t i = home(h);
    while (slots_[i].key && slots_[i].key != removed()) i = (i + 1) & mask_;
    if (!slots_[i].key) ++used_;
    slots_[i] = Slot{h, size};
    ++live_;
  }
  // Calls f(block) for every live block.
  template <class F>
  void for_each(F f) const {
    for (size_t i = 0; i < capacity_; ++i)
      if (slots_[i].key && slots_[i].key != removed()) f(slots_[i].key);
  }

 private:
  struct Slot {
    const BlockHeader* key;
    size_t size;
  };
  static const BlockHeader* removed() { return reinterpret_cast<const BlockHeader*>(uintptr_t{1}); }
  // Blocks made one after another lie side by side in memory, and a line
  // list makes and frees them in that order: keeping them side by side in
  // the table makes those walks touch it in order (with a hash that spreads
  // them, formatting a long message was clearly slower in the benchmark).
  // The higher bits are folded in so that blocks a table size apart do not
  // all meet at one place.
  size_t home(const BlockHeader* h) const {
    const uintptr_t p = reinterpret_cast<uintptr_t>(h);
    return static_cast<size_t>((p >> 4) ^ (p >> 24) ^ (p >> 44)) & mask_;
  }
  void rehash(size_t capacity) {
    if (capacity < 1024) capacity = 1024;
    Slot* old = slots_;
    const size_t old_capacity = capacity_;
    slots_ = static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
    if (!slots_) {
      // Without room for the table nothing can be tracked: the same report
      // as any exhausted allocation.
      slots_ = old;
      mem_check_ptr(nullptr, __FILE__, __LINE__);
      return;
    }
    capacity_ = capacity;
    mask_ = capacity - 1;
    used_ = live_ = 0;
    for (size_t i = 0; i < old_capacity; ++i)
      if (old[i].key && old[i].key != removed()) insert(old[i].key, old[i].size);
    std::free(old);
  }

  Slot* slots_ = nullptr;
  size_t capacity_ = 0;  // a power of two
  size_t mask_ = 0;
  size_t used_ = 0;      // live entries and the places of removed ones
  size_t live_ = 0;
};

LiveIndex* g_index = nullptr;

LiveIndex& live_index() {
  if (!g_index) g_index = new LiveIndex();
  return *g_index;
}

BlockHeader* header_of(const void* data) {
  return reinterpret_cast<BlockHeader*>(reinterpret_cast<uintptr_t>(data) - kHeader);
}
unsigned char* data_of(BlockHeader* h) { return reinterpret_cast<unsigned char*>(h) + kHeader; }

// The true size of a live block, or false when `h` is not one.
bool live_size(const BlockHeader* h, size_t* size) { return g_index && g_index->find(h, size); }

uint32_t trailer_of(BlockHeader* h, size_t size) {
  uint32_t t;
  std::memcpy(&t, data_of(h) + size, sizeof t);
  return t;
}

void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void logf(const char* format, ...) {
  if (!g_log) return;
  char line[KLog::kMessageMax + 1];
  va_list ap;
  va_start(ap, format);
  std::vsnprintf(line, sizeof line, format, ap);
  va_end(ap);
  g_log->printf("%s", line);
}

void log_error_text(int kind, const char* file, int line) {
  if (!g_log) return;
  logf("! %s", error_exit_text(kind, file, static_cast<unsigned>(line)).c_str());
}


void dump_block(BlockHeader* h) {
  if (!g_log) return;
  size_t size = 0;
  if (!live_size(h, &size)) {
    // Not a live block: its memory may belong to someone else by now.
    logf(": Ptr (%8p,%u) at [%s,%u].", static_cast<void*>(data_of(h)), kReleased, "<invalid>",
         kReleased);
    return;
  }
  const std::string hex = hex_dump_line(data_of(h), size < 16 ? size : 16, nullptr, kHexDumpBytes);
  logf(": Ptr (%8p,%u) at [%s,%u].%s%s", static_cast<void*>(data_of(h)), h->size,
       file_name_part(h->file), static_cast<unsigned>(h->line), " Hexdump: ", hex.c_str());
}

void closing_lines(bool freeing) {
  logf(freeing ? ": Detected while freeing the allocation."
               : ": Detected while checking the allocation.");
  logf("+ Info: This indicates a serious bug.");
  logf("+ Advice: Report to the Author immediately.");
}

// The live block nearest to `h` in memory: below it (the largest address
// under it) or above it (the smallest address over it); null when none.
// Only damage reports need it, so it walks the index rather than every
// allocation keeping a table of its own up to date.
BlockHeader* neighbour(const BlockHeader* h, bool below) {
  BlockHeader* best = nullptr;
  if (!g_index) return best;
  g_index->for_each([&](const BlockHeader* entry) {
    auto* b = const_cast<BlockHeader*>(entry);
    if (b == h) return;
    if (below ? (b < h && (!best || b > best)) : (b > h && (!best || b < best))) best = b;
  });
  return best;
}

bool guard_ok(BlockHeader* h) { return h->guard == kGuard; }
bool trailer_ok(BlockHeader* h) {
  size_t size = 0;
  return live_size(h, &size) && trailer_of(h, size) == kTrailer;
}

// The suspect lines of a damage report.
void suspect_lines(BlockHeader* overrun_suspect, BlockHeader* underrun_suspect) {
  if (overrun_suspect) {
    logf("! Possibly caused by overrun in this allocation:");
    dump_block(overrun_suspect);
    if (!trailer_ok(overrun_suspect)) logf("! Overrun of previous allocation confirmed.");
  }
  if (underrun_suspect) {
    logf("! Possibly cause - Underrun in this allocation:");
    dump_block(underrun_suspect);
    if (!guard_ok(underrun_suspect)) logf("! Underrun of previous allocation confirmed.");
  }
}

// The words in front of a damaged guard cannot be trusted. The source name
// is dropped; the two links are rebuilt from the neighbours on the list
// (their links into this block are intact), so the blocks behind it stay on
// the list for later checks and for the exit report.
void clear_untrusted(BlockHeader* h) {
  h->file = nullptr;
  h->next = nullptr;
  h->prev_link = g_head == h ? &g_head : nullptr;
  g_index->for_each([h](const BlockHeader* entry) {
    auto* b = const_cast<BlockHeader*>(entry);
    if (b == h) return;
    if (b->next == h) h->prev_link = &b->next;
    if (b->prev_link == &h->next) h->next = b;
  });
}

BlockHeader* next_live(BlockHeader* h) {
  BlockHeader* n = h->next;
  return (n && live_size(n, nullptr)) ? n : nullptr;
}

// The link that points at `h`: normally its own prev_link, but a block whose
// header words were cleared after damage no longer knows it, so then the
// list is searched.
BlockHeader** link_to(BlockHeader* h) {
  BlockHeader** link = h->prev_link;
  if (link == &g_head ||
      (link && live_size(reinterpret_cast<BlockHeader*>(link), nullptr))) {
    if (*link == h) return link;
  }
  for (link = &g_head; *link; link = &(*link)->next) {
    if (*link == h) return link;
    if (!live_size((*link)->next, nullptr)) break;
  }
  return nullptr;
}

void unlink(BlockHeader* h) {
  BlockHeader* next = next_live(h);
  if (BlockHeader** link = link_to(h)) {
    *link = next;
    if (next) next->prev_link = link;
  }
}

// `overflow`: count times size did not fit; the request is then shown as
// the largest size and is no hint at the fill patterns.
void out_of_memory_report(size_t request, bool overflow, const char* file, int line) {
  log_error_text(kMemory, file, line);
  logf("! A memory allocation failed (out of memory).");
  logf(": Needed %zu (%zXh) bytes.", request, request);
  const bool released = !overflow && (request == 0xFFFFFFFFu || request == SIZE_MAX);
  const bool uninitialised =
      !overflow &&
      (request == 0xEEEEEEEEu || request == static_cast<size_t>(0xEEEEEEEEEEEEEEEEull));
  if (released || uninitialised) {
    logf(released ? "+ Info: Value could be from free'd data."
                  : "+ Info: Value could be from uninitialized data");
    logf("+ Info: This indicates a serious bug.");
    logf("+ Advice: Report to the Author immediately.");
  } else {
    logf("+ Advice: Restart.");
  }
}

// Ends the process for a failed allocation. ErrorExit returns only while a
// fatal exit already runs or under a test's hook; no caller can go on
// without its block then, so the process ends here all the same, the
// terminal given back first.
[[noreturn]] void memory_exit() {
  ErrorExit(kMemory);
  RunExitHooks();
  std::fflush(nullptr);
  std::_Exit(ErrorExitCode(kMemory));
}

void zero_size_report(const char* file, int line) {
  log_error_text(kMemory, file, line);
  logf("! Attempted to allocate zero bytes of memory.");
  logf("+ Advice: This is a bug. Please report to the Author.");
}

[[noreturn]] void plain_fail(size_t size, const char* file, int line) {
  if (size == 0) {
    zero_size_report(file, line);
  } else {
    log_error_text(kMemory, file, line);
    logf("! A memory allocation failed (out of memory).");
    logf(": Needed %zu (%zXh) bytes.", size, size);
    logf("+ Advice: Restart.");
  }
  memory_exit();
}

// The checks of mem_check: reports and returns false when anything is wrong.
bool check_block(const void* ptr, const char* file, int line) {
  if (!ptr) {
    log_error_text(kPointer, file, line);
    logf("! Found NULL pointer instead of allocated memory.");
    closing_lines(false);
    return false;
  }
  BlockHeader* h = header_of(ptr);
  if (!live_size(h, nullptr)) {
    log_error_text(kPointer, file, line);
    logf("! A memory allocation was already free'd.");
    dump_block(h);
    closing_lines(false);
    return false;
  }
  const bool guard_bad = !guard_ok(h);
  const bool trailer_bad = !trailer_ok(h);
  if (!guard_bad && !trailer_bad) return true;
  BlockHeader* overrun_suspect = nullptr;
  BlockHeader* underrun_suspect = nullptr;
  log_error_text(kPointer, file, line);
  if (guard_bad) {
    logf("! An allocated memory region was underrun.");
    clear_untrusted(h);
    overrun_suspect = neighbour(h, true);
  }
  if (trailer_bad) {
    logf("! An allocated memory region was overrun.");
    underrun_suspect = neighbour(h, false);
  }
  dump_block(h);
  suspect_lines(overrun_suspect, underrun_suspect);
  closing_lines(false);
  return false;
}

}  // namespace

void mem_init() {
  if (g_initialised) return;
  g_initialised = true;
  g_live = 0;
  g_head = nullptr;
  std::atexit(mem_exit_report);
}

void mem_set_log(KLog* log) { g_log = log; }

int32_t mem_live_count() { return g_live; }

namespace {

// A tracked block of count * size bytes, zeroed or filled with 0xEE.
void* new_block(size_t count, size_t size, bool zero, const char* file, int line) {
  size_t request = 0;
  const bool overflow = __builtin_mul_overflow(count, size, &request);
  if (overflow) request = SIZE_MAX;
  if (request == 0) {
    zero_size_report(file, line);
    memory_exit();
  }
  void* raw = nullptr;
  if (request <= kMaxRequest) raw = zero ? std::calloc(1, request + kOverhead) : std::malloc(request + kOverhead);
  if (!raw) {
    out_of_memory_report(request, overflow, file, line);
    memory_exit();
  }
  auto* h = static_cast<BlockHeader*>(raw);
  h->file = file;
  h->line = line;
  h->size = static_cast<uint32_t>(request);
  h->spare = h->reserved[0] = h->reserved[1] = 0;
  h->guard = kGuard;
  if (!zero) std::memset(data_of(h), 0xEE, request);
  std::memcpy(data_of(h) + request, &kTrailer, sizeof kTrailer);
  h->next = g_head;
  h->prev_link = &g_head;
  if (g_head) g_head->prev_link = &h->next;
  g_head = h;
  live_index().insert(h, request);
  ++g_live;
  return data_of(h);
}

}  // namespace

void* mem_calloc(size_t count, size_t size, const char* file, int line) {
  return new_block(count, size, true, file, line);
}

void* mem_malloc(size_t size, const char* file, int line) { return new_block(1, size, false, file, line); }

char* mem_strdup(const char* text, const char* file, int line) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text) + 1;
  char* p = static_cast<char*>(mem_calloc(1, n, file, line));
  std::memcpy(p, text, n);
  return p;
}

void* mem_realloc(void* old, size_t size, const char* file, int line) {
  if (size == 0) {
    mem_free(old, file, line);
    return nullptr;
  }
  if (!old) return mem_malloc(size, file, line);
  void* p = mem_malloc(size, file, line);
  size_t old_size = 0;
  if (live_size(header_of(old), &old_size)) {
    std::memcpy(p, old, old_size < size ? old_size : size);
  }
  mem_free(old, file, line);
  return p;
}

void mem_free(void* ptr, const char* file, int line) {
  if (!ptr) return;
  if (g_live <= 0) {
    log_error_text(kMemory, file, line);
    logf("! More free's than allocs.");
    logf("+ Info: This indicates a potentially serious bug.");
    logf("+ Advice: Report to the Author immediately.");
    return;
  }
  BlockHeader* h = header_of(ptr);
  size_t size = 0;
  BlockHeader* overrun_suspect = nullptr;
  BlockHeader* underrun_suspect = nullptr;
  const size_t place = g_index ? g_index->place(h) : LiveIndex::kNone;
  if (place != LiveIndex::kNone) size = g_index->size_at(place);
  if (place == LiveIndex::kNone || h->size == kReleased) {
    log_error_text(kPointer, file, line);
    logf("! A memory allocation was already free'd.");
  } else if (!guard_ok(h)) {
    log_error_text(kPointer, file, line);
    logf("! An allocated memory region was underrun.");
    clear_untrusted(h);
    overrun_suspect = neighbour(h, true);
  } else if (trailer_of(h, size) != kTrailer) {
    log_error_text(kPointer, file, line);
    logf("! An allocated memory region was overrun.");
    underrun_suspect = neighbour(h, false);
  } else {
    unlink(h);
    g_index->erase_at(place);
    std::memset(h, 0xFF, kHeader + size + 1);
    --g_live;
    std::free(h);
    return;
  }
  dump_block(h);
  suspect_lines(overrun_suspect, underrun_suspect);
  closing_lines(true);
}

void mem_check(const void* ptr, const char* file, int line) {
  if (!check_block(ptr, file, line)) ErrorExit(kPointer);
}

void mem_check_all(const char* file, int line) {
  for (BlockHeader* h = g_head; h; h = next_live(h)) {
    if (!check_block(data_of(h), file, line)) {
      ErrorExit(kPointer);
      return;
    }
  }
}

void mem_check_ptr(const void* ptr, const char* file, int line) {
  if (ptr) return;
  log_error_text(kMemory, file, line);
  logf("! A memory allocation failed (out of memory).");
  logf("+ Advice: Restart.");
  memory_exit();
}

void mem_exit_report() {
  if (!g_initialised) return;
  if (g_live != 0) {
    logf("! Detected %i unfree'd memory allocation%s.", g_live, g_live == 1 ? "" : "s");
  }
  if (ErrorExitKind() == 0) {
    const int32_t before = g_live;
    BlockHeader* h = g_head;
    while (h) {
      BlockHeader* next = next_live(h);
      dump_block(h);
      mem_free(data_of(h), __FILE__, __LINE__);
      // A damaged block stays; its links were cleared or still name live
      // blocks, so the walk goes on from what is known to be live.
      h = next;
    }
    g_live = before;
    if (g_live != 0) {
      logf("+ Info: The memory should have been free'd before exit.");
      logf("+ Info: This indicates a potentially serious bug.");
      logf("+ Advice: Report to the Author immediately.");
    }
  }
  g_initialised = false;
}

void* memdup(const void* source, size_t size) {
  void* p = mem_malloc(size, __FILE__, __LINE__);
  if (p && source) std::memcpy(p, source, size);
  return p;
}

void* plain_calloc(size_t count, size_t size, const char* file, int line) {
  void* p = std::calloc(count, size);
  if (!p) {
    size_t n = 0;
    if (__builtin_mul_overflow(count, size, &n)) n = SIZE_MAX;
    plain_fail(n, file, line);
  }
  return p;
}

void* plain_malloc(size_t size, const char* file, int line) {
  void* p = std::malloc(size);
  if (!p) plain_fail(size, file, line);
  return p;
}

void* plain_realloc(void* ptr, size_t size, const char* file, int line) {
  void* p = std::realloc(ptr, size);
  if (!p) plain_fail(size, file, line);
  return p;
}

char* plain_strdup(const char* text, const char* file, int line) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text) + 1;
  char* p = static_cast<char*>(std::malloc(n));
  if (!p) plain_fail(n - 1, file, line);
  std::memcpy(p, text, n);
  return p;
}

void plain_free(void* ptr) { std::free(ptr); }

void plain_check_ptr(const void* ptr, const char* file, int line) {
  mem_check_ptr(ptr, file, line);
}
