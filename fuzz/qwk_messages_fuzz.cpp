// libFuzzer target: MESSAGES.DAT of hostile bytes is walked message by
// message, each header converted into a message record. Nothing may crash,
// read past the file or take more than a text's cap, whatever the block
// counts and fields say; the messages lie one behind the other inside the
// file.
// fuzz-max-len: 16384
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "msgbase/kmsg.h"
#include "packets/packet_input.h"
#include "packets/qwk_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  MemoryInput in(bytes);
  int64_t next = kQwkBlock;
  size_t count = 0;
  const std::string damage = ReadQwkMessages(in, [&](const QwkEntry& e, const QwkHeader& h, const std::string& text) {
    if (e.offset != next || e.length < kQwkBlock || e.offset + e.length > in.size()) std::abort();
    if (text.size() > static_cast<size_t>(e.length) || text.size() > kPacketTextMax) std::abort();
    if (text.find('\0') != std::string::npos) std::abort();
    next = e.offset + e.length;
    KMsg m{};
    QwkHeaderToMsg(h, m);
    if (std::strlen(m.subject) > 25 || std::strlen(m.from_name) > 25 || std::strlen(m.to_name) > 25) std::abort();
    ++count;
  });
  QwkWalker walk(in);
  QwkEntry e;
  QwkHeader h;
  size_t again = 0;
  while (walk.next(e, h)) ++again;
  if (again != count || walk.damage() != damage) std::abort();
  if (walk.damage_at() >= 0 && (walk.damage_at() != next || walk.damage_at() > in.size())) std::abort();
  return 0;
}
