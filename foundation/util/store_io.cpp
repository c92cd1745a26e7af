/*
 * Turns integers into little-endian bytes and moves them, or plain byte runs, through a kfile. The
 * stream functions for int32 go through a 4-byte local buffer and the byte-run functions, and
 * every short read ends in short_read, which asks the stream whether it failed or merely ended.
 */
#include "foundation/util/store_io.h"

#include <algorithm>

#include "foundation/util/byte_order.h"
#include "foundation/util/kfile.h"

const char* load_result_text(load_result r) {
  switch (r) {
    case load_result::ok:
      return "ok";
    case load_result::read_failed:
      return "read error";
    case load_result::truncated:
      return "truncated";
    case load_result::damaged:
      return "damaged";
  }
  return "damaged";
}

int32_t store_get_i32(const void* p) { return get_le32s(static_cast<const uint8_t*>(p)); }

void store_put_i32(void* p, int32_t v) { put_le32(static_cast<uint8_t*>(p), static_cast<uint32_t>(v)); }

uint16_t store_get_u16(const void* p) { return get_le16(static_cast<const uint8_t*>(p)); }

void store_put_u16(void* p, uint16_t v) { put_le16(static_cast<uint8_t*>(p), v); }

bool store_write_i32(kfile& f, int32_t v) {
  unsigned char b[4];
  store_put_i32(b, v);
  return store_write_bytes(f, b, sizeof b);
}

bool store_write_bytes(kfile& f, const void* data, size_t n) {
  if (n == 0) return true;
  return f.fwrite(data, 1, n) == n;
}

namespace {

load_result short_read(const kfile& f) {
  return f.okay() ? load_result::truncated : load_result::read_failed;
}

}  // namespace

load_result store_read_exact(kfile& f, void* out, size_t n) {
  return f.fread(out, 1, n) == n ? load_result::ok : short_read(f);
}

load_result store_read_i32(kfile& f, int32_t& v) {
  unsigned char b[4];
  // On failure v keeps its old value.
  if (const load_result r = store_read_exact(f, b, sizeof b); r != load_result::ok) return r;
  v = store_get_i32(b);
  return load_result::ok;
}

load_result store_read_bytes(kfile& f, std::vector<char>& out, uint64_t n) {
  constexpr uint64_t kChunk = 1 << 16;
  out.clear();
  while (out.size() < n) {
    // For n = 150000 the steps are 65536, 65536 and 18928 bytes.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(kChunk, n - out.size()));
    const size_t at = out.size();
    out.resize(at + want);
    const size_t got = f.fread(out.data() + at, 1, want);
    if (got != want) {
      // Drops the zeros that resize added, so out holds just the bytes that arrived.
      out.resize(at + got);
      return short_read(f);
    }
  }
  return load_result::ok;
}
