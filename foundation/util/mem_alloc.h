// The tracking allocator and its untracked sibling family.
//
// Tracked blocks (mem_*) carry a header with the caller's source position
// and guard words in front of and behind the data; every live block is on a
// list and in the allocator's own table. Misuse that can be seen (a zero-size
// request, exhaustion, a double release, writing before or after a block, a
// null where a block was expected, blocks left at exit) becomes a block of
// lines in the log set by mem_set_log. Exhaustion and damage found by an
// explicit check end the program through ErrorExit (kind 4 Memory or 15
// Pointer); damage found while releasing is only logged and the block kept.
//
// A failed allocation never returns to its caller: when ErrorExit returns
// (a fatal exit already running, or a test's hook that only records the
// kind), the exit hooks run and the process ends with ErrorExitCode of kind
// Memory all the same. So callers never test an allocation's result.
//
// The plain_* family adds no header and no tracking but reports failures
// the same way. A block from one family is never released by the other.
//
// Every call takes the caller's source file name and line (__FILE__,
// __LINE__); the file name is not copied and must stay alive. Data is
// aligned to 16 bytes. Single-threaded.
#ifndef KTR_FOUNDATION_UTIL_MEM_ALLOC_H_
#define KTR_FOUNDATION_UTIL_MEM_ALLOC_H_

#include <cstddef>
#include <cstdint>

class KLog;

// Starts the allocator (once per process; later calls do nothing) and
// registers its exit report with the C library's at-exit list.
void mem_init();

// Sets the log that reports go to; null makes every report silent (the
// exits still happen).
void mem_set_log(KLog* log);

// A block of count * size zero bytes. A zero-size request, a product that
// overflows, a request of 2 GiB or more (no block of this program is that
// large; such a size is a damaged length) or one the C library refuses ends
// the program with kind Memory, so the result is never null.
void* mem_calloc(size_t count, size_t size, const char* file, int line);

// mem_calloc of one element of `size`, every data byte set to 0xEE.
void* mem_malloc(size_t size, const char* file, int line);

// A tracked copy of `text`; null gives null and allocates nothing.
char* mem_strdup(const char* text, const char* file, int line);

// New size 0: releases `old` and returns null. `old` null: mem_malloc.
// Otherwise a new block of `size` holding the smaller of the two sizes
// copied from `old` (bytes beyond it are 0xEE), then `old` is released.
void* mem_realloc(void* old, size_t size, const char* file, int line);

// Releases a tracked block; null is ignored. A block that is not live (a
// second release, or a pointer this allocator never gave out), or whose
// guard words are damaged, is reported and left alone.
void mem_free(void* ptr, const char* file, int line);

// Returns only when `ptr` is a live, undamaged block; otherwise reports and
// ends the program with kind Pointer (also for null).
void mem_check(const void* ptr, const char* file, int line);

// mem_check of every live block, newest first.
void mem_check_all(const char* file, int line);

// A null `ptr` is reported as exhaustion and ends the program with kind
// Memory; anything else returns.
void mem_check_ptr(const void* ptr, const char* file, int line);

// The allocator's at-exit handler: reports the blocks still live and, after
// a normal exit, lists and releases them. Registered by mem_init.
void mem_exit_report();

// The number of live tracked blocks.
int32_t mem_live_count();

// A tracked copy of `size` bytes of `source` (mem_malloc under this
// module's own name).
void* memdup(const void* source, size_t size);

// The C library's calloc/malloc/realloc/strdup; a null result is reported
// (a zero size as a zero-size request, anything else as exhaustion) and ends
// the program with kind Memory. plain_strdup of null gives null.
void* plain_calloc(size_t count, size_t size, const char* file, int line);
void* plain_malloc(size_t size, const char* file, int line);
void* plain_realloc(void* ptr, size_t size, const char* file, int line);
char* plain_strdup(const char* text, const char* file, int line);
void plain_free(void* ptr);
// The same report and exit as mem_check_ptr.
void plain_check_ptr(const void* ptr, const char* file, int line);

#endif  // KTR_FOUNDATION_UTIL_MEM_ALLOC_H_
