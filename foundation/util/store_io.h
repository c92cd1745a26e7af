// Reading and writing the stored blocks of the value containers (string
// bags, groups) through a kfile stream, with every count checked.
#ifndef KTR_FOUNDATION_UTIL_STORE_IO_H
#define KTR_FOUNDATION_UTIL_STORE_IO_H

#include <cstddef>
#include <cstdint>
#include <vector>

class kfile;

// The outcome of loading a stored block. Anything but ok leaves the object
// that was being loaded as it was before.
enum class load_result {
  ok = 0,
  read_failed,  // the file reported an error (kfile::status() tells which)
  truncated,    // the file ended inside the block
  damaged,      // counts, sizes or offsets that cannot be right
};

// A short English text for a result ("ok", "read error", "truncated",
// "damaged"), for log lines.
const char* load_result_text(load_result r);

// Writes `v` as 4 little-endian bytes. True when written.
bool store_write_i32(kfile& f, int32_t v);
// Writes `n` bytes. True when written (n 0 writes nothing and succeeds).
bool store_write_bytes(kfile& f, const void* data, size_t n);

// Reads a little-endian int32.
load_result store_read_i32(kfile& f, int32_t& v);
// Reads exactly `n` bytes into `out`, which has room for them; for a small
// `n` only (the caller allocated it before knowing the file holds it).
load_result store_read_exact(kfile& f, void* out, size_t n);
// Reads exactly `n` bytes into `out` (resized to n). The buffer grows only
// with the bytes that actually arrive, so a huge count from a damaged file
// ends as `truncated` without a huge allocation.
load_result store_read_bytes(kfile& f, std::vector<char>& out, uint64_t n);

// Little-endian int32 at `p` (no alignment needed), for buffers of any
// byte type; they are foundation/util/byte_order.h's get_le32s and friends,
// which new code calls directly.
int32_t store_get_i32(const void* p);
void store_put_i32(void* p, int32_t v);
// Little-endian uint16 at `p` (no alignment needed).
uint16_t store_get_u16(const void* p);
void store_put_u16(void* p, uint16_t v);

#endif  // KTR_FOUNDATION_UTIL_STORE_IO_H
