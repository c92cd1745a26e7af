// A JAM base of ordinary echo messages for the benchmarks that read one:
// written in one go beside the benchmark, not through our saver, so that
// what is measured is reading alone.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>

#include "msgbase/jam/jam_format.h"

// Writes "<base>.jhr", ".jdx", ".jdt" and an empty ".jlr": `count` echo
// messages from "Some Sender" to "All", numbered from 1, each with a subject,
// a MSGID, then the subfields `extra(sf, i)` appends for message i (0-based),
// and `body` as its text. `written` (0: none) plus i is each message's
// written and processed date.
template <typename Extra>
void write_jam_bench_base(const std::string& base, uint32_t count, const std::string& body, uint32_t written,
                          Extra extra) {
  JamBaseHeader bh;
  bh.make_new(1700000000);
  bh.set_active_msgs(count);
  std::string jhr(reinterpret_cast<const char*>(bh.raw.data()), bh.raw.size()), jdx, jdt;
  for (uint32_t i = 0; i < count; ++i) {
    std::string sf;
    jam_append_subfield(sf, JAMSF_SENDERNAME, "Some Sender");
    jam_append_subfield(sf, JAMSF_RECEIVERNAME, "All");
    jam_append_subfield(sf, JAMSF_SUBJECT, "A subject of ordinary length");
    jam_append_subfield(sf, JAMSF_MSGID, "2:250/1 " + std::to_string(0x10000000 + i));
    extra(sf, i);
    JamMsgHeader h;
    h.subfield_len = uint32_t(sf.size());
    h.message_number = 1 + i;
    h.attribute = JAM_TYPEECHO;
    if (written) h.date_written = h.date_processed = written + i;
    h.offset = uint32_t(jdt.size());
    h.txt_len = uint32_t(body.size());
    uint8_t raw[JAM_MSG_HDR_SIZE], idx[JAM_IDX_SIZE];
    h.encode(raw);
    JamIndexRec{jam_name_crc("All"), uint32_t(jhr.size())}.encode(idx);
    jdx.append(reinterpret_cast<const char*>(idx), sizeof idx);
    jhr.append(reinterpret_cast<const char*>(raw), sizeof raw);
    jhr += sf;
    jdt += body;
  }
  std::ofstream(base + ".jhr", std::ios::binary) << jhr;
  std::ofstream(base + ".jdx", std::ios::binary) << jdx;
  std::ofstream(base + ".jdt", std::ios::binary) << jdt;
  std::ofstream(base + ".jlr", std::ios::binary);
}
