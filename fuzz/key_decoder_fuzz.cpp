// libFuzzer target: whatever bytes a terminal, a paste or a line noise
// sends, the key decoder reads them in any split into reads, with or without
// the escape delay passing, in the UTF-8 and the 8-bit reading. Nothing may
// crash or read out of bounds, and once the delay has passed no byte stays
// waiting (a key never hangs half read).
//
// Input: one byte of settings (bit 0: 8-bit charset; bit 1: ^H is the erase
// character), then chunks: a length byte (low four bits + 1; bit 7: the
// escape delay passes after this chunk) and that many bytes.
// fuzz-max-len: 4096
#include <cstdint>
#include <cstdlib>

#include "platform/keys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using platform::KeyDecoder;
  using platform::KeyEvent;
  if (size == 0) return 0;
  KeyDecoder d;
  if (data[0] & 1) {
    int16_t table[128];
    for (int i = 0; i < 128; ++i)
      table[i] = i % 7 == 0 ? KeyDecoder::kMetaBit : i % 5 == 0 ? KeyDecoder::kNoChar : static_cast<int16_t>(i + 0x80);
    d.use_eight_bit_charset(table);
  }
  if (data[0] & 2) d.add_backspace_byte(0x08);
  d.add_sequence("\x1b[99~", KeyEvent{0x3B00, 0});
  d.add_sequence("\x1bOZ", KeyEvent{0x3C00, 0});
  KeyEvent ev;
  size_t i = 1;
  while (i < size) {
    uint8_t head = data[i++];
    size_t n = (head & 0x0F) + 1;
    if (n > size - i) n = size - i;
    d.feed(reinterpret_cast<const char*>(data + i), n);
    i += n;
    bool timed_out = head & 0x80;
    while (d.next(ev, timed_out)) {
    }
  }
  while (d.next(ev, true)) {
  }
  if (d.pending()) std::abort();
  return 0;
}
