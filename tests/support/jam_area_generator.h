// Writes JAM areas of many plain messages straight into their four files,
// without the driver, fast enough for benchmarks of hundreds of areas and
// for tests that need many areas with known counts: every message has a
// sender, a receiver (the user for every `personal_every`-th one, else
// "All"), a subject, a MSGID and a one-line body; the user's last-read
// record says how many were read.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "msgbase/jam/jam_format.h"

namespace ktr_test {

struct JamAreaSpec {
  uint32_t messages = 5000;
  // Message i (0-based) is to the user when i % personal_every equals
  // personal_offset; 0 makes none personal.
  uint32_t personal_every = 100;
  uint32_t personal_offset = 7;
  // The user's last-read message number (numbers run from 1).
  uint32_t lastread = 2500;
  std::string user = "Sysop Name";
  // Recipient checksums as crashmail stores them: not the checksum of the
  // name (its "All" is 0xc0ba6c07), so only the headers tell who a message
  // is to.
  bool crashmail_checksums = false;
  // The number of the first message (the base's BaseMsgNum).
  uint32_t base_msgnum = 1;
};

inline std::string jam_subfield(uint16_t lo, const std::string& data) {
  std::string s;
  jam_append_subfield(s, lo, data);
  return s;
}

// Writes `base`.jhr, .jdx, .jdt and .jlr as `spec` describes them
// (existing files are replaced).
inline void WriteJamArea(const std::string& base, const JamAreaSpec& spec) {
  JamBaseHeader bh;
  bh.make_new(1700000000);
  bh.set_active_msgs(spec.messages);
  if (spec.base_msgnum != 1) bh.set_base_msg_num(spec.base_msgnum);
  std::string jhr(reinterpret_cast<const char*>(bh.raw.data()), bh.raw.size());
  std::string jdx, jdt;
  const uint32_t me = jam_name_crc(spec.user.c_str());
  const uint32_t all = jam_name_crc("All");
  const uint32_t me_stored = spec.crashmail_checksums ? 0x00009986u : me;
  const uint32_t all_stored = spec.crashmail_checksums ? 0xc0ba6c07u : all;
  for (uint32_t i = 0; i < spec.messages; ++i) {
    const bool mine = spec.personal_every && i % spec.personal_every == spec.personal_offset;
    std::string sf = jam_subfield(JAMSF_SENDERNAME, "Some Sender") +
                     jam_subfield(JAMSF_RECEIVERNAME, mine ? spec.user : "All") +
                     jam_subfield(JAMSF_SUBJECT, "A subject of ordinary length") +
                     jam_subfield(JAMSF_MSGID, "2:250/1 " + std::to_string(0x10000000 + i));
    const std::string body = "A short body line.\r";
    JamMsgHeader h;
    h.subfield_len = uint32_t(sf.size());
    h.date_written = 1700000000 + i;
    h.message_number = spec.base_msgnum + i;
    h.attribute = JAM_TYPEECHO;
    h.offset = uint32_t(jdt.size());
    h.txt_len = uint32_t(body.size());
    uint8_t raw[JAM_MSG_HDR_SIZE];
    h.encode(raw);
    uint8_t idx[JAM_IDX_SIZE];
    JamIndexRec{mine ? me_stored : all_stored, uint32_t(jhr.size())}.encode(idx);
    jdx.append(reinterpret_cast<const char*>(idx), sizeof idx);
    jhr.append(reinterpret_cast<const char*>(raw), sizeof raw);
    jhr += sf;
    jdt += body;
  }
  uint8_t lr[JAM_LR_SIZE];
  JamLastread{me, me, spec.lastread, spec.lastread}.encode(lr);
  std::ofstream(base + ".jhr", std::ios::binary | std::ios::trunc) << jhr;
  std::ofstream(base + ".jdx", std::ios::binary | std::ios::trunc) << jdx;
  std::ofstream(base + ".jdt", std::ios::binary | std::ios::trunc) << jdt;
  std::ofstream(base + ".jlr", std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(lr), sizeof lr);
}

}  // namespace ktr_test
